// fp_control.h - reads and sets the thread's floating-point control state
// on 32-bit x86: the x87 control word and MXCSR.
//
// x87 control word: bits 0-5 exception masks, 8-9 precision control
// (00 24-bit, 10 53-bit, 11 64-bit), 10-11 rounding. MXCSR: bits 0-5 are
// sticky status flags that any arithmetic may raise; bits 6-15 (DAZ,
// masks, rounding, FZ) are the control bits a call must leave alone.
#pragma once

#include <cstdint>

namespace wine_tests {

constexpr uint16_t kX87PrecisionMask = 0x0300;
constexpr uint16_t kX87Precision53 = 0x0200;
constexpr uint32_t kMxcsrControlMask = 0xFFC0;

inline uint16_t X87Control() {
    uint16_t control;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    return control;
}

inline void SetX87Control(uint16_t control) {
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(control));
}

inline uint32_t Mxcsr() {
    uint32_t value;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value));
    return value;
}

inline void SetMxcsr(uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value)); }

// Both control states at once, status flags left out.
struct FpControl {
    uint16_t x87;
    uint32_t mxcsr;
    bool operator==(const FpControl&) const = default;
};

inline FpControl CurrentFpControl() { return {X87Control(), Mxcsr() & kMxcsrControlMask}; }

}  // namespace wine_tests
