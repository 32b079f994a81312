/*
 * Brings a server printer's settings to the local printer in two stages, fetch and apply. A flow
 * keeps a SyncModule on its stack, binds it, asks the server type, connects where it has to,
 * disconnects and unbinds. Progress is kept in two DWORDs of the local printer's data: both fetch
 * flows set the connection value to 1, the extended one also sets MurvelIni to 1, and
 * SyncApplyServerFiles moves that from 1 to 2. The name functions at the end turn printer names
 * into folder names and check file names before they are used in a path.
 */
#include "ui64/serversync/server_sync.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/devquery/device_query_state.h"
#include "common/install/install.h"
#include "common/install/server_state.h"
#include "common/install/terminal_server.h"
#include "common/names/driver_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/folder_security.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_key.h"
#include "ui64/serversync/server_module.h"
#include "ui64/serversync/server_sync_files.h"

namespace {

constexpr const WCHAR* kConnection = kSyncConnectionValue;
constexpr WCHAR kIniState[] = TEXT("MurvelIni");
constexpr WCHAR kBasicFolder[] = TEXT("kelp");

DWORD ReadDword(HANDLE printer, const WCHAR* name) {
  // A value that is missing or not exactly four bytes long reads as 0, which callers cannot tell
  // from a stored 0.
  DWORD value = 0, got = 0;
  if (!PathReadPrinterDataSized(printer, &value, sizeof(value), name, &got) || got != sizeof(value)) return 0;
  return value;
}

void WriteDword(HANDLE printer, const WCHAR* name, DWORD value) {
  StoreWritePrinterDataBinary(printer, &value, sizeof(value), name);
}

// Connects (the extended flow through the Ex entry) and asks the server's
// operating system. 0 on success.
DWORD Connect(SyncModule& m, bool extended) {
  DWORD word = 0;
  const DWORD r = extended ? m.connectEx(m.serverType, &m.handle, m.connection, m.serverInfo, &word)
                           : m.connect(m.serverType, &m.handle, m.connection);
  if (r != 0) return r;
  // Set before the operating system is asked: if that question fails, Connect reports an error but
  // Disconnect still closes the open handle.
  m.connected = true;
  m.serverOs.dwOSVersionInfoSize = sizeof(m.serverOs);
  return m.clientOsType(m.handle, m.serverType, &m.serverOs);
}

DWORD Disconnect(SyncModule& m) {
  // Does nothing without an open connection, so the flows call it on failure paths too, even when
  // binding failed.
  if (!m.connected) return 0;
  m.connected = false;
  return m.disconnect(m.handle, m.connection, m.serverType);
}

// Binding, server type and the server's forgetting of its saved information,
// as both flows begin. The type, or 0 when the flow cannot go on.
BYTE Begin(DriverContext* ctx, SyncModule& m, bool extended) {
  if (!SyncBind(&m, extended)) return 0;
  BYTE type = SyncAskServerType(&m, CtxGetPrinterName(ctx));
  // Type 19 is handled as 17 up to the clearing of the saved information; the flow then ends with
  // 0 and no connection is made.
  const bool noConnect = type == kSyncServerType19;
  if (noConnect) type = kSyncServerType17;
  m.serverType = type;
  if (type != kSyncServerType17 && type != kSyncServerType18) return 0;
  if (!m.serverName[0] || !m.serverNameAnsi[0]) return 0;
  if (m.saveInformationClear(CtxGetPrinterName(ctx), type) != 0 || noConnect) return 0;
  return type;
}

// The printer-section keys of the server printer into the local printer's data.
void LoadServerKeys(DriverContext* ctx, SyncModule& m) {
  // Has to run before Disconnect, because SyncCopyServerPrinterData refuses a module that is not
  // connected.
  StoreLoadKeysEx(ctx->printer, ctx, kSectionPrinter, kStoreModeServer, &m);
  SyncMarkPresetRefresh(ctx);
}

}  // namespace

int SyncFetchServerSettings(DriverContext* ctx) {
  const int state = SyncServerState(ctx);
  // Only state 2 starts a fetch; another state is handed back as the result.
  if (state != 2) return state;
  SyncModule m;
  int ok = 0;
  WCHAR folder[MAX_PATH + 1];
  if (Begin(ctx, m, false) && Connect(m, false) == 0 && SyncMakeLocalFolder(ctx, kBasicFolder, folder)) {
    ok = SyncFetchClientState(ctx, m, folder);
    if (ok) LoadServerKeys(ctx, m);
  }
  Disconnect(m);
  // Runs after the connection is closed but before SyncUnbind, which would wipe the names and
  // paths in m. The folder is filled only when the fetch got that far, hence the test of ok.
  if (ok) ok = SyncHandleClientState(ctx, m, folder);
  SyncUnbind(&m);
  if (ok) WriteDword(ctx->printer, kConnection, 1);
  return ok;
}

int SyncFetchServerSettingsEx(DriverContext* ctx) {
  const int state = SyncServerState(ctx);
  if (state != 2) return state;
  SyncModule m;
  int ok = 0;
  WCHAR folder[MAX_PATH + 1];
  if (Begin(ctx, m, true) && Connect(m, true) == 0) {
    ok = SyncFetchFiles(ctx, m, folder);
    if (ok) LoadServerKeys(ctx, m);
  }
  // Unlike in the basic flow, a failed disconnect makes the whole fetch fail, and neither progress
  // value is written.
  if (Disconnect(m) != 0) ok = 0;
  if (ok) {
    WCHAR library[MAX_PATH + 1] = {};
    SysGetDriverDirFile(ctx->printer, library, TEXT("kelpui.dll"));
    // Takes no connection handle, so it can follow the disconnect; it does need the module still
    // bound.
    ok = library[0] &&
         m.setDevmode(m.serverType, CtxGetPrinterName(ctx), library, "DrvConvertDevMode", 0, 0) == 0;
  }
  if (ok) ok = SyncMarkFetched(ctx, m, folder, 1);
  SyncUnbind(&m);
  // Written last, so an earlier failure leaves both values as they were. The 1 in MurvelIni is
  // what lets SyncApplyServerFiles run.
  if (ok) {
    WriteDword(ctx->printer, kConnection, 1);
    WriteDword(ctx->printer, kIniState, 1);
  }
  return ok;
}

void SyncRunServerModule(DriverContext* ctx) {
  if (SyncIsExtendedBuild())
    SyncFetchServerSettingsEx(ctx);
  else if (CtxHasCapability(kCapServerSyncDizuzudi))
    SyncFetchServerSettings(ctx);
}

void SyncClearServerInfo(DriverContext* ctx) {
  if (!ctx) return;
  SyncModule m;
  if (!SyncBind(&m, true)) return;
  const BYTE type = SyncAskServerType(&m, CtxGetPrinterName(ctx));
  if (type == kSyncServerType17 || type == kSyncServerType18)
    m.saveInformationClear(CtxGetPrinterName(ctx), type);
  SyncUnbind(&m);
}

int SyncApplyServerFiles(DriverContext* ctx) {
  if (!ctx) return 0;
  WORD kind = 0;
  if (!InstGetUpgradeKind(ctx->printer, &kind)) return 0;
  // An up-to-date installation goes on at once. First use by a user and kind 5 go on only if
  // InstEnsureUpToDate succeeds; other kinds stop here.
  if (kind != kInstUpToDate &&
      !((kind == kInstUserFirstUse || kind == 5) && InstEnsureUpToDate(ctx->printer, 0, nullptr)))
    return 0;
  if (SyncServerState(ctx) != 1 || ReadDword(ctx->printer, kIniState) != 1) return 0;
  SyncModule m;
  if (!SyncBind(&m, true)) return 0;
  SyncAskServerType(&m, CtxGetPrinterName(ctx));
  int ok = m.serverName[0] ? SyncApplyFetched(ctx, m) : 0;
  SyncUnbind(&m);
  // Moving from 1 to 2 makes the files apply once. After a failure the value stays 1, so a later
  // call tries again.
  if (ok) WriteDword(ctx->printer, kIniState, 2);
  return ok;
}

BYTE* SyncFetchServerDevmode(DriverContext* ctx, DWORD* size, DWORD* serverType) {
  if (size) *size = 0;
  if (!ctx || !SysIsTerminalServerCached(ctx->printer) || !SyncIsEnabled()) return nullptr;
  SyncModule m;
  if (!SyncBind(&m, true)) return nullptr;
  const BYTE type = SyncAskServerType(&m, CtxGetPrinterName(ctx));
  // Written only once the module is bound; the earlier returns leave the caller's variable
  // untouched.
  if (serverType) *serverType = type;
  BYTE* out = nullptr;
  DWORD word = 0, bytes = 0;
  if (type == kSyncServerType18 && m.serverNameAnsi[0]) {
    if (m.connectEx(type, &m.handle, m.connection, m.serverInfo, &word) == 0) {
      m.connected = true;
      // Only a device mode of exactly the driver's own size is taken, so the block returned always
      // holds kDevmodeSize bytes.
      if (m.devmodeSize(m.handle, type, m.serverNameAnsi, &bytes) == 0 && bytes == dm::kDevmodeSize) {
        out = static_cast<BYTE*>(SysAllocZero(bytes));
        if (out && m.devmode(m.handle, type, m.serverNameAnsi, bytes, out) != 0) {
          SysFree(out);
          out = nullptr;
        }
      }
    }
  }
  // Reached on success and failure alike; the block in out is separate memory and outlives the
  // module.
  Disconnect(m);
  SyncUnbind(&m);
  if (out && size) *size = dm::kDevmodeSize;
  return out;
}

BOOL SyncQueryServerType(HANDLE, const WCHAR* printerName, BYTE* type) {
  if (type) *type = 0;
  if (!printerName) return FALSE;
  SyncModule m;
  if (!SyncBind(&m, true)) return FALSE;
  const BYTE t = SyncAskServerType(&m, printerName);
  SyncUnbind(&m);
  if (type) *type = t;
  // TRUE says that the module was asked, not that the type is one of those synchronised.
  return TRUE;
}

BOOL SyncCopyServerPrinterData(HANDLE printer, const WCHAR* valueName, DWORD type, void* buffer, DWORD size,
                               DWORD* got, void* server) {
  auto* m = static_cast<SyncModule*>(server);
  if (got) *got = 0;
  if (!m || !m->connected || !valueName || !buffer || size == 0) return FALSE;
  char value[kSyncNameChars] = {};
  if (WideCharToMultiByte(CP_ACP, 0, valueName, -1, value, kSyncNameChars, nullptr, nullptr) == 0)
    return FALSE;
  DWORD bytes = 0;
  // The server's size has to match the caller's exactly; a shorter or longer value is refused
  // rather than padded or cut.
  if (m->getPrinterDataSize(m->handle, m->serverType, m->serverNameAnsi, "PrinterDriverData", value,
                            &bytes) != 0 ||
      bytes != size)
    return FALSE;
  BYTE* data = static_cast<BYTE*>(SysAllocZero(size));
  if (!data) return FALSE;
  BOOL ok = FALSE;
  // The data goes through a block of its own, so the caller's buffer changes only after the server
  // has delivered the value and the local printer has stored it.
  if (m->getPrinterData(m->handle, m->serverType, m->serverNameAnsi, "PrinterDriverData", value, size,
                        data) == 0 &&
      SetPrinterDataW(printer, const_cast<LPWSTR>(valueName), type, data, size) == ERROR_SUCCESS) {
    std::memcpy(buffer, data, size);
    if (got) *got = size;
    ok = TRUE;
  }
  SysFree(data);
  return ok;
}

void SyncCreateClientIni(DriverContext* ctx) {
  WCHAR path[MAX_PATH + 1];
  if (!BidiClientIniPath(ctx, path)) return;
  // CREATE_NEW fails on an existing file, which keeps its contents; the access list below is
  // applied in either case.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
  }
  SysSetFolderDacl(path, kApplyPathOnly);
}

BOOL SyncFolderName(const WCHAR* printerName, WCHAR* out, DWORD size) {
  if (!out || size == 0) return FALSE;
  out[0] = 0;
  // The limit counts the raw name, before characters are dropped.
  if (!printerName || lstrlenW(printerName) >= static_cast<int>(kSyncNameChars)) return FALSE;
  DWORD n = 0;
  for (const WCHAR* p = printerName; *p; ++p) {
    const WCHAR c = *p;
    if (c < 0x20 || c == u'"' || c == u'*' || c == u'/' || c == u'<' || c == u'>' || c == u'?' ||
        c == u'\\' || c == u'|' || c == u':')
      continue;
    // One place is kept for the terminator. With size 4, a fourth kept character finds n = 3 and
    // empties the result, so a name is never shortened to fit.
    if (n + 1 >= size) return out[0] = 0, FALSE;
    out[n++] = c;
  }
  out[n] = 0;
  // No leading or trailing dots and spaces: "." and ".." and names Windows
  // would change under the caller never reach a path.
  DWORD start = 0;
  while (start < n && (out[start] == u'.' || out[start] == u' ')) ++start;
  while (n > start && (out[n - 1] == u'.' || out[n - 1] == u' ')) --n;
  // For example, "\\srv\Lab 1." loses its backslashes, leaving "srvLab 1." with n = 9; the
  // trailing dot brings n to 8 and the result is "srvLab 1".
  if (start) std::memmove(out, out + start, (n - start) * sizeof(WCHAR));
  out[n - start] = 0;
  return out[0] ? TRUE : FALSE;
}

BOOL SyncIsPlainFileName(const WCHAR* name) {
  if (!name || !name[0]) return FALSE;
  const int n = lstrlenW(name);
  if (n >= 200) return FALSE;
  for (const WCHAR* p = name; *p; ++p) {
    const WCHAR c = *p;
    if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
        c == u'<' || c == u'>' || c == u'|')
      return FALSE;
  }
  // The test for a final dot also refuses "." and "..".
  if (name[n - 1] == u'.' || name[n - 1] == u' ' || name[0] == u' ') return FALSE;
  // Device names, with or without an extension.
  WCHAR base[8] = {};
  int b = 0;
  // Copies at most seven characters in upper case, so base stays terminated. A longer stem stops
  // short of a dot or the end and skips the device test.
  while (name[b] && name[b] != u'.' && b < 7) {
    base[b] = static_cast<WCHAR>(name[b] >= u'a' && name[b] <= u'z' ? name[b] - 32 : name[b]);
    ++b;
  }
  if (name[b] == 0 || name[b] == u'.') {
    static const WCHAR* const kDevices[] = {TEXT("CON"), TEXT("PRN"), TEXT("AUX"), TEXT("NUL")};
    for (const WCHAR* d : kDevices)
      if (lstrcmpW(base, d) == 0) return FALSE;
    // "com1.ini" gives base "COM1" with b = 4; cutting the digit leaves "COM", so the name is
    // refused. "COM0" and "COM10" do not match.
    if (b == 4 && base[3] >= u'1' && base[3] <= u'9') {
      base[3] = 0;
      if (lstrcmpW(base, TEXT("COM")) == 0 || lstrcmpW(base, TEXT("LPT")) == 0) return FALSE;
    }
  }
  return TRUE;
}
