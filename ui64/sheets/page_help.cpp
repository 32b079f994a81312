/*
 * Shows delayed tips for dialog controls, opens context help through WinHelp, and fits a dialog's
 * child windows into its client area. InfoTipShow picks and measures the text, creates a hidden
 * popup and starts a timer; InfoTipTimer reveals it if pointer and focus still fit, and
 * InfoTipPaint draws it. These share g_tip, which holds one tip at a time and which CancelTip
 * resets before a new tip or a help request. DlgContextHelp finds the control meant and hands it
 * to DlgShowContextHelp. DlgRelayout and DlgIsNumberChar do not touch the tip.
 */
#include "ui64/sheets/page_help.h"

#include <cstring>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/lookup/control_sizes.h"
#include "common/lookup/picture_text.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/optionkeys/snapshots.h"
#include "common/storage/help_file.h"
#include "common/valuemap/display_text.h"
#include "ui64/controls/control_paint.h"
#include "ui64/resources/picture_drawer.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/page_refresh.h"

namespace {

constexpr WORD kKindGroupBox = 4;
constexpr WORD kKindCombo = 43;
constexpr WORD kKindComboDropList = 45;
constexpr WORD kKindOwnerCombo = 48;
constexpr WORD kKindPresetList = 50;
constexpr WORD kTrayPicture = 2067;
constexpr WORD kExtensionPicture = 3203;
constexpr DWORD kItemNoContextHelp = 0x20000000;
constexpr DWORD kTextChars = 1025;

// The tip in progress (one sheet thread per process): its popup, which
// control and entry it is for, and whether its timer still runs.
struct TipState {
  HWND popup = nullptr;
  HWND owner = nullptr;
  HWND control = nullptr;
  WORD controlId = 0;
  // The key InfoTipShow computes for the tip: a combo entry, or a pointer coordinate for other
  // controls.
  LONG sub = -1;
  // True while the popup exists but waits hidden; InfoTipTimer clears it when the delay is over.
  bool timer = false;
};
TipState g_tip;

bool IsCombo(WORD kind) { return kind == kKindCombo || kind == kKindOwnerCombo; }

void CancelTip() {
  if (g_tip.timer && g_tip.owner) KillTimer(g_tip.owner, kTipTimer);
  // Worked out before the state is reset: only a tip whose delay had ended can have covered the
  // owner, which is then asked to repaint.
  const bool shown = g_tip.popup && !g_tip.timer;
  if (g_tip.popup) DestroyWindow(g_tip.popup);
  if (shown && g_tip.owner) PostMessageW(g_tip.owner, WM_PAINT, 0, 0);
  g_tip = TipState{};
}

// The lines of a text (split at line feeds, a CR before one dropped):
// width of the widest, sum of the heights.
SIZE MeasureLines(HDC dc, const WCHAR* text) {
  SIZE total{0, 0};
  const WCHAR* line = text;
  // "ab\r\n\r\ncd" counts as three lines: the middle one is empty once its CR is dropped, and
  // takes its height from DlgTextExtent. A line feed at the very end adds one more empty line.
  while (true) {
    const WCHAR* end = line;
    while (*end && *end != u'\n') ++end;
    int n = static_cast<int>(end - line);
    if (n && line[n - 1] == u'\r') --n;
    SIZE s{};
    if (n)
      GetTextExtentPoint32W(dc, line, n, &s);
    else
      DlgTextExtent(dc, nullptr, &s);
    if (s.cx > total.cx) total.cx = s.cx;
    total.cy += s.cy;
    if (!*end) break;
    line = end + 1;
  }
  return total;
}

// The usable screen: the whole screen less the task bar on its side.
RECT UsableScreen() {
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (HWND bar = FindWindowW(TEXT("Shell_TrayWnd"), nullptr)) {
    RECT b{};
    GetWindowRect(bar, &b);
    // The bar's side is the half of the screen it lies in entirely. On 1920 x 1080 a bar from y =
    // 1040 to 1080 spans the middle in x, so only its top, beyond 540, matches, and the usable
    // bottom becomes 1040. If no side matches, the whole screen stays.
    const LONG midX = (r.left + r.right) / 2;
    const LONG midY = (r.top + r.bottom) / 2;
    if (b.left > midX)
      r.right = b.left;
    else if (b.right < midX)
      r.left = b.right;
    else if (b.bottom < midY)
      r.top = b.bottom;
    else if (b.top > midY)
      r.bottom = b.top;
  }
  return r;
}

// The preset comment of the cell under the point of a preset list, its
// "\n" pairs as line breaks; false when the point is on no preset.
bool PresetCellText(DriverContext* ctx, const DialogItem* item, int* x, int* y, WCHAR* text) {
  const ControlSizeRow* cell = TblFindControlSize(item->controlId);
  if (!cell || cell->width <= 0 || cell->height <= 0 || !item->window) return false;
  RECT r{};
  GetWindowRect(item->window, &r);
  const auto top = static_cast<int>(SendMessageW(item->window, LB_GETTOPINDEX, 0, 0));
  // Cells lie side by side from the first visible entry. With the list at left 100, cells 60 wide,
  // top entry 2 and x = 270, the index is 2 + 170 / 60 = 4. The point then moves to the middle of
  // that cell, x = 250, so that the tip is placed by the cell and not by the pointer.
  const int index = top + (*x - r.left) / cell->width;
  const auto count = static_cast<int>(SendMessageW(item->window, LB_GETCOUNT, 0, 0));
  // The left edge needs its own test: division rounds towards zero, so a point just left of the
  // list would otherwise count as the first cell.
  if (*x < r.left || index < 0 || index >= count || *y >= r.top + cell->height) return false;
  *x = r.left + (index - top) * cell->width + cell->width / 2;
  *y = r.top + cell->height / 2;
  WCHAR key[kListKeyChars];
  WCHAR comment[kTextChars];
  // The push and the pop below must stay paired, so no return may come between them.
  CtxSnapshotPush(ctx);
  ListMakePresetKey(key, index, kListKeyComment);
  ListReadValue(ctx, key, comment, kTextChars);
  CtxSnapshotPop(ctx, TRUE);
  DWORD out = 0;
  // The bound leaves room for a CR, an LF and the terminator: the last pass starts at 1022 at most
  // and ends the text at index 1024 at most.
  for (DWORD i = 0; comment[i] && out + 2 < kTextChars; ++i) {
    if (comment[i] == u'\\' && comment[i + 1] == u'n') {
      text[out++] = u'\r';
      text[out++] = u'\n';
      ++i;
    } else {
      text[out++] = comment[i];
    }
  }
  text[out] = 0;
  return out != 0;
}

}  // namespace

LONG DlgTipFontHeight(HDC, LONG height) { return height; }

HWND InfoTipWindow() { return g_tip.popup; }

// Without an entry of its own (-1), a tip for a combo box is about its current selection.
void DlgUpdateInfoTip(DriverContext* ctx, DialogItem* item, HWND window, int x, int y) {
  InfoTipShow(ctx, item, window, x, y, -1);
}

void InfoTipShow(DriverContext* ctx, DialogItem* item, HWND window, int x, int y, int sub) {
  if (!ctx || !ctx->work) return;
  // The key tells whether the pointer has moved on to something else. The two picture controls use
  // y, others x, and combo boxes the entry index.
  LONG key = (item && (item->controlId == kTrayPicture || item->controlId == kExtensionPicture)) ? y : x;
  if (item && IsCombo(item->kind))
    key = sub >= 0 ? sub : static_cast<LONG>(SendMessageW(item->window, CB_GETCURSEL, 0, 0));
  // Same control and same key: the tip stays as it is and its delay is not restarted.
  if (item && g_tip.popup && g_tip.controlId == item->controlId && g_tip.sub == key) return;
  // A call without an item removes a tip whose delay is over, but leaves one that is still
  // waiting.
  if (!item && g_tip.popup && g_tip.timer) return;
  CancelTip();
  if (!item || !window) return;
  WCHAR text[kTextChars] = {};
  // The item's own tip text comes first, then the tip of the combo entry's value or else the
  // entry's text, then the preset comment.
  if (item->tipText) {
    UiResLoadLibraryString(ctx, item->tipText, text, kTextChars, TRUE);
  } else if (IsCombo(item->kind) && key >= 0 && item->window) {
    const LRESULT data = SendMessageW(item->window, CB_GETITEMDATA, static_cast<WPARAM>(key), 0);
    const WORD tip = data != CB_ERR ? TblControlValueTip(item, static_cast<DWORD>(data)) : 0;
    if (tip) {
      UiResLoadLibraryString(ctx, tip, text, kTextChars, TRUE);
    } else if (SendMessageW(item->window, CB_GETLBTEXTLEN, static_cast<WPARAM>(key), 0) < kTextChars) {
      // CB_GETLBTEXT takes no buffer size; the length test before it keeps the copy within 1024
      // characters and the terminator.
      SendMessageW(item->window, CB_GETLBTEXT, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(text));
    }
  } else if (item->kind == kKindPresetList) {
    if (!PresetCellText(ctx, item, &x, &y, text)) return;
  }
  if (!text[0]) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Measured in the window's font, which the popup is given too, so that the size fits what
  // InfoTipPaint draws. The font belongs to the window and is only deselected here.
  HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
  const SIZE size = MeasureLines(dc, text);
  DlgTipFontHeight(dc, size.cy);
  if (before) SelectObject(dc, before);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  const RECT usable = UsableScreen();
  // With a usable right edge of 1920 and text 200 wide, x = 1800 would need 2016, so x becomes
  // 1704. Text too wide for the screen starts 16 from the left edge and runs over on the right.
  if (x + size.cx + 16 > usable.right) {
    x = usable.right - size.cx - 16;
    if (x < usable.left + 16) x = usable.left + 16;
  }
  if (y + size.cy + 12 > usable.bottom) {
    y = usable.bottom - size.cy - 12;
    if (y < usable.top + 12) y = usable.top + 12;
  }
  // Without WS_VISIBLE the popup stays hidden until InfoTipTimer shows it. The extra 8 and 6
  // pixels make room for the border and for the inset of 2 on each side in InfoTipPaint.
  HWND popup = CreateWindowExW(0, TEXT("STATIC"), text, WS_POPUP | WS_BORDER, x, y, size.cx + 8, size.cy + 6,
                               window, nullptr, UiResLoad(ctx), nullptr);
  if (!popup) return;
  if (font) SendMessageW(popup, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  g_tip.popup = popup;
  g_tip.owner = window;
  g_tip.control = item->window;
  g_tip.controlId = item->controlId;
  g_tip.sub = key;
  g_tip.timer = SetTimer(window, kTipTimer, kTipDelayMs, nullptr) != 0;
}

void InfoTipTimer(DriverContext* ctx, HWND window) {
  if (!g_tip.timer || !g_tip.popup) return;
  // A window timer repeats until it is killed, and the tip needs it only once.
  KillTimer(window, kTipTimer);
  g_tip.timer = false;
  POINT at{};
  GetCursorPos(&at);
  RECT area{};
  const DialogDesc* dialog = ctx ? TblFindDialogByHwnd(ctx, window) : nullptr;
  const DialogItem* item = dialog ? TblFindDialogItemByHwnd(ctx, dialog, g_tip.control) : nullptr;
  const bool combo = item && (IsCombo(item->kind) || item->kind == kKindComboDropList);
  // For an open combo box the dropped-down rectangle counts, so a pointer over its list still
  // counts as being on the control.
  if (combo && SendMessageW(g_tip.control, CB_GETDROPPEDSTATE, 0, 0))
    SendMessageW(g_tip.control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&area));
  else
    GetWindowRect(g_tip.control, &area);
  const bool inside = at.x >= area.left && at.x <= area.right && at.y >= area.top && at.y <= area.bottom;
  // The focus must be on a sibling of the control or on a sibling of its parent, such as a button
  // beside the page. If another thread's window has the focus, GetFocus gives null and the tip
  // stays hidden.
  HWND focusParent = GetParent(GetFocus());
  HWND controlParent = GetParent(g_tip.control);
  if (inside && focusParent && (focusParent == controlParent || focusParent == GetParent(controlParent))) {
    // Shown without activation, so that the control being used keeps the focus.
    ShowWindow(g_tip.popup, SW_SHOWNOACTIVATE);
    InfoTipPaint(ctx);
  }
}

void InfoTipPaint(DriverContext*) {
  if (!g_tip.popup) return;
  WCHAR text[kTextChars] = {};
  GetWindowTextW(g_tip.popup, text, kTextChars);
  HDC dc = GetDC(g_tip.popup);
  RECT r{};
  GetClientRect(g_tip.popup, &r);
  HBRUSH brush = CreateSolidBrush(kTipColour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(g_tip.popup, WM_GETFONT, 0, 0));
  HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  InflateRect(&r, -2, -2);
  // There is no word wrap, so lines break at the line feeds MeasureLines counted, and DT_NOPREFIX
  // keeps an ampersand as a character.
  DrawTextW(dc, text, -1, &r, DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
  if (before) SelectObject(dc, before);
  ReleaseDC(g_tip.popup, dc);
  // Drops the pending paint message, which would let the static control draw its own text over
  // this.
  ValidateRect(g_tip.popup, nullptr);
}

void DlgShowContextHelp(HWND window, HWND control, UINT message) {
  auto* ctx = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!ctx || !ctx->work) return;
  DialogDesc* dialog = TblFindDialogByHwnd(ctx, window);
  DialogItem* item = dialog ? TblFindDialogItemByHwnd(ctx, dialog, control) : nullptr;
  if (!item || !item->window || !IsWindowVisible(item->window)) return;
  // WinHelp reads pairs of control id and help id up to a pair of zeros.
  DWORD pairs[4] = {item->controlId, item->helpId, 0, 0};
  const WCHAR* file = CtxGetHelpFilePath(ctx);
  if (message == WM_HELP) {
    WinHelpW(control, file, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs));
  } else {
    HWND target = item->kind == kKindGroupBox ? window : control;
    WinHelpW(target, file, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(pairs));
  }
}

void DlgContextHelp(DriverContext* ctx, HWND window, UINT message, WPARAM wp, LPARAM lp) {
  // Done first, so that neither a visible nor a waiting tip gets in the way of the help.
  CancelTip();
  HWND control = nullptr;
  if (message == WM_HELP) {
    const auto* info = reinterpret_cast<const HELPINFO*>(lp);
    if (info && info->iContextType == HELPINFO_WINDOW) control = static_cast<HWND>(info->hItemHandle);
  } else if (reinterpret_cast<HWND>(wp) == window) {
    POINT at{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    ScreenToClient(window, &at);
    HWND child = ChildWindowFromPoint(window, at);
    if (child && !IsWindowVisible(child)) child = nullptr;
    const DialogDesc* dialog = TblFindDialogByHwnd(ctx, window);
    const DialogItem* item =
        dialog && child != window ? TblFindDialogItemByHwnd(ctx, dialog, child) : nullptr;
    if (item && !(item->flags & kItemNoContextHelp)) control = child;
  } else {
    control = reinterpret_cast<HWND>(wp);
  }
  if (control) DlgShowContextHelp(window, control, message);
}

void DlgRelayout(DriverContext* ctx, DialogDesc* dialog, HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const LONG width = client.right - 3;
  const LONG height = client.bottom - 3;
  LONG right = 0;
  LONG bottom = 0;
  // The first pass finds the furthest right and bottom edges of the children, in client
  // coordinates.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    if (r.right > right) right = r.right;
    if (r.bottom > bottom) bottom = r.bottom;
  }
  // Each direction shrinks only when a child reaches past the room: a page
  // too wide by a few pixels keeps its heights (scaling both directions by
  // their own ratio stretched a short page to the sheet's full height).
  const bool degenerate = right <= 0 || bottom <= 0 || width <= 0 || height <= 0;
  const bool scaleX = !degenerate && right > width;
  const bool scaleY = !degenerate && bottom > height;
  const bool scale = scaleX || scaleY;
  // A direction that fits gets equal numerator and divisor and so stays unchanged. With room for
  // 400 x 300 and children reaching 500 x 280, a child from x = 100 to 200 moves to 80 to 160 and
  // keeps its top and height.
  if (!scaleX) right = width;
  if (!scaleY) bottom = height;
  const bool page = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
  SheetState* s = ctx && ctx->work ? &ctx->work->sheet : nullptr;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (scale) {
      RECT r{};
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
      // Edges are scaled, not sizes, so controls that share an edge still meet after rounding.
      const LONG left = MulDiv(r.left, width, right);
      const LONG top = MulDiv(r.top, height, bottom);
      MoveWindow(child, left, top, MulDiv(r.right, width, right) - left,
                 MulDiv(r.bottom, height, bottom) - top, TRUE);
    }
    // Children with an item are only moved here; whether they show is left to the refresh.
    if (dialog && TblFindDialogItemByHwnd(ctx, dialog, child)) continue;
    const int id = GetDlgCtrlID(child);
    // A page of a sheet keeps the closing and help buttons of its template
    // hidden (the sheet's own buttons close it); the pack install's options
    // dialog has no Cancel.
    if (page &&
        (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO || id == IDCLOSE || id == kCmdHelp))
      continue;
    if (s && s->hideCancel && id == IDCANCEL) continue;
    ShowWindow(child, SW_SHOWNA);
  }
  // The closing buttons are items of their dialogs, which the refresh shows;
  // the pack install's options dialog has no Cancel.
  if (s && s->hideCancel)
    if (HWND cancel = GetDlgItem(window, IDCANCEL)) ShowWindow(cancel, SW_HIDE);
}

int DlgIsNumberChar(DriverContext* ctx, WCHAR c) {
  const auto low = static_cast<char>(c & 0xFF);
  // 8 is the backspace character, let through so that typed digits can be deleted. Without a
  // context the separator is the point; a minus sign is not accepted.
  if ((low >= '0' && low <= '9') || low == 8) return 1;
  const char separator = ctx && OptUsesDecimalComma(ctx) ? ',' : '.';
  return low == separator ? 1 : 0;
}
