// The user-interface library's own module handle, kept at process attach
// (dll_entry.cpp); the property sheets show the library's icon with it.
#pragma once

#include "platform/win32.h"

namespace kelpui {
extern HINSTANCE UiModuleHandle;
}  // namespace kelpui
