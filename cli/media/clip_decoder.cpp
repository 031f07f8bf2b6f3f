/*
 * Decodes one clip through an ffmpeg child whose raw output a reader thread copies into a ring of
 * frame slots. ReadFrames fills the slot behind the last filled one, while Next hands the caller
 * the slot at the front and frees it on the following call. The mutex guards the ring's counters
 * and end flags, and one condition variable wakes both sides. Once the reader has ended and the
 * ring has no new frame, Settle turns its outcome and ffmpeg's exit into an exception or lets the
 * last frame repeat.
 */
#include "cli/media/clip_decoder.h"

#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/number_text.h"
#include "cli/plumbing/interrupt_cleanup.h"
#include "cli/plumbing/path_argument.h"
#include "cli/media/ffmpeg_arguments.h"

namespace quadroll_cli {

ClipDecoder::ClipDecoder(const std::string& ffmpeg, const ClipInfo& clip, const FrameTarget& target, int64_t frames,
                         std::chrono::milliseconds timeout, double seek)
    : ffmpeg_(ffmpeg), path_(clip.path), timeout_(timeout), planned_(frames) {
    ChildOptions options;
    options.pipe_stdout = true;
    options.pipe_bytes = kFramePipeBytes;
    options.install_hint = kFfmpegInstallHint;
    child_ = std::make_unique<ChildProcess>(
        DecoderArguments(ffmpeg, clip, FfmpegPath(clip.path), target, frames, seek), options);
    // One slot more than the frames ahead: the caller holds one.
    // Each slot holds one frame, with room behind it for libswscale's reads
    // past the last row (picture.h).
    slots_.resize(kFramesAhead + 1);
    for (std::vector<uint8_t>& slot : slots_) {
        const size_t bytes = RawFrameBytes(target.pixels, target.width, target.height);
        // Reserving first keeps the slack as capacity only: size() stays exactly one frame, the
        // length ReadFrames asks the pipe for.
        slot.reserve(bytes + HostPicture::kReadSlack);
        slot.resize(bytes);
    }
    // Started last, because ReadFrames uses child_ and the sized slots at once.
    reader_ = StartWithSignalsHeld([this] { ReadFrames(); });
}

ClipDecoder::~ClipDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // A reader inside Read sees the end of the pipe once ffmpeg is gone.
    child_->Kill();
    // Not joinable when Settle has already joined it.
    if (reader_.joinable()) reader_.join();
}

void ClipDecoder::ReadFrames() {
    try {
        for (;;) {
            size_t slot;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || filled_ < slots_.size(); });
                if (stopping_) break;
                // With 4 slots, front_ 3 and filled_ 2 this gives slot 1. The read runs unlocked:
                // Next moves front_ up and filled_ down together, so their sum, and this slot,
                // stay put meanwhile.
                slot = (front_ + filled_) % slots_.size();
            }
            size_t got = 0;
            PipeResult r = child_->Read(slots_[slot].data(), slots_[slot].size(), &got, timeout_);
            std::lock_guard<std::mutex> lock(mutex_);
            if (r == PipeResult::kOk) {
                ++filled_;
                changed_.notify_all();
                continue;
            }
            timed_out_ = r == PipeResult::kTimeout;
            partial_ = got;
            break;
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

void ClipDecoder::Settle() {
    if (settled_) return;
    settled_ = true;
    reader_.join();
    // After the join nothing else writes these results, so they are read without the lock.
    if (error_) std::rethrow_exception(error_);
    if (timed_out_) {
        child_->Kill();
        throw EnvironmentFailure(ffmpeg_ + ": gave no frame of " + path_ + " for " +
                                 std::to_string(timeout_.count() / 1000) + " s (--ffmpeg-timeout) and was stopped");
    }
    // The end of the clip: early is fine (its last frame stands in), failing is not.
    ChildExit exit = child_->Wait(timeout_);
    if (!exit.ok() || partial_ != 0) {
        const std::string last = child_->LastErrorLine();
        const std::string detail =
            exit.ok() ? "a frame was cut short" + (last.empty() ? "" : ": " + last) : ExitDetail(exit, last);
        ThrowChildFailure(ffmpeg_ + ": failed while decoding " + path_ + " (" + detail + ")", exit, last);
    }
}

const uint8_t* ClipDecoder::Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The caller's frame still counts in filled_, so a new one exists only when there are two.
    const size_t wanted = holding_ ? 2 : 1;
    changed_.wait(lock, [&] { return filled_ >= wanted || ended_; });
    if (filled_ >= wanted) {
        if (holding_) {
            front_ = (front_ + 1) % slots_.size();
            --filled_;
            changed_.notify_all();
        }
        holding_ = true;
        ++delivered_;
        return slots_[front_].data();
    }
    lock.unlock();
    Settle();
    if (!holding_) throw Failure(ffmpeg_ + ": failed while decoding " + path_ + " (it gave no frame)");
    // Counts the repeat as it tests it: a limit of 2 allows two repeats and throws on the third.
    // Without a limit the count is made below.
    if (shortfall_limit_ >= 0 && ++repeated_ > shortfall_limit_) {
        auto seconds = [&](int64_t frames) { return FormatNumber(static_cast<double>(frames) / fps_) + " s"; };
        throw Failure(path_ + ": its video ended after " + std::to_string(delivered_) + " frames (" +
                      seconds(delivered_) + ") of the " + std::to_string(planned_) + " planned (" +
                      seconds(planned_) + "); it may be cut short");
    }
    if (shortfall_limit_ < 0) ++repeated_;
    return slots_[front_].data();
}

void ClipDecoder::LimitShortfall(int64_t frames, double fps) {
    shortfall_limit_ = frames;
    fps_ = fps;
}

void ClipDecoder::Finish() {
    // Every frame asked for has been taken; ffmpeg ends by itself.
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A full ring must end the wait too: the reader then sleeps until a slot is freed, and
        // ended_ would not come.
        changed_.wait(lock, [&] { return ended_ || filled_ == slots_.size(); });
        if (!ended_) return;  // more frames than asked for: the destructor stops it
    }
    Settle();
}

}  // namespace quadroll_cli
