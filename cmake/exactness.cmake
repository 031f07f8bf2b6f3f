# Floating-point flags every target of the project is built with.
#  -ffp-contract=off  no a*b+c is ever fused, so doubles round as written
#  -fno-fast-math     guards against a toolchain default that relaxes IEEE
# On 32-bit x86, SSE2 arithmetic keeps x87 extended precision away.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" OR CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options(-msse2 -mfpmath=sse)
endif()
add_compile_options(-Wall -Wextra)
