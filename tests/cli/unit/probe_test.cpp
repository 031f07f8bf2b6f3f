// What ffprobe's report says about a clip (ParseProbe), how the report is
// read (ReadProbeReport) and frame rates as ffprobe and the command line
// write them (ParseRate).
#include <gtest/gtest.h>

#include <string>

#include "cli/media/clip_probe.h"
#include "cli/media/probe_report.h"
#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {
namespace {

// Nesting, hex dumps (whose text column may hold '='), the first value of
// a key winning, CR line ends and lines outside any section.
TEST(ProbeReportTest, SectionsDumpsAndFirstValues) {
    const std::string text =
        "stray=1\n"
        "[STREAM]\r\nindex=0\r\ncodec_type=video\r\n"
        "extradata=\n"
        "00000000: 0164 001f ffe1 0019 6764 001f acd9 4050  .d......gd..=.@P\n"
        "00000010: 0500 0003                                ....\n"
        "[SIDE_DATA]\nrotation=-90\ncodec_type=side\n[/SIDE_DATA]\n"
        "index=7\n"
        "[/STREAM]\n"
        "[STREAM]\nindex=1\ncodec_type=audio\n[/STREAM]\n"
        "[PACKET]\ndata=\n00000000: 0000 0001                                ....\n[/PACKET]\n"
        "[PACKET]\ndata=\n00000000: 0000 0002 3d3d                           ....==\n[/PACKET]\n"
        "[FORMAT]\nformat_name=mov\n[/FORMAT]\n";
    const std::vector<ProbeSection> report = ReadProbeReport(text);
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[1].name, "SIDE_DATA");
    EXPECT_EQ(report[1].parent, 0);
    EXPECT_EQ(report[0].fields.at("index"), "0");
    EXPECT_EQ(report[0].fields.at("extradata"),
              "00000000: 0164 001f ffe1 0019 6764 001f acd9 4050  .d......gd..=.@P\n"
              "00000010: 0500 0003                                ....\n");
    EXPECT_EQ(report[0].fields.count("00000000: 0164 001f ffe1 0019 6764 001f acd9 4050  .d......gd.."), 0u);

    const auto streams = SectionFields(report, "STREAM");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].at("rotation"), "-90");  // side data joins its stream
    EXPECT_EQ(streams[0].at("codec_type"), "video");
    EXPECT_EQ(streams[1].at("codec_type"), "audio");
    EXPECT_EQ(streams[1].count("rotation"), 0u);

    EXPECT_EQ(FirstField(report, "PACKET", "data"), "00000000: 0000 0001                                ....\n");
    EXPECT_EQ(report[4].fields.size(), 1u);  // the second packet's dump is its value, not keys
    EXPECT_EQ(FirstField(report, "FORMAT", "format_name"), "mov");
    EXPECT_EQ(FirstField(report, "FORMAT", "stray"), "");
    EXPECT_EQ(FirstField(report, "STREAM", "missing"), "");
}

TEST(ParseRateTest, FractionsDecimalsAndUnknowns) {
    struct Case {
        const char* text;
        int64_t num, den;
    } cases[] = {
        {"25/1", 25, 1},      {"30000/1001", 30000, 1001}, {"25", 25, 1}, {"29.97", 2997, 100},
        {"23.976", 2997, 125}, {"0/0", 0, 1},               {"N/A", 0, 1}, {"", 0, 1},
        // a thousand times these falls just short of a whole number: rounded, not cut
        {"32.3", 323, 10},    {"4.35", 87, 20},
        {"-25", 0, 1},        {"25/0", 0, 1},              {"2x5", 0, 1}, {"nan", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Rate rate = ParseRate(c.text);
        EXPECT_EQ(rate.num, c.num);
        if (c.num != 0) {
            EXPECT_EQ(rate.den, c.den);
        }
        EXPECT_EQ(rate.known(), c.num != 0);
    }
    EXPECT_EQ(ParseRate("30000/1001").Text(), "30000/1001");
    EXPECT_EQ(ParseRate("25").Text(), "25");
}

// The report holds rival values on purpose: two frame rates, a stream duration of N/A beside a
// DURATION tag, and another length for the file. The rotation sits in a nested block that still
// belongs to the video stream.
const char* kClip = R"([STREAM]
codec_type=video
width=1920
height=1080
avg_frame_rate=30000/1001
r_frame_rate=60000/1001
duration=N/A
color_space=bt709
color_primaries=bt709
color_transfer=bt709
color_range=tv
TAG:DURATION=00:01:02.500000000
[SIDE_DATA]
rotation=-90
[/SIDE_DATA]
[/STREAM]
[STREAM]
codec_type=audio
[/STREAM]
[FORMAT]
format_name=matroska,webm
duration=63.000000
[/FORMAT]
)";

TEST(ParseProbeTest, ReadsSizeRateLengthSoundAndColour) {
    const ClipInfo clip = ParseProbe("a.mkv", kClip);
    EXPECT_EQ(clip.width, 1080);  // a quarter turn swaps the sides
    EXPECT_EQ(clip.height, 1920);
    // The average rate wins over r_frame_rate, which says 60000/1001.
    EXPECT_EQ(clip.rate.Text(), "30000/1001");
    // 00:01:02.5 is 60 + 2.5 seconds; the file's own 63 would be used wrongly here.
    EXPECT_DOUBLE_EQ(clip.duration, 62.5);  // the stream's own tag before the file's
    EXPECT_TRUE(clip.has_audio);
    EXPECT_FALSE(clip.still);
    EXPECT_EQ(clip.colour, (ColourTags{"bt709", "bt709", "bt709", "tv"}));
}

// Frames at a varying rate are conformed to the nominal rate, not their
// average, and so are frames whose average is only rounded off it; a field
// rate of twice the average, an interlaced clip and a tick grid keep the average.
TEST(ParseProbeTest, VaryingRatesKeepTheNominalRate) {
    const struct {
        const char* avg;
        const char* r;
        const char* field_order;
        const char* rate;
        bool varying;
    } cases[] = {
        {"160/19", "30/1", "progressive", "30", true},    // a screen capture that dropped frames
        {"30000/1001", "30000/1001", "progressive", "30000/1001", false},
        {"2997/100", "30000/1001", "progressive", "30000/1001", false},  // the same rate, written otherwise
        {"64000/2133", "30/1", "progressive", "30", false},  // milliseconds at 30 fps, remuxed to MP4
        {"25/1", "50/1", "progressive", "25", false},     // timed in fields
        {"25/1", "50/1", "tt", "25", false},
        {"10/1", "90000/1", "progressive", "10", false},  // a grid of ticks, no frame rate
    };
    for (const auto& c : cases) {
        std::string text = std::string("[STREAM]\ncodec_type=video\nwidth=64\nheight=48\navg_frame_rate=") + c.avg +
                           "\nr_frame_rate=" + c.r + "\nfield_order=" + c.field_order +
                           "\nduration=4.0\nnb_read_packets=32\n[/STREAM]\n[FORMAT]\nformat_name=mov,mp4,m4a,3gp,3g2,mj2\n"
                           "duration=4.0\n[/FORMAT]\n";
        const ClipInfo clip = ParseProbe("a.mp4", text);
        EXPECT_EQ(clip.rate.Text(), c.rate) << c.avg << " " << c.r;
        EXPECT_EQ(clip.average_rate.known(), c.varying) << c.avg << " " << c.r;
    }
}

// Pixel shape and fields, turned with the picture; the sound's layout.
TEST(ParseProbeTest, ReadsPixelShapeFieldsAndLayout) {
    struct Case {
        const char* fields;
        PixelAspect sar;
        Scan scan;
        const char* layout;
    } cases[] = {
        {"sample_aspect_ratio=4:3\nfield_order=tt\nrotation=90\n", {3, 4}, Scan::kTopFirst, "5.1(side)"},
        {"sample_aspect_ratio=8:6\nfield_order=tb\n", {4, 3}, Scan::kBottomFirst, "5.1(side)"},
        {"sample_aspect_ratio=0:1\nfield_order=bt\n", {1, 1}, Scan::kTopFirst, "5.1(side)"},
        {"sample_aspect_ratio=N/A\nfield_order=progressive\n", {1, 1}, Scan::kProgressive, "5.1(side)"},
    };
    // A quarter turn swaps the pixel's sides, 4:3 to 3:4, and 8:6 is reduced to 4:3. Unknown
    // shapes, 0:1 and N/A, count as square. For mixed field orders the second letter decides: tb
    // is bottom first and bt is top first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Each row's fields end in a newline, so that the closing [/STREAM] starts a line of its
        // own.
        const ClipInfo clip = ParseProbe("a.ts", std::string("[STREAM]\ncodec_type=video\nwidth=1440\nheight=1080\n") +
                                                     c.fields +
                                                     "[/STREAM]\n[STREAM]\ncodec_type=audio\nchannels=6\n"
                                                     "channel_layout=5.1(side)\n[/STREAM]\n");
        EXPECT_EQ(clip.sar, c.sar);
        EXPECT_EQ(clip.scan, c.scan);
        EXPECT_EQ(clip.channel_layout, c.layout);
    }
    const ClipInfo unnamed = ParseProbe(
        "a.wav", "[STREAM]\ncodec_type=video\nwidth=4\nheight=4\n[/STREAM]\n[STREAM]\ncodec_type=audio\nchannels=4\n"
                 "channel_layout=unknown\n[/STREAM]\n");
    // A layout that ffprobe cannot name falls back to the channel count.
    EXPECT_EQ(unnamed.channel_layout, "4 channels");
}

TEST(ParseProbeTest, StillsAndRefusals) {
    const ClipInfo still =
        ParseProbe("a.png", "[STREAM]\ncodec_type=video\nwidth=4\nheight=3\n[/STREAM]\n[FORMAT]\nformat_name=png_pipe\n[/FORMAT]\n");
    // The png_pipe format marks a still picture. It has no rate, and a negative duration stands
    // for an unknown length.
    EXPECT_TRUE(still.still);
    EXPECT_FALSE(still.rate.known());
    EXPECT_LT(still.duration, 0);
    struct Case {
        const char* report;
        const char* message;
    } cases[] = {
        {"[STREAM]\ncodec_type=audio\n[/STREAM]\n", "a.mkv: has no video stream"},
        {"", "a.mkv: has no video stream"},
        {"[STREAM]\ncodec_type=video\nwidth=0\nheight=3\n[/STREAM]\n", "a.mkv: its video has no picture size"},
        {"[STREAM]\ncodec_type=video\nwidth=N/A\n[/STREAM]\n", "a.mkv: its video has no picture size"},
    };
    // An empty report is treated like one with sound only. A width of N/A with no height at all
    // ends in the same message as a width of 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        try {
            ParseProbe("a.mkv", c.report);
            ADD_FAILURE() << "accepted";
        } catch (const Failure& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace quadroll_cli
