// A picture of a dialog page for a person to look at: each control drawn as
// a box of its kind with its text and state, written as a PNG file.
#pragma once

#include <string>

#include "platform/win32.h"

namespace kelphost {

bool DrawPagePicture(HWND page, const std::string& file);

}  // namespace kelphost
