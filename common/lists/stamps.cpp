/*
 * Loads, saves, moves and counts watermark stamps, each held in one section of an INI file. Calls
 * for a single stamp build its section name and pass it to ListLoadSection or ListSaveSection,
 * which put it in place of the printer name while the settings-file engine runs. The watermark
 * options are the only working copy, so loops over the list run between a snapshot push and pop. A
 * separate count decides which sections belong to the list.
 */
#include "common/lists/stamps.h"

#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lookup/key_value_sets.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/valuemap/option_choices.h"

namespace {

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

constexpr WORD kStampItems[kListStampItems] = {
    opt::kdmWmKind,      opt::kdmWmID,     opt::wdmWmChar,     opt::wdmWmImage,     opt::wdmWmCharName,
    opt::wdmWmImageName, opt::wdmWmFont,   opt::wdmWmOpaque,   opt::wdmWmUnit,      opt::wdmWmDensity,
    opt::wdmWmEffect,    opt::wdmWmPosi,   opt::wdmWmPosiTile, opt::wdmWmPage,      opt::wdmWmStartPage,
    opt::wdmWmEndPage,   opt::wdmWmAngle,  opt::wdmWmFontName, opt::wdmWmFontPoint, opt::wdmWmColor,
    opt::wdmWmColorR,    opt::wdmWmColorG, opt::wdmWmColorB,   opt::wdmWmFontStyle, opt::wdmWmFontScale,
};

// The count stands in a file every user may write: it keeps to the stamps a
// list can hold (0 to kListScratchStamp - 1).
int ReadCount(const WCHAR* file, const WCHAR* section) {
  if (!file || !file[0] || !section || !section[0]) return 0;
  const INT value = static_cast<INT>(SysIniReadInt(section, kListStampCount, 0, file));
  // A stored 300 becomes 256, and a value that is negative after the cast becomes 0.
  return value < 0 ? 0 : value > kListScratchStamp ? kListScratchStamp : value;
}

// The buffer must hold kListSectionChars characters; number and code stop one short of that to
// leave room for the terminator. With n 12 and the code "xx" the result is "Stamp12xx"; a null
// code adds nothing.
void MakeKey(WCHAR* buffer, int n, const WCHAR* code) {
  WCHAR number[kListKeyChars];
  ListFormatNumber(number, n);
  int at = 0;
  for (const WCHAR* p = kListStampPrefix; *p; ++p) buffer[at++] = *p;
  for (const WCHAR* p = number; *p && at < kListSectionChars - 1; ++p) buffer[at++] = *p;
  for (const WCHAR* p = code; p && *p && at < kListSectionChars - 1; ++p) buffer[at++] = *p;
  buffer[at] = 0;
}

}  // namespace

// The file's path is copied first: the context's own path fields are
// rebuilt by the calls that follow.
const WORD* ListStampItemIds() { return kStampItems; }

int ListLoadSection(DriverContext* ctx, const WCHAR* file, const WCHAR* section, DWORD mode) {
  if (!Usable(ctx) || !file || !file[0] || !section) return 0;
  WCHAR path[kPathChars];
  lstrcpynW(path, file, kPathChars);
  PrinterNameSwap swap(ctx, section);
  // Without the section name in the cache the engine would read the section of the printer itself,
  // so a failed swap loads nothing.
  if (!swap.ok()) return 0;
  return SetFileLoad(path, mode, ctx);
}

int ListSaveSection(DriverContext* ctx, const WCHAR* file, const WCHAR* section, DWORD mode) {
  if (!Usable(ctx) || !file || !file[0] || !section) return 0;
  WCHAR path[kPathChars];
  lstrcpynW(path, file, kPathChars);
  PrinterNameSwap swap(ctx, section);
  // Going on after a failed swap would write the stamp under the printer's own name.
  if (!swap.ok()) return 0;
  return SetFileSave(path, mode, ctx);
}

int ListGetStampCount(DriverContext* ctx) {
  return ctx ? ReadCount(CtxGetModelIniPath(ctx), ListGetLanguageSection(ctx)) : 0;
}

void ListSetStampCount(DriverContext* ctx, int n) {
  if (!ctx) return;
  WCHAR number[kListKeyChars];
  ListFormatNumber(number, n < 0 ? 0 : n);
  SysIniWriteString(ListGetLanguageSection(ctx), kListStampCount, number, CtxGetModelIniPath(ctx));
}

void ListMakeStampKey(WCHAR* buffer, int n, DriverContext* ctx) {
  if (!buffer) return;
  MakeKey(buffer, n, ctx ? ListGetLanguageSection(ctx) : nullptr);
}

void ListLoadStamp(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR section[kListSectionChars];
  ListMakeStampKey(section, n, ctx);
  ListLoadSection(ctx, CtxGetModelIniPath(ctx), section, kSfStamp);
  // kdmWmID is itself one of the stamp's items, so the load can bring in another number. Setting n
  // afterwards makes the selection match the section that was read.
  OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(n));
}

void ListSaveStamp(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR section[kListSectionChars];
  ListMakeStampKey(section, n, ctx);
  // Set before the save, so that the section records its own place. When a delete moves stamp 3 to
  // place 2, the section written holds 2.
  OptSet(ctx, opt::kdmWmID, static_cast<UINT64>(n));
  // The count names the section only once the section is written.
  const int saved = ListSaveSection(ctx, CtxGetModelIniPath(ctx), section, kSfStamp);
  // With a count of 3, saving stamp 3 makes it 4 and saving stamp 2 leaves it; stamp 256 is never
  // counted.
  if (saved && n < kListScratchStamp && n >= ListGetStampCount(ctx)) ListSetStampCount(ctx, n + 1);
  ListFreePresetSnapshots(ctx);
}

void ListDeleteStamp(DriverContext* ctx, int n) {
  if (!Usable(ctx)) return;
  const int count = ListGetStampCount(ctx);
  if (n < 0 || n >= count) return;
  // The stamps after n move down while the count still covers them all, so
  // that an interrupted delete leaves every stamp in the list (one twice)
  // rather than an empty list; the count drops once the move is done.
  CtxSnapshotPush(ctx);
  // Must run upwards, so that each section is read before it is overwritten. Deleting stamp 1 of 4
  // copies 2 to 1 and 3 to 2, then sets the count to 3. The saves stay below the count and so do
  // not change it.
  for (int m = n + 1; m < count; ++m) {
    ListLoadStamp(ctx, m);
    ListSaveStamp(ctx, m - 1);
  }
  CtxSnapshotPop(ctx, TRUE);
  ListSetStampCount(ctx, count - 1);
  ListFreePresetSnapshots(ctx);
}

void ListRefreshStampsFromDefaults(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  CtxSnapshotPush(ctx);
  const int count = ListGetStampCount(ctx);
  for (int n = 0; n < count; ++n) {
    ListLoadStamp(ctx, n);
    ListSaveStamp(ctx, n);
  }
  CtxSnapshotPop(ctx, TRUE);
}

void ListReloadSelectedStamp(DriverContext* ctx) {
  if (!Usable(ctx) || OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) == 0) return;
  const auto kind = static_cast<int32_t>(OptGetRaw(ctx, opt::kdmWmKind));
  if (!TblKeyAllowsValue(opt::kdmWmKind, kind)) return;
  ListLoadStamp(ctx, static_cast<int>(OptGet(ctx, opt::kdmWmID)));
}

int ListGetDriverStampCount(DriverContext* ctx) {
  return ctx ? ReadCount(CtxGetDriverIniPath(ctx), ListGetLanguageSection(ctx)) : 0;
}

// Unlike ListLoadStamp, this does not set kdmWmID to n, since n numbers a section of the driver
// INI and not a stamp of the user's list.
void ListLoadDriverStamp(DriverContext* ctx, int n) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR section[kListSectionChars];
  ListMakeStampKey(section, n, ctx);
  ListLoadSection(ctx, CtxGetDriverIniPath(ctx), section, kSfStamp);
}

int ListGetFileStampCount(const WCHAR* path, const WCHAR* section) { return ReadCount(path, section); }

void ListLoadFileStamp(const WCHAR* path, int n, DriverContext* ctx) {
  if (!Usable(ctx) || n < 0) return;
  WCHAR section[kListSectionChars];
  // The section name takes the context's language code, so a count meant to go with these stamps
  // has to be read with that same language section.
  ListMakeStampKey(section, n, ctx);
  ListLoadSection(ctx, path, section, kSfStamp);
}
