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

// The same on `rows` rows (2 or 4) `stride` apart, 64 bytes of each in turn.
static void CopyPixelRows(uint8_t* d, const uint8_t* s, int32_t bytes, int32_t stride, int32_t rows) {
    const v128_t alpha = wasm_i32x4_splat((int32_t)0xFF000000u);
    for (int32_t i = 0; i + 64 <= bytes; i += 64) {
        for (int32_t r = 0; r < rows; ++r) {
            const uint8_t* sr = s + r * stride + i;
            uint8_t* dr = d + r * stride + i;
            const v128_t v0 = wasm_v128_load(sr), v1 = wasm_v128_load(sr + 16);
            const v128_t v2 = wasm_v128_load(sr + 32), v3 = wasm_v128_load(sr + 48);
            wasm_v128_store(dr, wasm_v128_or(v0, alpha));
            wasm_v128_store(dr + 16, wasm_v128_or(v1, alpha));
            wasm_v128_store(dr + 32, wasm_v128_or(v2, alpha));
            wasm_v128_store(dr + 48, wasm_v128_or(v3, alpha));
        }
    }
}

// What each piece is drawn by, and in which order.
enum { kRowByRow = 0, kTouchNext = 1, kByMemoryCopy = 2, kPieceDownRows = 3 };

// Every row in `pieces` equal pieces, piece k from picture a (k even) or b
// (k odd), `together` rows (1, 2 or 4) at a time. kTouchNext: before each
// piece, one load of the first byte of the same piece a row on, its value
// unused (what a prefetch would ask for, as a load); kByMemoryCopy: each
// piece by memory.copy (the fourth bytes as they are); kPieceDownRows: each
// piece down all the rows, then the next piece.
EXPORT(pieces)
void Pieces(uint8_t* out, const uint8_t* a, const uint8_t* b, int32_t rowBytes, int32_t rows, int32_t pieces,
            int32_t together, int32_t how) {
    const int32_t pieceBytes = rowBytes / pieces;
    if (how == kPieceDownRows) {
        for (int32_t k = 0; k < pieces; ++k) {
            for (int32_t r = 0; r < rows; ++r) {
                const int32_t o = r * rowBytes + k * pieceBytes;
                CopyPixels(out + o, ((k & 1) ? b : a) + o, pieceBytes);
            }
        }
        return;
    }
    for (int32_t r = 0; r + together <= rows; r += together) {
        for (int32_t k = 0; k < pieces; ++k) {
            const int32_t o = r * rowBytes + k * pieceBytes;
            const uint8_t* s = ((k & 1) ? b : a) + o;
            if (how == kTouchNext && r + 1 < rows) {
                uint32_t t = s[rowBytes];
                __asm__ volatile("" ::"r"(t));
            }
            if (how == kByMemoryCopy) {
                __builtin_memcpy(out + o, s, (uint32_t)pieceBytes);
            } else if (together > 1) {
                CopyPixelRows(out + o, s, pieceBytes, rowBytes, together);
            } else {
                CopyPixels(out + o, s, pieceBytes);
            }
        }
    }
}

EXPORT(copy)
void Copy(uint8_t* out, const uint8_t* from, int32_t bytes) { __builtin_memcpy(out, from, (uint32_t)bytes); }
