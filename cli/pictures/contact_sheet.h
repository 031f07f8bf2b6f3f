// contact_sheet.h - many frames of a transition on one picture.
//
// A sheet holds one or more blocks side by side; each block is a titled
// grid of frames, `columns` wide, read left to right and top to bottom, and
// each frame is labelled with its progress ("p = 0.375") underneath. Frames
// wider than kMaxCellWidth are scaled down to it. Light grey background,
// a dark one-pixel frame around every cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/pictures/picture.h"

namespace quadroll_cli {

constexpr int32_t kMaxCellWidth = 480;
constexpr int32_t kMaxSheetCells = 100;

struct SheetCell {
    float progress = 0.0f;
    Image frame;
};

struct SheetBlock {
    std::string title;  // may be empty
    std::vector<SheetCell> cells;
};

// Throws UsageError "<what>: ..." when a sheet of `blocks` blocks of `cells`
// frames of frameW x frameH would be larger than CheckPictureSize allows.
void CheckSheetSize(const std::string& what, int32_t frameW, int32_t frameH, int32_t cells, int32_t columns,
                    int32_t blocks);

// columns >= 1; every frame of every block has the same size.
Image ComposeSheet(const std::vector<SheetBlock>& blocks, int32_t columns);

std::string ProgressLabel(float progress);

}  // namespace quadroll_cli
