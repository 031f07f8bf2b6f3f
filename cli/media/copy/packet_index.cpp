/*
 * Parses a packet listing and works out its timing: whether frames sit on a constant-rate grid,
 * how deep the reordering goes, and where a clean cut falls. Packets stay in decoding order, while
 * SortedPts gives the display order: the place of a shown packet's pts in that list is its frame
 * number. FindCut and ReorderDepth look frames up in it; OnGrid walks it against the ideal times.
 * Nothing here changes the index or keeps state between calls.
 */
#include "cli/media/copy/packet_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace quadroll_cli {

namespace {

// Accepts the text only when all of it is a number that fits 64 bits; on failure `*value` is left
// as it was.
bool ReadInteger(const std::string& text, int64_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *value = v;
    return true;
}

// Display order of every shown packet: the index of its pts among all.
std::vector<int64_t> SortedPts(const PacketIndex& index) {
    std::vector<int64_t> pts;
    pts.reserve(index.packets.size());
    for (const Packet& p : index.packets)
        if (!p.discard) pts.push_back(p.pts);
    std::sort(pts.begin(), pts.end());
    return pts;
}

// Whether the GOP starting at packet k is closed: what comes before in
// decoding order shows before it, what comes after shows after.
bool CleanAt(const PacketIndex& index, size_t k, const std::vector<int64_t>& prefixMax,
             const std::vector<int64_t>& suffixMin) {
    const int64_t pts = index.packets[k].pts;
    if (k > 0 && prefixMax[k - 1] >= pts) return false;
    // suffixMin[k] includes packet k itself, so this holds only when nothing decoded later shows
    // earlier. With pts 0 3 1 2 6 4 5 in decoding order, a key frame at 6 fails: the smallest from
    // there on is 4.
    return suffixMin[k] >= pts;
}

std::optional<Cut> FindCut(const PacketIndex& index, int64_t frame, bool before) {
    const size_t n = index.packets.size();
    if (n == 0) return std::nullopt;
    // Running maxima from the front and minima from the back let CleanAt judge a packet without
    // another scan. Hidden packets count here too, so one that shows on the wrong side of a key
    // frame also rules out the cut.
    std::vector<int64_t> prefixMax(n), suffixMin(n);
    for (size_t i = 0; i < n; ++i)
        prefixMax[i] = i == 0 ? index.packets[i].pts : std::max(prefixMax[i - 1], index.packets[i].pts);
    for (size_t i = n; i-- > 0;)
        suffixMin[i] = i + 1 == n ? index.packets[i].pts : std::min(suffixMin[i + 1], index.packets[i].pts);
    const std::vector<int64_t> sorted = SortedPts(index);
    std::optional<Cut> best;
    for (size_t k = 0; k < n; ++k) {
        const Packet& p = index.packets[k];
        if (!p.key || p.not_idr || p.discard || !CleanAt(index, k, prefixMax, suffixMin)) continue;
        // A Cut carries both decoding times, so both must be known.
        if (p.dts == kUnknownTime || (k > 0 && index.packets[k - 1].dts == kUnknownTime)) continue;
        const auto at = static_cast<int64_t>(std::lower_bound(sorted.begin(), sorted.end(), p.pts) - sorted.begin());
        // With clean cuts at frames 0, 50 and 100, asking for 60 gives 50 with `before` and 100
        // without.
        if (before ? at > frame : at < frame) continue;
        if (best && (before ? at <= best->frame : at >= best->frame)) continue;
        // The first packet has none before it, so its own dts stands in.
        best = Cut{at, static_cast<int64_t>(k), p.pts, p.dts, k > 0 ? index.packets[k - 1].dts : p.dts};
    }
    return best;
}

}  // namespace

std::optional<std::vector<Packet>> ParsePacketList(const std::string& text) {
    std::vector<Packet> packets;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        if (f.size() != 3 && f.size() != 5) return std::nullopt;
        const std::string &pts = f[0], &dts = f[1], &flags = f.back();
        Packet p;
        if (!ReadInteger(pts, &p.pts)) return std::nullopt;
        // A place of N/A leaves pos at -1, but an unreadable size fails the whole list.
        if (f.size() == 5 && (!ReadInteger(f[2], &p.size) || (f[3] != "N/A" && !ReadInteger(f[3], &p.pos))))
            return std::nullopt;
        if (dts == "N/A")
            p.dts = kUnknownTime;
        else if (!ReadInteger(dts, &p.dts))
            return std::nullopt;
        p.key = flags.find('K') != std::string::npos;
        p.discard = flags.find('D') != std::string::npos;
        packets.push_back(p);
    }
    return packets;
}

namespace {

// Whether frame i shows at the first frame's time plus i frames: to the
// tick or within one (`near` false), or within less than half a frame.
bool OnGrid(const PacketIndex& index, const Rate& rate, bool near) {
    if (!rate.known() || !index.time_base.known() || VisibleFrames(index) == 0) return false;
    // One frame in ticks: (1 / rate) / time_base = rate.den * tb.den / (rate.num * tb.num).
    const __int128 top = static_cast<__int128>(rate.den) * index.time_base.den;
    // At 25 fps in 1/12800 s ticks, top / bottom is 12800 / 25 = 512 ticks a frame; at 30000/1001
    // in milliseconds it is 1001000 / 30000, about 33.37.
    const __int128 bottom = static_cast<__int128>(rate.num) * index.time_base.num;
    if (bottom == 0) return false;
    // Frame i is due at first + i * top / bottom ticks; a whole step must be
    // met exactly, a fractional one to the nearest tick (either way).
    const __int128 slack = top % bottom == 0 ? 0 : 1;
    const std::vector<int64_t> sorted = SortedPts(index);
    for (size_t i = 0; i < sorted.size(); ++i) {
        // Both times are kept multiplied by `bottom`, so nothing is rounded. At 30000/1001, frame
        // 1 at 33 ms is off by 11000, within the 30000 that make one tick.
        const __int128 due = static_cast<__int128>(sorted[0]) * bottom + static_cast<__int128>(i) * top;
        const __int128 off = static_cast<__int128>(sorted[i]) * bottom - due;
        const __int128 size = off < 0 ? -off : off;
        if (near ? 2 * size >= top : size > slack * bottom) return false;
        if (i > 0 && sorted[i] == sorted[i - 1]) return false;
    }
    int64_t last = kUnknownTime;
    for (const Packet& p : index.packets) {
        // Unknown times are skipped without resetting `last`, so the known ones must rise across
        // the gap as well.
        if (p.dts == kUnknownTime) continue;
        if (last != kUnknownTime && p.dts <= last) return false;
        last = p.dts;
    }
    return true;
}

}  // namespace

int64_t VisibleFrames(const PacketIndex& index) {
    return static_cast<int64_t>(
        std::count_if(index.packets.begin(), index.packets.end(), [](const Packet& p) { return !p.discard; }));
}

bool ConstantRate(const PacketIndex& index, const Rate& rate) { return OnGrid(index, rate, false); }
bool NearRate(const PacketIndex& index, const Rate& rate) { return OnGrid(index, rate, true); }

int64_t GridTimescale(const Rate& rate) {
    if (!rate.known() || rate.num > (int64_t{1} << 30) || rate.den > (int64_t{1} << 30)) return 0;
    // Doubling keeps a frame a whole number of ticks: 25 doubled nine times is 12800, 512 ticks a
    // frame.
    int64_t ticks = rate.num;
    while (ticks < 10000) ticks *= 2;
    return ticks;
}

int64_t ReorderDepth(const PacketIndex& index) {
    const std::vector<int64_t> sorted = SortedPts(index);
    int64_t depth = 0, k = 0;
    for (const Packet& p : index.packets) {
        if (p.discard) continue;
        const auto frame = static_cast<int64_t>(std::lower_bound(sorted.begin(), sorted.end(), p.pts) - sorted.begin());
        // For frames 0 4 2 1 3 in decoding order, frame 1 is packet 3 and gives 3 - 1 = 2, the
        // largest lead.
        depth = std::max(depth, k++ - frame);
    }
    return depth;
}

std::optional<Cut> CutAtOrBefore(const PacketIndex& index, int64_t frame) { return FindCut(index, frame, true); }
std::optional<Cut> CutAtOrAfter(const PacketIndex& index, int64_t frame) { return FindCut(index, frame, false); }

double Seconds(const PacketIndex& index, int64_t ticks) {
    return static_cast<double>(ticks) * static_cast<double>(index.time_base.num) /
           static_cast<double>(index.time_base.den);
}

}  // namespace quadroll_cli
