// libFuzzer entry point for the host program's picture readers: arbitrary
// bytes go through DecodePicture exactly as a file's contents would (the
// signature picks PNG, JPEG or BMP). A refusal is a Failure and fine;
// anything ASan or UBSan sees, a crash, a hang (-timeout) or a runaway
// allocation (-rss_limit_mb / -malloc_limit_mb) is a finding.
// A decoded picture must have the size it says, within the program's limits.
#include <cstdint>
#include <cstdlib>

#include "cli/plumbing/cli_error.h"
#include "common/picture_limits.h"
#include "cli/pictures/picture_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quadroll_cli::ByteSource source("fuzz", data, size);
    try {
        quadroll_cli::Image image = quadroll_cli::DecodePicture(source);
        if (!quadroll_common::SizeProblem(image.width, image.height).empty() ||
            image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3)
            std::abort();
        // Reading every byte lets the sanitizers see any the readers left unset.
        volatile uint8_t sum = 0;
        for (uint8_t b : image.rgb) sum = sum + b;
    } catch (const quadroll_cli::Failure&) {
    }
    return 0;
}
