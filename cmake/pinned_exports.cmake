# quadroll_pin_exports(TARGET MAP): a Linux shared object whose dynamic
# symbol table holds exactly what the version script MAP lists, and that
# links only if every symbol it uses is resolved.
function(quadroll_pin_exports target map)
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${map}"
    "LINKER:--no-undefined"
    "LINKER:-z,defs")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
