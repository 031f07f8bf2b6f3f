/*
 * Keeps one table of output forms and answers questions from it: a path's ending picks a row, and
 * the row decides which options are accepted, which pixels the encoder reads and which sizes can
 * be written. ChooseEncoding comes first, because the pixel and size questions read the row
 * through the pointer it sets. Options or sizes a row cannot take end in a UsageError.
 */
#include "cli/media/output_forms.h"

#include "cli/plumbing/cli_error.h"

namespace quadroll_cli {

const std::vector<OutputFormat>& OutputForms() {
    // Built on the first call and constant afterwards, so row pointers kept in an EncodeChoice
    // stay valid. Row order is also the order in messages.
    static const std::vector<OutputFormat> forms = {
        {".gif", "gif", VideoCodec::kGif, {}, {"-loop", "0"}, false, false, false, "GIF, one palette"},
        {".mp4", "mp4", VideoCodec::kH264, {"-c:a", "aac", "-b:a", "192k"}, {"-movflags", "+faststart"}, true, false,
         true, "H.264 and AAC"},
        {".mov", "mov", VideoCodec::kH264, {"-c:a", "aac", "-b:a", "192k"}, {"-movflags", "+faststart"}, true, false,
         true, "H.264 and AAC"},
        {".mkv", "matroska", VideoCodec::kH264, {"-c:a", "aac", "-b:a", "192k"}, {}, true, true, true,
         "H.264 and AAC; FFV1 and FLAC with --lossless"},
        {".webm", "webm", VideoCodec::kVp9, {"-c:a", "libopus", "-b:a", "128k"}, {}, true, false, false,
         "VP9 and Opus"},
    };
    return forms;
}

const OutputFormat* OutputFormatOf(const std::string& path) {
    // The match is case-sensitive: "a.mp4" finds its row, "a.MP4" finds none.
    for (const OutputFormat& form : OutputForms())
        if (path.ends_with(form.extension)) return &form;
    return nullptr;
}

std::string OutputExtensions() {
    const std::vector<OutputFormat>& forms = OutputForms();
    std::string text;
    for (size_t i = 0; i < forms.size(); ++i)
        text += (i == 0 ? "" : i + 1 == forms.size() ? " or " : ", ") + forms[i].extension;
    return text;
}

RawPixels EncodeChoice::pixels() const {
    // Alpha is tested first, so it wins over lossless.
    if (alpha) return RawPixels::kRgba;
    return lossless || format->codec == VideoCodec::kGif ? RawPixels::kBgr24 : RawPixels::kYuv420p;
}

Size EvenSize(const EncodeChoice& choice, Size size, bool asked, std::string* note) {
    note->clear();
    if (!choice.even_sides() || (size.width % 2 == 0 && size.height % 2 == 0)) return size;
    auto text = [](Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); };
    // Clearing the lowest bit rounds down, adding one first rounds up: 853x481 gives 852x480 and
    // 854x482.
    const Size down{size.width & ~1, size.height & ~1}, up{(size.width + 1) & ~1, (size.height + 1) & ~1};
    const std::string why = choice.format->extension + " holds yuv420p, whose sides must be even";
    if (asked) {
        // A side of 1 rounds down to 0, so 1x481 is offered only 2x482.
        std::string use = (down.width > 0 && down.height > 0 ? text(down) + " or " : "") + text(up);
        throw UsageError("--size " + text(size) + ": " + why + "; use " + use);
    }
    if (down.width == 0 || down.height == 0)
        throw UsageError(text(size) + ": too small for " + choice.format->extension + " (" + why + "); give --size");
    *note = "note: " + text(size) + " is written as " + text(down) + ": " + why;
    return down;
}

EncodeChoice ChooseEncoding(const std::string& output, bool lossless, int crf, const std::string& preset) {
    EncodeChoice choice;
    choice.format = OutputFormatOf(output);
    if (choice.format == nullptr)
        throw UsageError("-o " + output + ": unknown output form; use " + OutputExtensions());
    if (lossless && !choice.format->lossless)
        throw UsageError("--lossless: writes FFV1 in Matroska; name a .mkv output, not " + output);
    // A negative crf means not given, while 0 is a real setting.
    if (lossless && crf >= 0) throw UsageError("--crf: a lossless clip has no quality setting");
    const VideoCodec codec = choice.format->codec;
    if (codec == VideoCodec::kGif && crf >= 0) throw UsageError("--crf: a GIF has no quality setting");
    const bool vp9 = codec == VideoCodec::kVp9;
    // An absent crf passes here, being below either limit.
    if (crf > (vp9 ? 63 : 51))
        throw UsageError("--crf " + std::to_string(crf) + ": " + (vp9 ? "VP9 takes 0 to 63" : "H.264 takes 0 to 51"));
    choice.lossless = lossless;
    choice.crf = crf >= 0 ? crf : (vp9 ? 30 : 18);
    choice.preset = preset;
    return choice;
}

}  // namespace quadroll_cli
