#include "tests/support/picture_set.h"

#include <cstring>

namespace testing_support {

void FillNoise(std::vector<uint8_t>& bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
}

PictureSet::PictureSet(int32_t w, int32_t r, uint32_t seed) : width(w), rows(r), stride((3 * w + 3) / 4 * 4) {
    std::memcpy(header + 4, &width, 4);
    const size_t total = pictureBytes() + 2 * kGuard;
    from.resize(total);
    to.resize(total);
    out.resize(total);
    FillNoise(from, seed * 3 + 1);
    FillNoise(to, seed * 3 + 2);
    FillNoise(out, seed * 3 + 3);
}

EffRequest PictureSet::Request(float progress, uint32_t effectFlags, uint8_t options, int32_t rectX,
                               int32_t rectY, int32_t rectWidth, int32_t rectHeight) {
    EffRequest request{};
    request.outBits = outBits();
    request.pictureHeader = header;
    request.fromBits = fromBits();
    request.toBits = toBits();
    request.effectFlags = effectFlags;
    request.options = options;
    request.progress = progress;
    request.rectX = rectX;
    request.rectY = rectY;
    request.rectWidth = rectWidth;
    request.rectHeight = rectHeight;
    return request;
}

}  // namespace testing_support
