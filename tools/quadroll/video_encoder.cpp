/*
 * Encodes a clip by running ffmpeg as a child process and feeding it raw BGR frames through a
 * pipe. The constructor starts the child, AddFrame is then called once per picture in order, and
 * Finish closes the pipe, waits for the exit status and commits the output only on success. ffmpeg
 * writes to the temporary path of output_ and its messages go to a log beside it, whose last line
 * is quoted in errors. pipe_fd_ and pid_ are -1 once closed or reaped, which keeps cleanup from
 * doing either twice.
 */
#include "tools/quadroll/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "tools/quadroll/cli_error.h"

extern char** environ;

namespace quadroll_cli {

namespace {

std::string FormatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Output options for one format. Each set ends in an explicit -f, so ffmpeg need not infer the
// container from the temporary's name.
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
            // With -b:v 0, libvpx-vp9 treats -crf as a constant quality instead of a limit under a
            // target bitrate.
            return {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p",
                    "-b:v", "0", "-crf", "30", "-row-mt", "1", "-f", "webm"};
    }
    return {};
}

}  // namespace

// Goes by the ending alone and is case-sensitive, so "a.GIF" is refused. On false, *format is left
// as it was.
bool VideoFormatOf(const std::string& path, VideoFormat* format) {
    if (path.ends_with(".gif")) *format = VideoFormat::kGif;
    else if (path.ends_with(".mp4")) *format = VideoFormat::kMp4;
    else if (path.ends_with(".webm")) *format = VideoFormat::kWebm;
    else return false;
    return true;
}

VideoEncoder::VideoEncoder(const std::string& ffmpeg, const std::string& path, VideoFormat format, int32_t width,
                           int32_t height, double fps)
    : ffmpeg_(ffmpeg), output_(path), log_path_(output_.temp_path() + ".log"), width_(width), height_(height),
      row_buffer_(new uint8_t[static_cast<size_t>(width) * 3]) {
    // A reader that goes away must show up as EPIPE here, not kill us.
    signal(SIGPIPE, SIG_IGN);

    // -nostdin stops ffmpeg from reading key commands from the stream that carries the frames, and
    // -y lets it write to a path that already exists. Raw video has no header, so pixel format,
    // size and rate must come before -i.
    std::vector<std::string> args = {ffmpeg_, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                     "-f", "rawvideo", "-pix_fmt", "bgr24",
                                     "-s", std::to_string(width) + "x" + std::to_string(height),
                                     "-framerate", FormatNumber(fps), "-i", "pipe:0"};
    for (std::string& a : EncoderArguments(format)) args.push_back(std::move(a));
    args.push_back(output_.temp_path());
    // argv points into the strings of args, so args must not change or go away before the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) throw Failure(std::string("cannot create a pipe for ffmpeg: ") + std::strerror(errno));
    // Without this the child would inherit the write end too, and would never see end of input
    // after we close ours.
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    int rc = posix_spawnp(&pid_, ffmpeg_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the read end has to go: while it is open, a write after ffmpeg's death would not
    // give EPIPE.
    close(fds[0]);
    // posix_spawnp returns the error number itself, so rc is examined here and not errno.
    if (rc != 0) {
        close(fds[1]);
        pid_ = -1;
        // The destructor does not run when the constructor throws, so the log is removed here.
        std::remove(log_path_.c_str());
        if (rc == ENOENT)
            throw Failure(ffmpeg_ + ": not found; install Debian's ffmpeg package or name one with --ffmpeg");
        throw Failure(ffmpeg_ + ": cannot start: " + std::strerror(rc));
    }
    pipe_fd_ = fds[1];
}

// The pipe is closed before waiting, since ffmpeg reads until end of input and the wait could
// otherwise last forever.
VideoEncoder::~VideoEncoder() {
    if (pipe_fd_ >= 0) close(pipe_fd_);
    if (pid_ > 0) Wait();
    std::remove(log_path_.c_str());
}

int VideoEncoder::Wait() {
    int status = 0;
    pid_t r;
    do r = waitpid(pid_, &status, 0);
    while (r < 0 && errno == EINTR);
    pid_ = -1;
    return status;
}

std::string VideoEncoder::LastLogLine() const {
    std::ifstream log(log_path_);
    std::string line, last;
    while (std::getline(log, line))
        if (!line.empty()) last = line;
    return last;
}

// Never returns: it ends and reaps the child first, so the exit status and the complete log are
// there for the message.
void VideoEncoder::Fail(const std::string& what) {
    if (pipe_fd_ >= 0) close(pipe_fd_), pipe_fd_ = -1;
    std::string detail;
    if (pid_ > 0) {
        int status = Wait();
        if (WIFEXITED(status)) detail = " (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
        else if (WIFSIGNALED(status)) detail = " (killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    }
    std::string last = LastLogLine();
    if (!last.empty()) detail += ": " + last;
    throw Failure(ffmpeg_ + ": " + what + " while encoding " + output_.path() + detail);
}

void VideoEncoder::AddFrame(const HostPicture& frame) {
    // ffmpeg takes packed rows, top line first.
    for (int32_t y = 0; y < height_; ++y) {
        // Rows in `frame` are stored bottom line first, so with a height of 480, y = 0 reads row
        // 479. The stride may exceed width * 3; only the pixels are copied, without the padding.
        const uint8_t* row = frame.bits.data() + static_cast<size_t>(height_ - 1 - y) * frame.stride;
        std::memcpy(row_buffer_.get(), row, static_cast<size_t>(width_) * 3);
        size_t left = static_cast<size_t>(width_) * 3;
        const uint8_t* p = row_buffer_.get();
        while (left > 0) {
            // A pipe may accept only part of a row, so the rest is sent in further rounds.
            ssize_t n = write(pipe_fd_, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail("stopped reading frames");
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
}

// Closing the pipe is what tells ffmpeg that the clip is complete. A nonzero exit or a signal
// throws before Commit, so the final path is not replaced by a failed encode.
void VideoEncoder::Finish() {
    close(pipe_fd_);
    pipe_fd_ = -1;
    int status = Wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string detail = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                               : "killed by signal " + std::to_string(WTERMSIG(status));
        std::string last = LastLogLine();
        if (!last.empty()) detail += ": " + last;
        throw Failure(ffmpeg_ + ": failed while encoding " + output_.path() + " (" + detail + ")");
    }
    output_.Commit();
}

}  // namespace quadroll_cli
