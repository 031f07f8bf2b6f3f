# Configures and builds the module alone into a fresh tree, with the
# packages only the optional parts use made unfindable, and checks that the
# module came out. Run with cmake -P; SOURCE_DIR, BINARY_DIR, C_COMPILER and
# CXX_COMPILER are set by the caller.
foreach(var SOURCE_DIR BINARY_DIR C_COMPILER CXX_COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "module_only_build.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${BINARY_DIR})
# No build type: an unoptimised build compiles fastest and proves the same.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G "Unix Makefiles"
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DQUADROLL_BUILD_CLI=OFF -DQUADROLL_BUILD_BENCH=OFF -DQUADROLL_BUILD_FREI0R=OFF -DQUADROLL_BUILD_OBS=OFF
    -DBUILD_TESTING=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_libobs=ON
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the module-only build does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target quadroll RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the module-only build does not build")
endif()
file(GLOB module ${BINARY_DIR}/bin/quadroll.*)
if(NOT module)
  message(FATAL_ERROR "the module-only build made no module in ${BINARY_DIR}/bin")
endif()
message(STATUS "module-only build: ${module}")
