/*
 * Turns a stream's extradata into sorted lists of SPS and PPS NAL units that can be compared with
 * ==. ReadParameterSets looks at the leading bytes and picks ReadAvcC or ReadAnnexB; each strips
 * its own framing, keeps the NAL units whole and ends in Finished, which refuses a missing kind
 * and fixes the order. ParseHexDump stands apart and makes a byte vector from a textual dump.
 */
#include "cli/media/copy/h264_parameter_sets.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

namespace quadroll_cli {

namespace {

constexpr int kNalSps = 7, kNalPps = 8;

std::optional<ParameterSets> Finished(ParameterSets sets) {
    if (sets.sps.empty() || sets.pps.empty()) return std::nullopt;
    // Any fixed order will do: by length, then bytes.
    auto before = [](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
        // Length is compared first, so memcmp runs on equal sizes and never reads past the shorter
        // unit.
        if (x.size() != y.size()) return x.size() < y.size();
        return std::memcmp(x.data(), y.data(), x.size()) < 0;
    };
    std::sort(sets.sps.begin(), sets.sps.end(), before);
    std::sort(sets.pps.begin(), sets.pps.end(), before);
    return sets;
}

// avcC: version, profile, compatibility, level, length size, SPS count
// (low 5 bits), SPSs, PPS count, PPSs; High profiles may add a tail.
std::optional<ParameterSets> ReadAvcC(const std::vector<uint8_t>& d) {
    size_t at = 5;
    ParameterSets sets;
    for (int list = 0; list < 2; ++list) {
        if (at >= d.size()) return std::nullopt;
        const size_t count = list == 0 ? (d[at] & 0x1f) : d[at];
        ++at;
        for (size_t i = 0; i < count; ++i) {
            if (at + 2 > d.size()) return std::nullopt;
            const size_t length = (size_t{d[at]} << 8) | d[at + 1];
            at += 2;
            // `at` is at most d.size() after the check above, so the subtraction cannot wrap. A
            // zero length is refused because the NAL header byte is read next.
            if (length == 0 || length > d.size() - at) return std::nullopt;
            const int type = d[at] & 0x1f;
            if (type != (list == 0 ? kNalSps : kNalPps)) return std::nullopt;
            (list == 0 ? sets.sps : sets.pps).emplace_back(d.begin() + at, d.begin() + at + length);
            at += length;
        }
    }
    return Finished(std::move(sets));
}

std::optional<ParameterSets> ReadAnnexB(const std::vector<uint8_t>& d) {
    // Start of each NAL unit's payload, after a 00 00 01 start code.
    std::vector<size_t> starts;
    // The extra i += 2, with the loop's own ++i, resumes at the first payload byte.
    for (size_t i = 0; i + 2 < d.size(); ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) starts.push_back(i + 3), i += 2;
    if (starts.empty()) return std::nullopt;
    ParameterSets sets;
    for (size_t k = 0; k < starts.size(); ++k) {
        // In 00 00 00 01 67 64 00 00 00 01 68 the payloads start at 4 and 10; the first ends at 10
        // - 3 = 7, then loses the zero at 6, which leaves 67 64.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : d.size();
        // Trailing zeros belong to the next start code (00 00 00 01).
        while (end > starts[k] && d[end - 1] == 0) --end;
        if (end <= starts[k]) continue;
        const int type = d[starts[k]] & 0x1f;
        std::vector<uint8_t> nal(d.begin() + starts[k], d.begin() + end);
        // Other NAL types, such as SEI, are dropped.
        if (type == kNalSps) sets.sps.push_back(std::move(nal));
        if (type == kNalPps) sets.pps.push_back(std::move(nal));
    }
    return Finished(std::move(sets));
}

}  // namespace

std::optional<ParameterSets> ReadParameterSets(const std::vector<uint8_t>& extradata) {
    if (extradata.size() >= 7 && extradata[0] == 1) return ReadAvcC(extradata);
    if (extradata.size() >= 4 && extradata[0] == 0 && extradata[1] == 0) return ReadAnnexB(extradata);
    return std::nullopt;
}

std::vector<uint8_t> ParseHexDump(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream lines(text);
    std::string line;
    auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; };
    while (std::getline(lines, line)) {
        // "OFFSET: xxxx xxxx ... (up to 8 groups)  ASCII"; the ASCII column
        // starts after two spaces.
        const size_t colon = line.find(": ");
        // An eight-digit offset puts the colon at 8. A blank or heading line stops the reading, so
        // the dump must come first in `text`.
        if (colon != 8) break;
        size_t at = colon + 2;
        const size_t end = line.find("  ", at);
        const std::string groups = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string digits;
        for (char c : groups)
            if (c != ' ') digits += c;
        if (digits.size() % 2 != 0 || digits.size() > 32) break;
        for (size_t i = 0; i < digits.size(); i += 2) {
            // hex() is right only for hex digits, hence the check first: '1' and 'f' give 1 * 16 +
            // 15 = 31. The pairs before a bad digit are kept.
            if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
                !std::isxdigit(static_cast<unsigned char>(digits[i + 1])))
                return bytes;
            bytes.push_back(static_cast<uint8_t>(hex(digits[i]) * 16 + hex(digits[i + 1])));
        }
    }
    return bytes;
}

}  // namespace quadroll_cli
