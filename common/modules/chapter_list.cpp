/*
 * Keeps the chapter list, an array of entries in the work area ordered by page, in step with
 * option keys and INI files. UcfChapterEntries creates or grows the array on demand, and the other
 * functions reach it through that call. Edits change the array, then wdmChapterNum, then rescan
 * the trays, in that order because the scan reads the count. UcfChapterListEvent drives loading,
 * saving, revalidation and freeing. A page of 0 marks an unused entry and ends the list.
 */
#include "common/modules/chapter_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/devmode/option_sync.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/storage/stored_options.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"

namespace {

constexpr WORD kUseTrayKeys[8] = {opt::wdmChapterUseTray1, opt::wdmChapterUseTray2, opt::wdmChapterUseTray3,
                                  opt::wdmChapterUseTray4, opt::wdmChapterUseTray5, opt::wdmChapterUseTray6,
                                  opt::wdmChapterUseTray7, opt::wdmChapterUseTray8};
constexpr WORD kMediaKeys[5] = {opt::kdmCoverMediaType, opt::kdmBackCoverMediaType, opt::kdmMPInputMediaType,
                                opt::kdmChapterMediaType, opt::kdmReverseCoverMediaType};
// The longest entry array a model may ask for; a larger wdmChapterMax from
// a damaged INI is cut to it.
constexpr LONG kMaxEntries = 4096;
constexpr int kWorkSection = kSectionWork;
constexpr DWORD kWorkKeysMode = kStoreModeByKeyName;

// Narrows the stored 64-bit value to a signed LONG, so a stored 0xFFFFFFFF reads as -1 and the
// range checks of the callers can reject or clamp it.
LONG Raw(DriverContext* ctx, WORD id) { return static_cast<LONG>(static_cast<INT64>(OptGetRaw(ctx, id))); }

// Pages 5 and 12 give "5-12"; a last page of 0 or 5 gives just "5". UcfChapterLastPage reads the
// text back.
void PutRangeText(UcfChapterEntry& e, LONG first, LONG last) {
  if (last == 0 || last == first)
    wsprintfW(e.rangeText, TEXT("%d"), static_cast<int>(first));
  else
    wsprintfW(e.rangeText, TEXT("%d-%d"), static_cast<int>(first), static_cast<int>(last));
}

// The keys of entry index i: "wdmChapterPage%d" ... with n = i + 1.
void KeyName(WCHAR* out, size_t, const WCHAR* field, LONG index) {
  // Key names count from 1 while the array counts from 0: field "Page" at index 0 gives
  // "wdmChapterPage1".
  wsprintfW(out, TEXT("wdmChapter%s%d"), field, static_cast<int>(index + 1));
}

// A null file or section means the stored list of this printer: the model INI and the section
// named after the printer. The store events rely on this by passing null for both.
const WCHAR* FileOr(DriverContext* ctx, const WCHAR* file) { return file ? file : CtxGetModelIniPath(ctx); }
const WCHAR* SectionOr(DriverContext* ctx, const WCHAR* section) {
  return section ? section : CtxGetPrinterName(ctx);
}

void WriteInt(const WCHAR* section, const WCHAR* field, LONG index, LONG value, const WCHAR* file) {
  WCHAR key[48];
  WCHAR text[16];
  KeyName(key, 48, field, index);
  wsprintfW(text, TEXT("%d"), static_cast<int>(value));
  SysIniWriteString(section, key, text, file);
}

void ReadEntry(const WCHAR* sec, LONG i, const WCHAR* ini, UcfChapterEntry* e) {
  WCHAR key[48];
  KeyName(key, 48, TEXT("Page"), i);
  const LONG page = static_cast<INT>(SysIniReadInt(sec, key, 0, ini));
  // A page outside 0 to kUcfChapterPageMax becomes 0, so a damaged value turns into an unused
  // entry instead of a wrong page.
  e->page = static_cast<SHORT>(page >= 0 && page <= kUcfChapterPageMax ? page : 0);
  KeyName(key, 48, TEXT("Tray"), i);
  e->tray = static_cast<SHORT>(SysIniReadInt(sec, key, 0, ini));
  KeyName(key, 48, TEXT("Kind"), i);
  e->kind = static_cast<BYTE>(SysIniReadInt(sec, key, 0, ini));
  KeyName(key, 48, TEXT("Print"), i);
  e->print = static_cast<BYTE>(SysIniReadInt(sec, key, 0, ini));
  KeyName(key, 48, TEXT("PageRange"), i);
  SysIniReadString(sec, key, TEXT(""), e->rangeText, 16, ini);
}

bool IsRange(const UcfChapterEntry& e) { return e.kind == kUcfChapterKindRange; }

// The used trays of `entries` (count in use): distinct tray numbers of the
// kind-0 entries in order.
LONG CollectTrays(const UcfChapterEntry* entries, LONG count, SHORT* trays, LONG slots) {
  LONG n = 0;
  // Holds every distinct tray, because the output array may have fewer slots than there are trays.
  std::vector<SHORT> seen;
  for (LONG i = 0; i < count; ++i) {
    const UcfChapterEntry& e = entries[i];
    // Entries of other kinds, ranges included, do not count towards the used trays.
    if (e.page == 0 || e.kind != 0) continue;
    if (std::find(seen.begin(), seen.end(), e.tray) != seen.end()) continue;
    seen.push_back(e.tray);
    if (n < slots) trays[n] = e.tray;
    // Counts on past the last slot, so a caller can see that there are too many: ten distinct
    // trays with 8 slots fill 8 and return 10.
    ++n;
  }
  return n;
}

}  // namespace

LONG UcfChapterCapacity(DriverContext* ctx) {
  // Called before the capacity is read, since it may grow the array to a raised limit.
  if (!UcfChapterEntries(ctx)) return 0;
  // The array has one entry more than may be used, so that even a full list is followed by a zero
  // entry.
  return ctx->work->chapter.capacity - 1;
}

UcfChapterEntry* UcfChapterEntries(DriverContext* ctx) {
  if (!ctx || !ctx->work) return nullptr;
  ChapterWork& w = ctx->work->chapter;
  // The array follows the limit: one made before the limits were read (a
  // load of the stored keys reads the entries) grows when they allow more,
  // keeping its entries.
  const LONG max = std::clamp<LONG>(Raw(ctx, opt::wdmChapterMax), 0, kMaxEntries);
  // The array only grows here; after the limit is lowered it keeps its larger capacity until
  // UcfChapterFreeEntries. Growing moves the entries, so a pointer obtained earlier must not be
  // kept across a change of wdmChapterMax.
  if (!w.entries || w.capacity < max + 1) {
    // GPTR zeroes the memory, so entries beyond the copied ones start as unused.
    BYTE* grown = static_cast<BYTE*>(GlobalAlloc(GPTR, sizeof(UcfChapterEntry) * (max + 1)));
    // If the memory cannot be had, an existing array stays in use with its old capacity; null is
    // returned only when there was none.
    if (!grown) return w.entries ? reinterpret_cast<UcfChapterEntry*>(w.entries) : nullptr;
    if (w.entries) {
      std::memcpy(grown, w.entries, sizeof(UcfChapterEntry) * static_cast<size_t>(w.capacity));
      GlobalFree(w.entries);
    }
    w.entries = grown;
    w.capacity = max + 1;
  }
  return reinterpret_cast<UcfChapterEntry*>(w.entries);
}

void UcfChapterFreeEntries(DriverContext* ctx) {
  if (!ctx || !ctx->work) return;
  ChapterWork& w = ctx->work->chapter;
  if (w.entries) GlobalFree(w.entries);
  // Pointer and capacity are reset together, so the next UcfChapterEntries call builds a new
  // array.
  w.entries = nullptr;
  w.capacity = 0;
}

LONG UcfChapterCount(DriverContext* ctx) {
  LONG cap = UcfChapterCapacity(ctx);
  // The stored count can exceed the array: a count of 120 with a capacity of 50 gives 50. Without
  // the clamp, loops over the count would run past the entries.
  return std::clamp<LONG>(Raw(ctx, opt::wdmChapterNum), 0, cap);
}

UcfChapterEntry* UcfChapterEntryAt(DriverContext* ctx, LONG n) {
  UcfChapterEntry* e = UcfChapterEntries(ctx);
  if (!e || n < 0 || n >= UcfChapterCount(ctx)) return nullptr;
  return e + n;
}

// Reads one entry straight from the INI into the caller's record and leaves the array in memory as
// it is.
BOOL UcfChapterReadStored(DriverContext* ctx, LONG index, UcfChapterEntry* out) {
  if (!out || index < 0 || index >= Raw(ctx, opt::wdmChapterMax)) return FALSE;
  *out = UcfChapterEntry{};
  ReadEntry(CtxGetPrinterName(ctx), index, CtxGetModelIniPath(ctx), out);
  return TRUE;
}

// The last page exists only in the range text: page 5 with "5-12" gives 12. A text with no dash,
// nothing after it, or a smaller number gives the entry's own page, so the result is never below
// it.
LONG UcfChapterLastPage(const UcfChapterEntry& e) {
  if (!IsRange(e)) return e.page;
  int dash = 0;
  while (dash < 16 && e.rangeText[dash] && e.rangeText[dash] != TEXT('-')) ++dash;
  if (dash >= 15 || e.rangeText[dash] != TEXT('-')) return e.page;
  LONG last = 0;
  // Stops adding digits once the number passes kUcfChapterPageMax, which keeps a long run of
  // digits from overflowing.
  for (int p = dash + 1;
       p < 16 && e.rangeText[p] >= TEXT('0') && e.rangeText[p] <= TEXT('9') && last <= kUcfChapterPageMax;
       ++p)
    last = last * 10 + (e.rangeText[p] - TEXT('0'));
  return last < e.page ? e.page : last;
}

LONG UcfChapterLoad(DriverContext* ctx, const WCHAR* file, const WCHAR* section) {
  LONG num = Raw(ctx, opt::wdmChapterNum);
  if (num == 0) return 0;
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  if (!entries) return num;
  const WCHAR* ini = FileOr(ctx, file);
  const WCHAR* sec = SectionOr(ctx, section);
  // The loop is bounded by the capacity, not by the stored count, which may be larger. Entries
  // past the count are cleared so that none of the former list remain, yet the return value is the
  // stored count, uncut.
  const LONG cap = UcfChapterCapacity(ctx);
  for (LONG i = 0; i < cap; ++i) {
    UcfChapterEntry& e = entries[i];
    e = UcfChapterEntry{};
    if (i >= num) continue;
    ReadEntry(sec, i, ini, &e);
  }
  return num;
}

void UcfChapterSave(DriverContext* ctx, const WCHAR* file, const WCHAR* section) {
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  if (!entries) return;
  const WCHAR* ini = FileOr(ctx, file);
  const WCHAR* sec = SectionOr(ctx, section);
  const LONG cap = UcfChapterCapacity(ctx);
  LONG i = 0;
  for (; i < cap; ++i) {
    const UcfChapterEntry& e = entries[i];
    WriteInt(sec, TEXT("Page"), i, e.page, ini);
    WriteInt(sec, TEXT("Tray"), i, e.tray, ini);
    WriteInt(sec, TEXT("Kind"), i, e.kind, ini);
    WriteInt(sec, TEXT("Print"), i, e.print, ini);
    WCHAR key[48];
    KeyName(key, 48, TEXT("PageRange"), i);
    SysIniWriteString(sec, key, e.rangeText, ini);
    // The test comes after the writes, so the first unused entry is written too and puts a page of
    // 0 behind the list in the file.
    if (e.page == 0) break;
  }
  // The count is taken from the entries themselves: it is the index of the first page of 0, or the
  // capacity when the list is full.
  OptSetRaw(ctx, opt::wdmChapterNum, static_cast<UINT64>(i));
}

LONG UcfChapterScanTrays(DriverContext* ctx) {
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  SHORT trays[8] = {};
  LONG n = entries ? CollectTrays(entries, UcfChapterCount(ctx), trays, 8) : 0;
  // Keys beyond the trays found are set to 0, so no tray of an earlier scan stays behind.
  for (int k = 0; k < 8; ++k) OptSetRaw(ctx, kUseTrayKeys[k], k < n ? static_cast<UINT64>(trays[k]) : 0);
  OptSetRaw(ctx, opt::wdmChapterTrayNum, static_cast<UINT64>(std::min<LONG>(n, 8)));
  // Returns the full number of distinct trays, even when it is more than the 8 the keys can hold.
  return n;
}

// Builds the merged list in a separate vector and checks it completely before copying it back, so
// a refused merge leaves the entries and the option keys as they were. The new values take their
// kind, tray and print setting from the current option keys.
int UcfChapterMerge(DriverContext* ctx, const LONG* pages, const LONG* lastPages, int count) {
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  if (!entries) return kChapterTooMany;
  const LONG cap = UcfChapterCapacity(ctx);
  const LONG old = UcfChapterCount(ctx);
  const BYTE kind = static_cast<BYTE>(Raw(ctx, opt::wdmChapterKind));
  const bool takesTray = kind == 0 || kind == kUcfChapterKindRange;
  // Kinds other than 0 and the range kind carry no tray or print setting; theirs are stored as 0.
  const SHORT tray = takesTray ? static_cast<SHORT>(Raw(ctx, opt::wdmChapterTray)) : 0;
  const BYTE print = takesTray ? static_cast<BYTE>(Raw(ctx, opt::wdmChapterPrint)) : 0;
  const bool coverBlocksFirst = Raw(ctx, opt::kdmFuncSelectCover) != 0 && Raw(ctx, opt::kdmCoverType) != 1;

  std::vector<UcfChapterEntry> out;
  // Index of the next old entry to copy; both lists are sorted, so one pass merges them. Old pages
  // 2, 5, 9 with new pages 5, 7 give 2, the new 5, 7, 9.
  LONG o = 0;
  for (int i = 0; i < count; ++i) {
    const LONG first = pages[i];
    // Last pages count only for the range kind; 0 stands for a single page.
    LONG last = kind == kUcfChapterKindRange && lastPages ? lastPages[i] : 0;
    if (first < 1 || first > kUcfChapterPageMax || last < 0 || last > kUcfChapterPageMax)
      return kChapterBadPage;
    if (last != 0 && last < first) return kChapterBadPage;
    const LONG end = last ? last : first;
    if (i > 0 && first < pages[i - 1]) return kChapterBadPage;  // values come sorted
    // Every old entry that the new value or range would overlap.
    for (LONG k = 0; k < old; ++k) {
      const UcfChapterEntry& e = entries[k];
      if (e.page == 0 || e.page == first) continue;  // the same page is replaced
      const LONG eLast = UcfChapterLastPage(e);
      // An old range 5-8 refuses a new page 8, because 8 lies within it.
      if (IsRange(e) && first <= eLast && end >= e.page) return kChapterOverlap;
      // The reverse case: a new range 3-6 refuses an old single page 5.
      if (end != first && e.page >= first && e.page <= end) return kChapterOverlap;
    }
    if (kind == kUcfChapterKindRange && first == 1 && coverBlocksFirst) return kChapterCoverClash;
    while (o < old && entries[o].page != 0 && entries[o].page < first) out.push_back(entries[o++]);
    // Only a new value can match here, since the old entries copied so far have smaller pages. The
    // first of equal values is kept.
    if (!out.empty() && out.back().page == first) continue;  // a repeat
    UcfChapterEntry e{};
    e.page = static_cast<SHORT>(first);
    e.kind = kind;
    e.tray = tray;
    e.print = print;
    if (kind == kUcfChapterKindRange) PutRangeText(e, first, end);
    if (o < old && entries[o].page == first) ++o;  // replaced
    out.push_back(e);
    if (static_cast<LONG>(out.size()) > cap) return kChapterTooMany;
  }
  while (o < old && entries[o].page != 0) out.push_back(entries[o++]);
  if (static_cast<LONG>(out.size()) > cap) return kChapterTooMany;

  SHORT trays[8];
  // Checked on the merged list, so trays of replaced entries no longer count and those of new
  // entries do.
  if (CollectTrays(out.data(), static_cast<LONG>(out.size()), trays, 8) > Raw(ctx, opt::wdmChapterTrayMax))
    return kChapterTooManyTrays;
  // Print settings 1 and 2 may not share a tray, whichever entries they come from.
  for (const UcfChapterEntry& two : out) {
    if (two.print != 2) continue;
    for (const UcfChapterEntry& one : out)
      if (one.print == 1 && one.tray == two.tray) return kChapterSideClash;
  }
  // The first write to the list. Entries behind the merged ones are cleared, so a shorter result
  // leaves no remains.
  for (LONG k = 0; k < cap; ++k) entries[k] = k < static_cast<LONG>(out.size()) ? out[k] : UcfChapterEntry{};
  OptSetRaw(ctx, opt::wdmChapterNum, out.size());
  UcfChapterScanTrays(ctx);
  return kChapterOk;
}

int UcfChapterAddRange(DriverContext* ctx, LONG first, LONG last) {
  // Reduces the detailed result codes to 0 for success and 1 for failure. The last page has an
  // effect only while wdmChapterKind is the range kind.
  return UcfChapterMerge(ctx, &first, &last, 1) == kChapterOk ? 0 : 1;
}

int UcfChapterDelete(DriverContext* ctx, LONG index) {
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  const LONG n = UcfChapterCount(ctx);
  if (!entries || index < 0 || index >= n) return 1;
  const LONG cap = UcfChapterCapacity(ctx);
  // Moves the later entries down by one and clears the last, keeping the list free of gaps:
  // deleting index 1 of pages 2, 5, 9 leaves 2, 9. A gap would end the list early for code that
  // stops at page 0.
  for (LONG k = index; k + 1 < cap; ++k) entries[k] = entries[k + 1];
  entries[cap - 1] = UcfChapterEntry{};
  OptSetRaw(ctx, opt::wdmChapterNum, static_cast<UINT64>(n - 1));
  UcfChapterScanTrays(ctx);
  return 0;
}

int UcfChapterClear(DriverContext* ctx) {
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  if (!entries) return 1;
  // Runs over the full capacity, so the spare end entry is zeroed as well.
  for (LONG k = 0; k < ctx->work->chapter.capacity; ++k) entries[k] = UcfChapterEntry{};
  OptSetRaw(ctx, opt::wdmChapterNum, 0);
  UcfChapterScanTrays(ctx);
  return 0;
}

int UcfChapterListsDiffer(const UcfChapterEntry* a, const UcfChapterEntry* b, LONG count) {
  if (!a || !b) return 1;
  for (LONG i = 0; i < count; ++i)
    if (a[i].page != b[i].page || a[i].tray != b[i].tray || a[i].kind != b[i].kind ||
        a[i].print != b[i].print)
      return 1;
  return 0;
}

void UcfChapterRevalidate(DriverContext* ctx) {
  UcfChapterEntry* entries = UcfChapterEntries(ctx);
  if (!entries) return;
  // The two option keys serve below as the place where each entry is tested; their values are
  // saved here and put back at the end, so the user's current choice survives.
  const UINT64 savedTray = OptGetRaw(ctx, opt::wdmChapterTray);
  const UINT64 savedPrint = OptGetRaw(ctx, opt::wdmChapterPrint);
  const LONG n = UcfChapterCount(ctx);
  for (LONG i = 0; i < n; ++i) {
    UcfChapterEntry& e = entries[i];
    // The cast through USHORT keeps a negative tray from being sign-extended to 64 bits; reading
    // it back as SHORT restores the sign.
    OptSetRaw(ctx, opt::wdmChapterTray, static_cast<UINT64>(static_cast<USHORT>(e.tray)));
    RuleRunOptionTransactById(ctx, opt::wdmChapterTray);
    // The option now holds what the rules made of the tray, which may differ from what was put in.
    const SHORT tray = static_cast<SHORT>(OptGetRaw(ctx, opt::wdmChapterTray));
    if (tray != e.tray) {
      // The used-tray key that held the old tray follows the change, so the keys still name the
      // entry's tray without a new scan. Only the first match is changed.
      for (WORD key : kUseTrayKeys) {
        if (static_cast<SHORT>(OptGetRaw(ctx, key)) != e.tray) continue;
        OptSetRaw(ctx, key, static_cast<UINT64>(static_cast<USHORT>(tray)));
        break;
      }
      e.tray = tray;
    }
    // Done after the tray, so the print rules run while the option holds this entry's final tray.
    OptSetRaw(ctx, opt::wdmChapterPrint, e.print);
    RuleRunOptionTransactById(ctx, opt::wdmChapterPrint);
    e.print = static_cast<BYTE>(OptGetRaw(ctx, opt::wdmChapterPrint));
  }
  OptSetRaw(ctx, opt::wdmChapterTray, savedTray);
  OptSetRaw(ctx, opt::wdmChapterPrint, savedPrint);
}

void UcfChapterCopyMediaType(DriverContext* ctx, WORD option) {
  // An option outside the five media keys changes nothing; for one of them, the other four take
  // its value.
  if (std::find(std::begin(kMediaKeys), std::end(kMediaKeys), option) == std::end(kMediaKeys)) return;
  const UINT64 value = OptGetRaw(ctx, option);
  for (WORD key : kMediaKeys)
    if (key != option) OptSetRaw(ctx, key, value);
}

int UcfChapterListEvent(DriverContext* ctx, DWORD event, void* params) {
  if (!ctx || !ctx->work) return 0;
  ChapterWork& w = ctx->work->chapter;
  switch (event) {
    case kEventModulesStart:
      w.loadedOnce = 0;
      return 0;
    case kEventModulesEnd:
      UcfChapterFreeEntries(ctx);
      return 0;
    case kEventSettingsLoaded:
      UcfChapterRevalidate(ctx);
      return 1;
    case kEventLoadStored: {
      auto* result = UcfEventParams<kEventLoadStored>(params);
      // The stored list is loaded once between module starts. The flag is set before loading, so
      // the same event raised again meanwhile returns at once.
      if (w.loadedOnce) return 1;
      w.loadedOnce = 1;
      int loaded = StoreLoadKeys(ctx->printer, ctx, kWorkSection, kWorkKeysMode);
      // The limits must be read before the entries, because wdmChapterMax sets the size of the
      // array they are loaded into. Revalidation comes last, since it needs the loaded entries.
      CtxLoadChapterLimits(ctx);
      UcfChapterLoad(ctx, nullptr, nullptr);
      UcfChapterRevalidate(ctx);
      if (result) result->result = static_cast<DWORD>(loaded);
      return 1;
    }
    case kEventPublicApplied:
      if (OptGetRaw(ctx, opt::kdmFuncSelectChapter)) CtxRaiseLoadStored(ctx);
      return 1;
    case kEventStoreLoaded:
    case kEventStoreSaved: {
      auto* b = UcfEventParams<kEventStoreLoaded, kEventStoreSaved>(params);
      // Only the work section, stored by key name, concerns the chapter list; events for other
      // sections or modes are passed over.
      if (!b || b->section != kWorkSection || b->mode != kWorkKeysMode) return 0;
      if (event == kEventStoreLoaded)
        UcfChapterLoad(ctx, nullptr, nullptr);
      else
        UcfChapterSave(ctx, nullptr, nullptr);
      return 0;
    }
    case kEventSettingsFileDone: {
      auto* b = UcfEventParams<kEventSettingsFileDone>(params);
      if (!b || !b->path) return 0;
      const DWORD f = b->mode;
      OptionKey* num = OptFindKey(ctx, opt::wdmChapterNum);
      const bool marked = num && (num->state & kStateLayoutMask) != 0;
      const WCHAR* section = (f & 8) ? ListGetLanguageSection(ctx) : nullptr;
      // Mode 1 loads unconditionally, mode 5 only when wdmChapterNum has layout state bits set,
      // and mode 9 loads from the language section. Mode 2 saves unconditionally and mode 6 under
      // the same condition as 5.
      if (f == 1 || ((f & 1) && (f & 4) && marked) || ((f & 1) && (f & 8)))
        UcfChapterLoad(ctx, b->path, section);
      else if (f == 2 || ((f & 2) && (f & 4) && marked))
        UcfChapterSave(ctx, b->path, section);
      return 0;
    }
    default:
      return 0;
  }
}
