// module_handle.h - the DLL's instance handle (Windows builds only).
//
// DllMain stores it once, on process attach, before either export can run;
// afterwards it is only read (by the string-table lookup), so no lock is
// needed. It is never cleared. Null until the attach.
#pragma once

#include <windows.h>

namespace quadroll {

HINSTANCE ModuleHandle();

}  // namespace quadroll
