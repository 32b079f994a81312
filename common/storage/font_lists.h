// The printer's three font lists in printer data: device fonts and option
// fonts as a count and one block of 68-byte records, the font-substitution
// table as a count and one value per half entry, and the default
// substitution table of the model description beside it. The lists live in
// the context (font_list_table.h); the model description supplies the lists
// a new printer starts with.
#pragma once

#include "common/description/desc_lookups.h"
#include "platform/win32.h"

struct DriverContext;

// A device or option font: 32-bit id, name of 32 UTF-16 characters.
using DeviceFontEntry = DescFontRecord;
// A substitution: TrueType face name, device font name, 32 characters each.
// Printer data keeps each half as a value of 64 bytes.
using FontSubstEntry = DescFontPair;
inline constexpr DWORD kFontHalfBytes = 64;

// Flags of the savers.
inline constexpr DWORD kFontFromDescription = 1;
inline constexpr DWORD kFontChangedOnly = 2;
inline constexpr DWORD kFontDefaultTable = 0x100;

// Loads the three lists; TRUE when all three loads answer TRUE.
BOOL StoreLoadFontLists(HANDLE printer, DriverContext* ctx);
// TRUE when the count key ends non-zero. A printer without the count value
// first gets the description's list written.
BOOL StoreLoadDeviceFonts(HANDLE printer, DriverContext* ctx);
BOOL StoreLoadOptionFonts(HANDLE printer, DriverContext* ctx);
// TRUE when the table is empty or was read whole.
BOOL StoreLoadFontSubstTable(HANDLE printer, DriverContext* ctx);
// Replaces the current table by the default table of printer data.
BOOL StoreLoadDefaultFontSubstTable(HANDLE printer, DriverContext* ctx);

// The three lists from their keys, each only when it differs from the
// baseline; 1.
int StoreSaveFontLists(HANDLE printer, DriverContext* ctx);
// The three lists of the model description; 1.
int StoreSaveDefaultFontLists(HANDLE printer, DriverContext* ctx);
// 1 when written or skipped as unchanged, 0 without a list or when a write fails.
int StoreSaveDeviceFonts(HANDLE printer, DriverContext* ctx, DWORD flags);
int StoreSaveOptionFonts(HANDLE printer, DriverContext* ctx, DWORD flags);
// 1 on success (also for an empty description table, which writes nothing).
int StoreSaveFontSubstTable(HANDLE printer, DriverContext* ctx, DWORD flags);
// Writes the description's table as the default table when printer data has none.
void StoreInitDefaultFontSubstTable(HANDLE printer, DriverContext* ctx);

// The entries as "TTFontTable%d"/"DevFontTable%d" (with kFontDefaultTable
// "TTFontDefTable%d"/"DevFontDefTable%d"), then the count as
// "LastFontTableNum" ("DefFontTableNum"); the normal table first deletes the
// entries written last time. 1, or 0 when a write failed.
int StoreWriteFontSubstEntries(HANDLE printer, const FontSubstEntry* entries, DWORD count, DWORD flags);
// Reads `count` entries, up to the first whose halves cannot both be read: a
// table is stored whole, so the rest is not looked for (a damaged count of
// 32,767 cost 65,534 reads). That entry and the ones after it get empty names.
// 0, or the error of the failed read (8 without memory or without a
// destination).
DWORD StoreReadFontSubstEntries(HANDLE printer, FontSubstEntry* entries, DWORD count, DWORD flags);
// Deletes the entries 1..LastFontTableNum, up to the first of which neither
// half is stored.
void StoreDeleteFontSubstEntries(HANDLE printer);
// Between 128-byte entries and the two arrays of 64-byte halves.
void StoreSplitFontSubstEntries(const FontSubstEntry* entries, DWORD count, BYTE* faces, BYTE* devices);
void StoreJoinFontSubstEntries(const BYTE* faces, const BYTE* devices, DWORD count, FontSubstEntry* entries);

// Frees the current block's three lists and clears their keys.
void StoreFreeFontLists(DriverContext* ctx);
// The same for any settings block of the context.
void StoreFreeBlockFontLists(DriverContext* ctx, BYTE* block);
// Gives `to` its own copies of the lists `from` refers to; a list that is
// empty or cannot be copied becomes count 0 and no list.
void StoreCopyBlockFontLists(DriverContext* ctx, const BYTE* from, BYTE* to);
