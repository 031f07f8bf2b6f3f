/* quadroll_plugin.h - the module boundary, as a host sees it.
 *
 * This header is the manual for hosts. It declares the two exported entry
 * points, the two records they exchange with the host, and the bits and
 * texts they carry. Plain C, so any host can include it.
 *
 * PICTURES
 *   A picture is a block of buffer rows. A pixel is 3 bytes, one 8-bit value
 *   per channel; the module treats the three alike, so BGR or RGB does not
 *   matter to it. One width (read from the picture header) serves all three
 *   pictures of a request, and so does one stride:
 *
 *       stride = PICTURE_STRIDE(width)            bytes, 4-byte-padded rows
 *       row r, column x starts at  bits + r * stride + 3 * x
 *
 *   Buffer row 0 is at the lowest address. In a bottom-up picture (the usual
 *   Windows DIB) row 0 is the bottom line of the image; the module works in
 *   buffer rows throughout and never asks which way up a picture is.
 *
 * THE RECTANGLE
 *   rectX, rectY, rectWidth, rectHeight name the same rectangle in all three
 *   pictures, in pixels and buffer rows. The module writes the output
 *   picture's rectangle and nothing else: bytes outside it, row padding
 *   included, keep whatever the host put there. The sources are only read.
 *
 * WHO VALIDATES WHAT
 *   The host guarantees three pictures of the header's width, large enough
 *   to hold the rectangle. The module checks what the request itself can
 *   reveal and, for a request that breaks the contract, draws nothing and
 *   still returns 1: a null request, picture or header pointer; a header
 *   width of zero or less; a negative rectX, rectY or rectWidth; a rectangle
 *   reaching past the width; byte offsets that do not fit 32 bits. A picture
 *   whose rows end before the rectangle does cannot be detected.
 *   A rectHeight of zero or less is inside the contract: nothing is drawn.
 *
 * RESULTS
 *   Both functions return 1 on every path. There is no error code.
 *
 * CALLING CONVENTION
 *   The C default, cdecl, on every build; on 32-bit Windows the exports are
 *   plain undecorated names (vxDLLApplyEffect at ordinal 1, vxDLLGetEffInfo
 *   at ordinal 2).
 *
 * THREADS
 *   The module keeps no state between calls, so calls for different output
 *   pictures (or different EffInfo records) may run at the same time.
 */
#ifndef QUADROLL_PLUGIN_H
#define QUADROLL_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define QUADROLL_CALL __cdecl
#else
#define QUADROLL_CALL
#endif

/* ---- style and option bits ------------------------------------------- */

/* In EffRequest.effectFlags; horizontal wins when both are set, and with
 * neither set no quarter rolls. All other bits are ignored. */
#define EFFECT_FLAG_HORIZONTAL 0x400u
#define EFFECT_FLAG_VERTICAL 0x2000u

/* In EffRequest.options; the other seven bits are ignored. */
#define EFFECT_OPTION_REVERSE 0x01u

/* ---- EffRequest: one frame ------------------------------------------- */

/* Read only, never written. Field order and widths are those of the 32-bit
 * host; with 4-byte pointers the offsets are 0x00 .. 0x44 as listed. With
 * 8-byte pointers each field keeps its natural alignment (x86-64 offsets:
 * 0, 8, 16, 24, 32, 40, 48, 56, 60, 61, 80, 84, 88, 92, 96). */
typedef struct EffRequest {
    void* reserved0;              /* 0x00  not read */
    uint8_t* outBits;             /* 0x04  output picture, buffer row 0 */
    const void* pictureHeader;    /* 0x08  int32 width at byte 4, nothing else read */
    const uint8_t* fromBits;      /* 0x0C  picture the transition starts from */
    void* reserved1;              /* 0x10  not read */
    const uint8_t* toBits;        /* 0x14  picture the transition ends on */
    void* reserved2;              /* 0x18  not read */
    uint32_t effectFlags;         /* 0x1C  EFFECT_FLAG_* */
    uint8_t options;              /* 0x20  EFFECT_OPTION_* */
    uint8_t reserved3[19];        /* 0x21  not read */
    float progress;               /* 0x34  0.0 start .. 1.0 end */
    int32_t rectX;                /* 0x38  first column, pixels */
    int32_t rectY;                /* 0x3C  first buffer row */
    int32_t rectWidth;            /* 0x40  pixels */
    int32_t rectHeight;           /* 0x44  rows */
} EffRequest;

/* Byte offset of the signed 32-bit picture width inside *pictureHeader
 * (where a BITMAPINFOHEADER keeps biWidth), and the size of the header a
 * host passes (a BITMAPINFOHEADER's); only the width is read. */
#define PICTURE_HEADER_WIDTH_OFFSET 4
#define PICTURE_HEADER_SIZE 40

/* Bytes from one buffer row to the next: 3 bytes a pixel, the row padded to
 * a multiple of 4. Computed in the type of `width`; the module computes it
 * in int32_t, valid for 0 <= width <= (INT32_MAX - 3) / 3. */
#define PICTURE_STRIDE(width) ((3 * (width) + 3) / 4 * 4)

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifdef __cplusplus
#define QUADROLL_STATIC_ASSERT static_assert
#else
#define QUADROLL_STATIC_ASSERT _Static_assert
#endif
#include <stddef.h>
#if UINTPTR_MAX == 0xFFFFFFFFu
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, outBits) == 0x04, "outBits");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, pictureHeader) == 0x08, "pictureHeader");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, fromBits) == 0x0C, "fromBits");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, toBits) == 0x14, "toBits");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, effectFlags) == 0x1C, "effectFlags");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, options) == 0x20, "options");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, progress) == 0x34, "progress");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, rectX) == 0x38, "rectX");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, rectY) == 0x3C, "rectY");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, rectWidth) == 0x40, "rectWidth");
QUADROLL_STATIC_ASSERT(offsetof(EffRequest, rectHeight) == 0x44, "rectHeight");
QUADROLL_STATIC_ASSERT(sizeof(EffRequest) == 0x48, "EffRequest size");
#endif
#endif

/* ---- EffInfo: the effect's description -------------------------------- */

/* A byte layout, the same on every build. The host owns at least
 * EFFINFO_SIZE bytes; the module writes only the bytes listed here and
 * leaves every other byte as the host left it. Words are 32-bit
 * little-endian. Texts are written up to and including their NUL; a text
 * longer than its capacity is cut to capacity - 1 bytes. Bytes behind the
 * NUL are not written. On Windows the texts are in the process's ANSI code
 * page (950 on a Traditional Chinese system); on other systems in UTF-8. */
#define EFFINFO_SIZE 268

#define EFFINFO_SHORT_NAME_OFFSET 0      /* text 102 */
#define EFFINFO_SHORT_NAME_CAPACITY 25
#define EFFINFO_FULL_NAME_OFFSET 45      /* text 101 */
#define EFFINFO_FULL_NAME_CAPACITY 20
#define EFFINFO_DESCRIPTION_OFFSET 65    /* text 103 */
#define EFFINFO_DESCRIPTION_CAPACITY 129

/* The nine words: offset and the value written there. */
#define EFFINFO_WORD_196_OFFSET 196
#define EFFINFO_WORD_196_VALUE 0u
#define EFFINFO_STYLES_OFFSET 200        /* every style offered */
#define EFFINFO_STYLES_VALUE (EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL)
#define EFFINFO_STYLE_204_OFFSET 204
#define EFFINFO_STYLE_204_VALUE EFFECT_FLAG_VERTICAL
#define EFFINFO_STYLE_208_OFFSET 208
#define EFFINFO_STYLE_208_VALUE EFFECT_FLAG_VERTICAL
#define EFFINFO_WORD_212_OFFSET 212
#define EFFINFO_WORD_212_VALUE 1u
#define EFFINFO_WORD_216_OFFSET 216
#define EFFINFO_WORD_216_VALUE 0u
#define EFFINFO_WORD_220_OFFSET 220
#define EFFINFO_WORD_220_VALUE 1u
#define EFFINFO_WORD_248_OFFSET 248
#define EFFINFO_WORD_248_VALUE 1u
#define EFFINFO_WORD_264_OFFSET 264
#define EFFINFO_WORD_264_VALUE 40u

typedef struct EffInfo {
    uint8_t bytes[EFFINFO_SIZE];
} EffInfo;

/* Text ids, as in the module's string table. The DLL's resource script
 * includes this header for them: a resource compiler reads only the
 * #define lines of a .h file. */
#define TEXT_ID_FULL_NAME 101
#define TEXT_ID_SHORT_NAME 102
#define TEXT_ID_DESCRIPTION 103

/* ---- the two exports -------------------------------------------------- */

/* Renders one frame into the output rectangle. With enable zero, nothing is
 * read, not even the request. Always returns 1. */
typedef int32_t(QUADROLL_CALL* vxDLLApplyEffectFn)(int32_t enable, const EffRequest* request);

/* Fills the description. A null info writes nothing. Always returns 1. */
typedef int32_t(QUADROLL_CALL* vxDLLGetEffInfoFn)(EffInfo* info);

#if defined(QUADROLL_BUILDING_MODULE)
#if defined(_WIN32)
#define QUADROLL_EXPORT
#else
#define QUADROLL_EXPORT __attribute__((visibility("default")))
#endif
QUADROLL_EXPORT int32_t QUADROLL_CALL vxDLLApplyEffect(int32_t enable, const EffRequest* request);
QUADROLL_EXPORT int32_t QUADROLL_CALL vxDLLGetEffInfo(EffInfo* info);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QUADROLL_PLUGIN_H */
