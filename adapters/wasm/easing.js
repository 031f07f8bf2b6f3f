// easing.js - how progress moves through a transition: the four easing
// curves, bit for bit those of the plug-in's C++ (render/easing.h).
//
// Position t (0 .. 1; frame i of n is t = i / (n - 1)) is drawn at
//   'linear'  t
//   'in'      t * t
//   'out'     t * (2 - t)
//   'in-out'  (t * t) * (3 - 2 * t)
// computed in binary64 (JavaScript's numbers) in exactly this order and
// rounded once to a 32-bit float (Math.fround), the module's progress.
// A t outside 0 .. 1 is clamped first, NaN counting as 0.

export const EASINGS = Object.freeze(['linear', 'in', 'out', 'in-out']);

export function easedProgress(easing, t) {
  t = t >= 1 ? 1 : (t > 0 ? t : 0);
  switch (easing) {
    case undefined:
    case 'linear': return Math.fround(t);
    case 'in': return Math.fround(t * t);
    case 'out': return Math.fround(t * (2 - t));
    case 'in-out': return Math.fround((t * t) * (3 - 2 * t));
    default: throw new RangeError(`quadroll: easing must be one of ${EASINGS.join(', ')}, not ${easing}`);
  }
}

/** Frame `index` of `count` evenly spaced frames, first 0, last 1, eased. */
export function easedFrameProgress(easing, index, count) {
  if (index <= 0) return 0;
  if (index >= count - 1) return 1;
  return easedProgress(easing, index / (count - 1));
}
