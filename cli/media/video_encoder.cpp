/*
 * Runs one ffmpeg process per output and feeds it frames through its stdin. The constructor starts
 * the process on a staged file, frames are sent one after another and counted, and Finish waits,
 * verifies and moves the result to its final path. Finish has to be called for the output to
 * appear, and only after the last frame. Errors while sending go through Fail, which does not
 * return.
 */
#include "cli/media/video_encoder.h"

#include <vector>

#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/path_argument.h"
#include "cli/media/ffmpeg_arguments.h"
#include "cli/media/video_check.h"

namespace quadroll_cli {

VideoEncoder::VideoEncoder(const std::string& ffmpeg, const std::string& path, int32_t width, int32_t height,
                           const std::function<std::vector<std::string>(const std::string& output)>& arguments,
                           std::chrono::milliseconds timeout)
    : ffmpeg_(ffmpeg), path_(path), staging_(path), staged_(staging_.FilePath("clip")), width_(width),
      height_(height), timeout_(timeout) {
    // The command is built around the staged path, so staging_ and staged_ must be initialised
    // before this runs.
    std::vector<std::string> args = arguments(FfmpegPath(staged_));
    ChildOptions options;
    options.pipe_stdin = true;
    options.pipe_bytes = kFramePipeBytes;
    options.install_hint = kFfmpegInstallHint;
    child_ = std::make_unique<ChildProcess>(args, options);
}

// Waits for the process first, so that its exit status and last stderr line are there to explain
// the failure. A full disk takes precedence over whatever ffmpeg said.
void VideoEncoder::Fail(const std::string& what) {
    ChildExit exit = child_->Wait(timeout_);
    const std::string reason = NoSpaceReason(path_);
    const std::string message = ffmpeg_ + ": " + what + " while encoding " + path_ + " (" +
                                (reason.empty() ? "" : reason + "; ") + ExitDetail(exit, child_->LastErrorLine()) + ")";
    if (!reason.empty()) throw EnvironmentFailure(message);
    ThrowChildFailure(message, exit, child_->LastErrorLine());
}

void VideoEncoder::Send(const uint8_t* bytes, size_t size) {
    PipeResult r = child_->Write(bytes, size, timeout_);
    if (r == PipeResult::kClosed) Fail("stopped reading frames");
    if (r == PipeResult::kTimeout) {
        // Killed before Fail, which would otherwise wait up to another timeout on a process
        // already found stuck.
        child_->Kill();
        Fail("took no input for " + std::to_string(timeout_.count() / 1000) + " s (--ffmpeg-timeout) and was stopped");
    }
}

void VideoEncoder::AddRawFrame(const uint8_t* frame, size_t size) {
    Send(frame, size);
    // Counted only once the whole frame was sent, because Send throws otherwise; Finish compares
    // this number with the clip.
    ++frames_;
}

void VideoEncoder::Finish() {
    // Once its input has ended, ffmpeg may take its time, as long as it
    // works: the limit counts only time in which it neither uses CPU nor
    // writes to the clip.
    bool stalled = false;
    ChildExit exit = child_->Wait(timeout_, &stalled, staged_);
    // Tested before the exit status, so that a stop for lack of progress is reported as such and
    // not as a failed encode.
    if (stalled)
        throw EnvironmentFailure(ffmpeg_ + ": made no progress for " + std::to_string(timeout_.count() / 1000) +
                                 " s (--ffmpeg-timeout) after its last frame and was stopped while encoding " + path_);
    if (!exit.ok()) {
        std::string reason = NoSpaceReason(path_);
        std::string detail = ExitDetail(exit, child_->LastErrorLine());
        const std::string message =
            ffmpeg_ + ": failed while encoding " + path_ + " (" + (reason.empty() ? detail : reason + "; " + detail) + ")";
        if (!reason.empty()) throw EnvironmentFailure(message);
        ThrowChildFailure(message, exit, child_->LastErrorLine());
    }
    // The commit stays last: a throw from either check leaves the final path untouched.
    CheckVideo(ffmpeg_, staged_, path_, frames_, timeout_);
    if (check_) check_(staged_);
    staging_.CommitFiles({{"clip", path_}});
}

}  // namespace quadroll_cli
