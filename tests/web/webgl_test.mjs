// webgl_test.mjs - the WebGL2 drawer (quadroll/webgl's GlTransition) in
// Debian's chromium on two software GLs, SwiftShader (chromium's own) and
// Mesa's llvmpipe (through ANGLE on EGL), against the module's own frames
// (quadroll.js's Transition, which the other tests hold to the Linux
// module): every frame read back with readPixels, 0 bytes may differ.
//
//   node webgl_test.mjs PAGE_FOLDER NODE_MODULES
//
// Random pictures with random alpha (outside a rectangle the frame is the
// first picture, alpha included), both styles, forward and reversed, whole
// and odd rectangles, odd sizes, 1080p and 4K, evenly spaced progress and
// each phase's bounds with their neighbours. Prints one line per case and
// a closing "N passed, F failed".
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { startBrowser } from './browser.mjs';
import { serveFolder } from './static_server.mjs';

const [pageFolder, modules] = process.argv.slice(2);
if (!modules) {
  console.error('usage: node webgl_test.mjs PAGE_FOLDER NODE_MODULES');
  process.exit(2);
}
const { default: puppeteer } = await import(pathToFileURL(join(modules, 'puppeteer-core/lib/esm/puppeteer/puppeteer-core.js')).href);

// Frames of each case: evenly spaced, and each quarter's start and end
// with the floats beside them.
const bounds = [0.25, 0.5, 0.75].flatMap((b) => [b, b - 2 ** -24, b + 2 ** -23]);
const progressOf = (steps) => [...Array.from({ length: steps + 1 }, (_, i) => Math.fround(i / steps)), ...bounds, 2 ** -24, 1 - 2 ** -24];
const cases = [];
for (const [width, height, steps] of [[320, 240, 40], [321, 241, 40], [1920, 1080, 8], [3840, 2160, 4]])
  for (const style of ['horizontal', 'vertical'])
    for (const reverse of [false, true])
      for (const rect of [null, { x: 17, y: 9, width: Math.floor(width * 0.6) + 1, height: Math.floor(height * 0.6) + 1 }])
        if (width < 1000 || !reverse || rect === null) cases.push({ width, height, style, reverse, rect, progress: progressOf(steps) });

let passed = 0;
let failed = 0;
const server = await serveFolder(pageFolder);
// SwiftShader is the software GL a machine without a GPU has (chromium
// wants it asked for by name); llvmpipe is Mesa's, reached by ANGLE on EGL.
const rasterizers = [
  { name: 'SwiftShader', args: ['--enable-unsafe-swiftshader'] },
  { name: 'llvmpipe', args: ['--use-gl=angle', '--use-angle=gl-egl', '--ozone-platform=headless', '--ignore-gpu-blocklist'] },
];
for (const rasterizer of rasterizers) {
const chromium = await startBrowser(puppeteer, { args: rasterizer.args });
try {
  const page = await chromium.browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url, { waitUntil: 'networkidle0' });
  const renderer = await page.evaluate(() => {
    const gl = new OffscreenCanvas(1, 1).getContext('webgl2');
    const info = gl?.getExtension('WEBGL_debug_renderer_info');
    return gl ? (info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)) : null;
  });
  console.log(`WebGL2: ${renderer}`);
  if (!renderer?.includes(rasterizer.name)) throw new Error(`asked for ${rasterizer.name}, chromium gives ${renderer ?? 'no WebGL2 context'}`);
  for (const c of cases) {
    const r = await page.evaluate(async (c) => {
      const { Transition } = await import('./quadroll.js');
      const { GlTransition } = await import('./webgl.js');
      const { width: w, height: h } = c;
      const random = (seed) => {
        const data = new Uint8ClampedArray(4 * w * h);
        const words = new Uint32Array(data.buffer);
        let s = seed;
        for (let i = 0; i < words.length; i++) {
          s ^= s << 13;
          s ^= s >>> 17;
          s ^= s << 5;
          words[i] = s >>> 0;
        }
        return { width: w, height: h, data };
      };
      const from = random(w + 1);
      const to = random(h + 7);
      const options = { style: c.style, reverse: c.reverse, rect: c.rect ?? undefined };
      const canvas = new OffscreenCanvas(w, h);
      const gl = canvas.getContext('webgl2', { premultipliedAlpha: false, antialias: false, preserveDrawingBuffer: true });
      const module = new Transition(from, to, options);
      const drawn = new GlTransition(gl, from, to, options);
      const pixels = new Uint8Array(4 * w * h);
      const row = 4 * w;
      let differing = 0;
      for (const p of c.progress) {
        const frame = module.frame(p).data;
        drawn.draw(p);
        gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        // readPixels gives the bottom line first.
        for (let y = 0; y < h; y++) {
          const a = (h - 1 - y) * row;
          const b = y * row;
          for (let k = 0; k < row; k++) differing += pixels[a + k] !== frame[b + k];
        }
      }
      module.dispose();
      drawn.dispose();
      return { differing, frames: c.progress.length };
    }, c);
    const name = `${c.width}x${c.height} ${c.style}${c.reverse ? ' reverse' : ''}${c.rect ? ' rect' : ''}`;
    const ok = r.differing === 0;
    ok ? passed++ : failed++;
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${rasterizer.name}: GlTransition = module, ${name}: ${r.frames} frames, ${r.differing} differing bytes`);
  }
  // Options it does not draw are refused, not drawn wrongly.
  const refusal = await page.evaluate(async () => {
    const { demoPicture } = await import('./quadroll.js');
    const { GlTransition } = await import('./webgl.js');
    const gl = new OffscreenCanvas(32, 32).getContext('webgl2');
    const outcomes = [];
    for (const options of [{ mirror: 'horizontal' }, { easing: 'in' }, { keepAlpha: true }]) {
      try {
        new GlTransition(gl, demoPicture('from', 32, 32), demoPicture('to', 32, 32), options).dispose();
        outcomes.push(`${Object.keys(options)[0]}: taken`);
      } catch (error) {
        outcomes.push(`${Object.keys(options)[0]}: ${error.constructor.name}`);
      }
    }
    return outcomes.join(', ');
  });
  const refused = refusal === 'mirror: RangeError, easing: RangeError, keepAlpha: RangeError';
  refused ? passed++ : failed++;
  console.log(`${refused ? 'ok  ' : 'FAIL'} ${rasterizer.name}: options GlTransition does not draw are refused: ${refusal}`);
  const ok = errors.length === 0;
  ok ? passed++ : failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${rasterizer.name}: no script errors${ok ? '' : `: ${errors.join(' | ')}`}`);
} catch (error) {
  failed++;
  console.log(`FAIL ${rasterizer.name}: the test ran to its end: ${error.stack}`);
} finally {
  await chromium.close();
}
}
await server.close();
console.log(`webgl: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
