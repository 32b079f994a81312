#include <cstring>

#include "common/description/desc_parse.h"

WCHAR* DescGetDataFileName(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || !needed)
    return nullptr;
  auto* info = static_cast<DRIVER_INFO_2W*>(GlobalAlloc(GPTR, needed));
  if (!info) return nullptr;
  WCHAR* copy = nullptr;
  if (GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) &&
      info->pDataFile) {
    size_t n = 0;
    while (info->pDataFile[n]) ++n;
    copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, info->pDataFile, n * sizeof(WCHAR));
  }
  GlobalFree(info);
  return copy;
}
