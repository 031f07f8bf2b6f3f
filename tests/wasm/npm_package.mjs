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
// frame for frame, a Transition's frames against renderFrame's, setPicture
// replacing each picture, the errors bad arguments raise, that refused
// calls keep no module memory, that pointers past 2 GiB of module memory
// still work, and loading from CommonJS with import().
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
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
const expectedFiles = ['package/LICENSE', 'package/README.md', 'package/constants.js', 'package/easing.js', 'package/package.json', 'package/quadroll.d.ts', 'package/quadroll.js', 'package/quadroll.wasm', 'package/webgl.d.ts', 'package/webgl.js'];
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
  // From CommonJS (npm init's default) by import(), as the README says.
  writeFileSync(join(folder, 'use.cjs'), "import('quadroll').then((q) => console.log(typeof q.Transition));\n");
  const cjsKind = execFileSync(process.execPath, ['use.cjs'], { cwd: folder, encoding: 'utf8' }).trim();
  if (cjsKind !== 'function') fail(`import('quadroll') from CommonJS gives Transition of type ${cjsKind}`);
  // The WebGL2 drawer by its own name; outside a browser it says what it needs.
  writeFileSync(join(folder, 'gl.mjs'), "import { GlTransition } from 'quadroll/webgl';\ntry { new GlTransition(null); } catch (e) { console.log(e.constructor.name); }\n");
  const glRefusal = execFileSync(process.execPath, ['gl.mjs'], { cwd: folder, encoding: 'utf8' }).trim();
  if (glRefusal !== 'TypeError') fail(`import 'quadroll/webgl' and a GlTransition without WebGL2: ${glRefusal}`);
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

  // setPicture: each picture replaced in a live Transition shows in its
  // next frame; a rectangle keeps the first picture around it, so a 'from'
  // that does not reach the frame's surroundings shows too.
  {
    const [width, height] = [64, 48];
    const picture = (seed) => ({ width, height, data: new Uint8ClampedArray(randomBytes(4 * width * height, seed)) });
    const [a, b, c, d] = [11, 12, 13, 14].map(picture);
    const options = { style: 'vertical', rect: { x: 5, y: 3, width: 41, height: 30 } };
    const live = new quadroll.Transition(a, b, options);
    live.frame(0.5);
    const steps = [
      ['from', c, [c, b], 0.5],
      ['to', d, [c, d], 0.3],
    ];
    for (const [which, replacement, [from, to], progress] of steps) {
      live.setPicture(which, replacement);
      const shown = Buffer.from(live.frame(progress).data);
      const wanted = Buffer.from(quadroll.renderFrame(from, to, progress, options).data);
      if (differingBytes(shown, wanted) !== 0) fail(`setPicture('${which}'): the next frame is not that of the new picture`);
    }
    live.dispose();
    console.log(`setPicture: ${steps.length} replacements checked`);
  }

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
  const okTransition = new quadroll.Transition(ok, ok);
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
    ['setPicture of neither picture', () => okTransition.setPicture('other', ok), RangeError],
    ['unknown fit', () => quadroll.fitPicture(ok, 8, 8, { fit: 'stretch' }), RangeError],
    ['pad not [r, g, b]', () => quadroll.fitPicture(ok, 8, 8, { fit: 'contain', pad: '#000000' }), TypeError],
    ['pad byte out of range', () => quadroll.fitPicture(ok, 8, 8, { fit: 'contain', pad: [0, 256, 0] }), TypeError],
    ['fitted size too large', () => quadroll.fitPicture(ok, 20000, 8), RangeError],
    ['fit box of an empty picture', () => quadroll.fitBox(0, 4, 8, 8), RangeError],
  ];
  // Progress outside 0 … 1, NaN and the infinities, through both entries.
  for (const progress of [1.01, 1.0000001, 2, 1e9, -1, -0.001, NaN, Infinity, -Infinity]) {
    bad.push([`renderFrame at progress ${progress}`, () => quadroll.renderFrame(ok, ok, progress), RangeError]);
    bad.push([`frame(${progress})`, () => okTransition.frame(progress), RangeError]);
  }
  for (const [name, call, kind] of bad) {
    try {
      call();
      fail(`${name}: no error`);
    } catch (error) {
      if (!(error instanceof kind)) fail(`${name}: ${error}`);
    }
  }
  okTransition.dispose();
  console.log(`errors: ${bad.length} bad calls checked`);

  // Refused calls keep no module memory: constructors that throw after
  // taking their blocks, renderFrame refused at each step, and refused
  // calls on a live Transition, 10,000 in all on 64x48 pictures.
  {
    const picture = { width: 64, height: 48, data: new Uint8ClampedArray(4 * 64 * 48) };
    const live = new quadroll.Transition(picture, picture);
    const held = quadroll.moduleBytesInUse();
    const refused = [
      () => new quadroll.Transition(picture, picture, { style: 'diagonal' }),
      () => new quadroll.Transition(picture, picture, { rect: { x: 60, y: 0, width: 8, height: 8 } }),
      () => new quadroll.Transition(picture, picture, { rect: { x: 0.5, y: 0, width: 8, height: 8 } }),
      () => quadroll.renderFrame(picture, picture, 0.5, { style: 'diagonal' }),
      () => quadroll.renderFrame(picture, picture, 0.5, { rect: { x: 0, y: 0, width: 0, height: 8 } }),
      () => quadroll.renderFrame(picture, picture, 1.5),
      () => quadroll.renderFrame(picture, picture, '0.5'),
      () => quadroll.renderFrame(picture, { width: 64, height: 47, data: picture.data }, 0.5),
      () => live.setOptions({ style: 'sideways' }),
      () => live.frame(NaN),
    ];
    let thrown = 0;
    for (let i = 0; i < 10000; i++) {
      try {
        refused[i % refused.length]();
      } catch {
        thrown++;
      }
    }
    const leaked = quadroll.moduleBytesInUse() - held;
    live.dispose();
    if (thrown !== 10000) fail(`refused calls: ${10000 - thrown} of 10000 were not refused`);
    if (leaked !== 0) fail(`refused calls: ${leaked} bytes of module memory kept`);
    if (quadroll.moduleBytesInUse() !== 0) fail(`${quadroll.moduleBytesInUse()} bytes held after the last dispose()`);
    console.log(`refused calls: ${thrown} refused, ${leaked} bytes kept`);
  }

  // Past 2 GiB of module memory: a node of its own whose module has 2 GiB
  // taken (untouched, so it costs address space only) before the package's
  // first block, so every pointer has its top bit set; its frame must be
  // renderFrame's here.
  {
    const highFrame = `
      const real = WebAssembly.instantiate;
      WebAssembly.instantiate = async (...args) => {
        const { module, instance } = await real(...args);
        const wasm = instance.exports;
        const exports = { ...wasm, _initialize() {
          wasm._initialize?.();
          for (let i = 0; i < 4; i++) if (wasm.quadroll_alloc(2 ** 29) === 0) throw new Error('no 2 GiB here');
        } };
        return { module, instance: { exports } };
      };
      const q = await import('quadroll');
      WebAssembly.instantiate = real;
      const [from, to] = JSON.parse(process.argv[1]).map((d) => ({ width: 40, height: 30, data: Uint8ClampedArray.from(d) }));
      const t = new q.Transition(from, to, { style: 'vertical' });
      const f = t.frame(0.4);
      const { createHash } = await import('node:crypto');
      console.log(JSON.stringify({ offset: f.data.byteOffset, sha: createHash('sha256').update(f.data).digest('hex') }));`;
    const [from, to] = [21, 22].map((seed) => Array.from(randomBytes(4 * 40 * 30, seed)));
    let high = null;
    try {
      high = JSON.parse(execFileSync(process.execPath, ['--input-type=module', '-e', highFrame, JSON.stringify([from, to])], { cwd: folder, encoding: 'utf8' }));
    } catch (error) {
      fail(`past 2 GiB: ${String(error.stderr ?? error).trim().split('\n').slice(0, 6).join(' | ')}`);
    }
    if (high) {
      const picture = (d) => ({ width: 40, height: 30, data: Uint8ClampedArray.from(d) });
      const wanted = createHash('sha256').update(quadroll.renderFrame(picture(from), picture(to), 0.4, { style: 'vertical' }).data).digest('hex');
      if (high.offset < 2 ** 31) fail(`past 2 GiB: the frame sits at ${high.offset}, below 2 GiB`);
      if (high.sha !== wanted) fail('past 2 GiB: the frame differs from renderFrame\'s');
      console.log(`past 2 GiB: a frame at offset ${high.offset}, ${high.sha === wanted ? 'equal to' : 'NOT'} renderFrame's`);
    }
  }

  const demo = quadroll.demoPicture('from', 64, 48);
  if (demo.width !== 64 || demo.data.length !== 64 * 48 * 4 || demo.data.some((v, i) => i % 4 === 3 && v !== 255))
    fail('demo picture: wrong size or alpha');
} finally {
  rmSync(folder, { recursive: true, force: true });
}
console.log(failures === 0 ? 'npm.package: passed' : `npm.package: ${failures} failures`);
process.exit(failures === 0 ? 0 : 1);
