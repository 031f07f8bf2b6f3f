// stack_host - the 64-bit Windows frei0r filter quadroll0r_stack.dll driven
// the way ffmpeg's frei0r filter drives it (f0r_update with the frame time
// in milliseconds, or without a usable time), under Wine. Each frame's left
// part must equal what quadroll0r.dll, the mixer beside it (itself checked
// against the Linux plug-in by f0r_frames and linux_parity), draws for the
// same two pictures at the progress `quadroll render --frames n` gives
// that frame; the rest must be the input's.
//
//   stack_host STACK_DLL MIXER_DLL   prints one line per finding and a
//                                    summary; exit 0 when everything holds
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "render/even_progress.h"
#include "tests/frei0r/f0r_plugin.h"
#include "tests/frei0r/rgba_image.h"

namespace {

using frei0r_testing::F0rPlugin;
using frei0r_testing::MakePicture;
using frei0r_testing::RgbaImage;

bool Load(const char* path, F0rPlugin* plugin) {
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) {
        std::printf("FAIL: LoadLibrary(%s) failed, error %lu\n", path, GetLastError());
        return false;
    }
    if (!frei0r_testing::ResolveEntries(
            [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); },
            [path](const char* name) { std::printf("FAIL: %s has no export named %s\n", path, name); }, plugin))
        return false;
    return plugin->init() == 1;
}

struct StackCase {
    uint32_t width, height, pad;  // each picture's size; padding columns after both
    bool vertical, reverse, timed;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stack_host STACK_DLL MIXER_DLL\n");
        return 2;
    }
    F0rPlugin stack{}, mixer{};
    if (!Load(argv[1], &stack) || !Load(argv[2], &mixer)) return 1;
    f0r_plugin_info_t info{};
    stack.get_plugin_info(&info);
    int failures = 0;
    if (info.plugin_type != F0R_PLUGIN_TYPE_FILTER || info.num_params != 11) {
        std::printf("FAIL: plug-in info: type %d, %d parameters\n", info.plugin_type, info.num_params);
        ++failures;
    }
    const StackCase cases[] = {{64, 36, 0, false, false, true}, {33, 25, 14, true, false, false},
                               {321, 19, 14, false, true, false}, {20, 31, 0, true, true, true}};
    constexpr int32_t kFrames = 7;
    const double noTime = static_cast<double>(std::numeric_limits<int64_t>::min()) * 40.0;
    int frames = 0;
    for (const StackCase& c : cases) {
        const RgbaImage from = MakePicture(0, c.width, c.height, true), to = MakePicture(1, c.width, c.height, true);
        const uint32_t frameWidth = 2 * c.width + c.pad;
        RgbaImage in(frameWidth, c.height, 0x5A5A5A5Au);
        for (uint32_t y = 0; y < c.height; ++y) {
            std::memcpy(&in.pixels[size_t{y} * frameWidth], &from.pixels[size_t{y} * c.width], c.width * 4);
            std::memcpy(&in.pixels[size_t{y} * frameWidth + c.width], &to.pixels[size_t{y} * c.width], c.width * 4);
        }
        f0r_instance_t filter = stack.construct(frameWidth, c.height);
        f0r_instance_t mix = mixer.construct(c.width, c.height);
        if (filter == nullptr || mix == nullptr) {
            std::printf("FAIL: no instance for %ux%u\n", frameWidth, c.height);
            return 1;
        }
        double n = kFrames, start = 0.04, vertical = c.vertical, reverse = c.reverse, width = c.width;
        stack.set_param_value(filter, &n, 0);
        stack.set_param_value(filter, &start, 2);
        stack.set_param_value(filter, &vertical, 3);
        stack.set_param_value(filter, &reverse, 4);
        stack.set_param_value(filter, &width, 6);
        mixer.set_param_value(mix, &vertical, 1);
        mixer.set_param_value(mix, &reverse, 2);
        // Stream frame k at 40 k ms is transition frame k - 1 (start 0.04 s).
        for (int32_t k = 0; k <= kFrames + 1; ++k, ++frames) {
            RgbaImage out(frameWidth, c.height), expected(c.width, c.height);
            stack.update(filter, c.timed ? 40.0 * k : noTime, in.pixels.data(), out.pixels.data());
            double position = quadroll::EvenFrameProgress(k - 1, kFrames);
            mixer.set_param_value(mix, &position, 0);
            mixer.update2(mix, 0.0, from.pixels.data(), to.pixels.data(), nullptr, expected.pixels.data());
            size_t differing = 0;
            for (uint32_t y = 0; y < c.height; ++y)
                for (uint32_t x = 0; x < frameWidth; ++x) {
                    const uint32_t want = x < c.width ? expected.pixels[size_t{y} * c.width + x]
                                                      : in.pixels[size_t{y} * frameWidth + x];
                    differing += out.pixels[size_t{y} * frameWidth + x] != want;
                }
            if (differing != 0) {
                std::printf("FAIL: %ux%u%s frame %d: %zu pixels differ\n", c.width, c.height,
                            c.timed ? "" : " (no time)", k, differing);
                ++failures;
            }
        }
        stack.destruct(filter);
        mixer.destruct(mix);
    }
    std::printf("stack_host: %d frames compared, %d failing\n", frames, failures);
    return failures == 0 ? 0 : 1;
}
