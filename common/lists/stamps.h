// Stamps: the user's watermark definitions, selected by kdmWmID while
// kdmFuncSelectWaterMark is on. Stamp n is the section "Stamp<n><code>" (the
// UI-language code appended) of the model INI with the watermark-group items
// in the settings-file format; "StampCount" of the UI-language section says
// how many form the list. The driver INI carries the factory stamps in the
// same form.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// A save of this stamp number never changes the count: a scratch entry.
inline constexpr int kListScratchStamp = 256;
// Characters of a list section name ("Stamp" or "FreeSize", ten digits, code).
inline constexpr int kListSectionChars = 40;

inline constexpr WCHAR kListStampCount[] = TEXT("StampCount");
inline constexpr WCHAR kListStampPrefix[] = TEXT("Stamp");

// The 25 watermark-group options a stamp section holds (kdmWmKind first).
inline constexpr int kListStampItems = 25;
const WORD* ListStampItemIds();

// "StampCount" of the model INI; 0 when absent, never negative, never more
// than kListScratchStamp (stamps 0-255 form the list).
int ListGetStampCount(DriverContext* ctx);
void ListSetStampCount(DriverContext* ctx, int n);
// "Stamp<n><code>" into a kListSectionChars buffer.
void ListMakeStampKey(WCHAR* buffer, int n, DriverContext* ctx);

// Loads stamp n into the watermark items and sets kdmWmID to n.
void ListLoadStamp(DriverContext* ctx, int n);
// Saves the watermark items as stamp n with kdmWmID := n; a stamp at or past
// the end of the list (below the scratch entry) becomes its last. Every preset
// snapshot is freed.
void ListSaveStamp(DriverContext* ctx, int n);
// Removes stamp n: the stamps after it move down one place and the count
// drops by one; the settings in use are as before. Nothing for n outside the
// list. The highest section stays in the file, past the count.
void ListDeleteStamp(DriverContext* ctx, int n);
// Rewrites every stamp of the list in the current format; the settings in
// use are as before.
void ListRefreshStampsFromDefaults(DriverContext* ctx);
// With the watermark on and a watermark kind of the key's value set, loads
// the selected stamp again.
void ListReloadSelectedStamp(DriverContext* ctx);

// The factory stamps of the driver INI.
int ListGetDriverStampCount(DriverContext* ctx);
void ListLoadDriverStamp(DriverContext* ctx, int n);
// The stamps of a given file: its "StampCount" in `section`, and stamp n.
int ListGetFileStampCount(const WCHAR* path, const WCHAR* section);
void ListLoadFileStamp(const WCHAR* path, int n, DriverContext* ctx);

// Loads or saves one list section of `file` with the settings-file engine in
// `mode`: the section name stands in the printer-name cache for the call.
int ListLoadSection(DriverContext* ctx, const WCHAR* file, const WCHAR* section, DWORD mode);
int ListSaveSection(DriverContext* ctx, const WCHAR* file, const WCHAR* section, DWORD mode);
