#include "adapters/wasm/memory_exports.h"

#include <cstdlib>

#include "host/quadroll_plugin.h"
#include "tools/quadroll/demo_pictures.h"

namespace {

size_t Stride(int32_t width) { return static_cast<size_t>(PICTURE_STRIDE(width)); }

}  // namespace

extern "C" {

uint8_t* quadroll_alloc(uint32_t bytes) { return static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes)); }

void quadroll_free(uint8_t* block) { std::free(block); }

void quadroll_rgba_to_host(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* host) {
    const size_t stride = Stride(width);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = rgba + static_cast<size_t>(y) * 4 * static_cast<size_t>(width);
        uint8_t* row = host + static_cast<size_t>(height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x, in += 4, row += 3) {
            row[0] = in[0];
            row[1] = in[1];
            row[2] = in[2];
        }
        // Padding: zeros, so a picture's bytes depend on its pixels alone.
        for (size_t pad = 3 * static_cast<size_t>(width); pad < stride; ++pad)
            host[static_cast<size_t>(height - 1 - y) * stride + pad] = 0;
    }
}

void quadroll_host_to_rgba(const uint8_t* host, int32_t width, int32_t height, uint8_t* rgba) {
    const size_t stride = Stride(width);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = host + static_cast<size_t>(height - 1 - y) * stride;
        uint8_t* out = rgba + static_cast<size_t>(y) * 4 * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x, out += 4, row += 3) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
        }
    }
}

int32_t quadroll_demo_picture(int32_t which, int32_t width, int32_t height, uint8_t* rgba) {
    if (width < 16 || height < 16 || width > 16384 || height > 16384 || (which != 0 && which != 1)) return 0;
    const quadroll_cli::Image image =
        which == 0 ? quadroll_cli::DemoFrom(width, height) : quadroll_cli::DemoTo(width, height);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) {
        rgba[4 * i + 0] = image.rgb[3 * i + 0];
        rgba[4 * i + 1] = image.rgb[3 * i + 1];
        rgba[4 * i + 2] = image.rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }
    return 1;
}

}  // extern "C"
