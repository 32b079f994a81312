/*
 * Moves settings between the context and one section of the model INI. Loading and saving share
 * the same path: build the section name, hold messages, take the global mutex, then run Transfer,
 * whose mode sets the direction. Loading first probes the section, so that an absent one leaves
 * the context untouched.
 */
#include "common/settingsfiles/default_section.h"

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/sys/locks.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"

namespace {

constexpr WCHAR kDefaultSectionSuffix[] = TEXT(".DefaultSection");
constexpr WORD kConfigFirst = 10001;
constexpr WORD kConfigLast = 10434;
constexpr WORD kPrinterItemsFirst = 1453;
constexpr WORD kPrinterItemsLast = 1543;

// "<printer name>.DefaultSection"; FALSE when it does not fit.
bool SectionName(DriverContext* ctx, WCHAR (&name)[kPathChars]) {
  // An empty printer name fails as well, so the bare suffix is never used as a section name.
  return SysCopyWhole(name, kPathChars, CtxGetPrinterName(ctx)) && name[0] &&
         SysAppendWhole(name, kPathChars, kDefaultSectionSuffix);
}

// The section's items with the settings-file engine, then its two item ranges.
int Transfer(DriverContext* ctx, const WCHAR* section, DWORD mode) {
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  int items;
  {
    // The engine gets no section argument, so the section stands in as the printer name. The block
    // ends the swap before the ranges, which are handed the section directly.
    PrinterNameSwap swap(ctx, section);
    items = swap.ok() ? SetFileTransferItems(ini, mode, ctx) : 0;
  }
  const DWORD rangeMode = mode | kSfInstall;
  SetFileTransferItemRange(ini, rangeMode, ctx, section, kConfigFirst, kConfigLast);
  SetFileTransferItemRange(ini, rangeMode, ctx, section, kPrinterItemsFirst, kPrinterItemsLast);
  // Only the engine's count is returned; what the two ranges moved does not enter the result of a
  // load.
  return items;
}

}  // namespace

BOOL CtxLoadDefaultSection(DriverContext* ctx) {
  if (!ctx || !ctx->work) return FALSE;
  WCHAR section[kPathChars];
  if (!SectionName(ctx, section)) return FALSE;
  WCHAR* scratch = ctx->work->scratch;
  SysIniReadString(section, OptGetKeyName(ctx, opt::kdmMachineID), TEXT(""), scratch, kPathChars,
                   CtxGetModelIniPath(ctx));
  // Any non-empty value will do: it only shows that the section is filled, and is not compared
  // with this machine's id.
  if (!scratch[0]) return FALSE;
  SetFileMessageHold messages;
  // Declared after the message hold and so destroyed before it: the mutex goes first, then the
  // hold.
  SysGlobalMutexScope lock(ctx);
  return lock.held() && Transfer(ctx, section, kSfRead) ? TRUE : FALSE;
}

// TRUE comes back on every path, even when the name does not fit or the mutex is not held, so it
// is no proof that anything was written.
BOOL CtxSaveDefaultSection(DriverContext* ctx) {
  if (!ctx || !ctx->work) return TRUE;
  WCHAR section[kPathChars];
  if (!SectionName(ctx, section)) return TRUE;
  SetFileMessageHold messages;
  SysGlobalMutexScope lock(ctx);
  if (lock.held()) Transfer(ctx, section, kSfWrite);
  return TRUE;
}
