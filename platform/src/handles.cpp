// Closing handles of every kind of kernel object, and the pseudo handles of
// the current process and thread.
#include "platform/src/internal.h"

using namespace kelpwin;

BOOL WINAPI CloseHandle(HANDLE h) {
  if (h == reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)) ||
      h == reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)))
    return TRUE;  // the pseudo handles of the process and the thread
  if (!RemoveHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
