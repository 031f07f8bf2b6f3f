# Fails the build when a file of render/ includes anything but render/'s own
# headers, the C++ standard library and the compilers' vector intrinsics
# (and <cpuid.h>, the compilers' way to ask an x86 processor about itself):
# the renderer must build without the module boundary (host/) or any OS.
#   cmake -DRENDER_DIR=<render folder> -P check_render_includes.cmake
file(GLOB sources "${RENDER_DIR}/*.h" "${RENDER_DIR}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "^render/[A-Za-z0-9_]+\\.h$")
        list(APPEND faults "${source}: \"${header}\"")
      endif()
    elseif(line MATCHES "<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "^[a-z_]+$" AND NOT header MATCHES "^([a-z]+intrin|arm_neon|wasm_simd128|cpuid)\\.h$")
        list(APPEND faults "${source}: <${header}>")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "render/ may include only render/ headers, the C++ standard library and "
                      "vector intrinsics (and cpuid.h); these do not:\n  ${listed}")
endif()
