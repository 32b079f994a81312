/*
 * Carries a sheet's working settings to their owners and holds back the caller's buffer until the
 * save has succeeded. StoreApplySheetChanges runs the whole sequence, and StoreCommitSheetSettings
 * picks the printer or document branch, each of which syncs the public fields before saving. For a
 * document, Prepare builds the caller's device mode in a block of its own, the sections are saved,
 * and then Deliver copies the block out. The caller's mode, buffers and callback are shared
 * through ctx->work->commit, and a null seam entry skips its step.
 */
#include "common/storage/sheet_commit.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/derived/auth_fields.h"
#include "common/devmode/common_section.h"
#include "common/devmode/devmode_convert.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/public_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/tables/job_items.h"

namespace {

using namespace opt;

constexpr int kDocumentCommitMode = 4;
constexpr int kDefaultCommitMode = 3;

void JobWrite(DriverContext* ctx, DWORD mask) {
  if (const auto write = StoreCommitSeamsInUse().jobCtlWrite) write(ctx, mask);
}
void JobRead(DriverContext* ctx, DWORD mask) {
  if (const auto read = StoreCommitSeamsInUse().jobCtlRead) read(ctx, mask);
}

SheetCommitState& Commit(DriverContext* ctx) { return ctx->work->commit; }

bool IsPrinterSheet(DriverContext* ctx) { return (Commit(ctx).sheetFlags & kSheetIsPrinterSheet) != 0; }

// The collate state of a device mode from the driver's sort setting; with
// `keepCallers` a caller's own DM_COLLATE stays on systems that set it
// themselves.
void SetCollate(DriverContext* ctx, BYTE* d, const BYTE* input, bool keepCallers) {
  DWORD fields = dm::Get32(d, dm::kOffFields);
  if (DmIsSortSelectable(ctx)) {
    // Returning here leaves both the DM_COLLATE flag and dmCollate in `d` as they are.
    if (keepCallers && input && (dm::FieldsOf(input) & DM_COLLATE) &&
        (SysIsWin2000BeforeSp4() || DmGetEnvOf(ctx, DmEnv::CallSrc) != 1))
      return;
    dm::Put32(d, dm::kOffFields, fields | DM_COLLATE);
    dm::Put16(d, dm::kOffCollate, OptGetRaw(ctx, kdmFuncSelectSort) != 0 ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
  } else {
    // Flag and value are cleared together, so no old DMCOLLATE_TRUE stays behind when sorting
    // cannot be selected.
    dm::Put32(d, dm::kOffFields, fields & ~static_cast<DWORD>(DM_COLLATE));
    dm::Put16(d, dm::kOffCollate, DMCOLLATE_FALSE);
  }
}

// The caller's device mode, prepared in a block of its buffer's size before
// anything is written to the buffer.
struct PreparedOutput {
  BYTE* bytes = nullptr;
  SIZE_T size = 0;
  ~PreparedOutput() { SysFree(bytes); }
};

// Steps 1-5 of the caller's device mode; false when the caller's buffer
// cannot take it (nothing is written then).
bool Prepare(DriverContext* ctx, PreparedOutput* out) {
  const SheetCommitState& c = Commit(ctx);
  const DWORD mode = c.callerMode;
  // With neither flag there is nothing to prepare: `out` stays empty, Deliver does nothing, and
  // the caller goes on as after a success.
  if (!(mode & (DM_UPDATE | DM_COPY))) return true;
  if (mode & DM_COPY) DmBuildCommonCapsBlock(ctx);
  // This empties the working options themselves, so it must come before DmCopyShaped for the copy
  // to go out without these items. StoreApplySheetChanges reads them back at the end.
  JobCtlClearItems(ctx, kJobItemsCommit);
  const BYTE* input = reinterpret_cast<const BYTE*>(c.input);
  const bool copy = (mode & DM_COPY) || (ctx->work->kind & kCtxKindDocument) != 0;
  // With DM_UPDATE alone on a context that is not of the document kind, the collate state goes
  // into the working settings; otherwise it goes into the prepared block further down.
  if (!copy) SetCollate(ctx, ctx->settings, input, false);
  // No output buffer is a success, but a buffer of size 0 is a failure.
  if (!c.output) return true;
  if (c.outputSize == 0) return false;
  out->bytes = static_cast<BYTE*>(SysAllocZero(c.outputSize));
  if (!out->bytes) return false;
  // Starting from the caller's present bytes means that what DmCopyShaped leaves alone comes back
  // unchanged, since Deliver copies the full size.
  std::memcpy(out->bytes, c.output, c.outputSize);
  out->size = c.outputSize;
  if (DmCopyShaped(reinterpret_cast<const DEVMODEW*>(ctx->settings), c.input,
                   reinterpret_cast<DEVMODEW*>(out->bytes), out->size, ctx) != 1)
    return false;
  // SetCollate writes public fields, so a block shorter than the public part is passed over.
  if (copy && out->size >= dm::kPublicSize) SetCollate(ctx, out->bytes, input, true);
  return true;
}

void Deliver(DriverContext* ctx, const PreparedOutput& out) {
  if (out.bytes && Commit(ctx).output) std::memcpy(Commit(ctx).output, out.bytes, out.size);
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

StoreCommitSeams& StoreCommitSeamsInUse() {
  // Filled on the first call and returned by reference, so a swapped entry stays in force until it
  // is put back.
  static StoreCommitSeams seam = StoreDefaultCommitSeams();
  return seam;
}

void JobCtlClearItems(DriverContext* ctx, DWORD mask) {
  for (const JobCtlItemRow& row : kJobCtlItems) {
    // One shared bit is enough to select a row; a row with option 0 has nothing to clear.
    if (!(mask & row.mask) || row.option == 0) continue;
    OptionKey* key = OptFindKey(ctx, row.option);
    if (!key) continue;
    const UINT type = TblValueType(key->typeCode);
    if (TblIsAnsiType(type) || TblIsWideType(type))
      OptSetString(ctx, key, TEXT(""));
    else
      OptStoreRaw(ctx, key, 0);
  }
}

int StoreUpdateCallerDevmode(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  PreparedOutput out;
  if (!Prepare(ctx, &out)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  Deliver(ctx, out);
  return 1;
}

// Prepare goes first because it can reject the buffer, and then nothing has been saved yet. A
// failed save returns before Deliver.
int StoreSaveDocumentSettings(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  PreparedOutput out;
  if (!Prepare(ctx, &out)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (!StoreSaveDocumentSections(ctx->printer, ctx)) return Fail(ERROR_ACCESS_DENIED);
  Deliver(ctx, out);
  return 1;
}

int StoreCommitDocumentSettingsMode(DriverContext* ctx, int mode) {
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  // The sync must precede the save, because Prepare copies ctx->settings into the caller's device
  // mode.
  DmSyncPublicFromOptions(ctx->settings, ctx, mode);
  return StoreSaveDocumentSettings(ctx);
}

int StoreCommitDocumentSettings(DriverContext* ctx) {
  return StoreCommitDocumentSettingsMode(ctx, kDefaultCommitMode);
}

int StoreCommitPrinterSettingsMode(DriverContext* ctx, int mode) {
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  DmSyncPublicFromOptions(ctx->settings, ctx, mode);
  return StoreSavePrinterSection(ctx->printer, ctx) ? 1 : Fail(ERROR_ACCESS_DENIED);
}

int StoreCommitPrinterSettings(DriverContext* ctx) {
  return StoreCommitPrinterSettingsMode(ctx, kDefaultCommitMode);
}

int StoreCommitSheetSettings(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  if (IsPrinterSheet(ctx)) {
    if (!OptGetFilledAuthFields(ctx, kAuthNetworkKey)) {
      // The option is emptied before the job-control write, so that the empty key is what gets
      // written; the open page's control is then cleared to match.
      OptSetString(ctx, OptFindKey(ctx, wdmAuthenticationNetworkKey), TEXT(""));
      JobWrite(ctx, kJobItemNetworkKey);
      if (const auto clear = StoreCommitSeamsInUse().clearControlText)
        clear(ctx, kNetworkKeyDialog, kNetworkKeyControl);
    } else {
      JobWrite(ctx, kJobItemNetworkKey);
    }
    // The reset comes ahead of the commit, so the saved printer section receives it.
    if (OptGetRaw(ctx, kdmPrnFuncAuthenticationMode) == 0)
      OptSetRaw(ctx, kdmPrnFuncAuthenticationSecureMode, 0);
    if (const auto install = StoreCommitSeamsInUse().packInstall) install(ctx);
    return StoreCommitPrinterSettings(ctx);
  }
  // Job control must be written before the commit: Prepare can empty these options, and a later
  // write would then send empty values.
  JobWrite(ctx, kJobItemsDocument);
  // kJobItemsDocument is even and so lacks the user-code bit, 1; that item is read from job
  // control here and not written.
  JobRead(ctx, kJobItemUserCode);
  return StoreCommitDocumentSettingsMode(ctx, kDocumentCommitMode);
}

int StoreApplySheetChanges(DriverContext* ctx) {
  if (!ctx || !ctx->settings || !ctx->work) return 0;
  // Kept so that the commit and the read-back cannot leave a changed value behind; it is put back
  // below.
  const BYTE presentUiMode = DmGetEnvOf(ctx, DmEnv::PresentUIMode);
  SheetCommitState& c = Commit(ctx);
  c.applied = 1;
  const int result = StoreCommitSheetSettings(ctx);
  // Taken at once, because the calls that follow may change the thread's last error; it is set
  // again before a failed return.
  const DWORD error = GetLastError();
  if (result) {
    // A failed commit keeps the old baseline, so the next changed-only save
    // still writes what this one could not.
    CtxFreeBaselineLists(ctx);
    CtxMakeBaseline(ctx);
  }
  JobRead(ctx, kJobItemsCommit);
  DmSetEnvOf(ctx, DmEnv::PresentUIMode, presentUiMode);
  if (c.callback) {
    const bool printerSheet = IsPrinterSheet(ctx);
    if (printerSheet) {
      PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
      // Level 7 with DSPRINT_UPDATE asks the spooler to refresh the printer's published directory
      // data. Its outcome does not affect the result.
      SetPrinterW(ctx->printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);
    }
    // A document sheet reports only if the caller asked for DM_UPDATE or DM_COPY, a printer sheet
    // in either case; a failed commit is reported as 0.
    if (printerSheet || (c.callerMode & (DM_UPDATE | DM_COPY)))
      c.callback(c.callbackArg, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(c.callbackArg),
                 result ? CPSUI_OK : 0);
  }
  if (!result) SetLastError(error);
  return result;
}
