# quadroll_pin_exports(TARGET MAP): a shared object whose dynamic symbol
# table holds exactly what the version script MAP lists, and that links only
# if every symbol it uses is resolved.
#
# Version scripts and -z defs are GNU ld, gold, lld and mold options. Where
# the linker has none of them (Apple's ld64), the module still exports only
# what the sources mark visible; the rest is left out rather than failing
# the link.
include(CheckLinkerFlag)

function(quadroll_pin_exports target map)
  check_linker_flag(CXX "LINKER:--version-script=${map}" QUADROLL_LINKER_VERSION_SCRIPT)
  check_linker_flag(CXX "LINKER:--no-undefined" QUADROLL_LINKER_NO_UNDEFINED)
  check_linker_flag(CXX "LINKER:-z,defs" QUADROLL_LINKER_Z_DEFS)
  if(QUADROLL_LINKER_VERSION_SCRIPT)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  else()
    message(STATUS "${target}: the linker takes no version script; exports follow symbol visibility")
  endif()
  if(QUADROLL_LINKER_NO_UNDEFINED)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  if(QUADROLL_LINKER_Z_DEFS)
    target_link_options(${target} PRIVATE "LINKER:-z,defs")
  endif()
endfunction()
