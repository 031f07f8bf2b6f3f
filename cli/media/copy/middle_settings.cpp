/*
 * Builds the x264 option string for the re-encoded middle by editing a list of key/value pairs.
 * MiddleX264Params splits ONE's settings, or starts from nothing, then settles the GOP, the rate
 * control, the buffer limits and the field order in turn, and joins the pairs with colons. TWO
 * adds only its bitrate, for the cap.
 */
#include "cli/media/copy/middle_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include "cli/media/copy/x264_settings.h"

namespace quadroll_cli {

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Items without '=' are dropped, and only the first '=' splits.
Settings Split(const std::string& params) {
    Settings settings;
    std::istringstream items(params);
    std::string item;
    while (std::getline(items, item, ':')) {
        const size_t eq = item.find('=');
        if (eq != std::string::npos) settings.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    return settings;
}

// The pointer goes into `s`, so it must be used before the next Set or Erase, which may move or
// remove the pair.
const std::string* Find(const Settings& s, const std::string& key) {
    for (const auto& [k, v] : s)
        if (k == key) return &v;
    return nullptr;
}

void Set(Settings& s, const std::string& key, const std::string& value) {
    for (auto& [k, v] : s)
        if (k == key) {
            v = value;
            return;
        }
    s.emplace_back(key, value);
}

void Erase(Settings& s, const std::string& key) {
    s.erase(std::remove_if(s.begin(), s.end(), [&](const auto& kv) { return kv.first == key; }), s.end());
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

int64_t AverageBitrate(const PacketIndex& index, const Rate& rate) {
    if (index.packets.empty() || !rate.known()) return 0;
    double bytes = 0;
    for (const Packet& p : index.packets) {
        // One unknown size would make the sum too low, so the whole answer becomes 0.
        if (p.size <= 0) return 0;
        bytes += static_cast<double>(p.size);
    }
    const double seconds = static_cast<double>(index.packets.size()) / rate.value();
    // 5,000,000 bytes in 250 packets at 25 fps last 10 s: 4,000,000 bits a second.
    return static_cast<int64_t>(std::llround(bytes * 8 / seconds));
}

std::string MiddleX264Params(const CopySource& one, const CopySource& two, Scan scan, const Rate& rate) {
    Settings s = one.x264_options.empty() ? Settings{} : Split(X264ParamsFor(one.x264_options));
    // x264's keyint and scene cuts may stay as ONE had them: the middle
    // starts with an IDR picture whatever they are, and every GOP is closed.
    Set(s, "open-gop", "0");
    if (const std::string* bitrate = Find(s, "bitrate"); bitrate == nullptr || std::strtod(bitrate->c_str(), nullptr) <= 0) {
        // A constant quality: a source's CRF lowered a step, at most kMiddleCrf.
        Erase(s, "bitrate"), Erase(s, "qp");
        double crf = kMiddleCrf;
        // A stated 23 gives min(18, 20) = 18, a stated 20 gives 17, and a stated 2 gives -1, which
        // is raised to 0.0 below.
        if (const std::string* stated = Find(s, "crf")) crf = std::min(crf, std::strtod(stated->c_str(), nullptr) - kCrfStep);
        Set(s, "crf", Number(std::max(0.0, crf)));
    } else {
        Erase(s, "crf"), Erase(s, "qp");
    }
    const std::string* maxrate = Find(s, "vbv-maxrate");
    if (maxrate == nullptr || std::strtod(maxrate->c_str(), nullptr) <= 0) {
        Erase(s, "vbv-maxrate"), Erase(s, "vbv-bufsize"), Erase(s, "nal-hrd"), Erase(s, "filler");
        // An unknown bitrate counts as 0 and loses to the other; with both unknown no cap is set.
        // For 4 and 6 Mbit/s the cap is 2 * 6,000,000 / 1000 = 12000.
        const int64_t bits = std::max(AverageBitrate(one.index, rate), AverageBitrate(two.index, rate));
        // x264 counts the buffer's rates in kbit/s.
        const int64_t cap = kRateCap * bits / 1000;
        if (cap > 0) Set(s, "vbv-maxrate", std::to_string(cap)), Set(s, "vbv-bufsize", std::to_string(cap));
    }
    // ONE's own field order goes first, so that `scan` alone decides and a progressive middle
    // carries neither flag.
    Erase(s, "tff"), Erase(s, "bff");
    if (scan != Scan::kProgressive) Set(s, scan == Scan::kTopFirst ? "tff" : "bff", "1");
    std::string text;
    for (const auto& [k, v] : s) text += (text.empty() ? "" : ":") + k + "=" + v;
    return text;
}

}  // namespace quadroll_cli
