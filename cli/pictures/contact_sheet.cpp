/*
 * Computes the geometry of a sheet and paints its blocks, cells and labels. ComputeLayout is
 * shared by the size check and the drawing, so both follow the same arithmetic. CheckSheetSize
 * needs only numbers and can refuse a sheet before any frame exists, while ComposeSheet checks the
 * actual layout again before it allocates the picture.
 */
#include "cli/pictures/contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "cli/pictures/image_file.h"
#include "common/text_label.h"

namespace quadroll_cli {

namespace {

constexpr int32_t kMargin = 16;
constexpr int32_t kGap = 12;
constexpr int32_t kLabelScale = 2;
constexpr int32_t kTitleScale = 3;
constexpr uint8_t kBackground[3] = {236, 236, 236};
constexpr uint8_t kInk[3] = {30, 30, 30};

// Copies whole rows without clipping, so the frame must lie inside the sheet at (x, y).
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

namespace {

struct Layout {
    int32_t cellW, cellH, cols, rows, labelH, titleH, pitchX, pitchY, blockW, blockH;
    int64_t sheetW, sheetH;
};

Layout ComputeLayout(int32_t frameW, int32_t frameH, int32_t cells, int32_t columns, int32_t blocks, bool titled) {
    Layout l{};
    l.cellW = frameW, l.cellH = frameH;
    if (l.cellW > kMaxCellWidth) {
        // Keeps the proportions: 1920x1080 becomes 480x270. A very flat frame such as 4000x4 would
        // round down to height 0, hence the minimum of 1.
        l.cellH = std::max<int32_t>(1, static_cast<int32_t>(int64_t{frameH} * kMaxCellWidth / frameW));
        l.cellW = kMaxCellWidth;
    }
    // The 6 extra pixels are 4 above the label, as ComposeSheet places it, and 2 below.
    l.labelH = TextHeight("p", kLabelScale) + 6;
    l.titleH = titled ? TextHeight("T", kTitleScale) + 10 : 0;
    // Three cells in five columns use only three; the lower bound of 1 keeps the division below
    // valid when there are no cells.
    l.cols = std::max(1, std::min(columns, cells));
    // Rounds up, so 7 cells in 3 columns take 3 rows.
    l.rows = (cells + l.cols - 1) / l.cols;
    // The 2 is the cell's one-pixel border on both sides.
    l.pitchX = l.cellW + 2 + kGap, l.pitchY = l.cellH + 2 + l.labelH + kGap;
    // The last column has no gap after it: four cells 480 wide give 4 * 494 - 12 = 1964.
    l.blockW = l.cols * l.pitchX - kGap;
    l.blockH = l.titleH + l.rows * l.pitchY - kGap;
    l.sheetW = 2 * kMargin + int64_t{blocks} * l.blockW + (blocks - 1) * 2 * kGap;
    l.sheetH = 2 * kMargin + int64_t{l.blockH};
    return l;
}

}  // namespace

void CheckSheetSize(const std::string& what, int32_t frameW, int32_t frameH, int32_t cells, int32_t columns,
                    int32_t blocks) {
    // Counts a title row whether or not there will be one, so the height is never underestimated.
    Layout l = ComputeLayout(frameW, frameH, cells, columns, blocks, true);
    CheckPictureSize(what, l.sheetW, l.sheetH);
}

Image ComposeSheet(const std::vector<SheetBlock>& blocks, int32_t columns) {
    // The first frame sets the cell size for the whole sheet; at() throws when there is no block
    // or no cell.
    const Image& first = blocks.at(0).cells.at(0).frame;
    // One title is enough to reserve the title row in every block, which keeps the grids level
    // with each other.
    bool titled = std::any_of(blocks.begin(), blocks.end(), [](const SheetBlock& b) { return !b.title.empty(); });
    size_t mostCells = 0;
    for (const SheetBlock& b : blocks) mostCells = std::max(mostCells, b.cells.size());
    const int32_t nBlocks = static_cast<int32_t>(blocks.size());
    const Layout l =
        ComputeLayout(first.width, first.height, static_cast<int32_t>(mostCells), columns, nBlocks, titled);
    const int32_t cellW = l.cellW, cellH = l.cellH, cols = l.cols, pitchX = l.pitchX, pitchY = l.pitchY;
    const int32_t blockW = l.blockW, titleH = l.titleH;
    // Must come before the 64-bit sizes are narrowed to int32_t for the Image.
    CheckPictureSize("contact sheet", l.sheetW, l.sheetH);

    Image sheet(static_cast<int32_t>(l.sheetW), static_cast<int32_t>(l.sheetH));
    FillRect(sheet, 0, 0, sheet.width, sheet.height, kBackground);
    for (int32_t b = 0; b < nBlocks; ++b) {
        int32_t bx = kMargin + b * (blockW + 2 * kGap), by = kMargin;
        if (!blocks[b].title.empty()) DrawText(sheet, bx, by, blocks[b].title, kTitleScale, kInk);
        for (size_t i = 0; i < blocks[b].cells.size(); ++i) {
            const SheetCell& cell = blocks[b].cells[i];
            int32_t col = static_cast<int32_t>(i % static_cast<size_t>(cols));
            int32_t row = static_cast<int32_t>(i / static_cast<size_t>(cols));
            int32_t x = bx + col * pitchX, y = by + titleH + row * pitchY;
            // Paints the full cell dark; the frame laid one pixel further in leaves just the
            // border showing.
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
