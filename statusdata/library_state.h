// The library's only state: its module handle and the selected language.
#pragma once

#include "platform/win32.h"

namespace quodat {

extern HINSTANCE ModuleHandle;
// The language of the status texts; 0x0400 until a locale is set.
LANGID SelectedLanguage();
void SelectLanguage(LANGID lang);

// The peripheral kinds (low 16 bits): printer, scanner, fax, copier, machine.
inline bool KnownKind(DWORD kind) {
  switch (kind & 0xFFFF) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 0x8000:
      return true;
    default:
      return false;
  }
}

// Ends an export: the thread's last error := code; TRUE when it is 0.
inline BOOL Finish(DWORD code) {
  SetLastError(code);
  return code == 0 ? TRUE : FALSE;
}

}  // namespace quodat
