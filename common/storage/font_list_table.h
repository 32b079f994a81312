// The font lists a context owns and how a settings block refers to them. A
// block holds each list as a count key and a 32-bit reference key; the
// reference is a handle of the context's list table (0: no list), never an
// address. Handles are unique in the process and never reused, so a block
// copied from another context or read back from storage refers to nothing
// here, and a reference whose list has gone resolves to no list.
//
// A list lives while a block of the context refers to it: the current block,
// the baseline, the snapshots, the lock-defaults copy, or the saved
// font-substitution table. Dropping a reference and collecting frees the
// lists nothing refers to any more.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The three lists: device fonts and option fonts (68-byte records), the
// font-substitution table (128-byte records).
enum class FontList { Device, Option, Subst };
inline constexpr FontList kFontLists[] = {FontList::Device, FontList::Option, FontList::Subst};

struct FontListKeys {
  WORD countId;
  WORD refId;
  DWORD recordSize;
};
const FontListKeys& StoreFontListKeys(FontList list);

// Takes ownership of `data` (a SysAllocZero block of `count` records of the
// list's kind) and answers its handle; 0 when the table cannot grow (the data
// is then freed) or there is no data.
DWORD StoreFontListAdopt(DriverContext* ctx, FontList list, void* data, DWORD count);
// The records of a handle and their number; null (count 0) for 0, a handle
// the context does not hold, or one whose records are of another kind.
void* StoreFontListData(const DriverContext* ctx, FontList list, DWORD handle, DWORD* count);

// A list of a settings block: its records and the number of them that both
// its count key and the table vouch for (0 and null when there is none).
void* StoreFontListOf(const DriverContext* ctx, const BYTE* block, FontList list, DWORD* count);
// Sets a block's count and reference keys (the current block through the
// option-key model, other blocks directly).
void StoreFontListSetRef(DriverContext* ctx, BYTE* block, FontList list, LONG count, DWORD handle);

// The handle of the font-substitution table saved before a replacement, a
// root of its own while the saved mark is set.
void StoreFontListSetSaved(DriverContext* ctx, DWORD handle);
DWORD StoreFontListSaved(const DriverContext* ctx);

// Frees every list no block of the context refers to.
void StoreFontListCollect(DriverContext* ctx);
// Frees every list and the table (the context is being destroyed).
void StoreFontListReleaseAll(DriverContext* ctx);
