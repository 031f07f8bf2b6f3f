#include "cli/media/raw_frame.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace quadroll_cli {

namespace {

size_t Half(int32_t side) { return (static_cast<size_t>(side) + 1) / 2; }

// Each 2 x 2 block's chroma is the mean of its pixels on the way in (area)
// and stands for all four on the way out (point), as ffmpeg's own
// unscaled decoding reads it: a frame that goes there and back keeps its
// flat blocks.
constexpr int kToYuv = SWS_AREA | SWS_ACCURATE_RND;
constexpr int kFromYuv = SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;

SwsContext* Context(AVPixelFormat from, AVPixelFormat to, YuvMatrix matrix, bool full_range, int32_t width,
                    int32_t height) {
    // Unaligned rows only cost speed; that warning is not for our users.
    av_log_set_level(AV_LOG_ERROR);
    const int flags = from == AV_PIX_FMT_YUV420P ? kFromYuv : kToYuv;
    SwsContext* context = sws_getContext(width, height, from, width, height, to, flags, nullptr, nullptr, nullptr);
    if (context == nullptr) throw std::runtime_error("libswscale: cannot convert frames of this size");
    const int* coefficients = sws_getCoefficients(matrix == YuvMatrix::kBt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    // RGB is full range; yuv420p limited unless told otherwise.
    const bool yuvIn = from == AV_PIX_FMT_YUV420P;
    const int yuvRange = full_range ? 1 : 0;
    sws_setColorspaceDetails(context, coefficients, yuvIn ? yuvRange : 1, coefficients, yuvIn ? 1 : yuvRange, 0,
                             1 << 16, 1 << 16);
    return context;
}

// The planes of a yuv420p frame at `raw`.
void Planes(uint8_t* raw, int32_t width, int32_t height, uint8_t* planes[3], int strides[3]) {
    const size_t cw = Half(width);
    planes[0] = raw;
    planes[1] = raw + static_cast<size_t>(width) * height;
    planes[2] = planes[1] + cw * Half(height);
    strides[0] = width;
    strides[1] = strides[2] = static_cast<int>(cw);
}

}  // namespace

const char* PixelFormatName(RawPixels pixels) {
    return pixels == RawPixels::kBgr24 ? "bgr24" : pixels == RawPixels::kRgba ? "rgba" : "yuv420p";
}

size_t RawFrameBytes(RawPixels pixels, int32_t width, int32_t height) {
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (pixels == RawPixels::kRgba) return area * 4;
    return pixels == RawPixels::kBgr24 ? area * 3 : area + 2 * Half(width) * Half(height);
}

FrameConverter::FrameConverter(RawPixels pixels, YuvMatrix matrix, int32_t width, int32_t height, int bands,
                               bool full_range)
    : pixels_(pixels), width_(width), height_(height) {
    if (pixels_ != RawPixels::kYuv420p) return;
    if (bands <= 0) {
        // Below a quarter megapixel a band's thread costs more than it saves.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        bands = int64_t{width} * height < 256 * 1024 ? 1 : static_cast<int>(std::min(8u, cores));
    }
    const int32_t rows = ((height + bands - 1) / bands + 1) & ~1;
    for (int32_t first = 0; first < height; first += rows) {
        Band band{first, std::min(rows, height - first)};
        band.to_host = Context(AV_PIX_FMT_YUV420P, AV_PIX_FMT_BGR24, matrix, full_range, width, band.rows);
        band.to_raw = Context(AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P, matrix, full_range, width, band.rows);
        bands_.push_back(band);
    }
    if (bands_.size() > 1) pool_ = std::make_unique<WorkerPool>(bands_.size());
}

FrameConverter::~FrameConverter() {
    for (Band& band : bands_) {
        sws_freeContext(band.to_host);
        sws_freeContext(band.to_raw);
    }
}

void FrameConverter::ToHost(const uint8_t* raw, HostPicture* picture) {
    if (pixels_ == RawPixels::kBgr24) return PackedToHost(raw, picture);
    auto convert = [&](size_t b) {
        const Band& band = bands_[b];
        uint8_t* planes[3];
        int strides[3];
        Planes(const_cast<uint8_t*>(raw), width_, height_, planes, strides);
        planes[0] += static_cast<size_t>(band.first) * strides[0];
        for (int k = 1; k < 3; ++k) planes[k] += static_cast<size_t>(band.first / 2) * strides[k];
        // The host's rows run bottom-up: the band's top line, stepping back a row at a time.
        uint8_t* out[1] = {picture->Line(band.first)};
        const int outStride[1] = {-picture->stride};
        sws_scale(band.to_host, planes, strides, 0, band.rows, out, outStride);
    };
    if (pool_) pool_->Run(bands_.size(), convert);
    else convert(0);
}

void FrameConverter::ToRaw(const HostPicture& picture, uint8_t* raw) {
    if (pixels_ == RawPixels::kBgr24) return HostToPacked(picture, raw);
    auto convert = [&](size_t b) {
        const Band& band = bands_[b];
        uint8_t* planes[3];
        int strides[3];
        Planes(raw, width_, height_, planes, strides);
        planes[0] += static_cast<size_t>(band.first) * strides[0];
        for (int k = 1; k < 3; ++k) planes[k] += static_cast<size_t>(band.first / 2) * strides[k];
        const uint8_t* in[1] = {picture.Line(band.first)};
        const int inStride[1] = {-picture.stride};
        sws_scale(band.to_raw, in, inStride, 0, band.rows, planes, strides);
    };
    if (pool_) pool_->Run(bands_.size(), convert);
    else convert(0);
}

}  // namespace quadroll_cli
