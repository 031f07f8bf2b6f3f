/*
 * Turns the text of command-line options into sizes, rectangles, rates, numbers and colours, and
 * registers those options on CLI11 commands. The refusal functions do the parsing and the Add
 * functions hang them on options as validators, so one set of rules serves both the check and the
 * stored value. Options write straight into structs the caller owns, which must live until parsing
 * is over. Settings then turns the checked words into transition settings, and ParseErrorMessage
 * words the line for a command line that CLI11 turned down.
 */
#include "cli/commands/option_values.h"

#include <cmath>
#include <cstdlib>

#include "common/picture_limits.h"
#include "cli/plumbing/number_text.h"

namespace quadroll_cli {

namespace {

// Splits `text` at `separator` into exactly `count` runs of 1 to 9 digits,
// so every value fits an int32 before any range check looks at it.
// *too_long reports a run of more than 9 digits.
bool Numbers(const std::string& text, char separator, size_t count, int64_t* values, bool* too_long) {
    // For "640x360" the first run ends at the x (index 3) and the last one at the end of the text.
    // An extra separator therefore lands in the last run, where the digit test refuses it: "1x2x3"
    // fails on "2x3". A missing separator gives npos and an empty run gives end == start, so both
    // fail too.
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t end = i + 1 < count ? text.find(separator, start) : text.size();
        if (end == std::string::npos || end == start) return false;
        for (size_t k = start; k < end; ++k)
            if (text[k] < '0' || text[k] > '9') return false;
        // The loop goes on after a long run, so a malformed rest still counts as malformed:
        // "1234567890x" gives false, not "too large". The flag is set here and never cleared, so
        // callers start it at false.
        if (end - start > 9) {
            *too_long = true;
            values[i] = 0;
        } else {
            values[i] = std::stoll(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return true;
}

std::string Range(double lo, double hi, const std::string& unit) {
    return FormatNumber(lo) + " to " + FormatNumber(hi) + (unit.empty() ? "" : " " + unit);
}

// True when strtod consumes the whole text, so "2.5s" and "" fail. It also reads "inf" and "nan",
// and overflows "1e999" to infinity; these pass here, which is why callers test std::isfinite
// themselves.
bool ParseFinite(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

const char* kRateExamples = ", like 25, 29.97 or 30000/1001";

// An argument before "--" that starts with '-' but is no option of
// `command`: most likely a file name, which CLI11 would misreport.
std::string UnknownDashArgument(CLI::App* command, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") break;
        // Skips a lone "-" and what looks like a negative number, such as -5 or -.5.
        if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.') continue;
        // Cuts "--fps=30" to "--fps" for the lookup; the whole argument is what gets returned.
        std::string name = arg.substr(0, arg.find('='));
        if (name.rfind("--", 0) != 0) name = name.substr(0, 2);  // -oFILE, -q
        if (command->get_option_no_throw(name) == nullptr && name != "-h" && name != "--help") return arg;
    }
    return {};
}

}  // namespace

// The text is parsed from a copy with X lowered, so 640X360 works while a refusal quotes what was
// typed.
std::string SizeRefusal(const std::string& text, Size* out) {
    std::string lower = text;
    for (char& c : lower)
        if (c == 'X') c = 'x';
    int64_t v[2];
    bool tooLong = false;
    if (!Numbers(lower, 'x', 2, v, &tooLong)) return "size " + text + " is not WIDTHxHEIGHT, like 640x360";
    // Must come before SizeProblem: a run of ten digits left 0 in v, which would otherwise be
    // judged as a side of 0.
    if (tooLong) return "size " + text + " is too large";
    std::string problem = SizeProblem(v[0], v[1]);
    if (!problem.empty()) return problem;
    *out = Size{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])};
    return {};
}

std::string RectRefusal(const std::string& text, Rect* out) {
    int64_t v[4];
    bool tooLong = false;
    if (!Numbers(text, ',', 4, v, &tooLong))
        return "rectangle " + text + " is not X,Y,WIDTH,HEIGHT in pixels, like 0,0,320,240";
    // Each number is held to kMaxSide by itself; X plus WIDTH is not added up, since the picture's
    // size is not known yet. A minus sign has already failed in Numbers, which takes digits only.
    for (int64_t x : v)
        if (x > kMaxSide) tooLong = true;
    if (tooLong) return "rectangle " + text + " reaches outside every picture (at most " + std::to_string(kMaxSide) +
                        " pixels a side)";
    *out = Rect{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                static_cast<int32_t>(v[3])};
    return {};
}

std::string RateRefusal(const std::string& text, double lo, double hi, Rate* out) {
    double number = 0;
    // Infinity and NaN are named before ParseRate sees them. A fraction such as 30000/1001 stops
    // strtod at the slash, so it passes this test by.
    if (ParseFinite(text, &number) && !std::isfinite(number))
        return "value " + text + " is not a finite number; expected " + Range(lo, hi, "frames per second");
    const Rate rate = ParseRate(text);
    // A known rate is compared by value, 30000/1001 as about 29.97. Text that ParseRate leaves
    // unknown but that still reads as a plain number is reported as outside the range; what is
    // left, such as a word, falls through to "not a frame rate".
    const bool outside = rate.known() ? rate.value() < lo || rate.value() > hi : ParseFinite(text, &number);
    if (outside) return "value " + text + " is outside " + Range(lo, hi, "frames per second") + kRateExamples;
    if (!rate.known()) return "value " + text + " is not a frame rate; expected " + Range(lo, hi, "frames per second") + kRateExamples;
    *out = rate;
    return {};
}

std::string NumberRefusal(const std::string& text, double lo, double hi, const std::string& unit) {
    double value = 0;
    if (!ParseFinite(text, &value)) return "value " + text + " is not a number; expected " + Range(lo, hi, unit);
    // CLI11's own ranges let NaN through: every comparison with it is false.
    if (!std::isfinite(value)) return "value " + text + " is not a finite number; expected " + Range(lo, hi, unit);
    if (value < lo || value > hi) return "value " + text + " is outside " + Range(lo, hi, unit);
    return {};
}

// The lambda copies lo, hi and unit, because the validator is used after this call has returned.
// CLI11 takes an empty string as a pass and shows the second argument as a description in the
// help.
CLI::Validator Within(double lo, double hi, const std::string& unit) {
    return CLI::Validator([=](std::string& text) { return NumberRefusal(text, lo, hi, unit); }, Range(lo, hi, unit));
}

CLI::Validator OneOf(const std::vector<std::string>& words) {
    std::string list;
    // Nothing goes before the first word, " or " before the last and a comma before the others, so
    // the easings read "linear, in, out or in-out".
    for (size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return CLI::Validator(
        [=](std::string& text) {
            for (const std::string& w : words)
                if (text == w) return std::string();
            return "value " + text + " is not " + list;
        },
        list);
}

namespace {

// An option whose text `check` turns into a T, refusing it with its message.
template <typename T, typename Check>
CLI::Option* AddCheckedOption(CLI::App* command, const std::string& name, std::optional<T>* value,
                              const std::string& help, const std::string& form, Check check) {
    // The check runs twice on the same text: first as the validator, into a T that is thrown away,
    // then in the callback, into the emplaced optional. The callback can drop the returned message
    // because CLI11 validates before it calls back. An option that is not given leaves the
    // optional as it was.
    return command
        ->add_option_function<std::string>(
            name, [value, check](const std::string& text) { check(text, &value->emplace()); }, help)
        ->check(CLI::Validator([check](std::string& text) { T parsed; return check(text, &parsed); }, form));
}

}  // namespace

CLI::Option* AddSizeOption(CLI::App* command, const std::string& name, std::optional<Size>* size,
                           const std::string& help) {
    return AddCheckedOption(command, name, size, help, "WxH", SizeRefusal);
}

CLI::Option* AddRectOption(CLI::App* command, const std::string& name, std::optional<Rect>* rect,
                           const std::string& help) {
    return AddCheckedOption(command, name, rect, help, "X,Y,W,H", RectRefusal);
}

CLI::Option* AddRateOption(CLI::App* command, const std::string& name, std::optional<Rate>* rate, double lo,
                           double hi, const std::string& help) {
    return AddCheckedOption(command, name, rate, help, "RATE",
                            [lo, hi](const std::string& text, Rate* out) { return RateRefusal(text, lo, hi, out); });
}

void AddCommonOptions(CLI::App* command, CommonOptions* common, bool encodes) {
    command->add_option("--plugin", common->plugin,
                        "Plug-in module to load (default: quadroll.so beside this program, then in the installed "
                        "module folder)");
    if (!encodes) return;
    command->add_option("--ffmpeg", common->ffmpeg, "ffmpeg program for video (default: ffmpeg on PATH; ffprobe beside it)");
    command->add_option("--ffmpeg-timeout", common->ffmpeg_timeout,
                        "Seconds ffmpeg may go without taking a frame (or, after the last, writing) and without "
                        "using CPU before it is stopped; time stopped (Ctrl-Z) does not count (default 60)")
        ->check(Within(1, 3600, "seconds"));
    command->add_flag("-q,--quiet", common->quiet, "No progress bar, no notes");
    command->add_flag("--progress", common->progress,
                      "Progress as lines on stderr (frames done of frames planned), also without a terminal");
}

CLI::Option* AddPadColourOption(CLI::App* command, std::optional<std::string>* colour) {
    return command
        ->add_option("--pad-colour", *colour, "With --fit contain: the padding's colour, #RRGGBB, black or white (default black)")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Scratch space, just to validate: the option keeps the text, and RunRender parses
                // it again when it needs the bytes.
                uint8_t rgb[3];
                return ColourRefusal(text, rgb);
            },
            "COLOUR"));
}

// On a refusal rgb may already be partly written: "#20zz20" sets rgb[0] to 32 before the z is met.
// Use it only when the result is empty.
std::string ColourRefusal(const std::string& text, uint8_t rgb[3]) {
    const std::string refusal = "colour " + text + " is not #RRGGBB, black or white, like #202020";
    if (text == "black" || text == "white") {
        rgb[0] = rgb[1] = rgb[2] = text == "black" ? 0 : 255;
        return std::string();
    }
    // The # is optional. The length test that follows keeps the index 2 * i + k, at most 5, inside
    // the string.
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6) return refusal;
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = hex[static_cast<size_t>(2 * i + k)];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return refusal;
            // The high digit comes first: "2a" gives 2, then 2 * 16 + 10 = 42.
            value = value * 16 + digit;
        }
        rgb[i] = static_cast<uint8_t>(value);
    }
    return std::string();
}

// The header's extern declaration gives this const array external linkage; without it the array
// would be private to this file. The text opens with a line break because it is appended straight
// after a command's examples.
const char kExitCodesHelp[] = R"(
Exit codes: 0 done (also when -n finds the output there), 1 the input or request
cannot work, 2 usage error, 3 the environment failed (disk full, out of memory,
ffmpeg missing or killed): the same command may succeed elsewhere.)";

void AddBatchOptions(CLI::App* command, CommonOptions* common) {
    command->add_flag("--json", common->json,
                      "When done, one JSON line on stdout instead of the output's name: status, exit_code, output, "
                      "frames, encoded_frames, copied_frames, seconds, reason");
    command->add_flag("-n,--no-overwrite", common->no_overwrite,
                      "Leave an existing output alone and end at once, successfully (reruns of a batch skip "
                      "what is done)");
}

TransitionSettings RollOptions::Settings() const {
    TransitionSettings settings;
    settings.style = style == "vertical" ? Style::kVertical : Style::kHorizontal;
    settings.reverse = reverse;
    // The parser let only the names through.
    settings.mirror = quadroll::MirrorNamed(mirror).value_or(quadroll::Mirror::kNone);
    settings.easing = quadroll::EasingNamed(easing).value_or(quadroll::Easing::kLinear);
    // Without --rect, whole_picture keeps its default; RunRender reads the flag to decide whether
    // the rectangle must be checked against the picture.
    if (rect) {
        settings.whole_picture = false;
        settings.rect = *rect;
    }
    return settings;
}

// The words allowed here must be ones MirrorNamed and EasingNamed know: for an unknown name
// Settings falls back to no mirror and linear easing without an error.
void AddRollOptions(CLI::App* command, RollOptions* roll) {
    command->add_option("--style", roll->style, "horizontal (default) or vertical")
        ->check(OneOf({"horizontal", "vertical"}));
    command->add_flag("--reverse", roll->reverse, "Play backwards, the pictures' roles exchanged");
    command->add_option("--mirror", roll->mirror,
                        "none (default), horizontal, vertical or both: the roll mirrored, so it starts from "
                        "another corner")
        ->check(OneOf({"none", "horizontal", "vertical", "both"}));
    command->add_option("--easing", roll->easing,
                        "linear (default), in, out or in-out: frame i of n is drawn at progress e(i/(n-1)), "
                        "e(t) = t, t*t, t*(2-t) or t*t*(3-2t)")
        ->check(OneOf({"linear", "in", "out", "in-out"}));
    AddRectOption(command, "--rect", &roll->rect, "Roll only X,Y,W,H (pixels, from the top left)");
}

std::string ParseErrorMessage(CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
    std::string command = "quadroll";
    for (CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    // No subcommand was recognised and the first argument is no option, so it is taken for a
    // mistyped command, like "rendr".
    if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-')
        return std::string("quadroll: error: unknown command '") + argv[1] +
               "'; the commands are info, render, join and demo";
    const std::string help = " (see '" + command + " --help')";
    if (!app.get_subcommands().empty()) {
        // Looked for before CLI11's own text is used, so a stray dash argument wins over whatever
        // error CLI11 raised.
        std::string dash = UnknownDashArgument(app.get_subcommands().front(), argc, argv);
        if (!dash.empty())
            return command + ": error: '" + dash + "' is not an option; a file name that starts with '-' goes after --" +
                   help;
    }
    return command + ": error: " + error.what() + help;
}

}  // namespace quadroll_cli
