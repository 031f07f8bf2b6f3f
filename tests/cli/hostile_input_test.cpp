// The program under hostile files, full disks, read-only folders, stuck or
// lying ffmpeg programs, odd output names and signals: one table, each row
// with its exit code, a fragment of its one-line message (case ignored) and
// nothing left behind but what the row expects to be written.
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
    kReadOnly,       // the folder "ro" is a read-only tmpfs
    kFileSizeLimit,  // RLIMIT_FSIZE of 4 KiB
    kSigInt,
    kSigTerm,
    kSigHup,
};

struct Row {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    const char* message;  // "" for a run that succeeds
    Condition condition = Condition::kNone;
    std::vector<std::string> written = {};  // what a successful row leaves
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class HostileInputTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestFolder("quadroll-hostile"); }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& name, const std::string& bytes, bool executable = false) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        if (executable) fs::permissions(dir_ / name, fs::perms::owner_all);
        inputs_.push_back(name);
    }

    // Everything below the scratch folder that is neither an input nor expected.
    std::vector<std::string> Leftovers(const std::vector<std::string>& written) {
        std::vector<std::string> extra;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            std::string rel = fs::relative(entry.path(), dir_).string();
            if (std::find(inputs_.begin(), inputs_.end(), rel) == inputs_.end() &&
                std::find(written.begin(), written.end(), rel) == written.end())
                extra.push_back(rel);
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

TEST_F(HostileInputTest, RefusedWithTheirExitCodeAndNothingLeftBehind) {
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
    Write("unknown.png", "this is not a picture\n");
    Write("empty.png", "");
    {
        BmpFile header;  // 54 bytes of headers claiming 16384 x 4096, and 48 of pixels
        header.width = 16384, header.height = 4096;
        header.values.assign(static_cast<size_t>(16384) * 4096, 0);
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
    // Real ffmpeg, leaving its process id behind so we can tell it is gone.
    Write("traced-ffmpeg", "#!/bin/sh\necho $$ >ffmpeg.pid\nexec ffmpeg \"$@\"\n", true);
    inputs_.push_back("ffmpeg.pid");
    inputs_.push_back("listing");
    fs::create_directories(dir_ / "full");
    fs::create_directories(dir_ / "ro");
    inputs_.push_back("full");
    inputs_.push_back("ro");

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
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> slow = {"--size", "480x360", "--frames", "3000", "-q", "--ffmpeg", "./traced-ffmpeg"};

    const Row rows[] = {
        // Pictures: refused by what they are, before any pixel is decoded.
        {"truncated HDR", reading("truncated.hdr"), 1, "truncated.hdr: a radiance hdr picture; quadroll reads png, jpeg and bmp"},
        {"GIF", reading("anim.gif"), 1, "anim.gif: a gif picture"},
        {"unknown", reading("unknown.png"), 1, "unknown.png: not a png, jpeg or bmp picture"},
        {"corrupt JPEG", reading("corrupt.jpg"), 1, "corrupt.jpg: jpeg: "},
        {"truncated JPEG", reading("truncated.jpg"), 1, "truncated.jpg: jpeg: truncated"},
        {"truncated PNG", reading("truncated.png"), 1, "truncated.png: png: truncated"},
        {"PNG claiming 20000x20000", reading("huge.png"), 1, "huge.png: size 20000x20000 is too large"},
        {"BMP of a header only", reading("tiny-header.bmp"), 1, "tiny-header.bmp: bmp: truncated file"},
        {"BMP missing rows", reading("short-rows.bmp"), 1, "short-rows.bmp: bmp: truncated file"},
        {"RLE BMP", reading("rle.bmp"), 1, "rle.bmp: bmp: rle8 compression is not supported"},
        {"empty file", reading("empty.png"), 1, "empty.png: not a picture (empty file)"},
        {"oversized file", reading("oversized.png"), 1, "oversized.png: file too large"},
        {"FIFO", reading("fifo.png"), 1, "fifo.png: is a fifo"},
        {"device", reading("/dev/zero"), 1, "/dev/zero: is a device"},
        // The command line.
        {"--at nan", render({"-o", "f.png", "--at", "nan"}), 2, "--at: value nan is not a finite number"},
        {"--fps nan", render({"-o", "f.gif", "--fps", "nan"}), 2, "--fps: value nan is not a finite number"},
        {"--duration inf", render({"-o", "f.gif", "--duration", "inf"}), 2, "--duration: value inf is not a finite"},
        {"huge job", render({"-o", "f.mp4", "--frames", "100000", "--size", "3840x2160"}), 2,
         "829.4 gpixels to render; past 10 gpixels add --force"},
        {"dash file name", {"render", "-from.png", "to.bmp", "-o", "f.gif"}, 2,
         "'-from.png' is not an option; a file name that starts with '-' goes after --"},
        // ffmpeg misbehaving; no file and no folder made for it stays.
        {"ffmpeg never reads", render({"-o", "new/out.gif", "--ffmpeg", "./stuck-ffmpeg", "--ffmpeg-timeout", "1", "--size",
                                       "640x480"}),
         1, "./stuck-ffmpeg: took no input for 1 s (--ffmpeg-timeout) and was stopped while encoding new/out.gif"},
        {"ffmpeg writes nothing", render({"-o", "out.mp4", "--ffmpeg", "./silent-ffmpeg"}), 1, "out.mp4: ffmpeg wrote nothing"},
        {"ffmpeg writes junk", render({"-o", "out.webm", "--ffmpeg", "./lying-ffmpeg"}), 1,
         "out.webm: the encoded clip is broken"},
        {"ffmpeg fails", render({"-o", "a/b/out.mp4", "--ffmpeg", "./failing-ffmpeg"}), 1,
         "failed while encoding a/b/out.mp4 (exit code 1: conversion failed!)"},
        {"demo without ffmpeg", {"demo", "--output-dir", "demo", "--ffmpeg", "./no-ffmpeg"}, 1, "./no-ffmpeg: not found"},
        // Output names that are no URL and no option.
        {"name with a colon", render({"-o", "2024-01-01T12:30.mp4", "-q"}), 0, "", Condition::kNone, {"2024-01-01T12:30.mp4"}},
        {"folder with a colon", render({"-o", "pipe:/x.gif", "-q"}), 0, "", Condition::kNone, {"pipe:", "pipe:/x.gif"}},
        {"folder starting with '-'", render({"-o", "-dir/x.gif", "-q"}), 0, "", Condition::kNone, {"-dir", "-dir/x.gif"}},
        {"input after --", {"render", "-o", "d.gif", "-q", "--", "-from.png", "to.bmp"}, 0, "", Condition::kNone, {"d.gif"}},
        // A full disk, a read-only folder, a file-size limit.
        {"full disk, mp4", noisy("full/clip.mp4"), 1, "full/clip.mp4: no space left on device",
         Condition::kFullDisk},
        {"full disk, webm", noisy("full/clip.webm"), 1, "full/clip.webm: no space left on device",
         Condition::kFullDisk},
        {"full disk, gif", noisy("full/clip.gif"), 1, "full/clip.gif: no space left on device",
         Condition::kFullDisk},
        {"full disk, sheet", {"render", "noise-a.png", "noise-b.png", "-o", "full/s.sheet.png"}, 1,
         "full/s.sheet.png: cannot write: no space left on device", Condition::kFullDisk},
        {"full disk, sequence", noisy("full/seq/%02d.png"), 1, "cannot write: no space left on device",
         Condition::kFullDisk},
        {"read-only folder", render({"-o", "ro/out.gif"}), 1, "ro/out.gif: cannot write in folder ro: read-only file system",
         Condition::kReadOnly},
        {"file-size limit", {"render", "noise-a.png", "noise-b.png", "-o", "big.png", "--at", "0.5"}, 1,
         "big.png: cannot write: file too large", Condition::kFileSizeLimit},
        // Signals: the child stopped, the temporaries gone, 128 + the signal.
        {"SIGINT, clip", render(with({"-o", "sig/clip.gif"}, slow)), 130, "", Condition::kSigInt},
        {"SIGTERM, sequence", render(with({"-o", "seq/%04d.png"}, slow)), 143, "", Condition::kSigTerm},
        {"SIGHUP, mp4", render(with({"-o", "clip.mp4"}, slow)), 129, "", Condition::kSigHup},
    };

    const bool canMount = CanMount();
    if (!canMount)
        std::printf("[ SKIPPED  ] full-disk and read-only rows: this machine does not allow a private tmpfs mount "
                    "(unshare -r -m)\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        switch (row.condition) {
            case Condition::kFullDisk:
            case Condition::kReadOnly: {
                if (!canMount) continue;
                const std::string mount = row.condition == Condition::kFullDisk
                                              ? "mount -t tmpfs -o size=16k tmpfs full"
                                              : "mount -t tmpfs tmpfs ro && mount -o remount,ro ro";
                // The listing is taken inside the namespace, where the mount is.
                options.wrapper = {"unshare", "-r", "-m", "sh", "-c",
                                   mount + " || exit 99; \"$@\"; rc=$?; ls -A full ro >listing; exit $rc", "sh"};
                break;
            }
            case Condition::kFileSizeLimit: options.wrapper = {"prlimit", "--fsize=4096"}; break;
            case Condition::kSigInt: options.signal = SIGINT; break;
            case Condition::kSigTerm: options.signal = SIGTERM; break;
            case Condition::kSigHup: options.signal = SIGHUP; break;
            case Condition::kNone: break;
        }
        fs::remove(dir_ / "ffmpeg.pid");
        RunResult r = RunQuadroll(row.args, dir_, options);
        EXPECT_EQ(r.exit_code, row.exit_code) << r.err;
        if (*row.message != 0) {
            EXPECT_NE(Lower(r.err).find(row.message), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "");
        }
        const std::vector<std::string> left = Leftovers(row.written);
        EXPECT_EQ(left, std::vector<std::string>{});
        // Each row is judged alone: what one leaves must not fail the next.
        for (const std::string& l : left) fs::remove_all(dir_ / l);
        if (fs::exists(dir_ / "listing")) {
            std::ifstream listing(dir_ / "listing");
            std::string line, inside;
            while (std::getline(listing, line))
                if (!line.empty() && line.back() != ':') inside += line + " ";
            EXPECT_EQ(inside, "") << "left in the mounted folder";
            fs::remove(dir_ / "listing");
        }
        if (options.signal != 0 && std::string(row.name).find("sequence") == std::string::npos) {
            std::ifstream pidFile(dir_ / "ffmpeg.pid");
            pid_t pid = 0;
            ASSERT_TRUE(pidFile >> pid) << "ffmpeg did not start";
            EXPECT_NE(kill(pid, 0), 0) << "ffmpeg " << pid << " still runs";
        }
        for (const std::string& w : row.written) fs::remove_all(dir_ / w);
    }
}

}  // namespace
