/*
 * Keeps the last error code separately for each thread, zero until set.
 */
#include "platform/win32.h"

namespace {
thread_local DWORD t_last_error = 0;
}

DWORD WINAPI GetLastError(void) { return t_last_error; }

void WINAPI SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }
