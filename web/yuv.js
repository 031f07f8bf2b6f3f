// yuv.js - an RGBA frame as the 4:2:0 pictures quadroll render encodes:
// the BT.709 matrix in limited range (luma 16-235, chroma 16-240), chroma
// the mean of each 2 x 2 block (the last column or line alone where a side
// is odd), planes Y, U, V one after another (WebCodecs' I420), and with
// alpha the frame's alpha bytes as they are after them (I420A). The tags
// that say so go with each frame (`limitedBt709`), so the file's stream
// states what quadroll render's do: bt709 matrix and primaries, the sRGB
// curve, tv range.
export const limitedBt709 = { matrix: 'bt709', primaries: 'bt709', transfer: 'iec61966-2-1', fullRange: false };

const KR = 0.2126;
const KB = 0.0722;
const KG = 1 - KR - KB;
// Luma in 16.16 fixed point: weights scaled by 219/255, 16 and a half added.
const YR = Math.round(KR * (219 / 255) * 65536);
const YG = Math.round(KG * (219 / 255) * 65536);
const YB = Math.round(KB * (219 / 255) * 65536);
const Y0 = 16 * 65536 + 32768;
const CB = 224 / 255 / (2 * (1 - KB));
const CR = 224 / 255 / (2 * (1 - KR));

/** Bytes of an I420 picture of width x height, or of an I420A one. */
export function i420Bytes(width, height, alpha = false) {
  const cw = (width + 1) >> 1;
  const ch = (height + 1) >> 1;
  return width * height + 2 * cw * ch + (alpha ? width * height : 0);
}

/** Writes the RGBA picture `rgba` (width x height) into `out` (i420Bytes long), with `alpha` its alpha plane too. */
export function rgbaToI420(rgba, width, height, out, alpha = false) {
  const cw = (width + 1) >> 1;
  const ch = (height + 1) >> 1;
  const u0 = width * height;
  const v0 = u0 + cw * ch;
  for (let y = 0; y < height; y++) {
    let p = 4 * y * width;
    let o = y * width;
    for (let x = 0; x < width; x++, p += 4) out[o++] = (YR * rgba[p] + YG * rgba[p + 1] + YB * rgba[p + 2] + Y0) >> 16;
  }
  for (let cy = 0; cy < ch; cy++) {
    const y0 = 2 * cy;
    const rows = y0 + 1 < height ? 2 : 1;
    for (let cx = 0; cx < cw; cx++) {
      const x0 = 2 * cx;
      const cols = x0 + 1 < width ? 2 : 1;
      let r = 0;
      let g = 0;
      let b = 0;
      for (let dy = 0; dy < rows; dy++)
        for (let dx = 0; dx < cols; dx++) {
          const p = 4 * ((y0 + dy) * width + x0 + dx);
          r += rgba[p];
          g += rgba[p + 1];
          b += rgba[p + 2];
        }
      const n = rows * cols;
      const luma = (KR * r + KG * g + KB * b) / n;
      out[u0 + cy * cw + cx] = Math.round(128 + CB * (b / n - luma));
      out[v0 + cy * cw + cx] = Math.round(128 + CR * (r / n - luma));
    }
  }
  if (alpha) {
    const a0 = v0 + cw * ch;
    for (let i = 0, p = 3; i < width * height; i++, p += 4) out[a0 + i] = rgba[p];
  }
}
