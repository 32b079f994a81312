// The install road of "kelphost install": the spooler's AddPrinterW or
// AddPrinterConnectionW ran the driver's entry points (the default device
// mode of a first install, PRINTER_EVENT_INITIALIZE, or
// PRINTER_EVENT_ADD_CONNECTION), whose install work is the driver's own.
// This prints what they left: the default device mode and the batch-install
// mark, an entry point's install check, the printer's section of the model
// INI, the lists, the stamps and custom sizes, and the model registry.
#include <cstdio>
#include <string>
#include <vector>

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
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

std::string Value(const WCHAR* section, const WCHAR* key, const WCHAR* file) {
  WCHAR buffer[kPathBuffer] = {};
  InstIniReadText(section, key, buffer, kPathBuffer, file);
  return Narrow(buffer);
}

// What the spooler's call left: the default device mode the driver gave a
// local printer and its batch-install mark; for a connection, that its
// event passed (the spooler drops a connection whose event fails).
void PrintSpoolerCall(HANDLE printer, bool connection) {
  if (connection) {
    std::puts(
        "  AddPrinterConnectionW: PRINTER_EVENT_ADD_CONNECTION done (install mode 2 as the spooler, the "
        "user's copies as the user)");
    return;
  }
  PRINTER_INFO_2W* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  const DEVMODEW* dm = info ? info->pDevMode : nullptr;
  const unsigned bytes = dm ? static_cast<unsigned>(dm->dmSize) + dm->dmDriverExtra : 0;
  const bool plain = dm && dm->dmDriverExtra == 0;
  SysFree(info);
  if (plain)
    std::printf(
        "  AddPrinterW: the plain device mode given kept (%u bytes, no driver part), "
        "PRINTER_EVENT_INITIALIZE done\n",
        bytes);
  else
    std::printf(
        "  AddPrinterW: DrvConvertDevMode gave the default device mode (%u bytes), "
        "PRINTER_EVENT_INITIALIZE done\n",
        bytes);
  std::printf("  printer data BatchInstallDone: %d\n", InstIsBatchInstallDone(printer) ? 1 : 0);
}

// The install check every entry point runs first, through one of them:
// DocumentPropertiesW fails when the check fails.
bool EntryPointCheck(const std::u16string& name) {
  HANDLE printer = nullptr;
  std::u16string n = name;
  if (!OpenPrinterW(reinterpret_cast<LPWSTR>(n.data()), &printer, nullptr)) return false;
  const LONG size =
      DocumentPropertiesW(nullptr, printer, reinterpret_cast<LPWSTR>(n.data()), nullptr, nullptr, 0);
  LONG result = -1;
  if (size > 0) {
    std::vector<BYTE> out(static_cast<size_t>(size));
    result = DocumentPropertiesW(nullptr, printer, reinterpret_cast<LPWSTR>(n.data()),
                                 reinterpret_cast<DEVMODEW*>(out.data()), nullptr, DM_OUT_BUFFER);
  }
  ClosePrinter(printer);
  return result == IDOK;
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
  std::u16string name = Wide(printerName);
  HANDLE printer = nullptr;
  // The spooler raises its printer events with full access to the printer.
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, &access)) {
    std::fprintf(stderr, "kelphost: cannot open printer \"%s\" (%s)\n", printerName.c_str(),
                 ErrorText(GetLastError()).c_str());
    return 1;
  }
  SysInitLocks();
  PRINTER_INFO_2W* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  const bool connection = info && info->pServerName && info->pServerName[0];
  const std::u16string section = info && info->pPrinterName ? std::u16string(info->pPrinterName) : name;
  SysFree(info);
  std::printf("install road of \"%s\"\n", printerName.c_str());
  PrintSpoolerCall(printer, connection);
  const bool checked = EntryPointCheck(name);
  std::printf("  install check of an entry point (DocumentPropertiesW): %s\n",
              checked ? "up to date" : "failed");
  PrintResult(printer, section);
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  ClosePrinter(printer);
  return checked ? 0 : 1;
}

}  // namespace kelphost
