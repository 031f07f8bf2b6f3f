// app.js - the page: two pictures, the transition's settings, the preview
// and the exports. Frames are drawn by quadroll.js (the module as
// WebAssembly); nothing leaves the page.
//
// The frames of a transition are those quadroll render writes: n =
// round(duration * fps) frames, frame i at progress i / (n - 1) as a 32-bit
// float, or with an easing at e(i / (n - 1)) (easing.js). The preview shows
// exactly the frames an export writes.
import { Transition, demoPicture, easedFrameProgress, fitBox, fitPicture, MAX_SIDE, MAX_PIXELS } from './quadroll.js';
import { ExportTooLarge, exportVideo, exportGif, exportPng, exportZip, videoFormats } from './exports.js';
import { hasTransparency, straightPixels } from './pixels.js';
import { rgbaPng } from './png.js';
import { GlTransition } from './webgl.js';

const $ = (id) => document.getElementById(id);
const view = $('view');
const context = view.getContext('2d');
const glView = $('view-gl');

// The preview's drawer: WebGL2 where the browser reports a GPU (the same
// bytes, and no frame through the processor), else the module's frames
// put on a 2D canvas. A software GL is slower than the module, so it is
// used only when asked for (?preview=webgl; ?preview=wasm never uses GL).
// The exports always take the module's frames.
function choosePreview() {
  const asked = new URLSearchParams(location.search).get('preview');
  const gl = asked === 'wasm' ? null : glView.getContext('webgl2', { premultipliedAlpha: false, antialias: false, preserveDrawingBuffer: true });
  if (!gl) return { gl: null, text: `Preview drawn by WebAssembly${asked === 'wasm' ? '' : ': this browser gives no WebGL2'}.` };
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
  if (/swiftshader|llvmpipe|softpipe|software|basic render/i.test(renderer) && asked !== 'webgl')
    return { gl: null, text: `Preview drawn by WebAssembly: this browser's WebGL2 runs on the processor (${renderer}).` };
  return { gl, text: `Preview drawn by WebGL2 on ${renderer}.` };
}
const preview = choosePreview();
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

const state = {
  // { picture: ImageData as the file holds it, alpha: whether it has any
  // (a PNG with an alpha channel, or a pixel less than opaque), exact:
  // whether its transparent pixels were read exactly }, or null for built-in
  sources: { from: null, to: null },
  names: { from: 'built-in', to: 'built-in' },
  transition: null,
  drawn: null, // GlTransition of the preview, or null
  width: 0,
  height: 0,
  frame: 0,
  playing: false,
  exporting: null, // AbortController of the running export
};

function setStatus(text) {
  $('status').textContent = text;
}

// What became of the pictures: why one was refused (it stays until the
// next picture), or which parts were cropped to fit.
function notePictures(text, refused = false) {
  $('picture-note').textContent = text;
  $('picture-note').classList.toggle('refused', refused);
}

// Below this a roll shows nothing (and the built-in pictures are not drawn);
// above MAX_SIDE and MAX_PIXELS quadroll render refuses a picture too.
const MIN_SIDE = 16;

function sizeProblem(width, height) {
  if (width < MIN_SIDE || height < MIN_SIDE)
    return `is ${width} × ${height} pixels: too small to show a roll; pictures need at least ${MIN_SIDE} × ${MIN_SIDE}.`;
  if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS)
    return `is ${width} × ${height} pixels: larger than the page takes (at most ${MAX_SIDE} a side and 64 Mpixels, as quadroll render).`;
  return null;
}

// A PNG's size from its header, so that a huge one is refused before the
// browser spends its memory decoding it, and whether it has an alpha
// channel (quadroll render scales such a picture with its alpha even where
// every pixel is opaque); null for other files.
async function pngHeader(file) {
  const head = new Uint8Array(await file.slice(0, 26).arrayBuffer());
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (head.length < 26 || signature.some((b, i) => head[i] !== b)) return null;
  const view = new DataView(head.buffer);
  return { width: view.getUint32(16), height: view.getUint32(20), alpha: (head[25] & 4) !== 0 };
}

export function frameCount() {
  const duration = Number($('duration').value);
  const fps = Number($('fps').value);
  const n = Math.round(duration * fps);
  return Number.isFinite(n) ? Math.min(Math.max(n, 2), 100000) : 2;
}

export function frameProgress(index, count) {
  if (index <= 0) return 0;
  if (index >= count - 1) return 1;
  return Math.fround(index / (count - 1));
}

// What the transition's frame() takes for frame `index`: its position, which
// the transition eases. Linear keeps the float quotient of before; a curve
// is applied to the exact quotient, as quadroll render --easing does.
function framePosition(index, count) {
  if ($('easing').value === 'linear') return frameProgress(index, count);
  if (index <= 0) return 0;
  if (index >= count - 1) return 1;
  return index / (count - 1);
}

function fps() {
  const value = Number($('fps').value);
  return Number.isFinite(value) && value > 0 ? Math.min(value, 120) : 25;
}

// The options without a rectangle (the size may be about to change), then
// options() once the rectangle's limits follow the size.
function optionsFor() {
  return {
    style: $('style').value,
    reverse: $('reverse').checked,
    mirror: $('mirror').value,
    easing: $('easing').value,
    keepAlpha: $('keep-alpha').checked,
  };
}

function options() {
  const o = optionsFor();
  if ($('use-rect').checked) {
    const r = ['rect-x', 'rect-y', 'rect-w', 'rect-h'].map((id) => Math.trunc(Number($(id).value)));
    const [x, y] = r.map((v) => Math.max(0, v));
    const w = Math.min(Math.max(1, r[2]), state.width - Math.min(x, state.width - 1));
    const h = Math.min(Math.max(1, r[3]), state.height - Math.min(y, state.height - 1));
    o.rect = { x: Math.min(x, state.width - 1), y: Math.min(y, state.height - 1), width: w, height: h };
  }
  return o;
}

// The size both pictures are fitted to: the size menu's, or the first picture's.
function targetSize() {
  const chosen = $('size').value;
  if (chosen !== 'first') {
    const [width, height] = chosen.split('x').map(Number);
    return { width, height };
  }
  const first = state.sources.from;
  if (first) return { width: first.picture.width, height: first.picture.height };
  return { width: 1280, height: 720 };
}

function padColour() {
  const hex = $('pad-colour').value;
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

// A picture at width x height, as quadroll render --fit fits it, the same
// bytes (fitPicture: its boxes and its scaler): scaled to cover the size
// and cropped evenly, or with contain scaled to fit inside and padded. A
// picture of that size already is taken pixel for pixel. Without "Keep
// transparency" every picture is made opaque, as render without --alpha;
// with it, a picture keeps its alpha and the padding is transparent.
function fitted(which, width, height) {
  const source = state.sources[which];
  if (source === null) return demoPicture(which, width, height);
  const keep = $('keep-alpha').checked;
  return fitPicture(source.picture, width, height, {
    fit: $('fit').value,
    pad: padColour(),
    pictureAlpha: keep && source.alpha,
    transparentPad: keep,
  });
}

// The notes on the pictures fitted to width x height: which were cropped
// or padded, and to what; where transparency read inexactly.
function fitNotes(width, height) {
  const notes = [];
  for (const which of ['from', 'to']) {
    const source = state.sources[which];
    if (source === null) continue;
    const name = `The ${which === 'from' ? 'first' : 'second'} picture (${source.picture.width} × ${source.picture.height})`;
    if ($('keep-alpha').checked && source.alpha && !source.exact)
      notes.push(`${name} has transparency, which this browser gives only through a 2D canvas: its half-transparent pixels are approximate.`);
    if (source.picture.width === width && source.picture.height === height) continue;
    const fit = $('fit').value;
    const box = fitBox(source.picture.width, source.picture.height, width, height, fit);
    if (fit === 'contain') {
      if (box.width !== width || box.height !== height)
        notes.push(`${name} is scaled to ${box.width} × ${box.height} and padded to fit ${width} × ${height}.`);
    } else if (box.width !== source.picture.width || box.height !== source.picture.height) {
      notes.push(`${name} is cropped to its middle ${box.width} × ${box.height} to fit ${width} × ${height}.`);
    }
  }
  return notes.join(' ');
}

// The GL preview of these pictures where there is one; the module's frames
// where it cannot take them (a texture larger than the GPU's).
function setPreview(from, to, width, height) {
  state.drawn?.dispose();
  state.drawn = null;
  let text = preview.text;
  if (preview.gl) {
    glView.width = width;
    glView.height = height;
    try {
      state.drawn = new GlTransition(preview.gl, from, to, options());
    } catch (error) {
      text = `Preview drawn by WebAssembly: ${error.message}`;
    }
  }
  glView.hidden = state.drawn === null;
  view.hidden = state.drawn !== null;
  $('drawn-by').textContent = text;
}

function dropGlPreview(text) {
  state.drawn?.dispose();
  state.drawn = null;
  glView.hidden = true;
  view.hidden = false;
  $('drawn-by').textContent = text;
}

// Builds the transition of the current pictures and size; returns why not
// (and leaves the last one in place) or null.
function rebuild() {
  const { width, height } = targetSize();
  const problem = sizeProblem(width, height);
  if (problem) return `The size ${problem}`;
  let transition, from, to;
  try {
    from = fitted('from', width, height);
    to = fitted('to', width, height);
    transition = new Transition(from, to, optionsFor());
  } catch (error) {
    return `The pictures at ${width} × ${height} could not be set up: ${error.message}`;
  }
  state.transition?.dispose();
  state.transition = transition;
  state.width = width;
  state.height = height;
  view.width = width;
  view.height = height;
  updateRectLimits();
  state.transition.setOptions(options());
  setPreview(from, to, width, height);
  updateFrames();
  $('name-from').textContent = state.names.from;
  $('name-to').textContent = state.names.to;
  notePictures(fitNotes(width, height));
  $('pad-colour').disabled = $('fit').value !== 'contain';
  $('alpha-note').hidden = !$('keep-alpha').checked;
  videoFormats(width, height, fps()).then(updateVideoButtons);
  return null;
}

function updateRectLimits() {
  $('rect-x').max = state.width - 1;
  $('rect-y').max = state.height - 1;
  $('rect-w').max = state.width;
  $('rect-h').max = state.height;
  if (!$('use-rect').checked) {
    $('rect-x').value = Math.round(state.width / 8);
    $('rect-y').value = Math.round(state.height / 8);
    $('rect-w').value = Math.round((state.width * 3) / 4);
    $('rect-h').value = Math.round((state.height * 3) / 4);
  }
}

function updateFrames() {
  const n = frameCount();
  const slider = $('position');
  slider.max = n - 1;
  if (state.frame > n - 1) state.frame = n - 1;
  draw();
}

// The module's frame on the 2D canvas (the preview, and what a PNG saves).
function putFrame(progress) {
  const frame = state.transition.frame(progress);
  context.putImageData(new ImageData(frame.data, frame.width, frame.height), 0, 0);
}

export function draw() {
  if (!state.transition) return;
  const n = frameCount();
  // The GL drawer takes no easing (it refuses one): it only draws linear frames.
  const progress = easedFrameProgress($('easing').value, state.frame, n);
  if (state.drawn) state.drawn.draw(progress);
  else putFrame(framePosition(state.frame, n));
  const slider = $('position');
  slider.value = state.frame;
  const text = `frame ${state.frame + 1} of ${n}, progress ${progress.toFixed(3)}`;
  slider.setAttribute('aria-valuetext', text);
  $('frame-label').textContent = text;
  for (const canvas of [view, glView]) canvas.setAttribute('aria-label', `The transition at ${Math.round(progress * 100)} %`);
}

// ---- playing ------------------------------------------------------------

let playStart = 0;
let playFrom = 0;
// The preview loop as shown: animation frames (their timestamps) and the
// time draw() takes in each, said in #frame-time every half second; the
// figures last said stay, in the past tense once the play has stopped.
const shown = { first: 0, last: 0, frames: 0, drawing: 0 };
const said = { perSecond: 0, drawing: 0 };

function sayFrameTime(playing) {
  if (said.perSecond === 0) return;
  $('frame-time').textContent = `${playing ? 'Playing' : 'Played'} at ${said.perSecond.toFixed(0)} frames a second on screen, ${said.drawing.toFixed(1)} ms to draw a frame.`;
}

// `last`: the play's last frame, said however short the play was.
function noteFrameTime(now, drawing, last) {
  if (shown.frames === 0) shown.first = now;
  shown.frames++;
  shown.drawing += drawing;
  shown.last = now;
  if ((shown.last - shown.first < 500 && !last) || shown.frames < 2) return;
  said.perSecond = ((shown.frames - 1) * 1000) / (shown.last - shown.first);
  said.drawing = shown.drawing / shown.frames;
  sayFrameTime(true);
  Object.assign(shown, { first: now, frames: 1, drawing: 0 });
}

function tick(now) {
  if (!state.playing) return;
  const n = frameCount();
  const index = playFrom + Math.floor(((now - playStart) / 1000) * fps());
  state.frame = Math.min(index, n - 1);
  const started = performance.now();
  draw();
  noteFrameTime(now, performance.now() - started, state.frame >= n - 1);
  if (state.frame >= n - 1) setPlaying(false);
  else requestAnimationFrame(tick);
}

function setPlaying(on) {
  state.playing = on;
  $('play').textContent = on ? 'Pause' : 'Play';
  $('play').setAttribute('aria-pressed', String(on));
  if (on) {
    if (state.frame >= frameCount() - 1) state.frame = 0;
    playFrom = state.frame;
    playStart = performance.now();
    shown.frames = 0;
    requestAnimationFrame(tick);
  } else {
    sayFrameTime(false);
  }
}

// ---- pictures -----------------------------------------------------------

async function decode(file) {
  // Pixels as the file holds them: no colour conversion, no premultiplying.
  return createImageBitmap(file, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
}

async function takeFile(which, file) {
  if (!file) return;
  const refuse = (why) => {
    $(`file-${which}`).value = '';
    notePictures(`${file.name} ${why} The pictures are as they were.`, true);
  };
  const header = await pngHeader(file).catch(() => null);
  const headerProblem = header && sizeProblem(header.width, header.height);
  if (headerProblem) return refuse(headerProblem);
  let bitmap;
  try {
    bitmap = await decode(file);
  } catch {
    return refuse('is not a picture this browser can read: the file is broken, or of a kind it does not decode.');
  }
  const problem = sizeProblem(bitmap.width, bitmap.height);
  if (problem) {
    bitmap.close();
    return refuse(problem);
  }
  let pixels;
  try {
    pixels = straightPixels(bitmap);
  } finally {
    bitmap.close();
  }
  const before = { source: state.sources[which], name: state.names[which] };
  state.sources[which] = { picture: pixels.picture, alpha: Boolean(header?.alpha) || hasTransparency(pixels.picture.data), exact: pixels.exact };
  state.names[which] = `${file.name} (${pixels.picture.width} × ${pixels.picture.height})`;
  const failed = rebuild();
  if (failed) {
    state.sources[which] = before.source;
    state.names[which] = before.name;
    return refuse(failed);
  }
  setStatus(`${which === 'from' ? 'First' : 'Second'} picture: ${state.names[which]}.`);
}

function useBuiltIn() {
  state.sources = { from: null, to: null };
  state.names = { from: 'built-in', to: 'built-in' };
  $('file-from').value = '';
  $('file-to').value = '';
  const failed = rebuild();
  if (failed) notePictures(failed, true);
  else setStatus('The built-in pictures.');
}

for (const which of ['from', 'to']) {
  const input = $(`file-${which}`);
  input.addEventListener('change', () => takeFile(which, input.files[0]));
  const zone = $(`drop-${which}`);
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    takeFile(which, event.dataTransfer.files[0]);
  });
}
$('builtin').addEventListener('click', useBuiltIn);
// The size, the fitting and transparency change the pictures themselves.
for (const id of ['size', 'fit', 'pad-colour', 'keep-alpha'])
  $(id).addEventListener('change', () => {
    const failed = rebuild();
    if (failed) notePictures(failed, true);
  });

// ---- settings -------------------------------------------------------------

function settingsChanged() {
  for (const id of ['rect-x', 'rect-y', 'rect-w', 'rect-h']) $(id).disabled = !$('use-rect').checked;
  state.transition?.setOptions(options());
  try {
    state.drawn?.setOptions(options());
  } catch (error) {
    // Settings the WebGL2 drawer does not draw: the module's frames instead.
    dropGlPreview(`Preview drawn by WebAssembly: ${error.message}`);
  }
  updateFrames();
}
for (const id of ['style', 'reverse', 'mirror', 'easing', 'use-rect', 'rect-x', 'rect-y', 'rect-w', 'rect-h'])
  $(id).addEventListener('change', settingsChanged);
for (const id of ['duration', 'fps']) $(id).addEventListener('change', () => {
  updateFrames();
  videoFormats(state.width, state.height, fps()).then(updateVideoButtons);
});
$('position').addEventListener('input', () => {
  setPlaying(false);
  state.frame = Number($('position').value);
  draw();
});
$('play').addEventListener('click', () => setPlaying(!state.playing));

document.addEventListener('keydown', (event) => {
  // Form controls keep their own keys (Space ticks a box, arrows move a slider).
  if (event.target.closest?.('input, select, textarea, button') || event.altKey || event.ctrlKey || event.metaKey) return;
  if (state.exporting) return;
  if (event.key === ' ') {
    event.preventDefault();
    setPlaying(!state.playing);
  } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
    event.preventDefault();
    setPlaying(false);
    state.frame = Math.min(Math.max(state.frame + (event.key === 'ArrowLeft' ? -1 : 1), 0), frameCount() - 1);
    draw();
  }
});

// ---- exports --------------------------------------------------------------

let formats = { webm: null, mp4: null };

function updateVideoButtons(found) {
  formats = found;
  for (const kind of ['webm', 'mp4']) {
    const button = $(`export-${kind}`);
    button.disabled = state.exporting !== null || !found[kind];
    button.title = found[kind] ? `${found[kind].label}` : found.why[kind];
  }
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Every frame of the transition, in order, on a canvas of its own.
function frames() {
  const n = frameCount();
  const transition = state.transition;
  return {
    count: n,
    width: state.width,
    height: state.height,
    fps: fps(),
    // Frames with transparency kept: the PNGs carry it exactly.
    alpha: $('keep-alpha').checked,
    at: (index) => transition.frame(framePosition(index, n)),
  };
}

function baseName() {
  const mirror = $('mirror').value === 'none' ? '' : `-mirror-${$('mirror').value}`;
  const easing = $('easing').value === 'linear' ? '' : `-ease-${$('easing').value}`;
  const fit = $('fit').value === 'contain' ? '-contain' : '';
  const alpha = $('keep-alpha').checked ? '-alpha' : '';
  return `quadroll-${$('style').value}${$('reverse').checked ? '-reverse' : ''}${mirror}${easing}${fit}${alpha}`;
}

// `opaque`: a format that carries no transparency, said when it is kept.
async function runExport(what, work, opaque = false) {
  if (state.exporting) return;
  setPlaying(false);
  const controller = new AbortController();
  state.exporting = controller;
  // While saving, the frames must not change under the export.
  const controls = [...document.querySelectorAll('main input, main select, main button')];
  const wasDisabled = new Map(controls.map((c) => [c, c.disabled]));
  for (const c of controls) c.disabled = c.id !== 'export-cancel';
  const bar = $('export-progress');
  bar.value = 0;
  setStatus(`Saving ${what}…`);
  const started = performance.now();
  try {
    const { blob, name } = await work((done) => (bar.value = done), controller.signal);
    bar.value = 1;
    download(blob, name);
    const seconds = ((performance.now() - started) / 1000).toFixed(1);
    const dropped = opaque && $('keep-alpha').checked ? ' It is opaque: the frames\' colours without their transparency.' : '';
    setStatus(`Saved ${name} (${(blob.size / 1024).toFixed(0)} KB) in ${seconds} s.${dropped}`);
  } catch (error) {
    if (controller.signal.aborted) setStatus(`Saving ${what} cancelled.`);
    else if (error instanceof ExportTooLarge) setStatus(`Not saved: ${error.message}`);
    else setStatus(`Saving ${what} failed: ${error.message}`);
  } finally {
    state.exporting = null;
    for (const c of controls) c.disabled = c.id === 'export-cancel' || wasDisabled.get(c);
    updateVideoButtons(formats);
    draw();
  }
}

$('export-cancel').addEventListener('click', () => state.exporting?.abort());
$('export-webm').addEventListener('click', () =>
  runExport('WebM', (progress, signal) => exportVideo(frames(), formats.webm, `${baseName()}.webm`, progress, signal)),
);
$('export-mp4').addEventListener('click', () =>
  runExport('MP4', (progress, signal) => exportVideo(frames(), formats.mp4, `${baseName()}.mp4`, progress, signal), true),
);
$('export-gif').addEventListener('click', () =>
  runExport('GIF', (progress, signal) => exportGif(frames(), `${baseName()}.gif`, progress, signal), true),
);
$('export-zip').addEventListener('click', () =>
  runExport('the PNG frames', (progress, signal) => exportZip(frames(), `${baseName()}-frames.zip`, progress, signal)),
);
$('export-png').addEventListener('click', () =>
  runExport('this frame', async () => {
    // The module's frame, also where the preview is drawn by WebGL2.
    const position = framePosition(state.frame, frameCount());
    putFrame(position);
    const name = `${baseName()}-${String(state.frame).padStart(4, '0')}.png`;
    if (!$('keep-alpha').checked) return { blob: await exportPng(view), name };
    const frame = state.transition.frame(position);
    return { blob: rgbaPng(frame.data, frame.width, frame.height), name };
  }),
);

// ---- scripting interface ----------------------------------------------------

// For tests and for people who drive the page from the console: pictures
// given as raw RGBA bytes reach the module without any picture decoding.
window.quadrollPage = {
  setRawPictures(width, height, fromBytes, toBytes) {
    const picture = (bytes) => {
      const data = new ImageData(new Uint8ClampedArray(bytes), width, height);
      return { picture: data, alpha: hasTransparency(data.data), exact: true };
    };
    state.sources = { from: picture(fromBytes), to: picture(toBytes) };
    state.names = { from: `raw ${width} × ${height}`, to: `raw ${width} × ${height}` };
    $('size').value = 'first';
    const failed = rebuild();
    if (failed) throw new Error(failed);
  },
  showFrame(index) {
    setPlaying(false);
    state.frame = Math.min(Math.max(index, 0), frameCount() - 1);
    draw();
  },
  get frame() {
    return state.frame;
  },
  get playing() {
    return state.playing;
  },
  get exporting() {
    return state.exporting !== null;
  },
  /** 'webgl' when the preview is drawn by WebGL2, else 'wasm'. */
  get preview() {
    return state.drawn ? 'webgl' : 'wasm';
  },
  get formats() {
    return { webm: formats.webm?.label ?? null, mp4: formats.mp4?.label ?? null, why: formats.why };
  },
  frameCount,
};

{
  const failed = rebuild();
  if (failed) notePictures(failed, true);
}
if (!reducedMotion.matches) setPlaying(true);
