/*
 * Picks a decoder from a picture's first bytes and words the errors the decoders share.
 * DecodePicture peeks at the head, rewinds the source and passes it on; a head that matches no
 * decoder is compared with other known signatures only to word the refusal.
 */
#include "cli/pictures/picture_readers.h"

#include <cstring>
#include <string>

#include "cli/plumbing/cli_error.h"
#include "common/picture_limits.h"

namespace quadroll_cli {

namespace {

// The length is passed in because some signatures contain zero bytes, where strlen would stop
// short. Testing size first keeps a short head from matching on bytes that were not read.
bool StartsWith(const uint8_t* bytes, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

// Formats people may well hand us, named so the refusal says what it saw.
const char* OtherFormat(const uint8_t* b, size_t n) {
    if (StartsWith(b, n, "GIF87a", 6) || StartsWith(b, n, "GIF89a", 6)) return "a GIF picture";
    if (StartsWith(b, n, "#?RADIANCE", 10) || StartsWith(b, n, "#?RGBE", 6)) return "a Radiance HDR picture";
    if (StartsWith(b, n, "II*\0", 4) || StartsWith(b, n, "MM\0*", 4)) return "a TIFF picture";
    // Bytes 4 to 7 hold the RIFF size, which varies, so they are skipped.
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return "a WebP picture";
    if (n >= 12 && std::memcmp(b + 4, "ftyp", 4) == 0) return "an ISO media file (HEIF, AVIF or a video)";
    if (StartsWith(b, n, "\x1a\x45\xdf\xa3", 4)) return "a Matroska or WebM video (clips go to quadroll join)";
    if (StartsWith(b, n, "8BPS", 4)) return "a Photoshop document";
    if (StartsWith(b, n, "qoif", 4)) return "a QOI picture";
    if (n >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7') return "a PNM/PAM picture";
    if (StartsWith(b, n, "\xff\x0a", 2) || StartsWith(b, n, "\0\0\0\x0cJXL ", 8)) return "a JPEG XL picture";
    if (StartsWith(b, n, "\0\0\0\x0cjP  ", 8)) return "a JPEG 2000 picture";
    return nullptr;
}

}  // namespace

void CheckDecodedSize(const ByteSource& source, int64_t width, int64_t height) {
    std::string problem = SizeProblem(width, height);
    if (!problem.empty()) throw Failure(source.name() + ": " + problem);
}

void ThrowDecodeError(const ByteSource& source, const char* format, const std::string& error) {
    // rfind with position 0 is a prefix test. For a source named a.jpg, "a.jpg: read error" passes
    // unchanged, while "bad data" becomes "a.jpg: JPEG: bad data".
    if (error.rfind(source.name() + ": ", 0) == 0) throw Failure(error);
    throw Failure(source.name() + ": " + format + ": " + (error.empty() ? "cannot decode" : error));
}

Image DecodePicture(ByteSource& source) {
    uint8_t head[12] = {};
    const size_t n = source.Read(head, sizeof head);
    // The decoders read from the current position and need the signature too.
    source.Seek(0);
    if (StartsWith(head, n, "\x89PNG\r\n\x1a\n", 8)) return DecodePng(source);
    if (StartsWith(head, n, "\xff\xd8\xff", 3)) return DecodeJpeg(source);
    if (StartsWith(head, n, "BM", 2)) return DecodeBmp(source);
    if (const char* other = OtherFormat(head, n))
        throw Failure(source.name() + ": " + other + "; quadroll reads PNG, JPEG and BMP");
    throw Failure(source.name() + ": not a PNG, JPEG or BMP picture (unknown signature)");
}

}  // namespace quadroll_cli
