// f0r_host - a small frei0r host for 64-bit Windows, as the Windows builds
// of MLT are: it loads the real quadroll0r.dll with LoadLibrary, finds the
// ten entry points by their plain names, and drives the plug-in through
// f0r_construct, f0r_set_param_value and f0r_update2 for every case of
// f0r_cases.h, writing the output frames for the Linux plug-in to check.
//
//   f0r_host DLL OUT   prints one line per finding and a summary; exit 0
//                      when everything holds
#include <windows.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/frei0r/f0r_plugin.h"
#include "tests/wine64/f0r_cases.h"

namespace {

// What MLT reads before it offers the plug-in as a transition.
bool Describes(const frei0r_testing::F0rPlugin& e) {
    f0r_plugin_info_t info{};
    e.get_plugin_info(&info);
    if (info.plugin_type == F0R_PLUGIN_TYPE_MIXER2 && info.color_model == F0R_COLOR_MODEL_RGBA8888 &&
        info.num_params == 7 && info.name != nullptr)
        return true;
    std::printf("FAIL: plug-in info: type %d, colour model %d, %d parameters\n", info.plugin_type, info.color_model,
                info.num_params);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr, "usage: f0r_host DLL OUT\n");
        return argc == 2 ? 0 : 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("FAIL: LoadLibrary(%s) failed, error %lu\n", argv[1], GetLastError());
        return 1;
    }
    frei0r_testing::F0rPlugin e{};
    if (!frei0r_testing::ResolveEntries(
            [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); },
            [](const char* name) { std::printf("FAIL: no export named %s\n", name); }, &e))
        return 1;
    if (e.init() != 1) {
        std::printf("FAIL: f0r_init did not return 1\n");
        return 1;
    }
    int failures = Describes(e) ? 0 : 1;

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::printf("FAIL: cannot write %s\n", argv[2]);
        return 1;
    }
    const std::vector<wine64_tests::F0rCase> cases = wine64_tests::F0rCases();
    size_t noInstance = 0, mxcsrChanges = 0;
    for (const wine64_tests::F0rCase& c : cases) {
        const frei0r_testing::RgbaImage first = wine64_tests::FirstInput(c), second = wine64_tests::SecondInput(c);
        frei0r_testing::RgbaImage frame(c.width, c.height, 0x12345678u);
        f0r_instance_t instance = e.construct(c.width, c.height);
        if (instance == nullptr) {
            ++noInstance;
        } else {
            double position = c.position, vertical = c.vertical ? 1.0 : 0.0, reverse = c.reverse ? 1.0 : 0.0;
            e.set_param_value(instance, &position, 0);
            e.set_param_value(instance, &vertical, 1);
            e.set_param_value(instance, &reverse, 2);
            // The control bits (rounding, masks, flush modes), not the
            // sticky exception flags in bits 0-5.
            const unsigned int mxcsr = _mm_getcsr() & ~0x3Fu;
            e.update2(instance, 0.0, first.pixels.data(), second.pixels.data(), nullptr, frame.pixels.data());
            if ((_mm_getcsr() & ~0x3Fu) != mxcsr) ++mxcsrChanges;
            e.destruct(instance);
        }
        uint32_t words[wine64_tests::kCaseWords];
        wine64_tests::DescribeCase(c, words);
        std::fwrite(words, sizeof words, 1, out);
        std::fwrite(frame.Bytes(), 4, frame.pixels.size(), out);
    }
    e.deinit();
    if (std::fclose(out) != 0) {
        std::printf("FAIL: writing %s failed\n", argv[2]);
        ++failures;
    }
    if (noInstance != 0) {
        std::printf("FAIL: %zu cases got no instance\n", noInstance);
        ++failures;
    }
    if (mxcsrChanges != 0) {
        std::printf("FAIL: %zu calls of f0r_update2 changed the MXCSR control bits\n", mxcsrChanges);
        ++failures;
    }
    FreeLibrary(module);
    std::printf("f0r_host: %zu frames written to %s\n", cases.size(), argv[2]);
    return failures == 0 ? 0 : 1;
}
