// video_test.mjs - a copying join's output in Debian's chromium's <video>
// (headless, puppeteer-core): every frame byte for byte ffmpeg's decode.
//
//   node video_test.mjs NODE_MODULES QUADROLL
//
// The clips differ in what a splice must carry across: ONE is x264
// Constrained Baseline without B-frames at CRF 30, TWO x264 High with a
// B-pyramid at CRF 20, so each of the file's three parts has its own
// parameter sets in band, and the middle (B-pyramid) a longer reorder
// delay than the part before it, whose decoding times must not squeeze. Each frame is reached
// by a seek to its middle, taken when chromium presents it
// (requestVideoFrameCallback), and read as the decoder gave it
// (VideoFrame.copyTo, I420). The file is handed over as a blob: the test's
// server serves no byte ranges, without which chromium does not seek.
// Prints one line per check and a closing "N passed, F failed".
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { startBrowser } from './browser.mjs';
import { serveFolder } from './static_server.mjs';

const [modules, cli] = process.argv.slice(2);
if (!cli) {
  console.error('usage: node video_test.mjs NODE_MODULES QUADROLL');
  process.exit(2);
}
const { default: puppeteer } = await import(pathToFileURL(join(modules, 'puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href);

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? `: ${detail}` : ''}`);
}

const width = 128, height = 96, fps = 25, frames = 75;  // 2 s + 2 s - 1 s
const frameBytes = (width * height * 3) / 2;
const folder = mkdtempSync(join(tmpdir(), 'quadroll-video-'));
const ffmpeg = (args) => execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-nostdin', '-y', ...args], { cwd: folder, maxBuffer: 1 << 28 });
const size = `${width}x${height}`;
ffmpeg(['-f', 'lavfi', '-i', `testsrc2=s=${size}:r=${fps}:d=2`, '-f', 'lavfi', '-i', 'sine=f=440:d=2', '-c:v', 'libx264',
  '-profile:v', 'baseline', '-tune', 'zerolatency', '-crf', '30', '-g', '10', '-pix_fmt', 'yuv420p', '-c:a', 'aac', 'one.mp4']);
ffmpeg(['-f', 'lavfi', '-i', `testsrc=s=${size}:r=${fps}:d=2`, '-f', 'lavfi', '-i', 'sine=f=660:d=2', '-c:v', 'libx264',
  '-preset', 'veryfast', '-crf', '20', '-g', '10', '-pix_fmt', 'yuv420p', '-c:a', 'aac', 'two.mp4']);
// Copied: the one line a join that encodes every frame prints is not there.
const joined = spawnSync(resolve(cli), ['join', 'one.mp4', 'two.mp4', '-o', 'joined.mp4', '--copy'], { cwd: folder, encoding: 'utf8' });
check('the pair is copied', joined.status === 0 && joined.stderr === '', joined.error?.message ?? joined.stderr);
const reference = ffmpeg(['-i', 'joined.mp4', '-fps_mode', 'passthrough', '-f', 'rawvideo', '-pix_fmt', 'yuv420p', 'pipe:1']);
check('ffmpeg decodes every frame', reference.length === frames * frameBytes, `${reference.length / frameBytes} frames`);
writeFileSync(join(folder, 'index.html'), '<!doctype html><video muted playsinline></video>\n');

const server = await serveFolder(folder);
const chromium = await startBrowser(puppeteer);
try {
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url, { waitUntil: 'load' });
  const shown = await page.evaluate(async (fps, frames) => {
    const video = document.querySelector('video');
    const presented = () => new Promise((resolve) => video.requestVideoFrameCallback((now, meta) => resolve(meta)));
    const first = presented();
    const failedToLoad = new Promise((resolve, reject) => { video.onerror = () => reject(new Error(`the video does not load: ${video.error?.message}`)); });
    video.src = URL.createObjectURL(await (await fetch('joined.mp4')).blob());
    await Promise.race([first, failedToLoad]);
    const out = [];
    for (let i = 0; i < frames; i++) {
      // Frame 0 is the one shown after loading; each other seek presents a new frame.
      if (i > 0) {
        const next = presented();
        const seeked = new Promise((resolve) => video.addEventListener('seeked', resolve, { once: true }));
        video.currentTime = (i + 0.5) / fps;
        await Promise.race([Promise.all([seeked, next]), failedToLoad]);
      }
      const frame = new VideoFrame(video);
      const bytes = new Uint8Array(frame.allocationSize());
      await frame.copyTo(bytes);
      out.push({ format: frame.format, timestamp: frame.timestamp, bytes: btoa(String.fromCharCode(...bytes)) });
      frame.close();
    }
    return out;
  }, fps, frames);
  check('chromium shows every frame', shown.length === frames, `${shown.length}`);
  const wrong = [];
  shown.forEach((frame, i) => {
    const bytes = Buffer.from(frame.bytes, 'base64');
    const own = reference.subarray(i * frameBytes, (i + 1) * frameBytes);
    if (frame.format !== 'I420' || bytes.length !== frameBytes || !bytes.equals(own)) wrong.push(`${i} (${frame.format}, shown at ${frame.timestamp} us)`);
  });
  check("each frame is ffmpeg's, byte for byte", wrong.length === 0, wrong.join(', '));
  check('no page errors', errors.length === 0, errors.join('; '));
} finally {
  await chromium.close();
  server.close();
  rmSync(folder, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
