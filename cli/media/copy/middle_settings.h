// middle_settings.h - how the re-encoded middle of a copying join is
// encoded, so that it does not show beside the copied pictures.
//
// Each part of the joined file carries its own parameter sets in band
// (copy_plan.h), so the middle need not share ONE's encoder or settings;
// it is encoded by x264 at a quality at least the sources': the re-encoded
// pictures are a generation further from the camera than the copied ones.
// MiddleX264Params gives the -x264-params value:
// - ONE made by x264 (its settings note, x264_settings.h): its coding tools
//   (X264ParamsFor), and its rate control: a CRF source's CRF lowered by
//   kCrfStep, but never above kMiddleCrf; an average-bitrate or CBR source's
//   bitrate kept, with its VBV, so a stream held to a buffer stays within it;
// - otherwise x264's defaults at CRF kMiddleCrf;
// and in both cases, when no VBV is stated, a cap at kRateCap times the
// larger of the two sources' average bitrates (buffer of one second of it),
// so a middle of fine detail does not burst far past what the sources need.
// The GOP is closed and the stated scan kept (tff/bff for interlaced clips).
// AverageBitrate: bits a second of a packet index's video at `rate`;
// 0 when its packets' sizes are not known.
#pragma once

#include <cstdint>
#include <string>

#include "cli/media/clip_probe.h"
#include "cli/media/copy/copy_source.h"

namespace quadroll_cli {

inline constexpr double kMiddleCrf = 18;
inline constexpr double kCrfStep = 3;
inline constexpr int64_t kRateCap = 2;

int64_t AverageBitrate(const PacketIndex& index, const Rate& rate);

std::string MiddleX264Params(const CopySource& one, const CopySource& two, Scan scan, const Rate& rate);

}  // namespace quadroll_cli
