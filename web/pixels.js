// pixels.js - a decoded picture's RGBA bytes as the file holds them. A 2D
// canvas stores its pixels premultiplied by alpha, so a half-transparent
// pixel's colour would not come back exactly: pictures are read through
// a WebGL2 texture (no premultiplying, no colour conversion) and
// readPixels instead. Where the browser has no WebGL2, or the picture is
// larger than its textures, the 2D canvas is the fallback, exact for
// opaque pixels only (`exact` says which was used).
let gl = null;

function context() {
  if (gl === null) {
    gl = new OffscreenCanvas(1, 1).getContext('webgl2', { premultipliedAlpha: false, antialias: false }) ?? false;
  }
  return gl || null;
}

function throughWebGl(bitmap) {
  const g = context();
  if (!g) return null;
  const limit = g.getParameter(g.MAX_TEXTURE_SIZE);
  if (bitmap.width > limit || bitmap.height > limit) return null;
  const texture = g.createTexture();
  const framebuffer = g.createFramebuffer();
  try {
    g.bindTexture(g.TEXTURE_2D, texture);
    g.pixelStorei(g.UNPACK_FLIP_Y_WEBGL, false);
    g.pixelStorei(g.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    g.pixelStorei(g.UNPACK_COLORSPACE_CONVERSION_WEBGL, g.NONE);
    g.texImage2D(g.TEXTURE_2D, 0, g.RGBA8, g.RGBA, g.UNSIGNED_BYTE, bitmap);
    g.bindFramebuffer(g.FRAMEBUFFER, framebuffer);
    g.framebufferTexture2D(g.FRAMEBUFFER, g.COLOR_ATTACHMENT0, g.TEXTURE_2D, texture, 0);
    if (g.checkFramebufferStatus(g.FRAMEBUFFER) !== g.FRAMEBUFFER_COMPLETE) return null;
    const data = new Uint8ClampedArray(4 * bitmap.width * bitmap.height);
    // The texture's row 0 is the picture's top line, and readPixels starts there.
    g.readPixels(0, 0, bitmap.width, bitmap.height, g.RGBA, g.UNSIGNED_BYTE, data);
    if (g.getError() !== g.NO_ERROR) return null;
    return new ImageData(data, bitmap.width, bitmap.height);
  } finally {
    g.bindFramebuffer(g.FRAMEBUFFER, null);
    g.deleteFramebuffer(framebuffer);
    g.deleteTexture(texture);
  }
}

/** { picture: ImageData, exact } of an ImageBitmap made with premultiplyAlpha 'none'. */
export function straightPixels(bitmap) {
  const picture = throughWebGl(bitmap);
  if (picture) return { picture, exact: true };
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const c = canvas.getContext('2d', { willReadFrequently: true });
  c.drawImage(bitmap, 0, 0);
  return { picture: c.getImageData(0, 0, bitmap.width, bitmap.height), exact: false };
}

/** Whether any pixel of an RGBA picture is less than opaque. */
export function hasTransparency(data) {
  for (let i = 3; i < data.length; i += 4) if (data[i] !== 255) return true;
  return false;
}
