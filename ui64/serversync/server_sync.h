// The print-server settings synchronisation: on a terminal server, a printer
// that copies a print server's shared printer takes that printer's settings
// through the maker's server-connection module (QMBIDISS.dll, or DIZUZUDI.dll
// in builds with the basic flow): the server's client-state INI section, its
// model INI lists with the settings files they name, its printer-section
// values and its device mode. Everything the server sends is outside input: a
// file name from the server lands only inside the printer's folder of the
// data folder, and a name that could leave it is refused.
#pragma once

#include "common/install/server_state.h"
#include "platform/win32.h"

struct DriverContext;

// Server types that are synchronised (19 is 17 without a connection).
inline constexpr BYTE kSyncServerType17 = 17;
inline constexpr BYTE kSyncServerType18 = 18;
inline constexpr BYTE kSyncServerType19 = 19;

// The basic flow (capability 0) and the extended flow (capability 7): 1 when
// done or not needed, 0 on failure or when not applicable.
int SyncFetchServerSettings(DriverContext* ctx);
int SyncFetchServerSettingsEx(DriverContext* ctx);
// The flow of the build's server capability (the install's step).
void SyncRunServerModule(DriverContext* ctx);
// The server forgets what it saved for the printer (types 17 and 18).
void SyncClearServerInfo(DriverContext* ctx);
// Applies once what the extended fetch stored. 1 when applied.
int SyncApplyServerFiles(DriverContext* ctx);
// The server printer's device mode (type 18 only, of the driver's full size)
// as a block of the global heap the caller frees; its size and the server
// type. Null when the server gives none.
BYTE* SyncFetchServerDevmode(DriverContext* ctx, DWORD* size, DWORD* serverType);
// The server type the module reports for a printer name (no context).
BOOL SyncQueryServerType(HANDLE printer, const WCHAR* printerName, BYTE* type);
// One value of the server printer's "PrinterDriverData" of exactly `size`
// bytes into `buffer` and into the local printer's data (`server` is the
// module of the flow in progress). TRUE on success.
BOOL SyncCopyServerPrinterData(HANDLE printer, const WCHAR* valueName, DWORD type, void* buffer, DWORD size,
                               DWORD* got, void* server);
// Before Windows 2000: the client-state INI of the data folder with the data
// folder's access list (created with CR LF when missing).
void SyncCreateClientIni(DriverContext* ctx);

// The printer's folder name under the data folder: the name without
// " * / < > ? \ | : and control characters, without leading or trailing dots
// and spaces. FALSE (empty) for a name that leaves nothing, "." or "..", or one
// of 260 characters or more.
BOOL SyncFolderName(const WCHAR* printerName, WCHAR* out, DWORD size);
// A plain file name inside a folder: not empty, no separator, colon, wildcard
// or control character, not "." or "..", not a device name, under 200 characters.
BOOL SyncIsPlainFileName(const WCHAR* name);
