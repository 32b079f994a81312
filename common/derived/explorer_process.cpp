// The shell-process test.
#include "common/derived/explorer_process.h"

BOOL SysIsExplorerProcess() {
  WCHAR image[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameW(nullptr, image, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return FALSE;  // no name, or one cut short
  WCHAR shell[MAX_PATH + 1];
  const UINT len = GetWindowsDirectoryW(shell, MAX_PATH + 1);
  static constexpr WCHAR kExplorer[] = TEXT("\\explorer.exe");
  constexpr UINT kExplorerChars = sizeof(kExplorer) / sizeof(WCHAR) - 1;
  if (len == 0 || len + kExplorerChars > MAX_PATH) return FALSE;
  UINT at = len;
  if (shell[at - 1] == '\\') --at;  // a root directory already ends with the separator
  for (UINT i = 0; i <= kExplorerChars; ++i) shell[at + i] = kExplorer[i];
  return lstrcmpiW(image, shell) == 0 ? TRUE : FALSE;
}
