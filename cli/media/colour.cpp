/*
 * Turns a clip's colour tags into a matrix, a range and output tags, then spells tags as encoder
 * options or as a filter. JoinColour builds its plan from ClipMatrix, FullRange and Stated;
 * TagArguments and FrameTagsFilter write out the fields that are not empty. No state is kept
 * between calls.
 */
#include "cli/media/colour.h"

namespace quadroll_cli {

namespace {

std::string Stated(const std::string& tag) { return tag == "unknown" ? std::string() : tag; }

}  // namespace

ColourTags StatedTags(const ColourTags& tags) {
    return ColourTags{Stated(tags.space), Stated(tags.primaries), Stated(tags.transfer), Stated(tags.range)};
}

ColourPlan PictureColour() { return ColourPlan{YuvMatrix::kBt709, {"bt709", "bt709", "iec61966-2-1", "tv"}}; }

ColourTags RgbColourTags(const ColourTags& yuv) { return ColourTags{"gbr", yuv.primaries, yuv.transfer, "pc"}; }

// On false, *matrix keeps the value the caller gave it. The picture's size plays no part here, so
// an untagged space is BT.601 even for a large picture.
bool DecodedMatrix(const std::string& space, YuvMatrix* matrix) {
    if (space == "bt709") *matrix = YuvMatrix::kBt709;
    else if (space == "smpte170m" || space == "bt470bg" || Stated(space).empty()) *matrix = YuvMatrix::kBt601;
    else return false;
    return true;
}

YuvMatrix ClipMatrix(const ColourTags& tags, int32_t width, int32_t height) {
    YuvMatrix matrix = YuvMatrix::kBt709;
    // Untagged clips must be settled before DecodedMatrix is asked, as it ignores size. One side
    // over its limit is enough: 1024x576 gives BT.601, 720x1280 gives BT.709 by its height.
    if (Stated(tags.space).empty()) return width > 1024 || height > 576 ? YuvMatrix::kBt709 : YuvMatrix::kBt601;
    return DecodedMatrix(tags.space, &matrix) ? matrix : YuvMatrix::kBt709;
}

bool FullRange(const ColourTags& tags) { return tags.range == "pc"; }

ColourPlan JoinColour(const ColourTags& one, int32_t width, int32_t height) {
    ColourPlan plan;
    plan.matrix = ClipMatrix(one, width, height);
    plan.full_range = FullRange(one);
    // Kept beside the matrix because two names share BT.601: a stated bt470bg stays bt470bg, while
    // an untagged 720x576 clip becomes smpte170m. A bt2020nc clip is read as BT.709, so its output
    // says bt709.
    const std::string space = Stated(one.space);
    // An untagged ONE is read as players read it; the output says which.
    plan.tags.space = plan.matrix == YuvMatrix::kBt709 ? "bt709" : (space.empty() ? "smpte170m" : space);
    plan.tags.primaries = Stated(one.primaries);
    plan.tags.transfer = Stated(one.transfer);
    plan.tags.range = plan.full_range ? "pc" : "tv";
    return plan;
}

const char* MatrixFilterName(YuvMatrix matrix) { return matrix == YuvMatrix::kBt709 ? "bt709" : "bt601"; }

namespace {

// ffprobe names transfers as libavutil does; ffmpeg 5.1's -color_trc
// takes those names except the two gamma curves, which it knows by others.
std::string OptionName(const char* option, const std::string& value) {
    if (value == "gbr") return "rgb";  // ffprobe's "gbr" matrix is the encoder's "rgb"
    // The option matters because bt470bg also names a matrix and a set of primaries, which must
    // pass unchanged.
    if (std::string(option) == "-color_trc") {
        if (value == "bt470m") return "gamma22";
        if (value == "bt470bg") return "gamma28";
    }
    return value;
}

}  // namespace

std::vector<std::string> TagArguments(const ColourTags& tags) {
    std::vector<std::string> args;
    const std::pair<const char*, const std::string*> fields[] = {{"-colorspace", &tags.space},
                                                                 {"-color_primaries", &tags.primaries},
                                                                 {"-color_trc", &tags.transfer},
                                                                 {"-color_range", &tags.range}};
    // Only empty values are dropped; an "unknown" would be written out, so StatedTags has to come
    // first.
    for (const auto& [option, value] : fields)
        if (!value->empty()) args.insert(args.end(), {option, OptionName(option, *value)});
    return args;
}

std::string FrameTagsFilter(const ColourTags& tags) {
    std::string filter = "setparams";
    const std::pair<const char*, const std::string*> fields[] = {{"colorspace", &tags.space},
                                                                 {"color_primaries", &tags.primaries},
                                                                 {"color_trc", &tags.transfer},
                                                                 {"range", &tags.range}};
    char separator = '=';
    for (const auto& [option, value] : fields) {
        if (value->empty()) continue;
        filter += separator + std::string(option) + "=" + *value;
        // Switched only after a field is written, so skipped ones leave no stray colon: a lone tv
        // range gives setparams=range=tv.
        separator = ':';
    }
    return filter;
}

}  // namespace quadroll_cli
