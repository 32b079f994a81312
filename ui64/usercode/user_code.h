// The printer's user code (an accounting code of up to eight characters that
// the job carries) and its use flag, from one of three places: values a print
// server pushed into the printer's data, the per-driver INI "KC10T730.ini"
// of the data folder (with the most recently used code of any printer), or an
// outside user-code provider named in the registry. The provider is off in
// the shipped build (CtxUserCodeProviderEnabled); its operations then change
// nothing.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Server-pushed values of a local printer ("ServerUse" non-zero: 1), else the
// INI; 0 for a connection to another server's printer.
int UcodeLoadServerPushed(DriverContext* ctx);
// The use flag and the code from the INI, writing the printer's section when
// it has no code. 1 (0 when memory runs out).
int UcodeLoadFromIni(DriverContext* ctx);
// The use flag, the code and the fixed flag into the INI (a local printer, or
// one whose code its server does not manage).
void UcodeSaveToIni(DriverContext* ctx);

// The provider operations (nothing while the provider is off).
int UcodeLoadFromProvider(DriverContext* ctx);
int UcodeRefreshFromProvider(DriverContext* ctx);
void UcodeSetFlags(DriverContext* ctx);
void UcodeSaveMru(DriverContext* ctx);

// The provider's switch: the build's, or what a test sets (-1: the build's).
BOOL UcodeProviderEnabled();
void UcodeSetProviderSwitchForTest(int on);
