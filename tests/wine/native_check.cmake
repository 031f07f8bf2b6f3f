# What the Windows test trees need of the native release tree: the Linux
# programs that compare a DLL's frames with the Linux build's. The release
# stage of the test command builds that tree before the Windows stages run.
set(QUADROLL_NATIVE_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/release CACHE PATH
    "Native build tree whose Linux plug-ins the DLLs' frames are compared with")

# quadroll_native_check(NAME PROGRAM FRAMES FIXTURE): runs PROGRAM (a path
# inside the native tree) on FRAMES, in this folder, after the tests of
# FIXTURE wrote it; a missing PROGRAM fails with a line saying so.
function(quadroll_native_check name program frames fixture)
  add_test(NAME ${name}
    COMMAND sh -c "test -x \"$0\" || { echo \"$0 is missing: build the release preset first\" >&2; exit 1; }; exec \"$0\" \"$1\""
      ${QUADROLL_NATIVE_BUILD_DIR}/${program} ${frames}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${fixture})
endfunction()
