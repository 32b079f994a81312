/*
 * Fetches variable-length spooler records into heap blocks and answers questions about a printer
 * from them. The printer and driver getters wrap their API call in a lambda for FetchBlock, which
 * sizes, allocates and fills the block; the name copy and the remote test fetch level 2, take what
 * they need and free it.
 */
#include "common/sys/spooler_info.h"

#include <cstring>

#include "common/sys/memory.h"

namespace {

// The two-call protocol: the first call must fail for want of room and say how
// much it needs.
template <typename Query>
BYTE* FetchBlock(Query query) {
  DWORD needed = 0;
  if (query(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
    return nullptr;
  BYTE* block = static_cast<BYTE*>(SysAllocZero(needed));
  if (!block) return nullptr;
  // Data that outgrew the block since the first call makes this one fail; the result is then null,
  // with no second try.
  if (!query(block, needed, &needed)) {
    SysFree(block);
    return nullptr;
  }
  return block;
}

}  // namespace

BYTE* SysGetPrinterInfo(HANDLE printer, DWORD level) {
  return FetchBlock([&](BYTE* buf, DWORD size, DWORD* needed) {
    return GetPrinterW(printer, level, buf, size, needed) != FALSE;
  });
}

BYTE* SysGetPrinterDriverInfo(HANDLE printer, DWORD level) {
  return FetchBlock([&](BYTE* buf, DWORD size, DWORD* needed) {
    return GetPrinterDriverW(printer, nullptr, level, buf, size, needed) != FALSE;
  });
}

WCHAR* SysCopyString(const WCHAR* text) {
  if (!text) return nullptr;
  SIZE_T n = 0;
  while (text[n]) ++n;
  // The extra element stays zero from the allocation and ends the copy, as memcpy takes only the n
  // characters.
  WCHAR* copy = static_cast<WCHAR*>(SysAllocZero((n + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, text, n * sizeof(WCHAR));
  return copy;
}

WCHAR* SysGetPrinterNameCopy(HANDLE printer) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  if (!info) return nullptr;
  // pPrinterName points into the fetched block, so it is copied before the block goes.
  WCHAR* name = SysCopyString(info->pPrinterName);
  SysFree(info);
  return name;
}

BOOL SysInfoHasServerName(const PRINTER_INFO_2W* info) {
  return info && info->pServerName && info->pServerName[0] ? TRUE : FALSE;
}

BOOL SysIsRemotePrinterInfo(const PRINTER_INFO_2W* info) { return SysInfoHasServerName(info); }

BOOL SysIsRemotePrinter(HANDLE printer) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  BOOL remote = SysInfoHasServerName(info);
  SysFree(info);
  return remote;
}

BOOL SysIsLocalPrinter(HANDLE printer) { return !SysIsRemotePrinter(printer); }

int StoreReadAdminChange(HANDLE printer, DWORD* value) {
  DWORD type = 0, read = 0, v = 0;
  DWORD r = GetPrinterDataW(printer, const_cast<LPWSTR>(TEXT("AdminChange")), &type,
                            reinterpret_cast<BYTE*>(&v), sizeof(v), &read);
  // On failure *value keeps what it held; a stored zero is written to it, yet also returns 0.
  if (r != ERROR_SUCCESS || read != sizeof(v)) return 0;
  if (value) *value = v;
  return v != 0 ? 1 : 0;
}
