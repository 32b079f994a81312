/*
 * Asks an optional system-folder module about print notifications and records the answers as
 * option values, beside two small helpers for options by id. The probe loads the module, asks
 * first for the capability and then for the current switches, and writes through OptSetRaw, which
 * also marks the keys as changed.
 */
#include "common/names/print_notification.h"

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"

namespace {

constexpr WORD kSupportJobComplete = 562;  // kdmSupportFunc2SelectJobComplete
constexpr WORD kSupportJobErr = 563;       // kdmSupportFunc2SelectJobErr
constexpr WORD kJobComplete = 530;         // kdmFunc2SelectJobComplete
constexpr WORD kJobErr = 531;              // kdmFunc2SelectJobErr

using CapabilityProc = DWORD(WINAPI*)(const char* printerName, DWORD* word);
using ValueProc = DWORD(WINAPI*)(DWORD* word);

}  // namespace

void OptProbePrintNotification(DriverContext* ctx, DWORD flags) {
  WCHAR path[kPathBuffer];
  SysJoinSystemDir(path, kPathBuffer, TEXT("QMPNInf.dll"));
  // Loading by full path keeps LoadLibraryW from searching other folders for the name.
  HMODULE module = path[0] ? LoadLibraryW(path) : nullptr;
  CapabilityProc capability = nullptr;
  ValueProc value = nullptr;
  if (module) {
    capability = GetProcAddressAs<CapabilityProc>(module, "QMGetPrintNotificationCapability");
    value = GetProcAddressAs<ValueProc>(module, "QMGetPrintNotificationValue");
  }
  bool supported = false;
  if (capability && value) {
    char name[MAX_PATH] = {};
    const WCHAR* printer = CtxGetPrinterName(ctx);
    // A name that does not convert whole is not asked about.
    int n = WideCharToMultiByte(CP_ACP, 0, printer, -1, name, MAX_PATH, nullptr, nullptr);
    DWORD word = 0;
    if (n > 0 && capability(name, &word) == 0) {
      supported = true;
      // The capability word is split by bit: a value of 2 stores 0 for job completion and 1 for
      // job errors.
      OptSetRaw(ctx, kSupportJobComplete, word & 1);
      OptSetRaw(ctx, kSupportJobErr, (word >> 1) & 1);
      DWORD on = 0;
      if (!(flags & 1) && value(&on) == 0) {
        OptSetRaw(ctx, kJobComplete, on & 1);
        OptSetRaw(ctx, kJobErr, (on >> 1) & 1);
      }
    }
  }
  // Clears support values left by an earlier probe. A failed switch query does not lead here,
  // since support was already established.
  if (!supported) {
    OptSetRaw(ctx, kSupportJobComplete, 0);
    OptSetRaw(ctx, kSupportJobErr, 0);
  }
  // Released only after the last call through capability and value, which point into the module.
  if (module) FreeLibrary(module);
}

void OptSetSecondaryValue(int, WORD id, UINT64 value, DriverContext* ctx) { OptSetRaw(ctx, id, value); }

UINT64 OptGetCustomFuncBit(DriverContext* ctx, WORD id) {
  // The bounds are inclusive and cover 32 ids.
  if (id < 1462 || id > 1493) return 0;
  return OptGetRaw(ctx, id);
}
