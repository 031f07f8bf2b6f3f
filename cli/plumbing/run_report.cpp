/*
 * Holds the process's one report and builds its JSON line by hand. The text is made in two halves
 * around the exit code: ReportJson joins them with a code, the time and a reason, while
 * ArmSignalReport passes the same halves, built ahead of time, to the interrupt code. Those halves
 * are a snapshot, so a changed field reaches the signal's line only when it is armed again, as
 * SetReportOutput does for the output.
 */
#include "cli/plumbing/run_report.h"

#include <cstdio>

#include "cli/plumbing/interrupt_cleanup.h"

namespace quadroll_cli {

RunReport& Report() {
    static RunReport report;
    return report;
}

void SayOutput(const std::string& path) {
    if (!Report().json) std::printf("%s\n", path.c_str());
}

namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8Length(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    // C0 and C1 could only begin overlong forms and F5 upward only values past U+10FFFF, so these
    // lead bytes are refused at once, as is a stray continuation byte.
    if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07u;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. The
        // value is needed for the range checks below.
        cp = cp << 6 | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return n;
}

// Zero is a real count and is printed; only negative values, the fields' default, become null.
std::string Number(int64_t value) { return value < 0 ? "null" : std::to_string(value); }

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            // Six characters and the terminator fit in eight bytes. JSON forbids raw control
            // characters below 0x20; 0x7F is escaped along with them.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (size_t n = Utf8Length(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            // Only one byte is skipped, so valid text right after a bad byte survives: E2 followed
            // by "A" gives U+FFFD and then "A".
            out += "\\ufffd";
            ++i;
        }
    }
    return out + "\"";
}

namespace {

// The line around its exit code, which the signal handler fills in too.
std::string BeforeCode(const RunReport& r, const std::string& status) {
    return "{\"command\":" + (r.command.empty() ? std::string("null") : JsonString(r.command)) +
           ",\"status\":" + JsonString(status) + ",\"exit_code\":";
}

std::string AfterCode(const RunReport& r) {
    return ",\"output\":" + (r.output.empty() ? std::string("null") : JsonString(r.output)) +
           ",\"frames\":" + Number(r.frames) + ",\"encoded_frames\":" + Number(r.encoded_frames) +
           ",\"copied_frames\":" + Number(r.copied_frames) + ",\"seconds\":";
}

}  // namespace

std::string ReportJson(const RunReport& r, const std::string& status, int exit_code, double seconds,
                       const std::string& reason) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", seconds);
    return BeforeCode(r, status) + std::to_string(exit_code) + AfterCode(r) + time +
           ",\"reason\":" + (reason.empty() ? std::string("null") : JsonString(reason)) + "}";
}

void ArmSignalReport() {
    const RunReport& r = Report();
    // Reads json at this moment: the flag must be set before arming, or nothing is armed.
    if (r.json) ArmInterruptReport(BeforeCode(r, "signal"), AfterCode(r));
}

void SetReportOutput(const std::string& path) {
    Report().output = path;
    ArmSignalReport();
}

}  // namespace quadroll_cli
