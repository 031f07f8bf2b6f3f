# Writes the JavaScript constants of quadroll.js from the C++ that defines
# them, so the page and the npm package cannot drift from the module and
# the CLI: the picture limits (common/picture_limits.h) and the request's
# style and option bits (host/quadroll_plugin.h).
#   cmake -DROOT=<source tree> -DOUT=<constants.js> -P write_js_constants.cmake
# Fails when a constant is not found where it is expected.
cmake_minimum_required(VERSION 3.25)

# The value of `name`, an integer expression of constants (64LL * 1024, 0x400u), in `text`.
function(constant_value text pattern name out)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "write_js_constants: ${name} not found")
  endif()
  string(REGEX REPLACE "([0-9a-fA-Fx]+)(ULL|ull|LL|ll|u|U)" "\\1" expr "${CMAKE_MATCH_1}")
  math(EXPR value "${expr}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

file(READ ${ROOT}/common/picture_limits.h limits)
file(READ ${ROOT}/host/quadroll_plugin.h plugin)
constant_value("${limits}" "constexpr int32_t kMaxSide = ([^;]+);" kMaxSide max_side)
constant_value("${limits}" "constexpr int64_t kMaxArea = ([^;]+);" kMaxArea max_area)
set(lines "")
foreach(bit EFFECT_FLAG_HORIZONTAL EFFECT_FLAG_VERTICAL EFFECT_OPTION_REVERSE)
  constant_value("${plugin}" "#define ${bit} ([0-9a-fA-Fxu]+)" ${bit} value)
  math(EXPR hex "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND lines "export const ${bit} = ${hex};\n")
endforeach()
file(WRITE ${OUT}.new
"// constants.js - written by cmake/write_js_constants.cmake from
// common/picture_limits.h and host/quadroll_plugin.h at build time; edit those.

/** The largest pictures taken, as quadroll render takes them. */
export const MAX_SIDE = ${max_side};
export const MAX_PIXELS = ${max_area};

// The request's bits.
${lines}")
# Rewritten only when it changes, so what depends on it is not rebuilt.
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
