// quadroll demo: both styles on the two built-in pictures.
#include <chrono>
#include <memory>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cli/plumbing/cli_error.h"
#include "cli/commands/commands.h"
#include "cli/pictures/contact_sheet.h"
#include "common/demo_pictures.h"
#include "cli/commands/frame_outputs.h"
#include "cli/pictures/image_file.h"
#include "cli/plumbing/output_file.h"
#include "cli/module/plugin_module.h"
#include "cli/module/transition.h"

namespace quadroll_cli {

namespace {

// Nine cells per style: the ends and every eighth of the way, so each
// quarter is caught half rolled.
constexpr int32_t kSheetCells = 9;
// Divides kSheetCells evenly, so each style's nine cells fill whole rows of three.
constexpr int32_t kSheetColumns = 3;
// The clip rests on each end picture this long, so the eye can settle.
constexpr double kHoldSeconds = 0.5;

// Still frames at 0, the roll, then still frames at 1. EvenProgress already starts at 0 and ends
// at 1, so each end picture shows for hold + 1 frames: with moving 50 and hold 13 the run is 76
// frames, the first 14 of them at 0 and the last 14 at 1.
std::vector<float> ClipProgress(int32_t moving, int32_t hold) {
    std::vector<float> progress(static_cast<size_t>(hold), 0.0f);
    for (float p : EvenProgress(moving)) progress.push_back(p);
    progress.insert(progress.end(), static_cast<size_t>(hold), 1.0f);
    return progress;
}

const char* kDemoExamples = R"(Examples:
  quadroll demo
  quadroll demo --output-dir /tmp/roll --size 640x480 --reverse

Writes, in the output folder (made when missing): contact-sheet.png (both
styles, progress 0 to 1 in eighths), transition.gif (horizontal, then
vertical), and the two built-in pictures from.png and to.png, ready for
'quadroll render'.)";

}  // namespace

// The parser writes into the options after this function has returned, so they live in a
// shared_ptr that the callback and the stored run both hold.
void AddDemoCommand(CLI::App& app, CommandRun* run) {
    auto o = std::make_shared<DemoOptions>();
    CLI::App* command = app.add_subcommand("demo", "Render both styles on two built-in pictures");
    command->add_option("--output-dir", o->output_dir, "Folder for the results (default out/demo)");
    AddSizeOption(command, "--size", &o->size, "Picture size WxH, at least 16x16 (default 320x240)");
    command->add_flag("--reverse", o->reverse, "Play backwards, the pictures' roles exchanged");
    command->add_option("--duration", o->duration, "Seconds per style in the GIF (default 2)")
        ->check(Within(0.1, 60, "seconds"));
    AddRateOption(command, "--fps", &o->fps, 1, 50, "Frames per second of the GIF (default 25)");
    AddCommonOptions(command, &o->common, true);
    command->footer(kDemoExamples);
    // Parsing only stores the run in *run; nothing is drawn until the caller invokes it, so run
    // must still point at a live object when the line is parsed.
    command->callback([o, run] { *run = [o] { return RunDemo(*o); }; });
}

// Settles sizes and frame counts first, so a bad option fails before the module is loaded or a
// folder made. Then it draws everything into a staging folder, commits the four files together,
// and only then prints their paths.
int RunDemo(const DemoOptions& o) {
    const auto start = std::chrono::steady_clock::now();
    const Size size = o.size.value_or(Size{320, 240});
    if (size.width < 16 || size.height < 16)
        throw UsageError("--size: size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                         " is below the demo's 16x16");
    const Rate rate = o.fps.value_or(Rate{25, 1});
    const double fps = rate.value();
    // Rounded and tested as a double, before the cast to int32_t. The default 2 s at 25 fps gives
    // 50; 0.1 s at 1 fps rounds to 0 and is refused, since a roll needs a first and a last frame.
    // Written as a negated range, the test refuses NaN too.
    const double moving = std::round(o.duration * fps);
    if (!(moving >= 2 && moving <= 10000))
        throw UsageError("--duration/--fps: gives " + std::to_string(moving) + " frames per style; need 2 to 10000");
    const int32_t movingFrames = static_cast<int32_t>(moving);
    // lround takes halves away from zero: 12.5 becomes 13 at 25 fps, and 0.5 becomes 1 at 1 fps,
    // so the slowest rate still gets a rest frame.
    const int32_t hold = static_cast<int32_t>(std::lround(kHoldSeconds * fps));

    PluginModule module(o.common.plugin.empty() ? DefaultModulePath() : o.common.plugin);
    const Image from = DemoFrom(size.width, size.height);
    const Image to = DemoTo(size.width, size.height);

    TransitionSettings horizontal, vertical;
    horizontal.reverse = vertical.reverse = o.reverse;
    vertical.style = Style::kVertical;
    // Each FrameRun below borrows a pointer to one of these, and both are built on the module, so
    // the module is declared first and goes last.
    Transition rollH(module, from, to, horizontal);
    Transition rollV(module, from, to, vertical);

    namespace fs = std::filesystem;
    const fs::path dir(o.output_dir);
    // The final paths, used for the commit and the printed list; inside the staging folder the
    // files go by their bare names.
    const std::string fromPath = (dir / "from.png").string(), toPath = (dir / "to.png").string();
    const std::string sheetPath = (dir / "contact-sheet.png").string();
    const std::string gifPath = (dir / "transition.gif").string();

    // The demo's own folder is made when missing, and goes again on a failure.
    CreatedFolders folder;
    // Declared before the staging folder, so on an exception the staging folder is destroyed first
    // and this one is left to remove a folder that no longer holds it.
    folder.Make(o.output_dir, o.output_dir);
    // All four files or none: they are made in one hidden folder beside
    // them (the clip checked there too) and put in place together.
    TemporaryFolder staging(sheetPath);
    staging.WriteFile("from.png", EncodePng(from, fromPath));
    staging.WriteFile("to.png", EncodePng(to, toPath));
    std::vector<SheetBlock> blocks = {
        RenderSheetBlock(FrameRun{&rollH, EvenProgress(kSheetCells)}, "horizontal"),
        RenderSheetBlock(FrameRun{&rollV, EvenProgress(kSheetCells)}, "vertical")};
    staging.WriteFile("contact-sheet.png", EncodePng(ComposeSheet(blocks, kSheetColumns), sheetPath));
    // One clip from two runs, horizontal then vertical, each with its own rests: 2 x 76 = 152
    // frames at the defaults. The -1 means no quality was asked for, as in RunJoin.
    WriteVideo({FrameRun{&rollH, ClipProgress(movingFrames, hold)}, FrameRun{&rollV, ClipProgress(movingFrames, hold)}},
               staging.FilePath("transition.gif"), ChooseEncoding(gifPath, false, -1, "medium"),
               EncodeSettings{o.common.ffmpeg, rate.Text(), o.common.quiet, std::chrono::seconds(o.common.ffmpeg_timeout),
                              o.common.progress});
    staging.CommitFiles({{"contact-sheet.png", sheetPath},
                         {"transition.gif", gifPath},
                         {"from.png", fromPath},
                         {"to.png", toPath}});
    // Reached only once the commit has returned; an exception before this leaves the folder marked
    // for removal.
    folder.Keep();

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The paths are the command's result and go to stdout even with --quiet, which silences only
    // the timing note on stderr.
    std::printf("%s\n%s\n%s\n%s\n", sheetPath.c_str(), gifPath.c_str(), fromPath.c_str(), toPath.c_str());
    if (!o.common.quiet) std::fprintf(stderr, "demo rendered in %.2f s\n", seconds);
    return 0;
}

}  // namespace quadroll_cli
