// Types of quadroll.js: the four-piece roll for browsers and node.

/** RGBA pixels, the top line first, 4 * width * height bytes: ImageData or anything shaped like it. */
export interface Picture {
  readonly width: number;
  readonly height: number;
  readonly data: Uint8ClampedArray | Uint8Array;
}

/** A frame: ImageData where the platform has it (browsers), else this. Alpha is 255 inside the rectangle (with keepAlpha, the alpha of the pixel shown); outside it the frame is `from`. */
export interface Frame {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

/** The part of the picture that rolls, from the top-left corner, in pixels. */
export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface RollOptions {
  /** 'horizontal' (default): the quarters roll sideways; 'vertical': across their rows. */
  style?: 'horizontal' | 'vertical';
  /** Plays the transition backwards with the pictures' roles exchanged. */
  reverse?: boolean;
  /** Only this part rolls; outside it the frame shows `from`. Default: the whole picture. */
  rect?: Rect;
  /**
   * How progress moves: 'linear' (default) draws at `progress`; 'in' at
   * p*p, 'out' at p*(2-p), 'in-out' at (p*p)*(3-2p), computed in doubles
   * and rounded once to a 32-bit float, bit for bit as the plug-in does.
   */
  easing?: Easing;
  /** 'none' (default), 'horizontal', 'vertical' or 'both': the roll mirrored inside the rectangle, so it starts from another corner. */
  mirror?: Mirror;
  /** Each pixel keeps the alpha of the source pixel it shows (straight alpha) instead of 255. */
  keepAlpha?: boolean;
}

export type Mirror = 'none' | 'horizontal' | 'vertical' | 'both';
/** The four mirror names. */
export const MIRRORS: readonly Mirror[];

export type Easing = 'linear' | 'in' | 'out' | 'in-out';
/** The four easing names. */
export const EASINGS: readonly Easing[];
/** The progress drawn at position `t` (0 .. 1, clamped) with `easing`; throws RangeError for an unknown name. */
export function easedProgress(easing: Easing, t: number): number;
/** The eased progress of frame `index` of `count` evenly spaced frames (first 0, last 1). */
export function easedFrameProgress(easing: Easing, index: number, count: number): number;

/** The largest side, and the most pixels, a picture may have. */
export const MAX_SIDE: number;
export const MAX_PIXELS: number;

/**
 * The frame at `progress` (0: `from`, 1: `to`; taken as a 32-bit float) of
 * the roll from `from` to `to`, which must have the same size.
 * Throws TypeError or RangeError for a bad argument: RangeError for a
 * progress outside 0 … 1 or NaN.
 */
export function renderFrame(from: Picture, to: Picture, progress: number, options?: RollOptions): Frame;

/** Many frames of one transition: the pictures stay in the module's memory. */
export class Transition {
  constructor(from: Picture, to: Picture, options?: RollOptions);
  readonly width: number;
  readonly height: number;
  /** Replaces one picture by another of the same size; the next frame shows it. */
  setPicture(which: 'from' | 'to', picture: Picture): void;
  setOptions(options?: RollOptions): void;
  /**
   * The frame at `progress` (0 … 1, else RangeError). Its data is a view
   * into the module's memory at an offset (`data.byteOffset`), which the
   * next call overwrites: copy it (`new Uint8ClampedArray(frame.data)`)
   * before handing it to code that reads `data.buffer` from its start.
   */
  frame(progress: number): Frame;
  /** Frees the module's memory; the transition cannot be used after. */
  dispose(): void;
}

/** A frame as the module decides it: areas and the moving quarter's lines, for drawers that fetch every pixel (quadroll/webgl). */
export interface FrameLines {
  /** 18 numbers: base and revealed picture (0 from, 1 to), revealed areas in use, two areas and the quarter (column, row from the bottom, width, height), rolling, lines are columns, lines in use. */
  header: Int32Array;
  /** 4 bytes a quarter line: source line (low, high byte), darkening, 255 for `to`. */
  table: Uint8Array;
  capacity: number;
}

/** The frame at `progress` of a width x height rectangle as areas and a line table (RangeError outside 0 … 1). */
export function planFrameLines(width: number, height: number, progress: number, options?: Omit<RollOptions, 'rect'>): FrameLines;

/** Bytes of module memory held by live Transitions: 0 once all are disposed. */
export function moduleBytesInUse(): number;

/** One of the two built-in pictures of `quadroll demo`, at least 16x16. */
export function demoPicture(which: 'from' | 'to', width: number, height: number): Frame;

export type Fit = 'cover' | 'contain';

export const FITS: readonly Fit[];

export interface FitOptions {
  /** 'cover' (default): scaled to cover the size, the overflow cropped evenly; 'contain': scaled to fit inside, padded. */
  fit?: Fit;
  /** The padding's colour, [r, g, b] from 0 to 255; black by default. */
  pad?: [number, number, number];
  /** Keep the picture's alpha (scaled with it); without it the picture comes out opaque. */
  pictureAlpha?: boolean;
  /** The padding's alpha 0 instead of 255. */
  transparentPad?: boolean;
}

/** `picture` fitted to width x height as quadroll render --fit fits it, the same bytes. Throws TypeError or RangeError for bad arguments. */
export function fitPicture(picture: Picture, width: number, height: number, options?: FitOptions): Frame;

/** Where fitPicture puts the picture: for 'contain' its place in the output, for 'cover' the part of the picture kept. */
export function fitBox(width: number, height: number, outWidth: number, outHeight: number, fit?: Fit): Rect;
