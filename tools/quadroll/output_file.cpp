/*
 * Writes bytes under a temporary name and renames the result over the final path, so a failed
 * write leaves a file already there untouched. The constructor makes folders and works out names,
 * Write creates the file, and Commit has to follow it.
 */
#include "tools/quadroll/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/quadroll/cli_error.h"

namespace quadroll_cli {

namespace fs = std::filesystem;

OutputFile::OutputFile(const std::string& path) : path_(path) {
    fs::path target(path);
    // A path that ends in a slash has an empty filename, and so has an empty path.
    if (target.filename().empty()) throw Failure(path + ": names a folder, not a file");
    fs::path parent = target.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) throw Failure(path + ": cannot create folder " + parent.string() + ": " + ec.message());
    }
    // Built piecewise: GCC 12 misreads `"." + std::string` as an overlapping copy.
    std::string name(1, '.');
    name += target.filename().string();
    name += ".part-";
    name += std::to_string(getpid());
    temp_ = (parent / name).string();
}

OutputFile::~OutputFile() {
    if (!committed_) std::remove(temp_.c_str());
}

void OutputFile::Write(const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(temp_.c_str(), "wb");
    if (file == nullptr) throw Failure(path_ + ": cannot write: " + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int saved = errno;
    // fclose stands first so that the file is closed even after a short write. It also flushes
    // buffered bytes, so a full disk may show up only here.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) throw Failure(path_ + ": cannot write: " + std::strerror(saved != 0 ? saved : errno));
}

void OutputFile::Commit() {
    if (std::rename(temp_.c_str(), path_.c_str()) != 0)
        throw Failure(path_ + ": cannot rename into place: " + std::strerror(errno));
    // Set only after the rename succeeded; if that throws, the destructor still removes the
    // temporary.
    committed_ = true;
}

}  // namespace quadroll_cli
