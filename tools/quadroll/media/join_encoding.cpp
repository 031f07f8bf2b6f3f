/*
 * Settles how a joined clip is encoded and builds the matching ffmpeg command. ChooseEncoding
 * turns the output name and options into an EncodeChoice, FramePixels derives the raw frame layout
 * from it, and JoinEncoderArguments combines both with the JoinPlan. Whoever feeds ffmpeg's
 * standard input must use the FramePixels layout for the same choice, because the command declares
 * that layout. AudioSide writes the filter chain for one side's sound, and two such chains meet in
 * the crossfade.
 */
#include "tools/quadroll/media/join_encoding.h"

#include "tools/quadroll/plumbing/cli_error.h"

namespace quadroll_cli {

namespace {

// One side's sound for the crossfade: `frames` output frames of it, exactly,
// placed against its picture by `offset` samples (join_plan.h).
std::string AudioSide(bool has, int input, int64_t offset, int64_t samples, const std::string& label) {
    // Both sides, real sound or silence, leave in this one sample format, rate and layout, so the
    // crossfade gets matching inputs.
    const std::string shape = "aformat=sample_fmts=fltp:sample_rates=" + std::to_string(kAudioRate) +
                              ":channel_layouts=stereo";
    // The sources before this cut are endless (apad or anullsrc), so the cut is what ends the
    // stream, at exactly `samples`.
    const std::string cut = ",atrim=end_sample=" + std::to_string(samples) + "[" + label + "]";
    if (!has) return "anullsrc=r=" + std::to_string(kAudioRate) + ":cl=stereo," + shape + cut;
    std::string place;
    // The S suffix makes the delay a count of samples, and all=1 applies it to all channels: an
    // offset of 480 gives "adelay=delays=480S:all=1".
    if (offset > 0) place = ",adelay=delays=" + std::to_string(offset) + "S:all=1";
    // An offset of -480 drops the first 480 samples; asetpts then restarts the timestamps at zero,
    // since atrim leaves them as they were.
    if (offset < 0) place = ",atrim=start_sample=" + std::to_string(-offset) + ",asetpts=PTS-STARTPTS";
    // Resampling comes first so that the offset counts samples at kAudioRate. Placing comes before
    // padding and cutting, so added silence counts towards the side's length and dropped sound is
    // made up at the end.
    return "[" + std::to_string(input) + ":a:0]aresample=" + std::to_string(kAudioRate) + "," + shape + place +
           ",apad" + cut;
}

}  // namespace

// The name tests are case-sensitive, so "a.MP4" is refused. A negative crf means none was given.
EncodeChoice ChooseEncoding(const std::string& output, bool lossless, int crf, const std::string& preset) {
    EncodeChoice choice;
    if (output.ends_with(".mp4")) choice.format = ClipFormat::kMp4;
    else if (output.ends_with(".mov")) choice.format = ClipFormat::kMov;
    else if (output.ends_with(".mkv")) choice.format = ClipFormat::kMkv;
    else if (output.ends_with(".webm")) choice.format = ClipFormat::kWebm;
    else throw UsageError("-o " + output + ": unknown output form; use .mp4, .mov, .mkv or .webm");
    if (lossless && choice.format != ClipFormat::kMkv)
        throw UsageError("--lossless: writes FFV1 in Matroska; name a .mkv output, not " + output);
    if (lossless && crf >= 0) throw UsageError("--crf: a lossless clip has no quality setting");
    const bool vp9 = choice.format == ClipFormat::kWebm;
    // The limit follows the codec: 55 is accepted for .webm but refused for .mp4.
    if (crf > (vp9 ? 63 : 51))
        throw UsageError("--crf " + std::to_string(crf) + ": " + (vp9 ? "VP9 takes 0 to 63" : "H.264 takes 0 to 51"));
    choice.lossless = lossless;
    // With crf -1, a .webm gets 30 and the other forms 18. A lossless choice stores 18 as well,
    // but its command never uses it.
    choice.crf = crf >= 0 ? crf : (vp9 ? 30 : 18);
    choice.preset = preset;
    return choice;
}

// Lossless frames stay in RGB order at full resolution, because yuv420p would drop colour detail.
RawPixels FramePixels(const EncodeChoice& choice) {
    return choice.lossless ? RawPixels::kBgr24 : RawPixels::kYuv420p;
}

std::vector<std::string> JoinEncoderArguments(const std::string& ffmpeg, const JoinPlan& plan,
                                              const EncodeChoice& choice, const std::string& one_input,
                                              const std::string& two_input, const std::string& output) {
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    for (std::string& a : RawFrameInput(FramePixels(choice), plan.width, plan.height, plan.rate.Text()))
        args.push_back(std::move(a));
    // Input 0 is the raw frames, so sound inputs count from 1. If only the second clip has sound,
    // its index is 1, not 2; the loop below must add the inputs in this same order.
    int next_input = 1;
    const int one_index = plan.one_audio ? next_input++ : -1;
    const int two_index = plan.two_audio ? next_input++ : -1;
    for (const std::string* input : {plan.one_audio ? &one_input : nullptr, plan.two_audio ? &two_input : nullptr})
        if (input != nullptr) {
            args.push_back("-i");
            args.push_back(*input);
        }

    const bool yuv420 = !choice.lossless;
    // yuv420p shares one colour sample among 2x2 pixels, so both sides must be even: 1279x720
    // becomes 1280x720. Lossless output keeps an odd size.
    const bool pad = yuv420 && (plan.width % 2 != 0 || plan.height % 2 != 0);
    std::string graph;
    if (pad) graph = "[0:v]pad=ceil(iw/2)*2:ceil(ih/2)*2[v]";
    if (plan.audio()) {
        if (!graph.empty()) graph += ";";
        // The crossfade overlaps the two sides, so the result is their sum less the transition:
        // 100 and 80 frames with a transition of 20 last as long as 160 frames.
        graph += AudioSide(plan.one_audio, one_index, plan.one_audio_offset, plan.Samples(plan.one_frames), "a1") +
                 ";" + AudioSide(plan.two_audio, two_index, plan.two_audio_offset, plan.Samples(plan.two_frames), "a2") +
                 ";[a1][a2]acrossfade=ns=" + std::to_string(plan.Samples(plan.transition_frames)) + ":c1=tri:c2=tri[a]";
    }
    if (!graph.empty()) args.insert(args.end(), {"-filter_complex", graph});
    // A padded picture must be taken from the graph's [v] label; otherwise the raw input is mapped
    // directly.
    args.insert(args.end(), {"-map", pad ? "[v]" : "0:v"});
    if (plan.audio()) args.insert(args.end(), {"-map", "[a]"});

    const std::string crf = std::to_string(choice.crf);
    if (choice.lossless) {
        // Frames arrive as bgr24; bgr0 only adds an unused byte per pixel, so the colours are
        // unchanged.
        args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac"});
    } else if (choice.format == ClipFormat::kWebm) {
        // For VP9, a bitrate of 0 makes -crf a pure quality target; otherwise the bitrate would
        // also cap it.
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", crf, "-row-mt", "1",
                                 "-c:a", "libopus", "-b:a", "128k"});
    } else {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", choice.preset, "-crf", crf, "-pix_fmt", "yuv420p",
                                 "-c:a", "aac", "-b:a", "192k"});
    }
    // Naming the muxer with -f keeps the container independent of how `output` is spelled.
    switch (choice.format) {
        case ClipFormat::kMp4: args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"}); break;
        case ClipFormat::kMov: args.insert(args.end(), {"-movflags", "+faststart", "-f", "mov"}); break;
        case ClipFormat::kMkv: args.insert(args.end(), {"-f", "matroska"}); break;
        case ClipFormat::kWebm: args.insert(args.end(), {"-f", "webm"}); break;
    }
    // ffmpeg applies options to the next file named, so the output has to come last.
    args.push_back(output);
    return args;
}

}  // namespace quadroll_cli
