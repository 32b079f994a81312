#include "common/install/install_keys.h"

#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/storage/stored_options.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"

namespace {

struct InstallKey {
  const WCHAR* name;
  int kind;
  bool systemSuffix;  // read from the driver INI with "2k" (or "nt") appended
  // A kind-0 key that only fills what the printer lacks: the printer's own
  // value stays in every mode, and a driver INI without it writes nothing.
  bool printersOwn = false;
};

// In the order the keys are written.
constexpr InstallKey kInstallKeys[] = {
    {TEXT("MergeKey"), 0, false},
    {TEXT("MergeSubKey"), 0, false},
    {TEXT("MergeFilePath"), 0, false},
    {TEXT("MergeFileName"), 0, false},
    {TEXT("DrvDefJobMergeFileName"), 0, false},
    {TEXT("DrvDefJobMergeFileExt"), 0, false},
    {TEXT("DrvDefJobMergePath"), 0, true},
    {TEXT("APIJobMergeFileName"), 0, false},
    {TEXT("APIJobMergePath"), 0, false},
    {TEXT("APIUseFlag"), 0, false},
    {TEXT("DriverJobMergeFileName"), 0, false},
    {TEXT("DriverJobMergePath"), 0, false},
    {TEXT("SAVEPrnMethod"), 0, false},
    {TEXT("SAVEACT_FILEMERGEPRINT"), 0, false},
    {TEXT("APIAPLName"), 0, false},
    {TEXT("APIAPLInfo"), 0, false},
    {kInstDefaultKst, 1, false},
    {kInstPresetRefresh, 2, false},
    {kInstDefaultKst, 3, false},
    {kInstBatchInstKst, 3, false},
    {kInstBatchInstKst, 4, false},
    {TEXT("DrvDefPreviewPath"), 0, true},
    // The model's chapter limits: the entries a chapter list may hold and
    // the separator trays they may use (read from the printer's section).
    {TEXT("wdmChapterMax"), 0, false, true},
    {TEXT("wdmChapterTrayMax"), 0, false, true},
};
static_assert(sizeof(kInstallKeys) / sizeof(kInstallKeys[0]) == 24, "the install keys are 24 rows");

constexpr DWORD kValueChars = kPathBuffer;

}  // namespace

int InstWriteInstallKeys(DriverContext* ctx, int mode, const WCHAR* file) {
  if (!ctx || !ctx->work) return 0;
  WCHAR ini[kPathBuffer];
  if (!SysCopyWhole(ini, kPathBuffer, CtxGetModelIniPath(ctx)) || !ini[0]) return 0;
  const WCHAR* printer = CtxGetPrinterSection(ctx);
  if (!printer || !printer[0]) return 0;
  const WCHAR* language = ListGetLanguageSection(ctx);
  const bool defaults = mode == kInstKeysDefaults || mode == kInstKeysFillDefaults;
  if (defaults && (!language || !language[0])) return 0;
  WCHAR driverIni[kPathBuffer];
  SysCopyWhole(driverIni, kPathBuffer, CtxGetDriverIniPath(ctx));
  WCHAR section[kPathBuffer];
  SysCopyWhole(section, kPathBuffer, printer);

  // The defaults go into the printer's section together: one write of the
  // model INI, not one per key; should the batch fail, each key is written
  // on its own as before.
  auto writeKeys = [&](auto put) {
    for (const InstallKey& key : kInstallKeys) {
      if (mode == kInstKeysPackage || mode == kInstKeysBatch || mode == kInstKeysNoBatch) {
        if (key.kind == mode) SysIniWriteString(section, key.name, file, ini);
        continue;
      }
      if (key.kind == 2) {
        DWORD refresh = 0;
        const bool set = mode == kInstKeysFillDefaults ||
                         (StoreReadPrinterData(ctx->printer, &refresh, sizeof(refresh), kInstPresetRefresh) &&
                          refresh != 0);
        put(key.name, set ? TEXT("1") : TEXT("0"));
        continue;
      }
      if (key.kind != 0) continue;
      WCHAR name[64];
      SysCopyWhole(name, 64, key.name);
      if (key.systemSuffix) SysAppendWhole(name, 64, SysIsNt5OrLater() ? TEXT("2k") : TEXT("nt"));
      WCHAR value[kValueChars] = {};
      InstIniReadText(language, name, value, kValueChars, driverIni);
      if (key.printersOwn) {
        WCHAR own[kValueChars] = {};
        InstIniReadText(section, key.name, own, kValueChars, ini);
        if (own[0] || !value[0]) continue;
      } else if (mode == kInstKeysFillDefaults) {
        // A key with a default keeps the printer's value; one without is cleared.
        if (value[0]) continue;
      }
      put(key.name, value);
    }
  };
  SysIniBatch batch;
  bool batched = true;
  writeKeys(
      [&](const WCHAR* name, const WCHAR* value) { batched = batch.Add(section, name, value) && batched; });
  if (!batched)
    writeKeys([&](const WCHAR* name, const WCHAR* value) { SysIniWriteString(section, name, value, ini); });
  else
    batch.Write(ini);
  if (defaults) StoreSaveDocumentSections(ctx->printer, ctx);
  return 1;
}
