// commands.h - the four subcommands. Each registers itself and its options
// on the program's command line (Add*Command, beside its Run* in its own
// file), so that main.cpp only dispatches.
//
// The options are parsed and range-checked as the line is read
// (option_values.h); when the line names the command, *run is set to run
// it on them. A run returns the exit code and reports by exceptions from
// cli_error.h: UsageError (2) or Failure (1). Results go to stdout, the
// progress bar and notes to stderr.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>

#include "cli/commands/option_values.h"

namespace quadroll_cli {

using CommandRun = std::function<int()>;

struct InfoOptions {
    CommonOptions common;
    bool raw = false;  // the texts' bytes too
};

struct RenderOptions {
    CommonOptions common;
    std::string from, to, output;
    RollOptions roll;
    std::optional<int> frames;
    std::optional<double> duration;
    std::optional<Rate> fps;    // default 25
    std::optional<Size> size;   // default: FROM's
    std::optional<double> at;
    int columns = 0;  // 0: about square
    bool force = false;  // past kMaxJobPixels
    std::string fit = "cover";  // or "contain"
    std::optional<std::string> pad_colour;  // contain: what fills the rest (default black)
    bool alpha = false;  // keep the pictures' alpha in the output
};

struct DemoOptions {
    CommonOptions common;
    std::string output_dir = "out/demo";
    std::optional<Size> size;  // default 320x240
    bool reverse = false;
    double duration = 2.0;  // per style
    std::optional<Rate> fps;  // default 25
};

struct JoinOptions {
    CommonOptions common;
    std::string one, two, output;
    double duration = 1.0;  // of the transition
    RollOptions roll;
    std::optional<Size> size;  // default: ONE's
    std::optional<Rate> fps;   // default: ONE's
    bool keep_sar = false;     // ONE's stored size and pixel shape instead of square pixels
    bool deinterlace = false;  // progressive output even from interlaced clips
    double still = 2.0;
    bool no_audio = false;
    bool allow_short = false;  // a clip holding less than its header says: warn, use what it holds
    bool lossless = false;
    std::optional<int> crf;
    std::string preset = "medium";
    bool timings = false;
    // --copy: copy what is not rolled, or say why not; --no-copy: encode
    // every frame; neither: copy when the clips allow it and no encoder
    // setting (--crf, --preset) was given.
    bool copy = false, no_copy = false;
    bool plan = false;  // --plan: say what would be copied and encoded, make nothing
    bool preset_given = false;
    std::string fit = "cover";  // or "contain": TWO fitted inside and padded
    std::optional<std::string> pad_colour;
    bool alpha = false;  // the clips' alpha kept: .webm VP9 yuva420p, .mov ProRes 4444
};

void AddInfoCommand(CLI::App& app, CommandRun* run);
void AddRenderCommand(CLI::App& app, CommandRun* run);
void AddJoinCommand(CLI::App& app, CommandRun* run);
void AddDemoCommand(CLI::App& app, CommandRun* run);

int RunInfo(const InfoOptions& options);
int RunRender(const RenderOptions& options);
int RunDemo(const DemoOptions& options);
int RunJoin(const JoinOptions& options);

}  // namespace quadroll_cli
