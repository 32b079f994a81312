/*
 * Remembers what a device query found and decides from it whether a new query is needed. The state
 * has two homes: values in the printer's data and, for a caller who cannot write those, a section
 * named after the printer in the client-state INI. Outside client mode the INI entry wins when it
 * is present. BidiPrepareSheet either asks the modules for an update or reuses the remembered
 * state, and BidiApplyDefaultTrays copies the device's default trays as long as they are not
 * marked as applied; marking them is a separate call.
 */
#include "common/devquery/device_query_state.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/devquery/device_query_values.h"
#include "common/install/batch_install.h"
#include "common/install/install_markers.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_modes.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/tables/size_constants.h"
#include "common/text/ui_language.h"

namespace {

constexpr WCHAR kFlag[] = TEXT("BidiFlag");
constexpr WCHAR kFunc[] = TEXT("BidiFunc");
constexpr WCHAR kExFlag[] = TEXT("BidiExFlag");
// The fallback that stands for a missing key, so a stored 7 would read as missing too; the flags
// written to the INI here are 1.
constexpr INT kMissing = 7;
constexpr DWORD kClientMode = 1;  // KDMSERVERCLIENT_CLIENT
// The printer section's keys.
constexpr WORD kConfigFirst = 10001, kConfigLast = 10434;

bool ClientMode(DriverContext* ctx) { return OptGetRaw(ctx, opt::kdmServerClientMode) == kClientMode; }

DWORD ReadDword(HANDLE printer, const WCHAR* name) {
  // Starts at 0 so that a stored value shorter than four bytes leaves the remaining bytes zero.
  DWORD value = 0, got = 0;
  if (!PathReadPrinterDataSized(printer, &value, sizeof(value), name, &got) || got == 0) return 0;
  return value;
}

INT ClientInt(DriverContext* ctx, const WCHAR* key, INT fallback) {
  WCHAR path[MAX_PATH + 1];
  if (!BidiClientIniPath(ctx, path)) return fallback;
  return static_cast<INT>(SysIniReadInt(CtxGetPrinterName(ctx), key, fallback, path));
}

bool ClientKeyPresent(DriverContext* ctx, const WCHAR* key) {
  return ClientInt(ctx, key, kMissing) != kMissing;
}

// The results of a query live in the client-state INI for this printer.
bool ClientHolds(DriverContext* ctx, const WCHAR* key) {
  return !ClientMode(ctx) && ClientKeyPresent(ctx, key);
}

}  // namespace

BOOL BidiModelFlag(DriverContext* ctx, BOOL modelCheck) {
  if (!ctx || CtxHasCapability(kCapNoDeviceQuery)) return FALSE;
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  if (!ini || !SysHasDrive(ini)) return FALSE;
  const WCHAR* key = modelCheck ? TEXT("bIsBIDISupportForKELPModel") : TEXT("bIsBIDISupportForKELP");
  // A missing key counts as supported because the fallback is 1; a stored value other than 1 means
  // no.
  return SysIniReadInt(StrGetUiLangCode(ctx), key, 1, ini) == 1 ? TRUE : FALSE;
}

int BidiSetSupportFlag(DriverContext* ctx) {
  OptSetRaw(ctx, opt::kdmBiDirect, BidiModelFlag(ctx, FALSE) ? 1 : 0);
  return 1;
}

int BidiRequestUpdate(DriverContext* ctx, HWND window) {
  UcfWindowEvent owner{window};
  return CtxAskModules<kEventRunDeviceUpdate>(ctx, &owner);
}

int BidiPrepareSheet(DriverContext* ctx, HWND window) {
  if (!BidiModelFlag(ctx, FALSE)) return 1;
  // The INI is looked at first. A flag there that is set avoids a query, and one that is present
  // but 0 asks for an update without consulting the printer's data.
  if (ClientHolds(ctx, kFlag)) {
    if (BidiClientFlagSet(ctx)) return BidiSetSupportFlag(ctx);
    return BidiRequestUpdate(ctx, window);
  }
  // A remembered success is reused unless a module asks for a fresh query; the feature bits are
  // then taken from the printer's data instead of the device.
  if (!BidiPrinterFlagOn(ctx->printer) || CtxAskModules<kEventAskFreshQuery>(ctx) != 0)
    return BidiRequestUpdate(ctx, window);
  BidiSetSupportFlag(ctx);
  OptSetRaw(ctx, opt::kdmBidiFunc, BidiPrinterFunc(ctx->printer));
  return 1;
}

BOOL BidiDefaultsApplied(DriverContext* ctx) {
  BOOL applied;
  if (ClientHolds(ctx, kExFlag))
    applied = ClientInt(ctx, kExFlag, 0) != 0;
  else
    applied = BidiPrinterExFlagOn(ctx->printer);
  // A caller for whom BidiRewriteFlag fails is told that the defaults are applied, so
  // BidiApplyDefaultTrays leaves the trays alone. This includes a printer with no stored flag.
  if (!applied && !BidiRewriteFlag(ctx)) applied = TRUE;
  return applied;
}

BOOL BidiQuerySucceeded(DriverContext* ctx) {
  if (ClientHolds(ctx, kFlag)) return BidiClientFlagSet(ctx);
  return BidiPrinterFlagOn(ctx->printer);
}

BOOL BidiCopyDefaultTrays(DriverContext* ctx) {
  if (!ctx || InstReadBatchInstKst(ctx)) return FALSE;
  const UINT64 cover = OptGetRaw(ctx, opt::kdmCoverDefTray);
  OptSetRaw(ctx, opt::kdmCoverInputTray, cover);
  OptSetRaw(ctx, opt::kdmBackCoverInputTray, cover);
  OptSetRaw(ctx, opt::kdmMPInputTray, OptGetRaw(ctx, opt::kdmMPDefTray));
  OptSetRaw(ctx, opt::kdmReverseCoverInputTray, OptGetRaw(ctx, opt::kdmReverseCoverDefTray));
  const auto chapter = static_cast<SHORT>(OptGetRaw(ctx, opt::kdmChapterDefTray1));
  // The cast to WORD keeps a negative number within 16 bits: -1 is stored as 65535 and not
  // sign-extended over the whole raw value.
  OptSetRaw(ctx, opt::wdmChapterTray, static_cast<WORD>(chapter));
  return TRUE;
}

void BidiApplyDefaultTrays(DriverContext* ctx) {
  if (!BidiQuerySucceeded(ctx) || BidiDefaultsApplied(ctx) || !BidiCopyDefaultTrays(ctx)) return;
  // Read as a signed number for the text: a stored 65535 is written to the model INI as "-1".
  const auto chapter = static_cast<SHORT>(OptGetRaw(ctx, opt::kdmChapterDefTray1));
  const WCHAR* name = OptGetKeyName(ctx, opt::wdmChapterTray);
  if (name && name[0]) {
    WCHAR text[16];
    wsprintfW(text, TEXT("%d"), static_cast<int>(chapter));
    SysIniWriteString(CtxGetPrinterSection(ctx), name, text, CtxGetModelIniPath(ctx));
  }
}

void BidiMarkDefaultsApplied(DriverContext* ctx) {
  if (!BidiQuerySucceeded(ctx)) return;
  WCHAR path[MAX_PATH + 1];
  // The mark goes to the same place that BidiDefaultsApplied reads it from; written to the other,
  // it would not be seen.
  if (ClientHolds(ctx, kExFlag) && BidiClientIniPath(ctx, path))
    SysIniWriteString(CtxGetPrinterName(ctx), kExFlag, TEXT("1"), path);
  else
    BidiWriteExFlag(ctx->printer, 1);
}

BOOL BidiPrinterFlagOn(HANDLE printer) { return (ReadDword(printer, kFlag) & 1) ? TRUE : FALSE; }
BOOL BidiPrinterExFlagOn(HANDLE printer) { return (ReadDword(printer, kExFlag) & 1) ? TRUE : FALSE; }

BYTE BidiPrinterFunc(HANDLE printer) {
  BYTE value = 0;
  DWORD got = 0;
  if (!PathReadPrinterDataSized(printer, &value, sizeof(value), kFunc, &got) || got == 0) return 0;
  return value;
}

BOOL BidiWriteFlag(HANDLE printer, DWORD value) {
  return StoreWritePrinterDataBinary(printer, &value, sizeof(value), kFlag);
}
BOOL BidiWriteFunc(HANDLE printer, BYTE value) {
  return StoreWritePrinterDataBinary(printer, &value, sizeof(value), kFunc);
}
BOOL BidiWriteExFlag(HANDLE printer, DWORD value) {
  return StoreWritePrinterDataBinary(printer, &value, sizeof(value), kExFlag);
}

// Tests for write access by storing the flag's own bytes again with the length that was read, so a
// success changes nothing. Without a stored flag there is nothing to rewrite and the answer is
// FALSE.
BOOL BidiRewriteFlag(DriverContext* ctx) {
  if (!ctx) return FALSE;
  DWORD value = 0, got = 0;
  if (!PathReadPrinterDataSized(ctx->printer, &value, sizeof(value), kFlag, &got) || got == 0) return FALSE;
  return StoreWritePrinterDataBinary(ctx->printer, &value, got, kFlag);
}

BOOL BidiClientIniPath(DriverContext* ctx, WCHAR (&path)[MAX_PATH + 1]) {
  path[0] = 0;
  if (!ctx || !ctx->work) return FALSE;
  SysJoinDataFolder(path, MAX_PATH + 1, kInstClientStateIni, ctx);
  return path[0] != 0;
}

int BidiLoadClientFile(const WCHAR* file, DriverContext* ctx) {
  if (!file || !file[0] || !ctx || !ctx->settings) return 0;
  // Every user may write the file, and what is loaded from it may be saved as
  // the printer's configuration: of what it holds, only the keys a query
  // writes are taken, each only with a value a query could give. The rest
  // of the settings, and the keys' change marks, stay as they were.
  const SIZE_T bytes = OptSettingsBlockSize();
  BYTE* kept = static_cast<BYTE*>(SysAllocZero(bytes));
  // The key table is copied only once the settings buffer exists, so a null `marks` covers both
  // failures, and nothing has been changed yet.
  KeyTableCopy* marks = kept ? CtxCopyKeyTable(ctx) : nullptr;
  if (!marks) {
    SysFreeWiped(kept);
    return 0;
  }
  std::memcpy(kept, ctx->settings, bytes);
  // Reads the file straight into the live settings. The wanted values therefore have to be
  // collected before the kept block is copied back over them.
  SetFileTransferItems(file, kSfRead | kSfAllKeys, ctx);
  struct Taken {
    WORD id;
    // The array has one place for each id from 10001 to 10434, 434 in all, so the count cannot
    // pass its end.
    UINT64 value;
  } taken[kConfigLast - kConfigFirst + 1];
  int count = 0;
  for (DWORD id = kConfigFirst; id <= kConfigLast; ++id) {
    OptionKey* key = nullptr;
    const UINT64 value = OptGetRaw(ctx, static_cast<WORD>(id), &key);
    if (key && BidiIsQueryValue(ctx, static_cast<WORD>(id), value))
      taken[count++] = Taken{static_cast<WORD>(id), value};
  }
  std::memcpy(ctx->settings, kept, bytes);
  CtxRestoreKeyTable(ctx, marks);
  SysFreeWiped(kept);
  // Compared with the restored settings, so that a key whose value did not change is not written
  // and not marked as changed.
  for (int i = 0; i < count; ++i)
    if (OptGetRaw(ctx, taken[i].id) != taken[i].value) OptSetRaw(ctx, taken[i].id, taken[i].value);
  const UINT func = SysIniReadInt(CtxGetPrinterName(ctx), kFunc, 0, file);
  // Cut to the one byte that the option is stored with elsewhere: 300 in the file becomes 44.
  OptSetRaw(ctx, opt::kdmBidiFunc, func & 0xFF);
  return 1;
}

int BidiLoadClientSection(DriverContext* ctx) {
  WCHAR path[MAX_PATH + 1];
  return BidiClientIniPath(ctx, path) ? BidiLoadClientFile(path, ctx) : 0;
}

int BidiSaveClientSection(DriverContext* ctx) {
  WCHAR path[MAX_PATH + 1];
  if (!BidiClientIniPath(ctx, path)) return 0;
  SetFileTransferItems(path, kSfWrite | kSfAllKeys, ctx);
  const WCHAR* section = CtxGetPrinterName(ctx);
  WCHAR func[8];
  wsprintfW(func, TEXT("%u"), static_cast<UINT>(OptGetRaw(ctx, opt::kdmBidiFunc) & 0xFF));
  // This entry makes the section count as pending results for BidiClientFlagSet.
  SysIniWriteString(section, kFlag, TEXT("1"), path);
  SysIniWriteString(section, kFunc, func, path);
  // Results kept in the INI count as having their default trays applied, so BidiApplyDefaultTrays
  // does not copy them from there.
  SysIniWriteString(section, kExFlag, TEXT("1"), path);
  return 1;
}

int BidiClearClientSection(DriverContext* ctx) {
  WCHAR path[MAX_PATH + 1];
  if (!BidiClientIniPath(ctx, path)) return 0;
  // Without a file there is nothing to remove, which counts as success.
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return 1;
  // The null key name stands for the printer's whole section, which takes the configuration keys
  // away together with the flags.
  return SysIniWriteString(CtxGetPrinterName(ctx), nullptr, nullptr, path) ? 1 : 0;
}

// Presence and value are separate questions: a flag stored as 0 is present but not set.
BOOL BidiClientFlagPresent(DriverContext* ctx) { return ClientKeyPresent(ctx, kFlag) ? TRUE : FALSE; }
BOOL BidiClientFlagSet(DriverContext* ctx) { return ClientInt(ctx, kFlag, 0) != 0 ? TRUE : FALSE; }
