// picture_readers.h - the picture formats the program reads, each decoded
// by code made for files from anywhere.
//
// DecodePicture recognises the format by its signature alone (the name's
// extension is not consulted) and hands the bytes to its reader:
//   PNG   "\x89PNG\r\n\x1a\n"  libpng (Debian's libpng16)
//   JPEG  FF D8 FF             libjpeg-turbo (Debian's libjpeg62-turbo),
//                              baseline, progressive and arithmetic-coded
//   BMP   "BM"                 bmp_reader.cpp: uncompressed 1, 4, 8, 16, 24
//                              and 32 bits, bit fields, top-down or bottom-up
// Anything else is refused, by name when the signature is a known other
// format ("a GIF picture; ..."). Every reader checks the declared size
// against picture_limits.h before it decodes any pixel and refuses a file
// that ends early. The result is RGB, top line first; a PNG's alpha (its
// alpha channel or transparent colour) is kept beside it, every other alpha
// is dropped.
// Errors throw Failure "NAME: ..." (exit code 1), NAME being source.name().
#pragma once

#include <string>

#include "cli/pictures/byte_source.h"
#include "cli/pictures/picture.h"

namespace quadroll_cli {

Image DecodePicture(ByteSource& source);

Image DecodePng(ByteSource& source);
Image DecodeJpeg(ByteSource& source);
Image DecodeBmp(ByteSource& source);

// Throws Failure "NAME: size ..." unless SizeProblem (picture_limits.h)
// finds nothing wrong.
void CheckDecodedSize(const ByteSource& source, int64_t width, int64_t height);

// Throws Failure "NAME: FORMAT: ERROR", or ERROR alone when it already
// names the file (a read error).
[[noreturn]] void ThrowDecodeError(const ByteSource& source, const char* format, const std::string& error);

}  // namespace quadroll_cli
