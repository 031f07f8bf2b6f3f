/*
 * Runs ffmpeg as a child process and hands out its raw frames through one reused buffer.
 * DecoderArguments turns the clip and the wanted output into a command line, and the constructor
 * starts the child with it. The caller then takes frames with Next and calls Finish after the last
 * one. Once either of them has seen the child exit well, ended_ is set: Next then repeats the
 * buffer and Finish returns at once.
 */
#include "tools/quadroll/clip_decoder.h"

#include "tools/quadroll/cli_error.h"
#include "tools/quadroll/image_file.h"
#include "tools/quadroll/path_argument.h"

namespace quadroll_cli {

std::vector<std::string> DecoderArguments(const std::string& ffmpeg, const ClipInfo& clip, const std::string& input,
                                          int32_t width, int32_t height, const Rate& rate, int64_t frames) {
    std::vector<std::string> filters;
    if (!clip.still) filters.push_back("fps=" + rate.Text());
    if (clip.width != width || clip.height != height) {
        // Cropped in RGB, so that an odd offset is the same pixels as FitImage's.
        const CropBox crop = CoverCrop(clip.width, clip.height, width, height);
        filters.push_back("format=bgr24");
        filters.push_back("crop=" + std::to_string(crop.width) + ":" + std::to_string(crop.height) + ":" +
                          std::to_string(crop.x) + ":" + std::to_string(crop.y) + ":exact=1");
        // When the crop box already has the output's size, the scaler is left out and the cropped
        // pixels pass through unscaled.
        if (crop.width != width || crop.height != height)
            filters.push_back("scale=" + std::to_string(width) + ":" + std::to_string(height));
    }
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-i", input,
                                     "-map", "0:v:0", "-an", "-sn", "-dn"};
    // A still that already has the output's size needs no filter, and then -vf is left out
    // altogether.
    if (!filters.empty()) {
        std::string chain;
        for (const std::string& f : filters) chain += (chain.empty() ? "" : ",") + f;
        args.insert(args.end(), {"-vf", chain});
    }
    // The fps filter sets the frames; ffmpeg must neither add nor drop any.
    args.insert(args.end(), {"-fps_mode", "passthrough", "-frames:v", std::to_string(clip.still ? 1 : frames),
                             "-pix_fmt", "bgr24", "-f", "rawvideo", "pipe:1"});
    return args;
}

// The buffer holds exactly one bgr24 frame. Both sides are widened before multiplying, since 30000
// x 30000 x 3 would overflow 32 bits. The child gets the path as FfmpegPath returns it, while
// messages use the clip's own path.
ClipDecoder::ClipDecoder(const std::string& ffmpeg, const ClipInfo& clip, int32_t width, int32_t height,
                         const Rate& rate, int64_t frames, std::chrono::milliseconds timeout)
    : ffmpeg_(ffmpeg), path_(clip.path), timeout_(timeout),
      frame_(static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    ChildOptions options;
    options.pipe_stdout = true;
    options.install_hint = "install Debian's ffmpeg package or name one with --ffmpeg";
    child_ = std::make_unique<ChildProcess>(
        DecoderArguments(ffmpeg, clip, FfmpegPath(clip.path), width, height, rate, frames), options);
}

void ClipDecoder::Fail(const ChildExit& exit) {
    std::string detail = exit.Describe();
    std::string last = child_->LastErrorLine();
    if (!last.empty()) detail += ": " + last;
    throw Failure(ffmpeg_ + ": failed while decoding " + path_ + " (" + detail + ")");
}

const uint8_t* ClipDecoder::Next() {
    if (ended_) return frame_.data();
    size_t got = 0;
    PipeResult r = child_->Read(frame_.data(), frame_.size(), &got, timeout_);
    if (r == PipeResult::kOk) {
        ++delivered_;
        return frame_.data();
    }
    if (r == PipeResult::kTimeout) {
        // The child is stopped before the throw, so a stalled ffmpeg is not left running.
        child_->Kill();
        throw Failure(ffmpeg_ + ": gave no frame of " + path_ + " for " + std::to_string(timeout_.count() / 1000) +
                      " s and was stopped");
    }
    // The clip ended: early is fine (its last frame stands in), failing is not.
    ChildExit exit = child_->Wait(timeout_);
    // A good end needs a clean exit, no leftover bytes and at least one earlier frame. A partial
    // read has already overwritten the start of the buffer, so the last frame could no longer
    // stand in; with no frame delivered there is nothing to repeat.
    if (!exit.ok() || got != 0 || delivered_ == 0) {
        // After a clean exit there is no error status to describe, so the message names the
        // missing frame instead.
        if (exit.ok()) throw Failure(ffmpeg_ + ": failed while decoding " + path_ + " (it gave no whole frame)");
        Fail(exit);
    }
    ended_ = true;
    return frame_.data();
}

void ClipDecoder::Finish() {
    // Next has already waited for the child and checked its exit, so there is nothing left to do.
    if (ended_) return;
    // Every frame asked for has been read; ffmpeg ends by itself.
    size_t got = 0;
    uint8_t extra = 0;
    // Waits for more output or its end, up to the timeout; the result is not used, because the
    // exit status below decides.
    child_->Read(&extra, 1, &got, timeout_);
    ChildExit exit = child_->Wait(timeout_);
    if (!exit.ok()) Fail(exit);
    ended_ = true;
}

}  // namespace quadroll_cli
