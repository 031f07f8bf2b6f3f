// web_speed.mjs - milliseconds per frame in the page, in headless chromium:
// the module's call plus getting the frame onto the page's canvas, against
// a putImageData of one frame. One browser process (pin node with taskset
// and chromium inherits the core).
//
//   node bench/web_speed.mjs PAGE_FOLDER NODE_MODULES [RUNS]
//
// Each run, for each size: FRAMES frames of the transition back to back
// (progress i / (FRAMES - 1), horizontal, the built-in pictures), each
// drawn by the module and put on the canvas; then the same number of
// putImageData calls of one frame. Both loops end by reading one pixel
// back, so the canvas has taken every frame before the clock stops.
// Prints a Markdown table: medians over the runs and their ranges.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { startBrowser } from '../tests/web/browser.mjs';
import { serveFolder } from '../tests/web/static_server.mjs';

const [pageFolder, modules, runsArg] = process.argv.slice(2);
if (!modules) {
  console.error('usage: node bench/web_speed.mjs PAGE_FOLDER NODE_MODULES [RUNS]');
  process.exit(2);
}
const runs = Math.max(3, Number(runsArg ?? 5));
const { default: puppeteer } = await import(pathToFileURL(join(modules, 'puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href);
const sizes = [
  [1280, 720, 60],
  [1920, 1080, 40],
  [3840, 2160, 16],
];

const server = await serveFolder(pageFolder);
const chromium = await startBrowser(puppeteer);
const results = sizes.map(() => ({ frame: [], module: [], put: [] }));
try {
  const page = await chromium.browser.newPage();
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.goto(server.url, { waitUntil: 'networkidle0' });
  for (let run = 0; run < runs; run++) {
    for (const [k, [width, height, frames]] of sizes.entries()) {
      const r = await page.evaluate(
        async (width, height, frames) => {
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
          const frame = (performance.now() - t) / frames;

          t = performance.now();
          for (let i = 0; i < frames; i++) transition.frame(progress(i));
          const module = (performance.now() - t) / frames;

          const one = new ImageData(new Uint8ClampedArray(transition.frame(0.3).data), width, height);
          t = performance.now();
          for (let i = 0; i < frames; i++) context.putImageData(one, 0, 0);
          context.getImageData(0, 0, 1, 1);
          const putOnly = (performance.now() - t) / frames;
          transition.dispose();
          return { frame, module, put: putOnly };
        },
        width,
        height,
        frames,
      );
      for (const key of ['frame', 'module', 'put']) results[k][key].push(r[key]);
    }
  }
} finally {
  await chromium.close();
  await server.close();
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const figure = (v) => `${median(v).toFixed(2)} (${Math.min(...v).toFixed(2)}–${Math.max(...v).toFixed(2)})`;
console.log(`ms per frame, median (range) of ${runs} runs`);
console.log('| size | module + canvas | module alone | one putImageData | ratio |');
console.log('|---|---|---|---|---|');
for (const [k, [width, height]] of sizes.entries()) {
  const r = results[k];
  console.log(`| ${width}×${height} | ${figure(r.frame)} | ${figure(r.module)} | ${figure(r.put)} | ${(median(r.frame) / median(r.put)).toFixed(2)}× |`);
}
