// This library's own forms of what the common code leaves to each driver
// library: the non-interface feature modules, and device modes without a
// common section. Put into the seam tables when the library is loaded.
#pragma once

#include "platform/win32.h"

void ExcInstallLibraryForms();
// The query library's device modes carry an empty common-section mark, version 0.
void ExcWriteNoCommonMark(BYTE* devmode);
