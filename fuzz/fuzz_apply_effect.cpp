// fuzz_apply_effect - libFuzzer target for the vxDLLApplyEffect export.
//
// Each input is decoded into one request (layout in DecodedInput below;
// missing bytes read as zero, extra bytes are ignored). Every picture, the
// picture header and the request record sit in their own mapping whose first
// and last pages are PROT_NONE, each placed flush against its trailing guard
// page, so a read or write past any of them faults at once.
//
// After the call the target checks, beyond ASan and UBSan:
//   - the result is 1;
//   - both sources, the header and the request are unchanged;
//   - inside the contract: the output rectangle equals the literal
//     renderer's, and every other output byte (row padding, the slack in
//     front of the picture) is unchanged;
//   - outside the contract, or with enable 0: nothing at all is written.
//
// Run it longer by hand:  fuzz_apply_effect -max_total_time=600 WORKDIR fuzz/corpus
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/quadroll_plugin.h"
#include "tests/reference/literal_renderer.h"

extern "C" int32_t vxDLLApplyEffect(int32_t enable, const EffRequest* request);

namespace {

// ---- input ---------------------------------------------------------------

// Byte layout of one input (little-endian):
//   0      u8   size class: 0xFF picks a large picture, anything else small
//   1      u16  width seed
//   3      u16  rows seed
//   5      u8   rectangle mode: 0 folds the rectangle into the picture,
//               anything else takes the four words below as they are
//   6      i32  rectX, rectY, rectWidth, rectHeight (16 bytes)
//   22     u32  effectFlags
//   26     u8   options
//   27     i32  enable
//   31     u32  progress, raw binary32 pattern
//   35     u8   header mode: 0 the picture's width, else the word below
//   36     i32  header width
//   40     u8   null mode: 1 request, 2 output, 3 header, 4 from, 5 to
//   41     u32  picture fill seed            (45 bytes in all)

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i, ++at) {
            if (at < size) v |= uint32_t{data[at]} << (8 * i);
        }
        return v;
    }
};

struct DecodedInput {
    int32_t width, rows;  // the pictures actually allocated
    int32_t rectX, rectY, rectWidth, rectHeight;
    uint32_t effectFlags;
    uint8_t options;
    int32_t enable;
    uint32_t progressBits;
    int32_t headerWidth;
    uint8_t nullMode;
    uint32_t fillSeed;
};

// Largest picture the target allocates, per picture.
constexpr int64_t kLargeBytes = int64_t{1} << 19;
constexpr int32_t kSmallSide = 48;
constexpr int32_t kLargeWidth = 2048;

int64_t Stride(int64_t width) { return PICTURE_STRIDE(width); }

// The contract as the module's request check defines it: what the request
// itself reveals. Written out independently of the module's code.
bool InsideContract(const DecodedInput& in) {
    if (in.nullMode >= 1 && in.nullMode <= 5) return false;
    const int64_t w = in.headerWidth;
    if (w <= 0 || w > (INT32_MAX - 3) / 3) return false;
    if (in.rectX < 0 || in.rectY < 0 || in.rectWidth < 0) return false;
    if (int64_t{in.rectX} + in.rectWidth > w) return false;
    const int64_t stride = Stride(w);
    const int64_t rows = in.rectHeight > 0 ? in.rectHeight : 0;
    if (in.rectY * stride + 3 * int64_t{in.rectX} > INT32_MAX) return false;
    if ((in.rectY + rows) * stride > INT32_MAX) return false;
    return true;
}

int32_t Fold(uint32_t raw, int32_t limit) { return static_cast<int32_t>(raw % (static_cast<uint32_t>(limit) + 1)); }

DecodedInput Decode(const uint8_t* data, size_t size) {
    Reader r{data, size};
    DecodedInput in{};
    const bool large = r.Take(1) == 0xFF;
    const uint32_t widthSeed = r.Take(2), rowsSeed = r.Take(2);
    if (!large) {
        in.width = 1 + static_cast<int32_t>(widthSeed % kSmallSide);
        in.rows = 1 + static_cast<int32_t>(rowsSeed % kSmallSide);
    } else if (widthSeed & 0x8000u) {
        // Wide: the widest pictures, every padding, as many rows as fit.
        in.width = kLargeWidth - static_cast<int32_t>(widthSeed % 16);
        in.rows = static_cast<int32_t>(kLargeBytes / Stride(in.width)) - static_cast<int32_t>(rowsSeed % 4);
    } else {
        // Tall: a narrow picture with as many rows as fit.
        in.width = 1 + static_cast<int32_t>(widthSeed % kSmallSide);
        in.rows = static_cast<int32_t>(kLargeBytes / Stride(in.width)) - static_cast<int32_t>(rowsSeed % 4);
    }

    const bool rawRect = r.Take(1) != 0;
    const uint32_t rx = r.Take(4), ry = r.Take(4), rw = r.Take(4), rh = r.Take(4);
    in.effectFlags = r.Take(4);
    in.options = static_cast<uint8_t>(r.Take(1));
    in.enable = static_cast<int32_t>(r.Take(4));
    in.progressBits = r.Take(4);
    const bool rawHeader = r.Take(1) != 0;
    const auto headerWord = static_cast<int32_t>(r.Take(4));
    in.nullMode = static_cast<uint8_t>(r.Take(1));
    in.fillSeed = r.Take(4);

    auto foldRect = [&] {
        in.rectX = Fold(rx, in.width);
        in.rectWidth = Fold(rw, in.width - in.rectX);
        in.rectY = Fold(ry, in.rows);
        // A negative height is inside the contract (nothing drawn): keep it.
        in.rectHeight = static_cast<int32_t>(rh) < 0 ? static_cast<int32_t>(rh) : Fold(rh, in.rows - in.rectY);
    };
    if (rawRect) {
        in.rectX = static_cast<int32_t>(rx);
        in.rectY = static_cast<int32_t>(ry);
        in.rectWidth = static_cast<int32_t>(rw);
        in.rectHeight = static_cast<int32_t>(rh);
    } else {
        foldRect();
    }
    in.headerWidth = rawHeader ? headerWord : in.width;

    // A request the check accepts must really fit the pictures: a header
    // wider than the picture, or rows past its end, break the contract in a
    // way no request check can see, so they are not generated.
    if (InsideContract(in)) {
        if (in.headerWidth != in.width) {
            in.headerWidth = in.width;
            if (!InsideContract(in)) foldRect();
        }
        const int64_t rows = in.rectHeight > 0 ? in.rectHeight : 0;
        if (in.rectX + int64_t{in.rectWidth} > in.width || in.rectY + rows > in.rows) foldRect();
    }
    return in;
}

// ---- guarded buffers -------------------------------------------------------

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// `bytes` bytes that end exactly where a PROT_NONE page begins, with another
// PROT_NONE page in front of the mapping. The slack between the leading
// guard and the data is filled too, so a write there is caught.
class Guarded {
public:
    explicit Guarded(size_t bytes) : bytes_(bytes) {
        const size_t dataPages = bytes == 0 ? 1 : (bytes + kPage - 1) / kPage;
        total_ = (dataPages + 2) * kPage;
        void* m = mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) Fail("mmap failed");
        base_ = static_cast<uint8_t*>(m);
        if (mprotect(base_, kPage, PROT_NONE) != 0 || mprotect(base_ + total_ - kPage, kPage, PROT_NONE) != 0)
            Fail("mprotect failed");
        data_ = base_ + total_ - kPage - bytes;
    }
    ~Guarded() { munmap(base_, total_); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    uint8_t* data() { return data_; }
    uint8_t* leadingGuard() { return base_; }
    // Everything writable: slack and data.
    uint8_t* area() { return base_ + kPage; }
    size_t areaBytes() const { return total_ - 2 * kPage; }
    size_t slack() const { return areaBytes() - bytes_; }

    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "fuzz_apply_effect: %s\n", what);
        std::abort();
    }

private:
    size_t bytes_;
    size_t total_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};

// Noise with a period of 4093 bytes, a prime, so no stride lines up with it.
// Kept out of line so the coverage ignore list (by function) applies.
__attribute__((noinline)) void Fill(uint8_t* p, size_t n, uint32_t seed) {
    constexpr size_t kPeriod = 4093;
    uint8_t block[kPeriod];
    const size_t used = n < kPeriod ? n : kPeriod;
    uint32_t x = seed | 1u;
    for (size_t i = 0; i < used; ++i) {
        uint8_t& b = block[i];
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    for (size_t at = 0; at < n; at += kPeriod) std::memcpy(p + at, block, n - at < kPeriod ? n - at : kPeriod);
}

[[noreturn]] void Finding(const char* what, const DecodedInput& in) {
    std::fprintf(stderr,
                 "fuzz_apply_effect: %s\n  picture %dx%d header width %d rect %d,%d %dx%d flags 0x%x options 0x%x "
                 "enable %d progress 0x%08x null mode %u\n",
                 what, in.width, in.rows, in.headerWidth, in.rectX, in.rectY, in.rectWidth, in.rectHeight,
                 in.effectFlags, in.options, in.enable, in.progressBits, in.nullMode);
    std::abort();
}

// Compares the output area with `expected` outside the rectangle only.
__attribute__((noinline)) bool SameOutsideRect(const uint8_t* out, const uint8_t* expected, size_t slack, int64_t stride, int32_t rows,
                     const DecodedInput& in) {
    if (std::memcmp(out, expected, slack) != 0) return false;
    const int64_t rectRows = in.rectHeight > 0 ? in.rectHeight : 0;
    const int64_t left = 3 * int64_t{in.rectX}, right = 3 * (int64_t{in.rectX} + in.rectWidth);
    for (int64_t y = 0; y < rows; ++y) {
        const uint8_t* a = out + slack + y * stride;
        const uint8_t* b = expected + slack + y * stride;
        if (y < in.rectY || y >= in.rectY + rectRows || in.rectWidth == 0) {
            if (std::memcmp(a, b, static_cast<size_t>(stride)) != 0) return false;
        } else if (std::memcmp(a, b, static_cast<size_t>(left)) != 0 ||
                   std::memcmp(a + right, b + right, static_cast<size_t>(stride - right)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DecodedInput in = Decode(data, size);
    const int64_t stride = Stride(in.width);
    const size_t pictureBytes = static_cast<size_t>(stride) * static_cast<size_t>(in.rows);

    Guarded out(pictureBytes), from(pictureBytes), to(pictureBytes);
    Fill(out.area(), out.areaBytes(), in.fillSeed * 3 + 1);
    Fill(from.area(), from.areaBytes(), in.fillSeed * 3 + 2);
    Fill(to.area(), to.areaBytes(), in.fillSeed * 3 + 3);

    // Only the width word is read: the header is just long enough for it.
    constexpr size_t kHeaderBytes = PICTURE_HEADER_WIDTH_OFFSET + 4;
    Guarded header(kHeaderBytes);
    Fill(header.area(), header.areaBytes(), in.fillSeed);
    std::memcpy(header.data() + PICTURE_HEADER_WIDTH_OFFSET, &in.headerWidth, 4);

    Guarded record(sizeof(EffRequest));
    EffRequest request;
    std::memset(&request, 0xA5, sizeof request);  // reserved fields hold noise
    request.outBits = in.nullMode == 2 ? nullptr : out.data();
    request.pictureHeader = in.nullMode == 3 ? nullptr : header.data();
    request.fromBits = in.nullMode == 4 ? nullptr : from.data();
    request.toBits = in.nullMode == 5 ? nullptr : to.data();
    request.effectFlags = in.effectFlags;
    request.options = in.options;
    std::memcpy(&request.progress, &in.progressBits, 4);
    request.rectX = in.rectX;
    request.rectY = in.rectY;
    request.rectWidth = in.rectWidth;
    request.rectHeight = in.rectHeight;
    std::memcpy(record.data(), &request, sizeof request);

    // Snapshots live across executions: reusing their storage keeps large
    // pictures from churning the allocator.
    static std::vector<uint8_t> outBefore, fromBefore, toBefore, headerBefore, recordBefore, expected;
    outBefore.assign(out.area(), out.area() + out.areaBytes());
    fromBefore.assign(from.area(), from.area() + from.areaBytes());
    toBefore.assign(to.area(), to.area() + to.areaBytes());
    headerBefore.assign(header.area(), header.area() + header.areaBytes());
    recordBefore.assign(record.area(), record.area() + record.areaBytes());

    // With enable 0 the request must not be read at all: hand over a pointer
    // into a guard page.
    const EffRequest* handed = reinterpret_cast<const EffRequest*>(record.data());
    if (in.enable == 0) handed = reinterpret_cast<const EffRequest*>(record.leadingGuard());
    else if (in.nullMode == 1) handed = nullptr;

    if (vxDLLApplyEffect(in.enable, handed) != 1) Finding("result is not 1", in);

    if (std::memcmp(from.area(), fromBefore.data(), fromBefore.size()) != 0) Finding("from picture written", in);
    if (std::memcmp(to.area(), toBefore.data(), toBefore.size()) != 0) Finding("to picture written", in);
    if (std::memcmp(header.area(), headerBefore.data(), headerBefore.size()) != 0) Finding("header written", in);
    if (std::memcmp(record.area(), recordBefore.data(), recordBefore.size()) != 0) Finding("request written", in);

    const bool draws = in.enable != 0 && InsideContract(in);
    if (!draws) {
        if (std::memcmp(out.area(), outBefore.data(), outBefore.size()) != 0)
            Finding("output written for a request that must draw nothing", in);
        return 0;
    }

    // The literal renderer on a plain copy at the same offsets.
    expected = outBefore;
    EffRequest literalRequest = request;
    literalRequest.outBits = expected.data() + out.slack();
    literalRequest.pictureHeader = header.data();
    literal::ApplyEffect(in.enable, &literalRequest);

    if (!SameOutsideRect(out.area(), outBefore.data(), out.slack(), stride, in.rows, in))
        Finding("output written outside the rectangle", in);
    if (std::memcmp(out.area(), expected.data(), expected.size()) != 0)
        Finding("output differs from the literal renderer", in);
    return 0;
}
