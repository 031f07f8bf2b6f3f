"""The Python module quadroll against the host program: every frame
quadroll.render and quadroll.frames draw must equal the frame
`quadroll render --frames n` writes for the same pictures, byte for byte,
whatever the buffer's kind and row layout; and each wrong argument must be
refused with a TypeError or ValueError that names it.

usage: module_test.py QUADROLL_PROGRAM WORK_DIR   (quadroll on PYTHONPATH)
"""
import os
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

import av
import numpy as np

import quadroll

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "quadroll"
WORK = sys.argv[2] if len(sys.argv) > 2 else "python-work"


def write_png(path, rgb):
    """An 8-bit RGB (or RGBA, 4 channels) PNG, unfiltered rows."""
    height, width, channels = rgb.shape
    raw = b"".join(b"\0" + rgb[y].tobytes() for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if channels == 4 else 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def read_png(path, alpha=False):
    with av.open(path) as container:
        frame = next(container.decode(video=0))
        return frame.to_ndarray(format="rgba" if alpha else "rgb24")


def pictures(width, height, channels, seed):
    """Two noise pictures: a pixel from the wrong place or picture shows."""
    rng = np.random.default_rng(seed)
    return (rng.integers(0, 256, (height, width, channels), dtype=np.uint8),
            rng.integers(0, 256, (height, width, channels), dtype=np.uint8))


def cli_frames(name, a, b, n, style, reverse, rect, mirror="none", easing="linear", alpha=False):
    """The host program's n frames of a to b, as (H, W, 3) arrays, or
    (H, W, 4) ones read with their alpha (`--alpha`)."""
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "frames"))
    kept = 4 if alpha else 3
    write_png(os.path.join(folder, "from.png"), np.ascontiguousarray(a[..., :kept]))
    write_png(os.path.join(folder, "to.png"), np.ascontiguousarray(b[..., :kept]))
    command = [PROGRAM, "render", os.path.join(folder, "from.png"), os.path.join(folder, "to.png"),
               "--frames", str(n), "--style", style, "-o", os.path.join(folder, "frames", "%03d.png"), "--quiet"]
    if reverse:
        command.append("--reverse")
    if rect is not None:
        command += ["--rect", ",".join(map(str, rect))]
    if mirror != "none":
        command += ["--mirror", mirror]
    if easing != "linear":
        command += ["--easing", easing]
    if alpha:
        command.append("--alpha")
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return [read_png(os.path.join(folder, "frames", "%03d.png" % i), alpha) for i in range(n)]


def inside(rect, height, width):
    """A boolean mask of the rectangle (the whole picture for None)."""
    mask = np.zeros((height, width), bool)
    x, y, w, h = rect if rect is not None else (0, 0, width, height)
    mask[y:y + h, x:x + w] = True
    return mask


# name, width, height, channels, style, reverse, rect, n
CASES = [
    ("even_rgb", 64, 48, 3, "horizontal", False, None, 5),
    ("odd_rgba_vertical_reverse", 33, 25, 4, "vertical", True, None, 6),
    ("odd_rgb_vertical_rect", 31, 17, 3, "vertical", False, (3, 2, 20, 11), 4),
    ("rgba_reverse_rect", 17, 19, 4, "horizontal", True, (1, 4, 15, 9), 5),
]


class FramesEqualTheHostProgram(unittest.TestCase):
    def test_cases(self):
        for seed, (name, width, height, channels, style, reverse, rect, n) in enumerate(CASES):
            with self.subTest(name):
                a, b = pictures(width, height, channels, seed)
                expected = cli_frames(name, a, b, n, style, reverse, rect)
                drawn = list(quadroll.frames(a, b, n, style=style, reverse=reverse, rect=rect))
                self.assertEqual(len(drawn), n)
                mask = inside(rect, height, width)
                for i, (got, want) in enumerate(zip(drawn, expected)):
                    self.assertIsInstance(got, np.ndarray)
                    self.assertEqual(got.shape, a.shape)
                    differing = int(np.count_nonzero(got[..., :3] != want))
                    self.assertEqual(differing, 0, "frame %d of %d: %d bytes differ" % (i, n, differing))
                    if channels == 4:
                        # The roll is opaque; outside the rectangle FROM's alpha stays.
                        self.assertTrue(np.all(got[..., 3][mask] == 255), "frame %d alpha" % i)
                        np.testing.assert_array_equal(got[..., 3][~mask], a[..., 3][~mask])
                # render at the same progress as the host program's middle frame.
                middle = n // 2
                single = quadroll.render(a, b, np.float32(middle) / np.float32(n - 1), style, reverse, rect)
                np.testing.assert_array_equal(single, drawn[middle])


# The options against `quadroll render --mirror --easing --alpha`:
# name, width, height, channels, style, reverse, rect, n, mirror, easing, keep_alpha
OPTION_CASES = [
    ("mirror_h_rgb_odd", 13, 9, 3, "horizontal", False, None, 4, "horizontal", "linear", False),
    ("mirror_v_rgb_rect", 15, 11, 3, "vertical", True, (2, 1, 10, 8), 4, "vertical", "linear", False),
    ("mirror_both_rgba_even", 12, 8, 4, "horizontal", True, None, 4, "both", "linear", False),
    ("mirror_h_rgba_rect", 15, 11, 4, "vertical", False, (3, 2, 9, 7), 4, "horizontal", "linear", False),
    ("easing_in_rgb", 13, 9, 3, "horizontal", False, None, 6, "none", "in", False),
    ("easing_out_rgba", 12, 8, 4, "vertical", True, None, 6, "none", "out", False),
    ("easing_in_out_mirror_v", 13, 9, 3, "vertical", False, None, 7, "vertical", "in-out", False),
    ("alpha_odd", 13, 9, 4, "horizontal", False, None, 5, "none", "linear", True),
    ("alpha_rect_reverse", 15, 11, 4, "vertical", True, (2, 3, 11, 6), 5, "none", "linear", True),
    ("alpha_mirror_both_in_out", 12, 8, 4, "horizontal", True, None, 5, "both", "in-out", True),
]


class OptionsEqualTheHostProgram(unittest.TestCase):
    def test_cases(self):
        for seed, case in enumerate(OPTION_CASES, start=100):
            name, width, height, channels, style, reverse, rect, n, mirror, easing, keep_alpha = case
            with self.subTest(name):
                a, b = pictures(width, height, channels, seed)
                expected = cli_frames(name, a, b, n, style, reverse, rect, mirror, easing, keep_alpha)
                drawn = list(quadroll.frames(a, b, n, style=style, reverse=reverse, rect=rect, mirror=mirror,
                                             easing=easing, keep_alpha=keep_alpha))
                self.assertEqual(len(drawn), n)
                mask = inside(rect, height, width)
                compared = 4 if keep_alpha else 3
                for i, (got, want) in enumerate(zip(drawn, expected)):
                    differing = int(np.count_nonzero(got[..., :compared] != want))
                    self.assertEqual(differing, 0, "frame %d of %d: %d bytes differ" % (i, n, differing))
                    if channels == 4 and not keep_alpha:
                        self.assertTrue(np.all(got[..., 3][mask] == 255), "frame %d alpha" % i)
                        np.testing.assert_array_equal(got[..., 3][~mask], a[..., 3][~mask])
                # render at eased_progress of the middle frame's position draws that frame.
                middle = n // 2
                t = quadroll.eased_progress(middle / (n - 1), easing)
                single = quadroll.render(a, b, t, style, reverse, rect, mirror=mirror, keep_alpha=keep_alpha)
                np.testing.assert_array_equal(single, drawn[middle])

    def test_off_is_the_plain_frame(self):
        # Named defaults draw the bytes of a call without them, in every layout.
        a, b = pictures(11, 7, 4, 3)
        for flipped in (False, True):
            x, y = (a[::-1], b[::-1]) if flipped else (a, b)
            for p in (0.0, 0.3, 1.0):
                np.testing.assert_array_equal(
                    quadroll.render(x, y, p, mirror="none", keep_alpha=False), quadroll.render(x, y, p))
            np.testing.assert_array_equal(
                np.stack(list(quadroll.frames(x, y, 5, mirror="none", easing="linear", keep_alpha=False))),
                np.stack(list(quadroll.frames(x, y, 5))))

    def test_mirror_in_every_row_layout(self):
        # Upside-down views and padded rows draw the same mirrored frames.
        for channels in (3, 4):
            a, b = pictures(9, 7, channels, 21)
            for mirror in ("horizontal", "vertical", "both"):
                with self.subTest(channels=channels, mirror=mirror):
                    want = quadroll.render(a, b, 0.4, mirror=mirror, keep_alpha=channels == 4)
                    pa = np.zeros((7, 12, channels), np.uint8)[:, :9]
                    pa[...] = a
                    pb = np.zeros((7, 12, channels), np.uint8)[:, :9]
                    pb[...] = b
                    out = np.zeros((7, 12, channels), np.uint8)[::-1, :9]
                    got = quadroll.render(pa, pb, 0.4, out=out, mirror=mirror, keep_alpha=channels == 4)
                    np.testing.assert_array_equal(got, want)

    def test_eased_progress_curves(self):
        # Against the curves in binary64 rounded once to float32.
        for t in (0.0, 0.1, 0.25, 1 / 3, 0.5, 0.7, 0.999, 1.0):
            for easing, e in (("linear", t), ("in", t * t), ("out", t * (2.0 - t)),
                              ("in-out", (t * t) * (3.0 - 2.0 * t))):
                self.assertEqual(quadroll.eased_progress(t, easing), float(np.float32(e)), (t, easing))
        self.assertEqual(quadroll.eased_progress(-0.5, "in"), 0.0)
        self.assertEqual(quadroll.eased_progress(1.5, "out"), 1.0)


class BufferKinds(unittest.TestCase):
    """One frame through every way of handing the pixels over, each equal
    to the plain contiguous arrays' frame."""

    def setUp(self):
        self.a, self.b = pictures(23, 13, 4, 99)
        self.expected = quadroll.render(self.a, self.b, 0.4, style="vertical")

    def render(self, a, b, **kwargs):
        return quadroll.render(a, b, 0.4, style="vertical", **kwargs)

    def test_layouts(self):
        a, b = self.a, self.b
        padded_a = np.zeros((13, 30, 4), np.uint8)
        padded_b = np.zeros((13, 31, 4), np.uint8)
        padded_a[:, :23] = a
        padded_b[:, 5:28] = b
        flipped_a = np.ascontiguousarray(a[::-1])[::-1]
        cases = {
            "padded rows, two strides": (padded_a[:, :23], padded_b[:, 5:28], None),
            "bottom-up rows": (flipped_a, b, None),
            "memoryviews": (memoryview(a), memoryview(b), None),
            "bytearray cast to a shape": (memoryview(bytearray(a.tobytes())).cast("B", a.shape), b, None),
            "bytes cast to a shape": (memoryview(a.tobytes()).cast("B", a.shape), b, None),
            "out given": (a, b, np.empty_like(a)),
            "out bottom-up": (a, b, np.empty_like(a)[::-1]),
            "out padded": (a, b, np.zeros((13, 40, 4), np.uint8)[:, 2:25]),
        }
        for name, (x, y, out) in cases.items():
            with self.subTest(name):
                got = self.render(x, y, out=out)
                if out is not None:
                    self.assertIs(got, out)
                np.testing.assert_array_equal(np.asarray(got), self.expected)

    def test_pyav_frame_planes(self):
        """Drawn straight into a PyAV frame's padded plane, read back
        through to_ndarray, and a plane as an input."""
        def plane_view(frame):
            plane = frame.planes[0]
            rows = np.frombuffer(plane, np.uint8).reshape(frame.height, plane.line_size)
            return rows[:, :frame.width * 4].reshape(frame.height, frame.width, 4)

        target = av.VideoFrame(23, 13, "rgba")
        self.assertGreater(target.planes[0].line_size, 23 * 4)
        view = plane_view(target)
        self.assertIs(quadroll.render(self.a, self.b, 0.4, style="vertical", out=view), view)
        np.testing.assert_array_equal(target.to_ndarray(), self.expected)
        source = av.VideoFrame.from_ndarray(self.a, format="rgba")
        np.testing.assert_array_equal(self.render(plane_view(source), self.b), self.expected)

    def test_one_buffer_as_both_inputs(self):
        """Inputs may share memory; only the output may not."""
        np.testing.assert_array_equal(quadroll.render(self.a, self.a, 0.7), quadroll.render(self.a, self.a.copy(), 0.7))

    def test_numpy_integers_as_counts_and_rectangles(self):
        rect = np.array([2, 1, 15, 9], np.int32)
        expected = quadroll.render(self.a, self.b, 0.5, rect=(2, 1, 15, 9))
        np.testing.assert_array_equal(quadroll.render(self.a, self.b, 0.5, rect=tuple(rect)), expected)
        np.testing.assert_array_equal(list(quadroll.frames(self.a, self.b, np.int64(3), rect=rect))[1], expected)

    def test_frames_into_one_output(self):
        out = np.empty_like(self.a)
        for i, frame in enumerate(quadroll.frames(self.a, self.b, 3, out=out)):
            self.assertIs(frame, out)
            np.testing.assert_array_equal(frame, quadroll.render(self.a, self.b, [0.0, 0.5, 1.0][i]))

    def test_without_numpy(self):
        """Without numpy the result is a memoryview of the picture's shape."""
        script = ("import sys; sys.modules['numpy'] = None\n"
                  "import quadroll\n"
                  "a = memoryview(bytes(range(256)) * 6)[:5 * 7 * 4].cast('B', (5, 7, 4))\n"
                  "b = memoryview(bytes(5 * 7 * 4)).cast('B', (5, 7, 4))\n"
                  "m = quadroll.render(a, b, 0.25)\n"
                  "print(type(m).__name__, m.shape, m.tobytes().hex())\n")
        result = subprocess.run([sys.executable, "-c", script], check=True, capture_output=True, text=True)
        kind, rest = result.stdout.split(" ", 1)
        self.assertEqual(kind, "memoryview")
        a = np.frombuffer(bytes(range(256)) * 6, np.uint8)[:140].reshape(5, 7, 4)
        b = np.zeros((5, 7, 4), np.uint8)
        expected = quadroll.render(a, b, 0.25)
        self.assertEqual(rest.strip(), "(5, 7, 4) " + expected.tobytes().hex())


class ReleasesTheGil(unittest.TestCase):
    def test_another_thread_runs_while_a_frame_is_drawn(self):
        """With the interpreter's switch interval out of reach, another
        thread can take the GIL only where render releases it: the thread
        must run, and see a frame being drawn."""
        import threading
        a, b = pictures(256, 256, 4, 3)
        out = np.empty_like(a)
        state = ["idle"]
        seen = []
        go = threading.Event()

        def watcher():
            go.wait()
            seen.append(state[0])

        thread = threading.Thread(target=watcher)
        interval = sys.getswitchinterval()
        sys.setswitchinterval(1000.0)
        try:
            thread.start()
            go.set()
            for _ in range(10000):
                if seen:
                    break
                state[0] = "drawing"
                quadroll.render(a, b, 0.3, out=out)
                state[0] = "idle"
        finally:
            sys.setswitchinterval(interval)
            thread.join()
        self.assertEqual(seen, ["drawing"])


class Refusals(unittest.TestCase):
    def test_table(self):
        a, b = pictures(8, 6, 4, 7)
        rgb = np.zeros((6, 8, 3), np.uint8)
        cases = [
            ("float pixels", TypeError, "uint8", lambda: quadroll.render(a.astype(np.float32), b, 0.5)),
            ("int16 pixels", TypeError, "uint8", lambda: quadroll.render(a, b.astype(np.int16), 0.5)),
            ("not a buffer", TypeError, "from_", lambda: quadroll.render([[1]], b, 0.5)),
            ("flat bytes", ValueError, "shape", lambda: quadroll.render(a.tobytes(), b, 0.5)),
            ("two channels", ValueError, "shape", lambda: quadroll.render(a[..., :2].copy(), b[..., :2].copy(), 0.5)),
            ("2-d", ValueError, "shape", lambda: quadroll.render(a[..., 0], b[..., 0], 0.5)),
            ("shapes differ", ValueError, "to", lambda: quadroll.render(a, b[:5], 0.5)),
            ("channels differ", ValueError, "to", lambda: quadroll.render(a, rgb, 0.5)),
            ("every other column", ValueError, "packed", lambda: quadroll.render(a[:, ::2], b[:, ::2], 0.5)),
            ("channels of RGBA", ValueError, "packed", lambda: quadroll.render(a[..., :3], b[..., :3], 0.5)),
            ("Fortran order", ValueError, "packed", lambda: quadroll.render(np.asfortranarray(a), b, 0.5)),
            ("out is from_", ValueError, "from_", lambda: quadroll.render(a, b, 0.5, out=a)),
            ("out inside to", ValueError, "to", lambda: quadroll.render(a, b, 0.5, out=b[::-1])),
            ("out read-only", TypeError, "writable", lambda: quadroll.render(a, b, 0.5, out=memoryview(a.tobytes()).cast("B", a.shape))),
            ("out's shape", ValueError, "out", lambda: quadroll.render(a, b, 0.5, out=np.empty((6, 8, 3), np.uint8))),
            ("progress above 1", ValueError, "progress", lambda: quadroll.render(a, b, 1.5)),
            ("progress NaN", ValueError, "progress", lambda: quadroll.render(a, b, float("nan"))),
            ("progress text", TypeError, "", lambda: quadroll.render(a, b, "0.5")),
            ("unknown style", ValueError, "style", lambda: quadroll.render(a, b, 0.5, style="diagonal")),
            ("style not text", TypeError, "style", lambda: quadroll.render(a, b, 0.5, style=1)),
            ("rect outside", ValueError, "rect", lambda: quadroll.render(a, b, 0.5, rect=(4, 0, 5, 6))),
            ("rect empty", ValueError, "rect", lambda: quadroll.render(a, b, 0.5, rect=(0, 0, 0, 6))),
            ("rect of three", ValueError, "rect", lambda: quadroll.render(a, b, 0.5, rect=(0, 0, 4))),
            ("rect of floats", TypeError, "rect", lambda: quadroll.render(a, b, 0.5, rect=(0, 0, 4.0, 6))),
            ("n of 1", ValueError, "n", lambda: quadroll.frames(a, b, 1)),
            ("n a float", TypeError, "n", lambda: quadroll.frames(a, b, 4.0)),
            ("frames checks at once", ValueError, "shape", lambda: quadroll.frames(a[..., 0], b[..., 0], 4)),
            ("unknown mirror", ValueError, "mirror", lambda: quadroll.render(a, b, 0.5, mirror="diagonal")),
            ("mirror not text", TypeError, "mirror", lambda: quadroll.render(a, b, 0.5, mirror=True)),
            ("unknown easing", ValueError, "easing", lambda: quadroll.frames(a, b, 4, easing="bounce")),
            ("easing on render", TypeError, "easing", lambda: quadroll.render(a, b, 0.5, easing="in")),
            ("eased_progress easing", ValueError, "easing", lambda: quadroll.eased_progress(0.5, "fast")),
            ("keep_alpha of RGB", ValueError, "keep_alpha", lambda: quadroll.render(rgb, rgb.copy(), 0.5, keep_alpha=True)),
            ("frames keep_alpha of RGB", ValueError, "keep_alpha", lambda: quadroll.frames(rgb, rgb.copy(), 4, keep_alpha=True)),
        ]
        for name, error, word, call in cases:
            with self.subTest(name):
                with self.assertRaises(error) as caught:
                    call()
                self.assertIn(word, str(caught.exception))


if __name__ == "__main__":
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
