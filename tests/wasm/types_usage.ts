// types_usage.ts - a user's code against quadroll.d.ts, checked by
// `tsc --noEmit` (test npm.types): what the package promises compiles,
// and the misuses marked @ts-expect-error are refused by the types.
import { EASINGS, FITS, MAX_PIXELS, MAX_SIDE, MIRRORS, Transition, demoPicture, easedProgress, fitBox, fitPicture, moduleBytesInUse, planFrameLines, renderFrame } from 'quadroll';
import type { Easing, Fit, FitOptions, Frame, Mirror, Picture, Rect, RollOptions } from 'quadroll';
import { GlTransition } from 'quadroll/webgl';

const from: Picture = demoPicture('from', 64, 48);
const to: Picture = { width: 64, height: 48, data: new Uint8Array(4 * 64 * 48) };
const rect: Rect = { x: 4, y: 4, width: 32, height: 24 };
const options: RollOptions = { style: 'vertical', reverse: true, rect };

const one: Frame = renderFrame(from, to, 0.5, options);
const corner: Mirror = MIRRORS[3];
const curve: Easing = EASINGS[3];
const eased: number = easedProgress(curve, 0.5);
renderFrame(from, to, eased, { mirror: corner, easing: 'in', keepAlpha: true });
const bytes: Uint8ClampedArray = one.data;

const transition = new Transition(from, to);
transition.setOptions({ style: 'horizontal' });
transition.setOptions();
transition.setPicture('to', from);
const view = transition.frame(0.25);
const kept = new Uint8ClampedArray(view.data);
const size: number = transition.width * transition.height + MAX_SIDE + MAX_PIXELS + moduleBytesInUse();
transition.dispose();

const fit: Fit = FITS[1];
const fitting: FitOptions = { fit, pad: [0, 64, 128], pictureAlpha: true, transparentPad: true };
const padded: Frame = fitPicture(from, 80, 80, fitting);
const place: Rect = fitBox(64, 48, 80, 80, 'contain');
renderFrame(padded, fitPicture(to, place.width + 16, 80), 0.5);

const lines = planFrameLines(64, 48, 0.5, { style: 'vertical' });
const lineCount: number = lines.header[17] + lines.table.length;
declare const gl: WebGL2RenderingContext;
const drawn = new GlTransition(gl, from, to, options);
drawn.draw(0.5);
drawn.dispose();

// @ts-expect-error: the style is one of two words
renderFrame(from, to, 0.5, { style: 'diagonal' });
// @ts-expect-error: progress is a number
renderFrame(from, to, '0.5');
// @ts-expect-error: only the two pictures can be replaced
transition.setPicture('out', from);
// @ts-expect-error: options are checked by name
renderFrame(from, to, 0.5, { angle: 45, reverse: false });
// @ts-expect-error: the demo pictures are 'from' and 'to'
demoPicture('middle', 64, 48);
// @ts-expect-error: a mirror is one of four words
renderFrame(from, to, 0.5, { mirror: 'diagonal' });
// @ts-expect-error: an easing is one of four words
easedProgress('ease-in', 0.5);
// @ts-expect-error: a GlTransition draws with WebGL2, not a 2D context
new GlTransition(new OffscreenCanvas(4, 4).getContext('2d'), from, to);
// @ts-expect-error: a fit is cover or contain
fitPicture(from, 80, 80, { fit: 'stretch' });

export { bytes, kept, size, lineCount };
