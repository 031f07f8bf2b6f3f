// output_file.h - files that appear whole or not at all.
//
// An OutputFile reserves a temporary name beside its final path (a hidden
// ".NAME.part-PID" in the same folder, so the rename stays on one file
// system). Commit renames it into place; destroying an uncommitted
// OutputFile removes the temporary. Missing parent folders are created.
// Errors throw Failure naming the final path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quadroll_cli {

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& temp_path() const { return temp_; }

    void Write(const std::vector<uint8_t>& bytes);  // writes the whole temporary
    void Commit();

private:
    std::string path_;
    std::string temp_;
    bool committed_ = false;
};

}  // namespace quadroll_cli
