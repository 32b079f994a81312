// This library's own forms of common services, put into the seam tables and
// form switches of the common code when the library is loaded: the
// non-interface feature modules; contexts without install markers or drawing
// objects; device modes without a common section, whose merge applies none;
// defaults that keep locked options, take their language from the printer's
// help-file value and leave the companion tools unasked; settings files,
// presets and quality macros loaded without questions, messages, fall-backs
// or job control; strings of the resource library without decorations; rule actions that set every option;
// font-substitution tables written over the old entries; two values always valid.
#pragma once

#include "platform/win32.h"

void ExcInstallLibraryForms();
// A string of the model's user-interface resource library (loaded as data on
// first use, released with the context), without the sheets' decorations;
// empty when there is none.
struct DriverContext;
void ExcLoadResourceString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL decorate);
// The query library's device modes carry an empty common-section mark, version 0.
void ExcWriteNoCommonMark(BYTE* devmode);
// kdmColorMode 255 and kdmUserPrintMacro 160 hold valid whatever the model's
// description lists.
bool ExcAlwaysValidValue(WORD optionId, DWORD value);
