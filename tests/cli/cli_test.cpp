// The quadroll program end to end: what it writes must be exactly what the
// module draws when a host calls it directly, and every bad request must end
// in its one-line message, its exit code and no output file.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/module_frame.h"
#include "tests/support/module_loader.h"

namespace fs = std::filesystem;
using cli_testing::FreshTestFolder;
using cli_testing::RunQuadroll;
using cli_testing::RunResult;

namespace {

// Top-down packed RGB, as picture files hold it.
struct Rgb {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // Compares both sizes and all bytes with no tolerance, so frames must match exactly.
    bool operator==(const Rgb&) const = default;
};

// Asks for three channels whatever the file holds, so an alpha channel is dropped and grey is
// spread over RGB. A file that does not decode records a test failure and gives an image without
// pixels, so the caller's comparison fails too and the test goes on.
Rgb Decode(const fs::path& path) {
    Rgb image;
    int channels = 0;
    uint8_t* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (data == nullptr) {
        ADD_FAILURE() << path << " does not decode: " << stbi_failure_reason();
        return image;
    }
    // The cast comes first so that the product is computed in size_t and not in int.
    image.pixels.assign(data, data + static_cast<size_t>(image.width) * image.height * 3);
    stbi_image_free(data);
    return image;
}

// Noise from a xorshift generator: the same seed gives the same picture, and neighbouring pixels
// have nothing in common, so a shift by one pixel or a swapped row shows up in a comparison. The
// state must not start at 0, where xorshift stays for good; the small seeds used here keep it far
// from that.
Rgb Pattern(int width, int height, int seed) {
    Rgb image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
    for (uint8_t& b : image.pixels) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        b = static_cast<uint8_t>(state >> 24);
    }
    return image;
}

// What the module draws for `from` and `to` handed over as the editor hands
// them, back as a top-down RGB picture; outside the rectangle the frame
// holds FROM.
Rgb DirectCall(const Rgb& from, const Rgb& to, uint32_t flags, uint8_t options, float progress, int rx, int ry,
               int rw, int rh) {
    // The layout comes from FROM alone, so TO must have the same size.
    const testing_support::TopDownLayout layout{from.width, from.height, 3, true};
    return Rgb{from.width, from.height,
               testing_support::ModuleFrame(from.pixels, to.pixels, layout, progress, flags, options, {rx, ry, rw, rh})};
}

// Gives each test its own folder holding from.png and to.bmp, two different 13x9 noise pictures,
// and keeps their pixels in from_ and to_. PNG and BMP lose nothing, so a decoded output can be
// compared byte for byte with these members or with DirectCall's result.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("quadroll-cli");
        // 13 pixels wide: 39 bytes of pixels, one byte of row padding.
        from_ = Pattern(13, 9, 1);
        to_ = Pattern(13, 9, 2);
        WritePng(from_, "from.png");
        WriteBmp(to_, "to.bmp");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // ASSERT_NE returns from this helper only, not from the calling test, and needs the helper to
    // return void.
    void WritePng(const Rgb& image, const std::string& name) {
        ASSERT_NE(stbi_write_png((dir_ / name).c_str(), image.width, image.height, 3, image.pixels.data(),
                                 image.width * 3),
                  0);
    }
    void WriteBmp(const Rgb& image, const std::string& name) {
        ASSERT_NE(stbi_write_bmp((dir_ / name).c_str(), image.width, image.height, 3, image.pixels.data()), 0);
    }
    // The temporary stream closes at the end of its statement, so a script is completely written
    // before it is made executable and run. The permissions replace the file's mode, leaving
    // access to the owner alone.
    void WriteFile(const std::string& name, const std::string& text, bool executable = false) {
        std::ofstream(dir_ / name) << text;
        if (executable) fs::permissions(dir_ / name, fs::perms::owner_all);
    }
    RunResult Run(const std::vector<std::string>& args) { return RunQuadroll(args, dir_); }

    // Files left in the scratch folder besides the inputs the test made.
    std::vector<std::string> Leftovers(const std::vector<std::string>& inputs) {
        // Walks subfolders too and lists the folders themselves, so a test that expects
        // seq/0000.png must also name seq. The order is whatever the directory gives; sort the
        // result before comparing it with a list of several names.
        std::vector<std::string> extra;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            std::string rel = fs::relative(entry.path(), dir_).string();
            if (std::find(inputs.begin(), inputs.end(), rel) == inputs.end()) extra.push_back(rel);
        }
        return extra;
    }

    fs::path dir_;
    Rgb from_, to_;
};

// One frame with --at, compared with the module called directly on the same
// pictures. The ends must also be the pictures themselves.
struct FrameCase {
    const char* name;
    // Added to the render command line. The fields below state the same request in the module's
    // own terms, so a change here needs the matching change there.
    std::vector<std::string> options;
    uint32_t flags;
    // Passed on as DirectCall's options byte: 0 or EFFECT_OPTION_REVERSE.
    uint8_t reverse;
    // Must be the number given to --at: the comparison is exact, so 0.45 on the command line has
    // to reach the module as 0.45f.
    float progress;
    int rx, ry, rw, rh;  // on screen, top-left origin
};

// Runs the program once per row and makes the same call in this process; the two frames must agree
// to the byte. This covers decoding, row order, padding and rectangle placement together, since a
// slip in one of them would move or change pixels.
TEST_F(CliTest, FramesAreWhatTheModuleDraws) {
    const FrameCase cases[] = {
        {"start", {"--at", "0"}, EFFECT_FLAG_HORIZONTAL, 0, 0.0f, 0, 0, 13, 9},
        {"end", {"--at", "1"}, EFFECT_FLAG_HORIZONTAL, 0, 1.0f, 0, 0, 13, 9},
        {"horizontal, first quarter", {"--at", "0.1"}, EFFECT_FLAG_HORIZONTAL, 0, 0.1f, 0, 0, 13, 9},
        {"horizontal, second quarter", {"--at", "0.3"}, EFFECT_FLAG_HORIZONTAL, 0, 0.3f, 0, 0, 13, 9},
        {"vertical, third quarter", {"--at", "0.6", "--style", "vertical"}, EFFECT_FLAG_VERTICAL, 0, 0.6f, 0, 0, 13, 9},
        {"vertical reversed", {"--at", "0.85", "--style", "vertical", "--reverse"}, EFFECT_FLAG_VERTICAL,
         EFFECT_OPTION_REVERSE, 0.85f, 0, 0, 13, 9},
        {"rectangle", {"--at", "0.45", "--rect", "2,1,9,6"}, EFFECT_FLAG_HORIZONTAL, 0, 0.45f, 2, 1, 9, 6},
        {"rectangle at the end", {"--at", "1", "--rect", "3,2,7,5", "--reverse"}, EFFECT_FLAG_HORIZONTAL,
         EFFECT_OPTION_REVERSE, 1.0f, 3, 2, 7, 5},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"render", "from.png", "to.bmp", "-o", "frame.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = Run(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        Rgb frame = Decode(dir_ / "frame.png");
        EXPECT_TRUE(frame == DirectCall(from_, to_, c.flags, c.reverse, c.progress, c.rx, c.ry, c.rw, c.rh));
        if (c.progress == 0.0f) {
            EXPECT_TRUE(frame == from_);
        }
        // A rectangle narrower than the picture keeps FROM around it even at progress 1, so the
        // last row, 7 wide, is not compared with TO.
        if (c.progress == 1.0f && c.rw == 13) {
            EXPECT_TRUE(frame == to_);
        }
        // All rows write the same name; removing the frame keeps a later row from passing on an
        // earlier row's picture.
        fs::remove(dir_ / "frame.png");
    }
}

// A sequence runs evenly from FROM to TO; frame k of n is at k / (n - 1).
TEST_F(CliTest, SequenceRunsEvenlyFromFromToTo) {
    fs::create_directories(dir_ / "seq");
    RunResult r = Run({"render", "from.png", "to.bmp", "-o", "seq/%04d.png", "--frames", "5", "--style", "vertical"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(Decode(dir_ / "seq/0000.png") == from_);
    // Five frames make four steps, so frame 1 is at 1/4 = 0.25 and frame 2 at 2/4 = 0.5. Both are
    // exact in a float, so rounding cannot spoil the comparison.
    EXPECT_TRUE(Decode(dir_ / "seq/0001.png") == DirectCall(from_, to_, EFFECT_FLAG_VERTICAL, 0, 0.25f, 0, 0, 13, 9));
    EXPECT_TRUE(Decode(dir_ / "seq/0002.png") == DirectCall(from_, to_, EFFECT_FLAG_VERTICAL, 0, 0.5f, 0, 0, 13, 9));
    EXPECT_TRUE(Decode(dir_ / "seq/0004.png") == to_);
    // The folder is listed beside its frames because Leftovers reports folders too; a temporary
    // left in either place would show here.
    EXPECT_EQ(Leftovers({"from.png", "to.bmp", "seq", "seq/0000.png", "seq/0001.png", "seq/0002.png",
                         "seq/0003.png", "seq/0004.png"}),
              std::vector<std::string>{});
}

// A sequence's own folder is made when missing, and only that folder: it
// goes again when the frames do not reach it, and a folder above it that
// is missing is an error, as for any output.
TEST_F(CliTest, SequenceMakesItsOwnFolderOnly) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        // Part of stderr; an empty string means that the text is not checked.
        const char* message;
        // What the run may add to the two inputs, in sorted order, folders included.
        std::vector<std::string> left;
    } cases[] = {
        {"fresh folder", {"-o", "fresh/%02d.png"}, 0, "", {"fresh", "fresh/00.png", "fresh/01.png", "fresh/02.png"}},
        {"failed run", {"-o", "gone/%02d.png", "--plugin", "nowhere.so"}, 1, "nowhere.so: plug-in module not found", {}},
        {"two folders missing", {"-o", "no/such/%02d.png"}, 1,
         "no/such/%02d.png: cannot write in folder no: no such folder", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"render", "from.png", "to.bmp", "--frames", "3", "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = Run(args);
        // EXPECT instead of ASSERT lets a failing row reach the cleanup below, so the next one
        // starts with the inputs alone.
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        if (*c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
        std::vector<std::string> left = Leftovers({"from.png", "to.bmp"});
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        // Removing "fresh" takes its frames along; remove_all then accepts the names that no
        // longer exist without an error.
        for (const std::string& name : left) fs::remove_all(dir_ / name);
    }
}

// --size fits both pictures, whatever their own sizes and formats.
TEST_F(CliTest, SizeFitsBothPictures) {
    // An upright picture against a wide one, and 10x6 has the shape of neither, so both need
    // fitting. JPEG changes pixel values, so this run checks the size alone.
    Rgb tall = Pattern(7, 15, 3);
    ASSERT_NE(stbi_write_jpg((dir_ / "tall.jpg").c_str(), tall.width, tall.height, 3, tall.pixels.data(), 90), 0);
    RunResult r = Run({"render", "from.png", "tall.jpg", "-o", "fit.png", "--at", "1", "--size", "10x6"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Rgb fit = Decode(dir_ / "fit.png");
    EXPECT_EQ(fit.width, 10);
    EXPECT_EQ(fit.height, 6);
    // The part kept is the middle: pictures in three bands (red, green, blue)
    // across their long side show only the green one, fitted to 10x6.
    const struct {
        // A centred 10:6 cut stays within the green band in both pictures. From 7x15 it is 7 * 6 /
        // 10 = 4.2 rows high, about rows 5.4 to 9.6 of a band covering 5 to 10. From 45x7 it is
        // about 11.7 columns wide, 16.7 to 28.3 of a band covering 15 to 30.
        const char* name;
        int width, height;
        bool across;  // bands run across the columns (a wide picture)
    } bands[] = {{"tall", 7, 15, false}, {"wide", 45, 7, true}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.name);
        Rgb picture{b.width, b.height, std::vector<uint8_t>(static_cast<size_t>(b.width) * b.height * 3)};
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                // Integer division makes three equal bands: with 15 rows, rows 0 to 4 give 0, 5 to
                // 9 give 1 and 10 to 14 give 2.
                const int band = b.across ? x * 3 / b.width : y * 3 / b.height;
                // The band number is also the channel to fill, so 0 is red, 1 green and 2 blue;
                // the other two bytes stay 0.
                picture.pixels[(static_cast<size_t>(y) * b.width + x) * 3 + static_cast<size_t>(band)] = 255;
            }
        // A stride of 0 tells stb that the rows are packed without gaps.
        ASSERT_NE(stbi_write_png((dir_ / "bands.png").c_str(), b.width, b.height, 3, picture.pixels.data(), 0), 0);
        // At progress 0 the frame is the fitted FROM, so the bands can be judged without any of TO
        // in view.
        r = Run({"render", "bands.png", "to.bmp", "-o", "middle.png", "--at", "0", "--size", "10x6"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const Rgb middle = Decode(dir_ / "middle.png");
        // The limits 16 and 240 leave room for small resampling differences while still rejecting
        // a visible share of red or blue. The number in the message is the pixel's index, counted
        // along the rows.
        for (size_t i = 0; i < middle.pixels.size(); i += 3)
            ASSERT_TRUE(middle.pixels[i] < 16 && middle.pixels[i + 1] > 240 && middle.pixels[i + 2] < 16) << i / 3;
        fs::remove(dir_ / "bands.png");
        fs::remove(dir_ / "middle.png");
    }
}

TEST_F(CliTest, ContactSheetAndGifDecode) {
    RunResult sheet = Run({"render", "from.png", "to.bmp", "-o", "roll.sheet.png", "--frames", "6"});
    ASSERT_EQ(sheet.exit_code, 0) << sheet.err;
    Rgb picture = Decode(dir_ / "roll.sheet.png");
    // Lower bounds only: the frames need 39x18 pixels, and anything the sheet puts around them may
    // add to that.
    EXPECT_GE(picture.width, 3 * 13);   // about square: 3 columns
    EXPECT_GE(picture.height, 2 * 9);   // and 2 rows

    // --progress: lines for a script reading stderr, which is no terminal here.
    RunResult gif = Run({"render", "from.png", "to.bmp", "-o", "roll.gif", "--frames", "6", "--quiet", "--progress"});
    ASSERT_EQ(gif.exit_code, 0) << gif.err;
    // The line must appear although --quiet is given as well, and it must reach the full count.
    EXPECT_NE(gif.err.find("encoding: 6/6 frames\n"), std::string::npos) << gif.err;
    std::ifstream in(dir_ / "roll.gif", std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int* delays = nullptr;
    int w = 0, h = 0, frames = 0, channels = 0;
    // Unlike stbi_load, this decodes the whole animation and reports the frame count. It also
    // allocates the delays, which need their own stbi_image_free below.
    uint8_t* data = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()), &delays, &w, &h, &frames,
                                              &channels, 3);
    ASSERT_NE(data, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(frames, 6);
    stbi_image_free(data);
    stbi_image_free(delays);
    EXPECT_EQ(Leftovers({"from.png", "to.bmp", "roll.sheet.png", "roll.gif"}), std::vector<std::string>{});
}

TEST_F(CliTest, DemoWritesSheetAndGif) {
    // The demo folder does not exist yet, so the command has to make it. No pictures are passed
    // either; the small size and 0.4 seconds at 10 frames a second keep the run short.
    RunResult r = Run({"demo", "--output-dir", "demo", "--size", "64x48", "--duration", "0.4", "--fps", "10"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("demo/contact-sheet.png"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("demo/transition.gif"), std::string::npos) << r.out;
    // Six frames side by side take 6 * 64 = 384 pixels, and the sheet must be wider than that.
    EXPECT_GT(Decode(dir_ / "demo/contact-sheet.png").width, 6 * 64);  // two styles of three columns
    int w = 0, h = 0, channels = 0;
    // Reads the header only, which is enough for the size.
    EXPECT_NE(stbi_info((dir_ / "demo/transition.gif").c_str(), &w, &h, &channels), 0);
    EXPECT_EQ(w, 64);
}

TEST_F(CliTest, InfoAndHelp) {
    RunResult info = Run({"info"});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    // Each text with its English beside it; the words only with --raw.
    for (const char* text : {"short name:  底片  \"film negative\"\n", "full name:   漸進-底片  \"gradual - film negative\"\n",
                             "description: Va 以四片依次捲出畫格。  \"Va: rolls the frame out in four pieces, one after another.\"\n",
                             "styles offered: horizontal, vertical"})
        EXPECT_NE(info.out.find(text), std::string::npos) << text << " missing from\n" << info.out;
    // The same word is expected in the --raw output below, so this shows that plain info holds it
    // back.
    EXPECT_EQ(info.out.find("0x00002400"), std::string::npos) << info.out;
    RunResult raw = Run({"info", "--raw"});
    ASSERT_EQ(raw.exit_code, 0) << raw.err;
    EXPECT_NE(raw.out.find("底片  \"film negative\"\n  bytes at 0, 6 of 25: e5 ba 95 e7 89 87\n"), std::string::npos)
        << raw.out;
    for (const char* word : {"byte 200: 0x00002400", "byte 264: 0x00000028"})
        EXPECT_NE(raw.out.find(word), std::string::npos) << word << " missing from\n" << raw.out;
    // Help must work without the arguments a command otherwise needs: render gets neither pictures
    // nor -o here and still exits with 0.
    for (const char* command : {"info", "render", "demo"}) {
        RunResult help = Run({command, "--help"});
        EXPECT_EQ(help.exit_code, 0) << command;
        EXPECT_NE(help.out.find("Example"), std::string::npos) << command << ":\n" << help.out;
    }
}

// Each bad request: its exit code, one line naming what is wrong, and no
// file left behind.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    // In these rows 2 goes with a command line that is wrong in itself or does not suit the
    // pictures, 1 with files, modules or an ffmpeg run that fail, and 3 with an ffmpeg that is not
    // there.
    int exit_code;
    // A part of the error line, so paths in front of it may vary with the scratch folder.
    const char* message;
};

TEST_F(CliTest, ErrorsNameTheProblemAndLeaveNothing) {
    // Serves twice, as a picture that does not decode and as a plug-in that does not load.
    WriteFile("garbage.png", "this is not a picture\n");
    // Reads all of its input before failing, so the program can deliver every frame and the error
    // comes from the exit code and the stderr text. The row using "false" covers the other course,
    // a child that quits without reading or saying anything.
    WriteFile("failing-ffmpeg", "#!/bin/sh\ncat >/dev/null\necho \"Unknown encoder 'libnothing'\" >&2\nexit 1\n", true);
    fs::create_directories(dir_ / "folder.png");
    const std::string missingFfmpeg = (dir_ / "no-such-ffmpeg").string();
    const std::string failingFfmpeg = (dir_ / "failing-ffmpeg").string();
    // The rectangle 10,0,4,9 ends at column 10 + 4 = 14 of a picture 13 wide, one too many, while
    // 0,0,0,9 fits but has no width. The rows share one folder and nearly all ask for an output
    // named out, so a file left by one would also show in those after it.
    const ErrorCase cases[] = {
        {"missing file", {"render", "nope.png", "to.bmp", "-o", "out.gif"}, 1, "nope.png: no such file"},
        {"folder as picture", {"render", "from.png", "folder.png", "-o", "out.gif"}, 1, "folder.png: is a folder"},
        {"undecodable", {"render", "garbage.png", "to.bmp", "-o", "out.gif"}, 1, "garbage.png: not a PNG, JPEG or BMP"},
        {"rect outside", {"render", "from.png", "to.bmp", "-o", "out.gif", "--rect", "10,0,4,9"}, 2,
         "--rect 10,0,4,9: the rectangle reaches outside the 13x9 picture"},
        {"rect empty", {"render", "from.png", "to.bmp", "-o", "out.gif", "--rect", "0,0,0,9"}, 2,
         "--rect 0,0,0,9: the rectangle is empty"},
        {"rect malformed", {"render", "from.png", "to.bmp", "-o", "out.gif", "--rect", "1,2,3"}, 2,
         "--rect: rectangle 1,2,3 is not X,Y,WIDTH,HEIGHT"},
        {"size zero", {"render", "from.png", "to.bmp", "-o", "out.gif", "--size", "0x9"}, 2, "--size: size 0x9 is empty"},
        {"size absurd", {"render", "from.png", "to.bmp", "-o", "out.gif", "--size", "90000x90000"}, 2,
         "--size: size 90000x90000 is too large"},
        {"ffmpeg missing", {"render", "from.png", "to.bmp", "-o", "out.gif", "--ffmpeg", missingFfmpeg}, 3,
         "no-such-ffmpeg: not found"},
        {"ffmpeg failing", {"render", "from.png", "to.bmp", "-o", "out.mp4", "--ffmpeg", failingFfmpeg}, 1,
         "failed while encoding out.mp4 (exit code 1: Unknown encoder 'libnothing')"},
        {"ffmpeg quitting", {"render", "from.png", "to.bmp", "-o", "out.webm", "--ffmpeg", "false"}, 1,
         "false: "},
        {"unknown output form", {"render", "from.png", "to.bmp", "-o", "out.tiff"}, 2, "-o out.tiff: unknown output form"},
        {"one png without --at", {"render", "from.png", "to.bmp", "-o", "out.png"}, 2, "-o out.png: one .png needs --at"},
        {"--at with a clip", {"render", "from.png", "to.bmp", "-o", "out.gif", "--at", "0.5"}, 2,
         "--at writes one picture"},
        {"progress beyond 1", {"render", "from.png", "to.bmp", "-o", "out.png", "--at", "1.5"}, 2, "--at"},
        {"one frame", {"render", "from.png", "to.bmp", "-o", "out.gif", "--frames", "1"}, 2, "--frames"},
        {"bad style", {"render", "from.png", "to.bmp", "-o", "out.gif", "--style", "diagonal"}, 2, "--style"},
        {"columns without a sheet", {"render", "from.png", "to.bmp", "-o", "out.gif", "--columns", "3"}, 2,
         "--columns: only a contact sheet"},
        {"missing TO", {"render", "from.png", "-o", "out.gif"}, 2, "TO is required"},
        {"module missing", {"render", "from.png", "to.bmp", "-o", "out.gif", "--plugin", "nowhere.so"}, 1,
         "nowhere.so: plug-in module not found"},
        {"unknown command", {"roll", "from.png"}, 2, "unknown command 'roll'"},
        {"not a module", {"info", "--plugin", "garbage.png"}, 1, "garbage.png: not a loadable plug-in module"},
    };
    // Must name everything made above as well as SetUp's two pictures; an input missing here would
    // be reported as a leftover in every row.
    const std::vector<std::string> inputs = {"garbage.png", "failing-ffmpeg", "folder.png", "from.png", "to.bmp"};
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Exactly one newline: no usage text after the message, and ffmpeg's own stderr appears
        // only inside the program's line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Errors belong on stderr, so a script reading stdout gets nothing from a failed run.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Leftovers(inputs), std::vector<std::string>{});
    }
}

}  // namespace
