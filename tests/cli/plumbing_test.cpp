// The process and output-file plumbing on its own, with real children
// (sh, sleep): pipes that stall are reported in bounded time, a child that
// floods stderr never blocks us, exits and last lines come back right, the
// work clock counts neither a busy child nor a stopped one; an output
// replaces a link instead of writing through it, a FIFO is refused, and
// what is not committed leaves nothing, folders it made included; what a
// killed run left is swept, what a live one holds is not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/plumbing/child_process.h"
#include "cli/plumbing/cli_error.h"
#include "cli/plumbing/output_file.h"
#include "cli/plumbing/work_clock.h"

namespace fs = std::filesystem;
using namespace quadroll_cli;
using namespace std::chrono_literals;

namespace {

// One shell script, the pipes it is given, and the check that drives the running child and states
// what must come back.
struct ChildCase {
    const char* name;
    const char* script;  // sh -c
    ChildOptions options;
    std::function<void(ChildProcess&)> check;
};

TEST(Plumbing, ChildPipesAreWatched) {
    const std::vector<uint8_t> lots(1 << 20, 'x');
    auto stdinPipe = [] {
        ChildOptions o;
        o.pipe_stdin = true;
        return o;
    };
    auto stdoutPipe = [] {
        ChildOptions o;
        o.pipe_stdout = true;
        return o;
    };
    const ChildCase cases[] = {
        {"floods stderr while we write", "head -c 1048576 /dev/zero | tr '\\0' e >&2; cat >/dev/null", stdinPipe(),
         [&](ChildProcess& c) {
             EXPECT_EQ(c.Write(lots.data(), lots.size(), 5s), PipeResult::kOk);
             EXPECT_TRUE(c.Wait().ok());
             EXPECT_EQ(c.StderrTail(), std::string(8192, 'e'));
         }},
        {"never reads", "exec sleep 10", stdinPipe(),
         [&](ChildProcess& c) {
             const auto start = std::chrono::steady_clock::now();
             EXPECT_EQ(c.Write(lots.data(), lots.size(), 200ms), PipeResult::kTimeout);
             EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
         }},
        {"stops reading", "exit 0", stdinPipe(),
         [&](ChildProcess& c) {
             // Gone before the first byte, however long a busy machine takes.
             while (!c.Ended()) usleep(1000);
             EXPECT_EQ(c.Write(lots.data(), lots.size(), 5s), PipeResult::kClosed);
         }},
        {"short output", "printf abc", stdoutPipe(),
         [](ChildProcess& c) {
             char text[16];
             size_t got = 0;
             EXPECT_EQ(c.Read(text, sizeof text, &got, 5s), PipeResult::kClosed);
             EXPECT_EQ(std::string(text, got), "abc");
         }},
        {"never writes", "exec sleep 10", stdoutPipe(),
         [](ChildProcess& c) {
             char text[16];
             size_t got = 0;
             EXPECT_EQ(c.Read(text, sizeof text, &got, 200ms), PipeResult::kTimeout);
             bool timedOut = false;
             c.Wait(200ms, &timedOut);
             EXPECT_TRUE(timedOut);
             EXPECT_FALSE(c.running());
         }},
        {"fails with a reason", "echo one >&2; printf 'two\\n\\n' >&2; exit 3", ChildOptions{},
         [](ChildProcess& c) {
             ChildExit exit = c.Wait();
             EXPECT_EQ(exit.Describe(), "exit code 3");
             EXPECT_EQ(c.LastErrorLine(), "two");
         }},
        {"says why last, after a long message",
         "head -c 20000 /dev/zero | tr '\\0' a >&2; echo >&2; echo the reason >&2; exit 1", ChildOptions{},
         [](ChildProcess& c) {
             EXPECT_EQ(c.Wait().Describe(), "exit code 1");
             const std::string tail = c.StderrTail();
             EXPECT_EQ(tail.size(), 8192u);
             EXPECT_EQ(tail.substr(tail.size() - 12), "\nthe reason\n");
             EXPECT_EQ(c.LastErrorLine(), "the reason");
         }},
        {"killed", "exec sleep 10", ChildOptions{},
         [](ChildProcess& c) {
             c.Kill();
             EXPECT_EQ(c.Wait().Describe(), "killed by signal 9");
         }},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child({"sh", "-c", c.script}, c.options);
        c.check(child);
    }
    ChildOptions hint;
    hint.install_hint = "install it";
    try {
        ChildProcess missing({"/nonexistent/program"}, hint);
        ADD_FAILURE() << "started a missing program";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/program: not found; install it");
    }
}

// The CPU ticks child `pid` has used so far.
unsigned long long TicksOf(pid_t pid) {
    char state = 0;
    unsigned long long ticks = 0;
    EXPECT_TRUE(ReadProcessStat(pid, &state, &ticks));
    return ticks;
}

// One wait of the clock's own length, as the pipe and exit waits take them.
bool CountASlice(WorkClock& clock) {
    clock.Start();
    std::this_thread::sleep_for(WorkClock::kSlice);
    return clock.Count();
}

// The limits count only time a child could have worked and did not: a
// child busy on the CPU is never out of time, a stopped one is not
// counted until it goes on.
TEST(Plumbing, WorkClockCountsOnlyIdleTimeAChildCouldHaveWorked) {
    {
        ChildProcess busy({"sh", "-c", "while :; do :; done"}, ChildOptions{});
        WorkClock clock(busy.pid(), 600ms, true);
        // Until it has worked twice the limit (100 ticks a second).
        const unsigned long long until = TicksOf(busy.pid()) + 120;
        for (int slice = 0; TicksOf(busy.pid()) < until; ++slice) {
            ASSERT_LT(slice, 3000) << "the busy child got no CPU";
            ASSERT_FALSE(CountASlice(clock)) << "a busy child counted as stalled";
        }
    }
    {
        ChildProcess stopped({"sleep", "1000"}, ChildOptions{});
        stopped.Signal(SIGSTOP);
        char state = 0;
        unsigned long long ticks = 0;
        while (ReadProcessStat(stopped.pid(), &state, &ticks) && state != 'T') std::this_thread::yield();
        ASSERT_EQ(state, 'T');
        WorkClock clock(stopped.pid(), 300ms, true);
        for (int slice = 0; slice < 5; ++slice) ASSERT_FALSE(CountASlice(clock)) << "a stopped child's time counted";
        stopped.Signal(SIGCONT);
        int slices = 1;
        while (!CountASlice(clock)) ASSERT_LT(++slices, 50) << "an idle child is never out of time";
    }
}

// Gives each test an empty folder of its own. P turns a name into a path inside it, and Entries
// lists everything below it, so a test can compare the whole tree and notice leftovers.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; the removal that follows
        // clears what an earlier run with the same id may have left.
        dir_ = fs::temp_directory_path() / ("quadroll-plumbing-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) names.push_back(fs::relative(e.path(), dir_).string());
        // Directory iteration has no fixed order, so names are sorted to compare with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

TEST_F(OutputFileTest, CommitReplacesALinkAndLeavesItsTargetAlone) {
    std::ofstream(P("victim")) << "keep";
    // The target is relative, so the link resolves to the victim file beside it.
    fs::create_symlink("victim", P("out.png"));
    OutputFile out(P("out.png"));
    // The temporary must sit beside the output, as a rename cannot cross file systems.
    EXPECT_EQ(fs::path(out.temp_path()).parent_path(), dir_);
    out.Write("new", 3);
    out.Commit();
    // Looks at the link itself and does not follow it, so a surviving link would be noticed.
    EXPECT_FALSE(fs::is_symlink(P("out.png")));
    std::string victim, written;
    std::ifstream(P("victim")) >> victim;
    std::ifstream(P("out.png")) >> written;
    EXPECT_EQ(victim, "keep");
    EXPECT_EQ(written, "new");
}

TEST_F(OutputFileTest, WhatIsNotCommittedLeavesNothing) {
    for (const char* folder : {"made/deeper", "made/frames", "seq"}) fs::create_directories(P(folder));
    const std::vector<std::string> folders = {"made", "made/deeper", "made/frames", "seq"};
    {
        OutputFile a(P("made/deeper/a.gif"));
        a.Write("x", 1);
        TemporaryFolder frames(P("made/frames/0000.png"));
        frames.WriteFile("0000.png", "y", 1);
        // the folders, a's temporary, the staging folder, its lock file and its file
        EXPECT_EQ(Entries().size(), folders.size() + 4);
    }
    EXPECT_EQ(Entries(), folders);
    {
        TemporaryFolder frames(P("seq/0000.png"));
        frames.WriteFile("0000.png", "a", 1);
        frames.WriteFile("0001.png", "b", 1);
        frames.CommitFiles({{"0000.png", P("seq/0000.png")}, {"0001.png", P("seq/0001.png")}});
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"made", "made/deeper", "made/frames", "seq", "seq/0000.png",
                                                   "seq/0001.png"}));
}

// A FIFO where an output goes is refused, on every road to it, and is
// still a FIFO afterwards: a rename would replace it with a regular file.
TEST_F(OutputFileTest, FifoIsRefusedNotReplaced) {
    const std::string fifo = P("pipe.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string refusal = fifo + ": is a FIFO, not a file";
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"folder check", [&] { RequireOutputFolder(fifo); }},
        {"one file", [&] { OutputFile file(fifo); }},
        {"staged files", [&] {
             TemporaryFolder frames(P("frame.png"));
             frames.WriteFile("0000.png", "a", 1);
             frames.CommitFiles({{"0000.png", fifo}});
         }},
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        try {
            road();
            ADD_FAILURE() << "wrote " << fifo;
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
    {
        // A FIFO made while the file was being written.
        OutputFile late(P("late.png"));
        late.Write("x", 1);
        ASSERT_EQ(mkfifo(P("late.png").c_str(), 0600), 0);
        EXPECT_THROW(late.Commit(), Failure);
        EXPECT_TRUE(fs::is_fifo(P("late.png")));
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"late.png", "pipe.png"}));
}

// What a run killed outright left (a temporary nobody holds the lock of)
// is removed by the next output made in its folder; what a live run holds,
// what has no lock file, and what is not named like ours stay.
TEST_F(OutputFileTest, TemporariesOfAGoneRunAreRemovedOthersStay) {
    enum class Kind { kFile, kFolder, kFolderWithoutLock, kLink };
    struct Case {
        const char* name;
        Kind kind;
        bool held;  // a live owner's lock
        bool removed;
    } const cases[] = {
        {".clip.mp4.AAAAAAAAAAAA.part", Kind::kFile, false, true},
        {".clip.mp4.BBBBBBBBBBBB.part", Kind::kFile, true, false},
        {".0000.png.CCCCCCCCCCCC.part", Kind::kFolder, false, true},
        {".0000.png.DDDDDDDDDDDD.part", Kind::kFolder, true, false},
        {".0000.png.EEEEEEEEEEEE.part", Kind::kFolderWithoutLock, false, false},
        {".clip.mp4.FFFFFFFFFFFF.part", Kind::kLink, false, false},
        {".notes.part", Kind::kFile, false, false},            // no random part
        {".clip.mp4.GGGGGG-GGGGG.part", Kind::kFile, false, false},  // not letters and digits
    };
    const fs::path folder = dir_ / "sweep";
    fs::create_directories(folder);
    std::ofstream(folder / "target") << "t";
    std::vector<int> held;
    for (const Case& c : cases) {
        const fs::path path = folder / c.name;
        fs::path lock = path;
        switch (c.kind) {
            case Kind::kFile: std::ofstream(path) << "partial"; break;
            case Kind::kFolder:
            case Kind::kFolderWithoutLock:
                fs::create_directories(path);
                std::ofstream(path / "0000.png") << "frame";
                lock = path / ".owner.lock";
                if (c.kind == Kind::kFolder) std::ofstream(lock) << "";
                break;
            case Kind::kLink: fs::create_symlink("target", path); break;
        }
        if (c.held) {
            const int fd = open(lock.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << c.name;
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << c.name;
            held.push_back(fd);
        }
    }
    {
        OutputFile out((folder / "new.gif").string());
        out.Write("gif", 3);
        out.Commit();
    }
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(folder / "target"));
    EXPECT_TRUE(fs::exists(folder / "new.gif"));
    for (int fd : held) close(fd);
}

// A folder that is not there is an error naming it, and none is made.
TEST_F(OutputFileTest, MissingFolderIsRefusedNotMade) {
    // Two levels are missing, so the message can be checked to name the file's own folder and not
    // the first absent one.
    const std::string clip = P("nowhere/deeper/a.gif");
    // Kind 0 tries OutputFile and kind 1 TemporaryFolder; both must give the same message.
    for (int kind = 0; kind < 2; ++kind) {
        try {
            if (kind == 0) OutputFile file(clip);
            else TemporaryFolder frames(clip);
            ADD_FAILURE() << "made " << clip;
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()), clip + ": cannot write in folder " + P("nowhere/deeper") + ": no such folder");
        }
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{});
    {
        CreatedFolders made;  // the demo's folder: made, and gone again unless kept
        // Creates both missing levels, demo and demo/out. Nothing here asks to keep them, so the
        // end of the block must remove both.
        made.Make(P("demo/out"), "demo");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"demo", "demo/out"}));
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

}  // namespace
