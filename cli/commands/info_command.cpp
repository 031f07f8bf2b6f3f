// quadroll info: what the module says about itself, its texts glossed in
// English; the description words and the texts' bytes with --raw.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/commands/commands.h"
#include "cli/module/host_text.h"
#include "cli/module/plugin_module.h"

namespace quadroll_cli {

namespace {

// A text that fills its field may have no terminating zero, so the search stops at the capacity
// instead of running on into the next field.
std::string Text(const EffInfo& info, int offset, int capacity) {
    const char* start = reinterpret_cast<const char*>(info.bytes + offset);
    return std::string(start, strnlen(start, static_cast<size_t>(capacity)));
}

// Put together byte by byte, low byte first, so the result depends on neither the host's byte
// order nor alignment: 01 02 00 00 reads as 513. Each byte is widened before its shift, because a
// high byte shifted by 24 as a plain int would reach the sign bit.
uint32_t Word(const EffInfo& info, int offset) {
    const uint8_t* p = info.bytes + offset;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The module's texts (host/text_list.inc) in English, for readers of the
// output who read no Chinese; a text not listed is shown as it is.
const char* Gloss(const std::string& text) {
    // Matched whole and exactly, against text already turned into UTF-8. The result is a literal
    // that the caller need not free, or null for a text not listed.
    static const struct {
        const char* text;
        const char* english;
    } kGlosses[] = {
        {"底片", "film negative"},
        {"漸進-底片", "gradual - film negative"},
        {"Va 以四片依次捲出畫格。", "Va: rolls the frame out in four pieces, one after another."},
    };
    for (const auto& g : kGlosses)
        if (text == g.text) return g.english;
    return nullptr;
}

// Both flags give "horizontal, vertical", one gives its own name, and a word with neither gives
// "none"; other bits are ignored.
std::string Styles(uint32_t word) {
    std::string names;
    if ((word & EFFECT_FLAG_HORIZONTAL) != 0) names += "horizontal";
    if ((word & EFFECT_FLAG_VERTICAL) != 0) names += names.empty() ? "vertical" : ", vertical";
    return names.empty() ? "none" : names;
}

}  // namespace

void AddInfoCommand(CLI::App& app, CommandRun* run) {
    auto o = std::make_shared<InfoOptions>();
    CLI::App* command = app.add_subcommand("info", "Print the effect's description: texts, words and styles");
    command->add_flag("--raw", o->raw,
                      "Also print each text's bytes as the module hands them over, in hex, and the description's words");
    AddCommonOptions(command, &o->common, false);
    command->footer("Examples:\n  quadroll info\n  quadroll info --raw --plugin build/debug/bin/quadroll.so");
    command->callback([o, run] { *run = [o] { return RunInfo(*o); }; });
}

// Loads the module, has it fill one EffInfo, and prints from those bytes alone; the raw words come
// last.
int RunInfo(const InfoOptions& options) {
    PluginModule module(options.common.plugin.empty() ? DefaultModulePath() : options.common.plugin);
    EffInfo info;
    // Cleared first, so whatever the module leaves unwritten prints as empty text or zero instead
    // of leftover stack contents.
    std::memset(&info, 0, sizeof info);
    module.Describe(&info);

    std::printf("module:      %s\n", module.path().c_str());
    const struct {
        const char* label;
        int offset, capacity;
    } texts[] = {{"short name:  ", EFFINFO_SHORT_NAME_OFFSET, EFFINFO_SHORT_NAME_CAPACITY},
                 {"full name:   ", EFFINFO_FULL_NAME_OFFSET, EFFINFO_FULL_NAME_CAPACITY},
                 {"description: ", EFFINFO_DESCRIPTION_OFFSET, EFFINFO_DESCRIPTION_CAPACITY}};
    for (const auto& t : texts) {
        // The bytes are kept beside the converted text: the hex line must show what the module
        // handed over, not the UTF-8 made from it.
        const std::string bytes = Text(info, t.offset, t.capacity);
        std::string encoding;
        const std::string text = TextAsUtf8(bytes, &encoding);
        // The Linux module's UTF-8 needs no remark; anything else is named.
        const char* english = Gloss(text);
        // The strings built inside the call live until the whole statement ends, so their c_str()
        // pointers hold while printf reads them. Splitting them out into pointers set beforehand
        // would leave those dangling.
        std::printf("%s%s%s%s\n", t.label, text.c_str(), english ? ("  \"" + std::string(english) + "\"").c_str() : "",
                    encoding == "UTF-8" ? "" : ("  (" + encoding + ")").c_str());
        // The size counts up to the first zero byte, so the hex leaves out whatever follows the
        // text in its field.
        if (options.raw)
            std::printf("  bytes at %d, %zu of %d: %s\n", t.offset, bytes.size(), t.capacity, HexBytes(bytes).c_str());
    }
    std::printf("styles offered: %s\n", Styles(Word(info, EFFINFO_STYLES_OFFSET)).c_str());
    if (!options.raw) return 0;
    std::printf("words:\n");
    const int offsets[] = {196, 200, 204, 208, 212, 216, 220, 248, 264};
    for (int offset : offsets) {
        uint32_t w = Word(info, offset);
        std::printf("  byte %3d: 0x%08x  %10u", offset, w, w);
        // Only words in this range are also spelled out as style names; the others are printed as
        // hex and decimal alone.
        if (offset >= EFFINFO_STYLES_OFFSET && offset <= EFFINFO_STYLE_208_OFFSET)
            std::printf("  styles: %s", Styles(w).c_str());
        std::printf("\n");
    }
    return 0;
}

}  // namespace quadroll_cli
