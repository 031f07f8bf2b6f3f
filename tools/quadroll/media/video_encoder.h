// video_encoder.h - frames piped to ffmpeg, which encodes .gif, .mp4 or .webm.
//
// ffmpeg is a ChildProcess (child_process.h): it reads raw top-down bgr24
// frames on its stdin and writes a new file in a TemporaryFolder beside OUT
// (output_file.h; mode 0700, so nobody else can plant a file or link where
// ffmpeg opens), named to it as "file:PATH" (path_argument.h). Its stderr is kept as an
// in-memory tail, so its complaint survives a full disk. Every pipe write
// waits at most `timeout` for ffmpeg to take it.
// Finish waits for ffmpeg (killing it once it has gone `timeout` without
// using CPU or growing the clip), checks the result with CheckVideo (video_check.h:
// the frame count, via ffprobe) and only then renames it into place.
// Throws Failure naming OUT or ffmpeg when ffmpeg cannot be started, stops
// reading, stalls, exits non-zero or leaves a broken clip; the temporary is
// then removed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/quadroll/plumbing/child_process.h"
#include "tools/quadroll/plumbing/output_file.h"
#include "tools/quadroll/pictures/picture.h"

namespace quadroll_cli {

enum class VideoFormat { kGif, kMp4, kWebm };

// The format OUT's extension names, or false when it names none.
bool VideoFormatOf(const std::string& path, VideoFormat* format);

// How long ffmpeg may leave a frame untaken before it counts as stuck.
constexpr std::chrono::seconds kDefaultFfmpegTimeout{60};

class VideoEncoder {
public:
    VideoEncoder(const std::string& ffmpeg, const std::string& path, VideoFormat format, int32_t width,
                 int32_t height, double fps, std::chrono::milliseconds timeout = kDefaultFfmpegTimeout);
    // Any other ffmpeg command line reading raw frames of width x height on
    // its stdin: `arguments` is handed the output as ffmpeg must name it
    // (the staged file) and returns the whole argument vector.
    VideoEncoder(const std::string& ffmpeg, const std::string& path, int32_t width, int32_t height,
                 const std::function<std::vector<std::string>(const std::string& output)>& arguments,
                 std::chrono::milliseconds timeout = kDefaultFfmpegTimeout);
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    void AddFrame(const HostPicture& frame);
    // A frame already in the form ffmpeg was told to read, `size` bytes.
    void AddRawFrame(const uint8_t* frame, size_t size);
    void Finish();

private:
    [[noreturn]] void Fail(const std::string& what);
    void Send(const uint8_t* bytes, size_t size);

    std::string ffmpeg_;
    std::string path_;
    TemporaryFolder staging_;
    std::string staged_;  // the file ffmpeg writes, inside staging_
    int32_t width_, height_;
    std::chrono::milliseconds timeout_;
    int64_t frames_ = 0;
    std::unique_ptr<uint8_t[]> row_buffer_;
    std::unique_ptr<ChildProcess> child_;
};

// The encoder arguments for `format`, ending in "-f FORMAT".
std::vector<std::string> EncoderArguments(VideoFormat format);

}  // namespace quadroll_cli
