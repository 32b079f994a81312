/*
 * Brings a printer's model INI in line with the driver INI and mends its lists when they are
 * damaged. An update picks the target file, copies the custom-size and stamp lists or just their
 * version, then the printer-information record, and last lays the default package's size fields
 * over the result. List counts and the settings version sit in the language section, the entries
 * in sections of their own. The repair instead loads and saves entries through the context,
 * between a snapshot push and pop.
 */
#include "common/install/printer_info.h"

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/install/install_markers.h"
#include "common/install/install_sections.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"
#include "common/tables/driver_constants.h"

namespace {

constexpr WCHAR kPrinterInformation[] = TEXT("PrinterInformation");
constexpr WCHAR kOrlixInfo[] = TEXT("ORLIXINFO");
constexpr WCHAR kSizeKeys[5][20] = {TEXT("wdmFreeSizeName"), TEXT("wdmFreeSizeWidth"),
                                    TEXT("wdmFreeSizeLength"), TEXT("wdmFreeSizeTray"),
                                    TEXT("wdmFreeSizeOrient")};
// The count a copy or a repair takes from a file at most.
constexpr int kMaxStamps = 999;

// Clamps the stored count so that it can bound a loop: a missing key or a negative number gives 0,
// and 1200 gives 999.
int ReadCount(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  const auto n = static_cast<INT>(SysIniReadInt(section, key, 0, file));
  return n < 0 ? 0 : (n > kMaxStamps ? kMaxStamps : n);
}

void Copy(const WCHAR* path, WCHAR (&out)[kPathBuffer]) {
  SysCopyWhole(out, kPathBuffer, path ? path : TEXT(""));
}

// Every key of the entry sections of one list from source to target, the
// target written once with all of them. Each value read is the source's as
// it was (also where source and target are one file: a key written holds
// the value it was read with).
void CopyEntries(const WCHAR* target, const WCHAR* source, DriverContext* ctx, const WCHAR* countKey,
                 void (*makeKey)(WCHAR*, int, DriverContext*), const WCHAR* const* keys, int keyCount) {
  const WCHAR* language = ListGetLanguageSection(ctx);
  SysIniBatch batch;
  InstCopyValueInto(source, &batch, language, countKey, FALSE);
  const int count = ReadCount(language, countKey, source);
  for (int i = 0; i < count; ++i) {
    WCHAR section[kListSectionChars];
    makeKey(section, i, ctx);
    InstCopyValueInto(source, &batch, section, kInstKstVersion, TRUE);
    for (int k = 0; k < keyCount; ++k) InstCopyValueInto(source, &batch, section, keys[k], FALSE);
  }
  batch.Write(target);
}

// Sends the event that reports how the list copy ended: current is 1 when the target's lists were
// kept, 0 when they were copied.
void SendListsCopied(DriverContext* ctx, const WCHAR* source, const WCHAR* target, DWORD64 current) {
  InstListsCopiedEvent block{source, target, current};
  CtxSendEvent<kEventListsCopied>(ctx, &block);
}

bool ValueMissing(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  WCHAR value[kPathBuffer] = {};
  InstIniReadText(section, key, value, kPathBuffer, file);
  return value[0] == 0;
}

bool CustomSizesDamaged(DriverContext* ctx, const WCHAR* ini) {
  for (int i = 0; i < kListCustomSizes; ++i) {
    WCHAR section[kListSectionChars];
    ListMakeCustomSizeKey(section, i, ctx);
    // Starts at 1 because an empty name (key 0) is no damage.
    for (int k = 1; k < 5; ++k)
      if (ValueMissing(section, kSizeKeys[k], ini)) return true;
  }
  return false;
}

bool StampDamaged(DriverContext* ctx, const WCHAR* ini, int n) {
  WCHAR section[kListSectionChars];
  ListMakeStampKey(section, n, ctx);
  const INT kind = static_cast<INT>(SysIniReadInt(section, OptGetKeyName(ctx, opt::kdmWmKind), 0, ini));
  const WORD* items = ListStampItemIds();
  for (int k = 0; k < kListStampItems; ++k) {
    const WORD id = items[k];
    const bool text = id == opt::wdmWmChar || id == opt::wdmWmCharName;
    const bool image = id == opt::wdmWmImage || id == opt::wdmWmImageName;
    // Text items count only for kind 1 and image items only for kind 2: a stamp of kind 1 with an
    // empty wdmWmImage is intact, but with an empty wdmWmChar it is damaged.
    if ((text && kind != 1) || (image && kind != 2)) continue;
    const WCHAR* name = OptGetKeyName(ctx, id);
    if (name && ValueMissing(section, name, ini)) return true;
  }
  return false;
}

}  // namespace

int InstCopyPrinterInformation(const WCHAR*, const WCHAR* target, const WCHAR* source) {
  InstCopyValue(source, target, kPrinterInformation, kOrlixInfo, FALSE);
  return 1;
}

// The driver INI argument is not read: the version compared against is the context's constant.
// noVersion may be null.
BOOL InstIsListVersionOutdated(const WCHAR* modelIni, const WCHAR*, int* noVersion, DriverContext* ctx) {
  if (noVersion) *noVersion = 0;
  const WCHAR* language = ListGetLanguageSection(ctx);
  const UINT version = SysIniReadInt(language, kInstKstVersion, 0xFFFF, modelIni);
  if (version == 0xFFFF) {
    if (noVersion) *noVersion = 1;
    return TRUE;
  }
  const auto current = static_cast<WORD>(TblGetConstantNumber(ctx, kDcSettingsFileVersion));
  return !SetFileSameMajor(static_cast<WORD>(version), current);
}

void InstCopyListDefaults(const WCHAR* target, const WCHAR* source, DriverContext* ctx) {
  if (!ctx || !target || !source) return;
  int noVersion = 0;
  if (SysFileExists(target) && !InstIsListVersionOutdated(target, source, &noVersion, ctx)) {
    SendListsCopied(ctx, source, target, 1);
    return;
  }
  const WCHAR* sizeKeys[5] = {kSizeKeys[0], kSizeKeys[1], kSizeKeys[2], kSizeKeys[3], kSizeKeys[4]};
  CopyEntries(target, source, ctx, kListFreeSizeCount, ListMakeCustomSizeKey, sizeKeys, 5);
  const WCHAR* stampKeys[kListStampItems];
  const WORD* items = ListStampItemIds();
  int named = 0;
  // Ids without a key name are left out, so named, not kListStampItems, is the number of keys to
  // copy.
  for (int k = 0; k < kListStampItems; ++k)
    if (const WCHAR* name = OptGetKeyName(ctx, items[k])) stampKeys[named++] = name;
  CopyEntries(target, source, ctx, kListStampCount, ListMakeStampKey, stampKeys, named);
  SendListsCopied(ctx, source, target, 0);
  // Written last: a copy cut short before this line leaves the old version in place, and the next
  // call copies again.
  InstCopyValue(source, target, ListGetLanguageSection(ctx), kInstKstVersion, FALSE);
}

void InstCopyCustomSizeFields(const WCHAR* target, const WCHAR* source, DriverContext* ctx) {
  if (!ctx || !target || !source) return;
  const WCHAR* language = ListGetLanguageSection(ctx);
  if (!language || !language[0]) return;
  WCHAR package[kPathBuffer] = {};
  InstIniReadText(language, kInstDefaultKst, package, kPathBuffer, source);
  if (!package[0]) return;
  SetFileResolveDriverRelative(package, kPathBuffer, ctx);
  if (!SysHasDrive(package)) return;
  const int count = ReadCount(language, kListFreeSizeCount, source);
  for (int i = 0; i < count && i < kListCustomSizes; ++i) {
    WCHAR section[kListSectionChars];
    ListMakeCustomSizeKey(section, i, ctx);
    for (const WCHAR* key : kSizeKeys) {
      WCHAR value[kPathBuffer] = {};
      // The default \x01 tells an absent key from an empty one: an absent key leaves the target's
      // value alone, while an empty value in the package overwrites it.
      if (SysIniReadString(section, key, TEXT("\x01"), value, kPathBuffer, package) == 1 && value[0] == 1)
        continue;  // not in the package
      SysIniWriteString(section, key, value, target);
    }
  }
  // Set also when the count was 0, but not after the early returns above for a missing language,
  // package or drive.
  SysIniWriteKeepTime(kInstBatchInstallDone, kInstBatchInstallDone, TEXT("1"), source);
}

int InstUpdatePrinterInfoEx(HANDLE printer, DWORD64, BOOL versionOnly, DriverContext* ctx, BOOL ownIni) {
  if (!ctx || !ctx->work) return 1;
  WCHAR target[kPathBuffer] = {};
  if (ownIni)
    Copy(CtxGetModelIniPath(ctx), target);
  else
    SysBuildModelIniPath(target, nullptr, 0, printer);
  WCHAR source[kPathBuffer];
  Copy(CtxGetDriverIniPath(ctx), source);
  if (!target[0] || !source[0]) return 1;
  if (versionOnly) {
    const WCHAR* language = ListGetLanguageSection(ctx);
    // Marks the lists with the driver's version without copying them, so a later full update keeps
    // them if that version has the current major.
    if (language && language[0]) InstCopyValue(source, target, language, kInstKstVersion, FALSE);
  } else {
    InstCopyListDefaults(target, source, ctx);
  }
  InstCopyPrinterInformation(nullptr, target, source);
  // Must follow the list copy, which would otherwise put the driver INI's sizes over the
  // package's.
  InstCopyCustomSizeFields(target, source, ctx);
  return 1;
}

int InstUpdatePrinterInfo(HANDLE printer, DWORD64 ignored, BOOL versionOnly, DriverContext* ctx) {
  return InstUpdatePrinterInfoEx(printer, ignored, versionOnly, ctx, FALSE);
}

int InstRepairLists(DriverContext* ctx) {
  if (!ctx || !ctx->work || !ctx->settings) return 0;
  WCHAR driverIni[kPathBuffer], modelIni[kPathBuffer];
  Copy(CtxGetDriverIniPath(ctx), driverIni);
  Copy(CtxGetModelIniPath(ctx), modelIni);
  const WCHAR* printer = CtxGetPrinterSection(ctx);
  const WCHAR* language = ListGetLanguageSection(ctx);
  if (!driverIni[0] || !modelIni[0] || !printer || !printer[0] || !language || !language[0]) return 0;

  if (CustomSizesDamaged(ctx, modelIni)) {
    const int factory = ListGetDriverCustomSizeCount(ctx);
    // Loading an entry changes the settings in use, so they are saved here and put back by the
    // pop.
    CtxSnapshotPush(ctx);
    // Unlike the stamps below, the sizes are replaced outright: the stored ones are not read back,
    // and the count becomes the driver's.
    ListSetCustomSizeCount(ctx, factory);
    for (int i = 0; i < factory; ++i) {
      ListLoadDriverCustomSize(ctx, i);
      ListSaveCustomSize(ctx, i);
    }
    CtxSnapshotPop(ctx, TRUE);
  }

  const int count = ListGetStampCount(ctx);
  const int factory = ListGetDriverStampCount(ctx) > kMaxStamps ? kMaxStamps : ListGetDriverStampCount(ctx);
  // An empty list counts as damaged too, so it is refilled from the driver's stamps.
  bool damaged = count <= 0;
  for (int i = 0; !damaged && i < count && i < kMaxStamps; ++i) damaged = StampDamaged(ctx, modelIni, i);
  if (damaged) {
    CtxSnapshotPush(ctx);
    int entries = count > kMaxStamps ? kMaxStamps : count;
    // The list is never shortened to the factory count: with 2 stored and 3 factory stamps 3 are
    // saved, with 5 stored and 3 factory stamps 5.
    if (count < factory) {
      ListSetStampCount(ctx, factory);
      entries = factory;
    }
    for (int i = 0; i < entries; ++i) {
      // The driver's stamp is the base and the stored one is loaded over it; in the reverse order
      // the save would write driver values over the user's. With 3 factory stamps, entries 3 and 4
      // start from driver stamp 0.
      ListLoadDriverStamp(ctx, i < factory ? i : 0);
      ListLoadStamp(ctx, i);
      ListSaveStamp(ctx, i);
    }
    CtxSnapshotPop(ctx, TRUE);
  }
  return 1;
}
