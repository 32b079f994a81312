/*
 * Moves the user's custom paper sizes between INI sections, the options of the size in use, the
 * slots in ctx->work->customSizes and the per-slot options. The size in use is the staging area:
 * loading goes from section to items to slot, and saving goes from slot to items to section.
 * Routines that run through all sizes this way overwrite those items and therefore work between a
 * snapshot push and pop. The model INI is read and written, while the driver INI is only read. A
 * change flag marks the slots as loaded, so the full load runs once until that flag is cleared.
 */
#include "common/lists/custom_sizes.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/derived/custom_paper.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/valuemap/option_choices.h"

namespace {

// Items of the size in use (915-919) and of the source size (920-924), in
// the order name, width, length, tray, orientation.
constexpr WORD kItems[5] = {opt::wdmFreeSizeName, opt::wdmFreeSizeWidth, opt::wdmFreeSizeLength,
                            opt::wdmFreeSizeTray, opt::wdmFreeSizeOrient};
// Must keep the order of kItems: Clear, Select and Store take either array and rely on the index
// alone.
constexpr WORD kSrcItems[5] = {opt::wdmSrcFreeSizeName, opt::wdmSrcFreeSizeWidth, opt::wdmSrcFreeSizeLength,
                               opt::wdmSrcFreeSizeTray, opt::wdmSrcFreeSizeOrient};
// The key names a size section keys its values by.
constexpr const WCHAR* kItemNames[5] = {TEXT("wdmFreeSizeName"), TEXT("wdmFreeSizeWidth"),
                                        TEXT("wdmFreeSizeLength"), TEXT("wdmFreeSizeTray"),
                                        TEXT("wdmFreeSizeOrient")};

// Width, length, tray and orientation of each slot; a zero row ends the table.
constexpr WORD kSlotOptions[kListCustomSizes + 1][4] = {
    {opt::wdmFreeSize1Width, opt::wdmFreeSize1Length, opt::wdmFreeSize1Tray, opt::wdmFreeSize1Orient},
    {opt::wdmFreeSize2Width, opt::wdmFreeSize2Length, opt::wdmFreeSize2Tray, opt::wdmFreeSize2Orient},
    {opt::wdmFreeSize3Width, opt::wdmFreeSize3Length, opt::wdmFreeSize3Tray, opt::wdmFreeSize3Orient},
    {opt::wdmFreeSize4Width, opt::wdmFreeSize4Length, opt::wdmFreeSize4Tray, opt::wdmFreeSize4Orient},
    {opt::wdmFreeSize5Width, opt::wdmFreeSize5Length, opt::wdmFreeSize5Tray, opt::wdmFreeSize5Orient},
    {opt::wdmFreeSize6Width, opt::wdmFreeSize6Length, opt::wdmFreeSize6Tray, opt::wdmFreeSize6Orient},
    {opt::wdmFreeSize7Width, opt::wdmFreeSize7Length, opt::wdmFreeSize7Tray, opt::wdmFreeSize7Orient},
    {opt::wdmFreeSize8Width, opt::wdmFreeSize8Length, opt::wdmFreeSize8Tray, opt::wdmFreeSize8Orient},
    {opt::wdmFreeSize9Width, opt::wdmFreeSize9Length, opt::wdmFreeSize9Tray, opt::wdmFreeSize9Orient},
    {opt::wdmFreeSize10Width, opt::wdmFreeSize10Length, opt::wdmFreeSize10Tray, opt::wdmFreeSize10Orient},
    {0, 0, 0, 0},
};

// Capacity in characters, the terminating zero included, since it is taken from the whole array in
// the slot.
constexpr DWORD kNameChars = sizeof(CustomPaperSlot::name) / sizeof(WCHAR);

// Checked before any slot is touched, because ctx->work is dereferenced without a further test.
bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }
bool InRange(int n) { return n >= 0 && n < kListCustomSizes; }

// `count` includes the name, which is a string and is emptied apart from the numbers. A count of 3
// clears name, width and length and leaves tray and orientation alone.
void Clear(DriverContext* ctx, const WORD (&items)[5], int count) {
  OptSetString(ctx, OptFindKey(ctx, items[0]), TEXT(""));
  for (int i = 1; i < count; ++i) OptSetRaw(ctx, items[i], 0);
}

// Slot n's per-slot options := the items 916-919.
void CopyItemsToSlotOptions(DriverContext* ctx, int n) {
  const WORD* slot = kSlotOptions[n];
  // The per-slot options hold no name, hence the shift by one: slot[0], the width, takes
  // kItems[1].
  for (int i = 0; i < 4; ++i) OptSetRaw(ctx, slot[i], OptGetRaw(ctx, kItems[i + 1]));
}

void Select(DriverContext* ctx, int n, const WORD (&items)[5]) {
  // The limit is the size of the slot array, not kListCustomSizes as in InRange, so a slot outside
  // the stored list can be selected too.
  if (!Usable(ctx) || n < 0 || n >= kCustomPaperSlots) return;
  const CustomPaperSlot& s = ctx->work->customSizes[n];
  OptSetString(ctx, OptFindKey(ctx, items[0]), s.name);
  OptSet(ctx, items[1], static_cast<DWORD>(s.width));
  OptSet(ctx, items[2], static_cast<DWORD>(s.length));
  // The cast to WORD stops sign extension: a tray of -1 is set as 65535, not 4294967295. Store
  // cuts 65535 back to the SHORT -1, so the value survives the round trip.
  OptSetRaw(ctx, items[3], static_cast<WORD>(s.tray));
  OptSetRaw(ctx, items[4], static_cast<WORD>(s.orientation));
}

// The reverse of Select, with the same accessor kind for each item: OptGet for the measures,
// OptGetRaw for tray and orientation. Change the two together.
void Store(DriverContext* ctx, int n, const WORD (&items)[5]) {
  if (!Usable(ctx) || n < 0 || n >= kCustomPaperSlots) return;
  CustomPaperSlot& s = ctx->work->customSizes[n];
  s.width = static_cast<LONG>(OptGet(ctx, items[1]));
  s.length = static_cast<LONG>(OptGet(ctx, items[2]));
  s.tray = static_cast<SHORT>(OptGetRaw(ctx, items[3]));
  s.orientation = static_cast<SHORT>(OptGetRaw(ctx, items[4]));
  OptGetString(ctx, OptFindKey(ctx, items[0]), s.name, kNameChars);
}

// The key name of item i: the option's own, else the fixed one.
const WCHAR* ItemName(DriverContext* ctx, int i) {
  const WCHAR* name = OptGetKeyName(ctx, kItems[i]);
  return name && name[0] ? name : kItemNames[i];
}

}  // namespace

// The range test also keeps the zero row at the end of the table from being handed out.
const WORD* ListCustomSizeSlotOptions(int n) { return InRange(n) ? kSlotOptions[n] : nullptr; }

bool ListIsCustomSizeListOption(WORD id) {
  for (int i = 0; i < 5; ++i)
    if (id == kItems[i] || id == kSrcItems[i]) return true;
  // Stops before the zero row, which would otherwise make id 0 count as a custom-size option.
  for (int n = 0; n < kListCustomSizes; ++n)
    for (WORD option : kSlotOptions[n])
      if (id == option) return true;
  return false;
}

int ListGetCustomSizeMax() { return kListCustomSizes; }

// Builds prefix, number and language code in that order, so each language has its own set of
// sections. `n` goes in unchanged, counted from 0. The buffer must hold kListSectionChars
// characters; number and code are cut to fit, but the prefix is copied whole and must stay shorter
// than that.
void ListMakeCustomSizeKey(WCHAR* buffer, int n, DriverContext* ctx) {
  if (!buffer) return;
  WCHAR number[kListKeyChars];
  ListFormatNumber(number, n);
  int at = 0;
  for (const WCHAR* p = kListFreeSizePrefix; *p; ++p) buffer[at++] = *p;
  for (const WCHAR* p = number; *p && at < kListSectionChars - 1; ++p) buffer[at++] = *p;
  // Without a context the key ends after the number.
  const WCHAR* code = ctx ? ListGetLanguageSection(ctx) : nullptr;
  for (const WCHAR* p = code; p && *p && at < kListSectionChars - 1; ++p) buffer[at++] = *p;
  buffer[at] = 0;
}

// Fills the items of the size in use and the per-slot options of n, but not the slot itself;
// ListStoreCustomSize must follow for that. The items' former values are lost unless the caller
// holds a snapshot.
void ListLoadCustomSize(DriverContext* ctx, int n) {
  if (!Usable(ctx) || !InRange(n)) return;
  // Removes what an earlier size left in the items before the section is read.
  Clear(ctx, kItems, 5);
  WCHAR section[kListSectionChars];
  ListMakeCustomSizeKey(section, n, ctx);
  WCHAR ini[kPathChars];
  lstrcpynW(ini, CtxGetModelIniPath(ctx), kPathChars);
  WCHAR keys[64] = {};  // the names of the section's keys: any at all
  // Only whether there is any key matters, so a list of names cut at 64 characters serves as well
  // as a full one.
  const bool held = SysIniReadString(section, nullptr, TEXT(""), keys, 64, ini) > 0;
  if (!held) {
    // An entry the model INI does not hold (the list of a language it was
    // never stored in) is the factory entry, not one of no size and no tray.
    WCHAR name[kNameChars] = {};
    UiResLoadString(ctx, kListCustomSizeCaption + static_cast<UINT>(n), name, kNameChars, FALSE);
    OptSetString(ctx, OptFindKey(ctx, kItems[0]), name);
    OptSet(ctx, kItems[1], static_cast<DWORD>(kListFactoryWidth));
    OptSet(ctx, kItems[2], static_cast<DWORD>(kListFactoryLength));
    OptSetRaw(ctx, kItems[3], static_cast<WORD>(kListFactoryTray));
    OptSetRaw(ctx, kItems[4], static_cast<WORD>(kListFactoryOrient));
  } else {
    ListLoadSection(ctx, ini, section, kSfCustomSize);
  }
  CopyItemsToSlotOptions(ctx, n);
}

// Reads the keys one by one because the section is keyed by the names of kItems while the values
// go to kSrcItems. A missing section gives an empty name and zeros here, not the factory entry,
// and the per-slot options stay untouched.
void ListLoadSrcCustomSize(DriverContext* ctx, int n) {
  if (!Usable(ctx) || !InRange(n)) return;
  Clear(ctx, kSrcItems, 5);
  WCHAR section[kListSectionChars];
  ListMakeCustomSizeKey(section, n, ctx);
  WCHAR ini[kPathChars];
  lstrcpynW(ini, CtxGetModelIniPath(ctx), kPathChars);
  WCHAR name[kNameChars] = {};
  SysIniReadString(section, ItemName(ctx, 0), TEXT(""), name, kNameChars, ini);
  OptSetString(ctx, OptFindKey(ctx, kSrcItems[0]), name);
  for (int i = 1; i < 5; ++i) OptSetRaw(ctx, kSrcItems[i], SysIniReadInt(section, ItemName(ctx, i), 0, ini));
}

// Writes whatever the items of the size in use hold, not slot n, so the slot has to be selected
// first, as ListSaveAllCustomSizes does.
void ListSaveCustomSize(DriverContext* ctx, int n) {
  if (!Usable(ctx) || !InRange(n)) return;
  WCHAR section[kListSectionChars];
  ListMakeCustomSizeKey(section, n, ctx);
  ListSaveSection(ctx, CtxGetModelIniPath(ctx), section, kSfCustomSize);
  CopyItemsToSlotOptions(ctx, n);
}

void ListLoadAllCustomSizes(DriverContext* ctx) {
  // Once the flag is up, later calls return at once, so callers may ask before each use; a section
  // changed in the INI afterwards is not seen by this routine while the flag stays up.
  if (!Usable(ctx) || (OptGetChangeFlags(ctx) & kListCustomSizesLoaded)) return;
  CtxSnapshotPush(ctx);
  for (int n = 0; n < kListCustomSizes; ++n) {
    ListLoadCustomSize(ctx, n);
    // Must come before the next turn, which overwrites the items with the following size.
    ListStoreCustomSize(ctx, n);
  }
  CtxSnapshotPop(ctx, TRUE);
  // Runs after the pop, so that the per-slot options end up matching the slots whatever the
  // snapshot put back.
  for (int n = 0; n < kListCustomSizes; ++n) ListApplyCustomSize(ctx, n);
  OptRaiseChangeFlags(ctx, kListCustomSizesLoaded);
}

void ListSaveAllCustomSizes(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  CtxSnapshotPush(ctx);
  for (int n = 0; n < kListCustomSizes; ++n) {
    ListSelectCustomSize(ctx, n);
    ListSaveCustomSize(ctx, n);
  }
  CtxSnapshotPop(ctx, TRUE);
}

void ListApplyCustomSize(DriverContext* ctx, int n) {
  if (!Usable(ctx) || !InRange(n)) return;
  const CustomPaperSlot& s = ctx->work->customSizes[n];
  const WORD* slot = kSlotOptions[n];
  OptSetRaw(ctx, slot[0], static_cast<DWORD>(s.width));
  OptSetRaw(ctx, slot[1], static_cast<DWORD>(s.length));
  OptSetRaw(ctx, slot[2], static_cast<WORD>(s.tray));
  OptSetRaw(ctx, slot[3], static_cast<WORD>(s.orientation));
}

// The Select pair copies a slot into the items, the Store pair copies the items into a slot.
void ListSelectCustomSize(DriverContext* ctx, int n) { Select(ctx, n, kItems); }
void ListSelectSrcCustomSize(DriverContext* ctx, int n) { Select(ctx, n, kSrcItems); }
void ListStoreCustomSize(DriverContext* ctx, int n) { Store(ctx, n, kItems); }
void ListStoreSrcCustomSize(DriverContext* ctx, int n) { Store(ctx, n, kSrcItems); }

// Fills the slots directly, without the items, so no snapshot is needed. The per-slot options and
// the model INI do not follow by themselves; ListApplyCustomSize and ListSaveAllCustomSizes carry
// the slots there.
void ListImportCustomSizes(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  WCHAR ini[kPathChars];
  lstrcpynW(ini, CtxGetDriverIniPath(ctx), kPathChars);
  for (int n = 0; n < kListCustomSizes; ++n) {
    CustomPaperSlot& s = ctx->work->customSizes[n];
    // The name comes from the string resources, not from the driver INI; each number missing there
    // falls back to its own factory value.
    UiResLoadString(ctx, kListCustomSizeCaption + static_cast<UINT>(n), s.name, kNameChars, FALSE);
    WCHAR section[kListSectionChars];
    ListMakeCustomSizeKey(section, n, ctx);
    s.width = static_cast<LONG>(SysIniReadInt(section, ItemName(ctx, 1), kListFactoryWidth, ini));
    s.length = static_cast<LONG>(SysIniReadInt(section, ItemName(ctx, 2), kListFactoryLength, ini));
    s.tray = static_cast<SHORT>(SysIniReadInt(section, ItemName(ctx, 3), kListFactoryTray, ini));
    s.orientation = static_cast<SHORT>(SysIniReadInt(section, ItemName(ctx, 4), kListFactoryOrient, ini));
  }
}

// Writes each size back as it was loaded, which gives a section the model INI lacks the factory
// entry. The slots and the loaded flag are not touched.
void ListRefreshCustomSizesFromDefaults(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  CtxSnapshotPush(ctx);
  for (int n = 0; n < kListCustomSizes; ++n) {
    ListLoadCustomSize(ctx, n);
    ListSaveCustomSize(ctx, n);
  }
  CtxSnapshotPop(ctx, TRUE);
}

int ListGetDriverCustomSizeCount(DriverContext* ctx) {
  if (!ctx) return 0;
  const UINT n = SysIniReadInt(ListGetLanguageSection(ctx), kListFreeSizeCount, 0, CtxGetDriverIniPath(ctx));
  // All or nothing: with ten sizes, a count of 9 or 11 answers 0 just as a missing key does.
  return n == static_cast<UINT>(kListCustomSizes) ? kListCustomSizes : 0;
}

// Writes to the model INI, whereas ListGetDriverCustomSizeCount reads the driver INI, so the one
// does not answer what the other stored.
void ListSetCustomSizeCount(DriverContext* ctx, int n) {
  if (!ctx) return;
  WCHAR number[kListKeyChars];
  ListFormatNumber(number, n < 0 ? 0 : n);
  SysIniWriteString(ListGetLanguageSection(ctx), kListFreeSizeCount, number, CtxGetModelIniPath(ctx));
}

void ListLoadDriverCustomSize(DriverContext* ctx, int n) {
  if (!Usable(ctx) || !InRange(n)) return;
  // Three items only: tray and orientation keep their values until the section is read.
  Clear(ctx, kItems, 3);
  WCHAR section[kListSectionChars];
  ListMakeCustomSizeKey(section, n, ctx);
  ListLoadSection(ctx, CtxGetDriverIniPath(ctx), section, kSfCustomSize);
}

BOOL ListGetCustomSizeOfCode(DriverContext* ctx, WORD paperCode, DWORD* width, DWORD* length) {
  if (!Usable(ctx) || !OptIsStoredPaperCode(paperCode) || !width || !length) return FALSE;
  ListLoadAllCustomSizes(ctx);
  // The stored-code test above keeps the index in range: kPaperStoredFirst + 2 is slot 2.
  const CustomPaperSlot& s = ctx->work->customSizes[paperCode - kPaperStoredFirst];
  // A size without a positive width and length counts as not found, and the outputs stay as they
  // were.
  if (s.width <= 0 || s.length <= 0) return FALSE;
  *width = static_cast<DWORD>(s.width);
  *length = static_cast<DWORD>(s.length);
  return TRUE;
}

void ListLoadCustomSizeOfCode(DriverContext* ctx, WORD paperCode) {
  if (!Usable(ctx)) return;
  if (OptIsStoredPaperCode(paperCode)) {
    ListLoadAllCustomSizes(ctx);
    // Needed after the full load, which fills the slots but may return at once; this call puts the
    // wanted size into the items in use.
    ListLoadCustomSize(ctx, paperCode - kPaperStoredFirst);
    return;
  }
  OptLoadFreeSizeSlot(ctx, paperCode, OptCustomPaperSlot(paperCode, ctx));
}
