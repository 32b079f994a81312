/*
 * Answers document-property calls either by running a property sheet or by writing the caller's
 * device mode directly. The exports build a header in DocPropsRun, where DM_PROMPT picks the sheet
 * service and its callback, and other modes go to DocPropsNoSheet. That function enters a context,
 * merges the input if asked, writes the output and leaves the context again. Size queries are
 * answered before any of this work starts.
 */
#include "ui64/docprops/doc_props.h"

#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/install/install.h"
#include "common/storage/fixed_printer_values.h"
#include "common/storage/sheet_commit.h"
#include "common/tables/capability_set.h"
#include "ui64/docprops/doc_environment.h"
#include "ui64/docprops/property_sheets.h"
#include "ui64/entry/entry_sequence.h"
#include "ui64/entry/ui_joins.h"

namespace {

constexpr LONG kDevmodeSize = static_cast<LONG>(dm::kDevmodeSize);
constexpr UINT kCapServerSync = 7;
constexpr DWORD kAdvancedMode = DM_PROMPT | DM_COPY | kDmAdvanced;  // 0x16

static_assert(sizeof(void*) != 8 || sizeof(DevicePropertyHeader) == 24, "DEVICEPROPERTYHEADER layout");

// The sheet callbacks have the type the sheet service calls them through.
LONG CALLBACK DocumentSheetCallback(PPROPSHEETUI_INFO info, LPARAM param) {
  return UiDocumentPropertySheets(info, param);
}
LONG CALLBACK PrinterSheetCallback(PPROPSHEETUI_INFO info, LPARAM param) {
  return UiDevicePropertySheets(info, param);
}

// The common property-sheet service runs a sheet: the service's answer (-1
// when none can be shown), the sheet's result in *result.
LONG RunSheet(HWND parent, PFNPROPSHEETUI callback, void* header, DWORD* result) {
  const auto run = UiJoinsInUse().sheets.runSheet;
  // A missing service gives -1, which callers must tell apart from a cancelled sheet, whose result
  // is 0.
  return run ? run(parent, callback, reinterpret_cast<LPARAM>(header), result) : -1;
}

// A longer header passes; a shorter one is refused before fields past its end are read.
bool HeaderFits(const DOCUMENTPROPERTYHEADER* h) { return h && h->cbSize >= sizeof(DOCUMENTPROPERTYHEADER); }

}  // namespace

LONG DocPropsNoSheet(DOCUMENTPROPERTYHEADER* h, const PRINTER_INFO_2W* info, BOOL renamed) {
  // Saved first, because the next line overwrites cbOut and the commit state still needs the
  // caller's capacity.
  const DWORD capacity = h->cbOut;
  h->cbOut = kDevmodeSize;
  if (h->fMode == 0 || !h->pdmOut) return kDevmodeSize;

  UiEntryCall call;
  call.printer = h->hPrinter;
  call.info = info;
  call.renamed = renamed;
  call.checked = true;
  call.subKind = static_cast<LONG>(h->fMode);
  call.mode = h->fMode;
  call.incoming = h->pdmIn;
  // Both the mode bit and an input are needed: DM_COPY (2) with a pdmIn still skips the merge.
  call.skipMerge = !((h->fMode & DM_MODIFY) && h->pdmIn);
  const UiEntrySpec& spec = UiEntryFor(UiBody::DocPropsNoSheet);
  const UiJoins& joins = UiJoinsInUse();
  UiDocEnvironment env{};
  auto steps = [&](DriverContext* ctx) {
    SheetCommitState& s = ctx->work->commit;
    s.input = h->pdmIn;
    s.output = h->pdmOut;
    s.outputSize = capacity;
    s.callerMode = h->fMode;
    if (renamed) InstSyncClientState(ctx);
    if (CtxHasCapability(kCapServerSync) && joins.serverSync.applyServerFiles)
      joins.serverSync.applyServerFiles(ctx);
    if (!UiRenamedCheck(spec, call)) return false;
    env = UiSetDocumentEnvironment(ctx, h->fMode);
    return true;
  };
  if (UiEnter(UiBody::DocPropsNoSheet, call, steps) != UiEntryResult::Entered) {
    UiLeave(UiBody::DocPropsNoSheet, call);
    return -1;
  }
  // Needed only after a merge; without one the bytes set in the steps still stand.
  if (!call.skipMerge) UiRestoreDocumentEnvironment(call.ctx, env);
  LONG result = 1;
  // DM_MODIFY (8) alone gives 1 without writing to the caller's buffer.
  if ((h->fMode & (DM_UPDATE | DM_COPY)) && StoreUpdateCallerDevmode(call.ctx) != 1) result = -1;
  UiLeave(UiBody::DocPropsNoSheet, call);
  return result;
}

// Without sheet information the parameter is a document header and the call
// is one without a user interface; with one, the document sheet's callback.
LONG UiDocumentPropertySheets(_PROPSHEETUI_INFO* info, LPARAM param) {
  if (info) return UiDocumentSheet(info, param);
  auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(param);
  if (!HeaderFits(h)) return -1;
  if (h->fMode == 0 || !h->pdmOut) return DocPropsNoSheet(h, nullptr, FALSE);
  UiEntryCall call;
  call.printer = h->hPrinter;
  // This call lends its info to DocPropsNoSheet, so UiLeave must come after that returns.
  const UiEntryResult r = UiCheckInstall(UiEntryFor(UiBody::DocPropsNoSheet), call);
  LONG result = -1;
  if (r == UiEntryResult::Entered) result = DocPropsNoSheet(h, call.info, call.renamed);
  UiLeave(UiBody::DocPropsNoSheet, call);
  return result;
}

LONG UiDevicePropertySheets(_PROPSHEETUI_INFO* info, LPARAM param) {
  return info && info->lParamInit ? UiPrinterSheet(info, param) : -1;
}

// The word that held the permission probe receives the sheet's result. A
// sheet that could not be shown fails the call: it is not reported as the
// accepted sheet the probe's value would claim.
BOOL UiPrinterProperties(HWND parent, HANDLE printer) {
  DevicePropertyHeader header{sizeof(DevicePropertyHeader), 0, printer, nullptr};
  DWORD permission = 1;
  // A refused permission does not stop the sheet: InitPrinterSheet turns the flag into writable 0.
  if (!StoreWritePermission(printer, &permission, sizeof permission))
    header.Flags |= kDevicePropertyNoPermission;
  const LONG shown = RunSheet(parent, PrinterSheetCallback, &header, &permission);
  return shown >= 0 && permission != 0 ? TRUE : FALSE;
}

LONG DocPropsRun(HWND parent, HANDLE printer, LPWSTR name, DEVMODEW* out, DEVMODEW* in, DWORD mode) {
  DOCUMENTPROPERTYHEADER h{};
  h.cbSize = sizeof h;
  h.hPrinter = printer;
  h.pszPrinterName = name;
  h.pdmIn = in;
  h.pdmOut = out;
  h.cbOut = out ? static_cast<DWORD>(kDevmodeSize) : 0;
  h.fMode = mode;
  if (mode & DM_PROMPT) {
    DWORD result = 0;
    if (RunSheet(parent, DocumentSheetCallback, &h, &result) < 0) return -1;
    return result > 0 ? 1 : 0;
  }
  // This path makes no UiCheckInstall call, and TRUE makes the steps run InstSyncClientState each
  // time.
  return DocPropsNoSheet(&h, nullptr, TRUE);
}

LONG UiDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, DEVMODEW* out, DEVMODEW* in,
                          DWORD mode) {
  if (mode == 0 || !out) return kDevmodeSize;
  InstEnsureUpToDate1(printer);
  const LONG r = DocPropsRun(parent, printer, device, out, in, mode);
  // 1 becomes IDOK (1) and 0 becomes IDCANCEL (2), while -1 passes through, so a cancelled sheet
  // also returns a positive number.
  return r > 0 ? IDOK : (r == 0 ? IDCANCEL : r);
}

LONG UiAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, DEVMODEW* out, DEVMODEW* in) {
  if (!out) return kDevmodeSize;
  InstEnsureUpToDate1(printer);
  // Cancel (0) and failure (-1) both become FALSE here.
  return DocPropsRun(parent, printer, device, out, in, kAdvancedMode) > 0 ? TRUE : FALSE;
}
