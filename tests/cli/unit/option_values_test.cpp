// The option values as the command line takes them: each check alone, and
// the message a refused value ends in, read through CLI11 as main reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands/commands.h"
#include "cli/commands/option_values.h"

namespace quadroll_cli {
namespace {

TEST(OptionValuesTest, SizesAndRectangles) {
    Size size;
    // An empty string means the text was accepted, and the parsed value is then in the second
    // argument.
    EXPECT_EQ(SizeRefusal("640x360", &size), "");
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(SizeRefusal("640X360", &size), "");
    Rect rect;
    EXPECT_EQ(RectRefusal("1,2,30,40", &rect), "");
    EXPECT_EQ(rect.x, 1);
    EXPECT_EQ(rect.height, 40);
    // In 0x9 the zero is a width, not the start of a hexadecimal number. The side 9999999999 does
    // not fit in 32 bits and must be reported as too large instead of wrapping to some other
    // value.
    const std::pair<const char*, const char*> sizes[] = {
        {"640", "size 640 is not WIDTHxHEIGHT, like 640x360"},
        {"x360", "size x360 is not WIDTHxHEIGHT"},
        {"640x-1", "size 640x-1 is not WIDTHxHEIGHT"},
        {"0x9", "size 0x9 is empty"},
        {"90000x90000", "size 90000x90000 is too large"},
        {"9999999999x1", "size 9999999999x1 is too large"},
    };
    for (const auto& [text, message] : sizes) {
        SCOPED_TRACE(text);
        EXPECT_NE(SizeRefusal(text, &size).find(message), std::string::npos) << SizeRefusal(text, &size);
    }
    // Too few and too many numbers, letters, a negative corner and an empty field all end in the
    // same message, compared here in full.
    for (const char* text : {"1,2,3", "1,2,3,4,5", "a,b,c,d", "-1,0,4,4", "1,,3,4"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RectRefusal(text, &rect), std::string("rectangle ") + text +
                                                " is not X,Y,WIDTH,HEIGHT in pixels, like 0,0,320,240");
    }
    EXPECT_NE(RectRefusal("0,0,99999,4", &rect).find("reaches outside every picture"), std::string::npos);
}

TEST(OptionValuesTest, RatesAndNumbers) {
    Rate rate;
    // Both ends of the range, 1 and 240, are themselves allowed.
    for (const char* text : {"25", "29.97", "30000/1001", "240", "1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RateRefusal(text, 1, 240, &rate), "");
    }
    // The loop left its last value, 1, in rate, so the fraction is read again before its text is
    // checked. It must stay a fraction and not become 29.97.
    EXPECT_EQ(RateRefusal("30000/1001", 1, 240, &rate), "");
    EXPECT_EQ(rate.Text(), "30000/1001");
    const char* outside = " is outside 1 to 240 frames per second, like 25, 29.97 or 30000/1001";
    EXPECT_EQ(RateRefusal("0", 1, 240, &rate), std::string("value 0") + outside);
    // A fraction is judged by its value: 1000/1 is 1000 frames per second.
    EXPECT_EQ(RateRefusal("1000/1", 1, 240, &rate), std::string("value 1000/1") + outside);
    // A search with rfind from position 0 can match only at the start, so this checks how the
    // message begins and leaves its ending open.
    EXPECT_EQ(RateRefusal("fast", 1, 240, &rate).rfind("value fast is not a frame rate; expected 1 to 240", 0), 0u);
    // Every ordered comparison with NaN is false, so a plain test for below or above the limits
    // would let it through.
    EXPECT_EQ(RateRefusal("nan", 1, 240, &rate).rfind("value nan is not a finite number", 0), 0u);

    EXPECT_EQ(NumberRefusal("1.5", 0.01, 3600, "seconds"), "");
    EXPECT_EQ(NumberRefusal("100000", 0.01, 3600, "seconds"), "value 100000 is outside 0.01 to 3600 seconds");
    EXPECT_EQ(NumberRefusal("0", 0.01, 3600, "seconds"), "value 0 is outside 0.01 to 3600 seconds");
    EXPECT_EQ(NumberRefusal("inf", 0.01, 3600, "seconds"), "value inf is not a finite number; expected 0.01 to 3600 seconds");
    // Trailing letters refuse the whole value; it is not read as 2. With no unit given, the
    // message ends right after the upper limit.
    EXPECT_EQ(NumberRefusal("2s", 0, 1, ""), "value 2s is not a number; expected 0 to 1");
}

// The whole command line of each command, as main parses it.
std::string Refusal(std::vector<std::string> args) {
    CLI::App app{"test", "quadroll"};
    app.require_subcommand(1);
    // This stays empty until a parsed command fills it in. It is tested at the end but not called,
    // so no command does its work here.
    CommandRun run;
    AddInfoCommand(app, &run);
    AddRenderCommand(app, &run);
    AddJoinCommand(app, &run);
    AddDemoCommand(app, &run);
    // The parser takes the first word as the program name, so it has to be put in front of the
    // real arguments.
    args.insert(args.begin(), "quadroll");
    std::vector<char*> argv;
    // The pointers lead into the strings held by args, so they are collected only after the
    // insert, which may move those strings, and args must not change afterwards.
    for (std::string& a : args) argv.push_back(a.data());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        return ParseErrorMessage(app, e, static_cast<int>(argv.size()), argv.data());
    }
    // A command line that parses but selects no work gives a text of its own, so it cannot pass
    // for an accepted one.
    return run ? "" : "nothing to run";
}

TEST(OptionValuesTest, EveryRefusalNamesTheOptionAndItsLimit) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"join", "a", "b", "-o", "c.mp4", "--duration", "100000"},
         "quadroll join: error: --duration: value 100000 is outside 0.01 to 3600 seconds (see 'quadroll join --help')"},
        {{"render", "a", "b", "-o", "c.gif", "--fps", "0"}, "--fps: value 0 is outside 1 to 240 frames per second"},
        {{"join", "a", "b", "-o", "c.mp4", "--fps", "241"}, "--fps: value 241 is outside 1 to 240 frames per second"},
        {{"demo", "--fps", "60"}, "--fps: value 60 is outside 1 to 50 frames per second"},
        {{"render", "a", "b", "-o", "c.gif", "--size", "64"}, "--size: size 64 is not WIDTHxHEIGHT"},
        {{"join", "a", "b", "-o", "c.mp4", "--rect", "1,2"}, "--rect: rectangle 1,2 is not X,Y,WIDTH,HEIGHT"},
        {{"render", "a", "b", "-o", "c.gif", "--style", "diagonal"}, "--style: value diagonal is not horizontal or vertical"},
        {{"render", "a", "b", "-o", "c.gif", "--frames", "1"}, "--frames: value 1 is outside 2 to 100000 frames"},
        {{"join", "a", "b", "-o", "c.mp4", "--crf", "64"}, "--crf: value 64 is outside 0 to 63"},
        {{"render", "a", "b", "-o", "c.gif", "--ffmpeg-timeout", "0"}, "--ffmpeg-timeout: value 0 is outside 1 to 3600 seconds"},
        {{"render", "-a.png", "b", "-o", "c.gif"}, "'-a.png' is not an option; a file name that starts with '-' goes after --"},
        {{"roll"}, "quadroll: error: unknown command 'roll'; the commands are info, render, join and demo"},
    };
    // Limits belong to the command as well as the option: 60 frames per second is too many for
    // demo, which stops at 50, while join goes up to 240. The --crf row checks the general range
    // of 0 to 63.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const std::string message = Refusal(c.args);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Nothing is run, so a and b are mere names here. An empty result shows both that parsing
    // succeeded and that a command was set to run.
    for (const std::vector<std::string>& fine :
         {std::vector<std::string>{"render", "a", "b", "-o", "c.mp4", "--fps", "30000/1001", "--size", "640x360"},
          std::vector<std::string>{"join", "a", "b", "-o", "c.gif", "--fps", "29.97", "--rect", "0,0,2,2"},
          std::vector<std::string>{"info", "--raw"}}) {
        EXPECT_EQ(Refusal(fine), "");
    }
}

}  // namespace
}  // namespace quadroll_cli
