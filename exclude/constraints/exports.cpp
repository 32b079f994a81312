// The twelve exports of the constraint interface.
#include <cstdio>
#include <cstring>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_layout.h"
#include "common/names/driver_files.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/tables/pjl_variables.h"
#include "exclude/constraints/session.h"
#include "exclude/constraints/values.h"
#include "exclude/exc_exports.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/pjl/command_text.h"
#include "exclude/query/query_devmode.h"

namespace {

void SetOut(DWORD* out, DWORD value) {
  if (out) *out = value;
}

// Copies `length` bytes when the buffer holds them: 0, or 1 when too small.
int CopyOut(const char* text, DWORD length, DWORD size, char* buffer, DWORD* out) {
  // The length goes out before the buffer is looked at, so a caller can ask with a null buffer,
  // get 1 and the needed size, and call again. With nothing to copy the answer is 0 and the buffer
  // stays untouched.
  SetOut(out, length);
  if (length == 0) return 0;
  if (!buffer || size < length) return 1;
  std::memcpy(buffer, text, length);
  return 0;
}

// Wide device-mode offsets and their ANSI counterparts.
constexpr DWORD kWideSpecVersion = 64, kAnsiSpecVersion = 32, kSpecToCollate = 38;
constexpr DWORD kWideFormName = 102, kAnsiFormName = 70, kFormChars = 32;
// The form name is again 32 characters: 102 + 64 = 166 wide, 70 + 32 = 102 ANSI. From here on both
// layouts match byte for byte.
constexpr DWORD kWideLogPixels = 166, kAnsiLogPixels = 102;
constexpr DWORD kNameBytes = 32;

}  // namespace

KELP_API HANDLE WINAPI ExcGetExclusive(const char* printerName) {
  ExcSession* s = ExcCreateSession(printerName);
  if (!s) return nullptr;
  HANDLE h = ExcRegisterSession(s);
  // Without a handle nobody could free the session later, so it is destroyed here.
  if (!h) ExcDestroySession(s);
  return h;
}

// The handle leaves the table before the session is freed, so later lookups of it fail. An unknown
// handle gives null, which ExcDestroySession accepts.
KELP_API void WINAPI ExcFreeExclusive(HANDLE session) { ExcDestroySession(ExcUnregisterSession(session)); }

// Replaces the whole command base: the lines are applied one by one to a fresh context, then the
// rules run once over the result. Returns 1 when that gave a change list, 0 when nothing differs,
// -2 for a missing, empty or incomplete text and -1 for other failures.
KELP_API int WINAPI ExcSetCommandBase(HANDLE handle, const char* text, DWORD* changeLength) {
  ExcSession* s = ExcLookupSession(handle);
  if (!s) return -1;
  SetOut(changeLength, 0);
  // Drops the old base, records and change list and reopens the context, so nothing from an
  // earlier base affects the new one.
  if (ExcResetSession(s, 1) != 0) return -1;
  if (!text) return -2;
  char name[kExcTokenSize], value[kExcTokenSize];
  size_t length = 0;
  for (const char* p = text;;) {
    const int used = ExcParseSetLine(p, name, value);
    if (used < 0) {
      // A line that is no "@PJL SET NAME = VALUE" line: the cause, not an
      // error left over from the session's reopening.
      SetLastError(ERROR_INVALID_DATA);
      return -1;
    }
    if (used == 0) {
      // Zero ends the parsing; what is left from p on still counts, so the length covers the
      // caller's whole text.
      length = static_cast<size_t>(p - text) + std::strlen(p);
      break;
    }
    // A line whose variable is not found is skipped without an error, yet it stays in the base
    // because the text is stored whole.
    if (const PjlVariable* v = ExcFindVariable(s, name, kPjlJobCommand | kPjlPrinterOption))
      ExcApplyVariable(s, v, name, value, 0);
    p += used;
  }
  // The lines are already applied by now, so a refused text needs a second reset to take their
  // effect out of the session.
  if (length == 0 || ExcCheckRequiredVariables(s) != 0) {
    ExcResetSession(s, 1);
    return -2;
  }
  if (length >= 0x7FFFFFFF) return -1;
  // The reset above freed the previous base, so this pointer can be overwritten. It must be set
  // before the change list is built, which compares against it.
  s->base = static_cast<char*>(SysAllocZero(length + 1));
  if (!s->base) return -1;
  std::memcpy(s->base, text, length + 1);
  s->baseLength = static_cast<UINT>(length + 1);
  const int result = ExcBuildChangeList(s, nullptr, 0);
  SetOut(changeLength, s->changeLength);
  return result;
}

KELP_API int WINAPI ExcGetCommandBase(HANDLE handle, DWORD size, char* buffer, DWORD* length) {
  ExcSession* s = ExcLookupSession(handle);
  if (!s) return -1;
  return CopyOut(s->base, s->base ? s->baseLength : 0, size, buffer, length);
}

KELP_API int WINAPI ExcUpdateCommand(HANDLE handle, const char* line, DWORD* changeLength) {
  ExcSession* s = ExcLookupSession(handle);
  if (!s) return -1;
  if (!line) return 0;
  SetOut(changeLength, 0);
  // The pending change list is dropped before the line is parsed, so it is gone even when the line
  // is then refused.
  ExcClearChangeList(s);
  char name[kExcTokenSize], value[kExcTokenSize];
  if (ExcParseSetLine(line, name, value) < 0) return -1;
  const PjlVariable* v = ExcFindVariable(s, name, kPjlJobCommand);
  // An unknown variable or one that may not be updated is no error: the call returns 0 and leaves
  // no change list.
  if (!v || !ExcIsVariableUpdatable(s, v)) return 0;
  // Only the first line counts: the request is that line alone, written as
  // the library writes lines (however many blanks the caller's had).
  char request[2 * kExcTokenSize + 16];
  // The fixed text takes 9 + 3 + 3 characters and the NUL one more, which is the 16 added to the
  // two token sizes.
  std::snprintf(request, sizeof(request), "@PJL SET %s = %s \r\n", name, value);
  // The kind returned here steers ExcBuildChangeList: 2 skips the rules and the read-back, 3 also
  // syncs the punch option.
  const int kind = ExcApplyVariable(s, v, name, value, 1);
  const int result = ExcBuildChangeList(s, request, kind);
  SetOut(changeLength, s->changeLength);
  return result;
}

KELP_API int WINAPI ExcGetCommandChange(HANDLE handle, DWORD size, char* buffer, DWORD* length) {
  ExcSession* s = ExcLookupSession(handle);
  if (!s) return -1;
  const DWORD n = s->change ? s->changeLength : 0;
  const int rc = CopyOut(s->change, n, size, buffer, length);
  // A change list is handed out once: a complete copy clears it, while a buffer that is too small
  // leaves it for another try.
  if (rc == 0 && n > 0) ExcClearChangeList(s);
  return rc;
}

KELP_API int WINAPI ExcGetCommandValue(HANDLE handle, const char* name, DWORD flag, DWORD size, char* buffer,
                                       DWORD* length) {
  return ExcQueryCommandValue(ExcLookupSession(handle), name, flag, size, buffer, length);
}

KELP_API int WINAPI ExcGetPrinterOption(HANDLE handle, const char* name, DWORD size, char* buffer,
                                        DWORD* length) {
  return ExcQueryPrinterOption(ExcLookupSession(handle), name, size, buffer, length);
}

KELP_API int WINAPI ExcGetPrinterValue(HANDLE handle, const char* name, DWORD size, char* buffer,
                                       DWORD* length) {
  return ExcQueryPrinterValue(ExcLookupSession(handle), name, size, buffer, length);
}

KELP_API int WINAPI ExcGetWaterMarkList(HANDLE handle, DWORD selector, DWORD size, char* buffer,
                                        DWORD* length) {
  return ExcQueryWaterMarkList(ExcLookupSession(handle), selector, size, buffer, length);
}

KELP_API int WINAPI ExcGetIniFileName(const char* printerName, DWORD size, char* buffer, DWORD* length) {
  SetOut(length, 0);
  WCHAR name[MAX_PATH + 1] = {};
  HANDLE printer = nullptr;
  if (!ExcWidePrinterName(printerName, name, MAX_PATH + 1) || !OpenPrinterW(name, &printer, nullptr))
    return -1;
  const int mode = SysIsTerminalServerCached(printer) ? 1 : 0;
  WCHAR path[MAX_PATH] = {};
  if (!SysBuildModelIniPath(path, nullptr, mode, printer)) {
    ClosePrinter(printer);
    return -1;
  }
  path[MAX_PATH - 1] = 0;
  char ansi[MAX_PATH] = {};
  // An empty path skips the conversion and counts as success, so the caller gets 0 with length 0
  // and not an error.
  const int n = path[0] ? WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, MAX_PATH, nullptr, nullptr) : 1;
  ClosePrinter(printer);
  if (n <= 0) return -1;
  const DWORD needed = ansi[0] ? static_cast<DWORD>(std::strlen(ansi) + 1) : 0;
  return CopyOut(ansi, needed, size, buffer, length);
}

KELP_API int WINAPI ExcGetDriverDevmode(const char* printerName, DWORD flags, DWORD size, void* buffer,
                                        DWORD* length) {
  // The size is reported before the flags are checked, so a call with a short or null buffer gets
  // 1 whatever its flags are.
  SetOut(length, kExcAnsiDevmodeSize);
  if (size < kExcAnsiDevmodeSize || !buffer) return 1;
  if (flags != 1) return -1;
  WCHAR name[MAX_PATH + 1] = {};
  HANDLE printer = nullptr;
  if (!ExcWidePrinterName(printerName, name, MAX_PATH + 1) || !OpenPrinterW(name, &printer, nullptr))
    return -1;
  int result = -1;
  DriverContext* ctx = CtxCreate(printer, printer, kCtxKindConstraints);
  // The driver's default device mode as the driver-query interface resets it:
  // the description's defaults with the printer's stored settings on them.
  if (ctx && QryRefreshDevmode(ctx, kKelpDrvModeDefaults, nullptr) > 0) {
    const BYTE* wide = ctx->settings;
    const DWORD dmSize = dm::Get16(wide, dm::kOffSize);
    const DWORD extra = dm::Get16(wide, dm::kOffDriverExtra);
    // The ANSI form is 64 bytes shorter, 32 for each of the two names. Requiring the exact ANSI
    // size also bounds the tail copy below: it starts at 102 and takes dmSize + extra - 166 bytes,
    // ending at dmSize + extra - 64, the end of the buffer.
    if (dmSize == dm::kPublicSize && kWideLogPixels + (dmSize + extra - kWideLogPixels) <= dm::kDevmodeSize &&
        dmSize - 64 + extra == kExcAnsiDevmodeSize) {
      auto* out = static_cast<BYTE*>(buffer);
      std::memset(out, 0, kExcAnsiDevmodeSize);
      std::memcpy(out + kAnsiSpecVersion, wide + kWideSpecVersion, kSpecToCollate);
      // The block just copied brought the wide size along, so the ANSI size must be written after
      // it. The field sits 32 bytes earlier because the device name before it is half as long.
      dm::Put16(out, dm::kOffSize - 32, static_cast<WORD>(dmSize - 64));
      std::memcpy(out + kAnsiLogPixels, wide + kWideLogPixels, dmSize + extra - kWideLogPixels);
      WCHAR form[kFormChars + 1] = {};
      std::memcpy(form, wide + kWideFormName, kFormChars * sizeof(WCHAR));
      WideCharToMultiByte(CP_ACP, 0, form, kFormChars, reinterpret_cast<char*>(out + kAnsiFormName),
                          kFormChars, nullptr, nullptr);
      std::memset(out, 0, kNameBytes);
      const size_t n = std::strlen(printerName);
      // At most 31 bytes are copied, so the last byte of the zeroed name field stays as the
      // terminator. The name is the caller's, not the one in the wide block.
      std::memcpy(out, printerName, n < kNameBytes - 1 ? n : kNameBytes - 1);
      result = 0;
    }
  }
  if (ctx) {
    // The context is released before the printer handle it was created with is closed.
    CtxRelease(ctx);
    CtxCacheExpire(TRUE);
  }
  ClosePrinter(printer);
  return result;
}
