// video_check.h - whether an encoded clip is whole, before it is put in place.
//
// CheckVideo runs ffprobe (beside the ffmpeg program, else on PATH) on the
// file and counts the packets of its first video stream: the file must
// open cleanly and hold exactly `frames` frames. A clip cut short by a
// full disk ("moov atom not found", a torn GIF block) fails here even when
// ffmpeg itself exited with 0. Without ffprobe it falls back to a non-empty
// file. Throws Failure "<what>: REASON"; `what` names the final path.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quadroll_cli {

void CheckVideo(const std::string& ffmpeg, const std::string& file, const std::string& what, int64_t frames,
                std::chrono::milliseconds timeout);

// "no space left on device" when the folder of `path` has no room left,
// else empty: the likeliest cause of a short output.
std::string NoSpaceReason(const std::string& path);

}  // namespace quadroll_cli
