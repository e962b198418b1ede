#pragma once
// linux-gpib, loaded at run time. Without the library "gpibN" finds no
// device, as on a machine without a GPIB controller.

#include <string>

namespace sicl {

// The library file tried by gpib sessions ("libgpib.so.0"). Tests point it at
// a stand-in; the name is never taken from outside input.
void SetGpibLibrary(const std::string& fileName);

// Time-out code of ibtmo for milliseconds: the smallest step that is not
// shorter (0 = no limit, up to 1000 s).
int GpibTimeoutCode(long ms);

} // namespace sicl
