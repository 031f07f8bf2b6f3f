// page_test.mjs - the page in Debian's chromium (headless, puppeteer-core),
// served from build/web on 127.0.0.1 by this test and stopped by it.
//
//   node page_test.mjs PAGE_FOLDER MODULE_FRAMES NODE_MODULES SCREENSHOT_FOLDER QUADROLL
// NODE_MODULES holds puppeteer-core and fflate (build/web-deps/node_modules);
// QUADROLL is the release tree's command line, the definition of fitting.
//
// Frames are read back from the page's canvas and compared with the Linux
// module's (module_frames) for the same pixels: raw RGBA bytes handed to
// the page (no picture decoding), and PNG files chosen through the file
// inputs. Then scrubbing, playing, the reduced-motion preference, and every
// export, read back with ffprobe/ffmpeg and fflate. Prints one line per
// check and a closing "N passed, F failed".
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';

import { floatBits, hostToRgba, randomBytes, rgbaToHost, startModuleFrames } from '../wasm/frame_server.mjs';
import { startBrowser } from './browser.mjs';
import { serveFolder } from './static_server.mjs';

const [pageFolder, moduleFrames, modules, shots, cli] = process.argv.slice(2);
if (!cli) {
  console.error('usage: node page_test.mjs PAGE_FOLDER MODULE_FRAMES NODE_MODULES SCREENSHOT_FOLDER QUADROLL');
  process.exit(2);
}
const fromModules = (file) => import(pathToFileURL(join(modules, file)).href);
// The npm package the page itself loads: the definition of a mirrored frame.
const npm = await import(pathToFileURL(join(pageFolder, 'quadroll.js')).href);
const { default: puppeteer } = await fromModules('puppeteer-core/lib/esm/puppeteer/puppeteer-core.js');
const { unzipSync } = await fromModules('fflate/esm/index.mjs');
mkdirSync(shots, { recursive: true });

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? `: ${detail}` : ''}`);
}

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');
const frameProgress = (i, n) => (i <= 0 ? 0 : i >= n - 1 ? 1 : Math.fround(i / (n - 1)));

// ---- the Linux module's frames -------------------------------------------

const native = startModuleFrames(moduleFrames);
// Frames of pictures `from`, `to` (RGBA), as the page must show them: the
// module draws into a copy of `from`, buffer rows counted from the bottom.
async function expectedFrames(width, height, from, to, cases) {
  const fromHost = rgbaToHost(from, width, height);
  native.pictures(width, height, fromHost, rgbaToHost(to, width, height), fromHost);
  for (const c of cases) {
    const r = c.rect ?? { x: 0, y: 0, width, height };
    native.frame({
      flags: c.style === 'vertical' ? 0x2000 : 0x400,
      options: c.reverse ? 1 : 0,
      progressBits: floatBits(c.progress),
      rectX: r.x,
      rectY: height - (r.y + r.height),
      rectWidth: r.width,
      rectRows: r.height,
    });
  }
  const frames = [];
  for (let i = 0; i < cases.length; i++) frames.push(hostToRgba(await native.next(), width, height));
  return frames;
}

// ---- a PNG of known pixels (RGB or RGBA, no colour chunks) -----------------

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
  return Buffer.concat([head, data, crc]);
}
function encodePng(rgba, width, height, alpha = false) {
  const channels = alpha ? 4 : 3;
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, alpha ? 6 : 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((channels * width + 1) * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++)
      for (let c = 0; c < channels; c++) rows[y * (channels * width + 1) + 1 + channels * x + c] = rgba[4 * (y * width + x) + c];
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
const opaque = (rgba) => {
  for (let i = 3; i < rgba.length; i += 4) rgba[i] = 255;
  return rgba;
};

// ---- files read back with FFmpeg ---------------------------------------------

function probe(file) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v:0', '-show_entries',
    'stream=codec_name,width,height,nb_read_frames', '-of', 'json', file], { encoding: 'utf8' });
  const s = JSON.parse(out).streams[0];
  return { codec: s.codec_name, width: s.width, height: s.height, frames: Number(s.nb_read_frames) };
}
const decodePng = (file) => execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'rawvideo', '-pix_fmt', 'rgba', '-'], { maxBuffer: 1 << 28 });

// ---- the page ---------------------------------------------------------------

const server = await serveFolder(pageFolder);
const chromium = await startBrowser(puppeteer);
const downloads = mkdtempSync(join(tmpdir(), 'quadroll-downloads-'));
const pageErrors = [];
const requested = new Set();

async function openPage({ reduced = true, query = '' } = {}) {
  const page = await chromium.browser.newPage();
  page.on('pageerror', (error) => pageErrors.push(error.message));
  page.on('request', (request) => requested.add(new URL(request.url()).origin));
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: reduced ? 'reduce' : 'no-preference' }]);
  await page.goto(server.url + query, { waitUntil: 'networkidle0' });
  await page.waitForFunction(() => window.quadrollPage !== undefined);
  return page;
}

// The canvas's pixels: their hash, and the bytes themselves when asked.
const canvasHash = (page) =>
  page.evaluate(async () => {
    const c = document.getElementById('view');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const digest = await crypto.subtle.digest('SHA-256', data);
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
  });

// The page's two pictures as raw RGBA bytes, handed over as the page's own
// file readers would.
async function setRawPictures(page, width, height, from, to) {
  await page.evaluate(
    (w, h, a, b) => {
      const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
      window.quadrollPage.setRawPictures(w, h, bytes(a), bytes(b));
    },
    width,
    height,
    from.toString('base64'),
    to.toString('base64'),
  );
}

const canvasBytes = async (page) =>
  Buffer.from(
    await page.evaluate(() => {
      const c = document.getElementById('view');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
      return btoa(text);
    }),
    'base64',
  );

async function differingBytes(page, expected) {
  const mine = await canvasBytes(page);
  let n = Math.abs(mine.length - expected.length);
  for (let i = 0; i < Math.min(mine.length, expected.length); i++) n += mine[i] !== expected[i];
  return n;
}

// Settings through the page's own controls, as a person sets them.
async function settle(page, { style = 'horizontal', reverse = false, rect = null, duration = '1.05', fps = '20', mirror = 'none', easing = 'linear' }) {
  await page.select('#style', style);
  await page.select('#mirror', mirror);
  await page.select('#easing', easing);
  await page.evaluate(
    (reverse, rect, duration, fps) => {
      const set = (id, value) => {
        const input = document.getElementById(id);
        if (input.type === 'checkbox') input.checked = value;
        else input.value = value;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      };
      set('duration', duration);
      set('fps', fps);
      set('reverse', reverse);
      set('use-rect', rect !== null);
      if (rect) {
        set('rect-x', rect.x);
        set('rect-y', rect.y);
        set('rect-w', rect.width);
        set('rect-h', rect.height);
      }
    },
    reverse,
    rect,
    duration,
    fps,
  );
}

const exactness = { frames: 0, bytes: 0, differing: 0 };
async function compareFrames(page, width, height, from, to, settings, what) {
  await settle(page, settings);
  const n = await page.evaluate(() => window.quadrollPage.frameCount());
  const cases = Array.from({ length: n }, (_, i) => ({ ...settings, progress: frameProgress(i, n) }));
  const expected = await expectedFrames(width, height, from, to, cases);
  let differing = 0;
  let frames = 0;
  for (let i = 0; i < n; i++) {
    await page.evaluate((i) => window.quadrollPage.showFrame(i), i);
    if ((await canvasHash(page)) !== sha(expected[i])) differing += await differingBytes(page, expected[i]);
    frames++;
  }
  exactness.frames += frames;
  exactness.bytes += frames * 4 * width * height;
  exactness.differing += differing;
  check(`canvas = module, ${what}`, differing === 0, `${frames} frames, ${differing} differing bytes`);
  return expected;
}

try {
  // Raw pictures: every frame of each setting, read back from the canvas.
  const page = await openPage();
  check('no autoplay under prefers-reduced-motion', !(await page.evaluate(() => window.quadrollPage.playing)));
  await page.screenshot({ path: join(shots, '1-built-in-pictures.png') });

  // The 320x240 pictures last: the checks after this loop use them.
  const sizes = [
    [321, 241],
    [320, 240],
  ];
  let raw320 = null;
  for (const [width, height] of sizes) {
    const from = randomBytes(4 * width * height, 5 + width);
    const to = randomBytes(4 * width * height, 9 + width);
    await setRawPictures(page, width, height, from, to);
    const odd = { x: 17, y: 9, width: 201, height: 153 };
    for (const style of ['horizontal', 'vertical'])
      for (const reverse of [false, true])
        for (const rect of [null, odd])
          await compareFrames(page, width, height, from, to, { style, reverse, rect }, `${width}x${height} ${style}${reverse ? ' reverse' : ''}${rect ? ' rect' : ''}`);
    if (width === 320) raw320 = { from, to };
  }
  check('frames read back from the canvas', exactness.differing === 0,
    `${exactness.frames} frames, ${exactness.bytes} bytes, ${exactness.differing} differing`);

  // Scrubbing with the keyboard on the slider.
  await settle(page, { style: 'vertical', rect: { x: 40, y: 30, width: 240, height: 180 } });
  await page.evaluate(() => window.quadrollPage.showFrame(0));
  await page.focus('#position');
  for (let i = 0; i < 7; i++) await page.keyboard.press('ArrowRight');
  const scrubbed = await page.evaluate(() => [window.quadrollPage.frame, Number(document.getElementById('position').value)]);
  const [scrubExpected] = await expectedFrames(320, 240, raw320.from, raw320.to, [
    { style: 'vertical', rect: { x: 40, y: 30, width: 240, height: 180 }, progress: frameProgress(7, 21) },
  ]);
  check('scrub: arrow keys on the slider move frame by frame', scrubbed[0] === 7 && scrubbed[1] === 7, `frame ${scrubbed[0]}`);
  check('scrub: the canvas shows that frame', (await canvasHash(page)) === sha(scrubExpected));
  await page.keyboard.press('End');
  check('scrub: End goes to the last frame', (await page.evaluate(() => window.quadrollPage.frame)) === 20);

  // Play and pause: the Play button, then Space.
  await page.evaluate(() => window.quadrollPage.showFrame(0));
  // Waits for events, not for time: a frame shown, then animation frames
  // that would have advanced a running player.
  const nextFrames = (page, n) => page.evaluate((n) => new Promise((resolve) => {
    const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
  await page.click('#play');
  await page.waitForFunction(() => window.quadrollPage.frame > 0, { timeout: 30000 });
  const during = await page.evaluate(() => [window.quadrollPage.playing, window.quadrollPage.frame]);
  await page.click('#play');
  const paused = await page.evaluate(() => [window.quadrollPage.playing, window.quadrollPage.frame]);
  await nextFrames(page, 10);
  const still = await page.evaluate(() => window.quadrollPage.frame);
  check('play advances, pause stops', during[0] && during[1] > 0 && !paused[0] && still === paused[1], `frame ${during[1]} while playing, paused at ${paused[1]}, ${still} ten animation frames later`);
  await page.focus('#duration');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Space');
  const spaced = await page.evaluate(() => window.quadrollPage.playing);
  await page.keyboard.press('Space');
  check('Space plays and pauses', spaced && !(await page.evaluate(() => window.quadrollPage.playing)));
  await page.focus('#reverse');
  await page.keyboard.press('Space');
  const ticked = await page.evaluate(() => [document.getElementById('reverse').checked, window.quadrollPage.playing]);
  await page.keyboard.press('Space');
  check('Space on a check box ticks it and does not play', ticked[0] && !ticked[1]);

  // The mirror and easing controls: every frame against its definition,
  // the npm package's mirrored frame (renderFrame, mirror given) at the
  // eased progress e(i / (n - 1)) handed over as a plain progress, on small
  // odd and even pictures.
  const optionCases = [
    { what: 'mirror left and right', width: 37, height: 29, settings: { mirror: 'horizontal' } },
    { what: 'mirror top and bottom, vertical, rect', width: 36, height: 28, settings: { mirror: 'vertical', style: 'vertical', rect: { x: 3, y: 2, width: 27, height: 21 } } },
    { what: 'mirror both, reverse', width: 37, height: 29, settings: { mirror: 'both', reverse: true } },
    { what: 'ease in', width: 36, height: 28, settings: { easing: 'in' } },
    { what: 'ease out, vertical, reverse', width: 37, height: 29, settings: { easing: 'out', style: 'vertical', reverse: true } },
    { what: 'ease in and out, mirror both, rect', width: 37, height: 29, settings: { easing: 'in-out', mirror: 'both', rect: { x: 5, y: 4, width: 25, height: 19 } } },
  ];
  for (const [k, { what, width, height, settings }] of optionCases.entries()) {
    const from = opaque(randomBytes(4 * width * height, 31 + k));
    const to = opaque(randomBytes(4 * width * height, 47 + k));
    await setRawPictures(page, width, height, from, to);
    await settle(page, settings);
    const n = await page.evaluate(() => window.quadrollPage.frameCount());
    const picture = (bytes) => ({ width, height, data: new Uint8ClampedArray(bytes) });
    const { style = 'horizontal', reverse = false, rect, mirror = 'none', easing = 'linear' } = settings;
    let differing = 0;
    for (let i = 0; i < n; i++) {
      const expected = npm.renderFrame(picture(from), picture(to), npm.easedFrameProgress(easing, i, n),
        { style, reverse, rect: rect ?? undefined, mirror });
      await page.evaluate((i) => window.quadrollPage.showFrame(i), i);
      const bytes = Buffer.from(expected.data.buffer, expected.data.byteOffset, expected.data.byteLength);
      if ((await canvasHash(page)) !== sha(bytes)) differing += await differingBytes(page, bytes);
    }
    check(`canvas = the option's definition, ${what} (${width}x${height})`, differing === 0, `${n} frames, ${differing} differing bytes`);
  }
  // Off again, the frames are the module's of before.
  const [offExpected] = await expectedFrames(320, 240, raw320.from, raw320.to, [{ style: 'horizontal', progress: frameProgress(5, 21) }]);
  await setRawPictures(page, 320, 240, raw320.from, raw320.to);
  await settle(page, {});
  await page.evaluate(() => window.quadrollPage.showFrame(5));
  check('mirror none and linear easing draw the frames of before', (await canvasHash(page)) === sha(offExpected));

  // Exports, 21 frames, vertical, reversed, of two 320x240 pictures smooth
  // enough for a lossy codec to keep them close: each export's frame 13 is
  // compared with the module's, the lossy ones within their error and
  // nearer to frame 13 than to any other frame.
  const smooth = (seed, width = 320, height = 240) => {
    const rgba = Buffer.alloc(4 * width * height);
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) {
        const band = Math.floor((x + seed * 17) / 40) % 2 === 0 ? 60 : 0;
        const disc = (x - 100 - seed * 60) ** 2 + (y - 120) ** 2 < 50 ** 2 ? 90 : 0;
        rgba.set([(x * 255) / (width - 1) - band / 2 + disc / 3, (y * 255) / (height - 1) + band / 3 - disc / 2, seed * 90 + band + disc, 255].map((v) => Math.max(0, Math.min(255, Math.round(v)))), 4 * (y * width + x));
      }
    return rgba;
  };
  const shown = { from: smooth(0), to: smooth(1) };
  await setRawPictures(page, 320, 240, shown.from, shown.to);
  const exportSettings = { style: 'vertical', reverse: true, rect: null };
  await settle(page, exportSettings);
  const exportExpected = await expectedFrames(320, 240, shown.from, shown.to,
    Array.from({ length: 21 }, (_, i) => ({ ...exportSettings, progress: frameProgress(i, 21) })));
  const cdp = await page.createCDPSession();
  // Each download lands under its own id (the same name saved twice would
  // overwrite the first); chromium's events say which and when it is whole.
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
  async function saved(button) {
    let name = null;
    const began = (event) => (name = event.suggestedFilename);
    cdp.on('Browser.downloadWillBegin', began);
    const completed = new Promise((resolve) => {
      const listener = (event) => {
        if (event.state === 'completed' || event.state === 'canceled') {
          cdp.off('Browser.downloadProgress', listener);
          resolve(event);
        }
      };
      cdp.on('Browser.downloadProgress', listener);
    });
    await page.evaluate(() => (document.getElementById('status').textContent = ''));
    await page.click(button);
    await page.waitForFunction(() => !window.quadrollPage.exporting && /^Saved|failed|^Not saved/.test(document.getElementById('status').textContent), { timeout: 120000 });
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    if (!status.startsWith('Saved')) return { file: null, status };
    const done = await completed;
    cdp.off('Browser.downloadWillBegin', began);
    return { file: done.state === 'completed' ? join(downloads, done.guid) : null, name, status };
  }
  // A lossy export's frames against the module's: the mean difference of
  // frame 13 a colour byte, and which of the module's frames it is nearest.
  const meanDifference = (rgb, rgba) => {
    let sum = 0;
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) sum += Math.abs(rgb[i] - rgba[j]) + Math.abs(rgb[i + 1] - rgba[j + 1]) + Math.abs(rgb[i + 2] - rgba[j + 2]);
    return sum / rgb.length;
  };
  // A codec's errors go either way; levels read in the wrong range all go
  // one way at each end of the scale: the mean signed difference where the
  // module's bytes are dark (16 .. 47) and bright (208 .. 239), both clear
  // of the clipping at 0 and 255.
  const endBias = (rgb, rgba) => {
    const ends = [[0, 0, 0], [0, 0, 0]];
    for (let i = 0, j = 0; i < rgb.length; i++, j += j % 4 === 2 ? 2 : 1) {
      const end = rgba[j] >= 16 && rgba[j] < 48 ? ends[0] : rgba[j] >= 208 && rgba[j] < 240 ? ends[1] : null;
      if (end) {
        end[0] += rgb[i] - rgba[j];
        end[1]++;
      }
    }
    return ends.map(([sum, n]) => (n ? sum / n : 0));
  };
  function frameThirteen(file, yuv, expectedFrames = exportExpected, width = 320, height = 240) {
    const decoded = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-vsync', 'passthrough',
      ...(yuv ? ['-vf', 'scale=in_color_matrix=bt709:in_range=limited'] : []), '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 1 << 28 });
    const frame = decoded.subarray(13 * 3 * width * height, 14 * 3 * width * height);
    const distances = expectedFrames.map((expected) => meanDifference(frame, expected));
    const nearest = distances.indexOf(Math.min(...distances));
    // The last column and line alone, where an odd side's chroma is made
    // of one pixel across.
    let edge = 0;
    let edgeBytes = 0;
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) {
        if (x !== width - 1 && y !== height - 1) continue;
        const i = y * width + x;
        for (let c = 0; c < 3; c++) edge += Math.abs(frame[3 * i + c] - expectedFrames[13][4 * i + c]);
        edgeBytes += 3;
      }
    return { error: distances[13], nearest, bias: endBias(frame, expectedFrames[13]), edge: edge / edgeBytes };
  }
  const colourTags = (file) => {
    const s = JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
      'stream=color_range,color_space,color_primaries,color_transfer', '-of', 'json', file], { encoding: 'utf8' })).streams[0];
    return `${s.color_space}/${s.color_primaries}/${s.color_transfer}/${s.color_range}`;
  };

  const formats = await page.evaluate(() => window.quadrollPage.formats);
  for (const kind of ['webm', 'mp4']) {
    if (!formats[kind]) {
      const disabled = await page.$eval(`#export-${kind}`, (b) => b.disabled && b.title.length > 0);
      check(`${kind}: not encodable here, the button says why`, disabled, formats.why[kind]);
      continue;
    }
    const { file, status } = await saved(`#export-${kind}`);
    const p = file ? probe(file) : {};
    check(`${kind} export (${formats[kind]}) read back by ffprobe`, p.frames === 21 && p.width === 320 && p.height === 240,
      file ? `${p.codec}, ${p.width}x${p.height}, ${p.frames} frames` : status);
    if (!file) continue;
    const tags = colourTags(file);
    check(`${kind} export: limited range, BT.709, the sRGB curve, as quadroll render writes`, tags === 'bt709/bt709/iec61966-2-1/tv', tags);
    const { error, nearest, bias } = frameThirteen(file, true);
    check(`${kind} export: frame 13 is the module's within the codec's error`, error < 5 && nearest === 13 && bias.every((b) => Math.abs(b) < 5),
      `mean difference ${error.toFixed(2)} a byte, nearest to the module's frame ${nearest}, dark and bright bytes off by ${bias.map((b) => b.toFixed(2)).join(' and ')}`);
  }
  {
    const { file, status } = await saved('#export-gif');
    const p = file ? probe(file) : {};
    check('gif export read back by ffprobe', p.frames === 21 && p.width === 320 && p.height === 240,
      file ? `${p.width}x${p.height}, ${p.frames} frames` : status);
    if (file) {
      const { error, nearest, bias } = frameThirteen(file, false);
      check('gif export: frame 13 is the module\'s within its palette\'s error', error < 6 && nearest === 13 && bias.every((b) => Math.abs(b) < 5),
        `mean difference ${error.toFixed(2)} a byte, nearest to the module's frame ${nearest}, dark and bright bytes off by ${bias.map((b) => b.toFixed(2)).join(' and ')}`);
    }
  }
  {
    await page.evaluate(() => window.quadrollPage.showFrame(13));
    const { file, name, status } = await saved('#export-png');
    const ok = file !== null && sha(decodePng(file)) === sha(exportExpected[13]);
    check('png export is the module\'s frame', ok, file ? name : status);
  }
  {
    const { file, status } = await saved('#export-zip');
    let detail = status;
    let ok = false;
    if (file) {
      const entries = unzipSync(readFileSync(file));
      const names = Object.keys(entries).sort();
      const scratch = mkdtempSync(join(tmpdir(), 'quadroll-zip-'));
      let equal = 0;
      names.forEach((name, i) => {
        writeFileSync(join(scratch, 'f.png'), entries[name]);
        equal += sha(decodePng(join(scratch, 'f.png'))) === sha(exportExpected[i]);
      });
      rmSync(scratch, { recursive: true, force: true });
      const wantNames = Array.from({ length: 21 }, (_, i) => `frame_${String(i).padStart(4, '0')}.png`);
      ok = JSON.stringify(names) === JSON.stringify(wantNames) && equal === 21;
      detail = `${names.length} PNGs, ${equal} equal to the module's frames`;
    }
    check('png zip holds exactly the module\'s frames', ok, detail);
  }
  // Transparency kept: the WebM carries it as a VP9 (or VP8) alpha stream,
  // decoded by libvpx; frame 13's alpha within the codec's error of the
  // module's keepAlpha frame 13 and nearer to it than to any other frame.
  if (formats.webm) {
    const graded = (rgba, along) => {
      const out = Buffer.from(rgba);
      for (let i = 0; i < 320 * 240; i++) out[4 * i + 3] = along === 'x' ? Math.round((255 * (i % 320)) / 319) : Math.round((255 * Math.floor(i / 320)) / 239);
      return out;
    };
    const clear = { from: graded(shown.from, 'x'), to: graded(shown.to, 'y') };
    await page.evaluate(
      (a, b) => {
        const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
        const keep = document.getElementById('keep-alpha');
        keep.checked = true;
        keep.dispatchEvent(new Event('change', { bubbles: true }));
        window.quadrollPage.setRawPictures(320, 240, bytes(a), bytes(b));
      },
      clear.from.toString('base64'),
      clear.to.toString('base64'),
    );
    await settle(page, exportSettings);
    const picture = (rgba) => ({ width: 320, height: 240, data: new Uint8ClampedArray(rgba) });
    const alphas = Array.from({ length: 21 }, (_, i) => {
      const f = npm.renderFrame(picture(clear.from), picture(clear.to), frameProgress(i, 21), { ...exportSettings, rect: undefined, keepAlpha: true });
      return f.data.filter((_, k) => k % 4 === 3);
    });
    const { file, status } = await saved('#export-webm');
    let detail = status;
    let ok = false;
    if (file) {
      const codec = probe(file).codec;
      const decoded = execFileSync('ffmpeg', ['-v', 'error', '-c:v', codec === 'vp9' ? 'libvpx-vp9' : 'libvpx', '-i', file, '-vsync', 'passthrough',
        '-f', 'rawvideo', '-pix_fmt', 'yuva420p', '-'], { maxBuffer: 1 << 28 });
      const frameBytes = 320 * 240 * 2 + 2 * 160 * 120;
      const plane = decoded.subarray(13 * frameBytes + 320 * 240 + 2 * 160 * 120, 14 * frameBytes);
      const distances = alphas.map((a) => a.reduce((sum, v, k) => sum + Math.abs(v - plane[k]), 0) / a.length);
      const nearest = distances.indexOf(Math.min(...distances));
      // The colour stream as without alpha: its tags, and frame 13's colours
      // (the pictures' colours are those of the opaque exports above).
      const tags = colourTags(file);
      const colour = frameThirteen(file, true);
      ok = decoded.length === 21 * frameBytes && distances[13] < 5 && nearest === 13 && !status.includes('opaque') &&
        tags === 'bt709/bt709/iec61966-2-1/tv' && colour.error < 5 && colour.nearest === 13;
      detail = `${codec}, ${decoded.length / frameBytes} frames, alpha of frame 13 off by ${distances[13].toFixed(2)} a byte, nearest to the module's frame ${nearest}; ` +
        `colour ${tags}, off by ${colour.error.toFixed(2)}, nearest to frame ${colour.nearest}; ${status}`;
    }
    check('webm export with transparency kept: its alpha and colour are the module\'s keepAlpha frames\' within the codec\'s error', ok, detail);
    await page.evaluate(() => {
      const keep = document.getElementById('keep-alpha');
      keep.checked = false;
      keep.dispatchEvent(new Event('change', { bubbles: true }));
    });
  }
  // Odd sides: WebM, whose codecs take them, with the last column and line
  // of chroma from one pixel a side.
  if (formats.webm) {
    const odd = { from: smooth(0, 321, 241), to: smooth(1, 321, 241) };
    await setRawPictures(page, 321, 241, odd.from, odd.to);
    await settle(page, exportSettings);
    const oddExpected = await expectedFrames(321, 241, odd.from, odd.to,
      Array.from({ length: 21 }, (_, i) => ({ ...exportSettings, progress: frameProgress(i, 21) })));
    const { file, status } = await saved('#export-webm');
    const p = file ? probe(file) : {};
    const { error, nearest, bias, edge } = file ? frameThirteen(file, true, oddExpected, 321, 241) : { bias: [] };
    check('webm export at 321x241: frame 13 is the module\'s within the codec\'s error, its last column and line too',
      p.width === 321 && p.height === 241 && p.frames === 21 && error < 5 && nearest === 13 && bias.every((b) => Math.abs(b) < 5) && edge < 8,
      file ? `${p.width}x${p.height}, ${p.frames} frames, mean difference ${error.toFixed(2)} (last column and line ${edge.toFixed(2)}), nearest to frame ${nearest}, ends off by ${bias.map((b) => b.toFixed(2)).join(' and ')}` : status);
  }
  // A PNG chosen through each file input: the module's frame of its pixels.
  {
    const [width, height] = [200, 150];
    const from = opaque(randomBytes(4 * width * height, 77));
    const to = opaque(randomBytes(4 * width * height, 78));
    const folder = mkdtempSync(join(tmpdir(), 'quadroll-png-'));
    writeFileSync(join(folder, 'from.png'), encodePng(from, width, height));
    writeFileSync(join(folder, 'to.png'), encodePng(to, width, height));
    // The second picture fitted to the first: 800x300 covers 200x150 by its
    // middle 400 columns, which are pure green; the 200 at each side are not.
    const wide = Buffer.alloc(4 * 800 * 300);
    for (let i = 0; i < 800 * 300; i++) {
      const x = i % 800;
      wide.set(x < 200 ? [255, 0, 0, 255] : x < 600 ? [0, 255, 0, 255] : [0, 0, 255, 255], 4 * i);
    }
    writeFileSync(join(folder, 'wide.png'), encodePng(wide, 800, 300));
    await settle(page, { style: 'horizontal', reverse: false, rect: null });
    const input = async (id, file) => {
      await (await page.$(id)).uploadFile(join(folder, file));
      await page.waitForFunction((id, f) => document.getElementById(id).textContent.startsWith(f), {}, id === '#file-from' ? 'name-from' : 'name-to', file);
    };
    await input('#file-from', 'from.png');
    await input('#file-to', 'to.png');
    const cases = [3, 7, 10, 16].map((i) => ({ style: 'horizontal', progress: frameProgress(i, 21) }));
    const expected = await expectedFrames(width, height, from, to, cases);
    let differing = 0;
    for (const [k, i] of [3, 7, 10, 16].entries()) {
      await page.evaluate((i) => window.quadrollPage.showFrame(i), i);
      if ((await canvasHash(page)) !== sha(expected[k])) differing += await differingBytes(page, expected[k]);
    }
    check('PNGs through the file inputs: the module\'s frames of their pixels', differing === 0, `4 frames, ${differing} differing bytes`);
    await input('#file-to', 'wide.png');
    await page.evaluate(() => window.quadrollPage.showFrame(20));
    const last = await canvasBytes(page);
    let off = 0;
    for (let i = 0; i < last.length; i += 4) off += Math.abs(last[i]) + Math.abs(last[i + 1] - 255) + Math.abs(last[i + 2]) > 6;
    check('the second picture is fitted as quadroll render fits it (cover, cropped evenly)', off === 0, `${off} pixels off green`);
    const cropNote = await page.$eval('#picture-note', (p) => p.textContent);
    check('a note says the second picture is cropped, and to what', cropNote.includes('second picture (800 × 300) is cropped to its middle 400 × 300 to fit 200 × 150'), cropNote);

    // Fit and transparency, pictures through the file inputs: the page's
    // frames against quadroll render's of the same files and settings (the
    // fitting's definition), and with transparency kept, every frame of the
    // zip against the npm package's keepAlpha frames. With transparency the
    // frames are read from the page's PNG and zip exports, as a 2D canvas
    // keeps it only approximately. Alpha runs over 0, 255 and values between.
    const alphaPicture = (w, h, seed) => {
      const rgba = randomBytes(4 * w * h, seed);
      for (let i = 3; i < rgba.length; i += 4) rgba[i] = [0, 255, rgba[i]][rgba[i] % 3];
      return rgba;
    };
    const fitCases = [
      { what: 'contain, pad colour', size: '640x360', fit: 'contain', pad: '#336699', keep: false,
        from: [900, 300, opaque(randomBytes(4 * 900 * 300, 91))], to: [130, 170, opaque(randomBytes(4 * 130 * 170, 92))],
        note: 'second picture (130 × 170) is scaled to 275 × 360 and padded to fit 640 × 360' },
      { what: 'keep transparency', size: 'first', fit: 'cover', keep: true,
        from: [37, 29, alphaPicture(37, 29, 93)], to: [37, 29, alphaPicture(37, 29, 94)], zip: true },
      { what: 'keep transparency, contain: the padding transparent', size: 'first', fit: 'contain', pad: '#ff8000', keep: true,
        from: [37, 29, alphaPicture(37, 29, 95)], to: [20, 31, alphaPicture(20, 31, 96)] },
    ];
    const fitSettings = { style: 'vertical', reverse: false, rect: null };
    for (const [k, c] of fitCases.entries()) {
      writeFileSync(join(folder, `fit-from-${k}.png`), encodePng(c.from[2], c.from[0], c.from[1], c.keep));
      writeFileSync(join(folder, `fit-to-${k}.png`), encodePng(c.to[2], c.to[0], c.to[1], c.keep));
      await page.evaluate((size, fit, pad, keep) => {
        const set = (id, value) => {
          const input = document.getElementById(id);
          if (input.type === 'checkbox') input.checked = value;
          else input.value = value;
          input.dispatchEvent(new Event('change', { bubbles: true }));
        };
        set('size', size);
        set('fit', fit);
        set('pad-colour', pad);
        set('keep-alpha', keep);
      }, c.size, c.fit, c.pad ?? '#000000', c.keep);
      await input('#file-from', `fit-from-${k}.png`);
      await input('#file-to', `fit-to-${k}.png`);
      await settle(page, fitSettings);
      const [width, height] = c.size === 'first' ? c.from : c.size.split('x').map(Number);
      if (c.keep) await page.screenshot({ path: join(shots, `5-keep-transparency-${k}.png`) });
      // quadroll render of the same files at frame i's progress, as a PNG.
      const rendered = (i) => {
        const out = join(folder, `fit-${k}-${i}.png`);
        execFileSync(cli, ['render', join(folder, `fit-from-${k}.png`), join(folder, `fit-to-${k}.png`), '-q', '-o', out,
          '--at', String(frameProgress(i, 21)), '--style', 'vertical', '--size', `${width}x${height}`, '--fit', c.fit,
          ...(c.fit === 'contain' ? ['--pad-colour', c.pad] : []), ...(c.keep ? ['--alpha'] : [])]);
        return decodePng(out);
      };
      let differing = 0;
      for (const i of [7, 20]) {
        const expected = rendered(i);
        await page.evaluate((i) => window.quadrollPage.showFrame(i), i);
        let shownBytes;
        if (c.keep) {
          const { file } = await saved('#export-png');
          shownBytes = file ? decodePng(file) : Buffer.alloc(0);
        } else {
          shownBytes = await canvasBytes(page);
        }
        differing += Math.abs(shownBytes.length - expected.length);
        for (let b = 0; b < Math.min(shownBytes.length, expected.length); b++) differing += shownBytes[b] !== expected[b];
      }
      check(`fit and transparency, ${c.what}: the page's frames are quadroll render's of the same files`, differing === 0,
        `frames 7 and 20 at ${width}x${height}, ${differing} differing bytes`);
      if (c.note) {
        const note = await page.$eval('#picture-note', (p) => p.textContent);
        check(`fit and transparency, ${c.what}: the note says what was scaled and padded`, note.includes(c.note), note);
      }
      if (c.zip) {
        const { file, status } = await saved('#export-zip');
        const entries = file ? unzipSync(readFileSync(file)) : {};
        const picture = (p) => ({ width: p[0], height: p[1], data: new Uint8ClampedArray(p[2]) });
        let equal = 0;
        Object.keys(entries).sort().forEach((name, i) => {
          writeFileSync(join(folder, 'zip-frame.png'), entries[name]);
          const expected = npm.renderFrame(picture(c.from), picture(c.to), frameProgress(i, 21), { ...fitSettings, rect: undefined, keepAlpha: true });
          equal += sha(decodePng(join(folder, 'zip-frame.png'))) === sha(expected.data);
        });
        check(`fit and transparency, ${c.what}: every PNG of the zip is the npm package's keepAlpha frame`, equal === 21,
          file ? `${Object.keys(entries).length} PNGs, ${equal} equal` : status);
        const gif = await saved('#export-gif');
        const alphaNote = await page.$eval('#alpha-note', (p) => !p.hidden && p.textContent.includes('opaque'));
        check(`fit and transparency, ${c.what}: the GIF is saved and said to be opaque`, gif.file !== null && gif.status.includes('It is opaque') && alphaNote, gif.status);
      }
    }
    await page.evaluate(() => {
      for (const [id, value] of [['size', 'first'], ['fit', 'cover'], ['keep-alpha', false]]) {
        const input = document.getElementById(id);
        if (input.type === 'checkbox') input.checked = value;
        else input.value = value;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }
    });
    await input('#file-from', 'from.png');
    await input('#file-to', 'to.png');

    // Pictures the page cannot take: each refused with its reason, which
    // stays once the page has finished with it, the pictures unchanged.
    const greyPng = (width, height) => {
      const ihdr = Buffer.alloc(13);
      ihdr.writeUInt32BE(width, 0);
      ihdr.writeUInt32BE(height, 4);
      ihdr.set([1, 0, 0, 0, 0], 8); // one bit a pixel, grey
      return Buffer.concat([encodePng(Buffer.alloc(4), 1, 1).subarray(0, 8), chunk('IHDR', ihdr),
        chunk('IDAT', deflateSync(Buffer.alloc((Math.ceil(width / 8) + 1) * height))), chunk('IEND', Buffer.alloc(0))]);
    };
    writeFileSync(join(folder, 'tiny.png'), encodePng(Buffer.from([9, 9, 9, 255]), 1, 1));
    writeFileSync(join(folder, 'huge.png'), greyPng(20000, 20000));
    writeFileSync(join(folder, 'broken.png'), encodePng(from, width, height).subarray(0, 400));
    writeFileSync(join(folder, 'words.png'), 'not a picture at all\n');
    const refusals = [
      ['#file-to', 'tiny.png', 'is 1 × 1 pixels: too small'],
      ['#file-from', 'tiny.png', 'is 1 × 1 pixels: too small'],
      ['#file-to', 'huge.png', 'is 20000 × 20000 pixels: larger than the page takes'],
      ['#file-from', 'huge.png', 'is 20000 × 20000 pixels: larger than the page takes'],
      ['#file-from', 'broken.png', 'is not a picture this browser can read'],
      ['#file-to', 'words.png', 'is not a picture this browser can read'],
    ];
    const namesBefore = await page.evaluate(() => [document.getElementById('name-from').textContent, document.getElementById('name-to').textContent]);
    for (const [id, file, reason] of refusals) {
      await page.evaluate(() => (document.getElementById('picture-note').textContent = ''));
      await (await page.$(id)).uploadFile(join(folder, file));
      await page.waitForFunction((reason) => document.getElementById('picture-note').textContent.includes(reason), { timeout: 60000 }, reason);
      // Whatever the page still had queued has run after a frame and a task.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
      const after = await page.evaluate(() => ({
        note: document.getElementById('picture-note').textContent,
        refused: document.getElementById('picture-note').classList.contains('refused'),
        names: [document.getElementById('name-from').textContent, document.getElementById('name-to').textContent],
      }));
      check(`${file} as the ${id === '#file-from' ? 'first' : 'second'} picture: refused with its reason, which stays`,
        after.note.startsWith(file) && after.note.includes(reason) && after.refused && JSON.stringify(after.names) === JSON.stringify(namesBefore), after.note);
    }
    rmSync(folder, { recursive: true, force: true });
  }

  // Every export that would pass what the page holds stops with the reason
  // and what fits, whatever the encoder: a million frames of 320x240, the
  // exports called straight from the page's module.
  {
    const kinds = ['gif', 'zip', ...(formats.webm ? ['webm'] : []), ...(formats.mp4 ? ['mp4'] : [])];
    const outcomes = await page.evaluate(async (kinds) => {
      const { exportGif, exportVideo, exportZip, videoFormats } = await import('./exports.js');
      const { Transition, demoPicture } = await import('./quadroll.js');
      const transition = new Transition(demoPicture('from', 320, 240), demoPicture('to', 320, 240));
      const frames = { count: 1e6, width: 320, height: 240, fps: 25, at: (i) => transition.frame((i % 25) / 24) };
      const found = await videoFormats(320, 240, 25);
      const signal = new AbortController().signal;
      const work = {
        gif: () => exportGif(frames, 'a.gif', () => {}, signal),
        zip: () => exportZip(frames, 'a.zip', () => {}, signal),
        webm: () => exportVideo(frames, found.webm, 'a.webm', () => {}, signal),
        mp4: () => exportVideo(frames, found.mp4, 'a.mp4', () => {}, signal),
      };
      const outcomes = {};
      for (const kind of kinds) outcomes[kind] = await work[kind]().then(() => 'saved', (error) => `${error.constructor.name}: ${error.message}`);
      transition.dispose();
      return outcomes;
    }, kinds);
    for (const kind of kinds)
      check(`${kind}: a million frames refused early with what fits`, /^ExportTooLarge: .* of 1000000 frames at 320 × 240 would come to about .* About \d+ frames fit/.test(outcomes[kind]), outcomes[kind]);
  }

  // An export too large to hold stops at its first frame with the reason
  // and what would fit, and saves nothing.
  {
    await page.click('#builtin');
    await page.select('#size', '1920x1080');
    await settle(page, { style: 'horizontal', reverse: false, rect: null, duration: '60', fps: '120' });
    const before = readdirSync(downloads).length;
    await page.evaluate(() => (document.getElementById('status').textContent = ''));
    await page.click('#export-zip');
    await page.waitForFunction(() => !window.quadrollPage.exporting && document.getElementById('status').textContent !== '', { timeout: 120000 });
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    const fit = Number(/About (\d+) frames fit/.exec(status)?.[1]);
    check('a zip too large to hold is refused with the reason and what fits', /^Not saved: A zip of 7200 frames at 1920 × 1080/.test(status) && fit > 0 && fit < 7200 && readdirSync(downloads).length === before, status);
    await page.select('#size', 'first');
  }

  // The built-in pictures, as a person first sees them, caught mid-roll.
  await page.click('#builtin');
  await settle(page, { style: 'vertical', rect: { x: 160, y: 90, width: 960, height: 540 } });
  await page.evaluate(() => window.quadrollPage.showFrame(8));
  await page.screenshot({ path: join(shots, '2-vertical-rectangle.png') });

  // Cancel: a long export stopped half-way saves nothing.
  {
    await settle(page, { style: 'horizontal', reverse: true, rect: null, duration: '20', fps: '25' });
    const before = readdirSync(downloads).length;
    await page.click('#export-zip');
    await page.waitForFunction(() => document.getElementById('export-progress').value > 0.05);
    await page.screenshot({ path: join(shots, '3-saving.png') });
    await page.click('#export-cancel');
    await page.waitForFunction(() => !window.quadrollPage.exporting);
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    await nextFrames(page, 3);
    check('cancel stops an export and saves nothing', /cancelled/.test(status) && readdirSync(downloads).length === before, status);
  }

  // The preview's drawer, said under it: the module's frames here, where
  // chromium's WebGL2 is software; asked for, WebGL2 shows the module's
  // frames too, read back from its canvas.
  {
    const said = await page.evaluate(() => [window.quadrollPage.preview, document.getElementById('drawn-by').textContent]);
    check('a software WebGL2 is not used for the preview, and the page says so', said[0] === 'wasm' && /^Preview drawn by WebAssembly/.test(said[1]), said[1]);
    const gl = await openPage({ query: '?preview=webgl' });
    const [width, height] = [321, 241];
    const from = opaque(randomBytes(4 * width * height, 31));
    const to = opaque(randomBytes(4 * width * height, 32));
    await setRawPictures(gl, width, height, from, to);
    const settings = { style: 'vertical', reverse: true, rect: { x: 17, y: 9, width: 201, height: 153 } };
    await settle(gl, settings);
    const mode = await gl.evaluate(() => [window.quadrollPage.preview, document.getElementById('drawn-by').textContent]);
    const expected = await expectedFrames(width, height, from, to, Array.from({ length: 21 }, (_, i) => ({ ...settings, progress: frameProgress(i, 21) })));
    let differing = 0;
    for (let i = 0; i < 21; i++) {
      await gl.evaluate((i) => window.quadrollPage.showFrame(i), i);
      const shown = Buffer.from(await gl.evaluate(() => {
        const canvas = document.getElementById('view-gl');
        const context = canvas.getContext('webgl2');
        const pixels = new Uint8Array(4 * canvas.width * canvas.height);
        context.readPixels(0, 0, canvas.width, canvas.height, context.RGBA, context.UNSIGNED_BYTE, pixels);
        // Bottom line first: turned top line first, as the module's frames.
        const row = 4 * canvas.width;
        const flipped = new Uint8Array(pixels.length);
        for (let y = 0; y < canvas.height; y++) flipped.set(pixels.subarray((canvas.height - 1 - y) * row, (canvas.height - y) * row), y * row);
        let text = '';
        for (let k = 0; k < flipped.length; k += 0x8000) text += String.fromCharCode(...flipped.subarray(k, k + 0x8000));
        return btoa(text);
      }), 'base64');
      for (let k = 0; k < expected[i].length; k++) differing += shown[k] !== expected[i][k];
    }
    check('asked for, WebGL2 draws the preview: its canvas shows the module\'s frames', mode[0] === 'webgl' && /^Preview drawn by WebGL2/.test(mode[1]) && differing === 0,
      `${mode[1]} 21 frames, ${differing} differing bytes`);
    await gl.close();
  }

  // Autoplay where motion is welcome, and the phone-sized layout.
  const moving = await openPage({ reduced: false });
  const autoplayed = await moving.waitForFunction(() => window.quadrollPage.frame > 0, { timeout: 30000 }).then(() => true, () => false);
  check('autoplay without a reduced-motion preference', autoplayed);
  // Half a second of animation frames into the play, the page says its own rate.
  const rate = await moving.waitForFunction(() => document.getElementById('frame-time').textContent, { timeout: 30000 }).then((h) => h.jsonValue(), () => '');
  check('while playing, a line says the frames a second shown and the time to draw one', /^Playing at \d+ frames a second on screen, \d+\.\d ms to draw a frame\.$/.test(rate), rate);
  // Once the play has ended by itself, the line says so.
  await moving.waitForFunction(() => !window.quadrollPage.playing, { timeout: 60000 });
  const played = await moving.evaluate(() => document.getElementById('frame-time').textContent);
  check('once stopped, the line says the figures in the past tense', /^Played at \d+ frames a second on screen, \d+\.\d ms to draw a frame\.$/.test(played), played);
  // A phone's viewport reloads the page: caught mid-roll after that.
  await moving.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await moving.waitForFunction(() => window.quadrollPage !== undefined);
  await moving.evaluate(() => window.quadrollPage.showFrame(30));
  await moving.screenshot({ path: join(shots, '4-phone.png'), fullPage: true });
  const overflow = await moving.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  check('phone-sized window: nothing wider than the screen', overflow <= 0, `${overflow} px too wide`);
  const unlabelled = await moving.evaluate(() =>
    [...document.querySelectorAll('input, select, button')].filter((e) => !(e.labels?.length || e.textContent.trim() || e.getAttribute('aria-label'))).map((e) => e.id),
  );
  check('every control has a label', unlabelled.length === 0, unlabelled.join(' '));

  const elsewhere = [...requested].filter((o) => o !== new URL(server.url).origin && o !== 'null' && !o.startsWith('data:') && !o.startsWith('blob:'));
  check('the page asks nothing of any other address', elsewhere.length === 0, elsewhere.join(' '));
  check('no script errors in the page', pageErrors.length === 0, pageErrors.join(' | '));
} catch (error) {
  check('the test ran to its end', false, error.stack);
} finally {
  await chromium.close();
  await server.close();
  await native.close().catch((e) => check('module_frames ended cleanly', false, e.message));
  rmSync(downloads, { recursive: true, force: true });
}
console.log(`web: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
