// quadroll - a host program for the four-piece roll plug-in module.
//
// The command line: four subcommands (info, render, join, demo), parsed by
// CLI11. Errors end in one line on stderr and exit code 2 for usage, 1 for
// failures; --help exits 0.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <new>

#include "tools/quadroll/plumbing/cli_error.h"
#include "tools/quadroll/commands/commands.h"
#include "quadroll_version.h"
#include "tools/quadroll/plumbing/interrupt_cleanup.h"

using namespace quadroll_cli;

namespace {

// CLI11's ranges let NaN through (every comparison with it is false).
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
        try {
            size_t used = 0;
            double value = std::stod(text, &used);
            if (used == text.size() && !std::isfinite(value)) return "Value " + text + " is not a finite number";
        } catch (const std::exception&) {
        }
        return {};
    },
    "");

void AddCommon(CLI::App* command, CommonOptions& common, bool encodes) {
    command->add_option("--plugin", common.plugin, "Plug-in module to load (default: quadroll.so beside this program, then in the installed module folder)");
    if (encodes) {
        command->add_option("--ffmpeg", common.ffmpeg, "ffmpeg program for video (default: ffmpeg on PATH; ffprobe beside it)");
        command->add_option("--ffmpeg-timeout", common.ffmpeg_timeout,
                            "Seconds ffmpeg may leave a frame untaken, or after the last frame go without using CPU or writing, before it is stopped; time stopped (Ctrl-Z) does not count (default 60)")
            ->check(CLI::Range(1, 3600));
        command->add_flag("-q,--quiet", common.quiet, "No progress bar");
        command->add_flag("--progress", common.progress,
                          "Progress as lines on stderr (frames done of frames planned), also without a terminal");
    }
}

// An argument before "--" that starts with '-' but is no option of
// `command`: most likely a file name, which CLI11 would misreport.
std::string UnknownDashArgument(CLI::App* command, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.') continue;
        std::string name = arg.substr(0, arg.find('='));
        if (name.rfind("--", 0) != 0) name = name.substr(0, 2);  // -oFILE, -q
        if (command->get_option_no_throw(name) == nullptr && name != "-h" && name != "--help") return arg;
    }
    return {};
}

const char* kRenderExamples = R"(Examples:
  quadroll render a.jpg b.png -o transition.gif
  quadroll render a.jpg b.png -o sheet.sheet.png --style vertical
  quadroll render a.jpg b.png -o clip.mp4 --duration 1.5 --fps 30 --size 1280x720
  quadroll render a.jpg b.png -o frames/%04d.png --frames 50 --reverse
  quadroll render a.jpg b.png -o mid.png --at 0.375 --rect 40,30,320,240

Outputs, by the name after -o:
  NAME.png with --at P   one frame at progress P (0 shows FROM, 1 shows TO)
  NAME.sheet.png         contact sheet: --frames N pictures (default 9) at evenly
                         spaced progress, each labelled with its progress
  frames/%04d.png        numbered PNG sequence, numbered from 0
  NAME.gif .mp4 .webm    clip encoded by ffmpeg (default 2 s at 25 fps), checked
                         with ffprobe before it is put in place
Jobs of more than 10 Gpixels (frames x width x height) need --force.
A file name that starts with '-' goes after --:
  quadroll render -o out.gif -- -from.png to.png
Inputs: PNG, JPEG or BMP, told apart by their contents. TO is fitted to
FROM's size (or both to --size): scaled to cover it and cropped evenly.
Outside --rect a frame shows FROM.)";

const char* kJoinExamples = R"(Examples:
  quadroll join one.mp4 two.mov -o joined.mp4
  quadroll join one.mp4 two.mp4 -o joined.mp4 --duration 1.5 --style vertical --reverse
  quadroll join one.mkv title.png -o joined.webm --still 3 --size 1280x720 --fps 30
  quadroll join one.mp4 two.mp4 -o exact.mkv --lossless --no-audio

ONE plays up to its last --duration seconds; over those the roll runs between
ONE's tail and TWO's head, both moving; then the rest of TWO plays. The output
takes ONE's size and frame rate (or --size, --fps); TWO is scaled to cover that
size, cropped evenly and retimed. Sound crossfades over the same frames; a clip
without sound is silence there. Inputs: anything ffmpeg decodes; a still picture
lasts --still seconds. Outputs, by name: .mp4 and .mov (H.264, AAC), .mkv
(H.264, AAC; FFV1, FLAC with --lossless), .webm (VP9, Opus).)";

const char* kDemoExamples = R"(Examples:
  quadroll demo
  quadroll demo --output-dir /tmp/roll --size 640x480 --reverse

Writes, in the output folder: contact-sheet.png (both styles, progress 0 to 1
in eighths), transition.gif (horizontal, then vertical), and the two built-in
pictures from.png and to.png, ready for 'quadroll render'.)";

}  // namespace

int main(int argc, char** argv) {
    InstallInterruptHandlers();
    CLI::App app{"quadroll: render the four-piece roll transition with the plug-in module, as a video editor does.",
                 "quadroll"};
    app.set_version_flag("--version", "quadroll " QUADROLL_VERSION_STRING);
    app.require_subcommand(1);
    app.footer("Run 'quadroll COMMAND --help' for a command's options and examples.");

    std::function<int()> run;

    InfoOptions info;
    CLI::App* infoCmd = app.add_subcommand("info", "Print the effect's description: texts, words and styles");
    AddCommon(infoCmd, info.common, false);
    infoCmd->footer("Example:\n  quadroll info\n  quadroll info --plugin build/debug/bin/quadroll.so");
    infoCmd->callback([&] { run = [&] { return RunInfo(info); }; });

    RenderOptions render;
    CLI::App* renderCmd = app.add_subcommand("render", "Render the transition between two pictures");
    renderCmd->add_option("FROM", render.from, "Picture the transition starts from")->required();
    renderCmd->add_option("TO", render.to, "Picture the transition ends on")->required();
    renderCmd->add_option("-o,--output", render.output, "Output file or pattern (see below)")->required();
    renderCmd->add_option("--style", render.style, "horizontal (default) or vertical")
        ->check(CLI::IsMember({"horizontal", "vertical"}));
    renderCmd->add_flag("--reverse", render.reverse, "Play backwards, the pictures' roles exchanged");
    auto* framesOpt = renderCmd->add_option("--frames", render.frames, "Number of frames (2 to 100000)")
                          ->check(CLI::Range(2, 100000));
    auto* durationOpt = renderCmd->add_option("--duration", render.duration, "Length in seconds (default 2)")
                            ->check(kFinite)->check(CLI::Range(0.01, 3600.0));
    framesOpt->excludes(durationOpt);
    renderCmd->add_option("--fps", render.fps, "Frames per second (default 25)")
        ->check(kFinite)
        ->check(CLI::Range(1.0, 240.0));
    renderCmd->add_option("--size", render.size, "Output size WxH; both pictures are fitted to it");
    renderCmd->add_option("--rect", render.rect, "Roll only X,Y,W,H (pixels, from the top left)");
    auto* atOpt = renderCmd->add_option("--at", render.at, "Render one frame at progress P, 0 to 1")
                      ->check(kFinite)
                      ->check(CLI::Range(0.0, 1.0));
    atOpt->excludes(framesOpt)->excludes(durationOpt);
    renderCmd->add_option("--columns", render.columns, "Contact sheet: pictures per row")->check(CLI::Range(1, 100));
    renderCmd->add_flag("--force", render.force, "Start a job of more than 10 Gpixels");
    AddCommon(renderCmd, render.common, true);
    renderCmd->footer(kRenderExamples);
    renderCmd->callback([&] { run = [&] { return RunRender(render); }; });

    JoinOptions join;
    CLI::App* joinCmd = app.add_subcommand("join", "Join two video clips with the transition between them");
    joinCmd->add_option("ONE", join.one, "Clip (or picture) the output starts with")->required();
    joinCmd->add_option("TWO", join.two, "Clip (or picture) the output ends with")->required();
    joinCmd->add_option("-o,--output", join.output, "Output clip: .mp4, .mov, .mkv or .webm")->required();
    joinCmd->add_option("--duration", join.duration, "Seconds of the transition (default 1)")->check(kFinite);
    joinCmd->add_option("--style", join.style, "horizontal (default) or vertical")
        ->check(CLI::IsMember({"horizontal", "vertical"}));
    joinCmd->add_flag("--reverse", join.reverse, "Play backwards, the pictures' roles exchanged");
    joinCmd->add_option("--rect", join.rect, "Roll only X,Y,W,H (pixels, from the top left)");
    joinCmd->add_option("--size", join.size, "Output size WxH (default: ONE's)");
    joinCmd->add_option("--fps", join.fps, "Output frame rate, like 25 or 30000/1001 (default: ONE's)");
    joinCmd->add_option("--still", join.still, "Seconds a still picture lasts (default 2)")
        ->check(kFinite)
        ->check(CLI::Range(0.01, 3600.0));
    joinCmd->add_flag("--no-audio", join.no_audio, "Leave the sound out");
    joinCmd->add_flag("--allow-short", join.allow_short,
                      "A clip holding fewer frames than its header says (by more than 1 s and 2 %) is used as it is, "
                      "with a warning, instead of refused");
    joinCmd->add_flag("--lossless", join.lossless, "FFV1 and FLAC in .mkv: frames and samples kept exactly");
    joinCmd->add_option("--crf", join.crf, "Quality: lower is better (H.264 0-51, default 18; VP9 0-63, default 30)")
        ->check(CLI::Range(0, 63));
    joinCmd->add_option("--preset", join.preset, "H.264 speed preset (default medium)")
        ->check(CLI::IsMember({"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower",
                               "veryslow"}));
    joinCmd->add_flag("--timings", join.timings, "Print where the time went");
    AddCommon(joinCmd, join.common, true);
    joinCmd->footer(kJoinExamples);
    joinCmd->callback([&] { run = [&] { return RunJoin(join); }; });

    DemoOptions demo;
    CLI::App* demoCmd = app.add_subcommand("demo", "Render both styles on two built-in pictures");
    demoCmd->add_option("--output-dir", demo.output_dir, "Folder for the results (default out/demo)");
    demoCmd->add_option("--size", demo.size, "Picture size WxH (default 320x240)");
    demoCmd->add_flag("--reverse", demo.reverse, "Play backwards, the pictures' roles exchanged");
    demoCmd->add_option("--duration", demo.duration, "Seconds per style in the GIF (default 2)")
        ->check(kFinite)
        ->check(CLI::Range(0.1, 60.0));
    demoCmd->add_option("--fps", demo.fps, "Frames per second of the GIF (default 25)")
        ->check(kFinite)
        ->check(CLI::Range(1.0, 50.0));
    AddCommon(demoCmd, demo.common, true);
    demoCmd->footer(kDemoExamples);
    demoCmd->callback([&] { run = [&] { return RunDemo(demo); }; });

    std::string command = "quadroll";
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        for (CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-') {
            std::fprintf(stderr, "quadroll: error: unknown command '%s'; the commands are info, render, join and demo\n",
                         argv[1]);
            return kExitUsage;
        }
        if (!app.get_subcommands().empty()) {
            std::string dash = UnknownDashArgument(app.get_subcommands().front(), argc, argv);
            if (!dash.empty()) {
                std::fprintf(stderr,
                             "%s: error: '%s' is not an option; a file name that starts with '-' goes after -- "
                             "(see '%s --help')\n",
                             command.c_str(), dash.c_str(), command.c_str());
                return kExitUsage;
            }
        }
        std::fprintf(stderr, "%s: error: %s (see '%s --help')\n", command.c_str(), e.what(), command.c_str());
        return kExitUsage;
    }
    for (CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    try {
        return run();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: error: %s\n", command.c_str(), e.what());
        return kExitUsage;
    } catch (const Failure& e) {
        std::fprintf(stderr, "%s: error: %s\n", command.c_str(), e.what());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: error: out of memory\n", command.c_str());
        return kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s\n", command.c_str(), e.what());
        return kExitFailure;
    }
}
