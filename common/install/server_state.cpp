/*
 * Works out a printer's synchronisation state by narrowing tests: the terminal-server check, then
 * the build's capability, its machine-wide switch and its module file, and last the printer data.
 * Nothing is cached here, so a call that gets that far reads the switch and looks for the file
 * again.
 */
#include "common/install/server_state.h"

#include "common/context/driver_context.h"
#include "common/paths/printer_data.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"

namespace {

constexpr WCHAR kSwitchKey[] = TEXT("Software\\ORLIX\\Solvane Printer Driver");

DWORD ReadDword(HANDLE printer, const WCHAR* name) {
  DWORD value = 0, got = 0;
  // A missing value or one of another size reads as 0, which SyncServerState reports as 2, a fetch
  // needed.
  if (!PathReadPrinterDataSized(printer, &value, sizeof(value), name, &got) || got != sizeof(value)) return 0;
  return value;
}

}  // namespace

bool SyncIsExtendedBuild() { return CtxHasCapability(kCapServerSyncQmbidi); }

bool SyncIsEnabled() {
  const bool extended = SyncIsExtendedBuild();
  if (!extended && !CtxHasCapability(kCapServerSyncDizuzudi)) return false;
  DWORD value = 0;
  if (!StoreReadMachineValue(kSwitchKey, extended ? TEXT("QMBIDI_FLG") : TEXT("MURVEL_FLG"), &value,
                             sizeof(value)) ||
      value != 1)
    return false;
  WCHAR path[MAX_PATH + 1] = {};
  SysJoinSystemDir(path, MAX_PATH + 1, extended ? TEXT("QMBIDISS.dll") : TEXT("DIZUZUDI.dll"));
  return path[0] && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

int SyncServerState(DriverContext* ctx) {
  if (!ctx || !SysIsTerminalServerCached(ctx->printer) || !SyncIsEnabled()) return 0;
  return ReadDword(ctx->printer, kSyncConnectionValue) == 1 ? 1 : 2;
}
