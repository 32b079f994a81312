/*
 * Runs a common property sheet and supplies the pages of one. The pages are made from the dialog
 * table and handed over through the callback in the work area's commit state, so that callback and
 * its argument must be set before PageCreateSheetPages is called. Each page carries the context to
 * PageProc as its parameter.
 */
#include "ui64/sheets/sheet_pages.h"

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/rules/control_state.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"

namespace {
// CommonPropertySheetUIW of the common property-sheet service.
using CommonSheetFn = LONG(WINAPI*)(HWND owner, PFNPROPSHEETUI callback, LPARAM param, LPDWORD result);
}  // namespace

LONG DlgRunCommonPropertySheet(HWND owner, DlgSheetCallback callback, LPARAM param, DWORD* result) {
  HMODULE service = LoadLibraryA("compstui.dll");
  // On either failure the result is not written, so the caller must not rely on it after -1.
  if (!service) return -1;
  auto run = GetProcAddressAs<CommonSheetFn>(service, "CommonPropertySheetUIW");
  LONG answer = -1;
  if (run) answer = run(owner, callback, param, result);
  // The service returns only once the sheet has closed, so its code is no longer needed here.
  FreeLibrary(service);
  return answer;
}

LONG PageCreateSheetPages(DriverContext* ctx, WORD mask) {
  if (!ctx || !ctx->work) return 0;
  SheetCommitState& service = ctx->work->commit;
  if (!service.callback || !service.callbackArg) return 0;
  ctx->work->sheet.applied = 0;
  const DialogTable* table = ctx->dialogs;
  LONG added = 0;
  for (WORD i = 0; table && table->records && i < table->count; ++i) {
    const DialogDesc& d = table->records[i];
    // One shared bit is enough: a dialog with flags 0x3 is taken for mask 0x1 and for mask 0x2.
    if (!(d.flags & mask)) continue;
    if (d.ruleNode && OptIsOptionDisabled(ctx, d.ruleNode)) continue;
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_HASHELP;
    page.hInstance = UiResLoad(ctx);
    page.pszTemplate = MAKEINTRESOURCEW(d.id);
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(ctx);
    // A failed page goes to the service as none; its refusal keeps it out.
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
    // A page the service takes belongs to it from then on; a refused one is still owned here and
    // must be destroyed.
    if (service.callback(service.callbackArg, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle),
                         0))
      ++added;
    else if (handle)
      DestroyPropertySheetPage(handle);
  }
  return added;
}
