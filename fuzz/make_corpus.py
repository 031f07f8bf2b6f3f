#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_apply_effect into fuzz/corpus (or FOLDER).

One file per seed, named after what it covers: every phase, both styles
(and both bits, and neither), the reverse option, the progress patterns on
and next to each decision, the non-finite patterns, odd and even sizes, the
largest pictures, enable 0, and each request the module must refuse.
The byte layout is the one documented in fuzz_apply_effect.cpp.
"""
import os
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

H, V = 0x400, 0x2000


def seed(width=13, rows=9, large=False, raw_rect=False, rect=(0, 0, 0x7FFFFFFF, 0x7FFFFFFF),
         flags=H, options=0, enable=1, progress=0x3EA00000, raw_header=False, header=0,
         null=0, fill=1):
    # Folded rectangles use the seeds modulo what fits; 0x7FFFFFFF folds to
    # "the rest of the picture" only by chance, so whole-picture seeds pass
    # exact values.
    return struct.pack('<BHHB4iIBiIBiBI', 0xFF if large else 0, width, rows, 1 if raw_rect else 0,
                       *rect, flags, options, enable, progress, 1 if raw_header else 0, header, null, fill)


def special_progress():
    # The table the differential test draws from, one entry a line.
    path = os.path.join(ROOT, 'tests', 'support', 'special_progress.h')
    with open(path, encoding='utf-8') as f:
        table = {name: int(bits, 16) for name, bits in
                 re.findall(r'^\s*\{"(\w+)", 0x([0-9A-Fa-f]{8})u\},$', f.read(), re.M)}
    if not table:
        sys.exit(f'make_corpus.py: no progress table in {path}')
    return table


def whole(width, rows):
    # Folded: x = 0, w = width, y = 0, h = rows when the seeds equal the sizes.
    return (0, 0, width, rows)


def main():
    if len(sys.argv) > 2 or sys.argv[1:2] in (['-h'], ['--help']):
        print(f'usage: {sys.argv[0]} [FOLDER]  (default: fuzz/corpus)', file=sys.stderr)
        sys.exit(0 if sys.argv[1:2] in (['-h'], ['--help']) else 2)
    out = sys.argv[1] if len(sys.argv) == 2 else os.path.join(ROOT, 'fuzz', 'corpus')
    os.makedirs(out, exist_ok=True)
    seeds = {}
    # Picture sizes as decoded: small sides are 1 + seed % 48.
    progress = special_progress()
    for name, bits in progress.items():
        for style, flags in (('h', H), ('v', V)):
            for rev in (0, 1):
                w, r = (12, 9) if rev else (13, 10)
                seeds[f'{name}_{style}{"_reverse" if rev else ""}'] = seed(
                    w - 1, r - 1, rect=whole(w, r), flags=flags, options=rev, progress=bits)
    seeds['both_styles'] = seed(flags=H | V, progress=0x3F19999A)
    seeds['no_style'] = seed(flags=0x1, progress=0x3F19999A)
    seeds['other_option_bits'] = seed(options=0xFE, progress=0x3EB33333, flags=0xFFFFFFFF)
    seeds['one_pixel'] = seed(0, 0, rect=whole(1, 1), progress=0x3F59999A)
    seeds['one_column'] = seed(0, 30, rect=whole(1, 31), flags=V, progress=0x3F19999A)
    seeds['one_row'] = seed(30, 0, rect=whole(31, 1), progress=0x3EB33333)
    seeds['inner_rect'] = seed(40, 30, rect=(3, 5, 17, 11), progress=0x3F000001, flags=V)
    seeds['zero_width_rect'] = seed(rect=(2, 2, 0, 5), progress=0x3EB33333)
    seeds['zero_height_rect'] = seed(rect=(2, 2, 5, 0), progress=0x3EB33333)
    seeds['negative_height_rect'] = seed(rect=(2, 2, 5, -3), progress=0x3EB33333)
    seeds['enable_zero'] = seed(enable=0)
    seeds['enable_other'] = seed(enable=-7, progress=0x3F59999A)
    seeds['large_wide_h'] = seed(0x8000, 0, large=True, rect=(0, 0, 2048, 1 << 30), progress=0x3EB33333)
    seeds['large_wide_odd_v'] = seed(0x8003, 1, large=True, rect=(1, 0, 2044, 1 << 30), flags=V,
                                     progress=0x3F59999A)
    seeds['large_tall_v'] = seed(0, 0, large=True, rect=(0, 0, 1, 1 << 30), flags=V, progress=0x3E19999A)
    seeds['large_tall_h'] = seed(6, 2, large=True, rect=(0, 0, 7, 1 << 30), progress=0x3F19999A, options=1)
    # Requests the module must refuse.
    for name, null in (('request', 1), ('output', 2), ('header', 3), ('from', 4), ('to', 5)):
        seeds[f'refused_null_{name}'] = seed(null=null)
    raw = dict(raw_rect=True, width=15, rows=11)
    seeds['refused_negative_rect_width'] = seed(rect=(0, 0, -1, 4), **raw)
    seeds['refused_negative_x'] = seed(rect=(-1, 0, 4, 4), **raw)
    seeds['refused_negative_y'] = seed(rect=(0, -2, 4, 4), **raw)
    seeds['refused_past_the_width'] = seed(rect=(10, 0, 7, 4), **raw)
    seeds['refused_far_past_the_width'] = seed(rect=(0x7FFFFFFF, 0, 1, 4), **raw)
    seeds['refused_zero_header_width'] = seed(raw_header=True, header=0)
    seeds['refused_negative_header_width'] = seed(raw_header=True, header=-16)
    seeds['refused_stride_overflows'] = seed(raw_header=True, header=0x40000000)
    seeds['refused_row_offset_overflows'] = seed(raw_header=True, header=1000, rect=(0, 715828, 4, 1), **raw)
    seeds['refused_rect_end_overflows'] = seed(raw_header=True, header=1000, rect=(0, 0, 4, 715828), **raw)
    for name, data in seeds.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
    print(f'{len(seeds)} seeds in {out}', file=sys.stderr)


if __name__ == '__main__':
    main()
