/*
 * Moves the three font lists between printer data and the context's list table. A load clears the
 * block's reference, reads the stored count (writing the description's list first when there is
 * none), reads the records, adopts them, points the block at the new handle and collects what is
 * no longer used. A save takes records from the current block or the model description and can
 * skip those equal to the baseline. Substitution entries are split into two 64-byte values under
 * numbered names, because printer data keeps them by halves. Adopting passes ownership to the list
 * table, while lists from the description are freed here.
 */
#include "common/storage/font_lists.h"
#include "common/storage/stored_options.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/printer_data.h"
#include "common/storage/font_list_table.h"
#include "common/sys/memory.h"

namespace {

// The byte counts below use sizeof(DeviceFontEntry) and the split copies 64 bytes per half, so
// both layouts must hold exactly.
static_assert(sizeof(DeviceFontEntry) == 68 && sizeof(FontSubstEntry) == 2 * kFontHalfBytes, "font records");

constexpr DWORD kNoMemory = ERROR_NOT_ENOUGH_MEMORY;  // 8
constexpr LONG kCountMax = 0x7FFF;                    // counts are stored as 2 bytes

// The values of one record list.
struct RecordValues {
  FontList list;
  const WCHAR* countName;
  const WCHAR* dataName;
  // Answers a list that SaveRecords owns and frees.
  DescFontRecord* (*fromDescription)(const DriverContext*, DWORD*);
};
constexpr RecordValues kDeviceFonts{FontList::Device, TEXT("DeviceFontNum"), TEXT("DeviceFont"),
                                    DescGetDeviceFontList};
constexpr RecordValues kOptionFonts{FontList::Option, TEXT("OptionFontNum"), TEXT("OptionFont"),
                                    DescGetFontCartridgeList};

// A stored 2-byte count; false when the value cannot be read (a longer value
// cannot be read either).
bool ReadCount(HANDLE printer, const WCHAR* name, LONG* n) {
  BYTE b[2] = {};
  DWORD got = 0;
  *n = 0;
  // Low byte first and signed: 2C 01 reads as 300, FF FF as -1. On failure the count stays 0.
  if (!PathReadPrinterDataSized(printer, b, sizeof b, name, &got)) return false;
  *n = static_cast<SHORT>(static_cast<WORD>(b[0] | (b[1] << 8)));
  return true;
}

bool WriteCount(HANDLE printer, const WCHAR* name, DWORD n) {
  // Keeps the low 16 bits; the savers cap their counts at 0x7FFF so that the value reads back
  // positive.
  const WORD v = static_cast<WORD>(n);
  const BYTE b[2] = {static_cast<BYTE>(v & 0xFF), static_cast<BYTE>(v >> 8)};
  return StoreWritePrinterDataBinary(printer, b, sizeof b, name) != FALSE;
}

// The bare count key, without asking the table whether the list is really there.
LONG BlockCount(const DriverContext* ctx, const BYTE* block, FontList list) {
  const OptionKey* key = OptFindKey(ctx, StoreFontListKeys(list).countId);
  return static_cast<INT32>(static_cast<UINT32>(OptLoadBlockRaw(block, key)));
}

// The changed-only test: settings mode 0, the flag, and the baseline holding
// the same number of equal records.
bool SameAsBaseline(const DriverContext* ctx, FontList list, DWORD flags, const void* records, DWORD count) {
  if (!ctx->work || (ctx->work->settingsMode & 0xFF) != 0 || !(flags & kFontChangedOnly)) return false;
  const BYTE* base = ctx->work->baseline;
  if (!base) return false;
  if (BlockCount(ctx, base, list) != static_cast<LONG>(count)) return false;
  // Two empty lists are equal, and there are no records to compare.
  if (count == 0) return true;
  DWORD held = 0;
  const void* baseRecords = StoreFontListOf(ctx, base, list, &held);
  // `held` may be below the baseline's count key when the table has fewer records; the test keeps
  // memcmp inside the baseline's list.
  return baseRecords && held >= count &&
         std::memcmp(baseRecords, records, count * StoreFontListKeys(list).recordSize) == 0;
}

// Stored names need not end inside their field: the last character is zero.
void TerminateNames(DeviceFontEntry* records, DWORD count) {
  for (DWORD i = 0; i < count; ++i) records[i].name[31] = 0;
}
void TerminateNames(FontSubstEntry* entries, DWORD count) {
  for (DWORD i = 0; i < count; ++i) entries[i].first[31] = entries[i].second[31] = 0;
}

// Without records nothing is written and the answer is 0, so a stored list is not replaced by an
// empty one. The count goes first, and the data is not tried when that write fails.
int SaveRecords(HANDLE printer, DriverContext* ctx, const RecordValues& v, DWORD flags) {
  if (!ctx) return 0;
  DWORD count = 0;
  // Set for a description list alone; records found through the current block belong to the list
  // table and must not be freed here.
  DescFontRecord* owned = nullptr;
  const void* records = nullptr;
  if (flags & kFontFromDescription)
    records = owned = v.fromDescription(ctx, &count);
  else
    records = StoreFontListOf(ctx, ctx->settings, v.list, &count);
  int result = 0;
  if (records && count) {
    if (count > static_cast<DWORD>(kCountMax)) count = kCountMax;
    result = 1;
    if (!SameAsBaseline(ctx, v.list, flags, records, count) &&
        (!WriteCount(printer, v.countName, count) ||
         !StoreWritePrinterDataBinary(printer, records, count * sizeof(DeviceFontEntry), v.dataName)))
      result = 0;
  }
  SysFree(owned);
  return result;
}

// Leaves the count key at 0 unless records were read and adopted. The old list is not freed until
// the collect at the end, and survives even that when the baseline or a snapshot still refers to
// it.
BOOL LoadRecords(HANDLE printer, DriverContext* ctx, const RecordValues& v) {
  if (!ctx || !ctx->settings) return FALSE;
  StoreFontListSetRef(ctx, ctx->settings, v.list, 0, 0);
  LONG n = 0;
  if (!ReadCount(printer, v.countName, &n)) {
    // A new printer gets the description's list.
    if (!SaveRecords(printer, ctx, v, kFontFromDescription)) {
      // Nothing could be written from the description (it has no list, or a write failed): the
      // load ends with an empty list and still answers TRUE.
      StoreFontListCollect(ctx);
      return TRUE;
    }
    // Reads back what was just stored, so the rest runs the same way for new and existing
    // printers.
    ReadCount(printer, v.countName, &n);
  }
  if (n > 0) {
    const DWORD bytes = static_cast<DWORD>(n) * sizeof(DeviceFontEntry);
    auto* records = static_cast<DeviceFontEntry*>(SysAllocZero(bytes));
    DWORD got = 0;
    // A shorter value gives the whole records it holds; a longer one is not read.
    if (records && PathReadPrinterDataSized(printer, records, bytes, v.dataName, &got) &&
        got >= sizeof(DeviceFontEntry)) {
      // With 200 bytes read, 200 / 68 gives 2 whole records; the 64 bytes left over are ignored
      // and the count key becomes 2, not the stored count.
      const DWORD whole = got / sizeof(DeviceFontEntry);
      TerminateNames(records, whole);
      const DWORD handle = StoreFontListAdopt(ctx, v.list, records, whole);
      // Adopting took the block over, or freed it on failure; without this the SysFree below would
      // free it a second time.
      records = nullptr;
      if (handle) StoreFontListSetRef(ctx, ctx->settings, v.list, static_cast<LONG>(whole), handle);
    }
    SysFree(records);
  }
  StoreFontListCollect(ctx);
  return BlockCount(ctx, ctx->settings, v.list) != 0;
}

// The callers' 32 characters are enough: the longest prefix, "DevFontDefTable", has 15, and a
// 32-bit number adds at most 11.
void HalfName(WCHAR* out, const WCHAR* format, DWORD i) { wsprintfW(out, format, static_cast<int>(i)); }

const WCHAR* FaceFormat(DWORD flags) {
  return flags & kFontDefaultTable ? TEXT("TTFontDefTable%d") : TEXT("TTFontTable%d");
}
const WCHAR* DeviceFormat(DWORD flags) {
  return flags & kFontDefaultTable ? TEXT("DevFontDefTable%d") : TEXT("DevFontTable%d");
}

// One 64-byte half: 0, or the spooler's error (the half is then zero).
DWORD ReadHalf(HANDLE printer, const WCHAR* name, BYTE* out) {
  DWORD type = 0;
  DWORD needed = 0;
  // A value longer than 64 bytes fails with an error instead of being cut. A shorter one leaves
  // the tail of `out` as it was, which is zero in the buffers of StoreReadFontSubstEntries.
  const DWORD r = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, out, kFontHalfBytes, &needed);
  if (r != ERROR_SUCCESS) std::memset(out, 0, kFontHalfBytes);
  return r;
}

// Whether both halves of entry n (from 1) can be read.
bool LastEntryStored(HANDLE printer, DWORD n, DWORD flags) {
  WCHAR name[32];
  BYTE half[kFontHalfBytes];
  HalfName(name, FaceFormat(flags), n);
  if (ReadHalf(printer, name, half) != ERROR_SUCCESS) return false;
  HalfName(name, DeviceFormat(flags), n);
  return ReadHalf(printer, name, half) == ERROR_SUCCESS;
}

// Loads either the normal or the default table into the same current list. As with the record
// lists, the reference is cleared first, so a failed load leaves the block with no table rather
// than the former one.
BOOL LoadSubstTable(HANDLE printer, DriverContext* ctx, bool defaultTable) {
  if (!ctx || !ctx->settings) return FALSE;
  StoreFontListSetRef(ctx, ctx->settings, FontList::Subst, 0, 0);
  LONG n = 0;
  const WCHAR* countName = defaultTable ? TEXT("DefFontTableNum") : TEXT("FontTableNum");
  // A missing default count is no reason to write anything: `n` stays 0 and the result is an empty
  // table and TRUE.
  if (!ReadCount(printer, countName, &n) && !defaultTable) {
    if (!StoreSaveFontSubstTable(printer, ctx, kFontFromDescription)) {
      StoreFontListCollect(ctx);
      return TRUE;
    }
    // Stays 0 when the description's table was empty, since that save answers 1 without writing a
    // count.
    ReadCount(printer, countName, &n);
  }
  // No entries is a good load; a negative stored count is a failed one.
  BOOL result = n >= 0;
  // The count says how many entries are stored; the last of them tells whether
  // they are, before memory for all of them is taken.
  if (n > 0 && !LastEntryStored(printer, static_cast<DWORD>(n), defaultTable ? kFontDefaultTable : 0)) {
    StoreFontListCollect(ctx);
    return FALSE;
  }
  if (n > 0) {
    auto* entries =
        static_cast<FontSubstEntry*>(SysAllocZero(static_cast<DWORD>(n) * sizeof(FontSubstEntry)));
    // Memory failure needs no test of its own: null `entries` comes back as an error.
    const DWORD error = StoreReadFontSubstEntries(printer, entries, static_cast<DWORD>(n),
                                                  defaultTable ? kFontDefaultTable : 0);
    result = FALSE;
    if (error == 0) {
      // Only a table read without error is adopted; a partly read one is freed below.
      const DWORD handle = StoreFontListAdopt(ctx, FontList::Subst, entries, static_cast<DWORD>(n));
      entries = nullptr;
      if (handle) {
        StoreFontListSetRef(ctx, ctx->settings, FontList::Subst, n, handle);
        result = TRUE;
      }
    }
    SysFree(entries);
  }
  StoreFontListCollect(ctx);
  return result;
}

}  // namespace

BOOL StoreLoadDeviceFonts(HANDLE printer, DriverContext* ctx) {
  return LoadRecords(printer, ctx, kDeviceFonts);
}
BOOL StoreLoadOptionFonts(HANDLE printer, DriverContext* ctx) {
  return LoadRecords(printer, ctx, kOptionFonts);
}
BOOL StoreLoadFontSubstTable(HANDLE printer, DriverContext* ctx) {
  return LoadSubstTable(printer, ctx, false);
}
BOOL StoreLoadDefaultFontSubstTable(HANDLE printer, DriverContext* ctx) {
  return LoadSubstTable(printer, ctx, true);
}

// All three loads run before the results are combined, so a failure in one does not skip the
// others.
BOOL StoreLoadFontLists(HANDLE printer, DriverContext* ctx) {
  const BOOL device = StoreLoadDeviceFonts(printer, ctx);
  const BOOL option = StoreLoadOptionFonts(printer, ctx);
  const BOOL subst = StoreLoadFontSubstTable(printer, ctx);
  return device && option && subst;
}

int StoreSaveDeviceFonts(HANDLE printer, DriverContext* ctx, DWORD flags) {
  return SaveRecords(printer, ctx, kDeviceFonts, flags);
}
int StoreSaveOptionFonts(HANDLE printer, DriverContext* ctx, DWORD flags) {
  return SaveRecords(printer, ctx, kOptionFonts, flags);
}

// Unlike the record lists, an empty current table is written: it stores count 0 and, unless the
// hook says otherwise, deletes the old entries.
int StoreSaveFontSubstTable(HANDLE printer, DriverContext* ctx, DWORD flags) {
  if (!ctx) return 0;
  DWORD count = 0;
  FontSubstEntry* owned = nullptr;
  const FontSubstEntry* table = nullptr;
  if (flags & kFontFromDescription) {
    table = owned = DescGetFontTablePairs(ctx, &count);
    if (!owned || count == 0) {
      SysFree(owned);
      return 1;
    }
  } else {
    table = static_cast<const FontSubstEntry*>(StoreFontListOf(ctx, ctx->settings, FontList::Subst, &count));
  }
  if (count > static_cast<DWORD>(kCountMax)) count = kCountMax;
  int result = 1;
  // The default table is not compared with the baseline, and its count is written along with its
  // entries.
  if (flags & kFontDefaultTable) {
    result = StoreWriteFontSubstEntries(printer, table, count, kFontDefaultTable);
  } else if (!SameAsBaseline(ctx, FontList::Subst, flags, table, count)) {
    // Two counts are kept: "FontTableNum", written here, is what a load reads; "LastFontTableNum",
    // written with the entries, tells the next save how many to delete. The entries are written
    // even if this count fails.
    result = WriteCount(printer, TEXT("FontTableNum"), count) ? 1 : 0;
    if (!StoreWriteFontSubstEntries(printer, table, count, 0)) result = 0;
  }
  SysFree(owned);
  return result;
}

// Failures of the single saves are not passed on.
int StoreSaveFontLists(HANDLE printer, DriverContext* ctx) {
  StoreSaveDeviceFonts(printer, ctx, kFontChangedOnly);
  StoreSaveOptionFonts(printer, ctx, kFontChangedOnly);
  StoreSaveFontSubstTable(printer, ctx, kFontChangedOnly);
  return 1;
}

int StoreSaveDefaultFontLists(HANDLE printer, DriverContext* ctx) {
  StoreSaveDeviceFonts(printer, ctx, kFontFromDescription);
  StoreSaveOptionFonts(printer, ctx, kFontFromDescription);
  StoreSaveFontSubstTable(printer, ctx, kFontFromDescription);
  return 1;
}

void StoreInitDefaultFontSubstTable(HANDLE printer, DriverContext* ctx) {
  LONG n = 0;
  // Only the presence of the count matters, not its value: a stored 0 is also left alone.
  if (!ReadCount(printer, TEXT("DefFontTableNum"), &n))
    StoreSaveFontSubstTable(printer, ctx, kFontFromDescription | kFontDefaultTable);
}

// Entry i lands at byte i * 64 of both arrays, so entry 2 starts at 128.
void StoreSplitFontSubstEntries(const FontSubstEntry* entries, DWORD count, BYTE* faces, BYTE* devices) {
  for (DWORD i = 0; i < count; ++i) {
    std::memcpy(faces + i * kFontHalfBytes, entries[i].first, kFontHalfBytes);
    std::memcpy(devices + i * kFontHalfBytes, entries[i].second, kFontHalfBytes);
  }
}

void StoreJoinFontSubstEntries(const BYTE* faces, const BYTE* devices, DWORD count, FontSubstEntry* entries) {
  for (DWORD i = 0; i < count; ++i) {
    std::memcpy(entries[i].first, faces + i * kFontHalfBytes, kFontHalfBytes);
    std::memcpy(entries[i].second, devices + i * kFontHalfBytes, kFontHalfBytes);
  }
}

void StoreDeleteFontSubstEntries(HANDLE printer) {
  LONG last = 0;
  // Without the count there is no telling what was written, and nothing is deleted.
  if (!ReadCount(printer, TEXT("LastFontTableNum"), &last)) return;
  WCHAR name[32];
  for (LONG i = 1; i <= last; ++i) {
    HalfName(name, TEXT("TTFontTable%d"), static_cast<DWORD>(i));
    const DWORD face = DeletePrinterDataW(printer, name);
    HalfName(name, TEXT("DevFontTable%d"), static_cast<DWORD>(i));
    const DWORD device = DeletePrinterDataW(printer, name);
    // The entries were written one after another: past the first that is gone
    // there is nothing left to delete, whatever the stored count says.
    if (face == ERROR_FILE_NOT_FOUND && device == ERROR_FILE_NOT_FOUND) break;
  }
}

int StoreWriteFontSubstEntries(HANDLE printer, const FontSubstEntry* entries, DWORD count, DWORD flags) {
  if (!entries) count = 0;
  // Must come before the new "LastFontTableNum" is stored, because the deletion runs up to the old
  // one. Without it, entries 4 and 5 of a former five-entry table would stay beside a new
  // three-entry one.
  if (!(flags & kFontDefaultTable) && !StoreGetHooks().fontSubstOverwrites)
    StoreDeleteFontSubstEntries(printer);
  int result = 1;
  if (count) {
    auto* faces = static_cast<BYTE*>(SysAllocZero(count * kFontHalfBytes));
    auto* devices = static_cast<BYTE*>(SysAllocZero(count * kFontHalfBytes));
    if (faces && devices) {
      StoreSplitFontSubstEntries(entries, count, faces, devices);
      WCHAR name[32];
      // Stored names count from 1, the arrays from 0. A failed half makes the result 0 but the
      // remaining halves are still written.
      for (DWORD i = 1; i <= count; ++i) {
        HalfName(name, FaceFormat(flags), i);
        if (!StoreWritePrinterDataBinary(printer, faces + (i - 1) * kFontHalfBytes, kFontHalfBytes, name))
          result = 0;
        HalfName(name, DeviceFormat(flags), i);
        if (!StoreWritePrinterDataBinary(printer, devices + (i - 1) * kFontHalfBytes, kFontHalfBytes, name))
          result = 0;
      }
    } else {
      result = 0;
    }
    SysFree(faces);
    SysFree(devices);
  }
  // Written even after a failed entry, and as 0 for an empty table.
  if (!WriteCount(printer, flags & kFontDefaultTable ? TEXT("DefFontTableNum") : TEXT("LastFontTableNum"),
                  count))
    result = 0;
  return result;
}

DWORD StoreReadFontSubstEntries(HANDLE printer, FontSubstEntry* entries, DWORD count, DWORD flags) {
  if (!entries) return kNoMemory;
  if (count == 0) return 0;
  auto* faces = static_cast<BYTE*>(SysAllocZero(count * kFontHalfBytes));
  auto* devices = static_cast<BYTE*>(SysAllocZero(count * kFontHalfBytes));
  DWORD error = 0;
  if (faces && devices) {
    WCHAR name[32];
    for (DWORD i = 0; i < count; ++i) {
      BYTE* face = faces + i * kFontHalfBytes;
      BYTE* device = devices + i * kFontHalfBytes;
      HalfName(name, FaceFormat(flags), i + 1);
      DWORD r = ReadHalf(printer, name, face);
      HalfName(name, DeviceFormat(flags), i + 1);
      // The device half is not read once the face half has failed.
      if (r == ERROR_SUCCESS) r = ReadHalf(printer, name, device);
      if (r != ERROR_SUCCESS) {
        // Both names of the broken entry are empty, and the entries after it
        // are not read.
        face[0] = face[1] = device[0] = device[1] = 0;
        error = r;
        break;
      }
    }
    // Runs after an error too: entries past the broken one come from zeroed memory and so get
    // empty names.
    StoreJoinFontSubstEntries(faces, devices, count, entries);
    TerminateNames(entries, count);
  } else {
    error = kNoMemory;
  }
  SysFree(faces);
  SysFree(devices);
  return error;
}

// The references go first, since the collect keeps any list still named; one shared with another
// block stays alive.
void StoreFreeBlockFontLists(DriverContext* ctx, BYTE* block) {
  if (!ctx || !block) return;
  for (FontList list : kFontLists) StoreFontListSetRef(ctx, block, list, 0, 0);
  StoreFontListCollect(ctx);
}

void StoreFreeFontLists(DriverContext* ctx) {
  if (ctx) StoreFreeBlockFontLists(ctx, ctx->settings);
}

// New handles make the two blocks independent, so replacing one's list leaves the other's alone.
// Nothing is collected here: lists `to` held before stay in the table until the next collect.
void StoreCopyBlockFontLists(DriverContext* ctx, const BYTE* from, BYTE* to) {
  if (!ctx || !to) return;
  for (FontList list : kFontLists) {
    DWORD count = 0;
    const void* records = StoreFontListOf(ctx, from, list, &count);
    const DWORD bytes = count * StoreFontListKeys(list).recordSize;
    void* copy = records && count ? SysAllocZero(bytes) : nullptr;
    if (copy) std::memcpy(copy, records, bytes);
    // A null copy adopts nothing and gives handle 0, which then clears both keys.
    const DWORD handle = StoreFontListAdopt(ctx, list, copy, count);
    StoreFontListSetRef(ctx, to, list, handle ? static_cast<LONG>(count) : 0, handle);
  }
}
