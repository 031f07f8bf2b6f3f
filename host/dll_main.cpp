// The DLL's load-time routine and the x87 precision it leaves behind.
//
// The module's own arithmetic is SSE2, but the arc cosine comes from
// msvcrt, which may compute on the x87 unit (Wine's does), and then its
// results change with the precision control. Double precision (53 bits) on
// the attaching thread, as the Windows C runtime sets it, keeps the roll
// drawing the same bytes as on other builds. Only the precision-control
// field is touched: the rounding mode and the exception masks stay as the
// host set them.
#include <windows.h>

// The control word is read and written with GNU inline assembly (GCC and
// Clang, as mingw-w64 builds). Any other compiler or CPU would load a DLL
// whose arc cosine rounds differently, so it does not build at all.
#if !defined(__GNUC__) || !(defined(__i386__) || defined(__x86_64__))
#error "dll_main.cpp sets the x87 precision with GNU inline assembly on x86: port SetX87DoublePrecision"
#endif

#include <cstdint>

#include "host/module_handle.h"

namespace quadroll {

namespace {

HINSTANCE moduleHandle = nullptr;

constexpr uint16_t kPrecisionMask = 0x0300;  // x87 control word, bits 8-9
constexpr uint16_t kPrecision53 = 0x0200;    // 53-bit significand

void SetX87DoublePrecision() {
    uint16_t control;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    control = static_cast<uint16_t>((control & ~kPrecisionMask) | kPrecision53);
    __asm__ __volatile__("fldcw %0" : : "m"(control));
}

}  // namespace

HINSTANCE ModuleHandle() { return moduleHandle; }

}  // namespace quadroll

// Reason 1 is DLL_PROCESS_ATTACH. No reason ever refuses the load.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        quadroll::SetX87DoublePrecision();
        quadroll::moduleHandle = instance;
    }
    return TRUE;
}
