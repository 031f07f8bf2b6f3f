// Copying what a join does not roll: reading parameter sets and x264's
// settings back, finding clean cuts, and when a pair of clips is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/media/copy/copy_plan.h"
#include "cli/media/copy/copy_source.h"
#include "cli/media/copy/decode_delay.h"
#include "cli/media/copy/h264_parameter_sets.h"
#include "cli/media/copy/h264_pictures.h"
#include "cli/media/copy/middle_settings.h"
#include "cli/media/copy/packet_index.h"
#include "cli/media/copy/sound_chunks.h"
#include "cli/media/copy/x264_settings.h"

namespace quadroll_cli {
namespace {

// ffprobe's dump of a 720p x264 stream's avcC: one SPS (26 bytes), one PPS (4).
const char kAvcCDump[] =
    "00000000: 0164 001f ffe1 001a 6764 001f acd9 4050  .d......gd....@P\n"
    "00000010: 05bb 0110 0000 0300 1000 0003 0320 f183  ............. ..\n"
    "00000020: 1960 0100 0468 ef8f cbfd f8f8 00         .`...h.......\n";

std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return std::vector<uint8_t>(values.begin(), values.end()); }

TEST(ParameterSetsTest, AvcCAndAnnexBGiveTheSameSets) {
    const std::vector<uint8_t> avcc = ParseHexDump(kAvcCDump);
    ASSERT_EQ(avcc.size(), 45u);
    const auto sets = ReadParameterSets(avcc);
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->sps.size(), 1u);
    ASSERT_EQ(sets->pps.size(), 1u);
    EXPECT_EQ(sets->sps[0].size(), 26u);
    EXPECT_EQ(sets->pps[0], Bytes({0x68, 0xef, 0x8f, 0xcb}));

    // The same NAL units behind start codes, PPS first, with a 4-byte start code.
    std::vector<uint8_t> annexB = {0, 0, 0, 1};
    for (uint8_t byte : sets->pps[0]) annexB.push_back(byte);
    for (uint8_t byte : {0, 0, 1}) annexB.push_back(byte);
    for (uint8_t byte : sets->sps[0]) annexB.push_back(byte);
    EXPECT_EQ(ReadParameterSets(annexB), sets);

    // One byte of the SPS changed: other headers.
    std::vector<uint8_t> other = avcc;
    other[12] ^= 1;
    ASSERT_TRUE(ReadParameterSets(other));
    EXPECT_NE(ReadParameterSets(other), sets);
}

TEST(ParameterSetsTest, BrokenExtradataIsNotRead) {
    std::vector<uint8_t> avcc = ParseHexDump(kAvcCDump);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut inside the SPS", std::vector<uint8_t>(avcc.begin(), avcc.begin() + 20)},
        {"cut before the PPS count", std::vector<uint8_t>(avcc.begin(), avcc.begin() + 34)},
        {"a PPS where the SPS goes", [&] { auto b = avcc; b[8] = 0x68; return b; }()},
        {"Annex B without a PPS", {0, 0, 1, 0x67, 0x64, 0, 0x1f}},
        {"neither form", {2, 0x64, 0, 0x1f, 0xff, 0xe1, 0}},
    };
    for (const auto& c : cases) EXPECT_FALSE(ReadParameterSets(c.bytes)) << c.what;
    // A dump line that is not one ends the dump.
    EXPECT_EQ(ParseHexDump("00000000: 0164 00  .d.\nnot a line\n00000010: 0102  ..\n"), Bytes({1, 0x64, 0}));
}

TEST(X264SettingsTest, OptionsAreFoundInThePicture) {
    const std::string sei = std::string("\x05\xff\xff") + "x264 - core 164 r3095 - H.264/MPEG-4 AVC codec - options: cabac=1 ref=3" +
                            std::string(1, '\0') + "\x80";
    EXPECT_EQ(FindX264Options(std::vector<uint8_t>(sei.begin(), sei.end())), "cabac=1 ref=3");
    const std::string other = "Lavc60 libavcodec options: none";
    EXPECT_EQ(FindX264Options(std::vector<uint8_t>(other.begin(), other.end())), "");
}

bool Has(const std::string& params, const std::string& item) {
    return (":" + params + ":").find(":" + item + ":") != std::string::npos;
}

TEST(X264SettingsTest, SettingsBecomeOptionsX264TakesBack) {
    const struct {
        const char* options;
        std::vector<std::string> expected;
    } cases[] = {
        // veryfast: subme 2, so psy-RD is off and the offset is as given.
        {"cabac=1 ref=1 deblock=1:0:0 subme=2 psy=1 psy_rd=1.00:0.00 trellis=0 chroma_qp_offset=0 bframes=3 "
         "b_pyramid=2 direct=1 weightp=1 keyint=250 keyint_min=25 rc=crf crf=23.0 aq=1:1.00",
         {"cabac=1", "ref=1", "deblock=0,0", "subme=2", "psy-rd=1.00,0.00", "chroma-qp-offset=0", "bframes=3",
          "b-pyramid=normal", "direct=spatial", "weightp=1", "keyint=250", "min-keyint=25", "crf=23.0", "aq-mode=1",
          "aq-strength=1.00", "open-gop=0"}},
        // medium: psy-RD at subme 7 took 2 off the offset it was given.
        {"subme=7 psy=1 psy_rd=1.00:0.00 trellis=1 chroma_qp_offset=-2", {"chroma-qp-offset=0"}},
        // psy trellis under 0.25 takes 1 more.
        {"subme=9 psy=1 psy_rd=1.00:0.15 trellis=2 chroma_qp_offset=-3", {"chroma-qp-offset=0"}},
        // psy off: nothing was taken.
        {"subme=7 psy=0 psy_rd=1.00:0.15 trellis=2 chroma_qp_offset=-3", {"chroma-qp-offset=-3", "psy=0"}},
        {"deblock=0:-1:-1 b_pyramid=0 direct=3 interlaced=tff cqm=0",
         {"no-deblock=1", "b-pyramid=none", "direct=auto", "tff=1", "cqm=flat"}},
        {"rc=abr bitrate=2000 vbv_maxrate=3000 vbv_bufsize=6000 nal_hrd=vbr open_gop=1",
         {"bitrate=2000", "vbv-maxrate=3000", "vbv-bufsize=6000", "nal-hrd=vbr", "open-gop=0"}},
    };
    for (const auto& c : cases) {
        const std::string params = X264ParamsFor(c.options);
        for (const std::string& item : c.expected) EXPECT_TRUE(Has(params, item)) << c.options << " -> " << params;
    }
    // What x264 cannot take back is left out.
    const std::string params = X264ParamsFor("analyse=0x3:0x113 threads=22 sliced_threads=0 interlaced=0");
    EXPECT_EQ(params, "open-gop=0");
}

// Packets of a GOP with B-frames in decoding order, as x264 makes them at
// 25 fps in a 1/12800 time base (512 ticks a frame): display order
// I0 B1 B2 P3 ... starting at `first` frames, key frame flagged.
std::vector<Packet> Gop(int64_t first, int frames, bool openLeading = false) {
    std::vector<Packet> packets;
    auto at = [](int64_t frame) { return frame * 512; };
    packets.push_back({at(first), 0, true});
    // Open GOP: two leading B frames that show before the key frame.
    if (openLeading) packets.push_back({at(first - 2), 0, false}), packets.push_back({at(first - 1), 0, false});
    for (int64_t f = first + 1; f + 2 < first + frames + 1; f += 3) {
        packets.push_back({at(f + 2), 0, false});
        packets.push_back({at(f), 0, false});
        packets.push_back({at(f + 1), 0, false});
    }
    return packets;
}

PacketIndex Index(std::vector<std::vector<Packet>> gops) {
    PacketIndex index;
    index.time_base = Rate{1, 12800};
    for (auto& gop : gops) index.packets.insert(index.packets.end(), gop.begin(), gop.end());
    for (size_t i = 0; i < index.packets.size(); ++i) index.packets[i].dts = (static_cast<int64_t>(i) - 2) * 512;
    return index;
}

TEST(PacketIndexTest, ListsAreReadAndRatesChecked) {
    const auto list = ParsePacketList("0,-1024,K_\n1024,-512,__\n512,0,__\n\n1536,512,__\n");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    EXPECT_TRUE((*list)[0].key);
    EXPECT_EQ((*list)[1].pts, 1024);
    EXPECT_EQ((*list)[3].dts, 512);
    EXPECT_FALSE(ParsePacketList("N/A,0,K_\n"));
    EXPECT_EQ(ParsePacketList("23,N/A,K_\n")->front().dts, kUnknownTime);
    EXPECT_FALSE(ParsePacketList("0,0\n"));

    PacketIndex index;
    index.time_base = Rate{1, 12800};
    index.packets = *list;
    EXPECT_TRUE(ConstantRate(index, Rate{25, 1}));
    EXPECT_FALSE(ConstantRate(index, Rate{50, 1}));
    index.packets[3].pts = 2048;  // a frame missing
    EXPECT_FALSE(ConstantRate(index, Rate{25, 1}));
    index.packets = *list;
    index.packets[3].dts = 0;  // decoding times must rise
    EXPECT_FALSE(ConstantRate(index, Rate{25, 1}));
    index.time_base = Rate{1, 1000};  // 40 ms a frame, but the ticks are not 40 apart
    EXPECT_FALSE(ConstantRate(index, Rate{25, 1}));
    // Matroska's milliseconds at 29.97 fps: 33.37 ms a frame, each rounded.
    index.packets = *ParsePacketList("23,N/A,K_\n123,N/A,__\n56,23,__\n90,56,__\n157,90,__\n");
    EXPECT_TRUE(ConstantRate(index, Rate{30000, 1001}));
    index.packets[4].pts = 159;  // two ticks late
    EXPECT_FALSE(ConstantRate(index, Rate{30000, 1001}));
}

// Times near the rate's grid are re-timed to it; how near is half a frame.
TEST(PacketIndexTest, TimesNearTheGridAreReTimed) {
    const struct {
        const char* what;
        Rate time_base;
        const char* list;
        Rate rate;
        bool constant, near;
        int64_t depth;
    } cases[] = {
        {"exact ticks", {1, 12800}, "0,-1024,K_\n1024,-512,__\n512,0,__\n1536,512,__\n", {25, 1}, true, true, 1},
        // 30 fps in milliseconds: 33 and 34 ms steps, within a tick.
        {"milliseconds", {1, 1000}, "23,N/A,K_\n90,N/A,__\n56,23,__\n123,56,__\n", {30, 1}, true, true, 1},
        // The same milliseconds in 1/16000 s (ffmpeg's remux to MP4): 16 ticks off.
        {"milliseconds in 1/16000 s", {1, 16000}, "368,-165,K_\n1440,368,__\n896,896,__\n1968,1440,__\n",
         {30, 1}, false, true, 1},
        {"a third of a frame late", {1, 16000}, "0,-1,K_\n533,0,__\n1244,533,__\n1600,1244,__\n", {30, 1}, false,
         true, 0},
        {"half a frame late", {1, 16000}, "0,-1,K_\n533,0,__\n1334,533,__\n1600,1334,__\n", {30, 1}, false, false,
         0},
        // A trim by stream copy: the hidden key frame and picture before the first shown one are no frames.
        {"a trim's hidden lead", {1, 12800}, "-1024,-2048,KD\n1024,-1536,__\n0,-1024,__\n-512,-512,_D\n512,0,__\n",
         {25, 1}, true, true, 1},
        {"a frame missing", {1, 1000}, "0,-1,K_\n33,0,__\n100,33,__\n", {30, 1}, false, false, 0},
        {"two frames at one time", {1, 1000}, "0,-1,K_\n33,0,__\n33,1,__\n", {30, 1}, false, false, 1},
        {"decoding times falling", {1, 1000}, "0,5,K_\n33,4,__\n67,6,__\n", {30, 1}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PacketIndex index;
        index.time_base = c.time_base;
        index.packets = *ParsePacketList(c.list);
        EXPECT_EQ(ConstantRate(index, c.rate), c.constant);
        EXPECT_EQ(NearRate(index, c.rate), c.near);
        EXPECT_EQ(ReorderDepth(index), c.depth);
    }
    // Every frame a whole number of ticks, at least 10000 a second, as ffmpeg's MP4 muxer counts.
    EXPECT_EQ(GridTimescale(Rate{30, 1}), 15360);
    EXPECT_EQ(GridTimescale(Rate{25, 1}), 12800);
    EXPECT_EQ(GridTimescale(Rate{30000, 1001}), 30000);
    EXPECT_EQ(GridTimescale(Rate{}), 0);
}

TEST(PacketIndexTest, CutsAreMadeOnlyWhereAGopIsClosed) {
    // Closed GOPs of 10 frames at 0, 10 and 20.
    const PacketIndex closed = Index({Gop(0, 10), Gop(10, 10), Gop(20, 10)});
    ASSERT_TRUE(ConstantRate(closed, Rate{25, 1}));
    const struct {
        int64_t frame;
        bool before;
        int64_t cut;  // -1: none
    } cases[] = {
        {25, true, 20}, {20, true, 20}, {19, true, 10}, {9, true, 0},
        {1, false, 10}, {10, false, 10}, {11, false, 20}, {21, false, -1},
    };
    for (const auto& c : cases) {
        const auto cut = c.before ? CutAtOrBefore(closed, c.frame) : CutAtOrAfter(closed, c.frame);
        if (c.cut < 0) {
            EXPECT_FALSE(cut) << c.frame;
            continue;
        }
        ASSERT_TRUE(cut) << c.frame;
        EXPECT_EQ(cut->frame, c.cut) << c.frame;
        EXPECT_EQ(cut->pts, c.cut * 512);
        EXPECT_EQ(closed.packets[cut->packet].pts, cut->pts);
        if (cut->packet > 0) {
            EXPECT_LT(cut->previous_dts, cut->dts);
        }
    }
    // The GOP at 9 is open: its leading B frames (7 and 8) show before it
    // and need the GOP before, so neither side may be cut there.
    const PacketIndex open = Index({Gop(0, 7), Gop(9, 10, true), Gop(19, 10)});
    ASSERT_TRUE(ConstantRate(open, Rate{25, 1}));
    EXPECT_EQ(CutAtOrBefore(open, 15)->frame, 0);
    EXPECT_EQ(CutAtOrAfter(open, 5)->frame, 19);
}

// An open GOP's I picture is flagged key like an IDR one; only the NAL
// unit types tell them apart.
TEST(PacketIndexTest, IdrPicturesAreToldFromOtherKeyFrames) {
    EXPECT_EQ(NalLengthSize(ParseHexDump(kAvcCDump)), 4);
    EXPECT_EQ(NalLengthSize(Bytes({1, 0x64, 0, 0x1f, 0xfd, 0xe1, 0})), 2);
    EXPECT_EQ(NalLengthSize(Bytes({0, 0, 0, 1, 0x67})), 0);  // Annex B, not avcC
    const struct {
        std::vector<uint8_t> packet;
        int length_size;
        std::optional<bool> idr;
    } cases[] = {
        // An SEI then an IDR slice; the same with 2-byte lengths.
        {Bytes({0, 0, 0, 2, 0x06, 0x05, 0, 0, 0, 3, 0x65, 0x88, 0x84}), 4, true},
        {Bytes({0, 2, 0x06, 0x05, 0, 3, 0x65, 0x88, 0x84}), 2, true},
        // A non-IDR I slice (type 1) after an SEI (x264's open-GOP key frame).
        {Bytes({0, 0, 0, 2, 0x06, 0x05, 0, 0, 0, 3, 0x41, 0x9a, 0x02}), 4, false},
        // Lengths that run past the packet, a zero length, no lengths at all.
        {Bytes({0, 0, 0, 9, 0x65, 0x88}), 4, std::nullopt},
        {Bytes({0, 0, 0, 0, 0x65}), 4, std::nullopt},
        {Bytes({0x65, 0x88}), 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HoldsIdrSlice(c.packet, c.length_size), c.idr);

    // ffprobe's list with each packet's size and place.
    const auto packets = ParsePacketList("0,-512,1529,48,K_\n1024,-256,52,N/A,__\n");
    ASSERT_TRUE(packets);
    EXPECT_EQ((*packets)[0].size, 1529);
    EXPECT_EQ((*packets)[0].pos, 48);
    EXPECT_EQ((*packets)[1].pos, -1);
    EXPECT_FALSE(ParsePacketList("0,-512,1529,K_\n"));

    // The closed GOP at 10 is cut only while its key frame is IDR.
    PacketIndex index = Index({Gop(0, 10), Gop(10, 10), Gop(20, 10)});
    EXPECT_EQ(CutAtOrAfter(index, 5)->frame, 10);
    index.packets[10].not_idr = true;
    EXPECT_EQ(CutAtOrAfter(index, 5)->frame, 20);
    EXPECT_EQ(CutAtOrBefore(index, 15)->frame, 0);
}

// Two clips that can be copied: 4 s each at 25 fps, GOPs of 25 frames.
struct CopyCase {
    ClipInfo one, two;
    CopySource a, b;
    JoinPlan plan;
    EncodeChoice choice = ChooseEncoding("out.mp4", false, -1, "medium");

    CopyCase() {
        for (ClipInfo* c : {&one, &two}) {
            c->width = 640, c->height = 360, c->rate = Rate{25, 1}, c->duration = 4.0;
            c->colour = ColourTags{"bt709", "bt709", "bt709", "tv"};
        }
        one.path = "one.mp4", two.path = "two.mp4";
        for (CopySource* s : {&a, &b}) {
            s->container = "mov,mp4,m4a,3gp,3g2,mj2";
            s->video_index = 0;
            s->codec = "h264", s->profile = "High", s->pixel_format = "yuv420p", s->level = 30;
            s->sample_aspect = "1:1";
            s->parameter_sets = ReadParameterSets(ParseHexDump(kAvcCDump));
            s->index = Index({Gop(0, 25), Gop(25, 25), Gop(50, 25), Gop(75, 25)});
        }
        a.x264_options = "cabac=1 ref=3 crf=23.0";
        plan.width = 640, plan.height = 360, plan.rate = Rate{25, 1};
        plan.one_frames = 100, plan.two_frames = 100, plan.transition_frames = 25;
    }
};

TEST(CopyPlanTest, CutsAroundTheTransition) {
    CopyCase c;
    const CopyDecision d = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
    ASSERT_TRUE(d.plan) << d.refusal;
    // The transition is ONE's frames 75..99 and TWO's 0..24: ONE is cut at
    // 75, TWO at 25, and only the 25 transition frames are encoded.
    EXPECT_EQ(d.plan->one_cut, 75);
    EXPECT_EQ(d.plan->two_cut, 25);
    EXPECT_EQ(d.plan->middle_frames, 25);
    EXPECT_DOUBLE_EQ(d.plan->two_in, 1.0);
    // ONE's copy stops between the dts of the packet before the cut and the cut's own.
    EXPECT_GT(d.plan->one_out, Seconds(c.a.index, c.a.index.packets[74].dts));
    EXPECT_LT(d.plan->one_out, Seconds(c.a.index, c.a.index.packets[75].dts));
    EXPECT_NEAR(d.plan->one_seek, 3.0, 1e-5);
    EXPECT_LT(d.plan->one_seek, 3.0);
    EXPECT_TRUE(Has(d.plan->x264_params, "ref=3"));

    // A 1.2 s transition: ONE is cut at the GOP before it, TWO at the one after.
    c.plan.transition_frames = 30;
    const CopyDecision longer = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
    ASSERT_TRUE(longer.plan);
    EXPECT_EQ(longer.plan->one_cut, 50);
    EXPECT_EQ(longer.plan->two_cut, 50);
    EXPECT_EQ(longer.plan->middle_frames, 50 + 20);

    // TWO of one GOP: the middle runs to its end; ONE's part is still copied.
    c.plan.transition_frames = 25;
    c.b.index = Index({Gop(0, 100)});
    const CopyDecision tail = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
    ASSERT_TRUE(tail.plan);
    EXPECT_EQ(tail.plan->two_cut, 100);
    EXPECT_EQ(tail.plan->middle_frames, 100);
}

// ffprobe's turns (of either sign) as ffmpeg's rotate tag
// states them again, and the filter that undoes the decoders' turn.
TEST(CopyPlanTest, TurnsAreUndoneAndStatedAgain) {
    const struct {
        double rotation;
        long tag;
        const char* filter;
    } cases[] = {{0, 0, ""}, {90, 90, "transpose=clock"}, {-90, 270, "transpose=cclock"},
                 {270, 270, "transpose=cclock"}, {-180, 180, "hflip,vflip"}, {180, 180, "hflip,vflip"}};
    for (const auto& c : cases) {
        EXPECT_EQ(RotateTag(c.rotation), c.tag) << c.rotation;
        EXPECT_EQ(TurnBackFilter(c.rotation), c.filter) << c.rotation;
    }
    CopyCase turned;
    turned.a.rotation = turned.b.rotation = -90;
    EXPECT_TRUE(PlanCopy(turned.one, turned.a, turned.two, turned.b, turned.plan, turned.choice).plan);
}

// Times kept exactly are spliced as they are; times near the grid, or in a
// timescale that holds no whole frame, are re-timed to it, but not in
// Matroska, whose muxer rounds to milliseconds anyway.
TEST(CopyPlanTest, TimesOffTheGridAreReTimed) {
    const struct {
        const char* what;
        void (*change)(CopyCase&);
        int64_t grid;
        bool convert = false;  // TWO remuxed into ONE's timescale
    } cases[] = {
        {"exact", [](CopyCase&) {}, 0},
        {"TWO in 1/90000 s, whole ticks of ONE's",
         [](CopyCase& c) {
             c.b.index.time_base = Rate{1, 90000};
             for (Packet& p : c.b.index.packets) p.pts = p.pts / 512 * 3600, p.dts = p.dts / 512 * 3600;
         },
         0, true},
        {"a frame 100 ticks late", [](CopyCase& c) { c.b.index.packets[40].pts += 100; }, 12800},
        {"30 fps in milliseconds",
         [](CopyCase& c) {
             c.one.rate = c.two.rate = c.plan.rate = Rate{30, 1};
             for (CopySource* s : {&c.a, &c.b}) {
                 s->index.time_base = Rate{1, 1000};
                 for (Packet& p : s->index.packets) p.pts = (p.pts / 512) * 100 / 3, p.dts = (p.dts / 512) * 100 / 3;
             }
         },
         15360},
        {"into Matroska",
         [](CopyCase& c) {
             c.b.index.packets[40].pts += 100;
             c.choice = ChooseEncoding("out.mkv", false, -1, "medium");
         },
         0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        CopyCase c;
        k.change(c);
        const CopyDecision d = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
        ASSERT_TRUE(d.plan) << d.refusal;
        EXPECT_EQ(d.plan->grid_timescale, k.grid);
        EXPECT_EQ(d.plan->convert_two, k.convert);
        if (k.grid > 0) {
            EXPECT_EQ(d.plan->reorder_depth, ReorderDepth(c.a.index));
        }
    }
}

// With key frames closer together than the transition is long, the cuts
// fall exactly on its edges: ONE's frame N1-n is the roll's first, so it is
// encoded and the one before it is ONE's last copied; TWO's frame n is the
// first after the roll. Long GOPs hide a cut one frame off on either side.
TEST(CopyPlanTest, ShortGopsAreCutAtTheTransitionsEdges) {
    const struct {
        int gop;
        int64_t one_cut, two_cut;
    } cases[] = {{1, 75, 25}, {4, 72, 28}, {10, 70, 30}};
    for (const auto& k : cases) {
        CopyCase c;
        std::vector<std::vector<Packet>> gops;
        for (int64_t f = 0; f < 100; f += k.gop) gops.push_back(Gop(f, k.gop));
        c.a.index = c.b.index = Index(gops);
        ASSERT_TRUE(ConstantRate(c.a.index, Rate{25, 1})) << k.gop;
        const CopyDecision d = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
        ASSERT_TRUE(d.plan) << k.gop << ": " << d.refusal;
        EXPECT_EQ(d.plan->one_cut, k.one_cut) << "GOPs of " << k.gop;
        EXPECT_EQ(d.plan->two_cut, k.two_cut) << "GOPs of " << k.gop;
        EXPECT_EQ(d.plan->middle_frames, (100 - k.one_cut) + (k.two_cut - 25)) << "GOPs of " << k.gop;
        EXPECT_DOUBLE_EQ(d.plan->two_in, static_cast<double>(k.two_cut) / 25) << "GOPs of " << k.gop;
    }
}

TEST(CopyPlanTest, ThePlanSaysWhichFramesAreCopied) {
    CopyCase c;
    c.plan.transition_frames = 30;  // cuts at 50 in both: ONE's 50..69 and TWO's 30..49 are encoded
    const CopyDecision d = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
    ASSERT_TRUE(d.plan) << d.refusal;
    EXPECT_EQ(DescribeCopy(*d.plan, c.plan),
              "frames 0-49: copied from ONE (its frames 0-49, up to its last IDR frame starting a closed GOP at or "
              "before the roll)\n"
              "frames 50-69: encoded from ONE (its frames 50-69, from its cut to the roll)\n"
              "frames 70-99: encoded, the roll\n"
              "frames 100-119: encoded from TWO (its frames 30-49, up to its first IDR frame starting a closed GOP "
              "after the roll)\n"
              "frames 120-169: copied from TWO (its frames 50-99)\n");
}

TEST(CopyPlanTest, TagsThatMeanTheSameDoNotStandInTheWay) {
    CopyCase c;
    c.two.colour = ColourTags{"bt709", "unknown", "", "unknown"};  // an unstated range is limited
    EXPECT_TRUE(PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice).plan);
}

// Each part brings its own parameter sets, so whoever encoded the clips,
// and with whatever settings, does not stand in the way.
TEST(CopyPlanTest, AnyEncoderAndSettingsAreCopied) {
    const struct {
        const char* what;
        void (*change)(CopyCase&);
    } cases[] = {
        {"another profile", [](CopyCase& c) { c.b.profile = "Constrained Baseline"; }},
        {"another level", [](CopyCase& c) { c.b.level = 40; }},
        {"other parameter sets", [](CopyCase& c) { c.b.parameter_sets->pps[0].push_back(0x80); }},
        {"ONE not made by x264", [](CopyCase& c) { c.a.x264_options.clear(); }},
        {"a pixel shape stated by one only", [](CopyCase& c) { c.b.sample_aspect.clear(); }},
    };
    for (const auto& k : cases) {
        CopyCase c;
        k.change(c);
        const CopyDecision d = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
        EXPECT_TRUE(d.plan) << k.what << ": " << d.refusal;
    }
}

// The middle at a quality at least the sources': a CRF lowered, a bitrate
// and its buffer kept, and a cap near the sources' rate when none is stated.
TEST(MiddleSettingsTest, TheMiddleIsEncodedAtLeastAsWellAsTheSources) {
    const struct {
        const char* what;
        std::string one_options;  // x264's note, empty: another encoder
        Scan scan;
        std::vector<std::string> has, lacks;
    } cases[] = {
        {"x264 veryfast at CRF 23", "subme=2 bframes=3 b_pyramid=2 rc=crf crf=23.0", Scan::kProgressive,
         {"subme=2", "bframes=3", "b-pyramid=normal", "crf=18.0", "open-gop=0", "vbv-maxrate=800", "vbv-bufsize=800"},
         {"crf=23.0"}},
        {"x264 at CRF 16", "rc=crf crf=16.0", Scan::kProgressive, {"crf=13.0"}, {}},
        {"x264 at CRF 1", "rc=crf crf=1.0", Scan::kProgressive, {"crf=0.0"}, {}},
        {"x264 CBR", "rc=cbr bitrate=3000 vbv_maxrate=3000 vbv_bufsize=6000 nal_hrd=cbr filler=1", Scan::kProgressive,
         {"bitrate=3000", "vbv-maxrate=3000", "vbv-bufsize=6000", "nal-hrd=cbr", "filler=1"}, {"crf=18.0"}},
        {"x264 CRF under a buffer", "rc=crf crf=20.0 vbv_maxrate=5000 vbv_bufsize=5000", Scan::kProgressive,
         {"crf=17.0", "vbv-maxrate=5000", "vbv-bufsize=5000"}, {"vbv-maxrate=800"}},
        {"another encoder", "", Scan::kProgressive, {"crf=18.0", "open-gop=0", "vbv-maxrate=800"}, {"subme=2"}},
        {"another encoder, fields", "", Scan::kBottomFirst, {"bff=1"}, {"tff=1"}},
    };
    for (const auto& k : cases) {
        CopyCase c;
        c.a.x264_options = k.one_options;
        // 1000 and 2000 bytes a frame at 25 fps: 200 and 400 kbit/s.
        for (Packet& p : c.a.index.packets) p.size = 1000;
        for (Packet& p : c.b.index.packets) p.size = 2000;
        const std::string params = MiddleX264Params(c.a, c.b, k.scan, Rate{25, 1});
        for (const std::string& item : k.has) EXPECT_TRUE(Has(params, item)) << k.what << ": " << params;
        for (const std::string& item : k.lacks) EXPECT_FALSE(Has(params, item)) << k.what << ": " << params;
    }
    // Sizes not known: no cap is made up.
    CopyCase c;
    c.a.x264_options.clear();
    EXPECT_EQ(MiddleX264Params(c.a, c.b, Scan::kProgressive, Rate{25, 1}), "open-gop=0:crf=18.0");
}

// Parts of other reorder delays: every part's decoding times are moved
// back to the largest, counted by packets in decoding order.
TEST(DecodeDelayTest, PartsAreMovedBackToTheLargestDelay) {
    const PacketIndex x264 = Index({Gop(0, 25), Gop(25, 25)});
    EXPECT_EQ(DelayAt(x264, 0), 1024);   // two frames of B-pyramid
    EXPECT_EQ(DelayAt(x264, 25), 1024);  // the second GOP's key frame
    PacketIndex plain;
    plain.time_base = Rate{1, 12800};
    for (int64_t i = 0; i < 10; ++i) plain.packets.push_back({i * 512, i * 512, i == 0});
    EXPECT_EQ(DelayAt(plain, 0), 0);
    plain.packets[0].dts = kUnknownTime;  // as Matroska gives them
    EXPECT_EQ(DelayAt(plain, 0), -1);
    EXPECT_EQ(DecodeTimeShift({{20, -1}, {35, 1024}, {20, 0}}), "");
    EXPECT_EQ(DecodeTimeShift({{20, 1024}, {35, 1024}, {20, 1024}}), "");
    EXPECT_EQ(DecodeTimeShift({{20, 0}, {35, 1024}, {20, 0}}),
              "pts=PTS:dts=DTS-if(lt(N\\,20)\\,1024\\,if(lt(N\\,55)\\,0\\,1024))");
    EXPECT_EQ(DecodeTimeShift({{35, 512}, {20, 0}}), "pts=PTS:dts=DTS-if(lt(N\\,35)\\,0\\,512)");
}

TEST(CopyPlanTest, WhatStandsInTheWayIsNamed) {
    const struct {
        const char* refusal;
        void (*change)(CopyCase&);
    } cases[] = {
        {"--lossless encodes every frame", [](CopyCase& c) { c.choice = ChooseEncoding("out.mkv", true, -1, "medium"); }},
        {".webm holds no H.264", [](CopyCase& c) { c.choice = ChooseEncoding("out.webm", false, -1, "medium"); }},
        {"TWO is a still picture", [](CopyCase& c) { c.two.still = true; }},
        {"ONE is hevc, and only H.264 is copied", [](CopyCase& c) { c.a.codec = "hevc"; }},
        {"TWO is not an MP4, QuickTime or Matroska file (mpegts)", [](CopyCase& c) { c.b.container = "mpegts"; }},
        {"TWO's pixels are yuv422p", [](CopyCase& c) { c.b.pixel_format = "yuv422p"; }},
        {"TWO's turn is not ONE's (0 degrees against -90 degrees)", [](CopyCase& c) { c.a.rotation = -90; }},
        {"TWO is shown turned by 45 degrees, not by quarter turns", [](CopyCase& c) { c.b.rotation = 45; }},
        {"ONE is shown turned, and a Matroska file cannot say so",
         [](CopyCase& c) {
             c.a.rotation = c.b.rotation = 90;
             c.choice = ChooseEncoding("out.mkv", false, -1, "medium");
         }},
        {"TWO's parameter sets cannot be read", [](CopyCase& c) { c.b.parameter_sets.reset(); }},
        {"ONE's video is not its first stream (it is stream 1)", [](CopyCase& c) { c.a.video_index = 1; }},
        // 3600 ticks a frame, as ONE's 512, but one tick off: no whole tick of ONE's.
        {"TWO's timestamps count in 1/90000 s and ONE's in 1/12800 s, and TWO's are not whole ticks of ONE's",
         [](CopyCase& c) {
             c.b.index.time_base = Rate{1, 90000};
             for (Packet& p : c.b.index.packets) p.pts = p.pts / 512 * 3600, p.dts = p.dts / 512 * 3600;
             c.b.index.packets[40].pts += 1;
         }},
        {"ONE's video has no whole-numbered timescale (1001/30000)",
         [](CopyCase& c) { c.a.index.time_base = Rate{1001, 30000}; }},
        {"TWO's size is not ONE's (1280x720 against 640x360)",
         [](CopyCase& c) { c.two.width = 1280, c.two.height = 720; }},
        {"TWO's pixel shape is not ONE's", [](CopyCase& c) { c.two.sar = PixelAspect{4, 3}; }},
        {"TWO's scan is not ONE's", [](CopyCase& c) { c.two.scan = Scan::kTopFirst; }},
        {"TWO's colour is not ONE's", [](CopyCase& c) { c.two.colour.range = "pc"; }},
        {"TWO's colour is not ONE's", [](CopyCase& c) { c.two.colour.space = "smpte170m"; }},
        {"TWO's frame rate is not ONE's (50 against 25)", [](CopyCase& c) { c.two.rate = Rate{50, 1}; }},
        {"the output's size or pixel shape is not ONE's", [](CopyCase& c) { c.plan.width = 320; }},
        {"the output is progressive and ONE is top field first",
         [](CopyCase& c) { c.one.scan = c.two.scan = Scan::kTopFirst; }},
        {"the output's frame rate 50 is not ONE's 25", [](CopyCase& c) { c.plan.rate = Rate{50, 1}; }},
        {"TWO holds 100 frames, not the 120 its length gives", [](CopyCase& c) { c.plan.two_frames = 120; }},
        // Half a frame off: no nearest frame to re-time it to.
        {"ONE's frames are not evenly spaced", [](CopyCase& c) { c.a.index.packets[40].pts += 256; }},
        {"ONE does not start with a key frame", [](CopyCase& c) { c.a.index.packets[0].key = false; }},
        {"TWO's first pictures are hidden by its edit list",
         [](CopyCase& c) {
             c.b.index.packets.insert(c.b.index.packets.begin(), Packet{-512, -1536, true});
             c.b.index.packets.front().discard = true;
         }},
        // Key frames at every GOP, but open GOPs' I pictures, not IDR ones.
        {"neither ONE before the transition nor TWO after it has an IDR frame",
         [](CopyCase& c) {
             for (CopySource* s : {&c.a, &c.b})
                 for (size_t i = 1; i < s->index.packets.size(); ++i) s->index.packets[i].not_idr = s->index.packets[i].key;
         }},
        {"neither ONE before the transition nor TWO after it",
         [](CopyCase& c) {
             c.a.index = Index({Gop(0, 100)});
             c.b.index = Index({Gop(0, 100)});
         }},
    };
    for (const auto& k : cases) {
        CopyCase c;
        k.change(c);
        const CopyDecision d = PlanCopy(c.one, c.a, c.two, c.b, c.plan, c.choice);
        EXPECT_FALSE(d.plan) << k.refusal;
        EXPECT_NE(d.refusal.find(k.refusal), std::string::npos) << "wanted: " << k.refusal << "\n got: " << d.refusal;
    }
}

TEST(CopySourceTest, ReportsAreRead) {
    const std::string report = std::string("[PACKET]\ndata=\n") +
                               "00000000: 0000 0010 0605 7832 3634 202d 2063 6f72  ......x264 - cor\n"
                               "00000010: 6520 3136 3420 6f70 7469 6f6e 733a 2072  e 164 options: r\n"
                               "00000020: 6566 3d33 0080                           ef=3..\n"
                               "\n[/PACKET]\n[STREAM]\ncodec_name=h264\nprofile=High\nwidth=640\nheight=360\n"
                               "sample_aspect_ratio=N/A\npix_fmt=yuv420p\nlevel=30\ntime_base=1/12800\nextradata=\n" +
                               kAvcCDump + "\n[SIDE_DATA]\nrotation=-90\n[/SIDE_DATA]\n[/STREAM]\n[FORMAT]\n"
                               "format_name=mov,mp4,m4a,3gp,3g2,mj2\nstart_time=-0.021333\n[/FORMAT]\n";
    const CopySource s = ParseCopySource(report, "0,-512,K_\n512,0,__\n");
    EXPECT_EQ(s.container, "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(s.codec, "h264");
    EXPECT_EQ(s.profile, "High");
    EXPECT_EQ(s.level, 30);
    EXPECT_EQ(s.sample_aspect, "");
    EXPECT_EQ(s.rotation, -90);
    EXPECT_TRUE(s.parameter_sets);
    EXPECT_EQ(s.x264_options, "ref=3");
    EXPECT_DOUBLE_EQ(s.file_start, -0.021333);
    EXPECT_EQ(s.index.time_base.den, 12800);
    EXPECT_EQ(s.index.packets.size(), 2u);
}

}  // namespace
}  // namespace quadroll_cli

namespace quadroll_cli {
namespace {

TEST(SoundChunksTest, PiecesCoverTheSoundOnceOnWholeFrames) {
    const struct {
        int64_t samples;
        int cores;
        int64_t min;
        size_t chunks;
    } cases[] = {
        {48000 * 3, 8, 480000, 1},        // too short to share
        {1104000, 8, 480000, 2},          // 23 s: two pieces of 10 s or more
        {48000 * 1200, 15, 480000, 15},   // 20 minutes: one per core
        {48000 * 1200 + 7, 4, 480000, 4}, // a length that is no whole frame
    };
    for (const auto& c : cases) {
        const std::vector<SoundChunk> chunks = PlanSoundChunks(c.samples, c.cores, c.min);
        ASSERT_EQ(chunks.size(), c.chunks) << c.samples;
        int64_t kept = 0;
        for (size_t j = 0; j < chunks.size(); ++j) {
            const SoundChunk& k = chunks[j];
            // What is kept starts where the previous piece's ends, on a
            // frame and a whole microsecond at 48 kHz (6 samples are 125 us).
            EXPECT_EQ(k.first + k.skip, kept) << j;
            EXPECT_EQ(kept % kAacFrame, 0) << j;
            EXPECT_EQ(kept * 1000000 % 48000, 0) << j;
            EXPECT_EQ(k.skip * 1000000 % 48000, 0) << j;
            EXPECT_EQ(k.skip, j == 0 ? 0 : 3 * kAacFrame);
            if (j + 1 < chunks.size()) {
                EXPECT_EQ(k.length % kAacFrame, 0);
                EXPECT_EQ(k.end, k.first + k.skip + k.length + 2 * kAacFrame);  // two frames after
            } else {
                EXPECT_EQ(k.end, c.samples);
            }
            kept += k.length;
        }
        EXPECT_EQ(kept, c.samples);
    }
}

}  // namespace
}  // namespace quadroll_cli
