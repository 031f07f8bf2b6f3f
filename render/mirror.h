// mirror.h - the four mirrorings a roll can be drawn in.
//
// A mirrored frame is the mirror of the module's frame of the mirrored
// pictures: both inputs are mirrored inside the rectangle, the roll is
// drawn on them, and its frame is mirrored back. The roll then starts from
// another corner and runs the other way round, and the geometry stays the
// module's own. Horizontal mirrors left and right (columns), vertical top
// and bottom (rows), both does both.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quadroll {

enum class Mirror : uint8_t { kNone, kHorizontal, kVertical, kBoth };

inline bool MirrorsColumns(Mirror m) { return m == Mirror::kHorizontal || m == Mirror::kBoth; }
inline bool MirrorsRows(Mirror m) { return m == Mirror::kVertical || m == Mirror::kBoth; }

inline Mirror MirrorOf(bool columns, bool rows) {
    return columns ? (rows ? Mirror::kBoth : Mirror::kHorizontal) : (rows ? Mirror::kVertical : Mirror::kNone);
}

// The names every channel uses: "none", "horizontal", "vertical", "both".
inline const char* MirrorName(Mirror m) {
    switch (m) {
        case Mirror::kHorizontal:
            return "horizontal";
        case Mirror::kVertical:
            return "vertical";
        case Mirror::kBoth:
            return "both";
        case Mirror::kNone:
            break;
    }
    return "none";
}

inline std::optional<Mirror> MirrorNamed(std::string_view name) {
    for (Mirror m : {Mirror::kNone, Mirror::kHorizontal, Mirror::kVertical, Mirror::kBoth}) {
        if (name == MirrorName(m)) return m;
    }
    return std::nullopt;
}

}  // namespace quadroll
