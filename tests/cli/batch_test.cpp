// quadroll as a batch scheduler drives it: exit codes that tell the cause
// (0 done, 1 the request cannot work, 2 usage, 3 the environment failed),
// the --json line every run ends with, -n leaving what exists alone, and a
// manifest run with GNU parallel twice (the second run skips every job) and
// with one job killed outright (SIGKILL, no cleanup) whose rerun completes
// and removes what the killed run left.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_runner.h"
#include "tests/cli/picture_fixtures.h"

namespace fs = std::filesystem;
using cli_testing::FreshTestFolder;
using cli_testing::RunOptions;
using cli_testing::RunProgram;
using cli_testing::RunQuadroll;
using cli_testing::RunResult;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& bytes, bool executable = false) {
    std::ofstream(path, std::ios::binary) << bytes;
    if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// The value of "key" in a one-line JSON object of ours: the text of a
// string (its escapes left as they are), a number, or null.
std::string Field(const std::string& json, const std::string& key) {
    const std::string name = "\"" + key + "\":";
    const size_t at = json.find(name);
    if (at == std::string::npos) return "(missing)";
    size_t from = at + name.size();
    if (json[from] == '"') {
        size_t end = from + 1;
        while (end < json.size() && json[end] != '"') end += json[end] == '\\' ? 2 : 1;
        return json.substr(from + 1, end - from - 1);
    }
    return json.substr(from, json.find_first_of(",}", from) - from);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<std::string> Temporaries(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
            found.push_back(fs::relative(e.path(), dir).string());
    }
    return found;
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("quadroll-batch");
        Write(dir_ / "a.png", cli_testing::PngFile(cli_testing::Noise(48, 32, 1)));
        Write(dir_ / "b.png", cli_testing::PngFile(cli_testing::Noise(48, 32, 2)));
        Write(dir_ / "garbage.png", "not a picture\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Whether this machine lets us mount a private tmpfs (unshare -r -m).
    bool CanMount() {
        fs::create_directories(dir_ / "probe");
        RunOptions options;
        options.wrapper = {"unshare", "-r", "-m", "sh", "-c", "mount -t tmpfs -o size=16k tmpfs probe || exit 99; exit 0", "sh"};
        const bool can = RunQuadroll({"--help"}, dir_, options).exit_code == 0;
        fs::remove(dir_ / "probe");
        return can;
    }

    fs::path dir_;
};

// One table: the cause, the exit code, and the JSON line's status, output
// and reason, with nothing but that line on stdout.
TEST_F(BatchTest, ExitCodesTellTheCauseAndJsonSaysTheSame) {
    fs::create_directories(dir_ / "nopath");  // a PATH without ffmpeg
    fs::create_directories(dir_ / "full");
    fs::create_directories(dir_ / "seq");
    Write(dir_ / "killed-ffmpeg", "#!/bin/sh\nkill -9 $$\n", true);
    Write(dir_ / "refusing-ffmpeg", "#!/bin/sh\ncat >/dev/null\necho 'Invalid argument' >&2\nexit 1\n", true);
    Write(dir_ / "kept.gif", "an older clip\n");
    Write(dir_ / "seq/00.png", "an older frame\n");
    enum class Needs { kNothing, kMount };
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> wrapper;
        Needs needs;
        int exit_code;
        const char* status;
        const char* output;  // "null" when not known
        const char* reason;  // part of it; "" for null
    };
    const std::string ffmpeg = "--ffmpeg";
    const std::vector<std::string> render = {"render", "a.png", "b.png", "--frames", "3", "-q", "--json"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = render;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const std::string mount = "mount -t tmpfs -o size=16k tmpfs full || exit 99; exec \"$@\"";
    const Row rows[] = {
        {"done", with({"-o", "new.gif"}), {}, Needs::kNothing, 0, "done", "new.gif", ""},
        {"output there, -n", with({"-o", "kept.gif", "-n"}), {}, Needs::kNothing, 0, "skipped", "kept.gif",
         "kept.gif exists; left as it is (--no-overwrite)"},
        {"part of a sequence there, -n", with({"-o", "seq/%02d.png", "-n"}), {}, Needs::kNothing, 1, "failed",
         "seq/%02d.png", "1 of its 3 frames exist; --no-overwrite leaves them alone"},
        {"bad usage", with({"-o", "x.gif", "--style", "diagonal"}), {}, Needs::kNothing, 2, "usage", "null", "--style"},
        {"no such command", {"roll", "--json"}, {}, Needs::kNothing, 2, "usage", "null", "unknown command 'roll'"},
        {"broken input", {"render", "garbage.png", "b.png", "-o", "g.gif", "--json"}, {}, Needs::kNothing, 1, "failed",
         "g.gif", "garbage.png: not a PNG, JPEG or BMP"},
        {"missing input", {"render", "none.png", "b.png", "-o", "g.gif", "--json"}, {}, Needs::kNothing, 1, "failed",
         "g.gif", "none.png: no such file"},
        {"ffmpeg refuses", with({"-o", "r.mp4", ffmpeg, "./refusing-ffmpeg"}), {}, Needs::kNothing, 1, "failed", "r.mp4",
         "exit code 1: Invalid argument"},
        {"ffmpeg not on PATH", with({"-o", "p.gif"}), {"env", "PATH=" + (dir_ / "nopath").string()}, Needs::kNothing, 3,
         "environment", "p.gif", "ffmpeg: not found"},
        {"ffmpeg killed", with({"-o", "k.mp4", ffmpeg, "./killed-ffmpeg"}), {}, Needs::kNothing, 3, "environment",
         "k.mp4", "killed by signal 9"},
        {"full disk", {"render", "a.png", "b.png", "-o", "full/s.sheet.png", "--json"},
         {"unshare", "-r", "-m", "sh", "-c", mount, "sh"}, Needs::kMount, 3, "environment", "full/s.sheet.png",
         "no space left on device"},
    };
    const bool canMount = CanMount();
    if (!canMount) std::printf("[ SKIPPED  ] the full-disk row: no private tmpfs mount here (unshare -r -m)\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needs == Needs::kMount && !canMount) continue;
        RunOptions options;
        options.wrapper = row.wrapper;
        const RunResult r = RunQuadroll(row.args, dir_, options);
        EXPECT_EQ(r.exit_code, row.exit_code) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << "one JSON line on stdout: " << r.out;
        const std::string& json = lines[0];
        EXPECT_EQ(json.front(), '{');
        EXPECT_EQ(json.back(), '}');
        EXPECT_EQ(Field(json, "status"), row.status) << json;
        EXPECT_EQ(Field(json, "exit_code"), std::to_string(row.exit_code)) << json;
        EXPECT_EQ(Field(json, "output"), row.output) << json;
        // strerror's words are capitalised; the rows are not.
        auto lower = [](std::string text) {
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
            return text;
        };
        const std::string reason = lower(Field(json, "reason"));
        if (*row.reason == '\0') {
            EXPECT_EQ(reason, "null") << json;
        } else {
            EXPECT_NE(reason.find(lower(row.reason)), std::string::npos) << json;
        }
        // A failure's reason is the error line's text.
        if (row.exit_code != 0) {
            EXPECT_NE(r.err.find(Field(json, "reason")), std::string::npos) << r.err;
        }
    }
    // -n left what was there as it was.
    EXPECT_EQ(Slurp(dir_ / "kept.gif"), "an older clip\n");
    EXPECT_EQ(Slurp(dir_ / "seq/00.png"), "an older frame\n");
    EXPECT_FALSE(fs::exists(dir_ / "seq/01.png"));
    EXPECT_EQ(Temporaries(dir_), std::vector<std::string>{});
}

// A scheduler ends a job at its time limit with SIGTERM (Ctrl-C is
// SIGINT): the job's log still gets its one JSON line, from the handler,
// after the temporaries are gone.
TEST_F(BatchTest, ASignalledRunStillEndsWithItsJsonLine) {
    const struct {
        int signal;
        const char* code;
        const char* reason;
    } rows[] = {{SIGTERM, "143", "ended by signal 15"}, {SIGINT, "130", "ended by signal 2"}};
    fs::create_directories(dir_ / "frames");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        RunOptions options;
        options.signal = row.signal;
        options.signal_delay = std::chrono::milliseconds(0);
        const RunResult r =
            RunQuadroll({"render", "a.png", "b.png", "-o", "frames/%04d.png", "--frames", "400", "-q", "--json"}, dir_,
                        options);
        EXPECT_EQ(r.exit_code, std::stoi(row.code)) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << "one JSON line on stdout: " << r.out;
        EXPECT_EQ(Field(lines[0], "command"), "render") << lines[0];
        EXPECT_EQ(Field(lines[0], "status"), "signal") << lines[0];
        EXPECT_EQ(Field(lines[0], "exit_code"), row.code) << lines[0];
        EXPECT_EQ(Field(lines[0], "output"), "frames/%04d.png") << lines[0];
        EXPECT_EQ(Field(lines[0], "frames"), "null") << lines[0];
        EXPECT_NE(Field(lines[0], "seconds"), "null") << lines[0];
        EXPECT_EQ(Field(lines[0], "reason"), row.reason) << lines[0];
        EXPECT_EQ(Temporaries(dir_), std::vector<std::string>{});
    }
}

// What a finished run reports: the frames it made, all encoded for a clip
// rendered from pictures; a picture has no encoded or copied count.
TEST_F(BatchTest, JsonCountsTheFramesMade) {
    struct Row {
        std::vector<std::string> args;
        const char* frames;
        const char* encoded;
        const char* copied;
    } const rows[] = {
        {{"render", "a.png", "b.png", "-o", "c.mp4", "--frames", "7", "-q", "--json"}, "7", "7", "0"},
        {{"render", "a.png", "b.png", "-o", "f/%02d.png", "--frames", "4", "-q", "--json"}, "4", "null", "null"},
        {{"render", "a.png", "b.png", "-o", "one.png", "--at", "0.5", "--json"}, "1", "null", "null"},
    };
    fs::create_directories(dir_ / "f");
    for (const Row& row : rows) {
        const RunResult r = RunQuadroll(row.args, dir_);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(Field(r.out, "status"), "done") << r.out;
        EXPECT_EQ(Field(r.out, "frames"), row.frames) << r.out;
        EXPECT_EQ(Field(r.out, "encoded_frames"), row.encoded) << r.out;
        EXPECT_EQ(Field(r.out, "copied_frames"), row.copied) << r.out;
        EXPECT_NE(Field(r.out, "seconds"), "null") << r.out;
    }
}

#ifdef QUADROLL_PARALLEL
// A manifest (command, FROM, TO, output, frames; one job a line) run by GNU
// parallel, the way docs/batch.md shows. The jobs share one output folder,
// so each run's sweep for abandoned temporaries meets the others' live ones.
TEST_F(BatchTest, ParallelManifestRerunSkipsAndAKilledJobCompletes) {
    fs::create_directories(dir_ / "out/frames");
    fs::create_directories(dir_ / "home");
    std::string manifest;
    std::vector<std::string> outputs;
    for (int i = 0; i < 6; ++i) {
        const std::string out = "out/job" + std::to_string(i) + (i % 2 == 0 ? ".gif" : ".mp4");
        manifest += "render\ta.png\tb.png\t" + out + "\t6\n";
        outputs.push_back(out);
    }
    // The job that is killed: long enough to be caught while it writes.
    manifest += "render\ta.png\tb.png\tout/frames/%04d.png\t400\n";
    Write(dir_ / "manifest.tsv", manifest);
    const std::vector<std::string> parallel = {
        "env", "HOME=" + (dir_ / "home").string(), QUADROLL_PARALLEL, "--will-cite", "-j", "4", "--colsep", "\\t",
        QUADROLL_CLI_PATH, "{1}", "{2}", "{3}", "-o", "{4}", "--frames", "{5}", "-n", "-q", "--json",
        "::::", "manifest.tsv"};
    auto statuses = [](const RunResult& r) {
        std::map<std::string, std::string> byOutput;
        for (const std::string& line : Lines(r.out)) byOutput[Field(line, "output")] = Field(line, "status");
        return byOutput;
    };
    const std::string killedOutput = "out/frames/%04d.png";

    RunResult first = RunProgram(parallel, dir_);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    std::map<std::string, std::string> done = statuses(first);
    ASSERT_EQ(done.size(), 7u) << first.out;
    for (const auto& [output, status] : done) EXPECT_EQ(status, "done") << output;
    std::map<std::string, std::string> bytes;
    for (const std::string& out : outputs) bytes[out] = Slurp(dir_ / out);

    // The rerun: every job skipped, every output as it was.
    RunResult second = RunProgram(parallel, dir_);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    std::map<std::string, std::string> skipped = statuses(second);
    ASSERT_EQ(skipped.size(), 7u) << second.out;
    for (const auto& [output, status] : skipped) EXPECT_EQ(status, "skipped") << output;
    for (const std::string& out : outputs) EXPECT_EQ(Slurp(dir_ / out), bytes[out]) << out;

    // One job killed outright as soon as its temporary exists: the
    // temporary stays behind, no frame is in place.
    fs::remove_all(dir_ / "out/frames");
    fs::create_directories(dir_ / "out/frames");
    RunOptions kill;
    kill.signal = SIGKILL;
    kill.signal_delay = std::chrono::milliseconds(0);
    const RunResult killed =
        RunQuadroll({"render", "a.png", "b.png", "-o", killedOutput, "--frames", "400", "-n", "-q", "--json"}, dir_, kill);
    EXPECT_EQ(killed.exit_code, -1) << "killed by a signal";
    ASSERT_EQ(Temporaries(dir_ / "out/frames").size(), 1u);
    EXPECT_FALSE(fs::exists(dir_ / "out/frames/0000.png"));

    // The manifest again: that job runs to its end, the rest skip, and
    // what the killed run left is gone.
    RunResult third = RunProgram(parallel, dir_);
    ASSERT_EQ(third.exit_code, 0) << third.err;
    std::map<std::string, std::string> after = statuses(third);
    ASSERT_EQ(after.size(), 7u) << third.out;
    for (const auto& [output, status] : after) EXPECT_EQ(status, output == killedOutput ? "done" : "skipped") << output;
    EXPECT_TRUE(fs::exists(dir_ / "out/frames/0399.png"));
    EXPECT_EQ(Temporaries(dir_), std::vector<std::string>{});
}
#endif

}  // namespace
