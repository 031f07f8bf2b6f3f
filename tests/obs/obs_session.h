// obs_session.h - libobs run headless the way the OBS tests and benchmark
// drive it: on the X display in $DISPLAY (libobs 29 has no surfaceless
// mode), EGL and OpenGL (Mesa's llvmpipe under Xvfb), only the modules
// asked for, pictures read back from the GPU into memory.
//
// One session per process: Start once, Stop at the end. Every other call
// comes between the two, from the test's thread.
#pragma once

#include <obs.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/frei0r/rgba_image.h"

namespace obs_testing {

using frei0r_testing::RgbaImage;

// Starts libobs on $DISPLAY. False with a message when it cannot.
bool StartObs(std::string* error);
void StopObs();

// Loads and initialises a module from its binary and its data folder, as
// OBS does with each plug-in it finds. The obs_open_module result, or
// MODULE_ERROR when obs_init_module fails.
int LoadModule(const std::string& binary, const std::string& dataFolder);
// A module of Debian's obs-studio package by name ("image-source").
int LoadSystemModule(const std::string& name);

// The canvas: cx x cy at 30 frames a second, output BGRA at the same size
// (which OBS rounds down to a multiple of 4 x 2: obs_get_video_info).
// hdr: a 10-bit PQ canvas (P010 output), whose scenes render in 16-bit
// float. No raw-video callback may be active.
bool ResetVideo(uint32_t cx, uint32_t cy, bool hdr, std::string* error);

// A picture source showing a PNG file.
obs_source_t* MakePictureSource(const std::string& name, const std::string& pngPath);
// A private scene holding one source (at 0, 0, unscaled).
obs_scene_t* MakeScene(const std::string& name, obs_source_t* item);

// `source` rendered into a texture of our own of the canvas's size and read
// back: 8-bit RGBA bytes, or 32-bit floats (4 per pixel) for float. The
// render is the video thread's, in a pass whose tick began after the call,
// so settings and manual times given before the call are in use; a source
// is never drawn while the video thread ticks it. Needs the video running
// (ResetVideo); empty when it did not serve the render within 120 s.
RgbaImage RenderToImage(obs_source_t* source, uint32_t cx, uint32_t cy);
std::vector<float> RenderToFloats(obs_source_t* source, uint32_t cx, uint32_t cy);

// The two textures OBS hands a transition between `a` and `b`: a probe
// transition of the test's own, run through obs_transition_video_render
// like any transition, copies them. RGBA bytes, 8-bit textures only.
struct TexturePair {
    RgbaImage a, b;
};
TexturePair TexturesHandedToTransitions(obs_source_t* a, obs_source_t* b, uint32_t cx, uint32_t cy);

// Blocks until the video thread has run `count` more ticks, in which
// sources take their deferred settings and transitions their manual time
// (false after 20 s).
bool WaitTicks(uint64_t count);

// Puts `transition` in manual mode from `a` to `b` at time t and waits
// until the video thread has ticked it there, its settings applied.
void ShowTransitionAt(obs_source_t* transition, obs_source_t* a, obs_source_t* b, float t);

// The canvas's frames as OBS's output sees them: a raw video callback of
// BGRA frames (the output format ResetVideo sets), at the output's size.
class FrameGrabber {
  public:
    FrameGrabber();
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;

    // Blocks until `count` more frames have arrived (false after 20 s).
    bool WaitFrames(uint64_t count);
    // The newest frame, as RGBA bytes.
    RgbaImage Latest();

  private:
    static void OnFrame(void* param, video_data* frame);

    uint32_t cx_, cy_;
    std::mutex mutex_;
    std::vector<uint8_t> bgra_;
    std::atomic<uint64_t> frames_{0};
};

}  // namespace obs_testing
