/*
 * Blends two video inputs into one RGBA output as a GStreamer aggregator element, with the drawing
 * itself left to the renderer. The pad type makes the base class convert and scale an input to the
 * output's format and size before a frame is drawn. Caps negotiation picks that size and rate,
 * mostly from the lower-numbered pad. For an output buffer the element then syncs controlled
 * properties, copies the settings under the object lock, turns the time into a progress, and
 * rolls, copies or blacks out depending on how many inputs have a picture. The object lock guards
 * the settings and the pad list, and it is not recursive, so calls that may take it are made while
 * it is not held.
 */
#include "adapters/gstreamer/quadroll_mix.h"

#include <gst/video/gstvideoaggregator.h>
#include <gst/video/video.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "adapters/gstreamer/mix_progress.h"
#include "render/easing.h"
#include "render/mirror.h"
#include "render/rgba_frame.h"
#include "render/rgba_options.h"

GST_DEBUG_CATEGORY_STATIC(quadroll_mix_debug);
#define GST_CAT_DEFAULT quadroll_mix_debug

namespace {

// These numbers are the values of the style property. They are compared, not cast, when a frame is
// drawn, so they need not agree with the numbers of quadroll::RollStyle.
enum MixStyle { kStyleHorizontal = 0, kStyleVertical = 1 };

// GObject reserves property id 0, so kPropZero holds that place and is not installed. The other
// ids link an installed property to its case in the setter and the getter; a new one needs an
// entry in all three places and a default in quadroll_mix_init.
enum {
    kPropZero,
    kPropPosition,
    kPropDuration,
    kPropOffset,
    kPropStyle,
    kPropReverse,
    kPropMirror,
    kPropEasing,
    kPropKeepAlpha,
};

// Two is also built into TakeInputs, which keeps two pads, and into the two scratch buffers, so
// raising this number alone would not add an input.
constexpr guint kMaxSinkPads = 2;

}  // namespace

// ---- the pad: a convert pad that also scales to the output size

struct QuadrollMixPad {
    // The parent must stay the first member: GObject treats a pointer to the instance as a pointer
    // to its parent. The same holds for the class structs.
    GstVideoAggregatorConvertPad parent;
};
struct QuadrollMixPadClass {
    GstVideoAggregatorConvertPadClass parent_class;
};

GType quadroll_mix_pad_get_type(void);
// The macro also defines quadroll_mix_pad_parent_class, through which the override below reaches
// the base implementation.
G_DEFINE_TYPE(QuadrollMixPad, quadroll_mix_pad, GST_TYPE_VIDEO_AGGREGATOR_CONVERT_PAD)

static void quadroll_mix_pad_create_conversion_info(GstVideoAggregatorConvertPad* pad, GstVideoAggregator* vagg,
                                                    GstVideoInfo* info) {
    // The base class goes first because it chooses the format and colours to convert to; what
    // follows only replaces the size in its answer.
    GST_VIDEO_AGGREGATOR_CONVERT_PAD_CLASS(quadroll_mix_pad_parent_class)->create_conversion_info(pad, vagg, info);
    // Without a known format no strides or plane sizes can be computed, so the base class's answer
    // is left as it is.
    if (info->finfo == nullptr || GST_VIDEO_INFO_FORMAT(info) == GST_VIDEO_FORMAT_UNKNOWN) return;
    const gint width = GST_VIDEO_INFO_WIDTH(&vagg->info), height = GST_VIDEO_INFO_HEIGHT(&vagg->info);
    // An input that already has the output's size needs no scaling, and the base class's choice
    // stands.
    if (GST_VIDEO_INFO_WIDTH(info) == width && GST_VIDEO_INFO_HEIGHT(info) == height) return;
    GstVideoInfo scaled;
    // Setting the format computes strides, offsets and buffer size for the new dimensions, which
    // changing width and height in place would leave stale. It also resets the remaining fields to
    // defaults, so those that matter are copied back below.
    gst_video_info_set_interlaced_format(&scaled, GST_VIDEO_INFO_FORMAT(info), GST_VIDEO_INFO_INTERLACE_MODE(info),
                                         width, height);
    scaled.chroma_site = info->chroma_site;
    scaled.colorimetry = info->colorimetry;
    // The pixel aspect ratio is the output's, not the input's, because the picture is stretched
    // over the whole output: a 640x480 input fills a 1280x720 output without borders.
    scaled.par_n = vagg->info.par_n;
    scaled.par_d = vagg->info.par_d;
    scaled.fps_n = info->fps_n;
    scaled.fps_d = info->fps_d;
    scaled.flags = info->flags;
    *info = scaled;
}

static void quadroll_mix_pad_class_init(QuadrollMixPadClass* klass) {
    GST_VIDEO_AGGREGATOR_CONVERT_PAD_CLASS(klass)->create_conversion_info = quadroll_mix_pad_create_conversion_info;
}

static void quadroll_mix_pad_init(QuadrollMixPad*) {}

// ---- the element

struct QuadrollMix {
    // The parent stays first, as in the pad. GObject allocates this struct as zeroed memory and
    // runs no C++ constructors, so a member with a constructor has to be held by pointer, created
    // in quadroll_mix_init and deleted in finalize, as scratch is.
    GstVideoAggregator parent;
    // Properties, read and written under the object lock.
    double position;
    guint64 duration, offset;
    gint style;
    gboolean reverse;
    // Mirror and easing are kept as gint because that is what a GValue enum carries; they are cast
    // to the renderer's types when a frame is drawn.
    gint mirror;     // quadroll::Mirror
    gint easing;     // quadroll::Easing
    gboolean keep_alpha;
    // Inputs whose rows are not the output's distance apart are copied here
    // first; the renderer takes one row step for all three pictures.
    std::vector<uint8_t>* scratch;
};
struct QuadrollMixClass {
    GstVideoAggregatorClass parent_class;
};

G_DEFINE_TYPE(QuadrollMix, quadroll_mix, GST_TYPE_VIDEO_AGGREGATOR)

GType quadroll_mix_style_get_type(void) {
    static GType type = 0;
    // g_once_init_enter lets one thread register the type while others wait for the result, since
    // registering the same name twice would fail.
    if (g_once_init_enter(&type)) {
        // The array is static because GLib keeps the pointer instead of copying the entries. The
        // row of nulls ends the list.
        static const GEnumValue values[] = {
            {kStyleHorizontal, "The quarters roll sideways", "horizontal"},
            {kStyleVertical, "The quarters roll across rows", "vertical"},
            {0, nullptr, nullptr},
        };
        g_once_init_leave(&type, g_enum_register_static("QuadrollMixStyle", values));
    }
    return type;
}

// The names are those of every channel (render/mirror.h, render/easing.h).
GType quadroll_mix_mirror_get_type(void) {
    static GType type = 0;
    if (g_once_init_enter(&type)) {
        // The values are the renderer's own enumerators, which is what makes the cast back to
        // quadroll::Mirror in quadroll_mix_aggregate_frames correct.
        static const GEnumValue values[] = {
            {static_cast<gint>(quadroll::Mirror::kNone), "Not mirrored", "none"},
            {static_cast<gint>(quadroll::Mirror::kHorizontal), "Mirrored left and right", "horizontal"},
            {static_cast<gint>(quadroll::Mirror::kVertical), "Mirrored top and bottom", "vertical"},
            {static_cast<gint>(quadroll::Mirror::kBoth), "Mirrored both ways", "both"},
            {0, nullptr, nullptr},
        };
        g_once_init_leave(&type, g_enum_register_static("QuadrollMixMirror", values));
    }
    return type;
}

GType quadroll_mix_easing_get_type(void) {
    static GType type = 0;
    if (g_once_init_enter(&type)) {
        // As with the mirror, the registered numbers are those of quadroll::Easing, so the stored
        // gint can be cast straight back.
        static const GEnumValue values[] = {
            {static_cast<gint>(quadroll::Easing::kLinear), "Evenly", "linear"},
            {static_cast<gint>(quadroll::Easing::kIn), "Starts slowly", "in"},
            {static_cast<gint>(quadroll::Easing::kOut), "Ends slowly", "out"},
            {static_cast<gint>(quadroll::Easing::kInOut), "Starts and ends slowly", "in-out"},
            {0, nullptr, nullptr},
        };
        g_once_init_leave(&type, g_enum_register_static("QuadrollMixEasing", values));
    }
    return type;
}

// A plain cast with no runtime type check, unlike the usual GObject macros; it relies on parent
// being the first member and on the caller passing a QuadrollMix.
#define QUADROLL_MIX(obj) (reinterpret_cast<QuadrollMix*>(obj))

// Any raw video format is accepted here, since the convert pad turns it into the output's RGBA.
// The number that replaces %u decides which input is FROM.
static GstStaticPadTemplate sink_template =
    GST_STATIC_PAD_TEMPLATE("sink_%u", GST_PAD_SINK, GST_PAD_REQUEST, GST_STATIC_CAPS(GST_VIDEO_CAPS_MAKE(GST_VIDEO_FORMATS_ALL)));

// framerate from 1/MAX up: 0/1 (a still picture) does not negotiate.
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/x-raw, format = (string) RGBA, width = (int) [ 1, 2147483647 ], "
                    "height = (int) [ 1, 2147483647 ], framerate = (fraction) [ 1/2147483647, 2147483647/1 ]"));

// May run on an application thread while a frame is being drawn, and also from
// gst_object_sync_values on the streaming thread. The lock keeps a write from landing in the
// middle of the copy that quadroll_mix_aggregate_frames takes.
static void quadroll_mix_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    QuadrollMix* self = QUADROLL_MIX(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
        case kPropPosition: self->position = g_value_get_double(value); break;
        case kPropDuration: self->duration = g_value_get_uint64(value); break;
        case kPropOffset: self->offset = g_value_get_uint64(value); break;
        case kPropStyle: self->style = g_value_get_enum(value); break;
        case kPropReverse: self->reverse = g_value_get_boolean(value); break;
        case kPropMirror: self->mirror = g_value_get_enum(value); break;
        case kPropEasing: self->easing = g_value_get_enum(value); break;
        case kPropKeepAlpha: self->keep_alpha = g_value_get_boolean(value); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
    GST_OBJECT_UNLOCK(self);
}

static void quadroll_mix_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    QuadrollMix* self = QUADROLL_MIX(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
        case kPropPosition: g_value_set_double(value, self->position); break;
        case kPropDuration: g_value_set_uint64(value, self->duration); break;
        case kPropOffset: g_value_set_uint64(value, self->offset); break;
        case kPropStyle: g_value_set_enum(value, self->style); break;
        case kPropReverse: g_value_set_boolean(value, self->reverse); break;
        case kPropMirror: g_value_set_enum(value, self->mirror); break;
        case kPropEasing: g_value_set_enum(value, self->easing); break;
        case kPropKeepAlpha: g_value_set_boolean(value, self->keep_alpha); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
    GST_OBJECT_UNLOCK(self);
}

// Runs once, when the last reference is gone. The delete[] matches the new[] in quadroll_mix_init,
// and chaining up comes last because the parent goes on to release the instance itself.
static void quadroll_mix_finalize(GObject* object) {
    delete[] QUADROLL_MIX(object)->scratch;
    G_OBJECT_CLASS(quadroll_mix_parent_class)->finalize(object);
}

// The number in a pad name "sink_N"; the two inputs are told apart by it.
static guint SinkNumber(GstPad* pad) {
    const gchar* name = GST_PAD_NAME(pad);
    // "sink_12" gives 12. A name without the prefix gives G_MAXUINT and so sorts behind the
    // numbered pads.
    return name != nullptr && g_str_has_prefix(name, "sink_") ? static_cast<guint>(std::strtoul(name + 5, nullptr, 10))
                                                             : G_MAXUINT;
}

// FROM and TO: the sink pads with the lower and the higher number, each
// with a reference taken; either may be null.
static void TakeInputs(GstElement* element, GstVideoAggregatorPad** from, GstVideoAggregatorPad** to) {
    *from = *to = nullptr;
    // The lock keeps the pad list from changing during the walk, and the references are taken
    // before it is released, so a pad removed right afterwards stays alive until the caller unrefs
    // it.
    GST_OBJECT_LOCK(element);
    // One pass keeps the two lowest numbers, whatever the order of the list. With sink_3 before
    // sink_1, FROM is first sink_3; then 1 < 3 moves sink_3 to TO and makes sink_1 FROM. A single
    // pad becomes FROM whatever its number is.
    for (GList* l = element->sinkpads; l != nullptr; l = l->next) {
        auto* pad = GST_VIDEO_AGGREGATOR_PAD(l->data);
        if (*from == nullptr || SinkNumber(GST_PAD(pad)) < SinkNumber(GST_PAD(*from))) {
            *to = *from;
            *from = pad;
        } else if (*to == nullptr || SinkNumber(GST_PAD(pad)) < SinkNumber(GST_PAD(*to))) {
            *to = pad;
        }
    }
    if (*from != nullptr) gst_object_ref(*from);
    if (*to != nullptr) gst_object_ref(*to);
    GST_OBJECT_UNLOCK(element);
}

static GstPad* quadroll_mix_request_new_pad(GstElement* element, GstPadTemplate* templ, const gchar* name,
                                            const GstCaps* caps) {
    // The lock covers just the read of the count. It has to be free again before the error is
    // posted or the parent adds the pad, as both take it themselves.
    GST_OBJECT_LOCK(element);
    const guint count = element->numsinkpads;
    GST_OBJECT_UNLOCK(element);
    // Counts of 0 and 1 pass on to the parent; at 2 the request is refused with an error message
    // on the bus and a null pad.
    if (count >= kMaxSinkPads) {
        GST_ELEMENT_ERROR(element, CORE, PAD, ("quadrollmix takes two inputs, sink_0 and sink_1"), (nullptr));
        return nullptr;
    }
    return GST_ELEMENT_CLASS(quadroll_mix_parent_class)->request_new_pad(element, templ, name, caps);
}

// The output: sink_0's size and rate (25/1 when it has none), unless
// downstream has fixed them already.
static GstCaps* quadroll_mix_fixate_src_caps(GstAggregator* agg, GstCaps* caps) {
    GstVideoAggregatorPad *from, *to;
    TakeInputs(GST_ELEMENT(agg), &from, &to);
    gint width = 320, height = 240, fps_n = 25, fps_d = 1;
    // Size and rate are taken over separately. With FROM at 1920x1080 and rate 0/1, and TO at
    // 1280x720 and 30/1, the result is 1920x1080 at 30/1: FROM replaces the size, but having no
    // rate it leaves TO's in place.
    for (GstVideoAggregatorPad* pad : {to, from}) {  // FROM's values win
        // A pad whose caps have not arrived yet has no format or size to offer; if that is true of
        // both, 320x240 at 25/1 remains.
        if (pad == nullptr || pad->info.finfo == nullptr || GST_VIDEO_INFO_WIDTH(&pad->info) <= 0) continue;
        width = GST_VIDEO_INFO_WIDTH(&pad->info);
        height = GST_VIDEO_INFO_HEIGHT(&pad->info);
        if (GST_VIDEO_INFO_FPS_N(&pad->info) > 0 && GST_VIDEO_INFO_FPS_D(&pad->info) > 0) {
            fps_n = GST_VIDEO_INFO_FPS_N(&pad->info);
            fps_d = GST_VIDEO_INFO_FPS_D(&pad->info);
        }
    }
    // Gives back the references from TakeInputs; the pad infos are not used after this point.
    if (from != nullptr) gst_object_unref(from);
    if (to != nullptr) gst_object_unref(to);

    // Both calls take over the reference to caps and return the one to use from here on.
    // Truncating keeps the first structure, the one the fields below are fixed in.
    caps = gst_caps_truncate(gst_caps_make_writable(caps));
    GstStructure* s = gst_caps_get_structure(caps, 0);
    // A field that is already a single value stays as it is, and a range yields its member closest
    // to the wish: for a wish of 1920, a downstream range of 640 to 1280 gives 1280.
    gst_structure_fixate_field_nearest_int(s, "width", width);
    gst_structure_fixate_field_nearest_int(s, "height", height);
    gst_structure_fixate_field_nearest_fraction(s, "framerate", fps_n, fps_d);
    // Prefers square pixels, and only where downstream mentions the field, so that no constraint
    // is added to caps without one. The inputs' own ratios are not consulted.
    if (gst_structure_has_field(s, "pixel-aspect-ratio"))
        gst_structure_fixate_field_nearest_fraction(s, "pixel-aspect-ratio", 1, 1);
    return gst_caps_fixate(caps);
}

static GstCaps* quadroll_mix_update_caps(GstVideoAggregator* vagg, GstCaps* caps) {
    // Whatever the inputs are, the output is the template's: RGBA.
    GstCaps* templ = gst_pad_get_pad_template_caps(GST_AGGREGATOR_SRC_PAD(vagg));
    // The intersection is a new reference handed to the caller, while caps itself is not released
    // here. If downstream takes no RGBA the result is empty and negotiation cannot succeed.
    GstCaps* result = gst_caps_intersect(caps, templ);
    gst_caps_unref(templ);
    return result;
}

// The picture `frame` as rows `stride` apart: itself, or a copy in `scratch`.
static const uint8_t* WithStride(const GstVideoFrame* frame, gint stride, gint height, std::vector<uint8_t>* scratch) {
    // RGBA is packed, so plane 0 holds the whole picture at 4 bytes per pixel. This relies on the
    // pad having already converted the frame to the output's format and size.
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(frame, 0));
    const gint own = GST_VIDEO_FRAME_PLANE_STRIDE(frame, 0);
    // With equal strides the mapped frame is used directly, so the returned pointer is valid no
    // longer than that mapping.
    if (own == stride) return data;
    // Only the visible pixels are copied, because either stride may be the larger one. For 100
    // pixels with an input stride of 416 and an output stride of 400, row 2 moves 400 bytes from
    // offset 832 to offset 800.
    const size_t row = static_cast<size_t>(GST_VIDEO_FRAME_WIDTH(frame)) * 4;
    // The vector lives as long as the element, so frames of an unchanged size reuse its memory.
    // Resizing can move the data, which is why the two inputs must not share one vector.
    scratch->resize(static_cast<size_t>(stride) * static_cast<size_t>(height));
    for (gint y = 0; y < height; ++y)
        std::memcpy(scratch->data() + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    data + static_cast<ptrdiff_t>(y) * own, row);
    return scratch->data();
}

// The picture as it is, opaque like every frame the roll draws (with
// keep-alpha, its own alpha, as the roll's pixels keep theirs).
static void CopyPicture(const GstVideoFrame* in, GstVideoFrame* out, bool keep_alpha) {
    // The dimensions come from the output, so the input has to be at least as large; the
    // conversion in the pad sees to that.
    const gint height = GST_VIDEO_FRAME_HEIGHT(out), width = GST_VIDEO_FRAME_WIDTH(out);
    const size_t row = static_cast<size_t>(width) * 4;
    const auto* src = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(in, 0));
    auto* dst = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0));
    for (gint y = 0; y < height; ++y) {
        uint8_t* line = dst + static_cast<ptrdiff_t>(y) * GST_VIDEO_FRAME_PLANE_STRIDE(out, 0);
        // Rows are addressed through each frame's own stride, so this path needs neither equal
        // strides nor the scratch copy, and both pictures stay top line first.
        std::memcpy(line, src + static_cast<ptrdiff_t>(y) * GST_VIDEO_FRAME_PLANE_STRIDE(in, 0), row);
        if (keep_alpha) continue;
        for (gint x = 0; x < width; ++x) line[4 * x + 3] = 0xFF;
    }
}

// Used when neither input has a picture. The alpha is opaque even with keep-alpha, as there is no
// input pixel to take one from.
static void FillBlack(GstVideoFrame* out) {
    const gint height = GST_VIDEO_FRAME_HEIGHT(out), width = GST_VIDEO_FRAME_WIDTH(out);
    auto* dst = static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(out, 0));
    for (gint y = 0; y < height; ++y) {
        // The pointer is set afresh from the stride for each row, which skips any padding after
        // the last pixel.
        uint8_t* p = dst + static_cast<ptrdiff_t>(y) * GST_VIDEO_FRAME_PLANE_STRIDE(out, 0);
        for (gint x = 0; x < width; ++x, p += 4) p[0] = p[1] = p[2] = 0, p[3] = 0xFF;
    }
}

static GstFlowReturn quadroll_mix_aggregate_frames(GstVideoAggregator* vagg, GstBuffer* outbuf) {
    QuadrollMix* self = QUADROLL_MIX(vagg);
    GstAggregator* agg = GST_AGGREGATOR(vagg);

    // The controller's values, and the progress, at this frame's stream time.
    GstClockTime time = GST_BUFFER_PTS(outbuf);
    if (GST_CLOCK_TIME_IS_VALID(time)) {
        // Offsets and controllers work in stream time, while the buffer carries a position in the
        // output segment. In a segment that starts at 5 s with stream time 0, a PTS of 6 s becomes
        // 1 s. If the position has no stream time, the PTS itself is used.
        GstSegment* segment = &GST_AGGREGATOR_PAD(agg->srcpad)->segment;
        const GstClockTime stream_time = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, time);
        if (GST_CLOCK_TIME_IS_VALID(stream_time)) time = stream_time;
        // This writes controlled properties through the setter, which takes the object lock, so it
        // has to come before the locked copy below: inside it would deadlock, and after it the
        // frame would be drawn with the previous values.
        gst_object_sync_values(GST_OBJECT(self), time);
    }
    quadroll_gst::MixTiming timing;
    // The settings are copied in one go so that a property changed meanwhile affects the next
    // frame rather than half of this one. The lock is released before TakeInputs, which takes it
    // again.
    GST_OBJECT_LOCK(self);
    timing.position = self->position;
    timing.duration = self->duration;
    timing.offset = self->offset;
    const auto style = self->style == kStyleVertical ? quadroll::RollStyle::kVertical : quadroll::RollStyle::kHorizontal;
    const bool reverse = self->reverse;
    // The options are filled by position: the mirror first, then keepAlpha.
    const quadroll::RgbaOptions options{static_cast<quadroll::Mirror>(self->mirror), self->keep_alpha != FALSE};
    timing.easing = static_cast<quadroll::Easing>(self->easing);
    GST_OBJECT_UNLOCK(self);
    timing.fps_n = GST_VIDEO_INFO_FPS_N(&vagg->info);
    timing.fps_d = GST_VIDEO_INFO_FPS_D(&vagg->info);
    if (timing.fps_n <= 0 || timing.fps_d <= 0) timing.fps_n = 25, timing.fps_d = 1;  // not negotiable; defensive
    // A buffer without a time is treated as time 0. As an example, at 25/1 with a duration of 1 s
    // and offset 0, a time of 400 ms is frame 10 of 25, progress 0.4 before any easing.
    const float progress = quadroll_gst::MixProgress(timing, GST_CLOCK_TIME_IS_VALID(time) ? time : 0);

    GstVideoFrame out;
    // Mapping comes before the pads are referenced, so this early return has nothing to give back.
    // Past this point there is one exit, which unmaps the output and drops both references.
    if (!gst_video_frame_map(&out, &vagg->info, outbuf, GST_MAP_WRITE)) {
        GST_ELEMENT_ERROR(self, STREAM, FAILED, ("could not map the output frame"), (nullptr));
        return GST_FLOW_ERROR;
    }
    GstVideoAggregatorPad *from_pad, *to_pad;
    TakeInputs(GST_ELEMENT(vagg), &from_pad, &to_pad);
    // The prepared frame is the input after conversion and scaling. It belongs to the pad, so it
    // is not unmapped here, and it is null when the pad has no picture for this output time.
    const GstVideoFrame* from = from_pad != nullptr ? gst_video_aggregator_pad_get_prepared_frame(from_pad) : nullptr;
    const GstVideoFrame* to = to_pad != nullptr ? gst_video_aggregator_pad_get_prepared_frame(to_pad) : nullptr;

    const gint width = GST_VIDEO_FRAME_WIDTH(&out), height = GST_VIDEO_FRAME_HEIGHT(&out);
    if (from != nullptr && to != nullptr) {
        // The output's stride sets the step for both inputs; one that differs is copied into its
        // own scratch buffer.
        const gint stride = GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0);
        const uint8_t* from_rows = WithStride(from, stride, height, &self->scratch[0]);
        const uint8_t* to_rows = WithStride(to, stride, height, &self->scratch[1]);
        // GStreamer frames are top-down; the renderer's buffer row 0 is the
        // bottom row, so each picture is handed in as its last row, stepping up.
        const ptrdiff_t last = static_cast<ptrdiff_t>(height - 1) * stride;
        // With a height of 4 and a stride of 1280, last is 3840: the renderer's row 0 is read at
        // 3840 and its row 3 at 3840 - 3 x 1280 = 0, the top line. The negative step has to go
        // with the shifted pointers for all three pictures. The fields are filled by position, so
        // their order here must follow RgbaFrame.
        quadroll::RgbaFrame frame{static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0)) + last,
                                  from_rows + last,
                                  to_rows + last,
                                  -static_cast<ptrdiff_t>(stride),
                                  0,
                                  0,
                                  width,
                                  height,
                                  style,
                                  reverse};
        quadroll::RenderRgbaFrameWith(frame, progress, options);
    } else if (from != nullptr || to != nullptr) {
        // With one picture there is nothing to roll over, so progress, style, reverse and mirror
        // have no effect, and the picture is shown whichever pad it came from.
        CopyPicture(from != nullptr ? from : to, &out, options.keepAlpha);
    } else {
        FillBlack(&out);
    }
    gst_video_frame_unmap(&out);
    if (from_pad != nullptr) gst_object_unref(from_pad);
    if (to_pad != nullptr) gst_object_unref(to_pad);
    return GST_FLOW_OK;
}

static void quadroll_mix_class_init(QuadrollMixClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstAggregatorClass* agg_class = GST_AGGREGATOR_CLASS(klass);
    GstVideoAggregatorClass* vagg_class = GST_VIDEO_AGGREGATOR_CLASS(klass);

    GST_DEBUG_CATEGORY_INIT(quadroll_mix_debug, "quadrollmix", 0, "four-piece roll transition");

    // The accessors are set before the properties are installed, because GObject refuses a
    // readable or writable property on a class that lacks the matching function.
    object_class->set_property = quadroll_mix_set_property;
    object_class->get_property = quadroll_mix_get_property;
    object_class->finalize = quadroll_mix_finalize;

    // The one property marked controllable, meant to be animated by a controller that is synced
    // per frame. GObject clamps a value outside 0 .. 1 before the setter sees it.
    g_object_class_install_property(
        object_class, kPropPosition,
        g_param_spec_double("position", "Position",
                            "Position in the transition: 0 shows sink_0, 1 shows sink_1 (used while duration is 0)",
                            0.0, 1.0, 0.0,
                            static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_CONTROLLABLE | G_PARAM_STATIC_STRINGS)));
    // The first and last frames are both counted, so a transition of n frames takes n - 1 frame
    // lengths: 50 frames at 25/1 need 49 x 40 ms = 1960000000 ns.
    g_object_class_install_property(
        object_class, kPropDuration,
        g_param_spec_uint64("duration", "Duration",
                            "Length of the transition in nanoseconds, counted in output frames; 0: use position",
                            0, G_MAXUINT64, 0,
                            static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_PLAYING | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        object_class, kPropOffset,
        g_param_spec_uint64("offset", "Offset", "Stream time in nanoseconds at which the transition starts (with duration)",
                            0, G_MAXUINT64, 0,
                            static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_PLAYING | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        object_class, kPropStyle,
        g_param_spec_enum("style", "Style", "Which way the quarters roll", quadroll_mix_style_get_type(),
                          kStyleHorizontal,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_PLAYING | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        object_class, kPropReverse,
        g_param_spec_boolean("reverse", "Reverse",
                             "Play the roll backwards: sink_1 unrolls over sink_0, last quarter first", FALSE,
                             static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_PLAYING | G_PARAM_STATIC_STRINGS)));

    // GObject replaces a number that is not in the registered enum by the default, so the cast to
    // quadroll::Mirror receives a known enumerator. Easing is covered in the same way.
    g_object_class_install_property(
        object_class, kPropMirror,
        g_param_spec_enum("mirror", "Mirror",
                          "Mirror the roll: the mirror of the roll of the mirrored inputs, so it starts from another corner",
                          quadroll_mix_mirror_get_type(), static_cast<gint>(quadroll::Mirror::kNone),
                          static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_PLAYING | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        object_class, kPropEasing,
        g_param_spec_enum("easing", "Easing",
                          "How the frames counted over duration move through the roll (position is taken as given)",
                          quadroll_mix_easing_get_type(), static_cast<gint>(quadroll::Easing::kLinear),
                          static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_PLAYING | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        object_class, kPropKeepAlpha,
        g_param_spec_boolean("keep-alpha", "Keep alpha",
                             "Each output pixel keeps the alpha of the input pixel it shows (else opaque)", FALSE,
                             static_cast<GParamFlags>(G_PARAM_READWRITE | GST_PARAM_MUTABLE_PLAYING | G_PARAM_STATIC_STRINGS)));

    // Naming the pad type makes requested pads QuadrollMixPad instances; with the plain base type
    // the inputs would not be scaled to the output's size.
    gst_element_class_add_static_pad_template_with_gtype(element_class, &sink_template, quadroll_mix_pad_get_type());
    // The source pad has to be an aggregator pad, since quadroll_mix_aggregate_frames reads the
    // output segment from it.
    gst_element_class_add_static_pad_template_with_gtype(element_class, &src_template, GST_TYPE_AGGREGATOR_PAD);
    gst_element_class_set_static_metadata(element_class, "Four-piece roll", "Filter/Editor/Video/Compositor",
                                          "Rolls sink_0 away one quarter after another, like sheets of paper curling "
                                          "onto a cylinder, uncovering sink_1",
                                          "quadroll");
    // Of these four overrides only request_new_pad chains up to its parent. The caps functions
    // settle the output format before aggregate_frames is called to fill a buffer.
    element_class->request_new_pad = quadroll_mix_request_new_pad;
    agg_class->fixate_src_caps = quadroll_mix_fixate_src_caps;
    vagg_class->update_caps = quadroll_mix_update_caps;
    vagg_class->aggregate_frames = quadroll_mix_aggregate_frames;

    // Marks the types as part of the plug-in's interface, so that GStreamer's documentation tools
    // list them along with the element.
    gst_type_mark_as_plugin_api(quadroll_mix_pad_get_type(), static_cast<GstPluginAPIFlags>(0));
    gst_type_mark_as_plugin_api(quadroll_mix_style_get_type(), static_cast<GstPluginAPIFlags>(0));
    gst_type_mark_as_plugin_api(quadroll_mix_mirror_get_type(), static_cast<GstPluginAPIFlags>(0));
    gst_type_mark_as_plugin_api(quadroll_mix_easing_get_type(), static_cast<GstPluginAPIFlags>(0));
}

// These values must equal the defaults given in quadroll_mix_class_init: the properties are not
// construct properties, so GObject does not apply the declared defaults itself.
static void quadroll_mix_init(QuadrollMix* self) {
    self->position = 0.0;
    self->duration = 0;
    self->offset = 0;
    self->style = kStyleHorizontal;
    self->reverse = FALSE;
    self->mirror = static_cast<gint>(quadroll::Mirror::kNone);
    self->easing = static_cast<gint>(quadroll::Easing::kLinear);
    self->keep_alpha = FALSE;
    // One buffer per input, FROM at index 0 and TO at 1. Both start empty and grow only when an
    // input's stride differs from the output's.
    self->scratch = new std::vector<uint8_t>[2];
}
