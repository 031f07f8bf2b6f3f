/* The public header as a C host compiles it, built as C99 and as C11 with
 * -pedantic-errors: it must parse as plain C, its constants must be
 * constant expressions, the two function types must match the
 * declarations, and the request record must have the documented offsets
 * (those of the 32-bit host, or the natural ones with 8-byte pointers). */
#include <stddef.h>

#define QUADROLL_BUILDING_MODULE
#include "host/quadroll_plugin.h"

#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CHECK(name, condition) _Static_assert(condition, #name)
#else
#define CHECK(name, condition) typedef char check_##name[(condition) ? 1 : -1]
#endif

#if UINTPTR_MAX == 0xFFFFFFFFu
#define OFFSETS(p, n) (n)
#else
#define OFFSETS(p, n) (p)
#endif

/* offset with 8-byte pointers, offset with 4-byte pointers */
CHECK(reserved0, offsetof(EffRequest, reserved0) == OFFSETS(0, 0x00));
CHECK(outBits, offsetof(EffRequest, outBits) == OFFSETS(8, 0x04));
CHECK(pictureHeader, offsetof(EffRequest, pictureHeader) == OFFSETS(16, 0x08));
CHECK(fromBits, offsetof(EffRequest, fromBits) == OFFSETS(24, 0x0C));
CHECK(reserved1, offsetof(EffRequest, reserved1) == OFFSETS(32, 0x10));
CHECK(toBits, offsetof(EffRequest, toBits) == OFFSETS(40, 0x14));
CHECK(reserved2, offsetof(EffRequest, reserved2) == OFFSETS(48, 0x18));
CHECK(effectFlags, offsetof(EffRequest, effectFlags) == OFFSETS(56, 0x1C));
CHECK(options, offsetof(EffRequest, options) == OFFSETS(60, 0x20));
CHECK(reserved3, offsetof(EffRequest, reserved3) == OFFSETS(61, 0x21));
CHECK(progress, offsetof(EffRequest, progress) == OFFSETS(80, 0x34));
CHECK(rectX, offsetof(EffRequest, rectX) == OFFSETS(84, 0x38));
CHECK(rectY, offsetof(EffRequest, rectY) == OFFSETS(88, 0x3C));
CHECK(rectWidth, offsetof(EffRequest, rectWidth) == OFFSETS(92, 0x40));
CHECK(rectHeight, offsetof(EffRequest, rectHeight) == OFFSETS(96, 0x44));
CHECK(request_size, sizeof(EffRequest) == OFFSETS(104, 0x48));
CHECK(info_size, sizeof(EffInfo) == EFFINFO_SIZE);

/* The layout constants are integer constant expressions a host can size
 * arrays with. */
CHECK(stride_1, PICTURE_STRIDE(1) == 4);
CHECK(stride_4, PICTURE_STRIDE(4) == 12);
CHECK(stride_5, PICTURE_STRIDE(5) == 16);
CHECK(header, PICTURE_HEADER_WIDTH_OFFSET + 4 <= PICTURE_HEADER_SIZE);
CHECK(styles, EFFINFO_STYLES_VALUE == (EFFECT_FLAG_HORIZONTAL | EFFECT_FLAG_VERTICAL));
CHECK(texts, EFFINFO_DESCRIPTION_OFFSET + EFFINFO_DESCRIPTION_CAPACITY <= EFFINFO_WORD_196_OFFSET);

/* The pointer types a host loads the exports into fit the exports. */
vxDLLApplyEffectFn quadroll_c_apply = vxDLLApplyEffect;
vxDLLGetEffInfoFn quadroll_c_describe = vxDLLGetEffInfo;
