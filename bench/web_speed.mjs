// web_speed.mjs - milliseconds per frame in the page, in headless chromium,
// against the floor a page can reach. One browser process (pin node with
// taskset and chromium inherits the core).
//
//   node bench/web_speed.mjs [--no-webgl] PAGE_FOLDER NODE_MODULES [RUNS]
//
// Each run, for each size, FRAMES frames back to back (progress
// i / (FRAMES - 1), horizontal, the built-in pictures):
//   loop      the module draws each frame and the page puts it on its canvas
//             (what the page's preview does)
//   module    the module's call alone
//   copy      a WebAssembly memory.copy of one frame: the least a frame drawn
//             in wasm memory can cost, since the module writes every byte
//   copy+put  that copy, then putImageData of the copied frame: the floor of
//             the loop, as the module cannot draw into the canvas's store
//   webgl     GlTransition (quadroll/webgl) drawing each frame on chromium's
//             GL, each loop closed by reading a pixel back (on a machine
//             without a GPU that GL is SwiftShader, on the CPU's cores)
// (NaN, shown as —, with --no-webgl or without WebGL2.)
// Loops that put end by reading one pixel back, so the canvas has taken
// every frame before the clock stops. Prints a Markdown table: medians over
// the runs and their ranges, module / copy and loop / (copy+put).
//
// Then the page's preview as shown (onScreen): the page itself, its
// pictures the built-in ones at each size, one frame drawn by the page's
// own draw() (quadrollPage.showFrame) in each animation frame; frames a
// second from the animation frames' timestamps, and ms per frame drawn
// (the draw() calls alone). A second table, beside copy + put.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { startBrowser } from '../tests/web/browser.mjs';
import { serveFolder } from '../tests/web/static_server.mjs';

const args = process.argv.slice(2);
// Without the WebGL2 column: on a software GL it takes most of the run.
const withWebgl = args[0] !== '--no-webgl';
if (!withWebgl) args.shift();
const [pageFolder, modules, runsArg] = args;
if (!modules) {
  console.error('usage: node bench/web_speed.mjs [--no-webgl] PAGE_FOLDER NODE_MODULES [RUNS]');
  process.exit(2);
}
const runs = Math.max(3, Number(runsArg ?? 5));
const { default: puppeteer } = await import(pathToFileURL(join(modules, 'puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href);
const sizes = [
  [1280, 720, 60],
  [1920, 1080, 40],
  [3840, 2160, 16],
];

// The page's preview loop as shown at width x height: `frames` animation
// frames, each drawing the next frame of the transition.
function onScreen(page, width, height, frames) {
  return page.evaluate(async (width, height, frames) => {
    const { demoPicture } = await import('./quadroll.js');
    const page = window.quadrollPage;
    page.setRawPictures(width, height, demoPicture('from', width, height).data, demoPicture('to', width, height).data);
    const n = page.frameCount();
    page.showFrame(1); // warm up
    const stamps = [];
    let drawing = 0;
    await new Promise((resolve) => {
      const step = (now) => {
        stamps.push(now);
        if (stamps.length > frames) return resolve();
        const t = performance.now();
        page.showFrame(stamps.length % n);
        drawing += performance.now() - t;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    // Intervals between the stamps of frames whose callbacks drew.
    return { fps: (frames * 1000) / (stamps[frames] - stamps[0]), drawn: drawing / frames, preview: page.preview };
  }, width, height, frames);
}

const server = await serveFolder(pageFolder);
const chromium = await startBrowser(puppeteer, { args: ['--enable-unsafe-swiftshader'] });
const keys = ['loop', 'module', 'copy', 'copyPut', 'webgl'];
const results = sizes.map(() => Object.fromEntries(keys.map((k) => [k, []])));
const shown = sizes.map(() => ({ fps: [], drawn: [], preview: '' }));
try {
  const page = await chromium.browser.newPage();
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.goto(server.url, { waitUntil: 'networkidle0' });
  for (let run = 0; run < runs; run++) {
    for (const [k, [width, height, frames]] of sizes.entries()) {
      const r = await page.evaluate(
        async (width, height, frames, withWebgl) => {
          const { Transition, demoPicture } = await import('./quadroll.js');
          const canvas = document.getElementById('view');
          canvas.width = width;
          canvas.height = height;
          const context = canvas.getContext('2d');
          const transition = new Transition(demoPicture('from', width, height), demoPicture('to', width, height));
          const progress = (i) => Math.fround(i / (frames - 1));
          const put = (f) => context.putImageData(new ImageData(f.data, f.width, f.height), 0, 0);
          put(transition.frame(0.5)); // warm up: compile, allocate, first upload
          context.getImageData(0, 0, 1, 1);

          let t = performance.now();
          for (let i = 0; i < frames; i++) put(transition.frame(progress(i)));
          context.getImageData(0, 0, 1, 1);
          const loop = (performance.now() - t) / frames;

          t = performance.now();
          for (let i = 0; i < frames; i++) transition.frame(progress(i));
          const module = (performance.now() - t) / frames;

          // (func (export "copy") (param i32 i32 i32) memory.copy) over an
          // imported memory holding a frame and its copy.
          const bytes = 4 * width * height;
          const memory = new WebAssembly.Memory({ initial: Math.ceil((2 * bytes) / 65536) + 1 });
          const copier = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 7, 1, 96, 3, 127, 127, 127, 0,
            2, 15, 1, 3, 101, 110, 118, 6, 109, 101, 109, 111, 114, 121, 2, 0, 1, 3, 2, 1, 0,
            7, 8, 1, 4, 99, 111, 112, 121, 0, 0, 10, 14, 1, 12, 0, 32, 0, 32, 1, 32, 2, 252, 10, 0, 0, 11]);
          const { instance } = await WebAssembly.instantiate(copier, { env: { memory } });
          const copy = instance.exports.copy;
          new Uint8Array(memory.buffer, 0, bytes).set(transition.frame(0.3).data);
          const copied = new ImageData(new Uint8ClampedArray(memory.buffer, bytes, bytes), width, height);
          copy(bytes, 0, bytes);
          context.putImageData(copied, 0, 0);

          t = performance.now();
          for (let i = 0; i < frames; i++) copy(bytes, 0, bytes);
          const copyOnly = (performance.now() - t) / frames;

          t = performance.now();
          for (let i = 0; i < frames; i++) {
            copy(bytes, 0, bytes);
            context.putImageData(copied, 0, 0);
          }
          context.getImageData(0, 0, 1, 1);
          const copyPut = (performance.now() - t) / frames;
          const { GlTransition } = await import('./webgl.js');
          const glCanvas = new OffscreenCanvas(width, height);
          const gl = withWebgl && glCanvas.getContext('webgl2', { premultipliedAlpha: false, antialias: false });
          let webgl = NaN;
          if (gl) {
            const drawn = new GlTransition(gl, demoPicture('from', width, height), demoPicture('to', width, height));
            const pixel = new Uint8Array(4);
            drawn.draw(0.5);
            gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
            t = performance.now();
            for (let i = 0; i < frames; i++) drawn.draw(progress(i));
            gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
            webgl = (performance.now() - t) / frames;
            drawn.dispose();
          }
          transition.dispose();
          return { loop, module, copy: copyOnly, copyPut, webgl };
        },
        width,
        height,
        frames,
        withWebgl,
      );
      for (const key of keys) results[k][key].push(r[key]);
    }
  }
  // A page of its own, as a person opens it (its preview drawer, its canvas).
  const screen = await chromium.browser.newPage();
  await screen.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await screen.goto(server.url, { waitUntil: 'networkidle0' });
  await screen.waitForFunction(() => window.quadrollPage !== undefined);
  for (let run = 0; run < runs; run++) {
    for (const [k, [width, height, frames]] of sizes.entries()) {
      const r = await onScreen(screen, width, height, 2 * frames);
      shown[k].fps.push(r.fps);
      shown[k].drawn.push(r.drawn);
      shown[k].preview = r.preview;
    }
  }
} finally {
  await chromium.close();
  await server.close();
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const figure = (v) =>
  v.every((x) => x === null || Number.isNaN(x)) ? '—' : `${median(v).toFixed(2)} (${Math.min(...v).toFixed(2)}–${Math.max(...v).toFixed(2)})`;
console.log(`ms per frame, median (range) of ${runs} runs`);
console.log('| size | loop (module + put) | copy + put | loop / floor | module alone | wasm memory.copy | module / copy | webgl |');
console.log('|---|---|---|---|---|---|---|---|');
for (const [k, [width, height]] of sizes.entries()) {
  const r = results[k];
  const ratio = (a, b) => `${(median(a) / median(b)).toFixed(2)}×`;
  console.log(`| ${width}×${height} | ${figure(r.loop)} | ${figure(r.copyPut)} | ${ratio(r.loop, r.copyPut)} | ${figure(r.module)} | ${figure(r.copy)} | ${ratio(r.module, r.copy)} | ${figure(r.webgl)} |`);
}
console.log();
console.log(`the page's preview as shown: one frame drawn in each animation frame, median (range) of ${runs} runs`);
console.log('| size | preview drawn by | frames a second on screen | ms per frame drawn | copy + put |');
console.log('|---|---|---|---|---|');
for (const [k, [width, height]] of sizes.entries()) {
  const fps = shown[k].fps;
  const fpsFigure = `${median(fps).toFixed(1)} (${Math.min(...fps).toFixed(1)}–${Math.max(...fps).toFixed(1)})`;
  console.log(`| ${width}×${height} | ${shown[k].preview} | ${fpsFigure} | ${figure(shown[k].drawn)} | ${figure(results[k].copyPut)} |`);
}
