// fit.js - the part of a picture that quadroll render keeps when it fits
// it to another size (CoverCrop in common/cover_crop.cpp): the
// largest centred part with the target's aspect, at least one pixel a side.
// Integer arithmetic as there; sides up to 16384 keep it exact in doubles.
export function coverCrop(width, height, targetWidth, targetHeight) {
  let cropW = width;
  let cropH = height;
  if (width * targetHeight > height * targetWidth)
    cropW = Math.trunc((height * targetWidth + Math.trunc(targetHeight / 2)) / targetHeight);
  else cropH = Math.trunc((width * targetHeight + Math.trunc(targetWidth / 2)) / targetWidth);
  cropW = Math.max(cropW, 1);
  cropH = Math.max(cropH, 1);
  return { x: Math.trunc((width - cropW) / 2), y: Math.trunc((height - cropH) / 2), width: cropW, height: cropH };
}
