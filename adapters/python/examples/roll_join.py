#!/usr/bin/python3
"""Join two clips with a four-piece roll: the first clip's last SECONDS
roll into the second clip's first SECONDS. Pictures only (no sound); both
clips of one size and frame rate. Needs Debian's python3-av and the
quadroll module.

usage: roll_join.py ONE TWO OUTPUT [SECONDS]     (default 1 second)
"""
import math
import os
import sys
from fractions import Fraction

import av

import quadroll


def usage_error(message):
    print("roll_join.py: %s\n\n%s" % (message, __doc__.strip()), file=sys.stderr)
    sys.exit(2)


if sys.argv[1:2] in (["-h"], ["--help"]):
    print(__doc__.strip())
    sys.exit(0)
if len(sys.argv) not in (4, 5):
    usage_error("expected ONE TWO OUTPUT [SECONDS]")
first, second, output = sys.argv[1:4]
try:
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 1.0
except ValueError:
    usage_error("SECONDS is %r, not a number" % sys.argv[4])
if not (math.isfinite(seconds) and seconds > 0):
    usage_error("SECONDS is %r, not a number of seconds above 0" % sys.argv[4])
for path in (first, second):
    if not os.path.isfile(path):
        print("roll_join.py: %s: no such file" % path, file=sys.stderr)
        sys.exit(1)


def pictures(path):
    """The clip's frames as (H, W, 3) uint8 arrays."""
    with av.open(path) as clip:
        for frame in clip.decode(video=0):
            yield frame.to_ndarray(format="rgb24")


with av.open(first) as probe:
    video = probe.streams.video[0]
    rate = video.average_rate or Fraction(25)
    width, height = video.codec_context.width, video.codec_context.height
n = max(2, round(seconds * rate))

with av.open(output, "w") as out:
    encoder = out.add_stream("libx264", rate=rate)
    encoder.width, encoder.height, encoder.pix_fmt = width, height, "yuv420p"

    def put(picture):
        for packet in encoder.encode(av.VideoFrame.from_ndarray(picture, format="rgb24")):
            out.mux(packet)

    tail = []  # the first clip's last n frames, held back for the roll
    for picture in pictures(first):
        tail.append(picture)
        if len(tail) > n:
            put(tail.pop(0))
    for i, picture in enumerate(pictures(second)):
        # Frame i of n at progress i / (n - 1), as `quadroll render --frames n`.
        put(quadroll.render(tail[i], picture, i / (n - 1)) if i < len(tail) else picture)
    for packet in encoder.encode():
        out.mux(packet)
