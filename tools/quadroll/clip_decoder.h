// clip_decoder.h - one clip's frames at the output's size and rate, read
// from an ffmpeg child over a pipe, one frame in hand at a time.
//
// ffmpeg decodes the clip's first video stream, converts it to the output's
// rate with its fps filter (a still picture gives its one frame), fits it to
// the output's size (the crop render's FitImage keeps, CoverCrop, then
// ffmpeg's scaler; neither when the size already matches) and writes
// packed top-down bgr24 frames to its stdout, at most `frames` of them.
// Next always yields a frame: when the clip gives fewer than planned (a
// still, a stream a little shorter than its header says), the last one
// again. Each read waits at most `timeout`.
// Throws Failure "FFMPEG: failed while decoding CLIP (exit code N: LAST
// LINE)" when ffmpeg fails or gives no frame at all, and FFMPEG's "not
// found" when it cannot be started.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/quadroll/child_process.h"
#include "tools/quadroll/clip_probe.h"

namespace quadroll_cli {

std::vector<std::string> DecoderArguments(const std::string& ffmpeg, const ClipInfo& clip, const std::string& input,
                                          int32_t width, int32_t height, const Rate& rate, int64_t frames);

class ClipDecoder {
public:
    ClipDecoder(const std::string& ffmpeg, const ClipInfo& clip, int32_t width, int32_t height, const Rate& rate,
                int64_t frames, std::chrono::milliseconds timeout);
    ClipDecoder(const ClipDecoder&) = delete;
    ClipDecoder& operator=(const ClipDecoder&) = delete;

    // The next frame, width * height * 3 bytes, valid until the next call.
    const uint8_t* Next();
    // Lets ffmpeg end and checks that it ended well.
    void Finish();

private:
    [[noreturn]] void Fail(const ChildExit& exit);

    std::string ffmpeg_, path_;
    std::chrono::milliseconds timeout_;
    std::vector<uint8_t> frame_;
    int64_t delivered_ = 0;
    bool ended_ = false;
    std::unique_ptr<ChildProcess> child_;
};

}  // namespace quadroll_cli
