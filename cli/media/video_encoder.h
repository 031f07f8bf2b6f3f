// video_encoder.h - frames piped to ffmpeg, which encodes one output file.
//
// ffmpeg is a ChildProcess (child_process.h) run on a command line from
// ffmpeg_arguments.h: it reads raw frames (raw_frame.h) on its stdin and writes a new file in a TemporaryFolder beside OUT
// (output_file.h; mode 0700, so nobody else can plant a file or link where
// ffmpeg opens), named to it as "file:PATH" (path_argument.h). Its stderr is kept as an
// in-memory tail, so its complaint survives a full disk. Every pipe write
// waits at most `timeout` for ffmpeg to take it.
// Finish waits for ffmpeg (killing it once it has gone `timeout` without
// using CPU or growing the clip), checks the result with CheckVideo (video_check.h:
// the frame count, via ffprobe), then with CheckWith's check when given,
// and only then renames it into place.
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

#include "cli/plumbing/child_process.h"
#include "cli/plumbing/output_file.h"

namespace quadroll_cli {

// How long ffmpeg may leave a frame untaken before it counts as stuck.
constexpr std::chrono::seconds kDefaultFfmpegTimeout{60};

class VideoEncoder {
public:
    // `arguments` is handed the output as ffmpeg must name it (the staged
    // file) and returns the whole argument vector.
    VideoEncoder(const std::string& ffmpeg, const std::string& path, int32_t width, int32_t height,
                 const std::function<std::vector<std::string>(const std::string& output)>& arguments,
                 std::chrono::milliseconds timeout = kDefaultFfmpegTimeout);
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // A frame in the form ffmpeg was told to read, `size` bytes.
    void AddRawFrame(const uint8_t* frame, size_t size);
    // For an ffmpeg that makes its frames itself (a splice of copied
    // parts): the packets the clip must hold (its frames, and any it hides).
    void ExpectFrames(int64_t frames) { frames_ = frames; }
    // A further check of the finished file (given as written, before it is
    // put in place), which throws Failure to keep it out.
    void CheckWith(std::function<void(const std::string& staged)> check) { check_ = std::move(check); }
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
    std::function<void(const std::string&)> check_;
    std::unique_ptr<ChildProcess> child_;
};

}  // namespace quadroll_cli
