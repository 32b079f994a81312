// This library's own forms of common services, put into the seam tables and
// form switches of the common code when the library is loaded: the
// non-interface feature modules; contexts without install markers or drawing
// objects; device modes without a common section, whose merge applies none;
// defaults that keep locked options, take their language from the printer's
// help-file value and leave the companion tools unasked; settings files,
// presets and quality macros loaded without questions, messages, fall-backs
// or job control; rule actions that set every option; font-substitution
// tables written over the old entries; two values always valid.
#pragma once

#include "platform/win32.h"

void ExcInstallLibraryForms();
// The query library's device modes carry an empty common-section mark, version 0.
void ExcWriteNoCommonMark(BYTE* devmode);
// kdmColorMode 255 and kdmUserPrintMacro 160 hold valid whatever the model's
// description lists.
bool ExcAlwaysValidValue(WORD optionId, DWORD value);
