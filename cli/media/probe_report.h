// probe_report.h - ffprobe's default writer read once, for every probe.
//
// The report is "[NAME]" ... "[/NAME]" sections of key=value lines.
// Sections nest (side data inside its stream). A value ffprobe gives as a
// hex dump (data=, extradata=) is empty on its own line and continues on
// the lines after it ("00000000: 0000 0001 ..."), which are joined to it,
// each with its newline; dump lines never count as key=value lines. Within
// a section the first value of a key wins; a trailing '\r' is dropped.
// Lines outside any section are ignored.
//
// SectionFields(report, "STREAM") gives each top-level STREAM section's fields
// with those of the sections inside it (first value wins), in order;
// FirstField(report, name, key) the key's value in the first section of
// that name that has it, or "".
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quadroll_cli {

struct ProbeSection {
    std::string name;
    std::map<std::string, std::string> fields;
    int parent = -1;  // index of the enclosing section, -1 at the top
};

std::vector<ProbeSection> ReadProbeReport(const std::string& text);

std::vector<std::map<std::string, std::string>> SectionFields(const std::vector<ProbeSection>& report,
                                                              const std::string& name);

std::string FirstField(const std::vector<ProbeSection>& report, const std::string& name, const std::string& key);

}  // namespace quadroll_cli
