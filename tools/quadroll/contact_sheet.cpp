/*
 * Draws one sheet from blocks of pictures: blocks stand side by side, and each fills its own grid
 * row by row with a progress label under each picture. The layout is worked out first, from the
 * first picture's size and the fullest block, so all grids share one geometry. Only then is the
 * sheet allocated and painted, from background to frames to text.
 */
#include "tools/quadroll/contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "tools/quadroll/image_file.h"
#include "tools/quadroll/text_label.h"

namespace quadroll_cli {

namespace {

constexpr int32_t kMargin = 16;
constexpr int32_t kGap = 12;
constexpr int32_t kLabelScale = 2;
constexpr int32_t kTitleScale = 3;
constexpr uint8_t kBackground[3] = {236, 236, 236};
constexpr uint8_t kInk[3] = {30, 30, 30};

void Blit(Image& sheet, const Image& frame, int32_t x, int32_t y) {
    for (int32_t row = 0; row < frame.height; ++row)
        std::copy(frame.Pixel(0, row), frame.Pixel(0, row) + static_cast<size_t>(frame.width) * 3,
                  sheet.Pixel(x, y + row));
}

}  // namespace

std::string ProgressLabel(float progress) {
    char text[32];
    std::snprintf(text, sizeof text, "p = %.3f", static_cast<double>(progress));
    return text;
}

Image ComposeSheet(const std::vector<SheetBlock>& blocks, int32_t columns) {
    // at() throws when there is no block or the first block is empty. This one picture sets the
    // cell size for the whole sheet.
    const Image& first = blocks.at(0).cells.at(0).frame;
    int32_t cellW = first.width, cellH = first.height;
    if (cellW > kMaxCellWidth) {
        // The product is taken in 64 bits, and a very flat picture keeps at least one row.
        cellH = std::max<int32_t>(1, static_cast<int32_t>(int64_t{cellH} * kMaxCellWidth / cellW));
        cellW = kMaxCellWidth;
    }
    const int32_t labelH = TextHeight("p", kLabelScale) + 6;
    bool titled = std::any_of(blocks.begin(), blocks.end(), [](const SheetBlock& b) { return !b.title.empty(); });
    // One titled block reserves the space in all of them, so the rows stay level across blocks.
    const int32_t titleH = titled ? TextHeight("T", kTitleScale) + 10 : 0;

    size_t mostCells = 0;
    for (const SheetBlock& b : blocks) mostCells = std::max(mostCells, b.cells.size());
    int32_t cols = std::min<int32_t>(columns, static_cast<int32_t>(mostCells));
    // Rounds up: 10 cells in 4 columns give (10 + 3) / 4 = 3 rows. `columns` must be at least 1,
    // as cols is the divisor.
    int32_t rows = static_cast<int32_t>((mostCells + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols));
    // The 2 is the one-pixel border on both sides. Each pitch includes a gap, so the block sizes
    // below take the last one off.
    const int32_t pitchX = cellW + 2 + kGap, pitchY = cellH + 2 + labelH + kGap;
    const int32_t blockW = cols * pitchX - kGap;
    const int32_t blockH = titleH + rows * pitchY - kGap;
    const int32_t nBlocks = static_cast<int32_t>(blocks.size());

    Image sheet(2 * kMargin + nBlocks * blockW + (nBlocks - 1) * 2 * kGap, 2 * kMargin + blockH);
    FillRect(sheet, 0, 0, sheet.width, sheet.height, kBackground);
    for (int32_t b = 0; b < nBlocks; ++b) {
        int32_t bx = kMargin + b * (blockW + 2 * kGap), by = kMargin;
        if (!blocks[b].title.empty()) DrawText(sheet, bx, by, blocks[b].title, kTitleScale, kInk);
        for (size_t i = 0; i < blocks[b].cells.size(); ++i) {
            const SheetCell& cell = blocks[b].cells[i];
            int32_t col = static_cast<int32_t>(i % static_cast<size_t>(cols));
            int32_t row = static_cast<int32_t>(i / static_cast<size_t>(cols));
            int32_t x = bx + col * pitchX, y = by + titleH + row * pitchY;
            // Paints a box one pixel larger on each side; the picture laid over it leaves the rest
            // as its border.
            FillRect(sheet, x, y, cellW + 2, cellH + 2, kInk);
            if (cell.frame.width == cellW && cell.frame.height == cellH)
                Blit(sheet, cell.frame, x + 1, y + 1);
            else
                Blit(sheet, FitImage(cell.frame, cellW, cellH), x + 1, y + 1);
            DrawText(sheet, x + 1, y + cellH + 2 + 4, ProgressLabel(cell.progress), kLabelScale, kInk);
        }
    }
    return sheet;
}

}  // namespace quadroll_cli
