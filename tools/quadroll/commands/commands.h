// commands.h - the four subcommands, each run on options that the command
// line (main.cpp) has already parsed and range-checked.
//
// Each Run* returns the exit code and reports by exceptions from
// cli_error.h: UsageError (2) or Failure (1). Results go to stdout, the
// progress bar to stderr.
#pragma once

#include <optional>
#include <string>

namespace quadroll_cli {

struct CommonOptions {
    std::string plugin;  // empty: the module beside the program
    std::string ffmpeg = "ffmpeg";
    int ffmpeg_timeout = 60;  // seconds
    bool quiet = false;
    bool progress = false;  // progress lines on stderr even without a terminal
};

struct InfoOptions {
    CommonOptions common;
};

struct RenderOptions {
    CommonOptions common;
    std::string from, to, output;
    std::string style = "horizontal";
    bool reverse = false;
    std::optional<int> frames;
    std::optional<double> duration;
    double fps = 25.0;
    std::string size;  // "WxH", empty: FROM's size
    std::string rect;  // "X,Y,W,H", empty: the whole picture
    std::optional<double> at;
    int columns = 0;  // 0: about square
    bool force = false;  // past kMaxJobPixels
};

struct DemoOptions {
    CommonOptions common;
    std::string output_dir = "out/demo";
    std::string size = "320x240";
    bool reverse = false;
    double duration = 2.0;  // per style
    double fps = 25.0;
};

struct JoinOptions {
    CommonOptions common;
    std::string one, two, output;
    double duration = 1.0;  // of the transition
    std::string style = "horizontal";
    bool reverse = false;
    std::string rect;  // "X,Y,W,H", empty: the whole picture
    std::string size;  // "WxH", empty: ONE's size
    std::string fps;   // "25", "30000/1001"; empty: ONE's rate
    double still = 2.0;
    bool no_audio = false;
    bool allow_short = false;  // a clip holding less than its header says: warn, use what it holds
    bool lossless = false;
    std::optional<int> crf;
    std::string preset = "medium";
    bool timings = false;
};

int RunInfo(const InfoOptions& options);
int RunRender(const RenderOptions& options);
int RunDemo(const DemoOptions& options);
int RunJoin(const JoinOptions& options);

}  // namespace quadroll_cli
