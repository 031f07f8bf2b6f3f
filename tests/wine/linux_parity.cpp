// linux_parity - renders every case of frame_cases.h with the Linux module
// (quadroll.so, loaded as a host loads it) and compares each output picture,
// guards and row padding included, with the one the DLL rendered under
// Wine (the file wine_host frames wrote).
//
//   linux_parity FRAMES      prints requests compared and differing bytes;
//                            exit 0 only when no byte differs
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/support/module_loader.h"
#include "tests/support/picture_set.h"
#include "tests/wine/frame_cases.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        // Requested help goes to stdout with exit 0; a wrong argument count goes to stderr with
        // exit 2, distinct from the 1 for bad files and differences.
        std::fprintf(argc == 2 ? stdout : stderr, "usage: linux_parity FRAMES\n");
        return argc == 2 ? 0 : 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "linux_parity: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto& module = testing_support::Module();
    const std::vector<wine_tests::FrameCase> cases = wine_tests::FrameCases();
    // While a case is being handled, compared is also its zero-based index, which the error
    // messages print.
    size_t compared = 0, differingBytes = 0, differingFrames = 0;
    std::vector<uint8_t> stored;
    for (const wine_tests::FrameCase& c : cases) {
        uint32_t expectedWords[10], words[10], size = 0;
        wine_tests::DescribeCase(c, expectedWords);
        // Built from the case's own seed, so the output bytes the module leaves alone can be
        // compared as well as the drawn ones.
        testing_support::PictureSet pictures(c.width, c.rows, c.seed);
        // A record is ten case words, a 4-byte size and the picture with its guards. The order of
        // the tests matters: nothing is compared until both reads have succeeded, and the size
        // must match the generated picture before it is used for the resize below.
        if (std::fread(words, sizeof words, 1, in) != 1 || std::fread(&size, 4, 1, in) != 1 ||
            std::memcmp(words, expectedWords, sizeof words) != 0 || size != pictures.out.size()) {
            std::fprintf(stderr, "linux_parity: %s does not hold request %zu as this build generates it\n", argv[1],
                         compared);
            return 1;
        }
        stored.resize(size);
        if (std::fread(stored.data(), 1, size, in) != size) {
            std::fprintf(stderr, "linux_parity: %s ends inside request %zu\n", argv[1], compared);
            return 1;
        }
        const EffRequest request = wine_tests::MakeRequest(c, pictures);
        module.apply(1, &request);
        size_t frameBytes = 0;
        for (size_t o = 0; o < size; ++o) frameBytes += pictures.out[o] != stored[o];
        // differingFrames is raised only after this test, so the details are printed for the first
        // differing request and later ones just add to the totals.
        if (frameBytes != 0 && differingFrames == 0)
            std::printf("first difference: picture %dx%d, rect %d,%d %dx%d, flags %X, options %u, progress %08X: %zu "
                        "bytes\n",
                        c.width, c.rows, c.rectX, c.rectY, c.rectWidth, c.rectHeight, c.effectFlags, c.options,
                        c.progressBits, frameBytes);
        differingFrames += frameBytes != 0;
        differingBytes += frameBytes;
        ++compared;
    }
    // End of file shows only on an attempted read, so one more byte is requested after the last
    // case.
    const bool trailing = std::fgetc(in) != EOF;
    std::fclose(in);
    if (trailing) {
        std::fprintf(stderr, "linux_parity: %s holds more requests than this build generates\n", argv[1]);
        return 1;
    }
    std::printf("linux parity: %zu requests, %zu frames differ, %zu bytes differ\n", compared, differingFrames,
                differingBytes);
    return differingBytes == 0 ? 0 : 1;
}
