// quadroll join --alpha end to end, on 64x48 inputs whose alpha codes
// position (ONE's rises 4 a column, TWO's 5 a row): PNG stills, and clips
// made from them (VP9 with alpha in .webm, ProRes 4444 in .mov). Every
// frame of the joined clip, read back with its alpha, must hold ONE's
// alpha, then for each transition frame the alpha of the source pixel it
// shows (that pixel found by handing the module position-coded pictures
// through the same composition), then TWO's - within the codecs' error.
// Forms that cannot carry alpha are refused with the option named.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/module_frame.h"

namespace fs = std::filesystem;
using cli_testing::FreshTestFolder;
using cli_testing::RunProgram;
using cli_testing::RunQuadroll;
using cli_testing::RunResult;

namespace {

constexpr int kWidth = 64, kHeight = 48;

// Top-down packed pixels: 3 or 4 bytes each.
struct Picture {
    int width = 0, height = 0, channels = 3;
    std::vector<uint8_t> pixels;
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

// Colour of no consequence, alpha from the position: ONE's from the column,
// TWO's from the row, so a pixel shown with another one's alpha is off by
// at least 4.
Picture Source(int width, bool one) {
    Picture p{width, kHeight, 4, std::vector<uint8_t>(static_cast<size_t>(width) * kHeight * 4)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = p.At(x, y);
            px[0] = static_cast<uint8_t>(one ? 200 : 30);
            px[1] = static_cast<uint8_t>(60 + 2 * x);
            px[2] = static_cast<uint8_t>(40 + 3 * y);
            px[3] = static_cast<uint8_t>(one ? 4 * x : 5 * y);
        }
    return p;
}

// The module's frame sees each pixel's colour bytes as position codes:
// column and row from 40 on, the picture in the third byte. The roll darkens
// all three alike by at most 30, so each pixel of its frame names its source.
Picture PositionCoded(uint8_t which) {
    Picture p{kWidth, kHeight, 3, {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p.pixels.insert(p.pixels.end(), {static_cast<uint8_t>(40 + x), static_cast<uint8_t>(40 + y), which});
    return p;
}

// A packed frame mirrored: columns (bit 0), rows (bit 1).
Picture Mirrored(const Picture& p, int mirror) {
    Picture m = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            std::memcpy(m.At(x, y), p.At((mirror & 1) ? p.width - 1 - x : x, (mirror & 2) ? p.height - 1 - y : y),
                        static_cast<size_t>(p.channels));
    return m;
}

struct AlphaCase {
    const char* name;
    const char *one, *two, *output;
    std::vector<std::string> options;
    int largest;     // |alpha read back - alpha defined| allowed
    int mirror = 0;  // --mirror: 1 horizontal, 2 vertical, 3 both
    bool vertical = false;
    bool narrowTwo = false;  // TWO is 32 wide, padded with transparent columns (--fit contain)
};

class JoinAlphaTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestFolder("quadroll-join-alpha"); }
    void TearDown() override { fs::remove_all(dir_); }

    void WritePng(const Picture& p, const std::string& name) {
        ASSERT_NE(stbi_write_png((dir_ / name).c_str(), p.width, p.height, 4, p.pixels.data(), p.width * 4), 0);
    }
    // A 1.2 s clip of one picture at 10 fps, in a form that keeps its alpha.
    void MakeClip(const std::string& png, const std::string& name) {
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-loop",
                                         "1", "-framerate", "10", "-t", "1.2", "-i", png};
        if (name.ends_with(".webm"))
            args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-crf", "20", "-b:v", "0"});
        else
            args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"});
        args.push_back(name);
        const RunResult r = RunProgram(args, dir_);
        ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err;
    }
    // Every frame of `name` as packed top-down RGBA; VP9 through libvpx,
    // whose decoder reads the alpha.
    std::vector<Picture> Decode(const std::string& name) {
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"};
        if (name.ends_with(".webm")) args.insert(args.end(), {"-c:v", "libvpx-vp9"});
        args.insert(args.end(), {"-i", name, "-map", "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo",
                                 "-pix_fmt", "rgba", "pipe:1"});
        const RunResult r = RunProgram(args, dir_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const size_t bytes = size_t{kWidth} * kHeight * 4;
        std::vector<Picture> frames;
        for (size_t at = 0; at + bytes <= r.out.size(); at += bytes)
            frames.push_back(Picture{kWidth, kHeight, 4,
                                     std::vector<uint8_t>(r.out.begin() + static_cast<long>(at),
                                                          r.out.begin() + static_cast<long>(at + bytes))});
        return frames;
    }

    fs::path dir_;
};

// The module's frame of two position-coded pictures, through the mirror.
Picture WhereFrom(float progress, int mirror, bool vertical) {
    const testing_support::TopDownLayout layout{kWidth, kHeight, 3, true};
    const Picture a = Mirrored(PositionCoded(255), mirror), b = Mirrored(PositionCoded(128), mirror);
    Picture frame{kWidth, kHeight, 3,
                  testing_support::ModuleFrame(a.pixels, b.pixels, layout, progress,
                                               vertical ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL, 0,
                                               {0, 0, kWidth, kHeight})};
    return Mirrored(frame, mirror);
}

// ONE still 1.2 s at 10 fps, a 0.6 s transition: 6 frames of ONE, 6 of the
// roll (frame i at i / 5), 6 of TWO.
TEST_F(JoinAlphaTest, AlphaOfEachFrameIsThatOfThePixelShown) {
    const AlphaCase cases[] = {
        {"PNG stills to VP9", "one.png", "two.png", "out.webm", {}, 13},
        {"PNG stills to ProRes 4444", "one.png", "two.png", "out.mov", {}, 1},
        {"PNG stills mirrored both ways, vertical, to ProRes 4444", "one.png", "two.png", "out.mov",
         {"--mirror", "both", "--style", "vertical"}, 1, 3, true},
        {"VP9 clips to ProRes 4444", "one.webm", "two.webm", "out.mov", {}, 6},
        {"ProRes 4444 clips to VP9", "one.mov", "two.mov", "out.webm", {}, 13},
        {"a narrow TWO padded with transparent columns", "one.png", "narrow.png", "out.mov", {"--fit", "contain"}, 1,
         0, false, true},
    };
    const Picture one = Source(kWidth, true), two = Source(kWidth, false), narrow = Source(32, false);
    WritePng(one, "one.png");
    WritePng(two, "two.png");
    WritePng(narrow, "narrow.png");
    MakeClip("one.png", "one.webm");
    MakeClip("two.png", "two.webm");
    MakeClip("one.png", "one.mov");
    MakeClip("two.png", "two.mov");
    // TWO as the frame shows it: the narrow one in the middle, transparent around.
    Picture padded{kWidth, kHeight, 4, std::vector<uint8_t>(size_t{kWidth} * kHeight * 4, 0)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < 32; ++x) std::memcpy(padded.At(16 + x, y), narrow.At(x, y), 4);

    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"join", c.one, c.two, "-o", c.output, "--alpha", "--still", "1.2",
                                         "--fps", "10", "--duration", "0.6", "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = RunQuadroll(args, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::vector<Picture> frames = Decode(c.output);
        ASSERT_EQ(frames.size(), 18u);
        const Picture& shownTwo = c.narrowTwo ? padded : two;
        int largest = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            const float progress = static_cast<float>(k < 6 ? 0 : k - 6) / 5.0f;
            const Picture where = WhereFrom(progress, c.mirror, c.vertical);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    int want;
                    if (k < 6) {
                        want = one.At(x, y)[3];
                    } else if (k >= 12) {
                        want = shownTwo.At(x, y)[3];
                    } else {
                        const uint8_t* code = where.At(x, y);
                        const bool isOne = code[2] >= 192;
                        const int darken = (isOne ? 255 : 128) - code[2];
                        const int sx = code[0] + darken - 40, sy = code[1] + darken - 40;
                        ASSERT_TRUE(sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight);
                        want = (isOne ? one : shownTwo).At(sx, sy)[3];
                    }
                    largest = std::max(largest, std::abs(int{frames[k].At(x, y)[3]} - want));
                }
            }
        }
        EXPECT_LE(largest, c.largest);
        RecordProperty(std::string(c.name) + ": largest alpha error", largest);
        std::printf("%s: largest alpha error %d\n", c.name, largest);
        fs::remove(dir_ / c.output);
    }
}

TEST_F(JoinAlphaTest, FormsThatHoldNoAlphaAreRefused) {
    WritePng(Source(kWidth, true), "one.png");
    WritePng(Source(kWidth, false), "two.png");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"-o", "out.mp4"}, "--alpha: only .webm (VP9 with alpha) and .mov (ProRes 4444) keep alpha; .mp4 holds none"},
        {{"-o", "out.mkv"}, "--alpha: only .webm"},
        {{"-o", "out.gif"}, "--alpha: only .webm"},
        {{"-o", "out.webm", "--lossless"}, "--lossless: FFV1 in .mkv keeps no alpha"},
        {{"-o", "out.mov", "--copy"}, "--copy: copies H.264, which holds no alpha"},
        {{"-o", "out.mov", "--preset", "fast"}, "--preset: sets H.264"},
        {{"-o", "out.mov", "--crf", "20"}, "--crf: ProRes 4444 has no quality setting"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"join", "one.png", "two.png", "--alpha", "--fps", "10", "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunQuadroll(args, dir_);
        EXPECT_EQ(r.exit_code, 2) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "one.png" || name == "two.png") << name << " left behind";
    }
}

// Without --alpha a join of pictures with alpha is opaque, as it always was.
TEST_F(JoinAlphaTest, WithoutAlphaTheJoinIsOpaque) {
    WritePng(Source(kWidth, true), "one.png");
    WritePng(Source(kWidth, false), "two.png");
    const RunResult r = RunQuadroll({"join", "one.png", "two.png", "-o", "out.webm", "--still", "1.2", "--fps", "10",
                                     "--duration", "0.6", "--quiet"},
                                    dir_);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<Picture> frames = Decode("out.webm");
    ASSERT_EQ(frames.size(), 18u);
    for (const Picture& f : frames)
        for (size_t i = 3; i < f.pixels.size(); i += 4) ASSERT_EQ(f.pixels[i], 255);
}

}  // namespace
