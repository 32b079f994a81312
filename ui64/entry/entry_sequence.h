// The steps that nearly every body of the user-interface library runs first:
// the lazy install check, the context, the sanity of its working device mode
// and the merge of the caller's device mode. One table says, per body, which
// form of each step runs and with which values; UiEnter runs them.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The bodies behind the exports.
enum class UiBody : BYTE {
  DocumentSheet,    // DrvDocumentPropertySheets with a sheet, INIT
  PrinterSheet,     // DrvDevicePropertySheets, INIT
  DocPropsNoSheet,  // document properties without a sheet
  DeviceCaps,       // DrvDeviceCapabilities, the indexes answered from a printer context
  QueryPrint,       // DevQueryPrintEx
  UpgradePrinter,   // DrvUpgradePrinter
  DocumentEvent,    // DrvDocumentEvent (start of document, start of page)
  ConvertDevMode,   // DrvConvertDevMode
  PrinterEvent,     // DrvPrinterEvent
};

// The install check a body runs before it works on the printer.
enum class UiInstallCheck : BYTE {
  None,
  // InstEnsureUpToDate (printer, 1, information); for a renamed printer the
  // context comes first and the body runs the check after the client state.
  Flags1,
  // InstEnsureUpToDate (printer, 0, information); a renamed printer skips it.
  Flags0,
  // InstEnsureUpToDate1 (printer): flags 1, the information read inside.
  Plain1,
  // The body runs its own install work.
  OwnWork,
};

// How a body creates its context.
enum class UiCreate : BYTE {
  None,
  Plain,     // CtxCreate
  WithInfo,  // CtxCreateWithInfo with the printer information read for the check
  Document,  // CtxCreateForDocument: the caller's fMode is the sub-kind
  Flags,     // CtxCreateEx with the body's creation flags
};

struct UiEntrySpec {
  UiBody body;
  UiInstallCheck check;
  UiCreate create;
  LONG kind;
  WORD flags;          // creation flags of UiCreate::Flags (the body may pick another)
  bool sanity;         // the device-mode sanity step runs
  DWORD mergeFlags;    // 0: no merge
  bool mergeMode;      // the caller's fMode joins the merge flags
  bool mergeIncoming;  // the caller's device mode is merged (else none)
  WORD releaseMode;    // CtxReleaseImpl mode
};

// The table, one row per body in UiBody order.
const UiEntrySpec* UiEntryTable(int* count);
const UiEntrySpec& UiEntryFor(UiBody body);

// The outcome of UiEnter.
enum class UiEntryResult : BYTE {
  Entered,        // the context is ready
  CheckFailed,    // the install check did not pass
  NoPrinterInfo,  // the printer information could not be read
  NoContext,      // no context, or one without a compiled description
  StepFailed,     // a step of the body itself failed
  MergeFailed,
};

// One call of a body: what the caller gives and what the sequence makes.
struct UiEntryCall {
  HANDLE printer = nullptr;
  // The printer information of level 2: given by the caller (stays the
  // caller's) or read by the sequence (freed by UiLeave).
  const PRINTER_INFO_2W* info = nullptr;
  BYTE* ownInfo = nullptr;
  BOOL renamed = FALSE;
  bool checked = false;  // the caller ran the install check (UiCheckInstall) already
  LONG subKind = 0;
  WORD flags = 0xFFFF;   // creation flags; 0xFFFF takes the table's
  DWORD mode = 0;        // the caller's fMode (merge flags, sub-kind)
  DWORD extraMerge = 0;  // further merge flags of the body
  const DEVMODEW* incoming = nullptr;
  bool skipMerge = false;
  DriverContext* ctx = nullptr;
};

// Step 1: reads the printer information where the body needs it, tells a
// renamed printer, and runs the install check that comes before the context.
UiEntryResult UiCheckInstall(const UiEntrySpec& spec, UiEntryCall& call);
// Step 2: the context (and one without a compiled description is released).
UiEntryResult UiCreateContext(const UiEntrySpec& spec, UiEntryCall& call);
// Step 3: a working device mode of another size is reset to the defaults and
// the stored settings are loaded again; one of the driver's size whose private
// part is not valid is migrated when it is an older version of the same
// model, else reset and reloaded the same way.
void UiDevmodeSanity(DriverContext* ctx);
// Step 4: the merge under the body's flags.
UiEntryResult UiMerge(const UiEntrySpec& spec, UiEntryCall& call);
// The check of a renamed printer, which runs after its client state was copied.
bool UiRenamedCheck(const UiEntrySpec& spec, UiEntryCall& call);

// Releases the context in the body's release mode (the leaving join sees it
// first).
void UiReleaseContext(UiBody body, UiEntryCall& call);
// Releases the context and frees the information the sequence read.
void UiLeave(UiBody body, UiEntryCall& call);

// The whole sequence: check, context, sanity, the body's own steps (`steps`,
// a callable taking the context and answering false on failure), merge.
// Anything other than Entered leaves nothing behind but the information,
// which UiLeave frees.
template <class Steps>
UiEntryResult UiEnter(UiBody body, UiEntryCall& call, Steps&& steps) {
  const UiEntrySpec& spec = UiEntryFor(body);
  UiEntryResult r = call.checked ? UiEntryResult::Entered : UiCheckInstall(spec, call);
  if (r != UiEntryResult::Entered) return r;
  r = UiCreateContext(spec, call);
  if (r != UiEntryResult::Entered) return r;
  if (spec.sanity) UiDevmodeSanity(call.ctx);
  if (!steps(call.ctx)) {
    r = UiEntryResult::StepFailed;
  } else {
    r = UiMerge(spec, call);
    if (r == UiEntryResult::Entered) return r;
  }
  UiReleaseContext(body, call);
  return r;
}
inline UiEntryResult UiEnter(UiBody body, UiEntryCall& call) {
  return UiEnter(body, call, [](DriverContext*) { return true; });
}
