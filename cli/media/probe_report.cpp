/*
 * Turns section and key=value text into a flat vector in which each section names its enclosing
 * one by index, then answers lookups over that vector. A section is appended when its opening line
 * is read, so a parent always stands before its children. SectionFields relies on that order to
 * fold nested fields into their top-level section in a single forward pass.
 */
#include "cli/media/probe_report.h"

#include <cctype>
#include <sstream>

namespace quadroll_cli {

namespace {

// "xxxxxxxx: " opens every line of a hex dump.
bool DumpLine(const std::string& line) {
    // The length test runs first, so the index 8 here and the eight digits read below are within
    // the line.
    if (line.size() < 10 || line[8] != ':') return false;
    for (size_t i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    return true;
}

}  // namespace

std::vector<ProbeSection> ReadProbeReport(const std::string& text) {
    std::vector<ProbeSection> sections;
    // Indices of the sections still unclosed, innermost last. They are indices rather than
    // pointers because sections may reallocate as it grows.
    std::vector<int> open;
    std::istringstream lines(text);
    std::string line;
    std::string* dump = nullptr;  // the value the dump lines join, or null
    bool dumping = false;         // dump lines after a key=, kept or not
    while (std::getline(lines, line)) {
        // Must precede the tests below: a leftover '\r' would hide the closing ']' and make an
        // empty value look filled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (dumping && DumpLine(line)) {
            if (dump != nullptr) *dump += line + "\n";
            continue;
        }
        // Cleared before a section can be pushed, so the pointer into a field is not used after
        // the vector has moved its elements.
        dumping = false;
        dump = nullptr;
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            if (line[1] == '/') {
                // The closing name is not compared: a closing line ends the innermost open
                // section, and a stray one with nothing open is ignored.
                if (!open.empty()) open.pop_back();
            } else {
                sections.push_back({line.substr(1, line.size() - 2), {}, open.empty() ? -1 : open.back()});
                open.push_back(static_cast<int>(sections.size()) - 1);
            }
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        const size_t eq = line.find('=');
        if (open.empty() || eq == std::string::npos) continue;
        auto& fields = sections[static_cast<size_t>(open.back())].fields;
        const auto [it, added] = fields.emplace(line.substr(0, eq), line.substr(eq + 1));
        if (eq + 1 == line.size()) {
            dumping = true;
            // For a repeated key the dump lines are still swallowed but joined to nothing, which
            // leaves the first value as it was.
            dump = added ? &it->second : nullptr;
        }
    }
    return sections;
}

std::vector<std::map<std::string, std::string>> SectionFields(const std::vector<ProbeSection>& report,
                                                              const std::string& name) {
    std::vector<std::map<std::string, std::string>> out;
    std::vector<int> slot(report.size(), -1);  // each section's top-level entry in out
    for (size_t i = 0; i < report.size(); ++i) {
        const ProbeSection& s = report[i];
        if (s.parent < 0) {
            if (s.name != name) continue;
            slot[i] = static_cast<int>(out.size());
            out.push_back(s.fields);
        } else {
            // The parent's slot is already settled, so deeper nesting inherits the same top-level
            // entry, or -1 when that section has another name.
            slot[i] = slot[static_cast<size_t>(s.parent)];
            if (slot[i] >= 0) out[static_cast<size_t>(slot[i])].insert(s.fields.begin(), s.fields.end());
        }
    }
    return out;
}

std::string FirstField(const std::vector<ProbeSection>& report, const std::string& name, const std::string& key) {
    for (const ProbeSection& s : report) {
        if (s.name != name) continue;
        auto it = s.fields.find(key);
        if (it != s.fields.end()) return it->second;
    }
    return {};
}

}  // namespace quadroll_cli
