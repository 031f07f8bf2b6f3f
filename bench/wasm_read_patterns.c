// wasm_read_patterns.c - frames of plain copies read in the patterns of the
// roll's frames, for bench/wasm_read_patterns.sh: what the order of the
// reads costs in WebAssembly, apart from the module's work. Each 64 bytes
// are four 16-byte loads and stores, the fourth bytes set as the module's
// 4-byte copies set them. No C library: built with -nostdlib over an
// imported memory.
#include <stdint.h>
#include <wasm_simd128.h>

#define EXPORT(name) __attribute__((export_name(#name)))

static void CopyPixels(uint8_t* d, const uint8_t* s, int32_t bytes) {
    const v128_t alpha = wasm_i32x4_splat((int32_t)0xFF000000u);
    for (int32_t i = 0; i + 64 <= bytes; i += 64) {
        const v128_t v0 = wasm_v128_load(s + i), v1 = wasm_v128_load(s + i + 16);
        const v128_t v2 = wasm_v128_load(s + i + 32), v3 = wasm_v128_load(s + i + 48);
        wasm_v128_store(d + i, wasm_v128_or(v0, alpha));
        wasm_v128_store(d + i + 16, wasm_v128_or(v1, alpha));
        wasm_v128_store(d + i + 32, wasm_v128_or(v2, alpha));
        wasm_v128_store(d + i + 48, wasm_v128_or(v3, alpha));
    }
}

// The same on two rows `stride` apart, 64 bytes of one, then of the other.
static void CopyPixelPairs(uint8_t* d, const uint8_t* s, int32_t bytes, int32_t stride) {
    const v128_t alpha = wasm_i32x4_splat((int32_t)0xFF000000u);
    for (int32_t i = 0; i + 64 <= bytes; i += 64) {
        const v128_t v0 = wasm_v128_load(s + i), v1 = wasm_v128_load(s + i + 16);
        const v128_t v2 = wasm_v128_load(s + i + 32), v3 = wasm_v128_load(s + i + 48);
        const v128_t w0 = wasm_v128_load(s + stride + i), w1 = wasm_v128_load(s + stride + i + 16);
        const v128_t w2 = wasm_v128_load(s + stride + i + 32), w3 = wasm_v128_load(s + stride + i + 48);
        wasm_v128_store(d + i, wasm_v128_or(v0, alpha));
        wasm_v128_store(d + i + 16, wasm_v128_or(v1, alpha));
        wasm_v128_store(d + i + 32, wasm_v128_or(v2, alpha));
        wasm_v128_store(d + i + 48, wasm_v128_or(v3, alpha));
        wasm_v128_store(d + stride + i, wasm_v128_or(w0, alpha));
        wasm_v128_store(d + stride + i + 16, wasm_v128_or(w1, alpha));
        wasm_v128_store(d + stride + i + 32, wasm_v128_or(w2, alpha));
        wasm_v128_store(d + stride + i + 48, wasm_v128_or(w3, alpha));
    }
}

// Every row in `pieces` equal pieces, piece k from picture a (k even) or b
// (k odd), the rows `together` (1 or 2) at a time. touch: before each
// piece, one load of the first byte of the same piece a row on, its value
// unused (what a prefetch would ask for, as a load).
EXPORT(pieces)
void Pieces(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t rowBytes, int32_t rows, int32_t pieces,
            int32_t together, int32_t touch) {
    const int32_t pieceBytes = rowBytes / pieces;
    for (int32_t r = 0; r + together <= rows; r += together) {
        for (int32_t k = 0; k < pieces; ++k) {
            const int32_t o = r * rowBytes + k * pieceBytes;
            const uint8_t* s = ((k & 1) ? b : a) + o;
            if (touch && r + 1 < rows) {
                uint32_t t = s[rowBytes];
                __asm__ volatile("" ::"r"(t));
            }
            if (together == 2) {
                CopyPixelPairs(out + o, s, pieceBytes, rowBytes);
            } else {
                CopyPixels(out + o, s, pieceBytes);
            }
        }
    }
}

EXPORT(copy)
void Copy(uint8_t* out, const uint8_t* from, int32_t bytes) { __builtin_memcpy(out, from, (uint32_t)bytes); }
