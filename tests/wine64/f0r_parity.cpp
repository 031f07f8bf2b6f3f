// f0r_parity - renders every case of f0r_cases.h with the Linux frei0r
// plug-in (quadroll0r.so, loaded as a frei0r host loads it) and compares
// each frame, byte for byte, with the one quadroll0r.dll rendered under
// Wine (the file f0r_host wrote).
//
//   f0r_parity FRAMES   prints frames and sizes compared and differing
//                       bytes; exit 0 only when no byte differs
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "tests/frei0r/f0r_plugin.h"
#include "tests/wine64/f0r_cases.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc == 2 ? stdout : stderr, "usage: f0r_parity FRAMES\n");
        // With two arguments this point is reached only for --help, which is a success; a wrong
        // count is a usage error.
        return argc == 2 ? 0 : 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "f0r_parity: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto& plugin = frei0r_testing::Plugin();
    // Frames are matched by their order in the file, so this list must come out in the same order
    // as the host's.
    const std::vector<wine64_tests::F0rCase> cases = wine64_tests::F0rCases();
    std::set<std::pair<uint32_t, uint32_t>> sizes;
    size_t compared = 0, differingFrames = 0, differingBytes = 0;
    std::vector<uint8_t> stored;
    for (const wine64_tests::F0rCase& c : cases) {
        uint32_t expected[wine64_tests::kCaseWords], words[wine64_tests::kCaseWords];
        wine64_tests::DescribeCase(c, expected);
        // The width is widened first, so the whole product is computed in size_t; 1921x1081 needs
        // 8306404 bytes.
        const size_t size = size_t{c.width} * c.height * 4;
        stored.resize(size);
        // The order of the three tests matters. The header must match before any pixels are read,
        // because the number of pixel bytes comes from this build's case and not from the file.
        // The position is compared by its bits, so even a difference in the last place counts as a
        // mismatch.
        if (std::fread(words, sizeof words, 1, in) != 1 || std::memcmp(words, expected, sizeof words) != 0 ||
            std::fread(stored.data(), 1, size, in) != size) {
            std::fprintf(stderr, "f0r_parity: %s does not hold frame %zu as this build generates it\n", argv[1],
                         compared);
            return 1;
        }
        const frei0r_testing::RgbaImage first = wine64_tests::FirstInput(c), second = wine64_tests::SecondInput(c);
        // The same fill as in the host. A case for which the host got no instance is stored as
        // nothing but this fill, so it differs here wherever the plug-in renders another value.
        frei0r_testing::RgbaImage frame(c.width, c.height, 0x12345678u);
        // A new instance for each case, as in the host, so no instance state carries over from one
        // frame to the next.
        f0r_instance_t instance = plugin.construct(c.width, c.height);
        // frei0r passes booleans as doubles too, so the flags become 0.0 or 1.0 and go in by
        // address.
        double position = c.position, vertical = c.vertical ? 1.0 : 0.0, reverse = c.reverse ? 1.0 : 0.0;
        plugin.set_param_value(instance, &position, 0);
        plugin.set_param_value(instance, &vertical, 1);
        plugin.set_param_value(instance, &reverse, 2);
        plugin.update2(instance, 0.0, first.pixels.data(), second.pixels.data(), nullptr, frame.pixels.data());
        plugin.destruct(instance);

        size_t frameBytes = 0;
        for (size_t o = 0; o < size; ++o) frameBytes += frame.Bytes()[o] != stored[o];
        // Tested before the counter below is raised, so only the first differing frame is
        // described; 17 digits are enough to recover the exact position.
        if (frameBytes != 0 && differingFrames == 0)
            std::printf("first difference: %ux%u, position %.17g, %s%s: %zu bytes\n", c.width, c.height, c.position,
                        c.vertical ? "vertical" : "horizontal", c.reverse ? ", reversed" : "", frameBytes);
        differingFrames += frameBytes != 0;
        differingBytes += frameBytes;
        sizes.insert({c.width, c.height});
        ++compared;
    }
    // Reading one byte past the last frame is what shows whether the file ends there.
    const bool trailing = std::fgetc(in) != EOF;
    std::fclose(in);
    if (trailing) {
        std::fprintf(stderr, "f0r_parity: %s holds more frames than this build generates\n", argv[1]);
        return 1;
    }
    // The set sorts by width, then height, so its ends are the narrowest and the widest size, here
    // 1x1 and 1921x1081.
    std::printf("frei0r parity: %zu frames in %zu sizes (%ux%u to %ux%u), %zu frames differ, %zu bytes differ\n",
                compared, sizes.size(), sizes.begin()->first, sizes.begin()->second, sizes.rbegin()->first,
                sizes.rbegin()->second, differingFrames, differingBytes);
    return differingBytes == 0 ? 0 : 1;
}
