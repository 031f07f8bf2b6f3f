// wine_host - a stand-in for the 32-bit Windows editor: it loads the real
// quadroll.dll with LoadLibrary and calls it the way the editor does.
//
//   wine_host load DLL        attach/detach, exports by name and ordinal,
//                             x87 precision after the attach
//   wine_host describe DLL    EffInfo under the ANSI code page 950
//   wine_host frames DLL OUT  every case of frame_cases.h against the literal
//                             renderer; the output pictures go to OUT for the
//                             Linux module to check
//
// Around every call the x87 control word and the MXCSR control bits must
// come back as they went in. Prints one line per finding; exit 0 when
// everything holds.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/reference/literal_renderer.h"
#include "tests/support/picture_set.h"
#include "tests/wine/fp_control.h"
#include "tests/wine/frame_cases.h"

namespace {

using wine_tests::CurrentFpControl;
using wine_tests::FpControl;

int failures = 0;

void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("FAIL: ", stdout);
    std::vprintf(format, args);
    std::fputc('\n', stdout);
    va_end(args);
    ++failures;
}

// The state the editor's threads run in after the attach: 53-bit, round to
// nearest, all exceptions masked; MXCSR as Windows starts threads.
constexpr uint16_t kHostX87 = 0x027F;
constexpr uint32_t kHostMxcsr = 0x1F80;

struct Exports {
    HMODULE module = nullptr;
    vxDLLApplyEffectFn apply = nullptr;
    vxDLLGetEffInfoFn describe = nullptr;
};

bool Load(const char* path, Exports* e) {
    e->module = LoadLibraryA(path);
    if (e->module == nullptr) {
        Fail("LoadLibrary(%s) failed, error %lu", path, GetLastError());
        return false;
    }
    e->apply = reinterpret_cast<vxDLLApplyEffectFn>(
        reinterpret_cast<void*>(GetProcAddress(e->module, "vxDLLApplyEffect")));
    e->describe = reinterpret_cast<vxDLLGetEffInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(e->module, "vxDLLGetEffInfo")));
    if (e->apply == nullptr || e->describe == nullptr) {
        Fail("an export is missing by name");
        return false;
    }
    return true;
}

// ---- load ---------------------------------------------------------------

DWORD WINAPI IdleThread(LPVOID) { return 0; }

int RunLoad(const char* path) {
    // Control words a host might attach with: the attach sets precision to
    // 53 bits and keeps rounding and masks (some exceptions unmasked in the
    // last one).
    const uint16_t before[] = {0x077F, 0x0F7F, 0x007F, 0x0B7A, 0x027F};
    for (uint16_t cw : before) {
        wine_tests::SetX87Control(cw);
        const uint32_t mxcsr = wine_tests::Mxcsr() & wine_tests::kMxcsrControlMask;
        HMODULE module = LoadLibraryA(path);
        const uint16_t after = wine_tests::X87Control();
        const uint32_t mxcsrAfter = wine_tests::Mxcsr() & wine_tests::kMxcsrControlMask;
        wine_tests::SetX87Control(kHostX87);
        if (module == nullptr) {
            Fail("LoadLibrary(%s) failed with control word %04X, error %lu", path, cw, GetLastError());
            continue;
        }
        const uint16_t expected =
            static_cast<uint16_t>((cw & ~wine_tests::kX87PrecisionMask) | wine_tests::kX87Precision53);
        if (after != expected) Fail("attach with x87 %04X left %04X, expected %04X", cw, after, expected);
        if (mxcsrAfter != mxcsr) Fail("attach changed MXCSR control %04X -> %04X", mxcsr, mxcsrAfter);

        // A second load of the loaded module is no attach: nothing changes.
        wine_tests::SetX87Control(cw);
        HMODULE again = LoadLibraryA(path);
        const uint16_t afterAgain = wine_tests::X87Control();
        wine_tests::SetX87Control(kHostX87);
        if (again != module) Fail("second LoadLibrary gave another handle");
        if (afterAgain != cw) Fail("a load without attach changed x87 %04X -> %04X", cw, afterAgain);
        if (again != nullptr && !FreeLibrary(again)) Fail("FreeLibrary (second reference) failed");
        // Detach: the routine returns 1 and the module really goes away.
        if (!FreeLibrary(module)) Fail("FreeLibrary failed");
        if (GetModuleHandleA(path) != nullptr) Fail("module still loaded after FreeLibrary");
    }

    Exports e;
    if (!Load(path, &e)) return 1;
    struct Ordinal {
        WORD ordinal;
        void* expected;
        const char* name;
    };
    const Ordinal ordinals[] = {{1, reinterpret_cast<void*>(e.apply), "vxDLLApplyEffect"},
                                {2, reinterpret_cast<void*>(e.describe), "vxDLLGetEffInfo"},
                                {3, nullptr, "(none)"},
                                {0, nullptr, "(none)"}};
    for (const Ordinal& o : ordinals) {
        void* found = reinterpret_cast<void*>(GetProcAddress(e.module, MAKEINTRESOURCEA(o.ordinal)));
        if (found != o.expected) Fail("ordinal %u gives %p, expected %s at %p", o.ordinal, found, o.name, o.expected);
    }
    // Names that only exist decorated, or inside the module, are not exported.
    for (const char* name : {"_vxDLLApplyEffect", "vxDLLApplyEffect@8", "vxDLLGetEffInfo@4", "DllMain",
                             "DllMain@12", "DllEntryPoint"}) {
        if (GetProcAddress(e.module, name) != nullptr) Fail("%s is exported", name);
    }
    // A thread that starts and ends while the module is loaded (reasons 2
    // and 3) must not disturb anything either.
    HANDLE thread = CreateThread(nullptr, 0, IdleThread, nullptr, 0, nullptr);
    if (thread == nullptr) {
        Fail("CreateThread failed");
    } else {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    EffInfo info;
    if (e.describe(&info) != 1) Fail("describe after thread attach/detach did not return 1");
    if (!FreeLibrary(e.module)) Fail("final FreeLibrary failed");
    std::printf("load: %zu attach control words, ordinals 1 and 2, no extra names\n", std::size(before));
    return failures == 0 ? 0 : 1;
}

// ---- describe -------------------------------------------------------------

struct Field {
    int offset;
    const char* name;
    std::vector<uint8_t> text;  // code page 950, NUL not included
};

int RunDescribe(const char* path) {
    if (GetACP() != 950) {
        Fail("ANSI code page is %u, not 950: run under LC_ALL=zh_TW.big5", GetACP());
        return 1;
    }
    Exports e;
    if (!Load(path, &e)) return 1;

    // The three texts as code page 950 bytes: 4, 9 and 23 of them.
    const Field fields[] = {
        {EFFINFO_SHORT_NAME_OFFSET, "shortName", {0xA9, 0xB3, 0xA4, 0xF9}},
        {EFFINFO_FULL_NAME_OFFSET, "fullName", {0xBA, 0xA5, 0xB6, 0x69, 0x2D, 0xA9, 0xB3, 0xA4, 0xF9}},
        {EFFINFO_DESCRIPTION_OFFSET,
         "description",
         {0x56, 0x61, 0x20, 0xA5, 0x48, 0xA5, 0x7C, 0xA4, 0xF9, 0xA8, 0xCC, 0xA6,
          0xB8, 0xB1, 0xB2, 0xA5, 0x58, 0xB5, 0x65, 0xAE, 0xE6, 0xA1, 0x43}},
    };
    const struct {
        int offset;
        uint32_t value;
    } words[] = {{EFFINFO_WORD_196_OFFSET, EFFINFO_WORD_196_VALUE}, {EFFINFO_STYLES_OFFSET, EFFINFO_STYLES_VALUE},
                 {EFFINFO_STYLE_204_OFFSET, EFFINFO_STYLE_204_VALUE}, {EFFINFO_STYLE_208_OFFSET, EFFINFO_STYLE_208_VALUE},
                 {EFFINFO_WORD_212_OFFSET, EFFINFO_WORD_212_VALUE}, {EFFINFO_WORD_216_OFFSET, EFFINFO_WORD_216_VALUE},
                 {EFFINFO_WORD_220_OFFSET, EFFINFO_WORD_220_VALUE}, {EFFINFO_WORD_248_OFFSET, EFFINFO_WORD_248_VALUE},
                 {EFFINFO_WORD_264_OFFSET, EFFINFO_WORD_264_VALUE}};

    // The expected record: 0xFF wherever nothing is written, also past the
    // record's end.
    constexpr size_t kRecord = EFFINFO_SIZE + 64;
    std::vector<uint8_t> expected(kRecord, 0xFF);
    for (const Field& f : fields) {
        std::memcpy(expected.data() + f.offset, f.text.data(), f.text.size());
        expected[f.offset + f.text.size()] = 0;
    }
    for (const auto& w : words)
        for (int i = 0; i < 4; ++i) expected[w.offset + i] = static_cast<uint8_t>(w.value >> (8 * i));

    // Once in the host's usual state, once with every control field moved.
    const FpControl states[] = {{kHostX87, kHostMxcsr}, {0x0F7F, 0x7F80}, {0x037F, 0x9FC0}};
    for (const FpControl& state : states) {
        std::vector<uint8_t> record(kRecord, 0xFF);
        for (int call = 1; call <= 2; ++call) {
            wine_tests::SetX87Control(state.x87);
            wine_tests::SetMxcsr(state.mxcsr);
            const int32_t result = e.describe(reinterpret_cast<EffInfo*>(record.data()));
            const FpControl after = CurrentFpControl();
            wine_tests::SetX87Control(kHostX87);
            wine_tests::SetMxcsr(kHostMxcsr);
            if (result != 1) Fail("describe returned %d", result);
            if (!(after == state))
                Fail("describe changed x87 %04X -> %04X, MXCSR %04X -> %04X", state.x87, after.x87, state.mxcsr,
                     after.mxcsr);
            for (size_t i = 0; i < kRecord; ++i)
                if (record[i] != expected[i])
                    Fail("call %d: byte %zu is %02X, expected %02X", call, i, record[i], expected[i]);
        }
    }
    std::printf("describe: code page %u;", GetACP());
    for (const Field& f : fields) std::printf(" %s %zu bytes", f.name, f.text.size());
    std::printf("\n");
    if (e.describe(nullptr) != 1) Fail("describe(NULL) did not return 1");
    FreeLibrary(e.module);
    return failures == 0 ? 0 : 1;
}

// ---- frames ---------------------------------------------------------------

bool Inside(const testing_support::PictureSet& set, size_t o, const wine_tests::FrameCase& c) {
    if (o < size_t{testing_support::kGuard} || o >= testing_support::kGuard + set.pictureBytes()) return false;
    const size_t p = o - testing_support::kGuard;
    const auto row = static_cast<int32_t>(p / set.stride), byte = static_cast<int32_t>(p % set.stride);
    return row >= c.rectY && row < c.rectY + c.rectHeight && byte >= 3 * c.rectX &&
           byte < 3 * (c.rectX + c.rectWidth);
}

int RunFrames(const char* path, const char* outPath) {
    Exports e;
    if (!Load(path, &e)) return 1;
    std::FILE* out = std::fopen(outPath, "wb");
    if (out == nullptr) {
        Fail("cannot write %s", outPath);
        return 1;
    }
    const std::vector<wine_tests::FrameCase> cases = wine_tests::FrameCases();
    size_t differing = 0, strays = 0, changedSources = 0, fpChanges = 0, badResults = 0;
    for (const wine_tests::FrameCase& c : cases) {
        testing_support::PictureSet dll(c.width, c.rows, c.seed), model(c.width, c.rows, c.seed);
        // The model's output starts different: every rectangle byte must be
        // written, no other byte may be.
        testing_support::FillNoise(model.out, ~c.seed);
        const auto from = dll.from, to = dll.to, before = dll.out;
        const EffRequest a = wine_tests::MakeRequest(c, dll);
        const EffRequest b = wine_tests::MakeRequest(c, model);

        wine_tests::SetX87Control(kHostX87);
        wine_tests::SetMxcsr(kHostMxcsr);
        const FpControl state = CurrentFpControl();
        const int32_t result = e.apply(1, &a);
        if (!(CurrentFpControl() == state)) ++fpChanges;
        if (result != 1) ++badResults;
        literal::ApplyEffect(1, &b);

        size_t caseDiffering = 0, caseStrays = 0;
        for (size_t o = 0; o < dll.out.size(); ++o) {
            const bool inside = Inside(dll, o, c);
            if (inside && dll.out[o] != model.out[o]) ++caseDiffering;
            if (!inside && dll.out[o] != before[o]) ++caseStrays;
        }
        if (caseDiffering + caseStrays != 0 && differing + strays == 0)
            Fail("first mismatch: picture %dx%d, rect %d,%d %dx%d, flags %X, options %u, progress %08X: %zu differ, %zu "
                 "outside",
                 c.width, c.rows, c.rectX, c.rectY, c.rectWidth, c.rectHeight, c.effectFlags, c.options,
                 c.progressBits, caseDiffering, caseStrays);
        differing += caseDiffering;
        strays += caseStrays;
        if (dll.from != from || dll.to != to) ++changedSources;

        // The call leaves a moved control state alone too (what it draws
        // then is not compared: the host owes the module round-to-nearest).
        if (&c - cases.data() < 64) {
            for (const FpControl moved : {FpControl{0x0F7F, 0x7F80}, FpControl{0x037F, 0x9FC0}}) {
                testing_support::PictureSet scratch(c.width, c.rows, c.seed);
                const EffRequest s = wine_tests::MakeRequest(c, scratch);
                wine_tests::SetX87Control(moved.x87);
                wine_tests::SetMxcsr(moved.mxcsr);
                e.apply(1, &s);
                const FpControl after = CurrentFpControl();
                wine_tests::SetX87Control(kHostX87);
                wine_tests::SetMxcsr(kHostMxcsr);
                if (!(after == moved)) ++fpChanges;
            }
        }

        uint32_t words[10];
        wine_tests::DescribeCase(c, words);
        const uint32_t size = static_cast<uint32_t>(dll.out.size());
        std::fwrite(words, sizeof words, 1, out);
        std::fwrite(&size, 4, 1, out);
        std::fwrite(dll.out.data(), 1, dll.out.size(), out);
    }
    // enable 0 reads nothing, not even a null request.
    if (e.apply(0, nullptr) != 1) ++badResults;
    if (std::fclose(out) != 0) Fail("writing %s failed", outPath);
    if (differing + strays != 0) Fail("%zu bytes differ from the literal renderer, %zu written outside", differing, strays);
    if (changedSources != 0) Fail("%zu requests changed a source picture", changedSources);
    if (fpChanges != 0) Fail("%zu calls changed the FP control state", fpChanges);
    if (badResults != 0) Fail("%zu calls did not return 1", badResults);
    std::printf("frames: %zu requests, %zu bytes differ from the literal renderer, %zu written outside\n", cases.size(),
                differing, strays);
    FreeLibrary(e.module);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "load") == 0) return RunLoad(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "describe") == 0) return RunDescribe(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "frames") == 0) return RunFrames(argv[2], argv[3]);
    std::fprintf(stderr, "usage: wine_host load DLL | describe DLL | frames DLL OUT\n");
    return 2;
}
