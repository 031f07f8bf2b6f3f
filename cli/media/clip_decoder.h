// clip_decoder.h - one clip's frames at the output's size and rate, read
// from an ffmpeg child over a pipe by a thread of their own, a few frames
// ahead (kFramesAhead), so decoding overlaps whatever the caller does.
//
// ffmpeg decodes the clip's first video stream, deinterlaces it when the
// target is progressive (bwdif, a frame for each frame) or puts its fields
// in the target's order, converts it to the target's rate with its fps
// filter (a still picture gives its one frame), fits it to the target's
// size by the shape both show (the crop render's FitImage keeps,
// CoverCrop, then ffmpeg's scaler, field by field for interlaced output),
// reading it with its own matrix and range and writing the target's
// (colour.h); none of this when size, pixel shape and colour already match,
// so such frames arrive as the clip holds them. It writes raw frames
// (raw_frame.h) to its stdout, at most `frames` of them.
// Next always yields a frame: when the clip gives fewer than planned (a
// still, a stream a little shorter than its header says), the last one
// again, up to LimitShortfall. Each read waits at most `timeout`. Only the calling thread uses
// Next and Finish; the destructor stops the child and the reader.
// Throws Failure "FFMPEG: failed while decoding CLIP (exit code N: LAST
// LINE)" when ffmpeg fails or gives no frame at all, and FFMPEG's "not
// found" when it cannot be started.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "cli/plumbing/child_process.h"
#include "cli/media/clip_probe.h"
#include "cli/media/ffmpeg_arguments.h"
#include "cli/media/raw_frame.h"

namespace quadroll_cli {

class ClipDecoder {
public:
    // `seek` >= 0: from the first frame at or after that many seconds from the file's start.
    ClipDecoder(const std::string& ffmpeg, const ClipInfo& clip, const FrameTarget& target, int64_t frames,
                std::chrono::milliseconds timeout, double seek = -1);
    ~ClipDecoder();
    ClipDecoder(const ClipDecoder&) = delete;
    ClipDecoder& operator=(const ClipDecoder&) = delete;

    // The next frame, RawFrameBytes long, valid until the next call.
    const uint8_t* Next();
    // Next fails once the clip has run dry for more than `frames` frames
    // ("CLIP: its video ended after N frames (S s) of the M planned"); the
    // default lets its last frame stand in for ever, as a still needs.
    void LimitShortfall(int64_t frames, double fps);
    // Frames delivered by ffmpeg, and frames Next repeated after it ran dry.
    int64_t delivered() const { return delivered_; }
    int64_t repeated() const { return repeated_; }
    // Lets ffmpeg end and checks that it ended well.
    void Finish();

private:
    static constexpr size_t kFramesAhead = 3;

    void ReadFrames();  // the reader thread: it only reads the pipe
    // After the reader has ended: joins it, waits for ffmpeg, throws when
    // either went wrong.
    void Settle();

    std::string ffmpeg_, path_;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<ChildProcess> child_;
    // A ring of frames: `filled_` of them from `front_` on, the first being
    // the caller's while `holding_`.
    std::vector<std::vector<uint8_t>> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t front_ = 0, filled_ = 0;
    bool holding_ = false;
    bool ended_ = false;    // the reader is done: end of the pipe, a timeout or `error_`
    bool stopping_ = false;
    bool timed_out_ = false;
    size_t partial_ = 0;    // bytes of a frame cut short by the end of the pipe
    std::exception_ptr error_;
    bool settled_ = false;
    int64_t planned_ = 0, delivered_ = 0, repeated_ = 0;
    int64_t shortfall_limit_ = -1;  // < 0: none
    double fps_ = 0;
    std::thread reader_;
};

}  // namespace quadroll_cli
