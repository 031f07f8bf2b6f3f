// host_text.h - the module's texts as a UTF-8 terminal shows them.
//
// The module hands its texts over in the host's narrow code page: UTF-8
// from the Linux module, code page 950 (Traditional Chinese) from the
// Windows one on the editor's Traditional Chinese system. TextAsUtf8 keeps
// valid UTF-8 as it is, converts anything else from code page 950 with
// iconv, and writes what neither reads as \xNN escapes; *encoding says
// which it was ("UTF-8", "code page 950", "unreadable bytes").
// HexBytes: "e5 ba 95", for --raw.
#pragma once

#include <string>

namespace quadroll_cli {

std::string TextAsUtf8(const std::string& bytes, std::string* encoding);
std::string HexBytes(const std::string& bytes);

}  // namespace quadroll_cli
