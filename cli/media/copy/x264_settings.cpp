/*
 * Recovers the settings text an encoder left in a packet's bytes and rewrites it as one
 * colon-separated option list. FindX264Options cuts the text out; X264ParamsFor splits it into a
 * map by reported name, copies the settings that need only a new name, then handles one by one
 * those whose value must be reshaped. No state is kept between calls. Empty text still yields
 * "open-gop=0", so a caller must test the first function's result to learn that no settings were
 * found.
 */
#include "cli/media/copy/x264_settings.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace quadroll_cli {

namespace {

const char kBanner[] = "x264 - core ";
const char kOptions[] = "options: ";

// Splits at the first '=' of each blank-separated word, so "deblock=1:0:0" gives "deblock" and
// "1:0:0". Words with no '=' or nothing before it are dropped, and a repeated name keeps its last
// value.
std::map<std::string, std::string> Split(const std::string& options) {
    std::map<std::string, std::string> settings;
    std::istringstream words(options);
    std::string word;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq != std::string::npos && eq > 0) settings[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return settings;
}

// Reported name -> x264's option name, for settings whose value reads back as it was written.
const std::pair<const char*, const char*> kSameValue[] = {
    {"cabac", "cabac"},          {"ref", "ref"},
    {"me", "me"},                {"subme", "subme"},
    {"psy", "psy"},              {"mixed_ref", "mixed-refs"},
    {"me_range", "merange"},     {"chroma_me", "chroma-me"},
    {"trellis", "trellis"},      {"8x8dct", "8x8dct"},
    {"fast_pskip", "fast-pskip"}, {"nr", "nr"},
    {"decimate", "dct-decimate"}, {"bluray_compat", "bluray-compat"},
    {"constrained_intra", "constrained-intra"}, {"bframes", "bframes"},
    {"b_adapt", "b-adapt"},      {"b_bias", "b-bias"},
    {"weightb", "weightb"},      {"weightp", "weightp"},
    {"keyint", "keyint"},        {"keyint_min", "min-keyint"},
    {"scenecut", "scenecut"},    {"intra_refresh", "intra-refresh"},
    {"rc_lookahead", "rc-lookahead"}, {"mbtree", "mbtree"},
    {"crf", "crf"},              {"qp", "qp"},
    {"bitrate", "bitrate"},      {"qcomp", "qcomp"},
    {"qpmin", "qpmin"},          {"qpmax", "qpmax"},
    {"qpstep", "qpstep"},        {"ip_ratio", "ipratio"},
    {"pb_ratio", "pbratio"},     {"vbv_maxrate", "vbv-maxrate"},
    {"vbv_bufsize", "vbv-bufsize"}, {"crf_max", "crf-max"},
    {"nal_hrd", "nal-hrd"},      {"filler", "filler"},
    {"slices", "slices"},
};

// Text with no leading number, the empty string included, reads as 0, so an absent setting fails
// the threshold tests below.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

std::string FindX264Options(const std::vector<uint8_t>& packet) {
    // Built from the whole range, so NUL bytes ahead of the banner do not cut the search short.
    const std::string bytes(packet.begin(), packet.end());
    const size_t banner = bytes.find(kBanner);
    if (banner == std::string::npos) return {};
    // Searched from the banner on, so the same word earlier in the packet is not taken.
    const size_t start = bytes.find(kOptions, banner);
    if (start == std::string::npos) return {};
    // sizeof counts the closing NUL: 10 - 1 skips the 9 characters of the marker.
    size_t end = start + sizeof(kOptions) - 1;
    // The text ends with the SEI payload: a NUL, or anything unprintable.
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           static_cast<unsigned char>(bytes[end]) < 0x7f)
        ++end;
    return bytes.substr(start + sizeof(kOptions) - 1, end - start - (sizeof(kOptions) - 1));
}

std::string X264ParamsFor(const std::string& options) {
    const std::map<std::string, std::string> s = Split(options);
    std::vector<std::string> params;
    auto add = [&](const std::string& name, const std::string& value) { params.push_back(name + "=" + value); };
    for (const auto& [reported, name] : kSameValue) {
        // A setting that is missing or has no value is left out, not passed on empty.
        auto it = s.find(reported);
        if (it != s.end() && !it->second.empty()) add(name, it->second);
    }
    auto get = [&](const char* key) {
        auto it = s.find(key);
        return it == s.end() ? std::string() : it->second;
    };
    // "enabled:alpha:beta" -> on/off and "alpha,beta".
    const std::string deblock = get("deblock");
    if (!deblock.empty()) {
        std::istringstream parts(deblock);
        std::string on, alpha, beta;
        // All three parts must be present or nothing is added: "1:-1:2" becomes "deblock=-1,2".
        if (std::getline(parts, on, ':') && std::getline(parts, alpha, ':') && std::getline(parts, beta, ':')) {
            if (on == "0")
                add("no-deblock", "1");
            else
                add("deblock", alpha + "," + beta);
        }
    }
    const std::string pyramid = get("b_pyramid");
    if (pyramid == "0" || pyramid == "1" || pyramid == "2")
        add("b-pyramid", pyramid == "0" ? "none" : pyramid == "1" ? "strict" : "normal");
    const std::string direct = get("direct");
    if (direct == "0" || direct == "1" || direct == "2" || direct == "3")
        add("direct", direct == "0" ? "none" : direct == "1" ? "spatial" : direct == "2" ? "temporal" : "auto");
    const std::string interlaced = get("interlaced");
    if (interlaced == "tff" || interlaced == "bff") add(interlaced, "1");
    if (get("cqm") == "0") add("cqm", "flat");
    // "mode:strength"
    const std::string aq = get("aq");
    // "1:1.00" gives both mode and strength; a lone "0" gives only the mode.
    const size_t colon = aq.find(':');
    if (colon != std::string::npos) {
        add("aq-mode", aq.substr(0, colon));
        add("aq-strength", aq.substr(colon + 1));
    } else if (!aq.empty()) {
        add("aq-mode", aq);
    }
    // "psy_rd:psy_trellis"
    const std::string psyRd = get("psy_rd");
    // Both stay 0 when psy_rd is absent or has no colon, and the chroma offset is then passed on
    // unchanged.
    double rd = 0, trellis = 0;
    const size_t psyColon = psyRd.find(':');
    if (psyColon != std::string::npos) {
        rd = Number(psyRd.substr(0, psyColon));
        trellis = Number(psyRd.substr(psyColon + 1));
        // Joined by a comma, since a colon would end the option in the finished list.
        add("psy-rd", psyRd.substr(0, psyColon) + "," + psyRd.substr(psyColon + 1));
    }
    const std::string deadzone = get("deadzone");
    const size_t comma = deadzone.find(',');
    if (comma != std::string::npos) {
        add("deadzone-inter", deadzone.substr(0, comma));
        add("deadzone-intra", deadzone.substr(comma + 1));
    }
    // x264 lowers the offset it was given for psy-RD (at subme 6 and up)
    // and psy trellis (with trellis on): give back what it was given.
    const std::string offset = get("chroma_qp_offset");
    if (!offset.empty()) {
        // With psy=1, subme=7, trellis=1 and psy_rd=1.00:0.15, a reported -3 gains 2 for the first
        // strength and 1 for the second, giving 0.
        long value = std::strtol(offset.c_str(), nullptr, 10);
        if (get("psy") != "0") {
            if (Number(get("subme")) >= 6 && rd > 0) value += rd < 0.25 ? 1 : 2;
            if (Number(get("trellis")) > 0 && trellis > 0) value += trellis < 0.25 ? 1 : 2;
        }
        add("chroma-qp-offset", std::to_string(value));
    }
    // Added whatever the text says; a reported open_gop is not in the table, so the two cannot
    // conflict.
    add("open-gop", "0");
    std::string text;
    for (const std::string& p : params) text += (text.empty() ? "" : ":") + p;
    return text;
}

}  // namespace quadroll_cli
