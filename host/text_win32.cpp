// The texts on Windows: the DLL's own string table, read through its module
// handle, so they reach the host in the process's ANSI code page (950 on a
// Traditional Chinese system). LoadStringA cuts a longer text to
// capacity - 1 bytes and terminates it, as texts.h promises.
#include <windows.h>

#include "host/module_handle.h"
#include "host/texts.h"

namespace quadroll {

void LoadText(int32_t id, char* dst, int32_t capacity) {
    if (capacity <= 0) return;
    LoadStringA(ModuleHandle(), static_cast<UINT>(id), dst, capacity);
}

}  // namespace quadroll
