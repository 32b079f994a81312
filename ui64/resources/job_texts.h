// The job texts of a starting document: the texts of the job's command stream
// that must be in the installed driver's language, loaded from the help
// string library and handed to the rendering library by private escape 122
// on the job's device context.
#pragma once

#include "platform/win32.h"

inline constexpr int kUiJobTextEscape = 122;

// Fills the table's texts from the help string library (driver directory +
// the printer-data value "HelpFileName" with the extension "dll"; every text
// empty without it) and sends the whole table, the closing record included.
// The escape's answer is not looked at.
void UiResSendJobTexts(HANDLE printer, HDC dc);
// Loads the help string library as a data file into *slot on first use and
// answers the slot's handle (null when it cannot be loaded).
HMODULE UiResLoadHelpLibrary(HANDLE printer, HMODULE* slot);
// Empties the buffer and loads string `id` of the help string library (at
// most capacity - 1 characters).
void UiResLoadHelpString(HANDLE printer, HMODULE* slot, UINT id, WCHAR* buffer, int capacity);
void UiResFreeLibrary(HMODULE module);
