// The constraint interface of the query library, as outside programs call it.
// Text is 8-bit in the ANSI code page. Buffer protocol: the needed size in
// bytes, terminators included, is always written to the out pointer when one
// is given; 0 copied (or nothing to copy), 1 buffer too small (nothing
// copied), -1 error, -2 only from ExcSetCommandBase.
#pragma once

#include "platform/win32.h"

KELP_API HANDLE WINAPI ExcGetExclusive(const char* printerName);
KELP_API void WINAPI ExcFreeExclusive(HANDLE session);
KELP_API int WINAPI ExcSetCommandBase(HANDLE session, const char* text, DWORD* changeLength);
KELP_API int WINAPI ExcGetCommandBase(HANDLE session, DWORD size, char* buffer, DWORD* length);
KELP_API int WINAPI ExcUpdateCommand(HANDLE session, const char* line, DWORD* changeLength);
KELP_API int WINAPI ExcGetCommandChange(HANDLE session, DWORD size, char* buffer, DWORD* length);
KELP_API int WINAPI ExcGetCommandValue(HANDLE session, const char* name, DWORD flag, DWORD size, char* buffer,
                                       DWORD* length);
KELP_API int WINAPI ExcGetPrinterOption(HANDLE session, const char* name, DWORD size, char* buffer,
                                        DWORD* length);
KELP_API int WINAPI ExcGetPrinterValue(HANDLE session, const char* name, DWORD size, char* buffer,
                                       DWORD* length);
KELP_API int WINAPI ExcGetWaterMarkList(HANDLE session, DWORD selector, DWORD size, char* buffer,
                                        DWORD* length);
KELP_API int WINAPI ExcGetIniFileName(const char* printerName, DWORD size, char* buffer, DWORD* length);
KELP_API int WINAPI ExcGetDriverDevmode(const char* printerName, DWORD flags, DWORD size, void* buffer,
                                        DWORD* length);

// Bytes of the driver's device mode in its ANSI layout: the 156-byte public
// part and the 1,016-byte private part.
inline constexpr DWORD kExcAnsiDevmodeSize = 1172;
