# The module and its unit and differential tests cross-built for 64-bit Arm
# Linux and run under qemu-aarch64 with the cross sysroot's glibc: every
# frame must equal the literal renderer there too, and the module must hold
# no fused multiply-add. When the win32 stage has left the DLL's frames, the
# aarch64 module must draw them byte for byte as well. Last, the aarch64
# libm's arc cosine is compared with this machine's over a few million
# arguments and the count printed; a difference is reported, not failed:
# the frames are what must agree.
# needs: 10-release 20-win32
set -euo pipefail
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
cmake --preset linux-aarch64 >/dev/null
cmake --build --preset linux-aarch64
ctest --preset linux-aarch64

dll_frames=build/win32-release/tests/wine/frames.bin
if [ -f "$dll_frames" ]; then
    parity=$("${qemu[@]}" build/linux-aarch64/tests/wine/linux_parity "$dll_frames")
    echo "aarch64 module against the DLL under Wine: $parity"
else
    echo "DLL parity skipped: the win32 stage has not written $dll_frames"
fi

native=build/release/tests/libm/acos_probe
cross=build/linux-aarch64/tests/libm/acos_probe
if [ -x "$native" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$native" write "$work/native.bin"
    "${qemu[@]}" "$cross" write "$work/aarch64.bin"
    agreement=$("$native" compare "$work/native.bin" "$work/aarch64.bin")
    echo "$(uname -m) glibc against aarch64 glibc: $agreement"
else
    echo "acos comparison skipped: the release stage has not built $native"
fi
