// quadroll join end to end, on tiny clips that ffmpeg generates: every frame
// of the joined clip must be ONE's decoded frame, the module's roll of the two
// decoded frames, or TWO's, byte for byte (lossless output); the sound must
// last as long as the picture; every bad request ends in its one-line message,
// its exit code and no file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/cli/cli_runner.h"
#include "tests/cli/picture_fixtures.h"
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
    {"narrow.mkv", {"-f", "lavfi", "-i", "testsrc=s=32x48:r=25:d=2", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    {"still.png", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=1:d=1", "-frames:v", "1"}},
    {"short.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=0.6", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    {"fast.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=1000:d=0.1", "-pix_fmt", "yuv420p", "-c:v", "ffv1"}},
    {"tone.flac", {"-f", "lavfi", "-i", "sine=f=440:d=2"}},
    // Pixels 4:3 wide: 48x48 stored shows as 64x48.
    {"anamorphic.mkv", {"-f", "lavfi", "-i", "testsrc=s=48x48:r=25:d=2", "-vf", "setsar=4/3", "-pix_fmt", "yuv420p",
                        "-c:v", "ffv1"}},
    {"anamorphic-two.mkv", {"-f", "lavfi", "-i", "testsrc2=s=48x48:r=25:d=2", "-vf", "setsar=4/3", "-pix_fmt",
                            "yuv420p", "-c:v", "ffv1"}},
    // Sound at -3 dBFS: the same tone in all six channels of a 5.1 clip, alone in a mono one.
    {"surround.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                      "sine=f=440:d=2:sample_rate=48000,volume=15dB", "-filter_complex",
                      "[1:a]asplit=6[a][b][c][d][e][f];[a][b][c][d][e][f]join=inputs=6:channel_layout=5.1[s]",
                      "-map", "0:v", "-map", "[s]", "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a", "flac"}},
    {"mono.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-f", "lavfi", "-i",
                  "sine=f=440:d=2:sample_rate=48000,volume=15dB", "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a",
                  "flac"}},
    {"stereo.mkv", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2", "-ac", "2",
                    "-pix_fmt", "yuv420p", "-c:v", "ffv1", "-c:a", "flac"}},
    // A phone clip turned a quarter: stored 64x48, shown 48x64 (made from upright.mp4).
    {"upright.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264", "-preset", "ultrafast"}},
    {"rotated.mp4", {"-i", "upright.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90"}},
    // Interlaced, top field first, coded as fields.
    {"tff.mp4", {"-f", "lavfi", "-i", "testsrc2=s=128x96:r=50:d=2", "-vf", "interlace=scan=tff", "-c:v", "libx264",
                 "-preset", "ultrafast", "-flags", "+ildct+ilme"}},
    // The picture starts 0.5 s after the sound, whose tone lasts just those
    // 0.5 s; and the other way round, a tone from 0.5 s on.
    {"late-picture.mkv", {"-f", "lavfi", "-i", "sine=f=440:d=0.5,apad=whole_dur=2.5", "-itsoffset", "0.5", "-f", "lavfi",
                          "-i", "testsrc2=s=64x48:r=25:d=2", "-map", "1:v", "-map", "0:a", "-pix_fmt", "yuv420p",
                          "-c:v", "ffv1", "-c:a", "flac"}},
    {"late-sound.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-itsoffset", "0.5", "-f", "lavfi", "-i",
                        "sine=f=440:d=1.5", "-map", "0:v", "-map", "1:a", "-pix_fmt", "yuv420p", "-c:v", "ffv1",
                        "-c:a", "flac"}},
    // H.264 with sound, made alike by x264 (B-frames, a key frame every 10
    // frames), so that a join can copy them; and ones it cannot copy.
    {"x264-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=440:d=2",
                      "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    {"x264-two.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                      "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    {"x264-long-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=12", "-f", "lavfi", "-i",
                           "sine=f=440:d=12", "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt",
                           "yuv420p", "-c:a", "aac"}},
    {"x264-long-two.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=12", "-f", "lavfi", "-i", "sine=f=660:d=12",
                           "-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a",
                           "aac"}},
    // A quiet tone, and from 11.4613 s a loud 1 kHz beep (see CopiedJoinSoundInPiecesIsOneSound).
    {"x264-beep-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=12", "-f", "lavfi", "-i",
                           "sine=f=440:d=12,volume=0.1", "-f", "lavfi", "-i",
                           "sine=f=1000:d=12,volume='if(gte(t,11.4613),0.9,0)':eval=frame", "-filter_complex",
                           "[1:a][2:a]amix=inputs=2:normalize=0[a]", "-map", "0:v", "-map", "[a]", "-c:v", "libx264",
                           "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    // Each frame a flat grey of its own: which frame a decoder gave is plain.
    {"x264-count.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2,geq=lum='mod(N*37\\,200)+16':cb=128:cr=128",
                        "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p"}},
    // Other settings than x264-one.mp4's: CRF (x264 writes it into the
    // PPS), preset (references, B-frames), and no B-frames at all.
    {"x264-crf30.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                        "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-crf", "30", "-pix_fmt", "yuv420p",
                        "-c:a", "aac"}},
    {"x264-slow.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                       "-c:v", "libx264", "-preset", "slow", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    {"x264-open-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-c:v", "libx264", "-preset",
                           "veryfast", "-g", "10", "-x264-params", "open-gop=1", "-pix_fmt", "yuv420p"}},
    {"x264-open-two.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264", "-preset",
                           "veryfast", "-g", "10", "-x264-params", "open-gop=1", "-pix_fmt", "yuv420p"}},
    // Timescales other than the one ffmpeg's MP4 muxer picks: 90 kHz (as
    // MPEG-TS remuxes have) at 30 fps, 1 ms (as Matroska remuxes have) at 29.97.
    {"ts90-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=2", "-f", "lavfi", "-i", "sine=f=440:d=2",
                      "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac",
                      "-video_track_timescale", "90000"}},
    {"ts90-two.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=30:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                      "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac",
                      "-video_track_timescale", "90000"}},
    {"ms-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30000/1001:d=2", "-f", "lavfi", "-i", "sine=f=440:d=2",
                    "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac",
                    "-video_track_timescale", "1000"}},
    {"ms-two.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=30000/1001:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                    "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac",
                    "-video_track_timescale", "1000"}},
    {"ts90-25.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264", "-preset", "veryfast", "-g",
                     "10", "-pix_fmt", "yuv420p", "-video_track_timescale", "90000"}},
    // Open GOPs with a B-pyramid at a 13-frame interval: the I pictures
    // have no leading frames, so their timestamps look closed, yet they are not IDR.
    {"x264-open13-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-c:v", "libx264", "-preset",
                             "veryfast", "-g", "13", "-bf", "3", "-x264-params", "open-gop=1:b-pyramid=normal",
                             "-pix_fmt", "yuv420p"}},
    {"x264-open13-two.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-c:v", "libx264", "-preset",
                             "veryfast", "-g", "13", "-bf", "3", "-x264-params", "open-gop=1:b-pyramid=normal",
                             "-pix_fmt", "yuv420p"}},
    // A second video track (a small other picture) between the first and the sound.
    {"x264-two-tracks.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                             "-f", "lavfi", "-i", "smptebars=s=32x24:r=25:d=2", "-map", "0:v", "-map", "2:v", "-map",
                             "1:a", "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p",
                             "-c:a", "aac"}},
    // -tune zerolatency: its headers declare a fixed frame rate, which its settings note does not say.
    {"zerolatency-one.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=440:d=2",
                             "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-g", "10", "-pix_fmt",
                             "yuv420p", "-c:a", "aac"}},
    {"zerolatency-two.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                             "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency", "-g", "10", "-pix_fmt",
                             "yuv420p", "-c:a", "aac"}},
    // A 30 fps capture that dropped frames: every third from frame 10 on,
    // none from 20 to 60; 3.8 s long, 8.4 fps on average.
    {"vfr.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=4,geq=lum='mod(N*37\\,200)+16':cb=128:cr=128", "-vf",
                 "select='not(between(n,20,60))*not(mod(n,3))+lt(n,10)'", "-fps_mode", "vfr", "-c:v", "libx264",
                 "-preset", "veryfast", "-pix_fmt", "yuv420p"}},
    // The same in Matroska with a 2 s gap (frames 30 to 89 dropped), whose
    // reader states no average rate: only the last frame's time shows the
    // gap is no cut.
    {"vfr-gap.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=4,geq=lum='mod(N*37\\,200)+16':cb=128:cr=128",
                     "-vf", "select='not(between(n,30,89))'", "-fps_mode", "vfr", "-c:v", "libx264", "-preset",
                     "veryfast", "-pix_fmt", "yuv420p"}},
    // Full range, BT.601 like an untagged 64x48 clip: only the range differs from x264-one.mp4's.
    {"full-range.mp4", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2", "-vf", "scale=out_range=full,format=yuvj420p",
                        "-c:v", "libx264", "-preset", "veryfast", "-crf", "0", "-colorspace", "smpte170m",
                        "-color_range", "pc"}},
    // H.264 at 30 fps in Matroska, whose times are milliseconds (33 and 34
    // ms steps), as a screen recorder writes it; and remuxed to MP4 by
    // ffmpeg, which keeps those times in 1/16000 s.
    {"x264-30-one.mkv", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=2", "-f", "lavfi", "-i", "sine=f=440:d=2",
                         "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    {"x264-30-two.mkv", {"-f", "lavfi", "-i", "testsrc=s=64x48:r=30:d=2", "-f", "lavfi", "-i", "sine=f=660:d=2",
                         "-c:v", "libx264", "-preset", "veryfast", "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac"}},
    {"remux-one.mp4", {"-i", "x264-30-one.mkv", "-c", "copy"}},
    {"x264-two.ts", {"-i", "x264-two.mp4", "-c", "copy"}},
    {"trim-one.mp4", {"-ss", "0.48", "-i", "x264-one.mp4", "-c", "copy"}},
    {"trim-two.mp4", {"-ss", "0.48", "-i", "x264-two.mp4", "-c", "copy"}},
    {"remux-two.mp4", {"-i", "x264-30-two.mkv", "-c", "copy"}},
    // The sound as the first stream, the video second.
    {"x264-sound-first.mp4", {"-f", "lavfi", "-i", "sine=f=660:d=2", "-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=2",
                              "-map", "0:a", "-map", "1:v", "-c:v", "libx264", "-preset", "veryfast", "-g", "10",
                              "-pix_fmt", "yuv420p", "-c:a", "aac"}},
};

// Clips from another encoder: GStreamer's openh264enc (Constrained
// Baseline, no B-frames, no settings note), its stream put with a sound
// into MP4 by ffmpeg, as x264's clips are. Elements between videotestsrc's
// caps and the byte stream's.
const std::map<std::string, std::string> kOpenH264Patterns = {
    {"openh264-one.mp4", "ball"},
    {"openh264-two.mp4", "smpte"},
};

// ffprobe's value of `entry` ("stream=sample_aspect_ratio") for the first
// video (or audio) stream of `name`.
std::string ProbeValue(const fs::path& dir, const std::string& name, const std::string& stream,
                       const std::string& entry) {
    RunResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", entry,
                              "-read_intervals", "%+#2", "-of", "default=nw=1:nk=1", name},
                             dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
}

using Frames = std::vector<std::vector<uint8_t>>;

// A pair of clips a join must either copy right or refuse before encoding.
struct PairCase {
    const char* what;
    std::string one, two;
    double fps;
    double tick;          // seconds of the output's timescale
    const char* refusal;  // nullptr: copied
    std::string output = "out.mp4";
};

class JoinTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestFolder("quadroll-join"); }
    void TearDown() override { fs::remove_all(dir_); }

    // The input `name`, made on first use.
    std::string Input(const std::string& name) {
        if (!fs::exists(dir_ / name) && kOpenH264Patterns.count(name) != 0) {
            const std::string stream = name + ".h264";
            RunResult made = RunProgram({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=50",
                                         "pattern=" + kOpenH264Patterns.at(name), "!",
                                         "video/x-raw,width=64,height=48,framerate=25/1,format=I420", "!",
                                         "openh264enc", "gop-size=10", "!", "h264parse", "!",
                                         "video/x-h264,stream-format=byte-stream", "!", "filesink",
                                         "location=" + stream},
                                        dir_);
            EXPECT_EQ(made.exit_code, 0) << name << ": " << made.err;
            RunResult muxed = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-r", "25",
                                          "-i", stream, "-f", "lavfi", "-i", "sine=f=550:d=2", "-c:v", "copy",
                                          "-c:a", "aac", "-shortest", name},
                                         dir_);
            EXPECT_EQ(muxed.exit_code, 0) << name << ": " << muxed.err;
            fs::remove(dir_ / stream);
            inputs_.push_back(name);
        }
        if (!fs::exists(dir_ / name)) {
            std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
            const auto& recipe = kRecipes.at(name);
            // An input made from another is made after it.
            for (size_t i = 0; i + 1 < recipe.size(); ++i)
                if (recipe[i] == "-i" && kRecipes.count(recipe[i + 1]) != 0) Input(recipe[i + 1]);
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
    size_t FrameBytes(const std::string& name) {
        return std::stoul(ProbeValue(dir_, name, "v:0", "stream=width")) *
               std::stoul(ProbeValue(dir_, name, "v:0", "stream=height")) * 3;
    }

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

    void CopiedRightOrRefused(const PairCase& c);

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
    int mirror = 0;                    // --mirror: 1 horizontal, 2 vertical, 3 both
    double (*ease)(double) = nullptr;  // --easing: frame i at e(i / (n - 1))
};

// A packed top-down frame mirrored inside the rectangle: columns (bit 0),
// rows (bit 1).
std::vector<uint8_t> Mirrored(std::vector<uint8_t> frame, int mirror, testing_support::FrameRect r) {
    const std::vector<uint8_t> original = frame;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int sx = (mirror & 1) ? r.width - 1 - x : x, sy = (mirror & 2) ? r.height - 1 - y : y;
            std::memcpy(&frame[(static_cast<size_t>(r.y + y) * kWidth + r.x + x) * 3],
                        &original[(static_cast<size_t>(r.y + sy) * kWidth + r.x + sx) * 3], 3);
        }
    return frame;
}

// 2 s + 2 s with a 1 s transition at 25 fps: 25 frames of ONE, 25 of the
// roll (frame i at i / 24), 25 of TWO.
TEST_F(JoinTest, FramesAreTheClipsAndTheModulesRoll) {
    const RollCase cases[] = {
        {"horizontal, 1 s", {}, EFFECT_FLAG_HORIZONTAL, 0, {0, 0, kWidth, kHeight}, 25},
        {"vertical reversed in a rectangle, 0.4 s",
         {"--style", "vertical", "--reverse", "--rect", "5,3,41,30", "--duration", "0.4"},
         EFFECT_FLAG_VERTICAL, EFFECT_OPTION_REVERSE, {5, 3, 41, 30}, 10},
        // The composing options: the mirrored roll of mirrored frames, and
        // the roll at the eased position.
        {"mirrored both ways, eased in and out, 0.4 s",
         {"--mirror", "both", "--easing", "in-out", "--duration", "0.4"}, EFFECT_FLAG_HORIZONTAL, 0,
         {0, 0, kWidth, kHeight}, 10, 3, [](double t) { return (t * t) * (3.0 - 2.0 * t); }},
        {"mirrored left and right in a rectangle, eased in, 0.4 s",
         {"--mirror", "horizontal", "--easing", "in", "--rect", "5,3,41,30", "--duration", "0.4", "--style",
          "vertical"},
         EFFECT_FLAG_VERTICAL, 0, {5, 3, 41, 30}, 10, 1, [](double t) { return t * t; }},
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
                const float progress = c.ease ? static_cast<float>(c.ease(static_cast<double>(i) / double(n - 1)))
                                              : static_cast<float>(i) / static_cast<float>(n - 1);
                expected = Mirrored(ModuleFrame(Mirrored(one[k], c.mirror, c.rect), Mirrored(two[i], c.mirror, c.rect),
                                                c.flags, c.reverse, progress, c.rect),
                                    c.mirror, c.rect);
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

// A phone photo is shown the way up its Exif block says, as `render` and
// viewers show it: a 48x64 picture of four flat quadrants as ONE, each row
// saying which stored quadrant shows in each shown one (0 top left, 1 top
// right, 2 bottom left, 3 bottom right) and whether the sides swap.
TEST_F(JoinTest, StillPhotosStandAsTheirExifSays) {
    const int w = 48, h = 64;
    const uint8_t colours[4][3] = {{0xd0, 0x20, 0x20}, {0x20, 0xd0, 0x20}, {0x20, 0x20, 0xd0}, {0xe0, 0xe0, 0xe0}};
    cli_testing::Pixels stored{w, h, std::vector<uint8_t>(size_t{w} * h * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(&stored.rgb[(size_t(y) * w + x) * 3], colours[(y >= h / 2) * 2 + (x >= w / 2)], 3);
    const std::string jpeg = cli_testing::JpegFile(stored);
    const struct {
        int orientation;
        bool sides_swapped;
        int shown[4];
    } cases[] = {
        {1, false, {0, 1, 2, 3}}, {2, false, {1, 0, 3, 2}}, {3, false, {3, 2, 1, 0}}, {4, false, {2, 3, 0, 1}},
        {5, true, {0, 2, 1, 3}},  {6, true, {2, 0, 3, 1}},  {7, true, {3, 1, 2, 0}},  {8, true, {1, 3, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const std::string photo = "photo" + std::to_string(c.orientation) + ".jpg";
        const std::string out = "photo" + std::to_string(c.orientation) + ".mkv";
        std::ofstream(dir_ / photo, std::ios::binary) << cli_testing::WithExif(jpeg, c.orientation);
        const RunResult r = Join({photo, Input("one.mkv"), "-o", out, "--lossless", "--still", "0.4", "--duration", "0.2"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const int shownW = c.sides_swapped ? h : w, shownH = c.sides_swapped ? w : h;
        ASSERT_EQ(ProbeValue(dir_, out, "v:0", "stream=width"), std::to_string(shownW));
        ASSERT_EQ(ProbeValue(dir_, out, "v:0", "stream=height"), std::to_string(shownH));
        const std::vector<uint8_t> first = Decode(out).at(0);  // B, G, R
        for (int q = 0; q < 4; ++q) {
            const int x = shownW / 4 + (q % 2) * shownW / 2, y = shownH / 4 + (q / 2) * shownH / 2;
            const uint8_t* got = &first[(size_t(y) * shownW + x) * 3];
            const uint8_t* want = colours[c.shown[q]];
            for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(int(got[2 - k]) - int(want[k])), 12) << "quadrant " << q;
        }
    }
}

// --fit contain: a TWO of another shape fits inside ONE's (here as it is,
// 32x48 in 64x48) and is padded evenly with --pad-colour, before the roll
// and after it alike.
TEST_F(JoinTest, ContainPadsTwoInsideOnesShape) {
    const Frames one = Decode(Input("one.mkv")), narrow = Decode(Input("narrow.mkv"));
    ASSERT_EQ(narrow.size(), 50u);
    RunResult r = Join({"one.mkv", "narrow.mkv", "-o", "joined.mkv", "--lossless", "--duration", "0.2", "--fit",
                        "contain", "--pad-colour", "#20a0ff"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Frames joined = Decode("joined.mkv");
    ASSERT_EQ(joined.size(), 95u);
    auto padded = [&](const std::vector<uint8_t>& source) {
        std::vector<uint8_t> frame;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (x >= 16 && x < 48)
                    frame.insert(frame.end(), source.begin() + (y * 32 + x - 16) * 3,
                                 source.begin() + (y * 32 + x - 16) * 3 + 3);
                else
                    frame.insert(frame.end(), {0xff, 0xa0, 0x20});  // B, G, R
            }
        return frame;
    };
    size_t differing = 0;
    for (size_t k = 45; k < 50; ++k) {  // the roll, frame i at i / 4
        const size_t i = k - 45;
        differing += DifferingBytes(joined[k], ModuleFrame(one[k], padded(narrow[i]), EFFECT_FLAG_HORIZONTAL, 0,
                                                           static_cast<float>(i) / 4.0f, {0, 0, kWidth, kHeight}));
    }
    for (size_t k = 50; k < 95; ++k) differing += DifferingBytes(joined[k], padded(narrow[k - 45]));
    EXPECT_EQ(differing, 0u);

    r = Join({"one.mkv", "narrow.mkv", "-o", "joined2.mkv", "--pad-colour", "#000000"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("--pad-colour: only --fit contain pads"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "joined2.mkv"));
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

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    double total = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) total += std::abs(a[i] - b[i]);
    return total / static_cast<double>(std::max<size_t>(1, a.size()));
}

struct ShapeCase {
    const char* name;
    const char* one;
    const char* two;
    std::vector<std::string> options;
    const char* size;  // of the output, stored
    const char* sar;
    const char* dar;
};

// Clips are fitted by the shape they show. The output shows ONE's shape in
// square pixels, or with --keep-sar ONE's own pixels; either way a clip of
// the same display shape is scaled whole, never cropped.
TEST_F(JoinTest, ClipsKeepTheirDisplayShape) {
    const ShapeCase cases[] = {
        {"anamorphic ONE, square TWO", "anamorphic.mkv", "one.mkv", {}, "64x48", "1:1", "4:3"},
        {"square ONE, anamorphic TWO", "one.mkv", "anamorphic.mkv", {}, "64x48", "1:1", "4:3"},
        {"anamorphic both, kept", "anamorphic.mkv", "anamorphic-two.mkv", {"--keep-sar"}, "48x48", "4:3", "4:3"},
        {"square ONE, anamorphic TWO, ONE's pixels kept", "one.mkv", "anamorphic.mkv", {"--keep-sar"}, "64x48",
         "1:1", "4:3"},
        {"a phone clip turned a quarter", "rotated.mp4", "rotated.mp4", {}, "48x64", "1:1", "3:4"},
    };
    Input("upright.mp4");
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {Input(c.one), Input(c.two), "-o", "joined.mkv", "--lossless"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = Join(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(ProbeValue(dir_, "joined.mkv", "v:0", "stream=width") + "x" +
                      ProbeValue(dir_, "joined.mkv", "v:0", "stream=height"),
                  c.size);
        EXPECT_EQ(ProbeValue(dir_, "joined.mkv", "v:0", "stream=sample_aspect_ratio"), c.sar);
        EXPECT_EQ(ProbeValue(dir_, "joined.mkv", "v:0", "stream=display_aspect_ratio"), c.dar);
        // TWO's part is TWO scaled whole to the output's stored size.
        const std::string size = c.size;
        const std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
        RunResult scaled = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", c.two, "-vf",
                                       "format=bgr24,scale=" + w + ":" + h, "-f", "rawvideo", "-pix_fmt", "bgr24",
                                       "pipe:1"},
                                      dir_);
        ASSERT_EQ(scaled.exit_code, 0) << scaled.err;
        RunResult joined = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", "joined.mkv",
                                       "-f", "rawvideo", "-pix_fmt", "bgr24", "pipe:1"},
                                      dir_);
        const size_t bytes = static_cast<size_t>(std::stoi(w) * std::stoi(h) * 3);
        ASSERT_EQ(joined.out.size(), 75 * bytes);
        ASSERT_EQ(scaled.out.size(), 50 * bytes);
        // Output frames 50 to 74 are TWO's frames 25 to 49.
        const std::vector<uint8_t> tail(joined.out.begin() + static_cast<long>(50 * bytes), joined.out.end());
        const std::vector<uint8_t> expected(scaled.out.begin() + static_cast<long>(25 * bytes), scaled.out.end());
        EXPECT_LT(MeanDifference(tail, expected), 1.0);
        fs::remove(dir_ / "joined.mkv");
    }
}

// The sound of `name` as it is: interleaved float samples and their channel count.
std::vector<float> FloatSound(const fs::path& dir, const std::string& name) {
    RunResult r = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", name, "-map", "0:a:0",
                              "-f", "f32le", "pipe:1"},
                             dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<float> samples(r.out.size() / 4);
    std::memcpy(samples.data(), r.out.data(), samples.size() * 4);
    return samples;
}

double PeakDb(const std::vector<float>& samples, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return 20 * std::log10(std::max(peak, 1e-9f));
}

struct LayoutCase {
    const char* name;
    const char* one;
    const char* two;
    const char* layout;  // of the output
    int channels;
};

// A layout both sides share is kept; otherwise the sound is folded to
// stereo without clipping or losing level: a tone at -3 dBFS in every
// channel of a 5.1 clip, or alone in a mono one, peaks at -3 dBFS.
TEST_F(JoinTest, SoundKeepsItsLevelAndLayout) {
    const LayoutCase cases[] = {
        {"5.1 and stereo", "surround.mkv", "stereo.mkv", "stereo", 2},
        {"5.1 both", "surround.mkv", "surround.mkv", "5.1", 6},
        {"mono and stereo", "mono.mkv", "stereo.mkv", "stereo", 2},
        {"stereo and mono", "stereo.mkv", "mono.mkv", "stereo", 2},
    };
    const double input_peak = PeakDb(FloatSound(dir_, Input("surround.mkv")), 0, SIZE_MAX);
    EXPECT_NEAR(input_peak, -3.0, 0.2);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = Join({Input(c.one), Input(c.two), "-o", "joined.mkv", "--lossless"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(ProbeValue(dir_, "joined.mkv", "a:0", "stream=channel_layout"), c.layout);
        const std::vector<float> sound = FloatSound(dir_, "joined.mkv");
        const size_t second = size_t{48000} * static_cast<size_t>(c.channels);
        ASSERT_EQ(sound.size(), 3 * second);
        // The louder clip's part alone, and the crossfade.
        const bool loud_first = std::string(c.one) != "stereo.mkv";
        const double alone = loud_first ? PeakDb(sound, 0, second) : PeakDb(sound, 2 * second, 3 * second);
        EXPECT_NEAR(alone, input_peak, 0.5);
        EXPECT_LE(PeakDb(sound, second, 2 * second), input_peak + 0.5);
        fs::remove(dir_ / "joined.mkv");
    }
}

struct FieldCase {
    const char* name;
    const char* output;
    std::vector<std::string> options;
    const char* field_order;  // read back
    const char* frame_flags;  // the first frame's interlaced_frame and top_field_first
};

// An interlaced ONE gives interlaced output in its field order, coded as
// fields, unless --deinterlace asks otherwise or the form codes frames only.
TEST_F(JoinTest, InterlacedClipsKeepTheirFields) {
    const FieldCase cases[] = {
        {"top field first", "joined.mp4", {}, "tt", "1\n1"},
        {"top field first, Matroska", "joined.mkv", {}, "tt", "1\n1"},
        {"top field first, lossless", "lossless.mkv", {"--lossless"}, "tt", "1\n1"},
        {"--deinterlace", "joined.mp4", {"--deinterlace"}, "progressive", "0\n0"},
        {"VP9", "joined.webm", {}, "progressive", "0\n0"},
    };
    EXPECT_EQ(ProbeValue(dir_, Input("tff.mp4"), "v:0", "stream=field_order"), "tt");
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"tff.mp4", Input("two.mkv"), "-o", c.output, "--preset", "ultrafast"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = Join(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(ProbeValue(dir_, c.output, "v:0", "stream=field_order"), c.field_order);
        RunResult frame = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#1",
                                      "-show_entries", "frame=interlaced_frame,top_field_first", "-of",
                                      "default=nw=1:nk=1", c.output},
                                     dir_);
        EXPECT_EQ(frame.out, std::string(c.frame_flags) + "\n");
        EXPECT_EQ(Decode(c.output).size(), 75u);
    }
}

// The yuv420p planes of every frame of `name`, as they are stored (no
// conversion: full range stays full).
Frames DecodePlanes(const fs::path& dir, const std::string& name, size_t bytes) {
    const std::string format = ProbeValue(dir, name, "v:0", "stream=pix_fmt");
    RunResult r = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", name, "-f", "rawvideo",
                              "-pix_fmt", format, "pipe:1"},
                             dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Frames frames;
    for (size_t at = 0; at + bytes <= r.out.size(); at += bytes)
        frames.emplace_back(r.out.begin() + static_cast<long>(at), r.out.begin() + static_cast<long>(at + bytes));
    return frames;
}

struct BarsCase {
    const char* name;
    const char* range;  // ffmpeg's name
    const char* tag;    // what ffprobe reads back
};

// HD colour bars tagged BT.709, limited and full range, rolled in their
// left half only (--rect): the right half of every transition frame is ONE
// untouched and must come out as ONE's samples, within 1.5 levels (H.264
// at --crf 0, so only join's own handling counts); the tags, full range
// included, read back as they went in.
TEST_F(JoinTest, HdBarsKeepTheirLevelsAndTags) {
    constexpr int w = 1280, h = 720;
    const size_t luma = size_t{w} * h, bytes = luma * 3 / 2;
    const BarsCase cases[] = {{"BT.709 limited", "limited", "tv"}, {"BT.709 full", "full", "pc"}};
    for (const BarsCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* side : {"bars-one.mkv", "bars-two.mkv"}) {
            RunResult made = RunProgram(
                {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                 std::string(side == std::string("bars-one.mkv") ? "smptehdbars" : "testsrc2") +
                     "=s=1280x720:r=25:d=0.4",
                 "-vf", std::string("scale=out_color_matrix=bt709:out_range=") + c.range + ",format=yuv420p",
                 "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", c.tag,
                 "-c:v", "ffv1", side},
                dir_);
            ASSERT_EQ(made.exit_code, 0) << made.err;
        }
        RunResult r = Join({"bars-one.mkv", "bars-two.mkv", "-o", "joined.mp4", "--crf", "0", "--preset", "ultrafast",
                            "--duration", "0.2", "--rect", "0,0,640,720"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(ProbeValue(dir_, "joined.mp4", "v:0", "stream=color_space"), "bt709");
        EXPECT_EQ(ProbeValue(dir_, "joined.mp4", "v:0", "stream=color_range"), c.tag);
        const Frames one = DecodePlanes(dir_, "bars-one.mkv", bytes);
        const Frames joined = DecodePlanes(dir_, "joined.mp4", bytes);
        ASSERT_EQ(one.size(), 10u);
        ASSERT_EQ(joined.size(), 15u);
        // Output frames 5 to 9 roll ONE's frames 5 to 9; compare their right halves, all three planes.
        double squared = 0;
        int worst = 0;
        size_t count = 0;
        for (size_t k = 5; k < 10; ++k)
            for (int plane = 0; plane < 3; ++plane) {
                const int pw = plane == 0 ? w : w / 2, ph = plane == 0 ? h : h / 2;
                const size_t base = plane == 0 ? 0 : plane == 1 ? luma : luma + luma / 4;
                for (int y = 0; y < ph; ++y)
                    for (int x = pw / 2; x < pw; ++x) {
                        const size_t at = base + static_cast<size_t>(y) * pw + x;
                        const int d = joined[k][at] - one[k][at];
                        squared += d * d;
                        worst = std::max(worst, std::abs(d));
                        ++count;
                    }
            }
        const double mse = squared / static_cast<double>(count);
        const double psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
        EXPECT_LE(worst, 1) << "levels";
        EXPECT_GE(psnr, 45.0);
        RecordProperty(std::string("bars_psnr_") + c.tag, std::to_string(psnr));
        fs::remove(dir_ / "joined.mp4");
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
        {"ffmpeg missing", {"one.mkv", "two.mkv", "-o", "out.mkv", "--ffmpeg", "no-such-ffmpeg"}, 3,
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

// Each packet of the first video stream of `name`: the MD5 of its NAL
// units but parameter sets (a joined file carries each part's sets in band
// before its key frames; the pictures' own units are the inputs'), whether
// it is a key frame, and whether the file's edit list hides it (a trim's lead).
struct PacketPrint {
    std::string md5;
    bool key;
    bool hidden;
};
std::vector<PacketPrint> Packets(const fs::path& dir, const std::string& name) {
    RunResult hashes = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", name, "-map",
                                   "0:v:0", "-c", "copy", "-bsf:v", "filter_units=remove_types=7-8", "-f",
                                   "framemd5", "pipe:1"},
                                  dir);
    RunResult flags = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags",
                                  "-of", "csv=p=0", name},
                                 dir);
    EXPECT_EQ(hashes.exit_code, 0) << hashes.err;
    std::vector<PacketPrint> packets;
    std::istringstream lines(hashes.out), keys(flags.out);
    std::string line, key;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::getline(keys, key);
        packets.push_back({line.substr(line.rfind(',') + 2), key.find('K') != std::string::npos,
                           key.find('D') != std::string::npos});
    }
    return packets;
}

TEST_F(JoinTest, CopyKeepsThePacketsOutsideTheTransition) {
    const std::string one = Input("x264-one.mp4"), two = Input("x264-two.mp4");
    RunResult copied = RunQuadroll({"join", one, two, "-o", "copied.mp4", "--copy", "--timings"}, dir_);
    ASSERT_EQ(copied.exit_code, 0) << copied.err;
    EXPECT_NE(copied.err.find("75 frames, "), std::string::npos) << copied.err;
    EXPECT_EQ(copied.err.find("encoding every frame"), std::string::npos) << copied.err;
    // The default copies too; --no-copy encodes every frame.
    ASSERT_EQ(Join({one, two, "-o", "default.mp4"}).exit_code, 0);
    ASSERT_EQ(Join({one, two, "-o", "encoded.mp4", "--no-copy"}).exit_code, 0);

    // ONE is copied up to its last key frame at or before the transition's
    // first frame (25), TWO from its first key frame at or after 25.
    const std::vector<PacketPrint> a = Packets(dir_, one), b = Packets(dir_, two), out = Packets(dir_, "copied.mp4");
    ASSERT_EQ(a.size(), 50u);
    ASSERT_EQ(b.size(), 50u);
    ASSERT_EQ(out.size(), 75u);
    size_t s1 = 0, s2 = 50;
    for (size_t i = 0; i <= 25; ++i)
        if (a[i].key) s1 = i;
    for (size_t i = 50; i-- > 25;)
        if (b[i].key) s2 = i;
    ASSERT_GT(s1, 0u);
    ASSERT_LT(s2, 50u);
    for (size_t i = 0; i < s1; ++i) EXPECT_EQ(out[i].md5, a[i].md5) << "ONE's packet " << i;
    for (size_t i = s2; i < 50; ++i) EXPECT_EQ(out[25 + i].md5, b[i].md5) << "TWO's packet " << i;
    EXPECT_NE(out[s1].md5, a[s1].md5);  // the middle is encoded

    // The file's header holds ONE's parameter sets (the other parts bring
    // theirs in band); it decodes without a single error.
    auto extradata = [&](const std::string& name) {
        RunResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_data", "-show_entries",
                                  "stream=extradata", "-of", "default=nw=1", name},
                                 dir_);
        return r.out;
    };
    EXPECT_EQ(extradata("copied.mp4"), extradata(one));
    RunResult decode = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "warning", "-nostdin", "-xerror", "-i",
                                   "copied.mp4", "-f", "null", "-"},
                                  dir_);
    EXPECT_EQ(decode.exit_code, 0);
    EXPECT_EQ(decode.err, "");

    // The copied frames decode as the inputs' do; the rest is close to the full encode.
    const Frames one_frames = Decode(one), two_frames = Decode(two), frames = Decode("copied.mp4");
    const Frames encoded = Decode("encoded.mp4");
    ASSERT_EQ(frames.size(), 75u);
    ASSERT_EQ(encoded.size(), 75u);
    for (size_t i = 0; i < s1; ++i) EXPECT_EQ(frames[i], one_frames[i]) << "frame " << i;
    for (size_t i = s2; i < 50; ++i) EXPECT_EQ(frames[25 + i], two_frames[i]) << "frame " << 25 + i;
    for (size_t i = s1; i < 25 + s2; ++i) EXPECT_LT(MeanDifference(frames[i], encoded[i]), 6.0) << "frame " << i;
    // ONE's decoder starts at its cut: each re-encoded frame of ONE is its
    // own frame, not a neighbour (each of these is a grey of its own).
    const std::string count = Input("x264-count.mp4");
    ASSERT_EQ(Join({count, two, "-o", "count.mp4", "--copy"}).exit_code, 0);
    const Frames greys = Decode(count), counted = Decode("count.mp4");
    ASSERT_EQ(counted.size(), 75u);
    ASSERT_EQ(Packets(dir_, "count.mp4").front().md5, Packets(dir_, count).front().md5);  // copied, not re-encoded
    for (size_t i = 1; i < 25; ++i) {
        EXPECT_LT(MeanDifference(counted[i], greys[i]), 1.0) << "frame " << i;
        EXPECT_GT(MeanDifference(counted[i], greys[i - 1]), 10.0) << "frame " << i;
        EXPECT_GT(MeanDifference(counted[i], greys[i + 1]), 10.0) << "frame " << i;
    }

    // The sound is made as the full encode makes it, sample for sample, and starts with the picture.
    EXPECT_EQ(Sound("copied.mp4"), Sound("encoded.mp4"));
    EXPECT_EQ(ProbeValue(dir_, "copied.mp4", "v:0", "stream=start_time"),
              ProbeValue(dir_, "copied.mp4", "a:0", "stream=start_time"));
    EXPECT_EQ(Packets(dir_, "default.mp4").front().md5, a.front().md5);
    EXPECT_NE(Packets(dir_, "encoded.mp4").front().md5, a.front().md5);
}

// A copying join encodes a long sound in pieces side by side: it must be
// the one encoder's sound in all but coding noise, no longer, no later.
TEST_F(JoinTest, CopiedJoinSoundInPiecesIsOneSound) {
    const std::string one = Input("x264-long-one.mp4"), two = Input("x264-long-two.mp4");
    RunResult copied = RunQuadroll({"join", one, two, "-o", "copied.mp4", "--copy"}, dir_);
    ASSERT_EQ(copied.exit_code, 0);
    EXPECT_EQ(copied.err, "");  // copied: the splice's check found every sound packet in its place
    ASSERT_EQ(Join({one, two, "-o", "encoded.mp4", "--no-copy"}).exit_code, 0);
    const std::vector<int16_t> a = Sound("copied.mp4"), b = Sound("encoded.mp4");
    ASSERT_EQ(a.size(), b.size());
    // 12 s + 12 s - 1 s, stereo; a decoder gives the last frame whole.
    ASSERT_GE(a.size(), size_t{23} * 48000 * 2);
    ASSERT_LT(a.size(), (size_t{23} * 48000 + 1024) * 2);
    EXPECT_EQ(ProbeValue(dir_, "copied.mp4", "a:0", "stream=start_time"), "0.000000");
    // The pieces meet 11.5 s in (two of them); nowhere, and not there, is the
    // difference more than coding noise: under -40 dB of the tones' level.
    double signal = 0, noise = 0, worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        signal += static_cast<double>(b[i]) * b[i];
        noise += d * d;
        worst = std::max(worst, std::abs(d));
    }
    EXPECT_LT(10 * std::log10(noise / signal), -40.0);
    EXPECT_LT(worst, 0.02 * 32768);

    // A transient right after the joint: a loud beep 5 ms after it, over a
    // quiet tone. The pieces meet at 549888 samples (179 steps of 3072,
    // sound_chunks.h), 11.456 s in; from 50 ms before to 100 ms after it the
    // copy is within -30 dB of the one encoder's sound.
    const std::string beep = Input("x264-beep-one.mp4");
    RunResult beeped = RunQuadroll({"join", beep, two, "-o", "beep-copied.mp4", "--copy"}, dir_);
    ASSERT_EQ(beeped.exit_code, 0);
    EXPECT_EQ(beeped.err, "");
    ASSERT_EQ(Join({beep, two, "-o", "beep-encoded.mp4", "--no-copy"}).exit_code, 0);
    const std::vector<int16_t> c = Sound("beep-copied.mp4"), e = Sound("beep-encoded.mp4");
    ASSERT_EQ(c.size(), e.size());
    const size_t joint = 549888, from = (joint - 2400) * 2, to = (joint + 4800) * 2;
    ASSERT_LT(to, c.size());
    double tone = 0, error = 0;
    for (size_t i = from; i < to; ++i) {
        const double d = static_cast<double>(c[i]) - e[i];
        tone += static_cast<double>(e[i]) * e[i];
        error += d * d;
    }
    EXPECT_LT(10 * std::log10(error / tone), -30.0);
}

// Every frame's time as a player reads it: the decoded frames' pts, in
// seconds, and the stream's ticks per second.
std::vector<double> FrameTimes(const fs::path& dir, const std::string& name) {
    RunResult r = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "frame=best_effort_timestamp_time", "-of", "csv=p=0", name},
                             dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<double> times;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) times.push_back(std::stod(line));
    return times;
}

// How long a stream of `name` lasts as its header says: its own length,
// else Matroska's tag ("00:00:03.000000000"), which counts from 0, not
// from the stream's start.
double StreamSeconds(const fs::path& dir, const std::string& name, const std::string& stream) {
    const std::string own = ProbeValue(dir, name, stream, "stream=duration");
    if (own != "N/A" && !own.empty()) return std::stod(own);
    const std::string tag = ProbeValue(dir, name, stream, "stream_tags=DURATION");
    int h = 0, m = 0;
    double sec = 0;
    EXPECT_EQ(std::sscanf(tag.c_str(), "%d:%d:%lf", &h, &m, &sec), 3) << name << ": " << tag;
    return h * 3600.0 + m * 60.0 + sec - std::stod(ProbeValue(dir, name, stream, "stream=start_time"));
}

// Copied, the packets outside the middle are the inputs' own and decode
// to the inputs' frames, the clip decodes without a complaint, one video
// track, each frame one frame after the last (to the timescale's tick),
// and the sound as long as the picture; refused, its line says why and
// --plan says the same.
void JoinTest::CopiedRightOrRefused(const PairCase& c) {
    SCOPED_TRACE(c.what);
    Input(c.one), Input(c.two);
    RunResult plan = RunQuadroll({"join", c.one, c.two, "-o", c.output, "--plan"}, dir_);
    ASSERT_EQ(plan.exit_code, 0) << plan.err;
    EXPECT_FALSE(fs::exists(dir_ / c.output));
    RunResult r = RunQuadroll({"join", c.one, c.two, "-o", c.output}, dir_);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<PacketPrint> a = Packets(dir_, c.one), b = Packets(dir_, c.two);
    const std::vector<PacketPrint> out = Packets(dir_, c.output);
    if (c.refusal != nullptr) {
        EXPECT_NE(r.err.find("quadroll join: encoding every frame: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(plan.out.find(c.refusal), std::string::npos) << plan.out;
        EXPECT_NE(plan.out.find(": encoded, every frame ("), std::string::npos) << plan.out;
        EXPECT_NE(out.front().md5, a.front().md5);
        fs::remove(dir_ / c.output);
        return;
    }
    EXPECT_EQ(r.err, "");
    // The plan names the roll's frames: ONE's last n and TWO's first n.
    const size_t at = plan.out.find(": encoded, the roll");
    ASSERT_NE(at, std::string::npos) << plan.out;
    const size_t from = plan.out.rfind("frames ", at) + 7, dash = plan.out.find('-', from);
    const size_t rollStart = std::stoul(plan.out.substr(from, dash - from));
    const size_t n = std::stoul(plan.out.substr(dash + 1, at - dash - 1)) + 1 - rollStart;
    // A trim's hidden lead: ONE's is copied and hidden again, TWO's is not copied.
    auto hidden = [](const std::vector<PacketPrint>& p) {
        return static_cast<size_t>(std::count_if(p.begin(), p.end(), [](const PacketPrint& q) { return q.hidden; }));
    };
    const size_t ha = hidden(a), hb = hidden(b);
    ASSERT_EQ(hidden(out), ha);
    ASSERT_EQ(rollStart + n, a.size() - ha);
    ASSERT_EQ(out.size(), a.size() + b.size() - hb - n);
    // Packet i of a clip, in decoding order, counted from its first shown one.
    size_t s1 = 0, s2 = b.size() - hb;
    for (size_t i = 0; i <= rollStart; ++i)
        if (a[ha + i].key) s1 = i;
    for (size_t i = b.size() - hb; i-- > n;)
        if (b[hb + i].key) s2 = i;
    ASSERT_GT(s1, 0u);
    ASSERT_LT(s2, b.size() - hb);
    EXPECT_NE(plan.out.find("frames 0-" + std::to_string(s1 - 1) + ": copied from ONE"), std::string::npos)
        << plan.out;
    for (size_t i = 0; i < ha + s1; ++i) EXPECT_EQ(out[i].md5, a[i].md5) << "ONE's packet " << i;
    for (size_t i = s2; i < b.size() - hb; ++i)
        EXPECT_EQ(out[ha + rollStart + i].md5, b[hb + i].md5) << "TWO's packet " << i;
    // Each part decoded with its own parameter sets: the copied frames are the inputs'.
    const Frames one = Decode(c.one), two = Decode(c.two), joined = Decode(c.output);
    ASSERT_EQ(joined.size(), out.size() - ha);
    for (size_t i = 0; i < s1; ++i) EXPECT_EQ(DifferingBytes(joined[i], one[i]), 0u) << "frame " << i;
    for (size_t i = s2; i < b.size() - hb; ++i)
        EXPECT_EQ(DifferingBytes(joined[rollStart + i], two[i]), 0u) << "frame " << rollStart + i;
    RunResult decode = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "warning", "-nostdin", "-xerror", "-i",
                                   c.output, "-f", "null", "-"},
                                  dir_);
    EXPECT_EQ(decode.exit_code, 0);
    EXPECT_EQ(decode.err, "");
    EXPECT_EQ(ProbeValue(dir_, c.output, "v:1", "stream=index"), "");  // one video track
    const std::vector<double> times = FrameTimes(dir_, c.output);
    ASSERT_EQ(times.size(), out.size() - ha);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 1 / c.fps, c.tick + 1e-6) << "frame " << i;
    const double video = StreamSeconds(dir_, c.output, "v:0"), sound = StreamSeconds(dir_, c.output, "a:0");
    EXPECT_NEAR(video, static_cast<double>(times.size()) / c.fps, 0.002);
    EXPECT_NEAR(sound, video, 1024.0 / 48000);
    fs::remove(dir_ / c.output);
}

TEST_F(JoinTest, CopiedRightOrRefusedUpFront) {
    const PairCase cases[] = {
        {"90 kHz timescale", "ts90-one.mp4", "ts90-two.mp4", 30, 1.0 / 90000, nullptr},
        {"1 ms timescale at 29.97 fps", "ms-one.mp4", "ms-two.mp4", 30000.0 / 1001, 0.001, nullptr},
        {"a second video track", "x264-two-tracks.mp4", "x264-one.mp4", 25, 1.0 / 12800, nullptr},
        {"-tune zerolatency", "zerolatency-one.mp4", "zerolatency-two.mp4", 25, 1.0 / 12800, nullptr},
        // TWO's 3600-tick frames are ONE's 512 exactly: remuxed into ONE's timescale.
        {"two timescales", "x264-one.mp4", "ts90-25.mp4", 25, 1.0 / 12800, nullptr},
        {"open GOPs that look closed", "x264-open13-one.mp4", "x264-open13-two.mp4", 25, 0, "IDR frame"},
        {"the video not the first stream", "x264-one.mp4", "x264-sound-first.mp4", 25, 0,
         "TWO's video is not its first stream (it is stream 1)"},
    };
    for (const PairCase& c : cases) CopiedRightOrRefused(c);
}

// The clips people bring: a screen recorder's Matroska and its remux to
// MP4, millisecond times re-timed to the rate's grid, and a clip trimmed by
// stream copy.
TEST_F(JoinTest, CopiedFromRecordingsRemuxesAndTrims) {
    const PairCase cases[] = {
        // Milliseconds re-timed to 30 fps exactly, in 1/15360 s; Matroska
        // keeps milliseconds.
        {"Matroska at 30 fps", "x264-30-one.mkv", "x264-30-two.mkv", 30, 1.0 / 15360, nullptr},
        {"Matroska into Matroska", "x264-30-one.mkv", "x264-30-two.mkv", 30, 0.001, nullptr, "out.mkv"},
        {"a remux of Matroska", "remux-one.mp4", "remux-two.mp4", 30, 1.0 / 15360, nullptr},
        {"a remux of Matroska into QuickTime", "remux-one.mp4", "remux-two.mp4", 30, 1.0 / 15360, nullptr, "out.mov"},
        {"Matroska and its remux", "x264-30-one.mkv", "remux-two.mp4", 30, 0,
         "TWO's timestamps count in 1/16000 s and ONE's in 1/1000 s, and TWO's are not whole ticks of ONE's"},
        // Trimmed by stream copy from frame 12: the key frame at 10 and its
        // GOP's pictures before 12 are kept, hidden by an edit list.
        {"ONE trimmed by stream copy", "trim-one.mp4", "x264-two.mp4", 25, 1.0 / 12800, nullptr},
        {"TWO trimmed by stream copy", "x264-one.mp4", "trim-two.mp4", 25, 0,
         "TWO's first pictures are hidden by its edit list (a trim by stream copy)"},
    };
    for (const PairCase& c : cases) CopiedRightOrRefused(c);
}

// Each part keeps its own parameter sets and reorder delay: whoever
// encoded the clips, and with whatever settings, they are copied.
TEST_F(JoinTest, CopiedWhoeverEncodedThem) {
    const PairCase cases[] = {
        {"TWO at another CRF", "x264-one.mp4", "x264-crf30.mp4", 25, 1.0 / 12800, nullptr},
        {"TWO at another preset", "x264-one.mp4", "x264-slow.mp4", 25, 1.0 / 12800, nullptr},
        {"TWO without B-frames (zerolatency)", "x264-one.mp4", "zerolatency-two.mp4", 25, 1.0 / 12800, nullptr},
        {"another encoder (openh264)", "openh264-one.mp4", "openh264-two.mp4", 25, 1.0 / 12800, nullptr},
        {"ONE by x264, TWO by openh264", "x264-one.mp4", "openh264-two.mp4", 25, 1.0 / 12800, nullptr},
        {"ONE by openh264, TWO by x264", "openh264-one.mp4", "x264-two.mp4", 25, 1.0 / 12800, nullptr},
    };
    for (const PairCase& c : cases) CopiedRightOrRefused(c);
}

// Clips shown turned alike are copied as stored, the turn stated again,
// and the middle, rolled upright, turned back: the output shows what the
// full encode shows (which turns the pixels themselves). A turn the two do
// not share, or Matroska, which states none, is refused.
TEST_F(JoinTest, TurnedClipsAreCopiedTurned) {
    const std::string one = Input("x264-one.mp4"), two = Input("x264-two.mp4");
    auto turned = [&](const std::string& from, int rotate) {
        const std::string name = "turned" + std::to_string(rotate) + "-" + from;
        RunResult r = RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", from, "-c",
                                  "copy", "-metadata:s:v:0", "rotate=" + std::to_string(rotate), name},
                                 dir_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return name;
    };
    for (int rotate : {90, 180, 270}) {
        SCOPED_TRACE(rotate);
        const std::string a = turned(one, rotate), b = turned(two, rotate);
        RunResult r = RunQuadroll({"join", a, b, "-o", "copied.mp4"}, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(Join({a, b, "-o", "encoded.mp4", "--no-copy"}).exit_code, 0);
        EXPECT_EQ(ProbeValue(dir_, "copied.mp4", "v:0", "stream=width"), "64");
        EXPECT_EQ(ProbeValue(dir_, "copied.mp4", "v:0", "stream_side_data=rotation"),
                  ProbeValue(dir_, a, "v:0", "stream_side_data=rotation"));
        // Shown as players show them: two encodes of the same pictures.
        const Frames copied = Decode("copied.mp4"), encoded = Decode("encoded.mp4");
        ASSERT_EQ(copied.size(), 75u);
        ASSERT_EQ(encoded.size(), 75u);
        for (size_t k = 0; k < copied.size(); ++k) {
            ASSERT_EQ(copied[k].size(), encoded[k].size());
            double sum = 0;
            for (size_t i = 0; i < copied[k].size(); ++i) sum += std::abs(copied[k][i] - encoded[k][i]);
            EXPECT_LT(sum / static_cast<double>(copied[k].size()), 8.0) << "frame " << k;
        }
        fs::remove(dir_ / "copied.mp4"), fs::remove(dir_ / "encoded.mp4");
    }
    const struct {
        std::string one, two, output;
        const char* refusal;
    } refused[] = {
        {"turned90-x264-one.mp4", "turned270-x264-two.mp4", "out.mp4", "TWO's turn is not ONE's (-90 degrees against 90 degrees)"},
        {"turned90-x264-one.mp4", "turned90-x264-two.mp4", "out.mkv", "ONE is shown turned, and a Matroska file cannot say so"},
    };
    for (const auto& c : refused) {
        RunResult r = RunQuadroll({"join", c.one, c.two, "-o", c.output, "--plan"}, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
    }
}

// A clip whose frames come at a varying rate plays at its nominal rate,
// each frame held until the next one's time, with a note; not at its
// average rate, which would make 3.8 s of it play choppy and off its time;
// and a gap in it is no cut.
TEST_F(JoinTest, VaryingRateIsConformedToItsNominalRate) {
    const struct {
        const char* one;
        const char* note;
        size_t one_frames;  // its length at 30 fps
    } cases[] = {
        {"vfr.mp4", "vfr.mp4: its frames come at a varying rate (8.42105 fps on average); conformed to its nominal 30 fps",
         114},
        {"vfr-gap.mkv", "vfr-gap.mkv: its frames come at a varying rate (15 fps on average); conformed to its nominal 30 fps",
         120},
    };
    const std::string two = Input("mute-two.mkv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.one);
        const std::string one = Input(c.one);
        RunResult r = RunQuadroll({"join", one, two, "-o", "out.mkv", "--lossless"}, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
        EXPECT_EQ(ProbeValue(dir_, "out.mkv", "v:0", "stream=r_frame_rate"), "30/1");
        // ONE's length + 2 s - 1 s at 30 fps.
        const Frames frames = Decode("out.mkv"), source = Decode(one);
        ASSERT_EQ(frames.size(), c.one_frames + 30);
        // Source frames (greys of their own) each shown from its own time
        // to the next one's, across the gaps.
        const std::vector<double> times = FrameTimes(dir_, one);
        ASSERT_EQ(times.size(), source.size());
        for (size_t k = 0; k + 30 < c.one_frames; ++k) {
            // The source frame on screen at k/30 s: the last one shown at or before it.
            size_t shown = 0;
            for (size_t i = 0; i < times.size(); ++i)
                if (times[i] - times[0] <= static_cast<double>(k) / 30 + 1e-3) shown = i;
            EXPECT_EQ(DifferingBytes(frames[k], source[shown]), 0u) << "output frame " << k;
        }
        fs::remove(dir_ / "out.mkv");
    }
}

// A full-range TWO joined to a limited-range ONE: its frames are brought
// to limited range as ffmpeg's own range conversion brings them, within a
// level, not through 8-bit RGB and back.
TEST_F(JoinTest, FullRangeTwoIsConvertedAsFfmpegConvertsIt) {
    const std::string one = Input("x264-one.mp4"), two = Input("full-range.mp4");
    ASSERT_EQ(Join({one, two, "-o", "out.mp4", "--crf", "0"}).exit_code, 0);
    EXPECT_EQ(ProbeValue(dir_, "out.mp4", "v:0", "stream=color_range"), "tv");
    auto yuv = [&](const std::string& name, const std::vector<std::string>& filter) {
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-i", name};
        args.insert(args.end(), filter.begin(), filter.end());
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"});
        RunResult r = RunProgram(args, dir_);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    };
    const std::string joined = yuv("out.mp4", {}), own = yuv(two, {"-vf", "scale=in_range=full:out_range=limited"});
    const size_t frame = size_t{kWidth} * kHeight * 3 / 2;
    ASSERT_EQ(joined.size(), 75 * frame);
    ASSERT_EQ(own.size(), 50 * frame);
    // Output frames 50..74 are TWO's 25..49, after the roll.
    int worst = 0;
    for (size_t i = 0; i < 25 * frame; ++i)
        worst = std::max(worst, std::abs(static_cast<uint8_t>(joined[50 * frame + i]) - static_cast<uint8_t>(own[25 * frame + i])));
    EXPECT_LE(worst, 1);
}

TEST_F(JoinTest, CopyFallsBackAndSaysWhy) {
    const struct {
        std::string one, two, output;
        const char* reason;
    } cases[] = {
        {"x264-one.mp4", "two.mkv", "out.mp4", "TWO is ffv1, and only H.264 is copied"},
        {"x264-one.mp4", "x264-two.ts", "out.mp4", "TWO is not an MP4, QuickTime or Matroska file (mpegts)"},
        {"x264-one.mp4", "x264-two.mp4", "out.webm", ".webm holds no H.264"},
        {"x264-open-one.mp4", "x264-open-two.mp4", "out.mkv", "closed GOP"},
    };
    for (const auto& c : cases) {
        Input(c.one), Input(c.two);
        RunResult r = RunQuadroll({"join", c.one, c.two, "-o", c.output, "--copy"}, dir_);
        ASSERT_EQ(r.exit_code, 0) << c.reason << ": " << r.err;
        EXPECT_NE(r.err.find("quadroll join: encoding every frame: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Packets(dir_, c.output).size(), 75u) << c.output;
        fs::remove(dir_ / c.output);
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    RunResult both = RunQuadroll({"join", "x264-one.mp4", "x264-two.mp4", "-o", "out.mp4", "--copy", "--crf", "20"}, dir_);
    EXPECT_EQ(both.exit_code, 2);
    EXPECT_NE(both.err.find("--copy: the re-encoded part's quality follows the clips' own"), std::string::npos);
    // --plan says what a join would do and makes nothing, asked to copy or not.
    RunResult plan = RunQuadroll({"join", "x264-one.mp4", "x264-two.mp4", "-o", "out.mp4", "--plan", "--no-copy"}, dir_);
    EXPECT_EQ(plan.exit_code, 0) << plan.err;
    EXPECT_EQ(plan.out, "frames 0-74: encoded, every frame (--no-copy)\n");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(JoinTest, Help) {
    RunResult help = RunQuadroll({"join", "--help"}, dir_);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("Example"), std::string::npos) << help.out;
}

}  // namespace
