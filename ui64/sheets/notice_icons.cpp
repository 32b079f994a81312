// The notice icons of the page refresh: a small static picture beside a
// disabled or locked control that tells why when it is clicked (or when the
// space bar is pressed on it).
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/rules/item_lock.h"
#include "common/sys/printer_facts.h"
#include "ui64/controls/control_paint.h"
#include "ui64/resources/paint_dc.h"
#include "ui64/resources/preview.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/page_refresh.h"

namespace {

constexpr int kIconSize = 20;
constexpr DWORD kIconStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | SS_BITMAP;
constexpr WORD kNoticePicture = 7006;
constexpr DWORD kTextChars = 1025;
constexpr DWORD kNoticeOnLock = 0x1;

// The icons' previous window procedure and the icon that took the focus last
// (one property-sheet thread per process).
WNDPROC g_previous = nullptr;
// WM_SETFOCUS sets it. Paint clears it after drawing one focus frame, and WM_DESTROY clears it so
// that it cannot outlive its window.
HWND g_focused = nullptr;

// PageCreateNoticeIcon stores this pointer before it installs the window procedure, so the
// procedure finds it from its first message on.
DialogItem* ItemOf(HWND icon) {
  return reinterpret_cast<DialogItem*>(GetWindowLongPtrW(icon, GWLP_USERDATA));
}
// Null until the parent dialog holds a context with its work area; callers then skip whatever
// needs the context.
DriverContext* ContextOf(HWND icon) {
  auto* ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(GetParent(icon), DWLP_USER));
  return ctx && ctx->work ? ctx : nullptr;
}

// WM_NCHITTEST carries screen coordinates and WM_MOUSEMOVE client ones, hence `screen`. The halves
// are read as signed because a captured mouse, or a monitor left of the primary one, gives
// negative values.
bool Inside(HWND icon, LPARAM lp, bool screen) {
  POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
  if (screen) ScreenToClient(icon, &p);
  RECT r{};
  GetClientRect(icon, &r);
  return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom;
}

// SetCursor with a null handle would remove the pointer from the screen, so a missing cursor
// changes nothing.
void SetCursorTo(DriverContext* ctx, HCURSOR cursor) {
  if (ctx && cursor) SetCursor(cursor);
}

// The lock notice while the item is locked (or asks for it), else the
// disabled notice, in an information box owned by the item's control.
void TellWhy(HWND icon) {
  DriverContext* ctx = ContextOf(icon);
  const DialogItem* item = ItemOf(icon);
  if (!ctx || !item) return;
  const bool lock = (item->noticeFlags & kNoticeOnLock) || OptIsItemLocked(ctx, item);
  WCHAR text[kTextChars] = {};
  UiResLoadLibraryString(ctx, lock ? item->lockNotice : item->disabledNotice, text, kTextChars, TRUE);
  const WCHAR* caption = CtxGetPrinterName(ctx);
  MessageBoxW(item->window, text, caption ? caption : TEXT(""), MB_ICONINFORMATION);
}

// The notice picture centred in the icon, and a focus frame while the icon
// has the focus it took last.
void Paint(DriverContext* ctx, HWND icon) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(icon, &ps);
  RECT r{};
  GetClientRect(icon, &r);
  // The drawing code is handed this DC through a shared setting; the previous one must be put back
  // before EndPaint releases the DC.
  const HDC saved = DlgSetPaintDC(dc);
  UiResDrawPreview(ctx, nullptr, ItemOf(icon), icon, &r, kNoticePicture, 0);
  DlgSetPaintDC(saved);
  if (g_focused == icon && GetFocus() == icon) {
    DrawFocusRect(dc, &r);
    g_focused = nullptr;
  }
  EndPaint(icon, &ps);
}

LRESULT CALLBACK NoticeIconWndProc(HWND icon, UINT msg, WPARAM wp, LPARAM lp) {
  DriverContext* ctx = ContextOf(icon);
  SheetBinding* b = ctx ? &ctx->work->binding : nullptr;
  switch (msg) {
    // Swallowing the message leaves the WS_BORDER frame undrawn, though the style still reserves
    // its room.
    case WM_NCPAINT:
      return 0;
    case WM_SETFOCUS:
    // The icon's rectangle is invalidated in the parent, with erasing, so that the frame appears
    // on gaining the focus and vanishes on losing it.
    case WM_KILLFOCUS: {
      if (msg == WM_SETFOCUS) g_focused = icon;
      RECT r{};
      GetWindowRect(icon, &r);
      MapWindowPoints(nullptr, GetParent(icon), reinterpret_cast<POINT*>(&r), 2);
      InvalidateRect(GetParent(icon), &r, TRUE);
      break;
    }
    case WM_NCHITTEST:
      // Entry is noticed by the cursor not yet being the notice cursor. The capture keeps mouse
      // moves coming after the pointer leaves, which WM_MOUSEMOVE needs to restore the saved
      // cursor. HTCLIENT is returned because a plain static control reports itself as transparent,
      // and clicks would go to the dialog.
      if (b && Inside(icon, lp, true)) {
        if (GetCursor() != b->noticeCursor && b->noticeCursor) {
          b->savedCursor = SetCursor(b->noticeCursor);
          SetCapture(icon);
        }
        return HTCLIENT;
      }
      break;
    case WM_MOUSEMOVE:
      if (Inside(icon, lp, false)) return 1;
      if (GetCapture() == icon) ReleaseCapture();
      if (b && b->savedCursor) {
        SetCursor(b->savedCursor);
        b->savedCursor = nullptr;
      }
      break;
    case WM_LBUTTONDOWN:
      if (b) SetCursorTo(ctx, b->pressedCursor);
      break;
    case WM_PAINT:
      if (ctx) {
        Paint(ctx, icon);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (g_focused == icon) g_focused = nullptr;
      break;
    case WM_KEYUP:
      if (wp != VK_SPACE) break;
      [[fallthrough]];
    case WM_LBUTTONUP:
      // The cursor goes back from the pressed one before TellWhy, which blocks until its message
      // box is closed.
      if (b) SetCursorTo(ctx, b->noticeCursor);
      TellWhy(icon);
      break;
    default:
      break;
  }
  return g_previous ? CallWindowProcW(g_previous, icon, msg, wp, lp) : DefWindowProcW(icon, msg, wp, lp);
}

}  // namespace

// The control itself may hold the same item pointer, so its window and its control id are both
// ruled out. Icons are created without an id, so theirs is 0.
HWND PageFindNoticeIcon(const DialogDesc* dialog, const DialogItem* item) {
  if (!dialog || !dialog->window || !item) return nullptr;
  for (HWND child = GetWindow(dialog->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (child != item->window &&
        reinterpret_cast<DialogItem*>(GetWindowLongPtrW(child, GWLP_USERDATA)) == item &&
        GetDlgCtrlID(child) != item->controlId)
      return child;
  return nullptr;
}

void PageCreateNoticeIcon(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  if (!item->window || PageFindNoticeIcon(dialog, item)) return;
  RECT r{};
  GetWindowRect(item->window, &r);
  MapWindowPoints(nullptr, dialog->window, reinterpret_cast<POINT*>(&r), 2);
  // The icon sits left of the control. A control taller than 20 aligns it at the top; otherwise
  // the bottoms meet: top 100 and bottom 114 give y = 94. A control at left 12 would give x = -8,
  // which becomes 0.
  LONG x = r.left - kIconSize;
  LONG y = (r.bottom - r.top) > kIconSize ? r.top : r.bottom - kIconSize;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  HWND icon = CreateWindowExW(0, TEXT("STATIC"), TEXT(""), kIconStyle, x, y, kIconSize, kIconSize,
                              dialog->window, nullptr, UiResLoad(ctx), nullptr);
  if (!icon) return;
  // Placing the icon right behind its control in the z-order also makes it the next stop in the
  // tab order.
  SetWindowPos(icon, item->window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(item));
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NoticeIconWndProc)));
  // Storing our own procedure here would make the final CallWindowProcW call itself without end.
  if (previous != NoticeIconWndProc) g_previous = previous;
}

void PageDestroyNoticeIcon(DialogDesc* dialog, DialogItem* item) {
  if (HWND icon = PageFindNoticeIcon(dialog, item)) DestroyWindow(icon);
}
