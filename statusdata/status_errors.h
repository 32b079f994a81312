// Result codes of the status-data library: the Windows codes it reports and
// its own codes, carried as the thread's last error by every export.
#pragma once

#include "platform/win32.h"

namespace quodat {

constexpr DWORD kOk = 0;
constexpr DWORD kErrParam = 87;               // ERROR_INVALID_PARAMETER
constexpr DWORD kErrBuffer = 122;             // ERROR_INSUFFICIENT_BUFFER
constexpr DWORD kErrMemory = 8;               // ERROR_NOT_ENOUGH_MEMORY
constexpr DWORD kErrData = 13;                // ERROR_INVALID_DATA: a reply that breaks the grammar
constexpr DWORD kErrLocale = 0x20000001;      // locale unknown or without an ANSI code page
constexpr DWORD kErrIncomplete = 0x20000002;  // a requested answer is missing
constexpr DWORD kErrNoPalette = 0x20000003;
constexpr DWORD kErrMissing = 0x2000FFFF;  // a table, text or resource is missing

// Every record handled by the library carries at least this version.
constexpr DWORD kMinRecordVersion = 404;

}  // namespace quodat
