#!/usr/bin/python3
"""The Python module's frame time against the renderer's own on the same
RGBA frame: quadroll.render(from_, to, p, out=out) on 1920x1080 numpy
arrays, against f0r_update2 of this build's frei0r mixer quadroll0r.so
(the same renderer on the same 4-byte frames, called through ctypes,
whose call costs microseconds against milliseconds of drawing) on the very
same buffers. The two take turns frame by frame, so both see the same
moments of a shared machine; each round is the 25 frames of a transition at
progress (i + 0.5) / 25.

usage: PYTHONPATH=build/release/python bench/python_speed.py [BUILD_DIR] [ROUNDS]
Prints each side's median frame time and their ratio (goal: at most 1.2).
"""
import ctypes
import os
import statistics
import sys
import time

import numpy as np

import quadroll

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
WIDTH, HEIGHT, FRAMES = 1920, 1080, 25

rng = np.random.default_rng(1)
a = rng.integers(0, 256, (HEIGHT, WIDTH, 4), dtype=np.uint8)
b = rng.integers(0, 256, (HEIGHT, WIDTH, 4), dtype=np.uint8)
out_python = np.empty_like(a)
out_plugin = np.empty_like(a)

plugin = ctypes.CDLL(os.path.join(build, "bin", "quadroll0r.so"))
plugin.f0r_construct.restype = ctypes.c_void_p
plugin.f0r_construct.argtypes = [ctypes.c_uint, ctypes.c_uint]
plugin.f0r_set_param_value.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
plugin.f0r_update2.argtypes = [ctypes.c_void_p, ctypes.c_double] + [ctypes.c_void_p] * 4
plugin.f0r_init()
instance = plugin.f0r_construct(WIDTH, HEIGHT)
pointers = [x.ctypes.data for x in (a, b)]


def plugin_frame(progress):
    value = ctypes.c_double(progress)
    plugin.f0r_set_param_value(instance, ctypes.byref(value), 0)
    plugin.f0r_update2(instance, 0.0, pointers[0], pointers[1], None, out_plugin.ctypes.data)


def python_frame(progress):
    quadroll.render(a, b, progress, out=out_python)


times = {"python": [], "renderer": []}
for r in range(rounds):
    for i in range(FRAMES):
        p = (i + 0.5) / FRAMES
        order = [("python", python_frame), ("renderer", plugin_frame)]
        if (r + i) % 2:
            order.reverse()
        for name, frame in order:
            start = time.perf_counter()
            frame(p)
            times[name].append(time.perf_counter() - start)
# Both drew the same frames.
assert np.array_equal(out_python, out_plugin)
python_ms = statistics.median(times["python"]) * 1e3
renderer_ms = statistics.median(times["renderer"]) * 1e3
print("1920x1080 RGBA, %d frames each: python %.3f ms, renderer %.3f ms, ratio %.3f"
      % (len(times["python"]), python_ms, renderer_ms, python_ms / renderer_ms))
