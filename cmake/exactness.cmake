# Floating-point flags every target of the project is built with.
#  -ffp-contract=off  no a*b+c is ever fused, so doubles round as written
#  -fno-fast-math     guards against a toolchain default that relaxes IEEE
# On 32-bit x86, SSE2 arithmetic keeps x87 extended precision away.
#
# The flags are spelled for GCC and Clang. Another compiler would need its
# own equivalents, and building without them would draw different bytes, so
# it stops here instead.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$"
   OR NOT CMAKE_C_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
  message(FATAL_ERROR "quadroll's exactness flags are written for GCC and Clang, not for "
    "${CMAKE_CXX_COMPILER_ID}: port cmake/exactness.cmake (no contraction, no fast math, "
    "SSE2 arithmetic on 32-bit x86) before building with it")
endif()
add_compile_options(-ffp-contract=off -fno-fast-math)

# The target, not the build machine, decides: an i686 cross compiler or a
# -m32 build defines __i386__, an armhf or x86-64 one does not.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(__i386__ "" QUADROLL_TARGET_X86_32)
if(QUADROLL_TARGET_X86_32)
  add_compile_options(-msse2 -mfpmath=sse)
endif()
add_compile_options(-Wall -Wextra)
