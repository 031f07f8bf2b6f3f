// quadroll join end to end, on tiny clips that ffmpeg generates: every frame
// of the joined clip must be ONE's decoded frame, the module's roll of the two
// decoded frames, or TWO's, byte for byte (lossless output); the sound must
// last as long as the picture; every bad request ends in its one-line message,
// its exit code and no file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

constexpr int kWidth = 64, kHeight = 48, kFps = 25;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3;

// How each input is made: ffmpeg arguments between "-y" and the file name.
const std::map<std::string, std::vector<std::string>> kRecipes = {
    {"one.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=440:d=2",
                 "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a", "flac"}},
    {"two.mkv", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                 "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a", "flac"}},
    {"mute-one.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    {"mute-two.mkv", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    // Wider and twice the rate: cropped evenly (8 columns a side), every other frame.
    {"wide50.mkv", {"-f", "lavfi", "-i", "testsrc=s=80x48:r=50:d=2", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    {"still.png", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=1:d=1", "-frames:v", "1"}},
    {"short.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=0.6", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    {"fast.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=1000:d=0.1", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    {"tone.flac", {"-f", "lavfi", "-i", "sine=f=440:d=2"}},
    // The picture starts 0.5 s after the sound, whose tone lasts just those
    // 0.5 s; and the other way round, a tone from 0.5 s on.
    {"late-picture.mkv", {"-f", "lavfi", "-i", "sine=f=440:d=0.5,apad=whole_dur=2.5", "-itsoffset", "0.5", "-f", "lavfi",
                          "-i", "testsrc2=s=64x48:r=25:d=2", "-map", "1:v", "-map", "0:a", "-pix_fmt", "yuv420p",
                          "-c:v", "ffv1", "-c:a", "flac"}},
    {"late-sound.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-itsoffset", "0.5", "-f", "lavfi", "-i",
                        "sine=f=440:d=1.5", "-map", "0:v", "-map", "1:a", "-pix_fmt", "yuv420p", "-c:v", "ffv1",
                        "-c:a", "flac"}},
};

using Frames = std::vector<std::vector<uint8_t>>;

class JoinTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestFolder("quadroll-join"); }
    void TearDown() override { fs::remove_all(dir_); }

    // The input `name`, made on first use.
    std::string Input(const std::string& name) {
        if (!fs::exists(dir_ / name)) {
            std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
            const auto& recipe = kRecipes.at(name);
            args.insert(args.end(), recipe.begin(), recipe.end());
            args.push_back(name);
            RunResult r = RunProgram(args, dir_);
            EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
            inputs_.push_back(name);
        }
        return name;
    }

    RunResult Join(std::vector<std::string> args) {
        args.insert(args.begin(), "join");
        args.push_back("--quiet");
        return RunQuadroll(args, dir_);
    }

    // Every frame of `name` as ffmpeg decodes it: packed top-down BGR.
    Frames Decode(const std::string& name) {
        RunResult r = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", name, "-map",
                                  "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgr24", "pipe:1"},
                                 dir_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        Frames frames;
        const size_t bytes = FrameBytes(name);
        EXPECT_EQ(r.out.size() % bytes, 0u);
        for (size_t at = 0; at + bytes <= r.out.size(); at += bytes)
            frames.emplace_back(r.out.begin() + static_cast<long>(at), r.out.begin() + static_cast<long>(at + bytes));
        return frames;
    }
    size_t FrameBytes(const std::string& name) { return name == "wide50.mkv" ? size_t{80} * 48 * 3 : kFrameBytes; }

    // The sound of `name` as 48 kHz stereo 16-bit samples; empty when it has none.
    std::vector<int16_t> Sound(const std::string& name) {
        RunResult r = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", name, "-map",
                                  "0:a:0?", "-f", "s16le", "-ac", "2", "-ar", "48000", "pipe:1"},
                                 dir_);
        if (r.err.find("does not contain any stream") != std::string::npos) return {};
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<int16_t> samples(r.out.size() / 2);
        std::memcpy(samples.data(), r.out.data(), samples.size() * 2);
        return samples;
    }

    std::vector<std::string> Leftovers() {
        std::vector<std::string> extra;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (std::find(inputs_.begin(), inputs_.end(), name) == inputs_.end()) extra.push_back(name);
        }
        return extra;
    }

    fs::path dir_;
    std::vector<std::string> inputs_;
};

// The module's frame of two decoded frames (packed top-down BGR).
std::vector<uint8_t> ModuleFrame(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to, uint32_t flags,
                                 uint8_t options, float progress, testing_support::FrameRect rect) {
    return testing_support::ModuleFrame(from, to, {kWidth, kHeight, 3, false}, progress, flags, options, rect);
}

size_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

struct RollCase {
    const char* name;
    std::vector<std::string> options;
    uint32_t flags;
    uint8_t reverse;
    testing_support::FrameRect rect;  // on screen
    int transition_frames;
};

// 2 s + 2 s with a 1 s transition at 25 fps: 25 frames of ONE, 25 of the
// roll (frame i at i / 24), 25 of TWO.
TEST_F(JoinTest, FramesAreTheClipsAndTheModulesRoll) {
    const RollCase cases[] = {
        {"horizontal, 1 s", {}, EFFECT_FLAG_HORIZONTAL, 0, {0, 0, kWidth, kHeight}, 25},
        {"vertical reversed in a rectangle, 0.4 s",
         {"--style", "vertical", "--reverse", "--rect", "5,3,41,30", "--duration", "0.4"},
         EFFECT_FLAG_VERTICAL, EFFECT_OPTION_REVERSE, {5, 3, 41, 30}, 10},
    };
    const Frames one = Decode(Input("one.mkv")), two = Decode(Input("two.mkv"));
    ASSERT_EQ(one.size(), 50u);
    ASSERT_EQ(two.size(), 50u);
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"one.mkv", "two.mkv", "-o", "joined.mkv", "--lossless"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = Join(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "joined.mkv\n");
        const Frames joined = Decode("joined.mkv");
        const size_t n = static_cast<size_t>(c.transition_frames);
        ASSERT_EQ(joined.size(), 100 - n);
        size_t differing = 0;
        for (size_t k = 0; k < joined.size(); ++k) {
            std::vector<uint8_t> expected;
            if (k < 50 - n) {
                expected = one[k];
            } else if (k < 50) {
                const size_t i = k - (50 - n);
                const float progress = static_cast<float>(i) / static_cast<float>(n - 1);
                expected = ModuleFrame(one[k], two[i], c.flags, c.reverse, progress, c.rect);
            } else {
                expected = two[k - (50 - n)];
            }
            differing += DifferingBytes(joined[k], expected);
        }
        EXPECT_EQ(differing, 0u) << "over " << joined.size() << " frames";
        // The roll's ends are the clips themselves.
        EXPECT_EQ(joined[50 - n], one[50 - n]);
        if (c.rect.width == kWidth) {
            EXPECT_EQ(joined[49], two[n - 1]);
        }
        fs::remove(dir_ / "joined.mkv");
    }
}

// TWO takes ONE's size and rate: scaled to cover and cropped evenly, and
// retimed by frames. A still picture lasts --still seconds.
TEST_F(JoinTest, TwoIsFittedAndRetimed) {
    const Frames one = Decode(Input("one.mkv"));
    const Frames wide = Decode(Input("wide50.mkv"));
    ASSERT_EQ(wide.size(), 100u);
    RunResult r = Join({"one.mkv", "wide50.mkv", "-o", "joined.mkv", "--lossless", "--duration", "0.2"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Frames joined = Decode("joined.mkv");
    ASSERT_EQ(joined.size(), 95u);
    size_t differing = 0;
    for (size_t k = 50; k < 95; ++k) {  // TWO's frame j at 25 fps is its frame 2j, columns 8 to 71
        const std::vector<uint8_t>& source = wide[2 * (k - 45)];
        std::vector<uint8_t> cropped;
        for (int y = 0; y < kHeight; ++y)
            cropped.insert(cropped.end(), source.begin() + (y * 80 + 8) * 3, source.begin() + (y * 80 + 72) * 3);
        differing += DifferingBytes(joined[k], cropped);
    }
    EXPECT_EQ(differing, 0u);

    r = Join({Input("still.png"), "one.mkv", "-o", "still.mkv", "--lossless", "--still", "1.5", "--duration", "0.5"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Frames still = Decode("still.png");
    joined = Decode("still.mkv");
    ASSERT_EQ(joined.size(), 37u + 50u - 12u);  // 1.5 s and 2 s at 25 fps, 0.5 s of roll
    for (size_t k = 0; k < 25; ++k) EXPECT_EQ(joined[k], still[0]) << k;
    for (size_t k = 37; k < joined.size(); ++k) EXPECT_EQ(joined[k], one[k - 25]) << k;
}

struct SoundCase {
    const char* name;
    const char* one;
    const char* two;
    bool no_audio;
    bool sound;          // the output has a sound stream
    bool silent_head;    // ONE's part alone is silent
    bool silent_tail;    // TWO's part alone is silent
    double quiet_start = 0;  // > 0: the output is silent for this long, then not (ONE's sound starts late)
};

// Sound crossfades over the same frames and ends with the picture; a side
// without sound is silence; without sound on either side there is none;
// sound that starts before or after its clip's picture keeps that offset.
TEST_F(JoinTest, SoundFollowsThePicture) {
    const SoundCase cases[] = {
        {"both", "one.mkv", "two.mkv", false, true, false, false},
        {"ONE only", "one.mkv", "mute-two.mkv", false, true, false, true},
        {"TWO only", "mute-one.mkv", "two.mkv", false, true, true, false},
        {"neither", "mute-one.mkv", "mute-two.mkv", false, false, false, false},
        {"--no-audio", "one.mkv", "two.mkv", true, false, false, false},
        // Each clip's sound stays where it is against its picture.
        {"ONE's picture after its sound", "late-picture.mkv", "mute-two.mkv", false, true, true, true},
        {"ONE's sound after its picture", "late-sound.mkv", "mute-two.mkv", false, true, false, true, 0.5},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {Input(c.one), Input(c.two), "-o", "joined.mkv", "--lossless"};
        if (c.no_audio) args.push_back("--no-audio");
        RunResult r = Join(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const size_t frames = Decode("joined.mkv").size();
        ASSERT_EQ(frames, 75u);
        const std::vector<int16_t> sound = Sound("joined.mkv");
        if (!c.sound) {
            EXPECT_TRUE(sound.empty()) << sound.size();
            continue;
        }
        // 75 frames at 25 fps: 3 s of 48 kHz stereo.
        ASSERT_EQ(sound.size(), 3u * 48000 * 2);
        auto silent = [&](size_t from, size_t to) {
            return std::all_of(sound.begin() + static_cast<long>(from), sound.begin() + static_cast<long>(to),
                               [](int16_t s) { return s == 0; });
        };
        const size_t second = 48000 * 2;
        EXPECT_EQ(silent(0, second), c.silent_head);
        EXPECT_EQ(silent(2 * second, 3 * second), c.silent_tail);
        if (c.quiet_start > 0) {
            const auto at = static_cast<size_t>(c.quiet_start * 0.9 * second) / 2 * 2;
            const auto after = static_cast<size_t>(c.quiet_start * 1.1 * second) / 2 * 2;
            EXPECT_TRUE(silent(0, at));
            EXPECT_FALSE(silent(after, after + second / 10));
        }
        fs::remove(dir_ / "joined.mkv");
    }
    // At a rate that does not divide 48000 each part's samples are rounded,
    // so the sound still ends with the picture, to the sample: 22 + 22 - 3
    // frames at 11 fps are 178909.09 samples.
    RunResult odd = Join({Input("one.mkv"), Input("two.mkv"), "-o", "odd.mkv", "--lossless", "--fps", "11", "--duration",
                        "0.3"});
    ASSERT_EQ(odd.exit_code, 0) << odd.err;
    ASSERT_EQ(Decode("odd.mkv").size(), 41u);
    EXPECT_EQ(Sound("odd.mkv").size(), 178909u * 2);
}

// The usual codecs take yuv420p: frames that are not rolled reach the encoder
// exactly as decoded, the rolled ones go to the module's layout and back.
// H.264 at --crf 0 keeps them all exactly, so the first can be compared byte
// for byte and the second against the module's frames of the decoded clips,
// off only by the conversion and the shared chroma of each 2 x 2 block.
TEST_F(JoinTest, UsualCodecsPassFramesUntouched) {
    const Frames one = Decode(Input("one.mkv")), two = Decode(Input("two.mkv"));
    RunResult r = Join({"one.mkv", "two.mkv", "-o", "joined.mp4", "--crf", "0", "--preset", "ultrafast"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Frames joined = Decode("joined.mp4");
    ASSERT_EQ(joined.size(), 75u);
    size_t differing = 0;
    for (size_t k = 0; k < 25; ++k) differing += DifferingBytes(joined[k], one[k]);
    for (size_t k = 50; k < 75; ++k) differing += DifferingBytes(joined[k], two[k - 25]);
    EXPECT_EQ(differing, 0u);
    double total = 0;
    for (size_t i = 0; i < 25; ++i) {
        const std::vector<uint8_t> expected = ModuleFrame(one[25 + i], two[i], EFFECT_FLAG_HORIZONTAL, 0,
                                                          static_cast<float>(i) / 24.0f, {0, 0, kWidth, kHeight});
        for (size_t b = 0; b < kFrameBytes; ++b) total += std::abs(joined[25 + i][b] - expected[b]);
    }
    const double mean = total / (25.0 * kFrameBytes);
    EXPECT_LT(mean, 3.0) << "mean difference per byte over the 25 rolled frames";
    RecordProperty("rolled_mean_difference", std::to_string(mean));
}

// The lossy forms: each decodes to the whole length, with its sound.
TEST_F(JoinTest, EveryFormEncodes) {
    for (const char* name : {"joined.mp4", "joined.mov", "joined.webm", "joined.mkv"}) {
        SCOPED_TRACE(name);
        RunResult r = Join({Input("one.mkv"), Input("two.mkv"), "-o", name, "--crf", "30"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(Decode(name).size(), 75u);
        EXPECT_NEAR(static_cast<double>(Sound(name).size()) / (48000 * 2), 3.0, 0.03);
    }
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> messages;  // each must be in the one line
};

TEST_F(JoinTest, ErrorsNameTheProblemAndLeaveNothing) {
    for (const char* name : {"one.mkv", "two.mkv", "short.mkv", "fast.mkv", "tone.flac"}) Input(name);
    std::ofstream(dir_ / "garbage.mkv") << "this is not a clip\n";
    // Fake ffmpegs that fail on one side only and pass the rest to the real one.
    auto fake = [&](const std::string& name, const std::string& when) {
        std::ofstream(dir_ / name) << "#!/bin/sh\ncase \"$*\" in *" << when
                                   << "*) echo \"Unknown encoder 'libnothing'\" >&2; exit 1;; esac\nexec ffmpeg \"$@\"\n";
        fs::permissions(dir_ / name, fs::perms::owner_all);
        inputs_.push_back(name);
    };
    fake("bad-encoder", "pipe:0");
    fake("bad-decoder", "pipe:1");
    inputs_.push_back("garbage.mkv");
    const std::string badEncoder = (dir_ / "bad-encoder").string(), badDecoder = (dir_ / "bad-decoder").string();
    const ErrorCase cases[] = {
        {"ONE shorter than the transition", {"short.mkv", "two.mkv", "-o", "out.mkv"}, 2,
         {"short.mkv: 0.6 s is shorter than the 1 s transition"}},
        {"TWO shorter than the transition", {"one.mkv", "short.mkv", "-o", "out.mkv", "--duration", "0.8"}, 2,
         {"short.mkv: 0.6 s is shorter than the 0.8 s transition"}},
        {"no video stream", {"one.mkv", "tone.flac", "-o", "out.mkv"}, 1, {"tone.flac: has no video stream"}},
        {"missing file", {"nope.mkv", "two.mkv", "-o", "out.mkv"}, 1, {"nope.mkv: no such file"}},
        {"undecodable", {"one.mkv", "garbage.mkv", "-o", "out.mkv"}, 1,
         {"garbage.mkv: ffmpeg cannot read it (Invalid data found when processing input)"}},
        {"ffmpeg missing", {"one.mkv", "two.mkv", "-o", "out.mkv", "--ffmpeg", "no-such-ffmpeg"}, 1,
         {"no-such-ffmpeg: not found"}},
        {"encoder failing", {"one.mkv", "two.mkv", "-o", "out.mp4", "--ffmpeg", badEncoder}, 1,
         {"bad-encoder: ", "while encoding out.mp4 (exit code 1", "Unknown encoder 'libnothing'"}},
        {"decoder failing", {"one.mkv", "two.mkv", "-o", "out.mp4", "--ffmpeg", badDecoder}, 1,
         {"bad-decoder: failed while decoding one.mkv (exit code 1: Unknown encoder 'libnothing')"}},
        {"rate beyond matching", {"fast.mkv", "two.mkv", "-o", "out.mkv", "--duration", "0.05"}, 2,
         {"fast.mkv: its frame rate 1000 fps cannot be matched"}},
        {"size beyond matching", {"one.mkv", "two.mkv", "-o", "out.mkv", "--size", "20000x20000"}, 2,
         {"--size: size 20000x20000 is too large"}},
        {"duration zero", {"one.mkv", "two.mkv", "-o", "out.mkv", "--duration", "0"}, 2, {"--duration"}},
        {"duration negative", {"one.mkv", "two.mkv", "-o", "out.mkv", "--duration", "-1"}, 2, {"--duration"}},
        {"duration under two frames", {"one.mkv", "two.mkv", "-o", "out.mkv", "--duration", "0.04"}, 2,
         {"--duration 0.04 s: less than two frames at 25 fps"}},
        {"unknown output form", {"one.mkv", "two.mkv", "-o", "out.avi"}, 2, {"-o out.avi: unknown output form"}},
        {"output is an input", {"one.mkv", "two.mkv", "-o", "./two.mkv"}, 2, {"-o ./two.mkv: is also an input"}},
        {"lossless outside Matroska", {"one.mkv", "two.mkv", "-o", "out.mp4", "--lossless"}, 2,
         {"--lossless: writes FFV1 in Matroska"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = Join(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        for (const std::string& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << m << " in " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(JoinTest, Help) {
    RunResult help = RunQuadroll({"join", "--help"}, dir_);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Example"), std::string::npos) << help.out;
}

}  // namespace
