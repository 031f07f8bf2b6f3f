#include "cli/media/ffmpeg_arguments.h"

#include <cstdio>

#include "cli/media/join_plan.h"
#include "cli/pictures/image_file.h"

namespace quadroll_cli {

namespace {

void Append(std::vector<std::string>& args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
}

// One side's sound for the crossfade: exactly `samples` of it, in the
// output's layout `out`, placed against its picture by `offset` samples
// (SoundSides). A downmix is normalised (no output channel can exceed the
// loudest input).
std::string AudioSide(bool has, int input, const std::string& layout, int64_t offset, int64_t samples,
                      const std::string& out, const std::string& label) {
    const std::string rate = std::to_string(kAudioRate);
    const std::string shape = "aformat=sample_fmts=fltp:sample_rates=" + rate + ":channel_layouts=" + out;
    const std::string cut = ",atrim=end_sample=" + std::to_string(samples) + "[" + label + "]";
    if (!has) return "anullsrc=r=" + rate + ":cl=" + out + "," + shape + cut;
    std::string place;
    if (offset > 0) place = ",adelay=delays=" + std::to_string(offset) + "S:all=1";
    if (offset < 0) place = ",atrim=start_sample=" + std::to_string(-offset) + ",asetpts=PTS-STARTPTS";
    std::string side = "[";
    side += std::to_string(input) + ":a:0]";
    // The resampler would give mono 3 dB less in each of two channels.
    if (layout == "mono" && out == "stereo") side += "pan=stereo|c0=c0|c1=c0,";
    side += "aresample=" + rate + ":ochl=" + out + ":rematrix_maxval=1";
    side += "," + shape + place + ",apad" + cut;
    return side;
}

// The form's sound options, with twice the bit rate for more than two channels.
std::vector<std::string> AudioOptions(const OutputFormat& form, const std::string& layout) {
    std::vector<std::string> options = form.audio;
    if (layout == "mono" || layout == "stereo") return options;
    for (size_t i = 0; i + 1 < options.size(); ++i)
        if (options[i] == "-b:a") options[i + 1] = std::to_string(2 * std::stoi(options[i + 1])) + "k";
    return options;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : separator) + p;
    return text;
}

// The job's sound: its inputs (numbered from `next`) go on `args`; gives
// the graph that makes "[a]", empty when the job has none.
std::string SoundGraph(const EncodeJob& job, int next, std::vector<std::string>& args) {
    const OutputFormat& form = *job.choice.format;
    const bool sound = job.sound != nullptr && (job.sound->one || job.sound->two) && !form.audio.empty();
    if (!sound) return {};
    const SoundSides& s = *job.sound;
    int one = -1, two = -1;
    if (s.one) Append(args, {"-i", s.one_input}), one = next++;
    if (s.two) Append(args, {"-i", s.two_input}), two = next++;
    std::string audio = AudioSide(s.one, one, s.one_layout, s.one_offset, s.one_samples, s.layout, "a1");
    audio += ";";
    audio += AudioSide(s.two, two, s.two_layout, s.two_offset, s.two_samples, s.layout, "a2");
    audio += ";[a1][a2]acrossfade=ns=" + std::to_string(s.fade_samples) + ":c1=tri:c2=tri[a]";
    return audio;
}

}  // namespace

std::vector<std::string> FfmpegCommand(const std::string& ffmpeg) {
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin"};
}

std::vector<std::string> RawFrameInput(RawPixels pixels, int32_t width, int32_t height, const std::string& rate) {
    return {"-f", "rawvideo", "-pix_fmt", PixelFormatName(pixels),
            "-s", std::to_string(width) + "x" + std::to_string(height), "-framerate", rate, "-i", "pipe:0"};
}

namespace {

// The encode of `job` from the frames of `input` (ffmpeg's input 0) with
// the output options `out` (muxer and file) last.
std::vector<std::string> EncodeFrom(const std::string& ffmpeg, const EncodeJob& job,
                                    const std::vector<std::string>& input, const std::vector<std::string>& out) {
    const EncodeChoice& choice = job.choice;
    const OutputFormat& form = *choice.format;
    std::vector<std::string> args = FfmpegCommand(ffmpeg);
    args.push_back("-y");
    Append(args, input);
    const std::string audio = SoundGraph(job, 1, args);
    const bool sound = !audio.empty();

    std::vector<std::string> graph;
    const bool fields = job.scan != Scan::kProgressive && form.fields;
    if (form.codec == VideoCodec::kGif) {
        // One palette for the whole clip keeps colours steady frame to frame.
        graph.push_back("[0:v]split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a[v]");
    } else {
        // The pixels' shape and the field order go on every frame, so the
        // encoder and the muxer write them. Frames with alpha come as RGBA
        // and are turned into the BT.709 limited-range samples the tags say;
        // the frames carry the tags too, since ProRes writes each frame's
        // own into its header, which players read before the container's.
        std::string video = "[0:v]";
        if (choice.alpha)
            video += std::string("scale=out_color_matrix=bt709:out_range=tv,format=") +
                     (form.codec == VideoCodec::kVp9 ? "yuva420p" : "yuva444p10le") + "," + FrameTagsFilter(job.tags) +
                     ",";
        if (!job.turn.empty()) video += job.turn + ",";
        video += "setsar=" + job.sar.Text();
        if (fields) video += job.scan == Scan::kTopFirst ? ",setfield=tff" : ",setfield=bff";
        graph.push_back(video + "[v]");
    }
    if (sound) graph.push_back(audio);
    Append(args, {"-filter_complex", Join(graph, ";"), "-map", "[v]"});
    if (sound) Append(args, {"-map", "[a]"});
    if (fields) {
        // ffmpeg would tag Matroska from the frames' flags as "bottom shown first"; say it outright.
        Append(args, {"-field_order", job.scan == Scan::kTopFirst ? "tt" : "bb"});
        if (!choice.lossless) Append(args, {"-flags", "+ildct+ilme"});
    }

    const std::string crf = std::to_string(choice.crf);
    if (choice.alpha) {
        if (form.codec == VideoCodec::kVp9)
            Append(args, {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-b:v", "0", "-crf", crf, "-row-mt", "1",
                          "-deadline", "good", "-cpu-used", "4"});
        else
            Append(args, {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le", "-alpha_bits", "16"});
        Append(args, TagArguments(job.tags));
        if (sound) Append(args, AudioOptions(form, job.sound->layout));
    } else if (choice.lossless) {
        Append(args, {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0"});
        Append(args, TagArguments(RgbColourTags(job.tags)));
        if (sound) Append(args, {"-c:a", "flac"});
    } else {
        switch (form.codec) {
            case VideoCodec::kGif: break;
            case VideoCodec::kH264:
                if (job.x264_params.empty())
                    Append(args, {"-c:v", "libx264", "-preset", choice.preset, "-crf", crf, "-pix_fmt", "yuv420p"});
                else
                    Append(args, {"-c:v", "libx264", "-x264-params", job.x264_params, "-pix_fmt", "yuv420p"});
                break;
            case VideoCodec::kVp9:
                Append(args, {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", crf, "-row-mt", "1",
                              "-deadline", "good", "-cpu-used", "4"});
                break;
        }
        if (form.codec != VideoCodec::kGif) Append(args, TagArguments(job.tags));
        if (sound) Append(args, AudioOptions(form, job.sound->layout));
    }
    Append(args, out);
    return args;
}

}  // namespace

std::vector<std::string> EncoderArguments(const std::string& ffmpeg, const EncodeJob& job, const std::string& output) {
    const OutputFormat& form = *job.choice.format;
    std::vector<std::string> out = form.container;
    if (job.timescale > 0 && (form.muxer == "mp4" || form.muxer == "mov"))
        Append(out, {"-video_track_timescale", std::to_string(job.timescale)});
    Append(out, {"-f", form.muxer, output});
    return EncodeFrom(ffmpeg, job, RawFrameInput(job.choice.pixels(), job.width, job.height, job.rate), out);
}

std::vector<std::string> SpliceArguments(const std::string& ffmpeg, const EncodeJob& job, const std::string& list,
                                         const std::string& sound, const std::string& output,
                                         const std::string& decode_times) {
    const OutputFormat& form = *job.choice.format;
    std::vector<std::string> args = FfmpegCommand(ffmpeg);
    // auto_convert on: each part's parameter sets go in band before each of
    // its IDR pictures (h264_mp4toannexb, started afresh for every part with
    // that part's own sets); the pictures' own bytes stay as the parts hold them.
    Append(args, {"-y", "-auto_convert", "1", "-f", "concat", "-safe", "0", "-i", list});
    if (!sound.empty()) Append(args, {"-auto_convert", "0", "-f", "concat", "-safe", "0", "-i", sound});
    // One video track: a part's other video streams (a second angle, a
    // cover picture) are not the picture being joined.
    Append(args, {"-map", "0:v:0", "-c:v", "copy"});
    if (job.grid_timescale > 0) {
        // Each frame to its place on the grid, the parts' rounded times
        // (milliseconds) undone: setts reads a time in its output time
        // base, so the nearest frame is round(PTS / step). The decoding
        // times are counted out anew, which the rounded ones cannot be.
        const Rate rate = ParseRate(job.rate);
        const std::string step = std::to_string(job.grid_timescale / rate.num * rate.den);
        Append(args, {"-bsf:v", "setts=time_base=1/" + std::to_string(job.grid_timescale) + ":pts=round(PTS/" + step +
                                    ")*" + step + ":dts=(N-" + std::to_string(job.grid_delay) + ")*" + step});
    } else if (!decode_times.empty()) {
        Append(args, {"-bsf:v", "setts=" + decode_times});
    }
    // The sample entry that says the sets in band rule, not the header's alone.
    if (form.muxer == "mp4" || form.muxer == "mov") Append(args, {"-tag:v", "avc3"});
    if (!sound.empty()) Append(args, {"-map", "1:a", "-c:a", "copy"});
    // The splice takes the first part's stream as it is, turn and all; the
    // turn is stated outright, as the first part may be the middle.
    if (job.rotate_tag != 0) Append(args, {"-metadata:s:v:0", "rotate=" + std::to_string(job.rotate_tag)});
    // The parts' own times are kept: ONE's first frame at 0, as the list puts it.
    Append(args, {"-copyts"});
    Append(args, form.container);
    // In the parts' own timescale, so their ticks are kept, not rounded
    // anew; or the grid's, when re-timed.
    const int64_t timescale = job.grid_timescale > 0 ? job.grid_timescale : job.timescale;
    if (timescale > 0 && (form.muxer == "mp4" || form.muxer == "mov"))
        Append(args, {"-video_track_timescale", std::to_string(timescale)});
    Append(args, {"-f", form.muxer, output});
    return args;
}

std::vector<std::string> RemuxArguments(const std::string& ffmpeg, const std::string& input, const std::string& muxer,
                                        int64_t timescale, const std::string& output) {
    std::vector<std::string> args = FfmpegCommand(ffmpeg);
    Append(args, {"-y", "-i", input, "-map", "0:v:0", "-c:v", "copy", "-copyts"});
    if (muxer == "mp4") Append(args, {"-video_track_timescale", std::to_string(timescale)});
    Append(args, {"-f", muxer, output});
    return args;
}

std::vector<std::string> SoundPieceArguments(const std::string& ffmpeg, const EncodeJob& job, int64_t first,
                                             int64_t end, const std::string& output) {
    std::vector<std::string> args = FfmpegCommand(ffmpeg);
    args.push_back("-y");
    const std::string audio = SoundGraph(job, 0, args);
    Append(args, {"-filter_complex",
                  audio + ";[a]atrim=start_sample=" + std::to_string(first) + ":end_sample=" + std::to_string(end) +
                      // Rounded: asetpts truncates, and N/SR/TB in floating
                      // point can fall just short of the tick it means.
                      ",asetpts=round(N/SR/TB)[s]",
                  "-map", "[s]"});
    Append(args, AudioOptions(*job.choice.format, job.sound->layout));
    Append(args, {"-f", "mp4", output});
    return args;
}

std::vector<std::string> DecoderArguments(const std::string& ffmpeg, const ClipInfo& clip, const std::string& input,
                                          const FrameTarget& target, int64_t frames, double seek) {
    const int32_t width = target.width, height = target.height;
    const bool fields = target.scan != Scan::kProgressive;
    std::vector<std::string> filters;
    // A photo stood up as its Exif block says (ffmpeg 5.1 turns only clips).
    static const char* const kOrientations[] = {"",          "hflip",           "hflip,vflip",
                                                "vflip",     "transpose=cclock_flip", "transpose=clock",
                                                "transpose=clock_flip", "transpose=cclock"};
    if (clip.orientation >= 2 && clip.orientation <= 8) filters.push_back(kOrientations[clip.orientation - 1]);
    if (clip.scan != Scan::kProgressive && !fields) filters.push_back("bwdif=mode=send_frame");
    if (clip.scan != Scan::kProgressive && fields && clip.scan != target.scan)
        filters.push_back(target.scan == Scan::kTopFirst ? "fieldorder=tff" : "fieldorder=bff");
    if (!clip.still) filters.push_back("fps=" + target.rate.Text());
    const bool fit = clip.width != width || clip.height != height || clip.sar != target.sar;
    const YuvMatrix matrix = ClipMatrix(clip.colour, clip.width, clip.height);
    const bool full = FullRange(clip.colour);
    const bool yuv = target.pixels == RawPixels::kYuv420p;
    const bool sameColour = matrix == target.colour.matrix && full == target.colour.full_range;
    if (yuv && !fit && matrix == target.colour.matrix && !sameColour) {
        // Only the range differs: converted as YUV, as ffmpeg's own range
        // conversion does, not through 8-bit RGB and back (which loses a
        // level or two and blurs the chroma).
        filters.push_back(std::string("scale=in_range=") + (full ? "full" : "limited") +
                          ":out_range=" + (target.colour.full_range ? "full" : "limited") + (fields ? ":interl=1" : ""));
    } else if (fit || (yuv && !sameColour) || !yuv) {
        // Through RGB, read with the clip's own matrix and range: cropped
        // there, so that an odd offset is the same pixels as FitImage's.
        filters.push_back(std::string("scale=in_color_matrix=") + MatrixFilterName(matrix) +
                          ":in_range=" + (full ? "full" : "limited") + (fields ? ":interl=1" : ""));
        const bool rgba = target.pixels == RawPixels::kRgba;
        filters.push_back(rgba ? "format=rgba" : "format=bgr24");
        if (fit && target.contain) {
            // The clip's display shape counted in the output's pixels, fitted
            // inside, scaled to that and padded evenly around.
            CropBox box = ContainBox(int64_t{clip.width} * clip.sar.num * target.sar.den,
                                     int64_t{clip.height} * clip.sar.den * target.sar.num, width, height);
            // An odd first line would swap the fields.
            if (fields && box.y % 2 != 0) --box.y;
            if (box.width != clip.width || box.height != clip.height)
                filters.push_back("scale=" + std::to_string(box.width) + ":" + std::to_string(box.height) +
                                  (fields ? ":interl=1" : ""));
            char colour[16];
            std::snprintf(colour, sizeof colour, "0x%02X%02X%02X%s", target.pad[0], target.pad[1], target.pad[2],
                          rgba ? "00" : "");
            filters.push_back("pad=" + std::to_string(width) + ":" + std::to_string(height) + ":" +
                              std::to_string(box.x) + ":" + std::to_string(box.y) + ":color=" + colour);
        } else if (fit) {
            // The part kept has the output's display shape, counted in the
            // clip's own (perhaps not square) pixels.
            CropBox crop = CoverCrop(clip.width, clip.height, int64_t{width} * target.sar.num * clip.sar.den,
                                     int64_t{height} * target.sar.den * clip.sar.num);
            // An odd first line would swap the fields.
            if (fields && crop.y % 2 != 0) --crop.y;
            filters.push_back("crop=" + std::to_string(crop.width) + ":" + std::to_string(crop.height) + ":" +
                              std::to_string(crop.x) + ":" + std::to_string(crop.y) + ":exact=1");
            if (crop.width != width || crop.height != height)
                filters.push_back("scale=" + std::to_string(width) + ":" + std::to_string(height) +
                                  (fields ? ":interl=1" : ""));
        }
        if (yuv)
            filters.push_back(std::string("scale=out_color_matrix=") + MatrixFilterName(target.colour.matrix) +
                              ":out_range=" + (target.colour.full_range ? "full" : "limited") +
                              (fields ? ":interl=1" : ""));
    }
    std::vector<std::string> args = FfmpegCommand(ffmpeg);
    Append(args, InputOptions(clip));
    if (clip.orientation != 1) args.push_back("-noautorotate");  // turned here, and only once
    if (target.pixels == RawPixels::kRgba && clip.codec == "vp9") Append(args, {"-c:v", "libvpx-vp9"});
    if (seek >= 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", seek);
        Append(args, {"-ss", text});
    }
    Append(args, {"-i", input, "-map", "0:v:0", "-an", "-sn", "-dn"});
    if (!filters.empty()) Append(args, {"-vf", Join(filters, ",")});
    // The fps filter sets the frames; ffmpeg must neither add nor drop any.
    // Full-range frames are asked for by the name ffmpeg gives them
    // (yuvj420p, the same bytes), so that none is squeezed to limited range.
    const std::string format = yuv && target.colour.full_range ? "yuvj420p" : PixelFormatName(target.pixels);
    Append(args, {"-fps_mode", "passthrough", "-frames:v", std::to_string(clip.still ? 1 : frames), "-pix_fmt",
                  format, "-f", "rawvideo", "pipe:1"});
    return args;
}

std::vector<std::string> ProbeArguments(const std::string& ffprobe, const std::string& input) {
    // -pattern_type none: a '%' or '*' in a name is a character, not a
    // pattern; -count_packets: what the file holds, against its header.
    return {ffprobe, "-hide_banner", "-loglevel", "error", "-pattern_type", "none", "-count_packets",
            "-show_entries",
            "stream=codec_type,codec_name,width,height,sample_aspect_ratio,field_order,avg_frame_rate,r_frame_rate,duration,"
            "start_time,nb_read_packets,channels,channel_layout,color_space,color_primaries,color_transfer,"
            "color_range:stream_tags=DURATION:stream_side_data=rotation:format=format_name,duration",
            "-of", "default", input};
}

std::vector<std::string> FrameCountArguments(const std::string& ffprobe, const std::string& input) {
    return {ffprobe, "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
            "stream=nb_read_packets", "-of", "csv=p=0", input};
}

std::vector<std::string> VideoEndArguments(const std::string& ffprobe, const std::string& input) {
    return {ffprobe, "-hide_banner", "-loglevel", "error", "-pattern_type", "none", "-select_streams", "v:0",
            "-show_entries", "packet=pts_time,duration_time", "-of", "csv=p=0", input};
}

std::vector<std::string> CopySourceArguments(const std::string& ffprobe, const std::string& input) {
    return {ffprobe, "-hide_banner", "-loglevel", "error", "-pattern_type", "none", "-select_streams", "v:0",
            "-read_intervals", "%+#1", "-show_data", "-show_entries",
            "stream=index,codec_name,profile,level,pix_fmt,width,height,time_base,sample_aspect_ratio,extradata:"
            "stream_side_data=rotation:format=format_name,start_time:packet=data",
            "-of", "default", input};
}

std::vector<std::string> PacketListArguments(const std::string& ffprobe, const std::string& input) {
    return {ffprobe, "-hide_banner", "-loglevel", "error", "-pattern_type", "none", "-select_streams", "v:0",
            "-show_entries", "packet=pts,dts,size,pos,flags", "-of", "csv=p=0", input};
}

std::vector<std::string> StreamListArguments(const std::string& ffprobe, const std::string& input) {
    return {ffprobe, "-hide_banner", "-loglevel", "error", "-pattern_type", "none", "-show_entries",
            "stream=codec_type,time_base", "-of", "csv=p=0", input};
}

std::vector<std::string> SoundPacketListArguments(const std::string& ffprobe, const std::string& input) {
    return {ffprobe, "-hide_banner", "-loglevel", "error", "-pattern_type", "none", "-select_streams", "a:0",
            "-show_entries", "packet=pts,duration", "-of", "csv=p=0", input};
}

}  // namespace quadroll_cli
