// frame_server.mjs - the Linux module's frames for tests run by node: starts
// module_frames (tests/wasm/module_frames.cpp) and talks its protocol.
//
//   const native = startModuleFrames(path);
//   native.pictures(width, rows, from, to, under);   host pictures, stride * rows bytes
//   native.frame({ flags, options, progressBits, rectX, rectY, rectWidth, rectRows });
//   for each frame asked for, in order: await native.next()  -> Buffer
//   await native.close();
import { spawn } from 'node:child_process';

export function hostStride(width) {
  return Math.trunc((3 * width + 3) / 4) * 4;
}

function words(...values) {
  const b = Buffer.alloc(4 * values.length);
  values.forEach((v, i) => b.writeUInt32LE(v >>> 0, 4 * i));
  return b;
}

export function startModuleFrames(program) {
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code, signal) => resolve(code ?? signal));
  });
  const pending = []; // sizes of the frames asked for and not yet received
  const frames = []; // received, not yet taken
  const readers = []; // next() calls waiting for a frame
  let held = [];
  let heldBytes = 0;
  let ended = false;
  const deliver = (frame) => (readers.length > 0 ? readers.shift().resolve(frame) : frames.push(frame));
  const settle = () => {
    while (pending.length > 0 && heldBytes >= pending[0]) {
      const want = pending.shift();
      const all = Buffer.concat(held);
      held = [all.subarray(want)];
      heldBytes = all.length - want;
      deliver(all.subarray(0, want));
    }
  };
  child.stdout.on('data', (chunk) => {
    held.push(chunk);
    heldBytes += chunk.length;
    settle();
  });
  child.stdout.on('end', () => {
    ended = true;
    for (const r of readers.splice(0)) r.reject(new Error(`${program} ended before every frame was read`));
  });
  let frameBytes = 0;
  return {
    pictures(width, rows, from, to, under) {
      frameBytes = hostStride(width) * rows;
      child.stdin.write(words(1, width, rows));
      for (const picture of [from, to, under]) child.stdin.write(picture);
    },
    frame(f) {
      pending.push(frameBytes);
      child.stdin.write(
        words(2, f.flags, f.options, f.progressBits, f.rectX, f.rectY, f.rectWidth, f.rectRows),
      );
    },
    next() {
      if (frames.length > 0) return Promise.resolve(frames.shift());
      if (ended) return Promise.reject(new Error(`${program} ended before every frame was read`));
      return new Promise((resolve, reject) => readers.push({ resolve, reject }));
    },
    async close() {
      child.stdin.end(words(0));
      const status = await exited;
      if (status !== 0) throw new Error(`${program} exited with ${status}`);
    },
  };
}

// Deterministic bytes for test pictures (xorshift32), different per seed.
export function randomBytes(length, seed) {
  const bytes = Buffer.alloc(Math.ceil(length / 4) * 4);
  let s = seed >>> 0 || 1;
  for (let i = 0; i < bytes.length; i += 4) {
    s ^= s << 13;
    s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5;
    s >>>= 0;
    bytes.writeUInt32LE(s, i);
  }
  return bytes.subarray(0, length);
}

// The progress patterns named in tests/support/special_progress.h.
export async function specialProgress(headerPath) {
  const { readFile } = await import('node:fs/promises');
  const text = await readFile(headerPath, 'utf8');
  const found = [...text.matchAll(/\{"(\w+)", 0x([0-9A-Fa-f]{8})u\}/g)].map((m) => ({
    name: m[1],
    bits: parseInt(m[2], 16) >>> 0,
  }));
  if (found.length < 20) throw new Error(`${headerPath}: found only ${found.length} progress values`);
  return found;
}

export function floatBits(value) {
  const b = Buffer.alloc(4);
  b.writeFloatLE(value);
  return b.readUInt32LE(0);
}

// RGBA (top line first) to the module's host layout and back, the plain
// way, as the reference for the page's and the package's conversions.
export function rgbaToHost(rgba, width, rows) {
  const stride = hostStride(width);
  const host = Buffer.alloc(stride * rows);
  for (let y = 0; y < rows; y++) {
    const row = (rows - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      const i = 4 * (y * width + x);
      host[row + 3 * x] = rgba[i];
      host[row + 3 * x + 1] = rgba[i + 1];
      host[row + 3 * x + 2] = rgba[i + 2];
    }
  }
  return host;
}

export function hostToRgba(host, width, rows) {
  const stride = hostStride(width);
  const rgba = Buffer.alloc(4 * width * rows);
  for (let y = 0; y < rows; y++) {
    const row = (rows - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      const i = 4 * (y * width + x);
      rgba[i] = host[row + 3 * x];
      rgba[i + 1] = host[row + 3 * x + 1];
      rgba[i + 2] = host[row + 3 * x + 2];
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

export function differingBytes(a, b) {
  if (a.length !== b.length) return Math.max(a.length, b.length);
  if (Buffer.compare(a, b) === 0) return 0;
  let n = 0;
  for (let i = 0; i < a.length; i++) n += a[i] !== b[i];
  return n;
}

// The RGBA frame a caller must get when the module draws into `under` (an
// RGBA picture) on rectangle `rect` (top-left origin): the module's colour
// bytes (its host-layout frame `host`) with alpha 255 inside, `under`
// untouched outside.
export function rgbaFrame(host, under, width, rows, rect) {
  const frame = hostToRgba(host, width, rows);
  for (let y = 0; y < rows; y++) {
    const inside = y >= rect.y && y < rect.y + rect.height;
    for (let x = 0; x < width; x++) {
      if (inside && x >= rect.x && x < rect.x + rect.width) continue;
      const i = 4 * (y * width + x);
      frame[i + 3] = under[i + 3];
    }
  }
  return frame;
}
