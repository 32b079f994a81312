// Whether the print-server settings synchronisation applies to a printer and
// where it stands: on a terminal server whose build has a server module
// (capability 7 with QMBIDISS.dll, else capability 0 with DIZUZUDI.dll in the
// system folder) and whose switch value for that module reads 1. The flows
// themselves belong to the user-interface library; the state is read by the
// install, the sheets and the device-configuration update of every library.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The build's module is the extended one (capability 7).
bool SyncIsExtendedBuild();
// The switch value of the build's module reads 1 and its file is there.
bool SyncIsEnabled();
// 0: not a terminal server or synchronisation off; 1: the printer's settings
// were fetched ("MurvelConnection" 1); 2: a fetch is needed.
int SyncServerState(DriverContext* ctx);

// The printer-data value that marks the printer's settings as fetched.
inline constexpr WCHAR kSyncConnectionValue[] = TEXT("MurvelConnection");
