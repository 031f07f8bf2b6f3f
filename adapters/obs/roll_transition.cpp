/*
 * Connects the roll to OBS as a transition source. Create builds one RollTransition per source and
 * Update turns its settings into atomics. For each frame VideoRender has OBS hand both scenes'
 * textures and the time to DrawFrame, which eases the time and draws with the CPU path or with the
 * planner and effect. Sound takes a separate path through AudioRender and follows the plain
 * transition time.
 */
#include "adapters/obs/roll_transition.h"

#include <atomic>
#include <new>

#include "adapters/obs/cpu_path.h"
#include "adapters/obs/roll_effect.h"
#include "adapters/obs/texture_frame.h"
#include "render/easing.h"
#include "render/rgba_options.h"

namespace quadroll_obs {

namespace {

// Keys shared by Update, GetDefaults and GetProperties; settings already saved are found under
// these exact strings.
constexpr const char* kStyle = "style";
constexpr const char* kReverse = "reverse";
constexpr const char* kDrawOnCpu = "draw_on_cpu";
constexpr const char* kMirror = "mirror";
constexpr const char* kEasing = "easing";
constexpr const char* kKeepAlpha = "keep_alpha";
constexpr long long kHorizontal = 0;
constexpr long long kVertical = 1;

// The state of one transition source, owned by OBS as the void* that Create returns and Destroy
// deletes. The effect, CPU path and planner keep textures and buffers from frame to frame, so each
// instance has its own. The settings are separate atomics: a frame drawn during Update may see
// some new values and some old ones.
struct RollTransition {
    obs_source_t* source;
    RollEffect effect;
    CpuPath cpu;
    TexturePlanner planner;
    // Written by OBS's UI thread (Update), read by its graphics thread.
    std::atomic<bool> vertical{false};
    std::atomic<bool> reverse{false};
    std::atomic<bool> drawOnCpu{false};
    std::atomic<quadroll::Mirror> mirror{quadroll::Mirror::kNone};
    std::atomic<quadroll::Easing> easing{quadroll::Easing::kLinear};
    std::atomic<bool> keepAlpha{false};

    explicit RollTransition(obs_source_t* s) : source(s) {}
};

const char* GetName(void*) { return obs_module_text("FourPieceRoll"); }

// Values outside the known choices fall back instead of failing: a style other than 1 is
// horizontal.
void Update(void* data, obs_data_t* settings) {
    auto* t = static_cast<RollTransition*>(data);
    t->vertical = obs_data_get_int(settings, kStyle) == kVertical;
    t->reverse = obs_data_get_bool(settings, kReverse);
    t->drawOnCpu = obs_data_get_bool(settings, kDrawOnCpu);
    const long long mirror = obs_data_get_int(settings, kMirror);
    // The range is checked before the cast, so a stored 4 or -1 gives kNone and not an enumerator
    // that does not exist.
    t->mirror = mirror >= 0 && mirror <= 3 ? static_cast<quadroll::Mirror>(mirror) : quadroll::Mirror::kNone;
    const char* easing = obs_data_get_string(settings, kEasing);
    // A name EasingNamed does not know gives linear.
    t->easing = quadroll::EasingNamed(easing != nullptr ? easing : "").value_or(quadroll::Easing::kLinear);
    t->keepAlpha = obs_data_get_bool(settings, kKeepAlpha);
}

// Update runs before the pointer is returned, so the first frame already uses the source's
// settings. A failed allocation returns null.
void* Create(obs_data_t* settings, obs_source_t* source) {
    auto* t = new (std::nothrow) RollTransition(source);
    if (t == nullptr) return nullptr;
    Update(t, settings);
    return t;
}

void Destroy(void* data) { delete static_cast<RollTransition*>(data); }

// These match the initial values in RollTransition and the fallbacks in Update; change them
// together.
void GetDefaults(obs_data_t* settings) {
    obs_data_set_default_int(settings, kStyle, kHorizontal);
    obs_data_set_default_bool(settings, kReverse, false);
    obs_data_set_default_bool(settings, kDrawOnCpu, false);
    obs_data_set_default_int(settings, kMirror, 0);
    obs_data_set_default_string(settings, kEasing, "linear");
    obs_data_set_default_bool(settings, kKeepAlpha, false);
}

obs_properties_t* GetProperties(void*) {
    obs_properties_t* props = obs_properties_create();
    obs_property_t* style = obs_properties_add_list(props, kStyle, obs_module_text("Style"), OBS_COMBO_TYPE_LIST,
                                                    OBS_COMBO_FORMAT_INT);
    obs_property_list_add_int(style, obs_module_text("Style.Horizontal"), kHorizontal);
    obs_property_list_add_int(style, obs_module_text("Style.Vertical"), kVertical);
    obs_properties_add_bool(props, kReverse, obs_module_text("Reverse"));
    obs_property_t* mirror = obs_properties_add_list(props, kMirror, obs_module_text("Mirror"), OBS_COMBO_TYPE_LIST,
                                                     OBS_COMBO_FORMAT_INT);
    // Update casts these numbers straight to quadroll::Mirror, so they must stay equal to its
    // enumerators and within the range tested there.
    obs_property_list_add_int(mirror, obs_module_text("Mirror.None"), 0);
    obs_property_list_add_int(mirror, obs_module_text("Mirror.Horizontal"), 1);
    obs_property_list_add_int(mirror, obs_module_text("Mirror.Vertical"), 2);
    obs_property_list_add_int(mirror, obs_module_text("Mirror.Both"), 3);
    obs_property_t* easing = obs_properties_add_list(props, kEasing, obs_module_text("Easing"), OBS_COMBO_TYPE_LIST,
                                                     OBS_COMBO_FORMAT_STRING);
    // The second string is what gets stored, and it must be a name EasingNamed accepts; the first
    // is only the label shown.
    obs_property_list_add_string(easing, obs_module_text("Easing.Linear"), "linear");
    obs_property_list_add_string(easing, obs_module_text("Easing.In"), "in");
    obs_property_list_add_string(easing, obs_module_text("Easing.Out"), "out");
    obs_property_list_add_string(easing, obs_module_text("Easing.InOut"), "in-out");
    obs_properties_add_bool(props, kKeepAlpha, obs_module_text("KeepAlpha"));
    return props;
}

// Called back by OBS from VideoRender with both scenes rendered to textures. If the effect did not
// compile and the CPU path refuses the pictures, nothing is drawn.
void DrawFrame(void* data, gs_texture_t* a, gs_texture_t* b, float time, uint32_t cx, uint32_t cy) {
    auto* t = static_cast<RollTransition*>(data);
    // Every output texel is written whole: no blending with what the
    // target held, and no sRGB encoding of the bytes gathered.
    gs_blend_state_push();
    gs_enable_blending(false);
    // Remembered because the caller's setting has to be put back after drawing.
    const bool srgb = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(false);

    // The CPU path when asked for or when the effect did not compile; the
    // effect for everything else, and for what the CPU path cannot take
    // (10-bit and HDR pictures). Both draw the mirror and kept alpha.
    const bool vertical = t->vertical, reverse = t->reverse;
    const quadroll::Easing easing = t->easing;
    // Linear passes the time through untouched. At time 0.5, in gives 0.5 * 0.5 = 0.25 and out
    // gives 0.5 * (2 - 0.5) = 0.75.
    const float progress = easing == quadroll::Easing::kLinear ? time : quadroll::EasedProgress(easing, time);
    const quadroll::RgbaOptions options{t->mirror, t->keepAlpha};
    bool drawn = false;
    if (t->drawOnCpu || !t->effect.Ready())
        drawn = t->cpu.Draw(t->effect, a, b, cx, cy, vertical, reverse, progress, options);
    if (!drawn && t->effect.Ready()) {
        // Plan has to finish before the table is asked for: it fills the bytes and may reallocate
        // them when the canvas size changes.
        const TextureFrame frame = t->planner.Plan(cx, cy, vertical, reverse, progress, options);
        t->effect.Draw(a, b, frame, t->planner.TableBytes(), t->planner.TableCapacity(), cx, cy);
    }

    gs_enable_framebuffer_srgb(srgb);
    gs_blend_state_pop();
}

void VideoRender(void* data, gs_effect_t*) {
    obs_transition_video_render(static_cast<RollTransition*>(data)->source, DrawFrame);
}

// The two gains add up to 1: at t = 0.25, A plays at 0.75 and B at 0.25. Easing and reverse do not
// reach them, so they shape the picture only.
float MixA(void*, float t) { return 1.0f - t; }
float MixB(void*, float t) { return t; }

bool AudioRender(void* data, uint64_t* ts_out, obs_source_audio_mix* audio, uint32_t mixers, size_t channels,
                 size_t sample_rate) {
    return obs_transition_audio_render(static_cast<RollTransition*>(data)->source, ts_out, audio, mixers, channels,
                                       sample_rate, MixA, MixB);
}

// Leaves the choice to OBS's transition helper; the caller's preferred spaces are not consulted.
gs_color_space ColorSpace(void* data, size_t, const gs_color_space*) {
    return obs_transition_video_get_color_space(static_cast<RollTransition*>(data)->source);
}

}  // namespace

obs_source_info RollTransitionInfo() {
    // Value-initialised, so callbacks and flags not set below are null or zero.
    obs_source_info info{};
    info.id = kTransitionId;
    info.type = OBS_SOURCE_TYPE_TRANSITION;
    info.get_name = GetName;
    info.create = Create;
    info.destroy = Destroy;
    info.update = Update;
    info.get_defaults = GetDefaults;
    info.get_properties = GetProperties;
    info.video_render = VideoRender;
    info.audio_render = AudioRender;
    info.video_get_color_space = ColorSpace;
    return info;
}

}  // namespace quadroll_obs
