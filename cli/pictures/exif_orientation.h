// exif_orientation.h - a photo shown the way up its camera says.
//
// Cameras and phones store the sensor's rows as they came and write in the
// Exif block (a JPEG's APP1 segment) which way up to show them: tag 0x0112,
// Orientation, 1 to 8. Every viewer and browser applies it, so a portrait
// phone photo stored 4032 x 3024 with Orientation 6 is seen 3024 x 4032;
// read without it, the roll would run over a picture lying on its side.
//
//   ExifOrientation  the tag's value from an APP1 payload ("Exif\0\0" and a
//                    TIFF header, either byte order); 1 (as stored) when
//                    the payload is no Exif block, the tag is missing, or
//                    anything about it is malformed or out of bounds.
//   JpegOrientation  the same from a JPEG file's first bytes: its APP1
//                    segments before the first scan; 1 where there are
//                    none, the bytes are no JPEG, or they end first.
//   Oriented         an opaque picture (a JPEG's) turned and mirrored as
//                    that value says: 2 mirrored left and right, 3 turned
//                    half way, 4 mirrored top and bottom, 5 transposed, 6
//                    turned a quarter clockwise, 7 transposed the other way,
//                    8 turned a quarter anticlockwise (5 to 8 swap the
//                    sides).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/image.h"

namespace quadroll_cli {

int ExifOrientation(const uint8_t* payload, size_t size);
int JpegOrientation(const uint8_t* bytes, size_t size);
quadroll_common::Image Oriented(quadroll_common::Image image, int orientation);

}  // namespace quadroll_cli
