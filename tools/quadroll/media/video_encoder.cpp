/*
 * Feeds raw frames to an ffmpeg child process and puts the finished clip in place only once it has
 * been checked. Construction starts ffmpeg on a staged file, each added frame goes down its stdin
 * and is counted, and Finish waits for the exit, compares the clip with that count and commits it.
 * Finish must therefore come last, and a clip that never reaches it is not committed. Failed
 * writes go through Fail, which gathers the exit status and ffmpeg's last error line into one
 * message.
 */
#include "tools/quadroll/media/video_encoder.h"

#include <cstring>
#include <vector>

#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/plumbing/number_text.h"
#include "tools/quadroll/plumbing/path_argument.h"
#include "tools/quadroll/media/raw_frame.h"
#include "tools/quadroll/media/video_check.h"

namespace quadroll_cli {

// The returned arguments go between the input and the output name, where ffmpeg reads them as
// output options.
std::vector<std::string> EncoderArguments(VideoFormat format) {
    switch (format) {
        case VideoFormat::kGif:
            // One palette for the whole clip keeps colours steady frame to frame.
            return {"-filter_complex", "[0:v]split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a",
                    "-loop", "0", "-f", "gif"};
        case VideoFormat::kMp4:
            // yuv420p needs even sides; the pad adds at most one line.
            return {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                    "-crf", "18", "-movflags", "+faststart", "-f", "mp4"};
        case VideoFormat::kWebm:
            // With VP9 a bit rate of 0 makes -crf a pure quality target instead of a cap on
            // quality under a bit rate.
            return {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p",
                    "-b:v", "0", "-crf", "30", "-row-mt", "1", "-f", "webm"};
    }
    return {};
}

// The match is case-sensitive, so "clip.GIF" is refused, and on false *format keeps its old value.
bool VideoFormatOf(const std::string& path, VideoFormat* format) {
    if (path.ends_with(".gif")) *format = VideoFormat::kGif;
    else if (path.ends_with(".mp4")) *format = VideoFormat::kMp4;
    else if (path.ends_with(".webm")) *format = VideoFormat::kWebm;
    else return false;
    return true;
}

VideoEncoder::VideoEncoder(const std::string& ffmpeg, const std::string& path, VideoFormat format, int32_t width,
                           int32_t height, double fps, std::chrono::milliseconds timeout)
    : VideoEncoder(ffmpeg, path, width, height,
                   [&](const std::string& output) {
                       // -nostdin stops ffmpeg from reading the frame pipe as keyboard commands,
                       // and -y keeps it from asking before it overwrites.
                       std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin",
                                                        "-y"};
                       for (std::string& a : RawFrameInput(RawPixels::kBgr24, width, height, FormatNumber(fps))) args.push_back(std::move(a));
                       for (std::string& a : EncoderArguments(format)) args.push_back(std::move(a));
                       args.push_back(output);
                       return args;
                   },
                   timeout) {}

VideoEncoder::VideoEncoder(const std::string& ffmpeg, const std::string& path, int32_t width, int32_t height,
                           const std::function<std::vector<std::string>(const std::string& output)>& arguments,
                           std::chrono::milliseconds timeout)
    : ffmpeg_(ffmpeg), path_(path), staging_(path), staged_(staging_.FilePath("clip")), width_(width),
      height_(height), timeout_(timeout), row_buffer_(new uint8_t[static_cast<size_t>(width) * 3]) {
    // The callback runs here, inside the constructor, and is not stored, so the delegating
    // constructor's lambda may capture its parameters by reference.
    std::vector<std::string> args = arguments(FfmpegPath(staged_));
    ChildOptions options;
    options.pipe_stdin = true;
    options.pipe_bytes = kFramePipeBytes;
    options.install_hint = "install Debian's ffmpeg package or name one with --ffmpeg";
    child_ = std::make_unique<ChildProcess>(args, options);
}

void VideoEncoder::Fail(const std::string& what) {
    // Waiting first lets the message carry the exit status and the last error line.
    ChildExit exit = child_->Wait(timeout_);
    std::string detail = " (" + exit.Describe() + ")";
    std::string last = child_->LastErrorLine();
    if (!last.empty()) detail += ": " + last;
    throw Failure(ffmpeg_ + ": " + what + " while encoding " + path_ + detail);
}

void VideoEncoder::Send(const uint8_t* bytes, size_t size) {
    PipeResult r = child_->Write(bytes, size, timeout_);
    if (r == PipeResult::kClosed) Fail("stopped reading frames");
    if (r == PipeResult::kTimeout) {
        // A stuck ffmpeg would not exit by itself, so it is killed before Fail waits for it.
        child_->Kill();
        Fail("took no input for " + std::to_string(timeout_.count() / 1000) + " s (--ffmpeg-timeout) and was stopped");
    }
}

// Sends packed B, G, R rows, so ffmpeg must have been told bgr24 at this width and height. Copying
// only width * 3 bytes leaves out the stride's padding. The time limit applies to each row's
// write, not to the frame as a whole.
void VideoEncoder::AddFrame(const HostPicture& frame) {
    // ffmpeg takes packed rows, top line first.
    const size_t rowBytes = static_cast<size_t>(width_) * 3;
    for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* row = frame.bits.data() + static_cast<size_t>(height_ - 1 - y) * frame.stride;
        std::memcpy(row_buffer_.get(), row, rowBytes);
        Send(row_buffer_.get(), rowBytes);
    }
    ++frames_;
}

// Counts one frame per call whatever the size, so the caller must pass exactly one whole frame or
// the count checked in Finish will not match.
void VideoEncoder::AddRawFrame(const uint8_t* frame, size_t size) {
    Send(frame, size);
    ++frames_;
}

void VideoEncoder::Finish() {
    // Once its input has ended, ffmpeg may take its time, as long as it
    // works: the limit counts only time in which it neither uses CPU nor
    // writes to the clip.
    bool stalled = false;
    ChildExit exit = child_->Wait(timeout_, &stalled, staged_);
    if (stalled)
        throw Failure(ffmpeg_ + ": made no progress for " + std::to_string(timeout_.count() / 1000) +
                      " s (--ffmpeg-timeout) after its last frame and was stopped while encoding " + path_);
    std::string last = child_->LastErrorLine();
    if (!exit.ok()) {
        // A full disk is named first when that is the cause, with ffmpeg's own complaint kept
        // after it.
        std::string reason = NoSpaceReason(path_);
        std::string detail = exit.Describe() + (last.empty() ? "" : ": " + last);
        throw Failure(ffmpeg_ + ": failed while encoding " + path_ + " (" +
                      (reason.empty() ? detail : reason + "; " + detail) + ")");
    }
    // Checks the staged file while path_ is still untouched; a throw here skips the commit, so a
    // broken clip never replaces an existing one.
    CheckVideo(ffmpeg_, staged_, path_, frames_, timeout_);
    staging_.CommitFiles({{"clip", path_}});
}

}  // namespace quadroll_cli
