// This library's own forms of what the common code leaves to each driver
// library: the non-interface feature modules; device modes without a common
// section, whose merge applies none either; defaults that take their language
// from the printer's help-file value and leave the companion tools unasked;
// two values always valid. Put into the seam tables when the library is
// loaded.
#pragma once

#include "platform/win32.h"

void ExcInstallLibraryForms();
// The query library's device modes carry an empty common-section mark, version 0.
void ExcWriteNoCommonMark(BYTE* devmode);
// kdmColorMode 255 and kdmUserPrintMacro 160 hold valid whatever the model's
// description lists.
bool ExcAlwaysValidValue(WORD optionId, DWORD value);
