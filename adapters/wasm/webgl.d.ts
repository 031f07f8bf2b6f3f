// Types of webgl.js (import from 'quadroll/webgl'): the roll drawn by WebGL2.
import type { Picture, RollOptions } from './quadroll.js';

/**
 * A transition drawn by WebGL2 into a caller's context, byte for byte the
 * frames of quadroll's Transition. The bound framebuffer (the canvas's,
 * by default) must be the pictures' size.
 */
export class GlTransition {
  constructor(gl: WebGL2RenderingContext, from: Picture, to: Picture, options?: RollOptions);
  readonly width: number;
  readonly height: number;
  setPicture(which: 'from' | 'to', picture: Picture): void;
  setOptions(options?: RollOptions): void;
  /** Draws the frame at `progress` (0 … 1, else RangeError). */
  draw(progress: number): void;
  /** Frees the textures and the program; the transition cannot be used after. */
  dispose(): void;
}
