// npm_package.mjs - the npm package as a user gets it: installed from its
// tarball into a fresh folder, imported by name from node, its frames
// compared with the Linux module's.
//
//   node npm_package.mjs TARBALL MODULE_FRAMES
//
// Checks the tarball's file list, that `import 'quadroll'` resolves to the
// ES module and its types, renderFrame on RGBA pictures (both styles,
// reverse, rectangles, odd sizes, alpha 255 inside the rectangle and the
// first picture's outside) against the Linux module
// frame for frame, a Transition's frames against renderFrame's, and the
// errors bad arguments raise.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { differingBytes, floatBits, randomBytes, rgbaFrame, rgbaToHost, startModuleFrames } from './frame_server.mjs';

const [tarball, moduleFrames] = process.argv.slice(2);
if (!moduleFrames) {
  console.error('usage: node npm_package.mjs TARBALL MODULE_FRAMES');
  process.exit(2);
}
let failures = 0;
const fail = (message) => {
  console.error(`FAIL: ${message}`);
  failures++;
};

const listed = execFileSync('tar', ['tzf', tarball], { encoding: 'utf8' }).trim().split('\n').sort();
const expectedFiles = ['package/LICENSE', 'package/README.md', 'package/easing.js', 'package/package.json', 'package/quadroll.d.ts', 'package/quadroll.js', 'package/quadroll.wasm'];
if (JSON.stringify(listed) !== JSON.stringify(expectedFiles)) fail(`tarball holds ${listed.join(', ')}`);
console.log(`tarball: ${listed.join(' ')}`);
const manifest = JSON.parse(execFileSync('tar', ['xzOf', tarball, 'package/package.json'], { encoding: 'utf8' }));
if (manifest.license !== 'MIT') fail(`package.json names licence ${manifest.license}`);

const folder = mkdtempSync(join(tmpdir(), 'quadroll-npm-'));
try {
  writeFileSync(join(folder, 'package.json'), JSON.stringify({ name: 'user', private: true, type: 'module' }));
  const npmEnv = { ...process.env, npm_config_cache: join(folder, '.npm'), npm_config_update_notifier: 'false' };
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--silent', tarball], { cwd: folder, env: npmEnv, stdio: 'inherit' });
  // Imported by name from a module of the user's folder, as a user's code does.
  writeFileSync(join(folder, 'use.mjs'), "import { renderFrame } from 'quadroll';\nconsole.log(typeof renderFrame);\n");
  const kind = execFileSync(process.execPath, ['use.mjs'], { cwd: folder, encoding: 'utf8' }).trim();
  if (kind !== 'function') fail(`import 'quadroll' gives renderFrame of type ${kind}`);
  const url = pathToFileURL(createRequire(join(folder, 'use.mjs')).resolve('quadroll')).href;
  if (!existsSync(join(folder, 'node_modules/quadroll/quadroll.d.ts'))) fail('types are not installed');
  const quadroll = await import(url);

  const native = startModuleFrames(moduleFrames);
  const cases = [];
  for (const [width, height] of [[320, 240], [321, 241]]) {
    const from = randomBytes(4 * width * height, width);
    const to = randomBytes(4 * width * height, width + 7);
    const fromHost = rgbaToHost(from, width, height);
    native.pictures(width, height, fromHost, rgbaToHost(to, width, height), fromHost);
    for (const rect of [undefined, { x: 17, y: 9, width: 201, height: 153 }])
      for (const style of ['horizontal', 'vertical'])
        for (const reverse of [false, true])
          for (const progress of [0, 0.1, 0.2499999, 0.25, 0.3, 0.5, 0.62, 0.75000006, 0.9, 1]) {
            const r = rect ?? { x: 0, y: 0, width, height };
            native.frame({
              flags: style === 'horizontal' ? 0x400 : 0x2000,
              options: reverse ? 1 : 0,
              progressBits: floatBits(progress),
              rectX: r.x,
              rectY: height - (r.y + r.height),
              rectWidth: r.width,
              rectRows: r.height,
            });
            cases.push({ width, height, from, to, progress, options: { style, reverse, rect } });
          }
  }
  let differing = 0;
  let transitionDiffering = 0;
  let transition = null;
  for (const c of cases) {
    const picture = (data) => ({ width: c.width, height: c.height, data: new Uint8ClampedArray(data) });
    const frame = quadroll.renderFrame(picture(c.from), picture(c.to), c.progress, c.options);
    const rect = c.options.rect ?? { x: 0, y: 0, width: c.width, height: c.height };
    const expected = rgbaFrame(await native.next(), c.from, c.width, c.height, rect);
    if (frame.width !== c.width || frame.height !== c.height) fail(`frame is ${frame.width}x${frame.height}`);
    differing += differingBytes(Buffer.from(frame.data.buffer, frame.data.byteOffset, frame.data.length), expected);
    if (transition === null || transition.width !== c.width) {
      transition?.dispose();
      transition = new quadroll.Transition(picture(c.from), picture(c.to));
    }
    transition.setOptions(c.options);
    const again = transition.frame(c.progress);
    transitionDiffering += differingBytes(Buffer.from(again.data.buffer, again.data.byteOffset, again.data.length), expected);
  }
  transition.dispose();
  await native.close();
  if (differing !== 0) fail(`renderFrame: ${differing} bytes differ from the Linux module's frames`);
  if (transitionDiffering !== 0) fail(`Transition: ${transitionDiffering} bytes differ`);
  console.log(`renderFrame and Transition: ${cases.length} frames each, ${differing + transitionDiffering} differing bytes`);

  // The options, each against its composition of the package's plain
  // frames (themselves the Linux module's, above): a mirror is the mirrored
  // frame of the mirrored pictures, an easing the frame at the eased
  // position, keepAlpha the alpha of the pixel each pixel shows, found from
  // the frame of position-coded pictures (column and row from 40 on, the
  // picture as 255 or 128; the roll darkens all three alike by at most 30).
  let optionFrames = 0;
  let optionDiffering = 0;
  for (const [width, height] of [[33, 21], [32, 20]]) {
    const picture = (data) => ({ width, height, data: new Uint8ClampedArray(data) });
    const from = picture(randomBytes(4 * width * height, 3 * width));
    const to = picture(randomBytes(4 * width * height, 5 * width));
    const mirrored = (p, mirror) => {
      const out = new Uint8ClampedArray(p.data.length);
      const columns = mirror === 'horizontal' || mirror === 'both', rows = mirror === 'vertical' || mirror === 'both';
      for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
          const s = 4 * ((rows ? height - 1 - y : y) * width + (columns ? width - 1 - x : x));
          out.set(p.data.subarray(s, s + 4), 4 * (y * width + x));
        }
      return { width, height, data: out };
    };
    const coded = (which) => {
      const data = new Uint8ClampedArray(4 * width * height);
      for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) data.set([40 + x, 40 + y, which, 255], 4 * (y * width + x));
      return { width, height, data };
    };
    const compare = (got, want) => {
      ++optionFrames;
      optionDiffering += differingBytes(Buffer.from(got.data.buffer, got.data.byteOffset, got.data.length),
        Buffer.from(want.data.buffer, want.data.byteOffset, want.data.length));
    };
    for (const style of ['horizontal', 'vertical'])
      for (const progress of [0.15, 0.3, 0.55, 0.8]) {
        for (const mirror of ['horizontal', 'vertical', 'both'])
          compare(quadroll.renderFrame(from, to, progress, { style, mirror }),
            mirrored(quadroll.renderFrame(mirrored(from, mirror), mirrored(to, mirror), progress, { style }), mirror));
        for (const easing of ['in', 'out', 'in-out'])
          compare(quadroll.renderFrame(from, to, progress, { style, easing }),
            quadroll.renderFrame(from, to, quadroll.easedProgress(easing, progress), { style }));
        const want = quadroll.renderFrame(from, to, progress, { style });
        const where = quadroll.renderFrame(coded(255), coded(128), progress, { style });
        for (let i = 0; i < width * height; ++i) {
          const code = where.data.subarray(4 * i, 4 * i + 3);
          const isFrom = code[2] >= 192;
          const darken = (isFrom ? 255 : 128) - code[2];
          const source = 4 * ((code[1] + darken - 40) * width + (code[0] + darken - 40));
          want.data[4 * i + 3] = (isFrom ? from : to).data[source + 3];
        }
        compare(quadroll.renderFrame(from, to, progress, { style, keepAlpha: true }), want);
      }
  }
  if (optionDiffering !== 0) fail(`options: ${optionDiffering} bytes differ from their compositions`);
  console.log(`options: ${optionFrames} frames against their compositions, ${optionDiffering} differing bytes`);

  const ok = { width: 4, height: 4, data: new Uint8ClampedArray(64) };
  const bad = [
    ['no picture', () => quadroll.renderFrame(null, ok, 0.5), TypeError],
    ['short data', () => quadroll.renderFrame({ width: 4, height: 4, data: new Uint8Array(63) }, ok, 0.5), TypeError],
    ['sizes differ', () => quadroll.renderFrame({ width: 2, height: 8, data: new Uint8Array(64) }, ok, 0.5), RangeError],
    ['empty picture', () => quadroll.renderFrame({ width: 0, height: 4, data: new Uint8Array(64) }, ok, 0.5), RangeError],
    ['too large', () => quadroll.renderFrame({ width: 20000, height: 1, data: new Uint8Array(80000) }, ok, 0.5), RangeError],
    ['unknown style', () => quadroll.renderFrame(ok, ok, 0.5, { style: 'diagonal' }), RangeError],
    ['unknown mirror', () => quadroll.renderFrame(ok, ok, 0.5, { mirror: 'diagonal' }), RangeError],
    ['unknown easing', () => quadroll.renderFrame(ok, ok, 0.5, { easing: 'ease-in' }), RangeError],
    ['rect outside', () => quadroll.renderFrame(ok, ok, 0.5, { rect: { x: 2, y: 0, width: 3, height: 1 } }), RangeError],
    ['empty rect', () => quadroll.renderFrame(ok, ok, 0.5, { rect: { x: 0, y: 0, width: 0, height: 1 } }), RangeError],
    ['fractional rect', () => quadroll.renderFrame(ok, ok, 0.5, { rect: { x: 0.5, y: 0, width: 1, height: 1 } }), TypeError],
    ['progress not a number', () => quadroll.renderFrame(ok, ok, '0.5'), TypeError],
    ['demo picture too small', () => quadroll.demoPicture('from', 8, 8), RangeError],
  ];
  for (const [name, call, kind] of bad) {
    try {
      call();
      fail(`${name}: no error`);
    } catch (error) {
      if (!(error instanceof kind)) fail(`${name}: ${error}`);
    }
  }
  const demo = quadroll.demoPicture('from', 64, 48);
  if (demo.width !== 64 || demo.data.length !== 64 * 48 * 4 || demo.data.some((v, i) => i % 4 === 3 && v !== 255))
    fail('demo picture: wrong size or alpha');
  console.log(`errors: ${bad.length} bad calls checked`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
console.log(failures === 0 ? 'npm.package: passed' : `npm.package: ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
