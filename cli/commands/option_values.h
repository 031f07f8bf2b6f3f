// option_values.h - the option values every command takes, parsed and
// checked by CLI11 while the command line is read, so a command's Run* only
// ever sees values inside their limits.
//
// Every refusal has one shape, naming the option, the value and the limit:
//   --duration: value 100000 is outside 0.01 to 3600 seconds
//   --fps: value 0 is outside 1 to 240 frames per second, like 25, 29.97 or 30000/1001
//   --size: size 641 is not WIDTHxHEIGHT, like 640x360
//   --rect: rectangle 1,2,3 is not X,Y,WIDTH,HEIGHT in pixels, like 0,0,320,240
// (CLI11 puts "OPTION: " in front of the text the checks below return.)
// Whether a rectangle fits its picture, or a size suits an output form, is
// known only later: CheckRect (transition.h), EvenSize (output_forms.h).
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/media/clip_probe.h"
#include "cli/module/transition.h"
#include "cli/pictures/picture.h"

namespace quadroll_cli {

// The checks behind the validators: "" when `text` is fine (and *out set),
// else the refusal's text without the option's name.
std::string SizeRefusal(const std::string& text, Size* out);
std::string RectRefusal(const std::string& text, Rect* out);
std::string RateRefusal(const std::string& text, double lo, double hi, Rate* out);
std::string NumberRefusal(const std::string& text, double lo, double hi, const std::string& unit);
// A colour as #RRGGBB or RRGGBB (hex), black or white.
std::string ColourRefusal(const std::string& text, uint8_t rgb[3]);

// Validators: a finite number from lo to hi ("seconds", "frames", ""), one
// of a list of words.
CLI::Validator Within(double lo, double hi, const std::string& unit);
CLI::Validator OneOf(const std::vector<std::string>& words);

// Options whose value lands in a type of ours.
CLI::Option* AddSizeOption(CLI::App* command, const std::string& name, std::optional<Size>* size,
                           const std::string& help);
CLI::Option* AddRectOption(CLI::App* command, const std::string& name, std::optional<Rect>* rect,
                           const std::string& help);
CLI::Option* AddRateOption(CLI::App* command, const std::string& name, std::optional<Rate>* rate, double lo,
                           double hi, const std::string& help);
// --pad-colour, checked by ColourRefusal, for --fit contain.
CLI::Option* AddPadColourOption(CLI::App* command, std::optional<std::string>* colour);

// What every command shares: --plugin; for the commands that encode,
// --ffmpeg, --ffmpeg-timeout and --quiet.
struct CommonOptions {
    std::string plugin;  // empty: the module beside the program
    std::string ffmpeg = "ffmpeg";
    int ffmpeg_timeout = 60;  // seconds
    bool quiet = false;
    bool progress = false;  // progress lines on stderr even without a terminal
    bool json = false;          // the result as one JSON line on stdout (run_report.h)
    bool no_overwrite = false;  // -n: an existing output is left alone, and the run ends at once
};
void AddCommonOptions(CLI::App* command, CommonOptions* common, bool encodes);
// --json and -n/--no-overwrite, for the commands a batch runs (render, join).
void AddBatchOptions(CLI::App* command, CommonOptions* common);
// The exit codes, as the help of those commands ends.
extern const char kExitCodesHelp[];

// --style, --reverse, --mirror and --easing, and --rect when given.
struct RollOptions {
    std::string style = "horizontal";
    bool reverse = false;
    std::string mirror = "none";
    std::string easing = "linear";
    std::optional<Rect> rect;
    TransitionSettings Settings() const;
};
void AddRollOptions(CLI::App* command, RollOptions* roll);

// The one line for a command line CLI11 refused: "quadroll render: error:
// ... (see 'quadroll render --help')", naming an unknown command, or a file
// name starting with '-' that belongs after --.
std::string ParseErrorMessage(CLI::App& app, const CLI::ParseError& error, int argc, char** argv);

}  // namespace quadroll_cli
