// Small wrappers through which the driver reads and writes its printer-data
// values and its machine registry values, and the folder that a printer-data
// value names.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// GetPrinterDataW into `buffer` of `size` bytes (the registry type is not
// checked). FALSE for a null buffer, size 0, no name, or a failed call.
BOOL StoreReadPrinterData(HANDLE printer, void* buffer, DWORD size, const WCHAR* name);
// The same, also giving the number of bytes the value holds.
BOOL PathReadPrinterDataSized(HANDLE printer, void* buffer, DWORD size, const WCHAR* name, DWORD* got);
BOOL StoreWritePrinterDataBinary(HANDLE printer, const void* data, DWORD size, const WCHAR* name);
BOOL StoreWritePrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD type, const WCHAR* name);
// REG_SZ; `size` in bytes includes the terminator when one is to be stored.
BOOL PathWritePrinterDataString(HANDLE printer, const WCHAR* text, DWORD size, const WCHAR* name);

// A value of a key under HKEY_LOCAL_MACHINE into `buffer` of `size` bytes.
BOOL StoreReadMachineValue(const WCHAR* key, const WCHAR* name, void* buffer, DWORD size);
// Creates the key under HKEY_LOCAL_MACHINE when needed and sets the value.
BOOL PathWriteMachineValue(const WCHAR* key, const WCHAR* name, const void* data, DWORD size, DWORD type);
// A text value under "SOFTWARE\ORLIX\KelpDrv" into `buffer` of `size`
// characters, always terminated; FALSE when it cannot be read.
BOOL StoreReadDriverRegistry(const WCHAR* name, WCHAR* buffer, DWORD size);
// A REG_SZ of `size` bytes there (the terminator stored when the size has it).
BOOL StoreWriteDriverRegistry(const WCHAR* name, const WCHAR* text, DWORD size);

// The folder that the printer-data value `name` names for this machine:
// "%SYSTEMROOT%\x" under the Windows folder, "%USERPROFILE%..." under the
// user's data folder, or a path; the first and last must exist and get
// "\_kelp" appended; the part after a macro may not climb out of its folder
// (".."). 1 with the folder (copied when `buffer` is given and it
// fits `length` characters), 0 when the value is missing, empty, too long or
// names no existing folder, -1 without memory.
int StoreResolveFolderValue(HANDLE printer, const WCHAR* name, WCHAR* buffer, DWORD length);

// The printer-data value "HelpFileName" into `buffer` of `size` characters.
BOOL StoreReadHelpFileNameOf(WCHAR* buffer, DWORD size, HANDLE printer);
BOOL StoreReadHelpFileName(WCHAR* buffer, DWORD size, DriverContext* ctx);
