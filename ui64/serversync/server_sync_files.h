// The files of the print-server synchronisation: the transfers of a fetch
// into the printer's folder of the data folder, the client-state handler and
// the one-time apply of the extended fetch.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct SyncModule;

// The folder `name` of the data folder, created when missing (never a link).
BOOL SyncMakeLocalFolder(DriverContext* ctx, const WCHAR* name, WCHAR (&folder)[MAX_PATH + 1]);
// The printer's folder of the extended flow (its cleaned name).
BOOL SyncPrinterFolder(DriverContext* ctx, WCHAR (&folder)[MAX_PATH + 1], bool create);
// The server's client-state INI into `folder`. 1 on success.
int SyncFetchClientState(DriverContext* ctx, SyncModule& m, const WCHAR* folder);
// The extended fetch: the printer's folder (into `folder`), the client-state
// INI, the model INI and the preset and quality files it lists. 1 on success.
int SyncFetchFiles(DriverContext* ctx, SyncModule& m, WCHAR (&folder)[MAX_PATH + 1]);
// "MurvelFlg" of the fetched model INI copy := value. 1 on success.
int SyncMarkFetched(DriverContext* ctx, SyncModule& m, const WCHAR* folder, int value);
// The fetched client-state INI of `folder` into the local one. 1.
int SyncHandleClientState(DriverContext* ctx, SyncModule& m, const WCHAR* folder);
// "PresetRefresh" := 1 in the printer's data and its section of the model INI.
void SyncMarkPresetRefresh(DriverContext* ctx);
// The fetched model INI copy and its files applied to the printer. 1 when applied.
int SyncApplyFetched(DriverContext* ctx, SyncModule& m);
