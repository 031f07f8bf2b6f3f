#include "cli/media/copy/h264_pictures.h"

#include <fstream>

namespace quadroll_cli {

namespace {

constexpr int kNalIdrSlice = 5;
constexpr int kLacingBits = 0x06;

// Where the frame in the Matroska block whose payload starts at `pos`
// starts: after the track number (an EBML number of 1 to 8 bytes), the
// 2-byte time and the flags; nullopt for a laced block.
std::optional<int64_t> MatroskaFrameAt(std::ifstream& file, int64_t pos) {
    file.clear();
    file.seekg(pos);
    const int first = file.get();
    if (first <= 0) return std::nullopt;
    int length = 1;
    while (length <= 8 && !(first & (0x80 >> (length - 1)))) ++length;
    if (length > 8) return std::nullopt;
    file.seekg(pos + length + 2);
    const int flags = file.get();
    if (flags < 0 || (flags & kLacingBits) != 0) return std::nullopt;
    return pos + length + 3;
}

}  // namespace

int NalLengthSize(const std::vector<uint8_t>& avcc) {
    if (avcc.size() < 7 || avcc[0] != 1) return 0;
    const int size = (avcc[4] & 3) + 1;
    return size == 3 ? 0 : size;  // 3 is not a length avcC allows
}

std::optional<bool> HoldsIdrSlice(const std::vector<uint8_t>& packet, int length_size) {
    if (length_size != 1 && length_size != 2 && length_size != 4) return std::nullopt;
    bool idr = false;
    size_t at = 0;
    const auto bytes = static_cast<size_t>(length_size);
    while (at < packet.size()) {
        if (packet.size() - at < bytes + 1) return std::nullopt;
        size_t length = 0;
        for (size_t i = 0; i < bytes; ++i) length = (length << 8) | packet[at + i];
        at += bytes;
        if (length == 0 || length > packet.size() - at) return std::nullopt;
        if ((packet[at] & 0x1f) == kNalIdrSlice) idr = true;
        at += length;
    }
    return idr;
}

void MarkNonIdrKeys(const std::string& path, int length_size, bool matroska, PacketIndex* index) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    for (Packet& p : index->packets) {
        if (!p.key) continue;
        std::optional<bool> idr;
        // A key frame of a few MB at most; a size past that is no packet of ours.
        const std::optional<int64_t> at =
            !file || p.pos < 0 ? std::nullopt : matroska ? MatroskaFrameAt(file, p.pos) : std::optional(p.pos);
        if (at && p.size > 0 && p.size <= (int64_t{64} << 20)) {
            bytes.resize(static_cast<size_t>(p.size));
            file.clear();
            file.seekg(*at);
            if (file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
                idr = HoldsIdrSlice(bytes, length_size);
        }
        p.not_idr = !idr.value_or(false);
    }
}

}  // namespace quadroll_cli
