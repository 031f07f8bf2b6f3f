// video_encoder.h - frames piped to ffmpeg, which encodes .gif, .mp4 or .webm.
//
// ffmpeg is started from an argument vector (posix_spawnp, no shell), reads
// raw top-down bgr24 frames on its standard input and writes a temporary
// file beside OUT (OutputFile), renamed into place by Finish once ffmpeg
// has exited with 0. Its diagnostics go to a temporary log whose last line
// is quoted when it fails. Throws Failure naming ffmpeg when it cannot be
// started, stops reading early, or exits non-zero; the half-written output
// is then removed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tools/quadroll/output_file.h"
#include "tools/quadroll/picture.h"

namespace quadroll_cli {

enum class VideoFormat { kGif, kMp4, kWebm };

// The format OUT's extension names, or false when it names none.
bool VideoFormatOf(const std::string& path, VideoFormat* format);

class VideoEncoder {
public:
    VideoEncoder(const std::string& ffmpeg, const std::string& path, VideoFormat format, int32_t width,
                 int32_t height, double fps);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    void AddFrame(const HostPicture& frame);
    void Finish();

private:
    [[noreturn]] void Fail(const std::string& what);
    int Wait();
    std::string LastLogLine() const;

    std::string ffmpeg_;
    OutputFile output_;
    std::string log_path_;
    int32_t width_, height_;
    int pipe_fd_ = -1;
    pid_t pid_ = -1;
    std::unique_ptr<uint8_t[]> row_buffer_;
};

}  // namespace quadroll_cli
