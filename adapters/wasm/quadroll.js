// quadroll.js - the four-piece roll as an ES module for browsers and node,
// drawn by quadroll.wasm (the plug-in module's own sources for WebAssembly).
//
// Pictures are ImageData-like: { width, height, data } with data holding
// 4 * width * height RGBA bytes, the top line first. The module draws on
// them in place (no conversion) and takes the three colour bytes alike;
// the frame's alpha is 255 inside the rectangle (with keepAlpha, the alpha
// of the pixel shown), and outside it the frame is the first picture,
// alpha included.
// Progress runs from 0 (the first picture) to 1 (the second) and reaches
// the module as a 32-bit float, as the editor hands it; with an easing
// curve (easing.js) the frame is drawn at the eased position. A rectangle is
// { x, y, width, height } counted from the top-left corner in pixels, as
// quadroll render --rect takes it; outside it a frame shows the first
// picture. Bad arguments throw TypeError or RangeError (progress outside
// 0 … 1 or NaN too, so an animation driven by elapsed time cannot flash back
// to the first picture at its end); a refused call holds no module memory.
// The module itself never fails.
//
// The module is loaded once, when this file is imported (top-level await):
// from the file beside it in node, by fetch in a browser.

import { easedProgress, easedFrameProgress, EASINGS } from './easing.js';

export { easedProgress, easedFrameProgress, EASINGS };

/**
 * The mirrorings (render/mirror.h): the frame is the mirror, inside the
 * rectangle, of the roll of the mirrored pictures, so it starts from
 * another corner. With keepAlpha each pixel keeps the alpha of the source
 * pixel it shows (straight alpha) instead of 255.
 */
export const MIRRORS = Object.freeze(['none', 'horizontal', 'vertical', 'both']);

const wasmUrl = new URL('./quadroll.wasm', import.meta.url);

async function wasmBytes() {
  if (wasmUrl.protocol === 'file:' && typeof process !== 'undefined' && process.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`quadroll: cannot load ${wasmUrl}: ${response.status}`);
  return response.arrayBuffer();
}

const { instance } = await WebAssembly.instantiate(await wasmBytes(), {});
const wasm = instance.exports;
// A WASI reactor: this sets up the C runtime before the first call.
wasm._initialize?.();

// The request's bits and the picture limits, written from the C++ at build
// time (constants.js: host/quadroll_plugin.h, common/picture_limits.h).
import { EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL, EFFECT_OPTION_REVERSE, MAX_SIDE, MAX_PIXELS } from './constants.js';

/** The largest pictures taken, as quadroll render takes them. */
export { MAX_SIDE, MAX_PIXELS };

function checkSize(width, height, what) {
  if (!Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1)
    throw new RangeError(`quadroll: ${what} is ${width}x${height}; sides must be whole numbers of at least 1`);
  if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS)
    throw new RangeError(`quadroll: ${what} is ${width}x${height}; at most ${MAX_SIDE} a side and 64 Mpixels`);
}

function checkPicture(picture, what) {
  if (picture === null || typeof picture !== 'object' || !('data' in picture))
    throw new TypeError(`quadroll: ${what} must be ImageData-like: { width, height, data }`);
  checkSize(picture.width, picture.height, what);
  const { data } = picture;
  if (!ArrayBuffer.isView(data) || data.BYTES_PER_ELEMENT !== 1 || data.length < 4 * picture.width * picture.height)
    throw new TypeError(`quadroll: ${what}.data must hold 4 * width * height RGBA bytes`);
}

/** The part of the picture that rolls: the whole picture, or a checked `rect`. */
function rectangleOf(rect, width, height) {
  if (rect === undefined || rect === null) return { x: 0, y: 0, width, height };
  const { x, y } = rect;
  const w = rect.width, h = rect.height;
  if (![x, y, w, h].every(Number.isInteger))
    throw new TypeError('quadroll: rect needs whole numbers x, y, width, height');
  if (w < 1 || h < 1) throw new RangeError(`quadroll: rect ${x},${y},${w},${h} is empty`);
  if (x < 0 || y < 0 || x + w > width || y + h > height)
    throw new RangeError(`quadroll: rect ${x},${y},${w},${h} reaches outside the ${width}x${height} picture`);
  return { x, y, width: w, height: h };
}

function flagsOf(style) {
  if (style === undefined || style === 'horizontal') return EFFECT_FLAG_HORIZONTAL;
  if (style === 'vertical') return EFFECT_FLAG_VERTICAL;
  throw new RangeError(`quadroll: style ${JSON.stringify(style)} is neither "horizontal" nor "vertical"`);
}

// The module's pointers are unsigned 32-bit: memory past 2 GiB must not read
// as a negative offset.
function checkProgress(progress) {
  if (typeof progress !== 'number') throw new TypeError('quadroll: progress must be a number from 0 to 1');
  if (!(progress >= 0 && progress <= 1)) throw new RangeError(`quadroll: progress ${progress} is outside 0 … 1`);
}

function alloc(bytes) {
  const at = wasm.quadroll_alloc(bytes) >>> 0;
  if (at === 0) throw new RangeError(`quadroll: cannot allocate ${bytes} bytes of WebAssembly memory`);
  return at;
}

// Views are made afresh for each use: memory growth replaces the buffer.
const bytesAt = (at, length) => new Uint8Array(wasm.memory.buffer, at, length);

/**
 * A transition between two pictures of one size, kept in the module's
 * memory so that a frame costs one module call, drawn straight on RGBA.
 * frame() returns a view that the next frame() or dispose() overwrites.
 */
export class Transition {
  constructor(from, to, options = {}) {
    checkPicture(from, 'from');
    checkPicture(to, 'to');
    if (from.width !== to.width || from.height !== to.height)
      throw new RangeError(`quadroll: from is ${from.width}x${from.height} but to is ${to.width}x${to.height}`);
    this.width = from.width;
    this.height = from.height;
    this.bytes = 4 * this.width * this.height;
    this.blocks = [];
    try {
      for (const name of ['from', 'to', 'out']) {
        this[name] = alloc(this.bytes);
        this.blocks.push(this[name]);
      }
      this.setPicture('from', from);
      this.setPicture('to', to);
      this.setOptions(options);
    } catch (error) {
      // A refused option must not keep three frames of module memory.
      this.dispose();
      throw error;
    }
  }

  /** Replaces one of the two pictures ('from' or 'to') with another of the same size. */
  setPicture(which, picture) {
    if (which !== 'from' && which !== 'to')
      throw new RangeError(`quadroll: setPicture takes 'from' or 'to', not ${JSON.stringify(which)}`);
    this.checkLive();
    checkPicture(picture, which);
    if (picture.width !== this.width || picture.height !== this.height)
      throw new RangeError(`quadroll: ${which} must be ${this.width}x${this.height}`);
    bytesAt(which === 'from' ? this.from : this.to, this.bytes).set(picture.data.subarray(0, this.bytes));
    if (which === 'from') this.underneath = false;
  }

  /**
   * style 'horizontal' | 'vertical', reverse, rect (see the file's head),
   * easing (easing.js), mirror and keepAlpha (MIRRORS).
   */
  setOptions({ style, reverse = false, rect, easing = 'linear', mirror = 'none', keepAlpha = false } = {}) {
    // Checked whole before any is taken: a refused call changes nothing.
    const flags = flagsOf(style);
    const checkedRect = rectangleOf(rect, this.width, this.height);
    if (!EASINGS.includes(easing))
      throw new RangeError(`quadroll: easing must be one of ${EASINGS.join(', ')}, not ${easing}`);
    if (!MIRRORS.includes(mirror))
      throw new RangeError(`quadroll: mirror must be one of ${MIRRORS.join(', ')}, not ${mirror}`);
    this.easing = easing;
    this.mirror = MIRRORS.indexOf(mirror);
    this.keepAlpha = Boolean(keepAlpha);
    this.flags = flags;
    this.options = reverse ? EFFECT_OPTION_REVERSE : 0;
    this.rect = checkedRect;
    this.underneath = false;
  }

  /** The frame at `progress`, RGBA, as a view valid until the next call. */
  frame(progress) {
    checkProgress(progress);
    this.checkLive();
    // Outside the rectangle the output shows the first picture, as the
    // editor's buffer does; inside it the module writes every pixel.
    if (!this.underneath) {
      bytesAt(this.out, this.bytes).set(bytesAt(this.from, this.bytes));
      this.underneath = true;
    }
    const r = this.rect;
    // Linear hands progress over as it always has; a curve draws the frame
    // at the eased position.
    const drawn = this.easing === 'linear' ? progress : easedProgress(this.easing, progress);
    if (this.mirror === 0 && !this.keepAlpha)
      wasm.quadroll_render_rgba(this.out, this.from, this.to, this.width, this.height, this.flags, this.options,
        drawn, r.x, r.y, r.width, r.height);
    else
      wasm.quadroll_render_rgba_options(this.out, this.from, this.to, this.width, this.height, this.flags,
        this.options, drawn, r.x, r.y, r.width, r.height, this.mirror, this.keepAlpha ? 1 : 0);
    return {
      width: this.width,
      height: this.height,
      data: new Uint8ClampedArray(wasm.memory.buffer, this.out, this.bytes),
    };
  }

  checkLive() {
    if (this.blocks.length === 0) throw new Error('quadroll: this Transition has been disposed');
  }

  /** Gives the module's memory back; the transition cannot be used after. */
  dispose() {
    for (const at of this.blocks) wasm.quadroll_free(at);
    this.blocks = [];
  }
}

function imageData(data, width, height) {
  return typeof ImageData === 'function' ? new ImageData(data, width, height) : { width, height, data };
}

/**
 * One frame of the roll from `from` to `to` (same size) at `progress`:
 * a new ImageData where the platform has it, else { width, height, data }.
 */
export function renderFrame(from, to, progress, options = {}) {
  checkProgress(progress);
  const transition = new Transition(from, to, options);
  try {
    const frame = transition.frame(progress);
    return imageData(new Uint8ClampedArray(frame.data), frame.width, frame.height);
  } finally {
    transition.dispose();
  }
}

/**
 * The frame at `progress` of a width x height rectangle as the module
 * decides it, for drawers that fetch every pixel themselves (webgl.js):
 * `header`, 18 numbers (adapters/wasm/line_plan_exports.h: the base and
 * revealed pictures, the revealed areas, the moving quarter, whether its
 * lines are columns, how many), and `table`, 4 bytes a line of the quarter
 * (source line low and high byte, darkening, 255 for `to`). In the
 * rectangle's buffer rows: row 0 at the bottom. Holds no module memory.
 */
export function planFrameLines(width, height, progress, { style, reverse = false } = {}) {
  checkSize(width, height, 'the rectangle');
  checkProgress(progress);
  const flags = flagsOf(style);
  const capacity = wasm.quadroll_line_capacity(width, height);
  const header = alloc(18 * 4);
  try {
    const table = alloc(4 * capacity);
    try {
      wasm.quadroll_plan_lines(width, height, flags, reverse ? EFFECT_OPTION_REVERSE : 0, progress, header, table);
      return {
        header: new Int32Array(wasm.memory.buffer.slice(header, header + 18 * 4)),
        table: new Uint8Array(wasm.memory.buffer.slice(table, table + 4 * capacity)),
        capacity,
      };
    } finally {
      wasm.quadroll_free(table);
    }
  } finally {
    wasm.quadroll_free(header);
  }
}

/**
 * Bytes of module memory held now by live Transitions (and by nothing else
 * between calls): 0 once every Transition is disposed. For finding leaks.
 */
export function moduleBytesInUse() {
  return wasm.quadroll_bytes_in_use() >>> 0;
}

export const FITS = Object.freeze(['cover', 'contain']);

/**
 * `picture` fitted to width x height as quadroll render fits it, the same
 * bytes (adapters/wasm/fit_exports.h): 'cover' scales it to cover the size
 * and crops the overflow evenly; 'contain' scales it to fit inside and
 * pads the rest with `pad` ([r, g, b], black by default), transparent when
 * `transparentPad`. `pictureAlpha` keeps the picture's alpha (scaled with
 * it, as the CLI scales a PNG with alpha); without it the picture is opaque.
 * A picture of that size already is taken as it is. A new ImageData where
 * the platform has it, else { width, height, data }.
 */
export function fitPicture(picture, width, height, { fit = 'cover', pad = [0, 0, 0], pictureAlpha = false, transparentPad = false } = {}) {
  checkPicture(picture, 'the picture');
  checkSize(width, height, 'the fitted size');
  if (!FITS.includes(fit)) throw new RangeError(`quadroll: fit must be one of ${FITS.join(', ')}, not ${fit}`);
  if (!Array.isArray(pad) || pad.length !== 3 || !pad.every((c) => Number.isInteger(c) && c >= 0 && c <= 255))
    throw new TypeError('quadroll: pad must be [r, g, b], whole numbers from 0 to 255');
  const inBytes = 4 * picture.width * picture.height;
  const outBytes = 4 * width * height;
  const input = alloc(inBytes);
  try {
    const output = alloc(outBytes);
    try {
      bytesAt(input, inBytes).set(picture.data.subarray(0, inBytes));
      const flags = (fit === 'contain' ? 1 : 0) | (pictureAlpha ? 2 : 0) | (transparentPad ? 4 : 0);
      const rgb = (pad[0] << 16) | (pad[1] << 8) | pad[2];
      if (wasm.quadroll_fit_rgba(input, picture.width, picture.height, output, width, height, flags, rgb) !== 1)
        throw new RangeError(`quadroll: cannot fit a ${picture.width}x${picture.height} picture to ${width}x${height}: no memory for the scaler`);
      return imageData(new Uint8ClampedArray(bytesAt(output, outBytes)), width, height);
    } finally {
      wasm.quadroll_free(output);
    }
  } finally {
    wasm.quadroll_free(input);
  }
}

/**
 * Where fitPicture puts a width x height picture fitted to outWidth x
 * outHeight: for 'contain' its place in the output, for 'cover' the part
 * of the picture kept; { x, y, width, height }. Holds no module memory.
 */
export function fitBox(width, height, outWidth, outHeight, fit = 'cover') {
  checkSize(width, height, 'the picture');
  checkSize(outWidth, outHeight, 'the fitted size');
  if (!FITS.includes(fit)) throw new RangeError(`quadroll: fit must be one of ${FITS.join(', ')}, not ${fit}`);
  const at = alloc(16);
  try {
    wasm.quadroll_fit_box(width, height, outWidth, outHeight, fit === 'contain' ? 1 : 0, at);
    const [x, y, w, h] = new Int32Array(wasm.memory.buffer, at, 4);
    return { x, y, width: w, height: h };
  } finally {
    wasm.quadroll_free(at);
  }
}

/** One of quadroll demo's two built-in pictures ('from' or 'to'), at least 16x16. */
export function demoPicture(which, width, height) {
  checkSize(width, height, 'a demo picture');
  if (width < 16 || height < 16) throw new RangeError('quadroll: demo pictures are at least 16x16');
  const bytes = 4 * width * height;
  const at = alloc(bytes);
  try {
    wasm.quadroll_demo_picture(which === 'to' ? 1 : 0, width, height, at);
    return imageData(new Uint8ClampedArray(bytesAt(at, bytes)), width, height);
  } finally {
    wasm.quadroll_free(at);
  }
}
