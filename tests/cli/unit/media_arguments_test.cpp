// The output forms, the colour each output says it has, and the ffmpeg
// command lines built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/media/ffmpeg_arguments.h"
#include "cli/commands/frame_outputs.h"
#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {
namespace {

// The value after `option` in `args`, "" when the option is missing.
std::string After(const std::vector<std::string>& args, const std::string& option) {
    // The search stops at the first match. An option given once for the input and again for the
    // output, as -f is in the encoder's command line, therefore yields the input's value.
    auto it = std::find(args.begin(), args.end(), option);
    // The end test comes first, so it + 1 is not formed from a missing option. An option that is
    // the last word also gives "", so an expected "" means there is no value to read, not that the
    // option is absent.
    return it == args.end() || it + 1 == args.end() ? std::string() : *(it + 1);
}

// Words are compared whole: a path inside a longer filter string does not count as present.
bool Has(const std::vector<std::string>& args, const std::string& word) {
    return std::find(args.begin(), args.end(), word) != args.end();
}

TEST(OutputFormsTest, RenderAndJoinShareEveryForm) {
    EXPECT_EQ(OutputExtensions(), ".gif, .mp4, .mov, .mkv or .webm");
    // The loop must bind by reference. The checks below compare addresses, so a copied row would
    // fail even with equal contents, and OutputForms has to hand out the same lasting rows that
    // ClassifyOutput and ChooseEncoding point into.
    for (const OutputFormat& form : OutputForms()) {
        SCOPED_TRACE(form.extension);
        const OutputFormat* video = nullptr;
        EXPECT_EQ(ClassifyOutput("clip" + form.extension, false, &video), OutputForm::kVideo);
        EXPECT_EQ(video, &form);
        // A crf of -1 stands for no --crf given, which every form accepts. A real number is
        // refused for GIF and for lossless output, as the cases further down show.
        EXPECT_EQ(ChooseEncoding("clip" + form.extension, false, -1, "medium").format, &form);
    }
}

TEST(OutputFormsTest, ClassifyOutputByName) {
    const OutputFormat* video = nullptr;
    EXPECT_EQ(ClassifyOutput("a.sheet.png", false, &video), OutputForm::kSheet);
    EXPECT_EQ(ClassifyOutput("frames/%04d.png", false, &video), OutputForm::kSequence);
    EXPECT_EQ(ClassifyOutput("one.png", true, &video), OutputForm::kSinglePng);
    // The flag says that a single picture is asked for, and it decides some names both ways:
    // one.png is fine with it while a.png is refused without it, and a.gif and a.sheet.png are
    // refused with it. The number pattern may stand only once, in the file name and not in a
    // folder, and not on a video form.
    const std::pair<const char*, bool> refused[] = {{"a.tiff", false},      {"a.png", false},     {"a%d%d.png", false},
                                                    {"f%d/a.png", false},   {"a%04d.gif", false}, {"a.gif", true},
                                                    {"a.sheet.png", true}};
    for (const auto& [name, single] : refused) {
        SCOPED_TRACE(name);
        EXPECT_THROW(ClassifyOutput(name, single, &video), UsageError);
    }
    // The pattern's width pads with zeros, so %04d turns 7 into 0007.
    EXPECT_EQ(SequencePath("f/%04d.png", 7), "f/0007.png");
}

TEST(OutputFormsTest, ChooseEncodingChecksOptionsAgainstTheForm) {
    const EncodeChoice mkv = ChooseEncoding("a.mkv", true, -1, "medium");
    EXPECT_EQ(mkv.pixels(), RawPixels::kBgr24);
    // With no quality asked for, the default depends on the form: 30 for .webm but 18 for .mp4.
    EXPECT_EQ(ChooseEncoding("a.webm", false, -1, "medium").crf, 30);
    EXPECT_EQ(ChooseEncoding("a.mp4", false, -1, "medium").crf, 18);
    EXPECT_EQ(ChooseEncoding("a.gif", false, -1, "medium").pixels(), RawPixels::kBgr24);
    EXPECT_EQ(ChooseEncoding("a.mov", false, -1, "medium").pixels(), RawPixels::kYuv420p);
    struct Case {
        const char* output;
        bool lossless;
        int crf;
        const char* message;
    } cases[] = {
        {"a.avi", false, -1, "-o a.avi: unknown output form; use .gif, .mp4, .mov, .mkv or .webm"},
        {"a.mp4", true, -1, "--lossless: writes FFV1 in Matroska"},
        {"a.mkv", true, 10, "--crf: a lossless clip has no quality setting"},
        {"a.mp4", false, 52, "--crf 52: H.264 takes 0 to 51"},
        {"a.gif", false, 10, "--crf: a GIF has no quality setting"},
    };
    // Each message is searched for as a part of the whole text. The row with 52 matters because
    // the command line itself lets --crf go up to 63; the tighter H.264 limit of 51 can only be
    // applied once the output form is known.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        try {
            ChooseEncoding(c.output, c.lossless, c.crf, "medium");
            // This records the failure and goes on, so the remaining rows are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(OutputFormsTest, EvenSizeRefusesAskedOddSizesAndRoundsFoundOnes) {
    // yuv420p keeps one colour sample for each 2x2 block of pixels, which is why an .mp4 needs
    // even sides.
    const EncodeChoice mp4 = ChooseEncoding("a.mp4", false, -1, "medium");
    std::string note;
    // The third argument tells whether the user asked for this size. An even size comes back
    // unchanged and leaves the note empty.
    EXPECT_EQ(EvenSize(mp4, Size{640, 360}, true, &note).width, 640);
    EXPECT_EQ(note, "");
    // A size that was merely found is rounded down on each side, 641 to 640 and 361 to 360, and
    // the note reports the change.
    const Size rounded = EvenSize(mp4, Size{641, 361}, false, &note);
    EXPECT_EQ(rounded.width, 640);
    EXPECT_EQ(rounded.height, 360);
    EXPECT_EQ(note, "note: 641x361 is written as 640x360: .mp4 holds yuv420p, whose sides must be even");
    try {
        // The same size is an error once it was asked for. The message offers the even neighbours
        // on both sides, 640x360 and 642x362.
        EvenSize(mp4, Size{641, 361}, true, &note);
        ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "--size 641x361: .mp4 holds yuv420p, whose sides must be even; use 640x360 or 642x362");
    }
    // Rounding 1 down would leave a width of 0, so this is refused even though the size was only
    // found.
    EXPECT_THROW(EvenSize(mp4, Size{1, 5}, false, &note), UsageError);
    // RGB forms take any size.
    EXPECT_EQ(EvenSize(ChooseEncoding("a.gif", false, -1, "medium"), Size{641, 361}, true, &note).width, 641);
    EXPECT_EQ(EvenSize(ChooseEncoding("a.mkv", true, -1, "medium"), Size{641, 361}, true, &note).width, 641);
}

TEST(ColourTest, JoinTakesOnesMatrixAndTags) {
    struct Case {
        ColourTags one;
        int32_t width, height;
        YuvMatrix matrix;
        ColourTags out;
    } cases[] = {
        {{"bt709", "bt709", "bt709", "tv"}, 64, 48, YuvMatrix::kBt709, {"bt709", "bt709", "bt709", "tv"}},
        // Untagged: BT.601 up to 1024x576, BT.709 above, as players read it.
        {{"unknown", "unknown", "unknown", "unknown"}, 720, 576, YuvMatrix::kBt601, {"smpte170m", "", "", "tv"}},
        {{"unknown", "unknown", "unknown", "unknown"}, 1280, 720, YuvMatrix::kBt709, {"bt709", "", "", "tv"}},
        // Full range stays full.
        {{"bt470bg", "bt470bg", "gamma28", "pc"}, 64, 48, YuvMatrix::kBt601, {"bt470bg", "bt470bg", "gamma28", "pc"}},
        {{"bt2020nc", "bt2020", "smpte2084", "tv"}, 64, 48, YuvMatrix::kBt709, {"bt709", "bt2020", "smpte2084", "tv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.one.space + " " + std::to_string(c.width));
        // Only the matrix and range have to be settled for the conversion. Unknown primaries and
        // transfer come out as "", and the bt2020nc row keeps its primaries and transfer while its
        // space becomes bt709, the matrix really used.
        const ColourPlan plan = JoinColour(c.one, c.width, c.height);
        EXPECT_EQ(plan.matrix, c.matrix);
        EXPECT_EQ(plan.tags, c.out);
        EXPECT_EQ(plan.full_range, c.out.range == "pc");
    }
    EXPECT_EQ(PictureColour().tags, (ColourTags{"bt709", "bt709", "iec61966-2-1", "tv"}));
    // Turning the tags into RGB ones replaces the space with rgb and the range with pc; primaries
    // and transfer stay.
    EXPECT_EQ(TagArguments(RgbColourTags(PictureColour().tags)),
              (std::vector<std::string>{"-colorspace", "rgb", "-color_primaries", "bt709", "-color_trc",
                                        "iec61966-2-1", "-color_range", "pc"}));
    // ffprobe's names of the two gamma curves are not the ones ffmpeg's -color_trc takes.
    EXPECT_EQ(TagArguments(ColourTags{"bt470bg", "bt470bg", "bt470bg", "tv"}),
              (std::vector<std::string>{"-colorspace", "bt470bg", "-color_primaries", "bt470bg", "-color_trc",
                                        "gamma28", "-color_range", "tv"}));
    // An empty tag drops its option altogether, so no -colorspace or -color_range appears. Only
    // the transfer is renamed, to gamma22; the primaries keep the name bt470m.
    EXPECT_EQ(TagArguments(ColourTags{"", "bt470m", "bt470m", ""}),
              (std::vector<std::string>{"-color_primaries", "bt470m", "-color_trc", "gamma22"}));
}

TEST(FfmpegArgumentsTest, EncoderFollowsTheFormRow) {
    // The job below holds this by pointer, so it must outlive each job. ONE has sound and TWO has
    // none.
    const SoundSides sound{"file:one.mp4", "file:two.mp4", true, false, 96000, 48000, 48000, "mono", "", "stereo"};
    struct Case {
        const char* output;
        bool lossless;
        const char* codec;     // -c:v, "" for GIF
        const char* muxer;
        const char* audio;     // -c:a, "" for none
        const char* space;     // -colorspace
    } cases[] = {
        {"a.mp4", false, "libx264", "mp4", "aac", "bt709"},      {"a.mov", false, "libx264", "mov", "aac", "bt709"},
        {"a.mkv", false, "libx264", "matroska", "aac", "bt709"}, {"a.mkv", true, "ffv1", "matroska", "flac", "rgb"},
        {"a.webm", false, "libvpx-vp9", "webm", "libopus", "bt709"}, {"a.gif", false, "", "gif", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + (c.lossless ? " lossless" : ""));
        const EncodeJob job{ChooseEncoding(c.output, c.lossless, -1, "fast"), 64, 48, "30000/1001",
                            PictureColour().tags, &sound, PixelAspect{}, Scan::kProgressive, {}};
        const std::vector<std::string> args = EncoderArguments("ff", job, "file:out");
        // These words come before any input, so they apply to the whole run.
        EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 6),
                  (std::vector<std::string>{"ff", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"}));
        EXPECT_EQ(After(args, "-framerate"), "30000/1001");
        EXPECT_EQ(After(args, "-s"), "64x48");
        // An empty codec marks the GIF row. GIF and lossless FFV1 are fed RGB frames, the other
        // rows YUV.
        EXPECT_EQ(After(args, "-pix_fmt"), c.lossless || *c.codec == 0 ? "bgr24" : "yuv420p");
        EXPECT_EQ(After(args, "-c:v"), c.codec);
        EXPECT_EQ(After(args, "-c:a"), c.audio);
        EXPECT_EQ(After(args, "-colorspace"), c.space);
        // This is the format of the incoming raw frames. The output's muxer comes after a later
        // -f, so the next check finds it by its place just before the output path, where ffmpeg
        // expects output options.
        EXPECT_EQ(After(args, "-f"), "rawvideo");
        EXPECT_EQ(args[args.size() - 2], c.muxer);
        EXPECT_EQ(args.back(), "file:out");
        // Sound: ONE's file as input 1, TWO's side silence, crossfaded.
        EXPECT_EQ(Has(args, "file:one.mp4"), *c.audio != 0);
        // A side without sound must not be opened as an input.
        EXPECT_FALSE(Has(args, "file:two.mp4"));
        if (*c.audio != 0) {
            EXPECT_NE(After(args, "-filter_complex").find("acrossfade=ns=48000"), std::string::npos);
        }
    }
    // Every frame says its pixels' shape; interlaced output is coded and tagged as fields.
    const EncodeJob silent{ChooseEncoding("a.mp4", false, 0, "ultrafast"), 64, 48, "25", PictureColour().tags, nullptr,
                           PixelAspect{4, 3}, Scan::kTopFirst, {}};
    const std::vector<std::string> args = EncoderArguments("ff", silent, "file:out");
    // Zero is a real quality value and has to reach ffmpeg; only -1 means that none was given.
    EXPECT_EQ(After(args, "-crf"), "0");
    EXPECT_EQ(After(args, "-preset"), "ultrafast");
    // Output of a -filter_complex graph is picked by its label, so the name here must match the
    // [v] that ends the graph below.
    EXPECT_EQ(After(args, "-map"), "[v]");
    EXPECT_EQ(After(args, "-filter_complex"), "[0:v]setsar=4/3,setfield=tff[v]");
    EXPECT_EQ(After(args, "-field_order"), "tt");
    // These flags turn on interlaced DCT and interlaced motion estimation.
    EXPECT_EQ(After(args, "-flags"), "+ildct+ilme");
}

TEST(FfmpegArgumentsTest, DecoderConvertsOnlyWhatDiffers) {
    ClipInfo clip;
    clip.path = "a.mp4";
    clip.width = 64;
    clip.height = 48;
    clip.rate = Rate{25, 1};
    clip.colour = ColourTags{"bt709", "bt709", "bt709", "tv"};
    // The trailing comma lets to709 be appended directly; the RGB row cuts it off, since its chain
    // ends at bgr24.
    const std::string read601 = "fps=25,scale=in_color_matrix=bt601:in_range=limited,format=bgr24,";
    const std::string to709 = "scale=out_color_matrix=bt709:out_range=limited";
    struct Case {
        const char* name;
        int32_t width;
        const char* space;
        const char* range;
        RawPixels pixels;
        bool full_out;
        std::string filters;
    } cases[] = {
        {"same matrix: passed through", 64, "bt709", "tv", RawPixels::kYuv420p, false, "fps=25"},
        // Only the range differs: converted as YUV, as ffmpeg's own range conversion is.
        {"full range to limited", 64, "bt709", "pc", RawPixels::kYuv420p, false,
         "fps=25,scale=in_range=full:out_range=limited"},
        {"limited range to full", 64, "bt709", "tv", RawPixels::kYuv420p, true,
         "fps=25,scale=in_range=limited:out_range=full"},
        {"full range of another matrix", 64, "smpte170m", "pc", RawPixels::kYuv420p, false,
         "fps=25,scale=in_color_matrix=bt601:in_range=full,format=bgr24," + to709},
        {"full range kept", 64, "bt709", "pc", RawPixels::kYuv420p, true, "fps=25"},
        {"other matrix", 64, "smpte170m", "tv", RawPixels::kYuv420p, false, read601 + to709},
        {"untagged SD is BT.601", 64, "unknown", "unknown", RawPixels::kYuv420p, false, read601 + to709},
        {"fitted", 32, "bt709", "tv", RawPixels::kYuv420p, false,
         "fps=25,scale=in_color_matrix=bt709:in_range=limited,format=bgr24,crop=32:48:16:0:exact=1," + to709},
        {"RGB out", 64, "smpte170m", "tv", RawPixels::kBgr24, false, read601.substr(0, read601.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clip is shared by all rows, so both fields are set every time; a row would otherwise
        // inherit the previous one's colour.
        clip.colour.space = c.space;
        clip.colour.range = c.range;
        FrameTarget target;
        target.pixels = c.pixels;
        target.colour.matrix = YuvMatrix::kBt709;
        target.colour.full_range = c.full_out;
        // In the fitted row a 64x48 clip fills a 32x48 target. The height already matches, so
        // nothing is scaled and the spare 32 columns are cut evenly, which gives the crop offset
        // (64 - 32) / 2 = 16.
        target.width = c.width;
        target.height = 48;
        target.rate = Rate{25, 1};
        const std::vector<std::string> args = DecoderArguments("ff", clip, "file:a.mp4", target, 50);
        EXPECT_EQ(After(args, "-vf"), c.filters);
        EXPECT_EQ(After(args, "-i"), "file:a.mp4");
        EXPECT_EQ(After(args, "-frames:v"), "50");
        // yuvj420p is ffmpeg's full-range variant of yuv420p. The one RGB row does not ask for
        // full range, so it takes the plain name.
        EXPECT_EQ(After(args, "-pix_fmt"), c.full_out ? "yuvj420p" : PixelFormatName(c.pixels));
        // pipe:1 is standard output, where the raw frames go.
        EXPECT_EQ(args.back(), "pipe:1");
    }
}

}  // namespace
}  // namespace quadroll_cli
