/*
 * Measures how far a part's packets decode ahead of being shown, and writes the expression that
 * brings spliced parts to the largest such delay.
 */
#include "cli/media/copy/decode_delay.h"

#include <algorithm>

namespace quadroll_cli {

int64_t DelayAt(const PacketIndex& index, size_t first) {
    if (first >= index.packets.size()) return -1;
    const Packet& p = index.packets[first];
    return p.dts == kUnknownTime ? -1 : p.pts - p.dts;
}

std::string DecodeTimeShift(const std::vector<PartDelay>& parts) {
    int64_t most = 0;
    bool differ = false;
    for (const PartDelay& p : parts) {
        if (p.delay < 0) return {};
        most = std::max(most, p.delay);
        differ = differ || p.delay != parts.front().delay;
    }
    // An empty list leaves here too, before parts.back() is reached.
    if (!differ) return {};
    // DTS-if(lt(N,K1),S1,if(lt(N,K2),S2,S3)); a comma would end the
    // filter in ffmpeg's list of filters, so each is escaped.
    std::string expression = std::to_string(most - parts.back().delay);
    int64_t end = 0;
    std::vector<int64_t> ends;
    for (const PartDelay& p : parts) ends.push_back(end += p.packets);
    // Built from the last part backwards, so the first part's test ends up outermost: delays 0 and
    // 2 with 10 and 5 packets give if(lt(N,10),2,0), before escaping.
    for (size_t i = parts.size() - 1; i-- > 0;)
        expression = "if(lt(N\\," + std::to_string(ends[i]) + ")\\," + std::to_string(most - parts[i].delay) + "\\," +
                     expression + ")";
    return "pts=PTS:dts=DTS-" + expression;
}

}  // namespace quadroll_cli
