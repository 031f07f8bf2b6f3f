// webgl.js - the four-piece roll drawn by WebGL2 into a caller's context:
// every output pixel one texel of either picture, fetched whole
// (texelFetch, no filtering, no colour conversion) and darkened by a whole
// number of 8-bit steps. The module decides each frame's areas and the
// moving quarter's lines (planFrameLines); the shader only gathers, so the
// frames are the module's, byte for byte (checked by readPixels against
// quadroll.js's frames).
//
// The context's drawing buffer (or the framebuffer bound when draw() is
// called) must be the pictures' size. gl_FragCoord counts rows from the
// bottom, as the module counts buffer rows; the pictures are uploaded top
// line first, so a buffer row b is texture row height - 1 - b.
import { MAX_SIDE, planFrameLines } from './quadroll.js';

const vertexSource = `#version 300 es
// One triangle over the whole viewport, from the vertex ids alone.
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
  gl_Position = vec4(p, 0.0, 1.0);
}`;

const fragmentSource = `#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp usampler2D;
uniform sampler2D fromPicture;
uniform sampler2D toPicture;
uniform usampler2D lines;      // one texel a line of the quarter
uniform ivec4 rect;            // column, buffer row, width, height
uniform int pictureHeight;
uniform int baseIsTo;
uniform int revealedIsTo;
uniform int areaCount;
uniform ivec4 area0;           // in the rectangle's buffer rows and columns
uniform ivec4 area1;
uniform int rolling;
uniform ivec4 quarter;
uniform int linesAreColumns;
out vec4 color;

bool inside(ivec4 r, ivec2 p) {
  return p.x >= r.x && p.x < r.x + r.z && p.y >= r.y && p.y < r.y + r.w;
}

vec4 fetch(int useTo, ivec2 bufferPixel) {
  ivec2 at = ivec2(bufferPixel.x, pictureHeight - 1 - bufferPixel.y);
  return useTo == 1 ? texelFetch(toPicture, at, 0) : texelFetch(fromPicture, at, 0);
}

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 local = p - rect.xy;
  // Outside the rectangle the frame is the first picture, alpha included.
  if (!inside(ivec4(0, 0, rect.zw), local)) {
    color = fetch(0, p);
    return;
  }
  int useTo = baseIsTo;
  ivec2 source = local;
  float darken = 0.0;
  if (rolling == 1 && inside(quarter, local)) {
    uvec4 e = texelFetch(lines, ivec2(linesAreColumns == 1 ? local.x - quarter.x : local.y - quarter.y, 0), 0);
    int line = int(e.r) + 256 * int(e.g);
    darken = float(e.b);
    useTo = e.a > 127u ? 1 : 0;
    if (linesAreColumns == 1) source.x = quarter.x + line;
    else source.y = quarter.y + line;
  } else if ((areaCount > 0 && inside(area0, local)) || (areaCount > 1 && inside(area1, local))) {
    useTo = revealedIsTo;
  }
  vec4 c = fetch(useTo, source + rect.xy);
  color = vec4(max(c.rgb - darken / 255.0, vec3(0.0)), 1.0);
}`;

function compile(gl, type, source) {
  const shader = gl.createShader(type);
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
    const log = gl.getShaderInfoLog(shader);
    gl.deleteShader(shader);
    throw new Error(`quadroll: the WebGL2 shader did not compile: ${log}`);
  }
  return shader;
}

function checkPicture(picture, what, width, height) {
  if (picture === null || typeof picture !== 'object' || !ArrayBuffer.isView(picture.data) || picture.data.BYTES_PER_ELEMENT !== 1)
    throw new TypeError(`quadroll: ${what} must be ImageData-like: { width, height, data }`);
  if (picture.width !== width || picture.height !== height || picture.data.length < 4 * width * height)
    throw new RangeError(`quadroll: ${what} must be ${width}x${height} with 4 * width * height RGBA bytes`);
}

/**
 * A transition drawn by WebGL2 into `gl` (a WebGL2RenderingContext): the
 * same pictures, options and frames as quadroll.js's Transition.
 */
export class GlTransition {
  constructor(gl, from, to, options = {}) {
    if (typeof WebGL2RenderingContext === 'undefined' || !(gl instanceof WebGL2RenderingContext))
      throw new TypeError('quadroll: GlTransition needs a WebGL2RenderingContext');
    if (from === null || typeof from !== 'object') throw new TypeError('quadroll: from must be ImageData-like');
    this.gl = gl;
    this.width = from.width;
    this.height = from.height;
    checkPicture(from, 'from', this.width, this.height);
    checkPicture(to, 'to', this.width, this.height);
    const limit = Math.min(gl.getParameter(gl.MAX_TEXTURE_SIZE), MAX_SIDE);
    if (this.width > limit || this.height > limit)
      throw new RangeError(`quadroll: this WebGL2 takes textures of at most ${limit} a side, not ${this.width}x${this.height}`);
    const program = gl.createProgram();
    const shaders = [compile(gl, gl.VERTEX_SHADER, vertexSource), compile(gl, gl.FRAGMENT_SHADER, fragmentSource)];
    for (const shader of shaders) gl.attachShader(program, shader);
    gl.linkProgram(program);
    for (const shader of shaders) gl.deleteShader(shader);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS))
      throw new Error(`quadroll: the WebGL2 program did not link: ${gl.getProgramInfoLog(program)}`);
    this.program = program;
    this.uniforms = {};
    for (const name of ['fromPicture', 'toPicture', 'lines', 'rect', 'pictureHeight', 'baseIsTo', 'revealedIsTo',
      'areaCount', 'area0', 'area1', 'rolling', 'quarter', 'linesAreColumns'])
      this.uniforms[name] = gl.getUniformLocation(program, name);
    this.textures = { from: gl.createTexture(), to: gl.createTexture(), lines: gl.createTexture() };
    this.vertexArray = gl.createVertexArray();
    this.setPicture('from', from);
    this.setPicture('to', to);
    this.setOptions(options);
  }

  bind(texture, unit) {
    const gl = this.gl;
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
  }

  upload(texture, unit, internal, format, width, height, bytes) {
    const gl = this.gl;
    this.bind(texture, unit);
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, internal, width, height, 0, format, gl.UNSIGNED_BYTE, bytes);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  }

  /** Replaces one of the two pictures ('from' or 'to') with another of the same size. */
  setPicture(which, picture) {
    if (which !== 'from' && which !== 'to')
      throw new RangeError(`quadroll: setPicture takes 'from' or 'to', not ${JSON.stringify(which)}`);
    checkPicture(picture, which, this.width, this.height);
    const bytes = new Uint8Array(picture.data.buffer, picture.data.byteOffset, 4 * this.width * this.height);
    this.upload(this.textures[which], which === 'from' ? 0 : 1, this.gl.RGBA8, this.gl.RGBA, this.width, this.height, bytes);
  }

  /**
   * style 'horizontal' | 'vertical', reverse, rect, as quadroll.js's
   * Transition takes them. Its mirror, easing and keepAlpha are not drawn
   * here, so asking for them is refused rather than ignored.
   */
  setOptions({ style, reverse = false, rect, mirror = 'none', easing = 'linear', keepAlpha = false } = {}) {
    if (mirror !== 'none' || easing !== 'linear' || keepAlpha)
      throw new RangeError('quadroll: GlTransition draws no mirror, easing or kept alpha; use Transition for them');
    let r = { x: 0, y: 0, width: this.width, height: this.height };
    if (rect !== undefined && rect !== null) {
      if (![rect.x, rect.y, rect.width, rect.height].every(Number.isInteger))
        throw new TypeError('quadroll: rect needs whole numbers x, y, width, height');
      if (rect.width < 1 || rect.height < 1 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > this.width || rect.y + rect.height > this.height)
        throw new RangeError(`quadroll: rect ${rect.x},${rect.y},${rect.width},${rect.height} is empty or reaches outside the ${this.width}x${this.height} picture`);
      r = rect;
    }
    // Checked by planning one frame before anything is kept.
    const { capacity } = planFrameLines(r.width, r.height, 0, { style, reverse });
    this.options = { style, reverse };
    // The rectangle from the top-left corner, as buffer rows from the bottom.
    this.rect = [r.x, this.height - (r.y + r.height), r.width, r.height];
    this.upload(this.textures.lines, 2, this.gl.RGBA8UI, this.gl.RGBA_INTEGER, Math.max(capacity, 1), 1, null);
  }

  /** Draws the frame at `progress` (0 … 1) over the bound framebuffer's width x height. */
  draw(progress) {
    const gl = this.gl;
    const [, , rw, rh] = this.rect;
    const { header: h, table } = planFrameLines(rw, rh, progress, this.options);
    gl.useProgram(this.program);
    this.bind(this.textures.from, 0);
    this.bind(this.textures.to, 1);
    this.bind(this.textures.lines, 2);
    if (h[17] > 0) {
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, h[17], 1, gl.RGBA_INTEGER, gl.UNSIGNED_BYTE, table.subarray(0, 4 * h[17]));
    }
    const u = this.uniforms;
    gl.uniform1i(u.fromPicture, 0);
    gl.uniform1i(u.toPicture, 1);
    gl.uniform1i(u.lines, 2);
    gl.uniform4i(u.rect, ...this.rect);
    gl.uniform1i(u.pictureHeight, this.height);
    gl.uniform1i(u.baseIsTo, h[0]);
    gl.uniform1i(u.revealedIsTo, h[1]);
    gl.uniform1i(u.areaCount, h[2]);
    gl.uniform4i(u.area0, h[3], h[4], h[5], h[6]);
    gl.uniform4i(u.area1, h[7], h[8], h[9], h[10]);
    gl.uniform1i(u.rolling, h[11]);
    gl.uniform4i(u.quarter, h[12], h[13], h[14], h[15]);
    gl.uniform1i(u.linesAreColumns, h[16]);
    gl.disable(gl.BLEND);
    gl.disable(gl.DITHER);
    gl.viewport(0, 0, this.width, this.height);
    gl.bindVertexArray(this.vertexArray);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindVertexArray(null);
  }

  /** Frees the textures and the program; the transition cannot be used after. */
  dispose() {
    const gl = this.gl;
    for (const texture of Object.values(this.textures)) gl.deleteTexture(texture);
    gl.deleteProgram(this.program);
    gl.deleteVertexArray(this.vertexArray);
    this.textures = {};
  }
}
