// module_frames - draws frames with the Linux module (quadroll.so, loaded
// as a host loads it) for a test that runs another build of the module and
// compares: node with quadroll.wasm, Chromium with the page.
//
// Reads messages on stdin, all words 32-bit little-endian:
//   1 WIDTH ROWS, then three pictures of PICTURE_STRIDE(WIDTH) * ROWS bytes:
//       from, to and what the output holds before each frame
//   2 FLAGS OPTIONS PROGRESS_BITS RECT_X RECT_Y RECT_WIDTH RECT_ROWS
//       draws one frame of the last pictures and writes the output picture
//       (stride * rows bytes) to stdout
//   0   ends
// Exit 0 at the end message, 1 for input that ends early or is malformed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/support/module_loader.h"

namespace {

bool ReadWords(uint32_t* words, size_t count) { return std::fread(words, 4, count, stdin) == count; }

bool ReadBytes(std::vector<uint8_t>& bytes, size_t count) {
    bytes.resize(count);
    return std::fread(bytes.data(), 1, count, stdin) == count;
}

int Malformed(const char* what) {
    std::fprintf(stderr, "module_frames: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    const auto& module = testing_support::Module();
    std::vector<uint8_t> from, to, under, out;
    uint8_t header[PICTURE_HEADER_SIZE] = {};
    int32_t width = 0, rows = 0;
    size_t bytes = 0;
    for (;;) {
        uint32_t tag = 0;
        if (!ReadWords(&tag, 1)) return Malformed("input ends without the end message");
        if (tag == 0) return std::fflush(stdout) == 0 ? 0 : 1;
        if (tag == 1) {
            uint32_t size[2];
            if (!ReadWords(size, 2)) return Malformed("picture message ends early");
            width = static_cast<int32_t>(size[0]);
            rows = static_cast<int32_t>(size[1]);
            if (width < 1 || rows < 1 || width > 16384 || rows > 16384) return Malformed("picture size out of range");
            bytes = static_cast<size_t>(PICTURE_STRIDE(width)) * static_cast<size_t>(rows);
            if (!ReadBytes(from, bytes) || !ReadBytes(to, bytes) || !ReadBytes(under, bytes))
                return Malformed("pictures end early");
            std::memcpy(header + PICTURE_HEADER_WIDTH_OFFSET, &width, sizeof width);
        } else if (tag == 2) {
            uint32_t w[7];
            if (!ReadWords(w, 7)) return Malformed("frame message ends early");
            if (bytes == 0) return Malformed("frame before any pictures");
            out = under;
            EffRequest request{};
            request.outBits = out.data();
            request.pictureHeader = header;
            request.fromBits = from.data();
            request.toBits = to.data();
            request.effectFlags = w[0];
            request.options = static_cast<uint8_t>(w[1]);
            std::memcpy(&request.progress, &w[2], 4);
            request.rectX = static_cast<int32_t>(w[3]);
            request.rectY = static_cast<int32_t>(w[4]);
            request.rectWidth = static_cast<int32_t>(w[5]);
            request.rectHeight = static_cast<int32_t>(w[6]);
            module.apply(1, &request);
            // Flushed whole: the reader may wait for this frame before it sends more.
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
                return Malformed("cannot write a frame");
        } else {
            return Malformed("unknown message");
        }
    }
}
