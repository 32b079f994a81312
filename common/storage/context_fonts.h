// The fonts of a context: the device and option fonts by number, the
// font-substitution table with its temporary replacement.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Device fonts + option fonts.
DWORD CtxFontCount(DriverContext* ctx);
// The name of font i (device fonts first, then option fonts); "" past the end.
const WCHAR* CtxFontName(DriverContext* ctx, DWORD i);
// Replaces the font-substitution table. The first call keeps the current
// table aside (a snapshot restore brings it back). With a table (a
// SysAllocZero block of `count` 128-byte entries, which the context takes
// over) it becomes the current one; without, the default table of printer
// data is loaded.
void CtxSetFontSubstTable(DriverContext* ctx, LONG count, void* table);
// The device font for a TrueType face: the second name of the first entry
// whose first name equals the face exactly, else device font 0 (or "").
const WCHAR* CtxFontSubstitute(DriverContext* ctx, const WCHAR* face);
// The replacement step of a snapshot pop: with `restore`, the replacement
// table goes when `s0` still holds the kept one; without, the kept table
// goes. The kept mark is cleared either way.
void StoreSettleSavedFontTable(DriverContext* ctx, const BYTE* s0, BOOL restore);
