// JPEG through libjpeg-turbo. Its errors arrive by longjmp, so, as for PNG,
// everything that outlives one sits in a Reader object and no C++ object is
// alive across a libjpeg call that may jump.
//
// Stricter than libjpeg's defaults, because a picture with made-up rows is
// worse than a refusal here: a file that ends early is an error (libjpeg
// would pad it with grey), so is arithmetic-coded data that ends before its
// picture (libjpeg reads zeros past an early end marker), so are
// corrupt-data warnings; a sequential file may have no more scans than
// components and a progressive one at most kMaxScans, which bounds the work
// a small file can ask for.
//
// The Exif block's Orientation is applied, as every viewer applies it
// (exif_orientation.h): a phone's portrait photo is read standing up.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "cli/pictures/exif_orientation.h"
#include "cli/pictures/picture_readers.h"
#include "cli/plumbing/cli_error.h"
#include "common/picture_limits.h"

namespace quadroll_cli {

namespace {

constexpr int kMaxScans = 500;
constexpr long kMaxDecoderMemory = 1L << 30;
constexpr size_t kBufferBytes = 64 * 1024;

struct Reader {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error_manager;
    jpeg_source_mgr source_manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    ByteSource* source = nullptr;
    std::string error;
    std::vector<uint8_t> buffer;
    Image image;
    std::vector<uint8_t> row;  // one decoded line, for CMYK
    int orientation = 1;       // the Exif block's, applied once decoded
};

Reader* ReaderOf(j_common_ptr cinfo) { return static_cast<Reader*>(cinfo->client_data); }

void Fail(j_common_ptr cinfo, const char* message) {
    Reader* reader = ReaderOf(cinfo);
    if (reader->error.empty()) reader->error = message;
    std::longjmp(reader->jump, 1);
}

void OnError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    // The one limit of ours libjpeg reports in its own words. (No C++
    // object may live here: Fail jumps.)
    if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY)
        std::strncat(text, " (the limit is 1 GiB)", sizeof text - std::strlen(text) - 1);
    Fail(cinfo, text);
}

// Warnings (level -1) about corrupt data are errors here; trace messages
// (level >= 0) are dropped.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    if (cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA) return;  // stray bytes between markers: harmless
    OnError(cinfo);
}

void OnInit(j_decompress_ptr) {}
void OnTerm(j_decompress_ptr) {}

boolean OnFill(j_decompress_ptr cinfo) {
    Reader* reader = ReaderOf(reinterpret_cast<j_common_ptr>(cinfo));
    size_t got = 0;
    bool failed = false;
    try {
        got = reader->source->Read(reader->buffer.data(), reader->buffer.size());
    } catch (const Failure& e) {
        reader->error = e.what();
        failed = true;
    }
    if (failed) std::longjmp(reader->jump, 2);
    if (got == 0) Fail(reinterpret_cast<j_common_ptr>(cinfo), "truncated file (it ends inside the picture data)");
    reader->source_manager.next_input_byte = reader->buffer.data();
    reader->source_manager.bytes_in_buffer = got;
    return TRUE;
}

void OnSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        src->bytes_in_buffer = 0;
        OnFill(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

// Called before each row is read and as each scan is taken in.
void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    // A sequential file codes each component once: more scans than that
    // only repeat work (a small file can ask for minutes of it).
    if (!d->progressive_mode && d->input_scan_number > d->num_components) {
        Reader* reader = ReaderOf(cinfo);
        reader->error = "more scans than a sequential JPEG of " + std::to_string(d->num_components) +
                        " components has (at most one scan per component)";
        std::longjmp(reader->jump, 1);
    }
    if (d->progressive_mode && d->input_scan_number > kMaxScans)
        Fail(cinfo, "too many progressive scans (more than the limit of 500)");
    // The arithmetic decoder reads an end marker reached early as zeros,
    // which would make up the rest of the picture: its data must last to
    // within one row of blocks of the end of each scan.
    if (d->arith_code && !d->progressive_mode && d->unread_marker != 0 &&
        d->input_iMCU_row + 1 < d->total_iMCU_rows)
        Fail(cinfo, "truncated file (its coded data ends before the picture does)");
}

bool Decode(Reader* r) {
    if (setjmp(r->jump) != 0) return false;
    jpeg_create_decompress(&r->cinfo);
    r->cinfo.client_data = r;
    r->cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    r->cinfo.progress = &r->progress;
    r->cinfo.src = &r->source_manager;
    jpeg_save_markers(&r->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&r->cinfo, TRUE);
    for (jpeg_saved_marker_ptr m = r->cinfo.marker_list; m != nullptr; m = m->next) {
        const int orientation = ExifOrientation(m->data, m->data_length);
        if (orientation != 1) {
            r->orientation = orientation;
            break;
        }
    }
    {
        std::string problem = SizeProblem(r->cinfo.image_width, r->cinfo.image_height);
        if (!problem.empty()) {
            r->error = problem;
            return false;
        }
    }
    const bool cmyk = r->cinfo.jpeg_color_space == JCS_CMYK || r->cinfo.jpeg_color_space == JCS_YCCK;
    r->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    jpeg_start_decompress(&r->cinfo);
    const int32_t w = static_cast<int32_t>(r->cinfo.output_width), h = static_cast<int32_t>(r->cinfo.output_height);
    // The picture grows as lines arrive, so a small file that claims a large
    // picture and then ends costs about what it delivered; once a sixteenth
    // has come, the whole is reserved in one step.
    r->image.width = w;
    r->image.height = h;
    const size_t lineBytes = static_cast<size_t>(w) * 3;
    if (cmyk) r->row.resize(static_cast<size_t>(w) * 4);
    // Adobe's CMYK JPEGs store the inks inverted, as nearly all CMYK files do.
    const bool inverted = r->cinfo.saw_Adobe_marker;
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        const int32_t y = static_cast<int32_t>(r->cinfo.output_scanline);
        std::vector<uint8_t>& rgb = r->image.rgb;
        if (rgb.capacity() < lineBytes * static_cast<size_t>(y + 1)) {
            const size_t total = lineBytes * static_cast<size_t>(h);
            rgb.reserve(y + 1 >= h / 16 ? total : std::min(total, std::max(2 * rgb.capacity(), lineBytes * 16)));
        }
        rgb.resize(lineBytes * static_cast<size_t>(y + 1));
        JSAMPROW line = cmyk ? r->row.data() : r->image.Pixel(0, y);
        jpeg_read_scanlines(&r->cinfo, &line, 1);
        if (!cmyk) continue;
        uint8_t* out = r->image.Pixel(0, y);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = &r->row[static_cast<size_t>(x) * 4];
            unsigned k = inverted ? p[3] : 255u - p[3];
            for (int c = 0; c < 3; ++c) {
                unsigned ink = inverted ? p[c] : 255u - p[c];
                out[3 * x + c] = static_cast<uint8_t>((ink * k + 127) / 255);
            }
        }
    }
    jpeg_finish_decompress(&r->cinfo);
    return true;
}

}  // namespace

Image DecodeJpeg(ByteSource& source) {
    Reader reader;
    std::memset(&reader.cinfo, 0, sizeof reader.cinfo);
    reader.source = &source;
    reader.buffer.resize(kBufferBytes);
    reader.cinfo.err = jpeg_std_error(&reader.error_manager);
    reader.error_manager.error_exit = OnError;
    reader.error_manager.emit_message = OnMessage;
    reader.source_manager = {};
    reader.source_manager.init_source = OnInit;
    reader.source_manager.fill_input_buffer = OnFill;
    reader.source_manager.skip_input_data = OnSkip;
    reader.source_manager.resync_to_restart = jpeg_resync_to_restart;
    reader.source_manager.term_source = OnTerm;
    reader.progress = {};
    reader.progress.progress_monitor = OnProgress;
    const bool ok = Decode(&reader);
    jpeg_destroy_decompress(&reader.cinfo);
    if (!ok) ThrowDecodeError(source, "JPEG", reader.error);
    return Oriented(std::move(reader.image), reader.orientation);
}

}  // namespace quadroll_cli
