// texts.h - the module's three texts, looked up by id.
//
// LoadText follows the platform string lookup's rule: it writes at most
// capacity - 1 bytes of the text, then a NUL, and nothing behind the NUL.
// A capacity of zero or less writes nothing; so does an unknown id, except on
// Windows, where LoadStringA leaves an empty string. The caller
// provides at least `capacity` writable bytes at dst.
//
// Encoding: UTF-8 from a table inside the module, except on Windows, where
// the module's string table is read in the process's ANSI code page.
#pragma once

#include <cstdint>

namespace quadroll {

void LoadText(int32_t id, char* dst, int32_t capacity);

}  // namespace quadroll
