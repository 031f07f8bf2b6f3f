// A copying join's output as GStreamer decodes it (qtdemux, h264parse,
// gst-libav's avdec_h264): every frame byte for byte ffmpeg's decode. The
// clips are from two encoders (x264 with a B-pyramid, openh264 without
// B-frames), so the file holds three parts, each with its own parameter
// sets in band and its own reorder delay; a decoder that kept the
// header's sets, or lost a frame at a joint, differs from ffmpeg there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 128, kHeight = 96;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3 / 2;  // I420

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GstJoinDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(QUADROLL_GST_WORK_DIR) / "join-decode";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    // Runs argv in dir_; its output goes to a log named `step`.
    void Run(const std::string& step, std::vector<std::string> argv) {
        const fs::path log = dir_ / (step + ".log");
        const int status = testing_support::RunProgram(
            std::move(argv), {"GST_REGISTRY=" + (dir_ / "registry.bin").string(), "XDG_CACHE_HOME=" + dir_.string()},
            log.string());
        ASSERT_EQ(status, 0) << step << " failed: " << ReadAll(log);
    }
    std::string In(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(GstJoinDecodeTest, CopiedJoinDecodesAsInFfmpeg) {
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    ASSERT_NO_FATAL_FAILURE(Run("one-stream", {QUADROLL_GST_LAUNCH, "-q", "videotestsrc", "num-buffers=50",
                                               "pattern=ball", "!",
                                               "video/x-raw,width=" + std::to_string(kWidth) + ",height=" +
                                                   std::to_string(kHeight) + ",framerate=25/1,format=I420",
                                               "!", "openh264enc", "gop-size=10", "!", "h264parse", "!",
                                               "video/x-h264,stream-format=byte-stream", "!", "filesink",
                                               "location=" + In("one.h264")}));
    ASSERT_NO_FATAL_FAILURE(Run("one", {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-r", "25",
                                        "-i", In("one.h264"), "-f", "lavfi", "-i", "sine=f=440:d=2", "-c:v", "copy",
                                        "-c:a", "aac", "-shortest", In("one.mp4")}));
    ASSERT_NO_FATAL_FAILURE(Run("two", {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                                        "-i", "testsrc=s=" + size + ":r=25:d=2", "-f", "lavfi", "-i",
                                        "sine=f=660:d=2", "-c:v", "libx264", "-preset", "veryfast", "-crf", "20",
                                        "-g", "10", "-pix_fmt", "yuv420p", "-c:a", "aac", In("two.mp4")}));
    ASSERT_NO_FATAL_FAILURE(Run("join", {QUADROLL_CLI_PATH, "join", In("one.mp4"), In("two.mp4"), "-o",
                                         In("joined.mp4"), "--copy"}));
    // Copied: the log holds the output's name alone, not the line of a
    // join that encodes every frame.
    EXPECT_EQ(ReadAll(dir_ / "join.log"), In("joined.mp4") + "\n");

    ASSERT_NO_FATAL_FAILURE(Run("gstreamer", {QUADROLL_GST_LAUNCH, "-q", "filesrc", "location=" + In("joined.mp4"),
                                              "!", "qtdemux", "!", "h264parse", "!", "avdec_h264", "!",
                                              "video/x-raw,format=I420", "!", "filesink",
                                              "location=" + In("gst.yuv")}));
    ASSERT_NO_FATAL_FAILURE(Run("ffmpeg", {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                                           In("joined.mp4"), "-fps_mode", "passthrough", "-f", "rawvideo",
                                           "-pix_fmt", "yuv420p", In("ffmpeg.yuv")}));
    const std::string gst = ReadAll(dir_ / "gst.yuv"), ff = ReadAll(dir_ / "ffmpeg.yuv");
    ASSERT_EQ(ff.size(), 75 * kFrameBytes);  // 2 s + 2 s - 1 s at 25 fps
    ASSERT_EQ(gst.size(), ff.size());
    for (size_t i = 0; i < 75; ++i)
        EXPECT_EQ(gst.compare(i * kFrameBytes, kFrameBytes, ff, i * kFrameBytes, kFrameBytes), 0) << "frame " << i;
    fs::remove_all(dir_);
}

}  // namespace
