# The module and its unit and differential tests cross-built for 64-bit Arm
# Linux and run under qemu-aarch64 with the cross sysroot's glibc: every
# frame must equal the literal renderer there too, and the module must hold
# no fused multiply-add. Then the aarch64 libm's arc cosine is compared
# with this machine's over a few million arguments and the count printed;
# a difference is reported, not failed: each platform's module is checked
# against the literal renderer on that platform's own libm.
set -euo pipefail
cmake --preset linux-aarch64 >/dev/null
cmake --build --preset linux-aarch64
ctest --preset linux-aarch64

native=build/release/tests/libm/acos_probe
cross=build/linux-aarch64/tests/libm/acos_probe
if [ -x "$native" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$native" write "$work/native.bin"
    qemu-aarch64 -L /usr/aarch64-linux-gnu "$cross" write "$work/aarch64.bin"
    echo "$(uname -m) glibc against aarch64 glibc: $("$native" compare "$work/native.bin" "$work/aarch64.bin")"
else
    echo "acos comparison skipped: the release stage has not built $native"
fi
