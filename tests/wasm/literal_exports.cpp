// literal_renderer.wasm: the literal renderer (tests/reference/) built for
// WebAssembly like the module, so that node compares the module's fast
// paths there (the SIMD128 kernel set included) with it on the same
// platform. Exports its request call and memory for the test's pictures.
#include <cstdint>
#include <cstdlib>

#include "tests/reference/literal_renderer.h"

extern "C" {

__attribute__((export_name("literal_apply_effect"))) int32_t literal_apply_effect(int32_t enable,
                                                                                    const EffRequest* request) {
    return literal::ApplyEffect(enable, request);
}

__attribute__((export_name("literal_alloc"))) void* literal_alloc(uint32_t bytes) { return std::malloc(bytes); }

__attribute__((export_name("literal_free"))) void literal_free(void* block) { std::free(block); }

}  // extern "C"
