/*
 * Handles whole lists at install time: refills a printer's lists from the package defaults, stores
 * the locked default settings again, and splits the package's container into the default files it
 * names. The three jobs are independent and each needs a context with keys, settings and work
 * area. InstSaveLockDefaults does not ask InstLockDefaultsWanted itself, so that decision stays
 * with the caller.
 */
#include "common/install/list_defaults.h"

#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/install/install_files.h"
#include "common/install/install_keys.h"
#include "common/install/install_markers.h"
#include "common/install/install_sections.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lists/quality_list.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/confined_files.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/default_section.h"
#include "common/settingsfiles/file_conditions.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/storage/font_lists.h"
#include "common/storage/lock_data.h"
#include "common/storage/stored_options.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/validators/option_validation.h"

namespace {

struct IdRange {
  WORD first, last;
};
// Option ids, both ends included; ids without a key in the context are passed over. A `last` of
// 65535 would make the WORD counter wrap and the loop run forever.
constexpr IdRange kLockRanges[] = {{35, 696}, {10001, 10434}, {1453, 1543}};
constexpr UINT kMaxEntries = 65534;

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

// Section `prefix` + the file part of `target` of the container into
// section `section` of the default file, which must lie in one of the
// driver's folders and be no link.
void SplitSection(DriverContext* ctx, const WCHAR* container, const WCHAR* prefix, const WCHAR* target) {
  // With the prefix "disable" and a target whose file part is a.ini, section "disablea.ini" of the
  // container becomes section "disable" of the target. A name too long for the buffer abandons the
  // section, as a shortened one could match another.
  WCHAR from[kPathBuffer];
  if (!SysCopyWhole(from, kPathBuffer, prefix) || !SysAppendWhole(from, kPathBuffer, StrFileNamePart(target)))
    return;
  WCHAR root[kPathBuffer];
  PathFolderChain chain;
  if (!InstTargetRoot(ctx, target, root) || !chain.Hold(root, target, FALSE)) return;
  PathEntry existing;
  // A target that does not exist yet passes, and the section write creates it. The handle is
  // closed again before the copy, which opens the file by name.
  if (existing.Open(target, FILE_READ_ATTRIBUTES) && !existing.IsSingleFile()) return;
  existing.Close();
  InstCopySection(container, from, target, prefix, kInstSectionChars);
}

// Entry 0 names the container, entries 1 to n the files it is split into. With a count of 2,
// Deficonfiles0 is the container and Deficonfiles1 and Deficonfiles2 are the targets. Without
// entry 0 nothing is split.
void SplitList(DriverContext* ctx, const WCHAR* package, const WCHAR* language, const WCHAR* countKey,
               const WCHAR* entryFormat, bool withRules) {
  WCHAR key[32];
  wsprintfW(key, entryFormat, 0U);
  WCHAR container[kPathBuffer] = {};
  InstIniReadText(language, key, container, kPathBuffer, package);
  if (!container[0]) return;
  SetFileResolveDriverRelative(container, kPathBuffer, ctx);
  UINT n = SysIniReadInt(language, countKey, 0, package);
  // The limit also keeps the number to five digits, so the longest key, "Defqualityfiles65534",
  // fits the 32 characters of `key`.
  if (n > kMaxEntries) n = kMaxEntries;
  // One read of the section for all entries: a large count in a small package
  // costs lookups in memory, not a read of the file per entry.
  SysIniSection listed;
  if (n && !listed.Read(language, package)) n = 0;
  for (UINT u = 1; u <= n; ++u) {
    wsprintfW(key, entryFormat, u);
    WCHAR target[kPathBuffer] = {};
    listed.Get(key, TEXT(""), target, kPathBuffer);
    // An empty entry or one that cannot be expanded is skipped; the entries after it still count.
    if (!target[0] || !SetFileExpandVariables(target, kPathBuffer, kSfExpandDriver, ctx)) continue;
    if (withRules) {
      SplitSection(ctx, container, kSfConditionSection, target);
      SplitSection(ctx, container, kSfDisableSection, target);
    }
    SplitSection(ctx, container, language, target);
  }
}

}  // namespace

int InstApplyListDefaults(HANDLE printer, DriverContext* ctx) {
  if (!Usable(ctx)) return 1;
  // Any answer but 1 is treated as a local printer, whose section and font lists are saved before
  // the refreshes below.
  if (CtxIsRemotePrinter(ctx) != 1) {
    StoreSavePrinterSection(printer, ctx);
    StoreSaveFontLists(printer, ctx);
  }
  InstWriteInstallKeys(ctx, kInstKeysFillDefaults, nullptr);
  ListRefreshPresetsFromDefaults(ctx);
  ListRefreshQualityFromDefaults(ctx);
  ListRefreshStampsFromDefaults(ctx);
  ListRefreshCustomSizesFromDefaults(ctx);
  return 1;
}

bool InstLockDefaultsWanted(DriverContext* ctx) {
  return UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) && OptGetRaw(ctx, opt::kdmLockInfoLockInfo) != 0 &&
         OptGetRaw(ctx, opt::kdmLock000InfoBitDefault) != 0;
}

// Uses ctx->settings as the working area: the settings in use are pushed, replaced by the
// defaults, and popped again at the end. No return may be added between push and pop.
int InstSaveLockDefaults(DriverContext* ctx) {
  if (!Usable(ctx) || !ctx->work->lockDefaults) return 0;
  CtxSnapshotPush(ctx);
  // The default section comes first; the stored image is read only when that section does not
  // load. If neither is available, whatever ctx->settings holds at that point is stored as the
  // locked defaults.
  if (!CtxLoadDefaultSection(ctx)) {
    if (StoreReadLockDefaults(ctx->printer, ctx)) {
      std::memcpy(ctx->settings, ctx->work->lockDefaults, kSettingsBlockSize);
      // The stored image may be older than the description: every value is
      // checked against it and repaired where it no longer fits.
      for (const IdRange& range : kLockRanges)
        for (WORD id = range.first; id <= range.last; ++id)
          if (OptFindKey(ctx, id)) ValValidateOption(id, static_cast<DWORD>(OptGetRaw(ctx, id)), ctx);
    }
  }
  // The work copy, the printer's data and the default section are all brought up to date before
  // the pop, while ctx->settings still holds the defaults.
  std::memcpy(ctx->work->lockDefaults, ctx->settings, kSettingsBlockSize);
  StoreWriteLockDefaults(ctx->printer, ctx);
  CtxSaveDefaultSection(ctx);
  CtxSnapshotPop(ctx, TRUE);
  return 1;
}

BOOL InstSplitDefaultSections(DriverContext* ctx) {
  if (!Usable(ctx)) return FALSE;
  const WCHAR* language = ListGetLanguageSection(ctx);
  // Having nothing to split is a success: no language section or no default package gives TRUE,
  // and only an unusable context gives FALSE.
  if (!language || !language[0]) return TRUE;
  WCHAR driverIni[kPathBuffer];
  SysCopyWhole(driverIni, kPathBuffer, CtxGetDriverIniPath(ctx));
  WCHAR package[kPathBuffer] = {};
  InstIniReadText(language, kInstDefaultKst, package, kPathBuffer, driverIni);
  if (!package[0]) return TRUE;
  SetFileResolveDriverRelative(package, kPathBuffer, ctx);
  // Only the first list carries condition and disable sections; for the quality files just the
  // language section is split out.
  SplitList(ctx, package, language, TEXT("NumDeficonfiles"), TEXT("Deficonfiles%u"), true);
  SplitList(ctx, package, language, TEXT("NumDefqualityfiles"), TEXT("Defqualityfiles%u"), false);
  return TRUE;
}
