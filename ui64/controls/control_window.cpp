#include "ui64/controls/control_window.h"

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "ui64/controls/control_kinds.h"

LRESULT CALLBACK CtlWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  auto* item = reinterpret_cast<DialogItem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!item) return 0;
  const auto previous = reinterpret_cast<WNDPROC>(item->savedWindowProc);
  auto pass = [&] { return previous ? CallWindowProcW(previous, window, msg, wp, lp) : 0; };
  HWND page = GetParent(window);
  auto* ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(page, DWLP_USER));
  DialogDesc* dialog = ctx && ctx->work ? TblFindDialogByHwnd(ctx, page) : nullptr;
  if (!dialog) return pass();
  if (CtxUcfUiMessage(ctx, dialog, item, msg, wp, lp) == 1) return 0;
  switch (msg) {
    case WM_KILLFOCUS:
      if (item->kind == kKindNumber) CtlMessage(ctx, dialog, item, msg, wp, lp);
      break;
    default:
      break;
  }
  return pass();
}
