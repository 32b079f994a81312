// The install road of "kelphost install": what the printing system does
// after it added a printer, played on the sandbox with the driver's own
// install code: the printer event (INITIALIZE for a local printer,
// ADD_CONNECTION for a connection), the driver default device mode of a
// first install (the device-mode conversion), and the install check that
// every entry point runs; then what the install left behind.
#include <cstdio>
#include <string>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/description/description_cache.h"
#include "common/install/install.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/paths/data_folder.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/spooler_info.h"
#include "platform/sandbox.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

std::string Value(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  WCHAR buffer[kPathBuffer] = {};
  InstIniReadText(section, key, buffer, kPathBuffer, file);
  return Narrow(buffer);
}

// The printer event as the spooler raises it after adding the printer.
void RaisePrinterEvent(HANDLE printer, bool connection) {
  if (connection) {
    int ok = 1;
    {
      SysGlobalMutexScope lock(nullptr);
      InstInProgressScope installing;
      ok = InstApplyInstallData(printer, nullptr, 0, kInstModeConnection);
    }
    ok = InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceMachine) && ok;
    if (ok) ok = InstPrepareDataFolder(printer);
    if (ok) ok = InstRunUpgradeStep(printer, kInstUserFirstUse);
    if (ok) ok = InstCopyUserSections(printer, nullptr) == kInstCopyOk;
    std::printf("  printer event ADD_CONNECTION: install mode 2 and the user's copies: %s\n",
                ok ? "done" : "failed");
    return;
  }
  if (InstIsBatchInstallDone(printer) || InstHasBatchSection(printer)) {
    std::puts("  printer event INITIALIZE: nothing to do (a batch section waits for the first device mode)");
    return;
  }
  int ok = 0;
  {
    SysGlobalMutexScope lock(nullptr);
    InstInProgressScope installing;
    ok = InstApplyInstallData(printer, nullptr, 0, kInstModeInitialize);
  }
  if (ok) ok = InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceMachine);
  std::printf("  printer event INITIALIZE: install mode 1 %s\n", ok ? "done" : "failed");
}

// The spooler's first request for the driver's default device mode.
void DriverDefaultDevmode(HANDLE printer) {
  if (InstIsBatchInstallDone(printer)) return;
  BYTE devmode[kInstDevmodeBytes] = {};
  int ok = 0;
  {
    SysGlobalMutexScope lock(nullptr);
    InstInProgressScope installing;
    ok = InstApplyInstallData(printer, devmode, sizeof(devmode), kInstModeConvertDefault);
  }
  if (ok) InstWriteInstallTime(printer, kInstTypeInstall, kInstPlaceMachine);
  std::printf("  device-mode conversion (driver default): install mode 0 %s, %u bytes of device mode\n",
              ok ? "done" : "failed", ok ? kInstDevmodeBytes : 0);
}

void PrintResult(HANDLE printer, const std::u16string& name) {
  DriverContext* ctx = CtxBuild(printer, printer, 0, kCtxKindUi, 0, nullptr);
  if (!ctx) {
    std::puts("  no driver context for the printer");
    return;
  }
  WCHAR ini[kPathBuffer] = {};
  SysCopyWhole(ini, kPathBuffer, CtxGetModelIniPath(ctx));
  const WCHAR* section = reinterpret_cast<const WCHAR*>(name.c_str());
  const WCHAR* language = ListGetLanguageSection(ctx);
  std::printf("  model INI %s [%s]\n", Narrow(ini).c_str(), Narrow(section).c_str());
  for (const WCHAR* key : {kInstDrvInstVersion, kInstBatchInstallDone, kInstPackInstallDone, kInstDefaultKst,
                           kInstBatchInstKst, kInstKstVersion})
    std::printf("    %-18s %s\n", Narrow(key).c_str(), Value(section, key, ini).c_str());
  const int presets = ListGetPresetCount(ctx);
  std::printf("  presets %d\n", presets);
  for (int n = 0; n < presets; ++n) {
    WCHAR key[kListKeyChars], nameKey[kListKeyChars];
    ListMakePresetKey(key, n, kListKeyPath);
    ListMakePresetKey(nameKey, n, kListKeyName);
    std::printf("    %-16s %s\n", Value(section, nameKey, ini).c_str(), Value(section, key, ini).c_str());
  }
  const int quality = ListGetQualityCount(ctx);
  std::printf("  quality entries %d\n", quality);
  for (int n = 0; n < quality; ++n) {
    WCHAR key[kListKeyChars], nameKey[kListKeyChars];
    ListMakeQualityKey(key, n);
    ListMakeQualityKeyEx(nameKey, n, kListKeyName);
    std::printf("    %-16s %s\n", Value(section, nameKey, ini).c_str(), Value(section, key, ini).c_str());
  }
  const int stamps = ListGetStampCount(ctx);
  std::string line;
  for (int n = 0; n < stamps; ++n) {
    WCHAR key[kListSectionChars];
    ListMakeStampKey(key, n, ctx);
    line += (n ? ", " : "") + Value(key, TEXT("wdmWmCharName"), ini);
  }
  std::printf("  stamps %d: %s\n", stamps, line.c_str());
  line.clear();
  for (int n = 0; n < kListCustomSizes; ++n) {
    WCHAR key[kListSectionChars];
    ListMakeCustomSizeKey(key, n, ctx);
    line += (n ? ", " : "") + Value(key, TEXT("wdmFreeSizeName"), ini);
  }
  std::printf("  custom sizes (%s): %s\n", Narrow(language).c_str(), line.c_str());
  WCHAR registry[kPathBuffer];
  SysJoinSystemDir(registry, kPathBuffer, kInstModelRegistry);
  if (const WCHAR* entry = InstGetModelsEntry(ctx)) {
    WCHAR copy[kPathBuffer];
    SysCopyWhole(copy, kPathBuffer, entry);
    std::printf("  %s [%s] LoadDll=%s ResDll=%s Version=%s\n", Narrow(registry).c_str(), Narrow(copy).c_str(),
                Value(copy, TEXT("LoadDll"), registry).c_str(), Value(copy, TEXT("ResDll"), registry).c_str(),
                Value(copy, TEXT("Version"), registry).c_str());
  }
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

}  // namespace

int RunInstallRoad(const std::string& printerName) {
  std::u16string name(printerName.begin(), printerName.end());
  HANDLE printer = nullptr;
  // The spooler raises its printer events with full access to the printer.
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, &access)) {
    std::fprintf(stderr, "kelphost: cannot open printer \"%s\" (error %u)\n", printerName.c_str(),
                 GetLastError());
    return 1;
  }
  SysInitLocks();
  PRINTER_INFO_2W* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  const bool connection = info && info->pServerName && info->pServerName[0];
  const std::u16string section = info && info->pPrinterName ? std::u16string(info->pPrinterName) : name;
  SysFree(info);
  std::printf("install road of \"%s\"\n", printerName.c_str());
  RaisePrinterEvent(printer, connection);
  if (!connection) DriverDefaultDevmode(printer);
  const int checked = InstEnsureUpToDate(printer, kInstCheckConnection, nullptr);
  std::printf("  install check of an entry point: %s\n", checked ? "up to date" : "failed");
  PrintResult(printer, section);
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  ClosePrinter(printer);
  return checked ? 0 : 1;
}

}  // namespace kelphost
