# WebAssembly for browsers and node: Debian's clang 14 with
# --target=wasm32-wasi against Debian's wasi-libc and libc++ for wasm32.
# The module is linked as a WASI reactor (no main; _initialize sets up the
# C runtime) and imports nothing, so a page instantiates it with an empty
# import object. Used by the wasm preset (adapters/wasm/).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(QUADROLL_WASM ON)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# A test compile links an ordinary program; that needs _start, which the
# reactor leaves out, so let CMake's checks build static libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# No exceptions in Debian's wasm32 libc++; nothing of the module throws.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -mbulk-memory -msimd128")
set(CMAKE_C_FLAGS_INIT "-mbulk-memory -msimd128")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
