#include "tools/quadroll/media/join_encoding.h"

#include "tools/quadroll/plumbing/cli_error.h"

namespace quadroll_cli {

namespace {

// One side's sound for the crossfade: `samples` of it exactly, in the
// output's layout. A downmix is normalised (no output channel can exceed
// the loudest input), and mono goes to every channel at its own level.
std::string AudioSide(bool has, int input, const std::string& layout, int64_t samples, const std::string& out,
                      const std::string& label) {
    const std::string rate = std::to_string(kAudioRate);
    const std::string shape = "aformat=sample_fmts=fltp:sample_rates=" + rate + ":channel_layouts=" + out;
    const std::string cut = ",atrim=end_sample=" + std::to_string(samples) + "[" + label + "]";
    if (!has) return "anullsrc=r=" + rate + ":cl=" + out + "," + shape + cut;
    std::string side = "[";
    side += std::to_string(input) + ":a:0]";
    // The resampler would give mono 3 dB less in each of two channels.
    if (layout == "mono" && out == "stereo") side += "pan=stereo|c0=c0|c1=c0,";
    side += "aresample=" + rate + ":ochl=" + out + ":rematrix_maxval=1";
    side += "," + shape + ",apad" + cut;
    return side;
}

}  // namespace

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
    if (crf > (vp9 ? 63 : 51))
        throw UsageError("--crf " + std::to_string(crf) + ": " + (vp9 ? "VP9 takes 0 to 63" : "H.264 takes 0 to 51"));
    choice.lossless = lossless;
    choice.crf = crf >= 0 ? crf : (vp9 ? 30 : 18);
    choice.preset = preset;
    return choice;
}

RawPixels FramePixels(const EncodeChoice& choice) {
    return choice.lossless ? RawPixels::kBgr24 : RawPixels::kYuv420p;
}

std::vector<std::string> JoinEncoderArguments(const std::string& ffmpeg, const JoinPlan& plan,
                                              const EncodeChoice& choice, const std::string& one_input,
                                              const std::string& two_input, const std::string& output) {
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    for (std::string& a : RawFrameInput(FramePixels(choice), plan.width, plan.height, plan.rate.Text()))
        args.push_back(std::move(a));
    int next_input = 1;
    const int one_index = plan.one_audio ? next_input++ : -1;
    const int two_index = plan.two_audio ? next_input++ : -1;
    for (const std::string* input : {plan.one_audio ? &one_input : nullptr, plan.two_audio ? &two_input : nullptr})
        if (input != nullptr) {
            args.push_back("-i");
            args.push_back(*input);
        }

    const bool yuv420 = !choice.lossless;
    const bool pad = yuv420 && (plan.width % 2 != 0 || plan.height % 2 != 0);
    // The pixels' shape, and for interlaced output the field order, go on
    // every frame, so the encoder and the muxer write them.
    std::string graph = "[0:v]";
    if (pad) graph += "pad=ceil(iw/2)*2:ceil(ih/2)*2,";
    graph += "setsar=" + plan.sar.Text();
    if (plan.scan != Scan::kProgressive) graph += plan.scan == Scan::kTopFirst ? ",setfield=tff" : ",setfield=bff";
    graph += "[v]";
    if (plan.audio()) {
        graph += ";";
        graph += AudioSide(plan.one_audio, one_index, plan.one_layout, plan.Samples(plan.one_frames),
                           plan.channel_layout, "a1");
        graph += ";";
        graph += AudioSide(plan.two_audio, two_index, plan.two_layout, plan.Samples(plan.two_frames),
                           plan.channel_layout, "a2");
        graph += ";[a1][a2]acrossfade=ns=" + std::to_string(plan.Samples(plan.transition_frames)) + ":c1=tri:c2=tri[a]";
    }
    args.insert(args.end(), {"-filter_complex", graph, "-map", "[v]"});
    if (plan.audio()) args.insert(args.end(), {"-map", "[a]"});
    if (plan.scan != Scan::kProgressive) {
        // ffmpeg would tag Matroska from the frames' flags as "bottom shown first"; say it outright.
        args.insert(args.end(), {"-field_order", plan.scan == Scan::kTopFirst ? "tt" : "bb"});
        if (!choice.lossless) args.insert(args.end(), {"-flags", "+ildct+ilme"});
    }
    const bool surround = plan.channel_layout == "5.1";

    const std::string crf = std::to_string(choice.crf);
    if (choice.lossless) {
        args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac"});
    } else if (choice.format == ClipFormat::kWebm) {
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", crf, "-row-mt", "1",
                                 "-deadline", "realtime", "-cpu-used", "6", "-c:a", "libopus", "-b:a",
                                 surround ? "256k" : "128k"});
    } else {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", choice.preset, "-crf", crf, "-pix_fmt", "yuv420p",
                                 "-c:a", "aac", "-b:a", surround ? "384k" : "192k"});
    }
    switch (choice.format) {
        case ClipFormat::kMp4: args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"}); break;
        case ClipFormat::kMov: args.insert(args.end(), {"-movflags", "+faststart", "-f", "mov"}); break;
        case ClipFormat::kMkv: args.insert(args.end(), {"-f", "matroska"}); break;
        case ClipFormat::kWebm: args.insert(args.end(), {"-f", "webm"}); break;
    }
    args.push_back(output);
    return args;
}

}  // namespace quadroll_cli
