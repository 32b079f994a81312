/*
 * Writes and reads the driver's named printer-data values: file names, name marks, the permission
 * value and a printer identity. File and printer names come from spooler information, the model
 * INI or the constants table, are checked for presence and then stored by small shared writers.
 * The identity is text that is generated, stored and later accepted only if it has a plausible
 * form. Readers leave an empty text behind on failure, so a caller's buffer does not show a
 * partial value.
 */
#include "common/storage/fixed_printer_values.h"

#include <atomic>
#include <cstring>
#include <random>

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/storage/machine_settings.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/spooler_info.h"
#include "common/tables/driver_constants.h"

namespace {

constexpr DWORD kEdNameChars = 25;

// Leaves the terminator out; WriteText adds it, while WriteBareConstant stores exactly these
// bytes.
DWORD TextBytes(const WCHAR* text) { return SysTextLength(text) * sizeof(WCHAR); }

// A REG_SZ with its terminator.
BOOL WriteText(HANDLE printer, const WCHAR* text, const WCHAR* name) {
  return text ? PathWritePrinterDataString(printer, text, TextBytes(text) + sizeof(WCHAR), name) : FALSE;
}

// A constant's text without a terminator; an unset slot is not written and
// does not fail.
BOOL WriteBareConstant(HANDLE printer, DriverContext* ctx, UINT slot, const WCHAR* name) {
  const WCHAR* text = TblGetConstantText(ctx, slot);
  if (!text || !text[0]) return TRUE;
  return PathWritePrinterDataString(printer, text, TextBytes(text), name);
}

// The part after the last backslash of a DRIVER_INFO_3 path field.
BOOL FileNameOf(HANDLE printer, LPWSTR DRIVER_INFO_3W::*field, WCHAR* buffer, DWORD size) {
  // The member pointer selects which path of the driver information is used. For "C:\dir\a.dll"
  // the text from offset 7 on, "a.dll", is copied. A missing field, an offset of 0 or a name that
  // does not fit fails with an empty buffer.
  if (!buffer || size == 0) return FALSE;
  buffer[0] = 0;
  auto* info = reinterpret_cast<DRIVER_INFO_3W*>(SysGetPrinterDriverInfo(printer, 3));
  BOOL ok = FALSE;
  if (info && info->*field) {
    const DWORD after = SysAfterLastBackslash(info->*field);
    ok = after > 0 && SysCopyWhole(buffer, size, info->*field + after);
    if (!ok) buffer[0] = 0;
  }
  SysFree(info);
  return ok;
}

BOOL WriteRenderFileName(HANDLE printer) {
  WCHAR name[kPathBuffer];
  return SysGetDriverFileName(printer, name, kPathBuffer) &&
         WriteText(printer, name, TEXT("DriverGRFileName"));
}

BOOL WriteEdFileName(HANDLE printer) {
  WCHAR ini[kPathBuffer] = {};
  SysGetDriverIniPath(printer, ini, nullptr);
  WCHAR name[kEdNameChars + 1] = {};
  // The name is limited to 25 characters and a terminator. A missing entry yields the empty
  // default, which makes the function fail without writing anything.
  SysIniReadString(TEXT("DriversFileName"), TEXT("DriverEDFileName"), TEXT(""), name, kEdNameChars + 1, ini);
  return name[0] && WriteText(printer, name, TEXT("DriverEDFileName"));
}

BOOL ReadMark(HANDLE printer, WCHAR* buffer) {
  // The buffer must have room for kPrinterNameMarkChars units, because all of them are cleared
  // whatever the length of the stored text.
  std::memset(buffer, 0, kPrinterNameMarkChars * sizeof(WCHAR));
  // The last unit stays zero, whatever the stored value holds.
  if (StoreReadPrinterData(printer, buffer, (kPrinterNameMarkChars - 1) * sizeof(WCHAR),
                           TEXT("KELPPrinterName")))
    return TRUE;
  // A failed read may already have put something into the buffer.
  buffer[0] = 0;
  return FALSE;
}

// The fields of PRINTER_INFO_2 written as marks.
BOOL WriteInfoText(HANDLE printer, LPWSTR PRINTER_INFO_2W::*field, const WCHAR* name) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(printer, 2));
  // The text lies inside the block that `info` points to, so the block is freed only after the
  // write.
  const BOOL ok = info && info->*field && WriteText(printer, info->*field, name);
  SysFree(info);
  return ok;
}

}  // namespace

BOOL SysGetDriverFileName(HANDLE printer, WCHAR* buffer, DWORD size) {
  return FileNameOf(printer, &DRIVER_INFO_3W::pDriverPath, buffer, size);
}

BOOL SysGetHelpFileName(HANDLE printer, WCHAR* buffer, DWORD size) {
  return FileNameOf(printer, &DRIVER_INFO_3W::pHelpFile, buffer, size);
}

BOOL StoreWriteDriverFileNames(HANDLE printer, DriverContext* ctx) {
  const BOOL spool = WriteBareConstant(printer, ctx, kDcSpoolLibrary, TEXT("SPLUserModePrinterDriver"));
  const BOOL ini = WriteBareConstant(printer, ctx, kDcModelIni, TEXT("DriverIniFileName"));
  // The results of these two writes are dropped: the answer depends on the two constants alone,
  // and an unset constant counts as success.
  WriteRenderFileName(printer);
  WriteEdFileName(printer);
  return spool && ini;
}

BOOL StoreWritePermission(HANDLE printer, const void* data, DWORD size) {
  return data && StoreWritePrinterDataTyped(printer, data, size, REG_DWORD, TEXT("Permission"));
}

BOOL StoreWritePrinterNameMark(HANDLE printer) {
  return WriteInfoText(printer, &PRINTER_INFO_2W::pPrinterName, TEXT("KELPPrinterName"));
}

BOOL StoreWriteDriverNameValue(HANDLE printer) {
  return WriteInfoText(printer, &PRINTER_INFO_2W::pDriverName, TEXT("DriverName"));
}

namespace {

constexpr WCHAR kPrinterIdValue[] = TEXT("KELPPrinterId");

// Spreads each input bit over the whole word. Every step can be undone modulo 2^64, so two
// different inputs never give the same result; unsigned arithmetic makes the wrap-around well
// defined.
UINT64 Mix(UINT64 x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// 128 bits no other printer's identity holds: the system's random source,
// mixed with the time, the process, a count of this process's identities
// and the handle, so that a weak random source alone cannot repeat one.
void NewIdText(HANDLE printer, WCHAR (&id)[kPrinterIdChars]) {
  static std::atomic<UINT64> made{0};
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  UINT64 seed = (static_cast<UINT64>(now.dwHighDateTime) << 32) ^ now.dwLowDateTime;
  seed = Mix(seed ^ (static_cast<UINT64>(GetCurrentProcessId()) << 40) ^ GetTickCount64());
  // The counter is raised atomically for each identity, so calls in the same clock tick, even from
  // several threads, still mix in different counts.
  seed = Mix(seed ^ ++made ^ reinterpret_cast<UINT_PTR>(printer));
  // The second word is derived from the first, so both halves are filled even if the random source
  // gives nothing.
  UINT64 words[2] = {seed, Mix(seed)};
  try {
    // std::random_device may throw when it is constructed or read. Its output is combined by xor,
    // so the words are usable at whatever point that happens.
    std::random_device source;
    for (UINT64& w : words) w ^= (static_cast<UINT64>(source()) << 32) ^ source();
  } catch (...) {
    // The mix alone: still one identity per printer of this machine.
  }
  static const char hex[] = "0123456789ABCDEF";
  // Digits come out lowest four bits first: a word ending in hex 2A starts the text with "A2".
  // Digits 0 to 15 come from words[0] and 16 to 31 from words[1], and the terminator needs a 33rd
  // unit.
  for (int i = 0; i < 32; ++i) id[i] = static_cast<WCHAR>(hex[(words[i / 16] >> (4 * (i % 16))) & 0xF]);
  id[32] = 0;
}

}  // namespace

BOOL StoreReadPrinterId(HANDLE printer, WCHAR (&id)[kPrinterIdChars]) {
  // One unit larger than an identity, and the read leaves that last unit zero. A stored text of
  // kPrinterIdChars or more characters therefore shows up as too long and is refused, not cut down
  // to something that looks valid.
  WCHAR value[kPrinterIdChars + 1] = {};
  DWORD got = 0;
  id[0] = 0;
  if (!PathReadPrinterDataSized(printer, value, sizeof(value) - sizeof(WCHAR), kPrinterIdValue, &got))
    return FALSE;
  // Counting stops at a zero or at the end of the bytes received, so a value stored without a
  // terminator is measured correctly too.
  DWORD n = 0;
  while (n < got / sizeof(WCHAR) && value[n]) ++n;
  // Printer data is written by others too: only what this driver writes counts.
  if (n == 0 || n >= kPrinterIdChars) return FALSE;
  // Accepts the characters 0x21 to 0x7E, which rules out spaces, control characters and anything
  // beyond ASCII. Neither hex digits nor a length of 32 is required.
  for (DWORD i = 0; i < n; ++i)
    if (value[i] <= 0x20 || value[i] >= 0x7F) return FALSE;
  // `id` is filled only after every check has passed; until then it holds the empty text set at
  // the start.
  std::memcpy(id, value, n * sizeof(WCHAR));
  id[n] = 0;
  return TRUE;
}

// Does not look for a stored identity first, so a successful call replaces one that exists;
// callers that want to keep it must try StoreReadPrinterId before. If the write fails, the new
// text is wiped, so no caller goes on with an identity that was not stored.
BOOL StoreMakePrinterId(HANDLE printer, WCHAR (&id)[kPrinterIdChars]) {
  NewIdText(printer, id);
  if (WriteText(printer, id, kPrinterIdValue)) return TRUE;
  id[0] = 0;
  return FALSE;
}

BOOL StoreReadPrinterNameMark(HANDLE printer, WCHAR* buffer) {
  return buffer ? ReadMark(printer, buffer) : FALSE;
}

BOOL StoreLoadPrinterNameMark(HANDLE printer, WCHAR* buffer, DriverContext* ctx) {
  if (buffer) return ReadMark(printer, buffer);
  // ReadMark clears and fills a fixed number of units, so the work area's field must have exactly
  // that size; a change to either one stops the build here.
  static_assert(sizeof(ContextWorkArea::printerName) / sizeof(WCHAR) == kPrinterNameMarkChars);
  return ctx && ctx->work ? ReadMark(printer, ctx->work->printerName) : FALSE;
}

BOOL StoreWriteRenderFileName(DriverContext* ctx) { return ctx && WriteRenderFileName(ctx->printer); }

BOOL StoreWriteHelpFileName(DriverContext* ctx) {
  WCHAR name[kPathBuffer];
  return ctx && SysGetHelpFileName(ctx->printer, name, kPathBuffer) &&
         WriteText(ctx->printer, name, TEXT("HelpFileName"));
}

BOOL StoreWriteEdFileName(DriverContext* ctx) { return ctx && WriteEdFileName(ctx->printer); }

BOOL StoreWriteLogFileName(BOOL write, DriverContext* ctx) {
  // Runs before the checks, so it happens even when `write` is FALSE and no name is stored.
  StoreInitPrintLogRegistry(ctx);
  if (!write || !ctx) return FALSE;
  WCHAR name[kPathBuffer];
  if (!SysGetDriverFileName(ctx->printer, name, kPathBuffer)) return FALSE;
  DWORD ext = 0;
  // The pointer is to the first character after the dot, hence the minus 1. For "abc.dll" it is at
  // index 4, so index 3 becomes zero and the result is "abc.log"; a name without an extension just
  // gets ".log" appended.
  if (const WCHAR* ext_ = StrFindExtension(name, &ext)) name[ext_ - name - 1] = 0;  // the dot goes too
  return SysAppendWhole(name, kPathBuffer, TEXT(".log")) &&
         WriteText(ctx->printer, name, TEXT("LogFileName"));
}
