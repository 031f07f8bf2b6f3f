# The version is written once, in project(VERSION); this turns it into
# quadroll_version.h for C and C++ (link the INTERFACE target
# quadroll_version to include it). The package takes PROJECT_VERSION directly.
configure_file(${CMAKE_CURRENT_LIST_DIR}/quadroll_version.h.in
  ${PROJECT_BINARY_DIR}/generated/quadroll_version.h @ONLY)
add_library(quadroll_version INTERFACE)
target_include_directories(quadroll_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
