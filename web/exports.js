// exports.js - what the page saves: video through WebCodecs and mediabunny
// (WebM with VP9 or VP8; MP4 with H.264 where the browser encodes it), GIF
// through gifenc, PNG from the canvas (png.js where the frames keep their
// transparency) and a zip of PNG frames through fflate. With transparency
// kept, a WebM carries it (VP8/VP9 alpha); MP4 and GIF are opaque: they
// take the frames' colours and not their alpha. Each export takes the transition's frames in order, reports how
// far it is (0 .. 1) and stops when its signal is aborted.
//
// A frame from the transition is a view into the module's memory at an
// offset, valid until the next frame: every encoder is handed either a
// copy of it or an ImageData over exactly its bytes.
//
// Every file is held in memory until saved: from the bytes of the frames
// so far each export projects the whole file, and stops at once with the
// reason and the frames that would fit when it passes EXPORT_MEMORY.
import {
  BufferTarget,
  Mp4OutputFormat,
  Output,
  QUALITY_HIGH,
  VideoSample,
  VideoSampleSource,
  WebMOutputFormat,
  canEncodeVideo,
} from './vendor/mediabunny.mjs';
import { GIFEncoder, applyPalette, quantize } from './vendor/gifenc.mjs';
import { Zip, ZipPassThrough } from './vendor/fflate.mjs';
import { rgbaPng } from './png.js';
import { i420Bytes, limitedBt709, rgbaToI420 } from './yuv.js';

const videoChoices = {
  webm: [
    { codec: 'vp9', label: 'WebM, VP9' },
    { codec: 'vp8', label: 'WebM, VP8' },
  ],
  mp4: [{ codec: 'avc', label: 'MP4, H.264' }],
};

/** For each container, the first codec this browser encodes at this size, and why not where none. */
export async function videoFormats(width, height, frameRate) {
  const found = { webm: null, mp4: null, why: {} };
  if (typeof VideoEncoder === 'undefined') {
    found.why.webm = found.why.mp4 = 'This browser has no WebCodecs video encoder.';
    return found;
  }
  for (const kind of ['webm', 'mp4']) {
    for (const choice of videoChoices[kind]) {
      if (await canEncodeVideo(choice.codec, { width, height, bitrate: QUALITY_HIGH, frameRate })) {
        found[kind] = { ...choice, kind };
        break;
      }
    }
    if (!found[kind])
      found.why[kind] =
        kind === 'mp4'
          ? `This browser cannot encode H.264 at ${width} × ${height}${width % 2 || height % 2 ? ' (it needs even sides)' : ''}.`
          : `This browser cannot encode VP9 or VP8 at ${width} × ${height}.`;
  }
  return found;
}

function frameCanvas(frames) {
  const canvas = new OffscreenCanvas(frames.width, frames.height);
  const context = canvas.getContext('2d');
  return {
    canvas,
    draw(index) {
      const frame = frames.at(index);
      context.putImageData(new ImageData(frame.data, frame.width, frame.height), 0, 0);
    },
  };
}

/** The most bytes an export file may hold before it is saved. */
export const EXPORT_MEMORY = 1024 ** 3;

export class ExportTooLarge extends Error {}

const sizeText = (bytes) => (bytes >= 1024 ** 3 ? `${(bytes / 1024 ** 3).toFixed(1)} GB` : `${Math.ceil(bytes / 1024 ** 2)} MB`);

// After `done` of `frames.count` frames came to `bytes`: refused when the
// whole, at that rate, would pass EXPORT_MEMORY, with what would fit.
function checkProjection(frames, done, bytes, what) {
  const projected = (bytes / done) * frames.count;
  if (projected <= EXPORT_MEMORY) return;
  const fit = Math.max(1, Math.floor((EXPORT_MEMORY / bytes) * done));
  throw new ExportTooLarge(
    `${what} of ${frames.count} frames at ${frames.width} × ${frames.height} would come to about ${sizeText(projected)}, ` +
      `more than the ${sizeText(EXPORT_MEMORY)} this page holds until it saves. About ${fit} frames fit ` +
      `(${(fit / frames.fps).toFixed(1)} s at ${frames.fps} frames a second): choose a shorter duration, fewer frames per second or a smaller size.`,
  );
}

function checkAborted(signal) {
  if (signal.aborted) throw new DOMException('cancelled', 'AbortError');
}

// Lets the page repaint its progress bar between frames.
const breathe = () => new Promise((resolve) => setTimeout(resolve, 0));

// Video frames go to the encoder as 4:2:0 pictures made here, in limited
// range with BT.709 tags as quadroll render writes them; a canvas handed
// to the encoder would be converted by the browser, in full range.
export async function exportVideo(frames, format, name, progress, signal) {
  if (!format) throw new Error('this browser cannot encode that video');
  const target = new BufferTarget();
  const output = new Output({
    format: format.kind === 'mp4' ? new Mp4OutputFormat({ fastStart: 'in-memory' }) : new WebMOutputFormat(),
    target,
  });
  let packets = 0;
  let encoded = 0;
  // WebM carries alpha as a second VP8/VP9 stream beside the colour one
  // (mediabunny splits each I420A frame); MP4 here has none.
  const alpha = Boolean(frames.alpha) && format.kind === 'webm';
  const source = new VideoSampleSource({
    codec: format.codec,
    bitrate: QUALITY_HIGH,
    keyFrameInterval: 1,
    alpha: alpha ? 'keep' : 'discard',
    onEncodedPacket: (packet) => {
      packets++;
      // A WebM's alpha comes as the packet's side data: the file holds both.
      encoded += packet.data.byteLength + (packet.sideData?.alpha?.byteLength ?? 0);
    },
  });
  output.addVideoTrack(source, { frameRate: frames.fps });
  await output.start();
  const { width, height } = frames;
  const planes = new Uint8Array(i420Bytes(width, height, alpha));
  try {
    for (let i = 0; i < frames.count; i++) {
      checkAborted(signal);
      rgbaToI420(frames.at(i).data, width, height, planes, alpha);
      const sample = new VideoSample(planes, {
        format: alpha ? 'I420A' : 'I420',
        codedWidth: width,
        codedHeight: height,
        timestamp: i / frames.fps,
        duration: 1 / frames.fps,
        colorSpace: limitedBt709,
      });
      try {
        await source.add(sample);
      } finally {
        sample.close();
      }
      // The encoder may lag: the projection counts the packets it gave.
      if (packets > 0) checkProjection(frames, packets, encoded, 'A video');
      progress((i + 1) / (frames.count + 1));
    }
    await output.finalize();
  } catch (error) {
    await output.cancel();
    throw error;
  }
  return { blob: new Blob([target.buffer], { type: output.format.mimeType }), name };
}

export async function exportGif(frames, name, progress, signal) {
  const gif = GIFEncoder();
  // GIF delays are in hundredths of a second.
  const delay = Math.max(2, Math.round(100 / frames.fps)) * 10;
  const { width, height } = frames;
  // gifenc reads a picture's whole buffer from byte 0, so it gets a copy.
  const data = new Uint8ClampedArray(4 * width * height);
  for (let i = 0; i < frames.count; i++) {
    checkAborted(signal);
    data.set(frames.at(i).data);
    // 4-bit bins: the palette in a few milliseconds even for noisy photos;
    // each pixel still takes its nearest palette colour.
    const palette = quantize(data, 256, { format: 'rgb444' });
    gif.writeFrame(applyPalette(data, palette), width, height, { palette, delay, repeat: 0 });
    checkProjection(frames, i + 1, gif.bytesView().length, 'A GIF');
    progress((i + 1) / (frames.count + 1));
    await breathe();
  }
  gif.finish();
  return { blob: new Blob([gif.bytes()], { type: 'image/gif' }), name };
}

export async function exportPng(canvas) {
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the canvas gave no PNG'))), 'image/png'),
  );
}

export async function exportZip(frames, name, progress, signal) {
  const { canvas, draw } = frameCanvas(frames);
  const parts = [];
  let bytes = 0;
  let failed = null;
  const zip = new Zip((error, chunk) => {
    if (error) failed = error;
    else {
      parts.push(chunk);
      bytes += chunk.length;
    }
  });
  const digits = Math.max(4, String(frames.count - 1).length);
  for (let i = 0; i < frames.count; i++) {
    checkAborted(signal);
    // A canvas keeps a half-transparent pixel only approximately: frames
    // with transparency are written by png.js, opaque ones by the browser.
    let png;
    if (frames.alpha) {
      const frame = frames.at(i);
      png = rgbaPng(frame.data, frame.width, frame.height);
    } else {
      draw(i);
      png = await canvas.convertToBlob({ type: 'image/png' });
    }
    // PNG is compressed already: stored, not deflated again, and the zip
    // is written as it goes, a part a frame.
    const file = new ZipPassThrough(`frame_${String(i).padStart(digits, '0')}.png`);
    zip.add(file);
    file.push(new Uint8Array(await png.arrayBuffer()), true);
    if (failed) throw failed;
    checkProjection(frames, i + 1, bytes, 'A zip');
    progress((i + 1) / (frames.count + 1));
  }
  zip.end();
  if (failed) throw failed;
  return { blob: new Blob(parts, { type: 'application/zip' }), name };
}
