/*
 * Builds the argument lists for the ffmpeg and ffprobe children; it starts nothing itself. A
 * decoder turns one clip into raw frames on its stdout, and an encoder takes raw frames on its
 * stdin, with up to two more inputs for sound. Both sides must agree on pixel format and frame
 * size, because raw video carries no header. Order matters in every list: ffmpeg applies options
 * to the next input or output named after them, so input options stand before their -i and the
 * output comes last.
 */
#include "tools/quadroll/media/ffmpeg_arguments.h"

#include "tools/quadroll/media/join_plan.h"
#include "tools/quadroll/pictures/image_file.h"

namespace quadroll_cli {

namespace {

void Append(std::vector<std::string>& args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
}

// One side's sound for the crossfade: exactly `samples` of it, placed
// against its picture by `offset` samples (SoundSides).
std::string AudioSide(bool has, int input, int64_t offset, int64_t samples, const std::string& label) {
    // Both sides get one sample format, rate and layout, so the crossfade joins like with like.
    const std::string shape = "aformat=sample_fmts=fltp:sample_rates=" + std::to_string(kAudioRate) +
                              ":channel_layouts=stereo";
    const std::string cut = ",atrim=end_sample=" + std::to_string(samples) + "[" + label + "]";
    // anullsrc never ends by itself; the cut gives this silence its length. The offset does not
    // matter here.
    if (!has) return "anullsrc=r=" + std::to_string(kAudioRate) + ":cl=stereo," + shape + cut;
    std::string place;
    // The S suffix counts in samples, not milliseconds. An offset of 480 puts 480 samples of
    // silence in front; -480 drops the first 480 instead, and asetpts then restarts the timestamps
    // at zero.
    if (offset > 0) place = ",adelay=delays=" + std::to_string(offset) + "S:all=1";
    if (offset < 0) place = ",atrim=start_sample=" + std::to_string(-offset) + ",asetpts=PTS-STARTPTS";
    std::string side = "[";
    // Resampling comes first, so that offset and length count samples at kAudioRate. apad then
    // adds endless silence after sound that is too short, and the cut ends it at exactly
    // `samples`; without the cut the stream would not end.
    side += std::to_string(input) + ":a:0]aresample=" + std::to_string(kAudioRate) + "," + shape + place + ",apad" + cut;
    return side;
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : separator) + p;
    return text;
}

}  // namespace

std::vector<std::string> FfmpegCommand(const std::string& ffmpeg) {
    // -nostdin stops ffmpeg from reading key commands from its stdin, which for the encoder
    // carries the frames.
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin"};
}

std::vector<std::string> RawFrameInput(RawPixels pixels, int32_t width, int32_t height, const std::string& rate) {
    return {"-f", "rawvideo", "-pix_fmt", PixelFormatName(pixels),
            "-s", std::to_string(width) + "x" + std::to_string(height), "-framerate", rate, "-i", "pipe:0"};
}

std::vector<std::string> EncoderArguments(const std::string& ffmpeg, const EncodeJob& job, const std::string& output) {
    const EncodeChoice& choice = job.choice;
    const OutputFormat& form = *choice.format;
    std::vector<std::string> args = FfmpegCommand(ffmpeg);
    // Overwrites an existing output without asking; with -nostdin ffmpeg could not ask.
    args.push_back("-y");
    Append(args, RawFrameInput(choice.pixels(), job.width, job.height, job.rate));
    const bool sound = job.sound != nullptr && (job.sound->one || job.sound->two) && !form.audio.empty();
    // Input 0 is the raw frames, so sound inputs count from 1. If just the second clip has sound,
    // `two` becomes 1 and `one` stays -1, which AudioSide does not use for a silent side.
    int next = 1, one = -1, two = -1;
    if (sound) {
        if (job.sound->one) Append(args, {"-i", job.sound->one_input}), one = next++;
        if (job.sound->two) Append(args, {"-i", job.sound->two_input}), two = next++;
    }

    std::vector<std::string> graph;
    std::string video = "0:v";
    if (form.codec == VideoCodec::kGif) {
        // One palette for the whole clip keeps colours steady frame to frame.
        graph.push_back("[0:v]split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a[v]");
        // From here the video to map is the graph's output, not the raw input.
        video = "[v]";
    }
    if (sound) {
        const SoundSides& s = *job.sound;
        // The fade overlaps the end of a1 with the start of a2, so the result lasts one_samples +
        // two_samples - fade_samples: 96000 and 48000 with a fade of 24000 give 120000. The tri
        // curves are linear.
        graph.push_back(AudioSide(s.one, one, s.one_offset, s.one_samples, "a1") + ";" +
                        AudioSide(s.two, two, s.two_offset, s.two_samples, "a2") +
                        ";[a1][a2]acrossfade=ns=" + std::to_string(s.fade_samples) + ":c1=tri:c2=tri[a]");
    }
    if (!graph.empty()) Append(args, {"-filter_complex", Join(graph, ";")});
    // Once one -map is given ffmpeg selects no streams by itself, so the sound needs its own.
    Append(args, {"-map", video});
    if (sound) Append(args, {"-map", "[a]"});

    const std::string crf = std::to_string(choice.crf);
    if (choice.lossless) {
        // bgr0 is bgr24 with an unused fourth byte, so RGB frames reach FFV1 without a lossy
        // conversion to YUV.
        Append(args, {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0"});
        Append(args, TagArguments(RgbColourTags(job.tags)));
        if (sound) Append(args, {"-c:a", "flac"});
    } else {
        switch (form.codec) {
            case VideoCodec::kGif: break;
            case VideoCodec::kH264:
                Append(args, {"-c:v", "libx264", "-preset", choice.preset, "-crf", crf, "-pix_fmt", "yuv420p"});
                break;
            case VideoCodec::kVp9:
                // With libvpx, -b:v 0 makes -crf a pure quality target; otherwise a bitrate would
                // cap it.
                Append(args, {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-b:v", "0", "-crf", crf, "-row-mt", "1"});
                break;
        }
        if (form.codec != VideoCodec::kGif) Append(args, TagArguments(job.tags));
        if (sound) Append(args, form.audio);
    }
    Append(args, form.container);
    // Naming the muxer keeps ffmpeg from choosing one by the output's extension.
    Append(args, {"-f", form.muxer, output});
    return args;
}

std::vector<std::string> DecoderArguments(const std::string& ffmpeg, const ClipInfo& clip, const std::string& input,
                                          RawPixels pixels, YuvMatrix matrix, int32_t width, int32_t height,
                                          const Rate& rate, int64_t frames) {
    std::vector<std::string> filters;
    // A still has one frame and no rate to convert; -frames:v below asks for just that one.
    if (!clip.still) filters.push_back("fps=" + rate.Text());
    const bool fit = clip.width != width || clip.height != height;
    YuvMatrix decoded;
    // `decoded` is set by the call, so the && must keep this order: it is read only after
    // DecodedMatrix succeeds.
    const bool sameMatrix = DecodedMatrix(clip.colour.space, &decoded) && decoded == matrix;
    const bool yuv = pixels == RawPixels::kYuv420p;
    if (fit || (yuv && !sameMatrix)) {
        // Through RGB, read with the clip's own matrix and range: cropped
        // there, so that an odd offset is the same pixels as FitImage's.
        filters.push_back("format=bgr24");
        if (fit) {
            // For 1920x1080 shown at 640x640 the crop is 1080x1080 at x 420, y 0, then scaled
            // down. At 1080x1080 the crop alone is enough and no scale is added.
            const CropBox crop = CoverCrop(clip.width, clip.height, width, height);
            filters.push_back("crop=" + std::to_string(crop.width) + ":" + std::to_string(crop.height) + ":" +
                              std::to_string(crop.x) + ":" + std::to_string(crop.y) + ":exact=1");
            if (crop.width != width || crop.height != height)
                filters.push_back("scale=" + std::to_string(width) + ":" + std::to_string(height));
        }
        // Goes back from RGB to YUV last, in the requested matrix and limited range.
        if (yuv) filters.push_back(std::string("scale=out_color_matrix=") + MatrixFilterName(matrix) + ":out_range=tv");
    } else if (yuv && clip.colour.range == "pc") {
        // Size and matrix already match, so only full range is squeezed to limited, without the
        // detour through RGB.
        filters.push_back("scale=out_range=tv");
    }
    std::vector<std::string> args = FfmpegCommand(ffmpeg);
    Append(args, InputOptions(clip));
    Append(args, {"-i", input, "-map", "0:v:0", "-an", "-sn", "-dn"});
    if (!filters.empty()) Append(args, {"-vf", Join(filters, ",")});
    // The fps filter sets the frames; ffmpeg must neither add nor drop any.
    Append(args, {"-fps_mode", "passthrough", "-frames:v", std::to_string(clip.still ? 1 : frames), "-pix_fmt",
                  PixelFormatName(pixels), "-f", "rawvideo", "pipe:1"});
    return args;
}

std::vector<std::string> ProbeArguments(const std::string& ffprobe, const std::string& input) {
    // -pattern_type none: a '%' or '*' in a name is a character, not a
    // pattern; -count_packets: what the file holds, against its header.
    return {ffprobe, "-hide_banner", "-loglevel", "error", "-pattern_type", "none", "-count_packets",
            "-show_entries",
            "stream=codec_type,width,height,avg_frame_rate,r_frame_rate,duration,start_time,nb_read_packets,"
            "color_space,color_primaries,color_transfer,color_range:stream_tags=DURATION:stream_side_data=rotation:"
            "format=format_name,duration",
            "-of", "default", input};
}

std::vector<std::string> FrameCountArguments(const std::string& ffprobe, const std::string& input) {
    // csv=p=0 leaves out the section name, so the output is the bare count. Packets are counted
    // without decoding, which equals the frames when each packet holds one.
    return {ffprobe, "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
            "stream=nb_read_packets", "-of", "csv=p=0", input};
}

}  // namespace quadroll_cli
