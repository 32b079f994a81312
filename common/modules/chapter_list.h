// The chapter list of module 4: pages at which a chapter starts (printed on
// paper from a separator tray) and page ranges printed from another tray.
// The entries live in the context's work area; they are merged, checked
// against the model's limits, stored in the model INI and in settings files,
// and their trays re-validated by the rules. The property page reaches the
// same services through its page-list input; the query library through its
// status items.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// One entry, 38 bytes; an entry with page 0 is empty.
struct UcfChapterEntry {
  SHORT page;           // first page of the chapter or range, 1-30000
  SHORT tray;           // stored value of wdmChapterTray
  BYTE kind;            // wdmChapterKind: 0-3, 3 = page range
  BYTE print;           // wdmChapterPrint
  WCHAR rangeText[16];  // kind 3: "%d-%d" or "%d"; else empty
};
static_assert(sizeof(UcfChapterEntry) == 38, "a chapter entry is 38 bytes");

inline constexpr LONG kUcfChapterPageMax = 30000;
inline constexpr BYTE kUcfChapterKindRange = 3;

// Refusal reasons of a merge: the message ids the property page shows.
enum UcfChapterRefusal : int {
  kChapterOk = 0,
  kChapterTooMany = 10065,
  kChapterTooManyTrays = 10066,
  kChapterSideClash = 10068,
  kChapterBadPage = 10073,
  kChapterOverlap = 12045,
  kChapterCoverClash = 12046,
};

// The entry array (wdmChapterMax + 1 entries, zeroed), allocated on first use;
// null without memory. UcfChapterCapacity: entries below the end mark.
UcfChapterEntry* UcfChapterEntries(DriverContext* ctx);
LONG UcfChapterCapacity(DriverContext* ctx);
// Entry n when 0 <= n < wdmChapterNum (and below the capacity), else null.
UcfChapterEntry* UcfChapterEntryAt(DriverContext* ctx, LONG n);
void UcfChapterFreeEntries(DriverContext* ctx);
// Entries in use (wdmChapterNum, never above the capacity).
LONG UcfChapterCount(DriverContext* ctx);

// Reads the entries from `file` (null: the model INI) in `section` (null: the
// printer's section); entries from wdmChapterNum on are zeroed. Nothing while
// wdmChapterNum is 0. Returns wdmChapterNum.
LONG UcfChapterLoad(DriverContext* ctx, const WCHAR* file, const WCHAR* section);
// Writes the entries from 0 upward while they have a page; wdmChapterNum
// becomes the number written.
void UcfChapterSave(DriverContext* ctx, const WCHAR* file, const WCHAR* section);
// Collects the distinct trays of the kind-0 entries into wdmChapterUseTray1-8
// and their number into wdmChapterTrayNum; returns the number of distinct
// trays (also those beyond the eight slots).
LONG UcfChapterScanTrays(DriverContext* ctx);

// Merges sorted page values into the entries. Each value is a page; for kind
// 3 `lastPages` gives the range's last page (0 or equal: a single page).
// Kind, tray and print come from wdmChapterKind, wdmChapterTray and
// wdmChapterPrint. On a refusal the entries are left as they were and the
// reason is returned; kChapterOk on success (wdmChapterNum updated).
int UcfChapterMerge(DriverContext* ctx, const LONG* pages, const LONG* lastPages, int count);
// Adds one page or range (the query library's form): 0 on success, 1 when
// refused (entries unchanged).
int UcfChapterAddRange(DriverContext* ctx, LONG first, LONG last);
// Removes entry `index`; the later ones move up. 0 on success, 1 when there is
// no such entry.
int UcfChapterDelete(DriverContext* ctx, LONG index);
// Clears every entry (the end mark too); wdmChapterNum becomes 0. 0 on
// success.
int UcfChapterClear(DriverContext* ctx);
// Entry `index` as the model INI (the printer's section) holds it; FALSE
// for an index outside 0..wdmChapterMax - 1.
BOOL UcfChapterReadStored(DriverContext* ctx, LONG index, UcfChapterEntry* out);
// The last page of an entry: the number after the '-' of a range text, the
// page itself otherwise.
LONG UcfChapterLastPage(const UcfChapterEntry& e);
// 1 when the first `count` entries of the two lists differ in page, tray,
// kind or print, or either list is missing; else 0.
int UcfChapterListsDiffer(const UcfChapterEntry* a, const UcfChapterEntry* b, LONG count);
// Re-runs the rules of wdmChapterTray and wdmChapterPrint for every entry
// and takes the result into the entry (and the used-tray slots).
void UcfChapterRevalidate(DriverContext* ctx);
// Stores the value of one cover media option into the other four.
void UcfChapterCopyMediaType(DriverContext* ctx, WORD option);

// The module's events that the driver libraries share (11, 12, 13, 18, 23,
// 24 and the start and end of the module list); 1 when answered.
int UcfChapterListEvent(DriverContext* ctx, DWORD event, void* params);
