/*
 * Turns two decoded clips into one run of raw frames for the encoder: the first clip's leading
 * frames unchanged, a stretch in which each output frame is rolled from one frame of both, then
 * the second clip's remaining frames unchanged. Buffers are allocated once and reused for every
 * frame. The caller still has to finish the encoder and the progress bar.
 */
#include "cli/commands/join_parts.h"

#include <cstring>
#include <vector>

#include "cli/media/unrolled_pixels.h"

namespace quadroll_cli {

namespace {

// RGBA frames (--alpha) as pictures with alpha, and back.
void FromRgba(const uint8_t* raw, Image* image) {
    const size_t pixels = static_cast<size_t>(image->width) * image->height;
    // Only alpha is sized here; rgb must already hold three bytes a pixel.
    image->alpha.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(&image->rgb[3 * i], raw + 4 * i, 3);
        image->alpha[i] = raw[4 * i + 3];
    }
}

void ToRgba(const Image& image, uint8_t* raw) {
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < pixels; ++i) {
        std::memcpy(raw + 4 * i, &image.rgb[3 * i], 3);
        raw[4 * i + 3] = image.alpha[i];
    }
}

}  // namespace

// The first decoder must supply before + transition frames and the second transition + after: with
// 20, 10 and 30 that is 30 and 40 read, 60 encoded. A count of zero skips its stretch.
void StreamJoinFrames(FrameWork& work, ClipDecoder& first, ClipDecoder& second, VideoEncoder& encoder,
                      int64_t before, int32_t transition, int64_t after) {
    StageClock& clock = *work.clock;
    HostPicture from(work.width, work.height), to(work.width, work.height);
    Image fromImage(work.width, work.height), toImage(work.width, work.height);
    std::vector<uint8_t> raw(work.frame_bytes);
    auto pass = [&](ClipDecoder& decoder) {
        const uint8_t* frame = decoder.Next();
        clock.Charge(&clock.decode);
        encoder.AddRawFrame(frame, work.frame_bytes);
        clock.Charge(&clock.encode);
        work.bar->Step(++work.done);
    };
    for (int64_t k = 0; k < before; ++k) pass(first);
    for (int32_t i = 0; i < transition; ++i) {
        const uint8_t* a = first.Next();
        const uint8_t* b = second.Next();
        clock.Charge(&clock.decode);
        const float progress = FrameProgress(i, transition, work.roll->settings().easing);
        // Alpha frames bypass the converter and are rolled as Image, so no layout time is charged.
        if (work.pixels == RawPixels::kRgba) {
            FromRgba(a, &fromImage);
            FromRgba(b, &toImage);
            ToRgba(work.roll->FrameImage(fromImage, toImage, progress), raw.data());
            clock.Charge(&clock.roll);
            encoder.AddRawFrame(raw.data(), work.frame_bytes);
            clock.Charge(&clock.encode);
            work.bar->Step(++work.done);
            continue;
        }
        work.converter->ToHost(a, &from);
        work.converter->ToHost(b, &to);
        clock.Charge(&clock.layout);
        const HostPicture& frame = work.roll->Frame(from, to, progress);
        clock.Charge(&clock.roll);
        work.converter->ToRaw(frame, raw.data());
        // Must follow ToRaw, which fills raw; the decoders' own frames a and b are still needed
        // here.
        if (work.pixels == RawPixels::kYuv420p) KeepUnrolledSamples(from, a, to, b, frame, raw.data());
        clock.Charge(&clock.layout);
        encoder.AddRawFrame(raw.data(), work.frame_bytes);
        clock.Charge(&clock.encode);
        work.bar->Step(++work.done);
    }
    first.Finish();
    for (int64_t k = 0; k < after; ++k) pass(second);
    second.Finish();
    // Books the wait in Finish as decoding; the first decoder's wait falls to the next decode
    // charge, which is this one when after is 0.
    clock.Charge(&clock.decode);
}

}  // namespace quadroll_cli
