/*
 * Draws a four-quarter roll transition one pixel at a time, as a plain reference for faster
 * renderers to be compared with. ApplyEffect first fills the rectangle with the rolled picture,
 * then copies in the quarters already revealed, and last has RollPiece draw the one quarter in
 * motion. Each step overwrites part of the one before, so their order matters. RollPiece reads
 * only the two source pictures, never the output, and decides line by line whether flat, uncovered
 * or curled paper shows.
 */
#include "tests/reference/literal_renderer.h"

#include <cmath>
#include <cstring>

namespace literal {

namespace {

// Read as a signed integer, a non-negative float keeps its order and a negative one stays below
// zero, so phases can be chosen by integer comparison even for NaNs.
int32_t Bits(float f) {
    int32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

uint8_t Darken(uint8_t v, int32_t d) { return v > d ? static_cast<uint8_t>(v - d) : 0; }

}  // namespace

int32_t RollPiece(const uint8_t* rolledPicture, const uint8_t* revealedPicture, uint8_t* outPicture,
                  int32_t pieceWidth, int32_t pieceHeight, int32_t pieceColumn, int32_t pieceRow,
                  int32_t bytesPerPixel, int32_t /*pictureOnBack*/, float percent, int32_t rollType,
                  double radiusFactor, int32_t stride) {
    // Set-up 1: advance to the piece (as an offset, applied when a pixel moves).
    const long long advance = (long long)pieceRow * stride + (long long)pieceColumn * bytesPerPixel;
    // Set-up 2.
    if (rollType != 1 && rollType != 2 && rollType != 3 && rollType != 4) return 1;
    // Set-up 3.
    int32_t n, m;
    // n counts the lines the roll travels across and m the pixels along each line: columns for
    // types 1 and 2, rows for 3 and 4.
    if (rollType == 1 || rollType == 2) {
        n = pieceWidth;
        m = pieceHeight;
    } else {
        n = pieceHeight;
        m = pieceWidth;
    }
    // R is the roll's radius and X its axis, moving from n - 1 at 0 percent to -R at 100. With n =
    // 100, factor 0.305 and 50 percent, R is about 9.71 and X about 44.65.
    double p = (double)percent * 0.01;
    double R = (radiusFactor * (double)n) * 0.31830954712190873;
    double X = ((1.0 - (double)n) - R) * p + (double)(n - 1);
    // Set-up 4.
    if (n <= 0) return 1;
    // Set-up 5.
    double XminusR = X - R;

    // The roll always runs from high k to low k; types 2 and 3 mirror the line number to make it
    // travel the other way in the picture.
    auto L = [&](int32_t k) {
        if (rollType == 1 || rollType == 4) return k;
        return n - 1 - k;
    };
    // Byte offset of pixel j of buffer line `line`.
    auto at = [&](int32_t line, int32_t j, int32_t pixelBytes) -> long long {
        if (rollType == 1 || rollType == 2) return advance + (long long)j * stride + (long long)line * pixelBytes;
        return advance + (long long)line * stride + (long long)j * pixelBytes;
    };

    for (int32_t k = 0; k < n; ++k) {
        const double kd = (double)k;
        int zone;  // 0 flat, 1 uncovered, 2 back, 3 front
        int32_t source = 0;
        int32_t d = 0;
        // Every comparison with a NaN is false, so without the isnan test a NaN percent would
        // reach the conversions to int below; here it leaves the piece flat.
        if (kd < XminusR || std::isnan(XminusR)) {
            zone = 0;
        } else if (X + R < kd) {
            zone = 1;
        } else {
            double u = (kd - X) / R;
            // Rounding can push u just past 1 or -1, where acos would return NaN.
            if (u < -1.0) u = -1.0;
            if (u > 1.0) u = 1.0;
            double theta = std::acos(u);
            double s = (theta + 1.570798) * R + X;
            if (s <= (double)(n - 1)) {
                zone = 2;
                source = (int32_t)s;
                if (u >= 0) d = (int32_t)(u * 30);
                else d = (int32_t)(u * -30);
            } else if (kd < X) {
                zone = 0;
            } else {
                // The sheet ends before reaching the top of the roll here, so its rising inner
                // side shows instead, unless the sheet ends before that too and the revealed
                // picture is seen.
                double s2 = (1.570798 - theta) * R + X;
                // In-contract s2 is small enough to truncate.
                if ((int32_t)s2 >= n) {
                    zone = 1;
                } else {
                    zone = 3;
                    source = (int32_t)s2;
                }
            }
        }
        for (int32_t j = 0; j < m; ++j) {
            const long long dst = at(L(k), j, zone <= 1 ? bytesPerPixel : 3);
            if (zone == 0 || zone == 1) {
                const uint8_t* pic = zone == 0 ? rolledPicture : revealedPicture;
                for (int32_t b = 0; b < bytesPerPixel; ++b) outPicture[dst + b] = pic[dst + b];
            } else {
                // source is counted in roll order like k, so it needs the same mirroring through
                // L.
                const long long src = at(L(source), j, 3);
                const int32_t amount = zone == 2 ? d : 4;
                for (int32_t b = 0; b < 3; ++b) outPicture[dst + b] = Darken(rolledPicture[src + b], amount);
            }
        }
    }
    return 1;
}

// Returns 1 on every path. With enable 0 the request is not touched, so it is not dereferenced.
int32_t ApplyEffect(int32_t enable, const EffRequest* request) {
    // Step 1.
    if (enable == 0) return 1;
    const EffRequest& q = *request;
    // Step 2.
    int32_t width;
    std::memcpy(&width, (const uint8_t*)q.pictureHeader + 4, 4);
    // Written out rather than taken from the header: the model checks it.
    const int32_t stride = (3 * width + 3) / 4 * 4;
    // Lines are padded to 4 bytes: width 5 takes 15 bytes, stored as 16, so rectX 1 and rectY 2
    // give offset 35.
    const int32_t offset = q.rectY * stride + 3 * q.rectX;
    uint8_t* outOrigin = q.outBits + offset;
    const uint8_t* fromOrigin = q.fromBits + offset;
    const uint8_t* toOrigin = q.toBits + offset;

    auto copyRect = [&](const uint8_t* src) {
        for (int32_t r = 0; r < q.rectHeight; ++r)
            for (int32_t b = 0; b < 3 * q.rectWidth; ++b)
                outOrigin[(long long)r * stride + b] = src[(long long)r * stride + b];
    };
    auto copyPixels = [&](const uint8_t* src, int32_t col0, int32_t cols, int32_t row0, int32_t rows) {
        for (int32_t c = col0; c < col0 + cols; ++c)
            for (int32_t r = row0; r < row0 + rows; ++r)
                for (int32_t b = 0; b < 3; ++b) {
                    const long long o = (long long)r * stride + 3LL * c + b;
                    outOrigin[o] = src[o];
                }
    };

    // Steps 3 and 4.
    const int32_t bits = Bits(q.progress);
    // Masking the sign makes -0.0 count as the start too. Both ends return before the reverse
    // option is read, so it cannot swap them.
    if ((bits & 0x7FFFFFFF) == 0) {
        copyRect(fromOrigin);
        return 1;
    }
    if (bits == 0x3F800000) {
        copyRect(toOrigin);
        return 1;
    }
    // Step 5.
    const int32_t halfW = q.rectWidth / 2;
    const int32_t halfH = q.rectHeight / 2;
    // An odd size makes the quarters overlap: width 5 gives halfW 2 and halfWUp 3, so column 2
    // belongs to both sides.
    const int32_t halfWUp = (q.rectWidth + (q.rectWidth & 1)) / 2;
    const int32_t halfHUp = (q.rectHeight + (q.rectHeight & 1)) / 2;
    // Steps 6 and 7.
    float framePercent = q.progress * 100.0f;
    const uint8_t* rolled = fromOrigin;
    const uint8_t* revealed = toOrigin;
    // Reverse swaps the pictures and also runs the percent backwards, so progress 0.1 becomes 90
    // with the target picture rolling.
    if (q.options & 1) {
        framePercent = 100.0f - framePercent;
        rolled = toOrigin;
        revealed = fromOrigin;
    }
    // Step 8.
    copyRect(rolled);
    // Step 9.
    int style;
    // 0x400 wins if both flags are set; with neither, the frame stays the plain copy of the rolled
    // picture.
    if (q.effectFlags & 0x400) style = 1;
    else if (q.effectFlags & 0x2000) style = 2;
    else return 1;
    // Step 10.
    const int32_t fp = Bits(framePercent);
    int phase;
    // A negative percent has a negative pattern and falls in phase 1; one above 100 returns with
    // only the rolled picture drawn.
    if (!(fp > 0x41C80000)) phase = 1;
    else if (!(fp > 0x42480000)) phase = 2;
    else if (!(fp > 0x42960000)) phase = 3;
    else if (!(fp > 0x42C80000)) phase = 4;
    else return 1;
    // Step 11.
    if (phase == 2) copyPixels(revealed, 0, halfWUp, halfH, q.rectHeight - halfH);
    // From phase 3 on, both quarters of these rows are finished, so they are copied at full width.
    if (phase == 3 || phase == 4) {
        for (int32_t r = halfH; r < halfH + halfHUp; ++r)
            for (int32_t b = 0; b < 3 * q.rectWidth; ++b)
                outOrigin[(long long)r * stride + b] = revealed[(long long)r * stride + b];
    }
    if (phase == 4) copyPixels(revealed, halfW, q.rectWidth - halfW, 0, halfH);
    // Step 12.
    float percent;
    int32_t column, row, type;
    const double radius = style == 1 ? 0.305 : 0.405;
    switch (phase) {
        case 1: percent = framePercent * 4; column = 0; row = halfH; type = style == 1 ? 1 : 3; break;
        case 2: percent = (framePercent - 25) * 4; column = halfW; row = halfH; type = style == 1 ? 2 : 3; break;
        case 3: percent = (framePercent - 50) * 4; column = halfW; row = 0; type = style == 1 ? 2 : 4; break;
        default: percent = (framePercent - 75) * 4; column = 0; row = 0; type = style == 1 ? 1 : 4; break;
    }
    // Drawn last so that the moving quarter wins the middle row or column it shares with a
    // revealed one when the size is odd.
    RollPiece(rolled, revealed, outOrigin, halfWUp, halfHUp, column, row, 3, 1, percent, type, radius, stride);
    // Step 13.
    return 1;
}

}  // namespace literal
