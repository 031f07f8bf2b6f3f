// The program under hostile files, full disks, read-only folders, stuck or
// lying ffmpeg and ffprobe programs, clips whose headers lie, odd names,
// stopped jobs and signals: one table by kind, each row with its exit code, a
// fragment of its one-line message (case ignored), a bound on its time, and
// nothing left behind but what the row expects to be written; where files
// were there before the run, exactly the old ones are kept (or, for a run
// that succeeds, exactly the new ones are there). Each input is made beside
// the rows, by its generator.
//
// Full disks and read-only folders are small tmpfs mounts in a private
// mount namespace (unshare -r -m); where that is not allowed those rows are
// skipped with a message. A file-size limit (prlimit) stands in for a full
// disk where it can.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/cli/picture_fixtures.h"

namespace fs = std::filesystem;
using namespace cli_testing;

namespace {

enum class Condition {
    kNone,
    kFullDisk,       // the folder "full" is a 16 KiB tmpfs
    kReadOnly,       // the folder "ro" is a read-only tmpfs (holding the row's old files below ro/)
    kBusyFile,       // the row's last old file is a mount point (bind-mounted on itself): renames onto it fail
    kFileSizeLimit,  // RLIMIT_FSIZE of 4 KiB
    kSigInt,
    kSigTerm,
    kSigHup,
    kSigQuit,
    kSigUsr1,
    kSigUsr2,
    kSigAlrm,
    kSigIntInCommit,  // SIGINT as the row's first new file appears in place
    kSigTermAtFfmpeg, // SIGTERM as ffmpeg starts (./traced-ffmpeg)
    kStopped,         // the job stopped (SIGSTOP) for 3 s, then continued
    kMemoryLimit,     // an address space of 300 MB (RLIMIT_AS)
};

struct Row {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    const char* message;  // "" for a run that succeeds
    Condition condition = Condition::kNone;
    std::vector<std::string> written = {};  // what a successful row leaves
    // Files there before the run (each holding "old NAME"); afterwards each
    // still holds that, unless `written` names it too (then it is new).
    std::vector<std::string> old = {};
    int seconds = 60;  // the run ends within this
};

int SignalOf(Condition c) {
    switch (c) {
        case Condition::kSigInt:
        case Condition::kSigIntInCommit: return SIGINT;
        case Condition::kSigTerm:
        case Condition::kSigTermAtFfmpeg: return SIGTERM;
        case Condition::kSigHup: return SIGHUP;
        case Condition::kSigQuit: return SIGQUIT;
        case Condition::kSigUsr1: return SIGUSR1;
        case Condition::kSigUsr2: return SIGUSR2;
        case Condition::kSigAlrm: return SIGALRM;
        default: return 0;
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The rows by kind: each kind is a test of its own, so that ctest runs them
// side by side; each builds all the inputs, in a folder of its own.
const std::string kKinds[] = {"pictures", "command_line", "ffmpeg",  "output_names", "disks",      "signals",
                              "decoding", "lengths",      "ffprobe", "time",         "all_or_none"};

struct Group {
    const char* kind;
    std::vector<Row> rows;
};

class HostileInputTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { dir_ = FreshTestFolder("quadroll-hostile"); }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& bytes, bool executable = false) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        if (executable) fs::permissions(dir_ / name, fs::perms::owner_all);
        inputs_.push_back(name);
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A clip made by ffmpeg from `args` (between -y and the name).
    std::string Clip(const std::string& name, std::vector<std::string> args) {
        args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
        args.push_back(name);
        RunResult r = RunProgram(args, dir_);
        EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
        inputs_.push_back(name);
        return Read(name);
    }
    // Our stand-in for ffmpeg in folder `dir`: the real ffmpeg, beside an
    // ffprobe that prints `probe` whatever it is asked.
    void LyingProbe(const std::string& dir, const std::string& probe) {
        Write(dir + "/ffmpeg", "#!/bin/sh\nexec ffmpeg \"$@\"\n", true);
        Write(dir + "/ffprobe", "#!/bin/sh\ncat <<'EOF'\n" + probe + "EOF\n", true);
        inputs_.push_back(dir);
    }

    // Everything below the scratch folder that is neither an input (or in
    // one, or a folder holding one) nor expected (or a folder holding it).
    std::vector<std::string> Leftovers(const std::vector<std::string>& expected) {
        auto holds = [](const std::string& folder, const std::string& path) {
            return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
        };
        std::vector<std::string> extra;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            std::string rel = fs::relative(entry.path(), dir_).string();
            bool known = false;
            for (const std::string& in : inputs_) known = known || in == rel || holds(in, rel) || holds(rel, in);
            for (const std::string& e : expected) known = known || e == rel || holds(rel, e);
            if (!known) extra.push_back(rel);
        }
        return extra;
    }

    // Whether this machine lets us mount a private tmpfs.
    bool CanMount() {
        fs::create_directories(dir_ / "probe");
        RunOptions options;
        options.wrapper = {"unshare", "-r", "-m", "sh", "-c", "mount -t tmpfs -o size=16k tmpfs probe && exit 0; exit 99", "sh"};
        RunResult r = RunQuadroll({"--help"}, dir_, options);
        fs::remove(dir_ / "probe");
        return r.exit_code == 0;
    }

    fs::path dir_;
    std::vector<std::string> inputs_;
};

TEST_P(HostileInputTest, RefusedWithTheirExitCodeAndNothingLeftBehind) {
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Small valid inputs, and broken ones cut from them or built to lie.
    const std::string png = PngFile(Noise(13, 9, 1));
    const std::string jpeg = JpegFile(Gradient(32, 16));
    const std::string bmp = Bmp24(Noise(13, 9, 2));
    Write("from.png", png);
    Write("to.bmp", bmp);
    // Noise does not compress: clips of these outgrow the small disk.
    Write("noise-a.png", PngFile(Noise(160, 120, 3)));
    Write("noise-b.png", PngFile(Noise(160, 120, 4)));
    Write("truncated.png", png.substr(0, png.size() * 3 / 5));
    Write("truncated.jpg", jpeg.substr(0, jpeg.size() / 2));
    Write("corrupt.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + std::string(200, '\x5a'));
    // A PNG whose header (with a valid checksum) claims 20000 x 20000.
    Write("huge.png", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x4e\x20\x00\x00\x4e\x20\x08\x02\x00\x00\x00"
                                  "\x6c\x12\xd1\x6e",
                                  33));
    Write("truncated.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 64 +X 64\n\x02\x02");
    Write("anim.gif", "GIF89a\x01\x00\x01\x00");
    Write("clip.webm", std::string("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01", 9));
    Write("unknown.png", "this is not a picture\n");
    Write("empty.png", "");
    {
        BmpFile header;  // 54 bytes of headers claiming 16384 x 4096, and 48 of pixels
        header.width = 16384, header.height = 4096;  // every pixel 0
        Write("tiny-header.bmp", header.Bytes().substr(0, 102));
    }
    Write("short-rows.bmp", bmp.substr(0, bmp.size() - 30));
    {
        BmpFile rle;
        rle.width = 4, rle.height = 2, rle.bits = 8, rle.compression = 1;
        rle.palette.assign(1024, 0);
        rle.values.assign(8, 0);
        Write("rle.bmp", rle.Bytes());
    }
    // Sparse: one byte past the 1 GiB limit, without using the disk.
    Write("oversized.png", "");
    fs::resize_file(dir_ / "oversized.png", (1ull << 30) + 1);
    ASSERT_EQ(mkfifo((dir_ / "fifo.png").c_str(), 0600), 0);
    inputs_.push_back("fifo.png");
    Write("-from.png", png);
    // Stand-ins for ffmpeg that misbehave in one way each.
    Write("silent-ffmpeg", "#!/bin/sh\ncat >/dev/null\nexit 0\n", true);
    Write("lying-ffmpeg", "#!/bin/sh\nfor a; do out=$a; done\ncat >/dev/null\necho junk >\"${out#file:}\"\n", true);
    Write("stuck-ffmpeg", "#!/bin/sh\nexec sleep 30\n", true);
    Write("failing-ffmpeg", "#!/bin/sh\ncat >/dev/null\necho 'Conversion failed!' >&2\nexit 1\n", true);
    // Real ffmpeg, leaving its process id behind so we can tell it is gone;
    // renamed into place, so the file never exists without the number.
    Write("traced-ffmpeg", "#!/bin/sh\necho $$ >ffmpeg.pid.new && mv ffmpeg.pid.new ffmpeg.pid\nexec ffmpeg \"$@\"\n",
          true);
    inputs_.insert(inputs_.end(), {"ffmpeg.pid", "ffmpeg.pid.new"});
    inputs_.push_back("listing");
    // Output folders must exist: the program makes none.
    for (const char* folder : {"full", "ro", "new", "a", "a/b", "sig", "seq", "pipe:", "-dir"}) {
        fs::create_directories(dir_ / folder);
        inputs_.push_back(folder);
    }

    // Pictures whose decoding would take minutes, or invent rows.
    Write("scans.jpg", JpegFile(Noise(32, 32, 5), {.arithmetic = true, .scan_per_component = true, .repeated_scans = 300}));
    Write("progressive-scans.jpg", JpegFile(Gradient(32, 16), {.many_scans = true}));
    Write("cut-arithmetic.jpg", EndLastScanEarly(JpegFile(Noise(256, 128, 6), {.arithmetic = true}), 200));
    Write("cut-huffman.jpg", EndLastScanEarly(JpegFile(Noise(256, 128, 6)), 200));
    // Clips: 2 s at 25 fps; one whose length tag says 99 hours; a 20 s
    // download cut to 30 %; one-frame animations; pictures named like patterns.
    const std::vector<std::string> twoSeconds = {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=2", "-pix_fmt", "yuv420p",
                                                 "-c:v", "ffv1"};
    Clip("clip.mkv", twoSeconds);
    {
        std::string mkv = Clip("lie.mkv", twoSeconds);
        const std::string real = "00:00:02.000000000";
        const size_t at = mkv.find(real);
        ASSERT_NE(at, std::string::npos);
        Write("lie.mkv", mkv.replace(at, real.size(), "99:00:00.000000000"));
    }
    {
        const std::string whole = Clip("whole.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=20", "-c:v", "libx264",
                                                     "-preset", "ultrafast", "-movflags", "+faststart"});
        Write("cut.mp4", whole.substr(0, whole.size() * 3 / 10));
        // A capture that dropped 3 s of its 10, cut the same way: its frames
        // are too few for its length either way, and end too early.
        const std::string gap = Clip("gap.mp4", {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=10", "-vf",
                                                 "select='not(between(n,60,150))'", "-fps_mode", "vfr", "-c:v",
                                                 "libx264", "-preset", "ultrafast", "-movflags", "+faststart"});
        Write("cut-gap.mp4", gap.substr(0, gap.size() * 4 / 10));
    }
    const std::vector<std::string> oneFrame = {"-f", "lavfi", "-i", "testsrc=s=64x48:r=25", "-frames:v", "1"};
    Clip("one.gif", oneFrame);
    Clip("one.apng", with(oneFrame, {"-f", "apng"}));
    Clip("one.mkv", with(oneFrame, {"-c:v", "ffv1"}));
    Write("x%d.png", PngFile(Noise(16, 12, 7)));
    Write("x1.png", "not the picture asked for\n");  // what the name means as a pattern
    Write("100%done.png", PngFile(Noise(16, 12, 8)));
    // ffprobe lying one way each, beside the real ffmpeg.
    const std::string stream = "[STREAM]\ncodec_type=video\nwidth=64\nheight=48\navg_frame_rate=25/1\n";
    const std::string format = "[/STREAM]\n[FORMAT]\nformat_name=matroska,webm\n[/FORMAT]\n";
    LyingProbe("long-probe", stream + "duration=60\n" + format);
    LyingProbe("width-probe", "[STREAM]\ncodec_type=video\nwidth=abc\nheight=48\n" + format);
    LyingProbe("endless-probe", stream + "duration=1e300\n" + format);
    LyingProbe("count-probe", stream + "duration=2\nnb_read_packets=99999999999999999999999\n" + format);
    LyingProbe("check-probe", "99999999999999999999999\n");
    // ffmpeg that takes every frame and never ends; one that leaves a
    // helper writing to stderr behind it.
    Write("endless-ffmpeg", "#!/bin/sh\ncat >/dev/null\nexec sleep 60\n", true);
    // ffmpeg keeping only two of the frames it is sent.
    Write("few-ffmpeg", "#!/bin/bash\nargs=(\"$@\")\nout=${args[-1]}\nunset 'args[-1]'\nexec ffmpeg \"${args[@]}\" -frames:v 2 \"$out\"\n",
          true);
    LyingProbe("hour-probe", stream + "TAG:DURATION=01:00:00.000000000\nnb_read_packets=50\n" + format);
    {
        BmpFile wide;  // 20000 x 2: within the area limit, past the side limit
        wide.width = 20000, wide.height = 2;
        wide.values.assign(40000, 0);
        Write("wide.bmp", wide.Bytes());
    }
    Write("chatty-ffmpeg", "#!/bin/sh\n(while :; do echo still here >&2; sleep 0.01; done) &\nexec ffmpeg \"$@\"\n", true);
    // Folders in the way of files to be replaced.
    fs::create_directories(dir_ / "seqa/02.png");
    fs::create_directories(dir_ / "demoa/to.png");
    inputs_.insert(inputs_.end(), {"seqa/02.png", "demoa/to.png"});

    auto render = [](std::vector<std::string> more) {
        std::vector<std::string> args = {"render", "from.png", "to.bmp"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    auto reading = [](const std::string& input) {
        return std::vector<std::string>{"render", "from.png", input, "-o", "out.gif", "-q"};
    };
    auto noisy = [](const std::string& out) {
        return std::vector<std::string>{"render", "noise-a.png", "noise-b.png", "-o", out, "--frames", "20", "-q"};
    };
    const std::vector<std::string> slow = {"--size", "480x360", "--frames", "3000", "-q", "--ffmpeg", "./traced-ffmpeg"};

    const Group groups[] = {
        {"pictures",
         {
            // Pictures: refused by what they are, before any pixel is decoded.
            {"truncated HDR", reading("truncated.hdr"), 1, "truncated.hdr: a radiance hdr picture; quadroll reads png, jpeg and bmp"},
            {"GIF", reading("anim.gif"), 1, "anim.gif: a gif picture"},
            {"WebM clip", reading("clip.webm"), 1, "clip.webm: a matroska or webm video (clips go to quadroll join)"},
            {"unknown", reading("unknown.png"), 1, "unknown.png: not a png, jpeg or bmp picture"},
            {"corrupt JPEG", reading("corrupt.jpg"), 1, "corrupt.jpg: jpeg: "},
            {"truncated JPEG", reading("truncated.jpg"), 1, "truncated.jpg: jpeg: truncated"},
            {"truncated PNG", reading("truncated.png"), 1, "truncated.png: png: truncated"},
            {"PNG claiming 20000x20000", reading("huge.png"), 1, "huge.png: size 20000x20000 is too large"},
            {"BMP of a header only", reading("tiny-header.bmp"), 1, "tiny-header.bmp: bmp: truncated file"},
            {"BMP missing rows", reading("short-rows.bmp"), 1, "short-rows.bmp: bmp: truncated file"},
            {"BMP 20000 pixels wide", reading("wide.bmp"), 1, "wide.bmp: size 20000x2 is too large"},
            {"RLE BMP", reading("rle.bmp"), 1, "rle.bmp: bmp: rle8 compression is not supported"},
            {"empty file", reading("empty.png"), 1, "empty.png: not a picture (empty file)"},
            {"oversized file", reading("oversized.png"), 1, "oversized.png: file too large"},
            {"FIFO", reading("fifo.png"), 1, "fifo.png: is a fifo"},
            {"device", reading("/dev/zero"), 1, "/dev/zero: is a device"},
         }},
        {"command_line",
         {
            // The command line.
            {"--at nan", render({"-o", "f.png", "--at", "nan"}), 2, "--at: value nan is not a finite number"},
            {"--fps nan", render({"-o", "f.gif", "--fps", "nan"}), 2, "--fps: value nan is not a finite number"},
            {"--duration inf", render({"-o", "f.gif", "--duration", "inf"}), 2, "--duration: value inf is not a finite"},
            {"huge job", render({"-o", "f.mp4", "--frames", "100000", "--size", "3840x2160"}), 2,
             "829.4 gpixels to render; past 10 gpixels add --force"},
            {"a job just past 10 Gpixels", render({"-o", "f.mp4", "--frames", "1300", "--size", "3840x2160", "--ffmpeg",
                                                   "./no-ffmpeg"}),
             2, "10.8 gpixels to render; past 10 gpixels add --force", Condition::kNone, {}, {}, 10},
            {"%00d", render({"-o", "zero/%00d.png"}), 2, "a numbered sequence needs exactly one %d or %0nd"},
            {"a frame count rounded", render({"-o", "e%02d.png", "--duration", "0.1", "-q"}), 0, "", Condition::kNone,
             {"e00.png", "e01.png", "e02.png"}},
            {"out of memory", render({"-o", "big.png", "--at", "0.5", "--size", "16384x4096"}), 3, "out of memory",
             Condition::kMemoryLimit},
            {"dash file name", {"render", "-from.png", "to.bmp", "-o", "f.gif"}, 2,
             "'-from.png' is not an option; a file name that starts with '-' goes after --"},
         }},
        {"ffmpeg",
         {
            // ffmpeg misbehaving; no file and no folder made for it stays.
            {"ffmpeg never reads", render({"-o", "new/out.gif", "--ffmpeg", "./stuck-ffmpeg", "--ffmpeg-timeout", "1", "--size",
                                           "640x480"}),
             3, "./stuck-ffmpeg: took no input for 1 s (--ffmpeg-timeout) and was stopped while encoding new/out.gif"},
            {"ffmpeg writes nothing", render({"-o", "out.mp4", "--ffmpeg", "./silent-ffmpeg"}), 1, "out.mp4: ffmpeg wrote nothing"},
            {"ffmpeg writes junk", render({"-o", "out.webm", "--ffmpeg", "./lying-ffmpeg"}), 1,
             "out.webm: the encoded clip is broken"},
            {"ffmpeg fails", render({"-o", "a/b/out.mp4", "--ffmpeg", "./failing-ffmpeg"}), 1,
             "failed while encoding a/b/out.mp4 (exit code 1: conversion failed!)"},
            {"demo without ffmpeg", {"demo", "--output-dir", "demo", "--ffmpeg", "./no-ffmpeg"}, 3, "./no-ffmpeg: not found"},
         }},
        {"output_names",
         {
            // Output names that are no URL and no option.
            {"name with a colon", render({"-o", "2024-01-01T12:30.mp4", "-q"}), 0, "", Condition::kNone, {"2024-01-01T12:30.mp4"}},
            {"folder with a colon", render({"-o", "pipe:/x.gif", "-q"}), 0, "", Condition::kNone, {"pipe:/x.gif"}},
            {"folder starting with '-'", render({"-o", "-dir/x.gif", "-q"}), 0, "", Condition::kNone, {"-dir/x.gif"}},
            {"missing folder", render({"-o", "nowhere/x.gif", "-q"}), 1,
             "nowhere/x.gif: cannot write in folder nowhere: no such folder"},
            {"input after --", {"render", "-o", "d.gif", "-q", "--", "-from.png", "to.bmp"}, 0, "", Condition::kNone, {"d.gif"}},
         }},
        {"disks",
         {
            // A full disk, a read-only folder, a file-size limit.
            {"full disk, mp4", noisy("full/clip.mp4"), 3, "full/clip.mp4: no space left on device",
             Condition::kFullDisk},
            {"full disk, webm", noisy("full/clip.webm"), 3, "full/clip.webm: no space left on device",
             Condition::kFullDisk},
            {"full disk, gif", noisy("full/clip.gif"), 3, "full/clip.gif: no space left on device",
             Condition::kFullDisk},
            {"full disk, sheet", {"render", "noise-a.png", "noise-b.png", "-o", "full/s.sheet.png"}, 3,
             "full/s.sheet.png: cannot write: no space left on device", Condition::kFullDisk},
            {"full disk, sequence", noisy("full/%02d.png"), 3, "cannot write: no space left on device",
             Condition::kFullDisk},
            {"read-only folder", render({"-o", "ro/out.gif"}), 1, "ro/out.gif: cannot write in folder ro: read-only file system",
             Condition::kReadOnly},
            {"file-size limit", {"render", "noise-a.png", "noise-b.png", "-o", "big.png", "--at", "0.5"}, 3,
             "big.png: cannot write: file too large", Condition::kFileSizeLimit},
         }},
        {"signals",
         {
            // Signals: the child stopped, the temporaries gone, 128 + the signal.
            {"SIGINT, clip", render(with({"-o", "sig/clip.gif"}, slow)), 130, "", Condition::kSigInt},
            {"SIGTERM, sequence", render(with({"-o", "seq/%04d.png"}, slow)), 143, "", Condition::kSigTerm},
            {"SIGHUP, mp4", render(with({"-o", "clip.mp4"}, slow)), 129, "", Condition::kSigHup},
            {"SIGQUIT, clip", render(with({"-o", "quit.gif"}, slow)), 131, "", Condition::kSigQuit},
            {"SIGUSR1, mp4", render(with({"-o", "usr1.mp4"}, slow)), 138, "", Condition::kSigUsr1},
            {"SIGUSR2, clip", render(with({"-o", "usr2.gif"}, slow)), 140, "", Condition::kSigUsr2},
            {"SIGALRM, mp4", render(with({"-o", "alrm.mp4"}, slow)), 142, "", Condition::kSigAlrm},
            {"SIGINT, one large frame", {"render", "noise-a.png", "noise-b.png", "-o", "large.png", "--at", "0.5",
                                         "--size", "4096x4096"},
             130, "", Condition::kSigInt},
            // The demo's folder holds the clip's while ffmpeg runs.
            {"SIGTERM, demo", {"demo", "--output-dir", "democ", "--size", "64x48", "-q", "--ffmpeg", "./traced-ffmpeg"}, 143,
             "", Condition::kSigTermAtFfmpeg},
         }},
        {"decoding",
         {
            // Pictures that would cost minutes to decode, or end early.
            {"sequential JPEG, its scans repeated", reading("scans.jpg"), 1,
             "scans.jpg: jpeg: more scans than a sequential jpeg of 3 components has", Condition::kNone, {}, {}, 10},
            {"progressive JPEG of 570 scans", reading("progressive-scans.jpg"), 1,
             "progressive-scans.jpg: jpeg: too many progressive scans (more than the limit of 500)", Condition::kNone, {}, {},
             10},
            {"arithmetic JPEG cut, then an end marker", reading("cut-arithmetic.jpg"), 1,
             "cut-arithmetic.jpg: jpeg: truncated file", Condition::kNone, {}, {}, 10},
            {"Huffman JPEG cut, then an end marker", reading("cut-huffman.jpg"), 1,
             "cut-huffman.jpg: jpeg: corrupt jpeg data: premature end of data segment", Condition::kNone, {}, {}, 10},
         }},
        {"lengths",
         {
            // Lengths: what the file holds counts, not what its header says.
            {"header says 99 hours", {"join", "lie.mkv", "clip.mkv", "-o", "lie.mp4", "-q"}, 1,
             "lie.mkv: holds 50 frames (2 s) but its header says 356400 s (8910000 frames); it may be cut short",
             Condition::kNone, {}, {}, 20},
            {"header says 99 hours, --allow-short", {"join", "lie.mkv", "clip.mkv", "-o", "short.mp4", "-q", "--allow-short"},
             0, "", Condition::kNone, {"short.mp4"}, {}, 30},
            {"download cut to 30 %", {"join", "clip.mkv", "cut.mp4", "-o", "cut-out.mp4", "-q"}, 1,
             "but its header says 20 s (500 frames)", Condition::kNone, {}, {}, 20},
            {"a varying rate's download cut to 40 %", {"join", "clip.mkv", "cut-gap.mp4", "-o", "cut-gap-out.mp4", "-q"}, 1,
             "s but its header says 10 s; it may be cut short",  // by its last frame, not its count
             Condition::kNone, {}, {}, 20},
            {"decoding runs dry", {"join", "clip.mkv", "clip.mkv", "-o", "dry.mp4", "-q", "--ffmpeg", "long-probe/ffmpeg"}, 1,
             "clip.mkv: its video ended after 50 frames (2 s) of the 1500 planned (60 s)", Condition::kNone, {}, {}, 30},
            {"one-frame GIF as TWO", {"join", "clip.mkv", "one.gif", "-o", "gif.mp4", "-q"}, 0, "", Condition::kNone,
             {"gif.mp4"}, {}, 30},
            {"one-frame APNG as TWO", {"join", "clip.mkv", "one.apng", "-o", "apng.mp4", "-q"}, 0, "", Condition::kNone,
             {"apng.mp4"}, {}, 30},
            {"one-frame clip as TWO", {"join", "clip.mkv", "one.mkv", "-o", "frame.mp4", "-q"}, 0, "", Condition::kNone,
             {"frame.mp4"}, {}, 30},
            {"'%' in pictures' names", {"join", "x%d.png", "100%done.png", "-o", "names.mp4", "-q", "--still", "0.4",
                                        "--duration", "0.2"},
             0, "", Condition::kNone, {"names.mp4"}, {}, 30},
            {"ffprobe: a length tag of one hour", {"join", "clip.mkv", "clip.mkv", "-o", "h.mp4", "--ffmpeg", "hour-probe/ffmpeg"},
             1, "clip.mkv: holds 50 frames (2 s) but its header says 3600 s (90000 frames)"},
            {"ffmpeg keeps 2 of the frames", render({"-o", "few.mp4", "--ffmpeg", "./few-ffmpeg"}), 1,
             "few.mp4: the encoded clip is broken (2 of 50 frames)"},
            {"output names ONE", {"join", "whole.mp4", "clip.mkv", "-o", "whole.mp4"}, 2,
             "-o whole.mp4: is also an input; name a new file"},
            {"--duration 1e308", {"join", "clip.mkv", "clip.mkv", "-o", "d.mp4", "--duration", "1e308"}, 2,
             "--duration: value 1e308 is outside 0.01 to 3600 seconds"},
         }},
        {"ffprobe",
         {
            // ffprobe lying: the message names the file and the field.
            {"ffprobe: a width of 'abc'", {"join", "clip.mkv", "clip.mkv", "-o", "w.mp4", "--ffmpeg", "width-probe/ffmpeg"}, 1,
             "clip.mkv: ffprobe gave an unreadable width 'abc'"},
            {"ffprobe: a length of 1e300 s", {"join", "clip.mkv", "clip.mkv", "-o", "e.mp4", "--ffmpeg", "endless-probe/ffmpeg"},
             1, "clip.mkv: ffprobe gave an unreadable duration '1e300'"},
            {"ffprobe: an endless frame count", {"join", "clip.mkv", "clip.mkv", "-o", "c.mp4", "--ffmpeg", "count-probe/ffmpeg"},
             1, "clip.mkv: ffprobe gave an unreadable frame count '99999999999999999999999'"},
            {"ffprobe's check: an endless frame count", render({"-o", "check.mp4", "-q", "--ffmpeg", "check-probe/ffmpeg"}), 1,
             "check.mp4: ffprobe gave an unreadable frame count '99999999999999999999999'"},
         }},
        {"time",
         {
            // Time that counts.
            {"ffmpeg takes every frame and never ends", render({"-o", "never.mp4", "--ffmpeg", "./endless-ffmpeg",
                                                                "--ffmpeg-timeout", "1"}),
             3, "./endless-ffmpeg: made no progress for 1 s (--ffmpeg-timeout) after its last frame", Condition::kNone, {}, {},
             20},
            {"a helper left writing to stderr", render({"-o", "helper.gif", "-q", "--ffmpeg", "./chatty-ffmpeg"}), 0, "",
             Condition::kNone, {"helper.gif"}, {}, 30},
            // VP9 takes frames slower than they are drawn: the job is stopped
            // while it waits for ffmpeg.
            {"stopped for 3 s, then continued", render({"-o", "stopped.webm", "-q", "--frames", "200", "--size", "320x240",
                                                        "--ffmpeg-timeout", "1"}),
             0, "", Condition::kStopped, {"stopped.webm"}, {}, 60},
         }},
        {"all_or_none",
         {
            // All or none: the old files stay, or the new ones are all there.
            {"a folder in the way of frame 2", render({"-o", "seqa/%02d.png", "--frames", "4", "-q"}), 1,
             "seqa/02.png: is a folder", Condition::kNone, {}, {"seqa/00.png", "seqa/01.png"}},
            {"frame 2 cannot be replaced", render({"-o", "seqb/%02d.png", "--frames", "4", "-q"}), 1,
             "seqb/02.png: cannot rename into place: device or resource busy", Condition::kBusyFile, {},
             {"seqb/00.png", "seqb/01.png", "seqb/03.png", "seqb/02.png"}},
            {"a read-only folder of frames", render({"-o", "ro/%02d.png", "--frames", "3", "-q"}), 1,
             "cannot write in folder ro: read-only file system", Condition::kReadOnly, {}, {"ro/00.png", "ro/01.png"}},
            {"SIGINT as the frames go into place", render({"-o", "seqc/%04d.png", "--frames", "3000", "-q"}), 130, "",
             Condition::kSigIntInCommit, {}, {"seqc/0000.png", "seqc/0001.png", "seqc/0002.png", "seqc/0003.png"}},
            {"a sequence over an older one", render({"-o", "seqd/%02d.png", "--frames", "3", "-q"}), 0, "",
             Condition::kNone, {"seqd/00.png", "seqd/01.png", "seqd/02.png"}, {"seqd/00.png", "seqd/01.png"}},
            {"demo: a folder in the way", {"demo", "--output-dir", "demoa", "--size", "32x24", "-q"}, 1,
             "demoa/to.png: is a folder", Condition::kNone, {},
             {"demoa/contact-sheet.png", "demoa/transition.gif", "demoa/from.png"}},
            {"demo: its last file cannot be replaced", {"demo", "--output-dir", "demob", "--size", "32x24", "-q"}, 1,
             "demob/to.png: cannot rename into place", Condition::kBusyFile, {},
             {"demob/contact-sheet.png", "demob/transition.gif", "demob/from.png", "demob/to.png"}},
         }},
    };

    const bool canMount = CanMount();
    if (!canMount)
        std::printf("[ SKIPPED  ] full-disk, read-only and busy-file rows: this machine does not allow a private "
                    "tmpfs mount (unshare -r -m)\n");
    auto oldText = [](const std::string& name) { return "old " + name + "\n"; };
    auto named = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // Rows whose program starts the traced ffmpeg: those writing a clip, not a sequence.
    auto startsFfmpeg = [&](const Row& row) {
        return named(row.args, "./traced-ffmpeg") &&
               std::none_of(row.args.begin(), row.args.end(),
                            [](const std::string& a) { return a.find('%') != std::string::npos; });
    };
    const Group* group = nullptr;
    for (const Group& g : groups) {
        // Every kind of the table runs as its own test.
        EXPECT_NE(std::find(std::begin(kKinds), std::end(kKinds), std::string(g.kind)), std::end(kKinds))
            << "kind " << g.kind << " is not in kKinds";
        if (g.kind == GetParam()) group = &g;
    }
    ASSERT_NE(group, nullptr) << "no rows of kind " << GetParam();
    for (const Row& row : group->rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        options.timeout = std::chrono::seconds(row.seconds);
        const bool mounted = row.condition == Condition::kFullDisk || row.condition == Condition::kReadOnly ||
                             row.condition == Condition::kBusyFile;
        if (mounted && !canMount) continue;
        // The old files; those in the read-only folder are made inside the namespace.
        std::string makeOld;
        for (const std::string& o : row.old) {
            if (o.rfind("ro/", 0) == 0) {
                makeOld += " && echo 'old " + o + "' >" + o;
                continue;
            }
            fs::create_directories((dir_ / o).parent_path());
            std::ofstream(dir_ / o) << oldText(o);
        }
        switch (row.condition) {
            case Condition::kFullDisk:
            case Condition::kReadOnly:
            case Condition::kBusyFile: {
                const std::string mount =
                    row.condition == Condition::kFullDisk   ? "mount -t tmpfs -o size=16k tmpfs full"
                    : row.condition == Condition::kReadOnly ? "mount -t tmpfs tmpfs ro" + makeOld + " && mount -o remount,ro ro"
                                                            : "mount --bind " + row.old.back() + " " + row.old.back();
                // The listing (each file with its first bytes) is taken inside
                // the namespace, where the mounts are.
                options.wrapper = {"unshare", "-r", "-m", "sh", "-c",
                                   mount + " || exit 99; \"$@\"; rc=$?; find full ro -mindepth 1 | sort | "
                                           "while read f; do echo \"$f $(head -c 3 \"$f\" 2>/dev/null)\"; done >listing; "
                                           "exit $rc",
                                   "sh"};
                break;
            }
            case Condition::kFileSizeLimit: options.wrapper = {"prlimit", "--fsize=4096"}; break;
            case Condition::kMemoryLimit:
#ifdef QUADROLL_SANITIZED_BUILD
                continue;  // a sanitizer's shadow memory does not fit
#endif
                options.wrapper = {"prlimit", "--as=300000000"};
                break;
            case Condition::kSigTermAtFfmpeg:
                options.signal = SIGTERM;
                options.signal_when = "ffmpeg.pid";
                options.signal_delay = std::chrono::milliseconds(0);
                break;
            case Condition::kSigIntInCommit:
                options.signal = SIGINT;
                options.signal_when = "seqc/0100.png";
                options.signal_delay = std::chrono::milliseconds(0);
                break;
            case Condition::kStopped: options.stop_for = std::chrono::seconds(3); break;
            default:
                options.signal = SignalOf(row.condition);
                // Frames on their way to a running ffmpeg, however slowly a
                // busy machine starts it.
                if (options.signal != 0 && startsFfmpeg(row)) options.signal_when = "ffmpeg.pid";
                break;
        }
        fs::remove(dir_ / "ffmpeg.pid");
        RunResult r = RunQuadroll(row.args, dir_, options);
        if (row.condition == Condition::kSigIntInCommit) {
            // Stopped during the renames: exactly the old frames; or too late: exactly the new ones.
            std::vector<std::string> frames;
            for (const auto& e : fs::directory_iterator(dir_ / "seqc")) frames.push_back(e.path().filename().string());
            const bool allOld = frames.size() == row.old.size() &&
                                std::all_of(row.old.begin(), row.old.end(), [&](const std::string& o) { return Read(o) == oldText(o); });
            const bool allNew = frames.size() == 3000 && Read("seqc/0000.png").rfind("old", 0) != 0;
            EXPECT_TRUE(allOld || allNew) << frames.size() << " files in seqc";
            EXPECT_TRUE(allOld ? r.exit_code == 130 : r.exit_code == 130 || r.exit_code == 0) << r.err;
            fs::remove_all(dir_ / "seqc");
            continue;
        }
        EXPECT_EQ(r.exit_code, row.exit_code) << r.err;
        if (*row.message != 0) {
            EXPECT_NE(Lower(r.err).find(row.message), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "");
        }
        for (const std::string& w : row.written) EXPECT_TRUE(fs::exists(dir_ / w)) << w << " was not written";
        for (const std::string& o : row.old) {
            if (o.rfind("ro/", 0) == 0) continue;  // in the listing
            if (named(row.written, o)) EXPECT_NE(Read(o).rfind("old", 0), 0u) << o << " was not replaced";
            else EXPECT_EQ(Read(o), oldText(o)) << o << " is not the old file";
        }
        std::vector<std::string> expected = row.written;
        expected.insert(expected.end(), row.old.begin(), row.old.end());
        const std::vector<std::string> left = Leftovers(expected);
        EXPECT_EQ(left, std::vector<std::string>{});
        // Each row is judged alone: what one leaves must not fail the next.
        for (const std::string& l : left) fs::remove_all(dir_ / l);
        if (fs::exists(dir_ / "listing")) {
            std::ifstream listing(dir_ / "listing");
            std::string line, inside, keep;
            while (std::getline(listing, line)) inside += line + "; ";
            for (const std::string& o : row.old)
                if (o.rfind("ro/", 0) == 0) keep += o + " old; ";
            EXPECT_EQ(inside, keep) << "in the mounted folders";
            fs::remove(dir_ / "listing");
        }
        if (options.signal != 0 && startsFfmpeg(row)) {
            std::ifstream pidFile(dir_ / "ffmpeg.pid");
            pid_t pid = 0;
            ASSERT_TRUE(pidFile >> pid) << "ffmpeg did not start";
            EXPECT_NE(kill(pid, 0), 0) << "ffmpeg " << pid << " still runs";
        }
        for (const std::vector<std::string>* list : {&row.written, &row.old})
            for (const std::string& w : *list) {
                if (w.rfind("ro/", 0) == 0) continue;
                fs::remove_all(dir_ / w);
                std::error_code ec;
                for (fs::path up = fs::path(w).parent_path(); !up.empty(); up = up.parent_path())
                    fs::remove(dir_ / up, ec);  // only when empty
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileInputTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
