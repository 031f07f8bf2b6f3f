/*
 * Works by address arithmetic alone, reading no picture byte: each sampled row gives one address
 * pair from the longer of its first two page pieces. One unfit row empties the whole probe.
 */
#include "render/cache_probe.h"

namespace quadroll {

namespace {

constexpr uintptr_t kPage = 4096;

}  // namespace

bool LineProbe::Pick(const uint8_t* origin, ptrdiff_t stride, ptrdiff_t rowBytes, int32_t rows) {
    count = 0;
    if (rows <= 0 || rowBytes < kRowBytes) return false;
    for (int i = 0; i < kLines; ++i) {
        // The middle of eighth i: 80 rows give rows 5, 15, .. 75. The 64-bit product cannot
        // overflow.
        const int32_t row = static_cast<int32_t>((int64_t{2} * i + 1) * rows / (2 * kLines));
        const uint8_t* start = origin + ptrdiff_t{row} * stride;
        // The larger of the row's piece in its first page and the piece
        // that follows in the next.
        const auto a = reinterpret_cast<uintptr_t>(start);
        // A page-aligned start gives 4096 here, not 0.
        const auto firstPiece = static_cast<ptrdiff_t>(((a | (kPage - 1)) + 1) - a);
        const uint8_t* lo = start;
        ptrdiff_t piece = firstPiece < rowBytes ? firstPiece : rowBytes;
        if (firstPiece < rowBytes) {
            const ptrdiff_t rest = rowBytes - firstPiece;
            const ptrdiff_t second = rest < static_cast<ptrdiff_t>(kPage) ? rest : static_cast<ptrdiff_t>(kPage);
            if (second > piece) {
                lo = start + firstPiece;
                piece = second;
            }
        }
        // From 1088 bytes on, lo + 1024 and the 63 bytes after it stay in lo's page and row.
        if (piece < kRowBytes) {
            count = 0;
            return false;
        }
        page[count] = lo;
        timed[count] = lo + kApart;
        ++count;
    }
    return true;
}

}  // namespace quadroll
