// The driver-query interface of the query library, as outside programs call
// it. Every function takes and returns 32-bit integers; text is 8-bit in the
// ANSI code page. A session handle is a nonzero number from KELPDrvEnable;
// a handle that names no open session is treated like 0.
//
// Calling order: KELPDrvCheckAPIVer (optional), KELPDrvEnable, KELPDrvInit
// (optional; lowers the level), the queries, KELPDrvDisable.
#pragma once

#include "platform/win32.h"

// The record of KELPDrvInit: the first field is not read.
struct KELPDrvInitRecord {
  INT32 reserved;
  INT32 level;
};

// Refresh modes of KELPDrvGetDevmode (bit 1 wins over 2, 2 over 4), the
// merge mode of KELPDrvGetDevmodeEx and the extras.
inline constexpr int kKelpDrvModeDefaults = 0x1;
inline constexpr int kKelpDrvModeStored = 0x2;
inline constexpr int kKelpDrvModeResolve = 0x4;
inline constexpr int kKelpDrvModeMerge = 0x8;
inline constexpr int kKelpDrvExtraDeviceConfig = 0x10;
inline constexpr int kKelpDrvExtraPrintNotification = 0x20;
inline constexpr int kKelpDrvExtraPresets = 0x40;

// The API version of the printer's driver (16 at most; 3 when its driver
// INI names none); 0 for a null or empty name.
KELP_API int WINAPI KELPDrvCheckAPIVer(const char* printerName);
// Opens a session on an installed printer; 0 on failure.
KELP_API int WINAPI KELPDrvEnable(const char* printerName);
// flag 0: 0. Otherwise the level becomes the API version, lowered to the
// record's level when that is smaller; 1. A nonzero flag needs the record.
KELP_API int WINAPI KELPDrvInit(int flag, const KELPDrvInitRecord* record);
// Closes a session; 1 (also for 0).
KELP_API int WINAPI KELPDrvDisable(int handle);
// The session's last error, or -1 (no session, level 8 or below).
KELP_API int WINAPI KELPDrvGetLastError(int handle);

// The working device mode refreshed by `mode`; its size in bytes (the
// public DEVMODEW and the private part), or -1. `out`, when given, must hold
// that size: ask with a null buffer first.
KELP_API int WINAPI KELPDrvGetDevmode(int handle, int mode, void* out);
// As KELPDrvGetDevmode; mode exactly 8 merges `callerDevmode` (a DEVMODEW
// followed by its dmDriverExtra bytes, read only within that size).
KELP_API int WINAPI KELPDrvGetDevmodeEx(int handle, int mode, void* out, const void* callerDevmode);
// Keep the session's settings as its quality snapshot; put the colour and
// quality options of the snapshot back. 1, or 0 without a session.
KELP_API int WINAPI KELPDrvSaveQualityData(int handle);
KELP_API int WINAPI KELPDrvRestoreQualityData(int handle);

// Capabilities and status items.
KELP_API int WINAPI KELPDrvGetCaps(int handle, int id, void* buffer);
KELP_API int WINAPI KELPDrvGetStatus(int handle, int id, void* record, int revision);
KELP_API int WINAPI KELPDrvSetStatus(int handle, int id, void* record, void* changed, int mode);
