// The printer sheet opened as the printing system opens it: the printer's
// configuration library loaded and its PrinterProperties called without an
// owner window.
#pragma once

#include <vector>

#include "platform/win32.h"

namespace kelphost {

// What PrinterProperties answered (FALSE also when the printer's
// configuration library or its entry cannot be found).
inline BOOL PrinterSheet(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return FALSE;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  HMODULE library = info->pConfigFile ? LoadLibraryW(info->pConfigFile) : nullptr;
  if (!library) return FALSE;
  auto fn = GetProcAddressAs<BOOL(WINAPI*)(HWND, HANDLE)>(library, "PrinterProperties");
  const BOOL ok = fn ? fn(nullptr, printer) : FALSE;
  FreeLibrary(library);
  return ok;
}

}  // namespace kelphost
