// The file a stand-in reads its answers from and records its calls in: an
// INI file of the system folder, named after the stand-in.
#pragma once

#include "platform/win32.h"

// The system folder joined with `name` (a "\" and the file name, e.g.
// TEXT("\\kc4man64.ini")); empty when it does not fit.
template <size_t N>
inline void StandinScriptPath(WCHAR (&path)[MAX_PATH + 1], const WCHAR (&name)[N]) {
  UINT n = GetSystemDirectoryW(path, MAX_PATH + 1);
  if (n == 0 || n + N > MAX_PATH + 1) {
    path[0] = 0;
    return;
  }
  for (size_t i = 0; i < N; ++i) path[n + i] = name[i];
}
