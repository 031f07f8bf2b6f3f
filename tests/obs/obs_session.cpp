#include "tests/obs/obs_session.h"

#include <X11/Xlib.h>
#include <obs-module.h>
#include <obs-nix-platform.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace obs_testing {

namespace {

// Where Debian's OBS keeps its own modules: beside libobs, and their data
// under the prefix's share/obs.
constexpr const char* kSystemPlugins = QUADROLL_SYSTEM_OBS_PLUGINS "/";
// The closing slash matters here and above, because LoadSystemModule appends the module name
// directly.
constexpr const char* kSystemPluginData = QUADROLL_SYSTEM_OBS_DATA "/";
constexpr const char* kProbeId = "quadroll_test_probe";

// Shared with libobs from StartObs on, so it may be closed only after obs_shutdown.
Display* display = nullptr;
std::atomic<uint64_t> ticks{0};

// Runs on libobs's video thread while WaitTicks reads the counter from the test's thread, hence
// the atomic.
void CountTick(void*, float) { ticks.fetch_add(1); }

// Polls `done` every 2 ms for up to 120 s: long enough for a busy machine,
// short against the test's own time limit.
template <typename Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// libobs's messages of warning level and above, on stderr; the chatter of
// every source created stays out of the tests' and benchmark's output.
void LogToStderr(int level, const char* format, va_list args, void*) {
    // Level numbers grow as severity falls: LOG_WARNING is 200 and passes, LOG_INFO is 300 and is
    // dropped.
    if (level > LOG_WARNING) return;
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

// ---- the probe transition: keeps copies of the two textures it is handed

struct Probe {
    obs_source_t* source;
    gs_texture_t* copies[2] = {nullptr, nullptr};
};

// The copy is made anew when size or format changes, since gs_copy_texture needs both to match;
// otherwise it is reused from draw to draw. Needs the graphics context.
void KeepCopy(gs_texture_t** copy, gs_texture_t* texture) {
    const uint32_t w = gs_texture_get_width(texture), h = gs_texture_get_height(texture);
    const gs_color_format format = gs_texture_get_color_format(texture);
    if (*copy == nullptr || gs_texture_get_width(*copy) != w || gs_texture_get_height(*copy) != h ||
        gs_texture_get_color_format(*copy) != format) {
        gs_texture_destroy(*copy);
        *copy = gs_texture_create(w, h, format, 1, nullptr, 0);
    }
    gs_copy_texture(*copy, texture);
}

// Draws nothing itself. The textures belong to the transition, so their contents are copied here
// to be readable after the callback ends.
void ProbeDraw(void* data, gs_texture_t* a, gs_texture_t* b, float, uint32_t, uint32_t) {
    auto* probe = static_cast<Probe*>(data);
    KeepCopy(&probe->copies[0], a);
    KeepCopy(&probe->copies[1], b);
}

obs_source_info ProbeInfo() {
    obs_source_info info{};
    info.id = kProbeId;
    info.type = OBS_SOURCE_TYPE_TRANSITION;
    info.get_name = [](void*) { return "probe"; };
    info.create = [](obs_data_t*, obs_source_t* source) -> void* { return new Probe{source}; };
    info.destroy = [](void* data) {
        auto* probe = static_cast<Probe*>(data);
        // Textures may be destroyed only with the graphics context held, and this callback takes
        // it for itself.
        obs_enter_graphics();
        gs_texture_destroy(probe->copies[0]);
        gs_texture_destroy(probe->copies[1]);
        obs_leave_graphics();
        delete probe;
    };
    info.video_render = [](void* data, gs_effect_t*) {
        obs_transition_video_render(static_cast<Probe*>(data)->source, ProbeDraw);
    };
    info.audio_render = [](void* data, uint64_t* ts, obs_source_audio_mix* audio, uint32_t mixers, size_t channels,
                           size_t rate) {
        // Both sides are mixed at volume 0, so the probe is silent.
        auto mix = [](void*, float) { return 0.0f; };
        return obs_transition_audio_render(static_cast<Probe*>(data)->source, ts, audio, mixers, channels, rate, mix,
                                           mix);
    };
    info.video_get_color_space = [](void* data, size_t, const gs_color_space*) {
        return obs_transition_video_get_color_space(static_cast<Probe*>(data)->source);
    };
    return info;
}

// ---- reading textures back

// The bytes of a texture (graphics context held), rows packed.
std::vector<uint8_t> ReadTexture(gs_texture_t* texture, size_t bytesPerPixel) {
    const uint32_t w = gs_texture_get_width(texture), h = gs_texture_get_height(texture);
    // Starts as zeros, so a failed map returns a black, transparent picture of the full size.
    // bytesPerPixel must fit the texture's format: 4 for GS_RGBA, 16 for GS_RGBA32F.
    std::vector<uint8_t> bytes(size_t{w} * h * bytesPerPixel);
    gs_stagesurf_t* stage = gs_stagesurface_create(w, h, gs_texture_get_color_format(texture));
    gs_stage_texture(stage, texture);
    uint8_t* data = nullptr;
    uint32_t linesize = 0;
    if (gs_stagesurface_map(stage, &data, &linesize)) {
        // Rows are copied one at a time because the mapped surface may pad them: 5 RGBA pixels
        // take 20 bytes here, even where linesize is 32.
        for (uint32_t y = 0; y < h; ++y) {
            std::memcpy(bytes.data() + size_t{y} * w * bytesPerPixel, data + size_t{y} * linesize,
                        size_t{w} * bytesPerPixel);
        }
        gs_stagesurface_unmap(stage);
    }
    gs_stagesurface_destroy(stage);
    return bytes;
}

RgbaImage ImageOf(std::vector<uint8_t> bytes, uint32_t w, uint32_t h) {
    RgbaImage image(w, h);
    // A failed render hands over an empty vector; the image then stays as constructed and nothing
    // is read past the end.
    if (bytes.size() == size_t{w} * h * 4) std::memcpy(image.Bytes(), bytes.data(), bytes.size());
    return image;
}

// `source` drawn into a fresh texture of ours, the way a parent draws a child.
std::vector<uint8_t> RenderNow(obs_source_t* source, uint32_t cx, uint32_t cy, gs_color_format format,
                               gs_color_space space, size_t bytesPerPixel) {
    obs_enter_graphics();
    gs_texrender_t* target = gs_texrender_create(format, GS_ZS_NONE);
    std::vector<uint8_t> bytes;
    if (gs_texrender_begin_with_color_space(target, cx, cy, space)) {
        vec4 clear;
        vec4_zero(&clear);
        gs_clear(GS_CLEAR_COLOR, &clear, 0.0f, 0);
        gs_ortho(0.0f, static_cast<float>(cx), 0.0f, static_cast<float>(cy), -100.0f, 100.0f);
        obs_source_video_render(source);
        gs_texrender_end(target);
        bytes = ReadTexture(gs_texrender_get_texture(target), bytesPerPixel);
    }
    gs_texrender_destroy(target);
    obs_leave_graphics();
    return bytes;
}

// ---- renders done by the video thread

// The video thread ticks every source and then draws. A transition's tick
// holds the transition's texture lock for a moment, and a transition drawn
// while that lock is held draws its second child in place of calling its
// drawing function. A render from the test's thread can fall into that
// moment (a loaded machine makes it likelier), so every render is the video
// thread's own: a main render callback does it, in a pass whose tick began
// after the request. That tick also applied every setting and manual time
// the caller gave before asking.
struct RenderRequest {
    obs_source_t* source;
    uint32_t cx, cy;
    gs_color_format format;
    gs_color_space space;
    size_t bytesPerPixel;
    uint64_t askedAtTick;
    bool done = false;
    std::vector<uint8_t> bytes;
};

std::mutex requestMutex;
std::condition_variable requestDone;
RenderRequest* pendingRequest = nullptr;

// Runs in the video thread, after this pass's tick, graphics entered.
void ServeRenderRequest(void*, uint32_t, uint32_t) {
    std::lock_guard<std::mutex> lock(requestMutex);
    RenderRequest* r = pendingRequest;
    // A tick count above the one seen when asking: this pass's tick began
    // after the request.
    if (r == nullptr || ticks.load() <= r->askedAtTick) return;
    r->bytes = RenderNow(r->source, r->cx, r->cy, r->format, r->space, r->bytesPerPixel);
    r->done = true;
    pendingRequest = nullptr;
    requestDone.notify_all();
}

// Empty after 120 s without the video thread serving it.
std::vector<uint8_t> Render(obs_source_t* source, uint32_t cx, uint32_t cy, gs_color_format format,
                            gs_color_space space, size_t bytesPerPixel) {
    std::unique_lock<std::mutex> lock(requestMutex);
    RenderRequest request{source, cx, cy, format, space, bytesPerPixel, ticks.load(), false, {}};
    pendingRequest = &request;
    if (!requestDone.wait_for(lock, std::chrono::seconds(120), [&] { return request.done; })) {
        pendingRequest = nullptr;
        return {};
    }
    return std::move(request.bytes);
}

}  // namespace

bool StartObs(std::string* error) {
    if (std::getenv("DISPLAY") == nullptr) {
        *error = "DISPLAY is not set: run under Xvfb (scripts/test.d/80-obs.sh starts one)";
        return false;
    }
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        *error = std::string("cannot open the X display ") + std::getenv("DISPLAY");
        return false;
    }
    base_set_log_handler(LogToStderr, nullptr);
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!obs_startup("en-US", nullptr, nullptr)) {
        *error = "obs_startup failed";
        return false;
    }
    const obs_source_info probe = ProbeInfo();
    obs_register_source(&probe);
    obs_add_tick_callback(CountTick, nullptr);
    obs_add_main_render_callback(ServeRenderRequest, nullptr);
    return true;
}

void StopObs() {
    obs_remove_main_render_callback(ServeRenderRequest, nullptr);
    obs_remove_tick_callback(CountTick, nullptr);
    obs_shutdown();
    if (display != nullptr) XCloseDisplay(display);
    display = nullptr;
}

int LoadModule(const std::string& binary, const std::string& dataFolder) {
    obs_module_t* module = nullptr;
    const int opened = obs_open_module(&module, binary.c_str(), dataFolder.c_str());
    if (opened != MODULE_SUCCESS) return opened;
    return obs_init_module(module) ? MODULE_SUCCESS : MODULE_ERROR;
}

int LoadSystemModule(const std::string& name) {
    return LoadModule(kSystemPlugins + name + ".so", kSystemPluginData + name);
}

bool ResetVideo(uint32_t cx, uint32_t cy, bool hdr, std::string* error) {
    // Empties output channel 0, so a source shown on the previous canvas is not carried over to
    // the new one.
    obs_set_output_source(0, nullptr);
    obs_video_info ovi{};
    ovi.graphics_module = "libobs-opengl";
    ovi.fps_num = 30;
    ovi.fps_den = 1;
    ovi.base_width = ovi.output_width = cx;
    ovi.base_height = ovi.output_height = cy;
    // RGBA output at base size gives all-zero frames in libobs 29.0.2; BGRA
    // does not.
    ovi.output_format = hdr ? VIDEO_FORMAT_P010 : VIDEO_FORMAT_BGRA;
    ovi.gpu_conversion = true;
    ovi.colorspace = hdr ? VIDEO_CS_2100_PQ : VIDEO_CS_SRGB;
    ovi.range = VIDEO_RANGE_FULL;
    ovi.scale_type = OBS_SCALE_POINT;
    const int result = obs_reset_video(&ovi);
    if (result != OBS_VIDEO_SUCCESS) {
        *error = "obs_reset_video failed: " + std::to_string(result);
        return false;
    }
    return true;
}

// Needs the image-source module loaded. The source keeps its own reference to the settings, so
// ours is released here; the returned source is the caller's to release.
obs_source_t* MakePictureSource(const std::string& name, const std::string& pngPath) {
    obs_data_t* settings = obs_data_create();
    obs_data_set_string(settings, "file", pngPath.c_str());
    obs_source_t* source = obs_source_create_private("image_source", name.c_str(), settings);
    obs_data_release(settings);
    return source;
}

// The scene takes its own reference to the item, so the caller still has to release both.
obs_scene_t* MakeScene(const std::string& name, obs_source_t* item) {
    obs_scene_t* scene = obs_scene_create_private(name.c_str());
    obs_scene_add(scene, item);
    return scene;
}

RgbaImage RenderToImage(obs_source_t* source, uint32_t cx, uint32_t cy) {
    return ImageOf(Render(source, cx, cy, GS_RGBA, GS_CS_SRGB, 4), cx, cy);
}

std::vector<float> RenderToFloats(obs_source_t* source, uint32_t cx, uint32_t cy) {
    // The extended colour space and float format keep values above 1.0. Each pixel is 16 bytes, so
    // a 2 x 2 picture gives 64 bytes and 16 floats.
    const std::vector<uint8_t> bytes = Render(source, cx, cy, GS_RGBA32F, GS_CS_709_EXTENDED, 16);
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

TexturePair TexturesHandedToTransitions(obs_source_t* a, obs_source_t* b, uint32_t cx, uint32_t cy) {
    obs_source_t* probe = obs_source_create_private(kProbeId, "probe", nullptr);
    if (probe == nullptr) return {};
    obs_transition_set(probe, a);
    obs_transition_start(probe, OBS_TRANSITION_MODE_MANUAL, 0, b);
    // Rendered only for its side effect, the call to ProbeDraw that fills the copies; the returned
    // bytes are dropped.
    Render(probe, cx, cy, GS_RGBA, GS_CS_SRGB, 4);
    TexturePair pair;
    obs_enter_graphics();
    auto* state = static_cast<Probe*>(obs_obj_get_data(probe));
    // The copies are still null if the probe was never drawn, and the pair then comes back empty.
    // A texture whose size is not cx x cy leaves its image as constructed, through ImageOf.
    if (state->copies[0] != nullptr && state->copies[1] != nullptr) {
        pair.a = ImageOf(ReadTexture(state->copies[0], 4), cx, cy);
        pair.b = ImageOf(ReadTexture(state->copies[1], 4), cx, cy);
    }
    obs_leave_graphics();
    obs_source_release(probe);
    return pair;
}

bool WaitTicks(uint64_t count) {
    const uint64_t target = ticks.load() + count;
    return WaitFor([&] { return ticks.load() >= target; });
}

void ShowTransitionAt(obs_source_t* transition, obs_source_t* a, obs_source_t* b, float t) {
    obs_transition_set(transition, a);
    obs_transition_start(transition, OBS_TRANSITION_MODE_MANUAL, 0, b);
    obs_transition_set_manual_time(transition, t);
    // Tick callbacks run before the sources tick: two of them make sure one
    // whole tick of the sources came after this.
    WaitTicks(2);
}

FrameGrabber::FrameGrabber() {
    obs_video_info ovi{};
    obs_get_video_info(&ovi);
    // The size is read back from libobs, which may have rounded the one asked for, and is set
    // before the callback is added because OnFrame can run on another thread at once.
    cx_ = ovi.output_width;
    cy_ = ovi.output_height;
    obs_add_raw_video_callback(nullptr, OnFrame, this);
}

FrameGrabber::~FrameGrabber() { obs_remove_raw_video_callback(OnFrame, this); }

void FrameGrabber::OnFrame(void* param, video_data* frame) {
    auto* self = static_cast<FrameGrabber*>(param);
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        // Four bytes per pixel in one plane holds for BGRA output only, so the canvas must have
        // been set with hdr false.
        const size_t row = size_t{self->cx_} * 4;
        self->bgra_.resize(row * self->cy_);
        for (uint32_t y = 0; y < self->cy_; ++y) {
            std::memcpy(self->bgra_.data() + y * row, frame->data[0] + size_t{y} * frame->linesize[0], row);
        }
    }
    // Counted after the frame is stored, so once WaitFrames returns true, Latest finds that frame
    // or a newer one.
    self->frames_.fetch_add(1);
}

bool FrameGrabber::WaitFrames(uint64_t count) {
    const uint64_t target = frames_.load() + count;
    return WaitFor([&] { return frames_.load() >= target; });
}

RgbaImage FrameGrabber::Latest() {
    std::lock_guard<std::mutex> lock(mutex_);
    RgbaImage image(cx_, cy_);
    // Before the first frame the buffer is empty and the image is returned as constructed.
    if (bgra_.size() != size_t{cx_} * cy_ * 4) return image;
    uint8_t* out = image.Bytes();
    // Swaps blue and red: the bytes 10, 20, 30, 255 come out as 30, 20, 10, 255.
    for (size_t i = 0; i < bgra_.size(); i += 4) {
        out[i] = bgra_[i + 2];
        out[i + 1] = bgra_[i + 1];
        out[i + 2] = bgra_[i];
        out[i + 3] = bgra_[i + 3];
    }
    return image;
}

}  // namespace obs_testing
