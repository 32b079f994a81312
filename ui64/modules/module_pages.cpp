/*
 * Gives the modules' page handlers a message box with a resource string, the change notice to the
 * property sheet, and tests on messages, control windows and write access. The helpers keep no
 * state of their own.
 */
#include "ui64/modules/module_pages.h"

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/sys/printer_facts.h"
#include "ui64/resources/ui_resources.h"

namespace {
constexpr DWORD kTextChars = 1025;
}  // namespace

int UcfShowString(DriverContext* ctx, HWND owner, UINT stringId, UINT style) {
  WCHAR text[kTextChars] = {};
  UiResLoadLibraryString(ctx, stringId, text, kTextChars, TRUE);
  const WCHAR* caption = ctx ? CtxGetPrinterName(ctx) : nullptr;
  return MessageBoxW(owner, text, caption ? caption : TEXT(""), style);
}

void UcfSheetChanged(const DialogDesc* dialog) {
  if (!dialog || !dialog->window) return;
  // Only a child window is a page whose parent is the sheet; a modal dialog is no child, and its
  // parent must not get PSM_CHANGED.
  if (GetWindowLongPtrW(dialog->window, GWL_STYLE) & WS_CHILD)
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
}

WORD UcfMessageControl(const DialogItem* item, DWORD message, WPARAM wp) {
  if (item) return item->controlId;
  return message == WM_COMMAND ? LOWORD(wp) : 0;
}

bool UcfIsOwnCommand(const DialogItem* item, DWORD message, WPARAM wp) {
  return item && message == WM_COMMAND && LOWORD(wp) == item->controlId;
}

HWND UcfControlWindow(const DialogDesc* dialog, WORD controlId) {
  return dialog && dialog->window ? GetDlgItem(dialog->window, controlId) : nullptr;
}

bool UcfSheetReadOnly(const DriverContext* ctx) {
  // A null context or work area gives false, as does any sheet kind but the printer's.
  return ctx && ctx->work && ctx->work->sheet.kind == kSheetKindPrinter && !ctx->work->sheet.writable;
}
