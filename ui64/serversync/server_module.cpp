/*
 * Loads the server-connection DLL from the system folder, resolves its entry points into a
 * SyncModule and asks it about the server behind a printer. SyncBind has to succeed before a
 * pointer of the struct is called, and SyncUnbind ends the use. SyncAskServerType leaves its
 * answers in the struct, where later calls find the server type and the name in both encodings.
 */
#include "ui64/serversync/server_module.h"

#include <cstring>

#include "common/sys/path_join.h"
#include "common/tables/capability_set.h"

namespace {

template <typename F>
bool Take(HMODULE module, const char* name, F& out) {
  out = GetProcAddressAs<F>(module, name);
  return out != nullptr;
}

}  // namespace

BOOL SyncBind(SyncModule* m, bool extended) {
  // Zeroed before the first early return, so a caller may still test the connected flag or call
  // SyncUnbind after a failed binding.
  std::memset(m, 0, sizeof(*m));
  const WCHAR* file = CtxHasCapability(kCapServerSyncQmbidi)     ? TEXT("QMBIDISS.dll")
                      : CtxHasCapability(kCapServerSyncDizuzudi) ? TEXT("DIZUZUDI.dll")
                                                                 : nullptr;
  if (!file) return FALSE;
  WCHAR path[MAX_PATH + 1] = {};
  SysJoinSystemDir(path, MAX_PATH + 1, file);
  if (!path[0]) return FALSE;
  m->module = LoadLibraryW(path);
  if (!m->module) return FALSE;
  HMODULE h = m->module;
  bool ok =
      Take(h, "QMRegFileGetSize", m->regFileGetSize) && Take(h, "QMRegFileGetData", m->regFileGetData) &&
      Take(h, "QMGetPrinterData", m->getPrinterData) &&
      Take(h, "QMGetPrinterDataSize", m->getPrinterDataSize) && Take(h, "QMDevmode", m->devmode) &&
      Take(h, "QMDevmodeSize", m->devmodeSize) && Take(h, "QMGetDataFile", m->getDataFile) &&
      Take(h, "QMPrintConfigDisConnect", m->disconnect) && Take(h, "QMPrintConfigConnect", m->connect) &&
      Take(h, "QMSaveInformationClear", m->saveInformationClear) &&
      Take(h, "QMClientOSType", m->clientOsType) && Take(h, "QMGetServerType", m->getServerType);
  // In a basic binding these three pointers stay null, so only code that bound with extended may
  // call them.
  if (ok && extended)
    ok = Take(h, "QMSetDevmode", m->setDevmode) && Take(h, "QMSaveDevmodeClear", m->saveDevmodeClear) &&
         Take(h, "QMPrintConfigConnectEx", m->connectEx);
  if (!ok) {
    SyncUnbind(m);
    return FALSE;
  }
  return TRUE;
}

void SyncUnbind(SyncModule* m) {
  if (m->module) FreeLibrary(m->module);
  // With the module handle cleared as well, a second call frees nothing.
  std::memset(m, 0, sizeof(*m));
}

BYTE SyncAskServerType(SyncModule* m, const WCHAR* printerName) {
  std::memset(m->serverName, 0, sizeof(m->serverName));
  m->serverType = m->getServerType(printerName, sizeof(m->serverName), sizeof(m->serverInfo), m->serverName,
                                   m->serverInfo);
  // The last element is forced to zero, so the conversion below finds an end within the buffer.
  m->serverName[kSyncNameChars - 1] = 0;
  std::memset(m->serverNameAnsi, 0, sizeof(m->serverNameAnsi));
  if (WideCharToMultiByte(CP_ACP, 0, m->serverName, -1, m->serverNameAnsi, kSyncNameChars, nullptr,
                          nullptr) == 0)
    m->serverNameAnsi[0] = 0;
  m->serverNameAnsi[kSyncNameChars - 1] = 0;
  return m->serverType;
}
