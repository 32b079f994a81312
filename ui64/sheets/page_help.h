// The small services around the dialog procedure: the info tip (a delayed
// popup text for a control, a combo entry or a preset cell), context help
// through the help viewer, the relayout that fits a page's controls into the
// room the sheet gives it, and the drawing and hit-test helpers the control
// kinds and the pictures share.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// The info tip of `item` at (x, y) in screen coordinates; no item cancels
// the tip (a pending tip is then left to its timer). InfoTipShow with a
// sub-index: the owner-drawn combos' dropped entry.
void DlgUpdateInfoTip(DriverContext* ctx, DialogItem* item, HWND window, int x, int y);
void InfoTipShow(DriverContext* ctx, DialogItem* item, HWND window, int x, int y, int sub);
// Timer 1 of a dialog: shows the pending tip while the mouse still rests on
// its control.
void InfoTipTimer(DriverContext* ctx, HWND window);
void InfoTipPaint(DriverContext* ctx);
// The tip's popup, or none (the tests look at it).
HWND InfoTipWindow();
// The hook through which the tip font's height passes.
LONG DlgTipFontHeight(HDC dc, LONG height);
inline constexpr UINT_PTR kTipTimer = 1;
inline constexpr UINT kTipDelayMs = 1000;
inline constexpr COLORREF kTipColour = 0xD8FFFF;

// WM_HELP and WM_CONTEXTMENU on a control of a page or sub-dialog: the help
// viewer with the item's help id (nothing for a hidden item).
void DlgShowContextHelp(HWND window, HWND control, UINT message);
// The dialog procedure's WM_HELP and WM_CONTEXTMENU: the control the message
// is about (the item under the point for a right click on the page itself).
void DlgContextHelp(DriverContext* ctx, HWND window, UINT message, WPARAM wp, LPARAM lp);

// Message 0x8006: the page's controls scaled into its client area when the
// template is larger, the template's labels and frames shown, the page
// enabled and refreshed in full.
void DlgRelayout(DriverContext* ctx, DialogDesc* dialog, HWND window);

inline WORD DlgHiWord(LPARAM value) {
  return static_cast<WORD>((static_cast<ULONG_PTR>(value) >> 16) & 0xFFFF);
}
inline int DlgIsEqual(LONG, LONG a, LONG b) { return a == b ? 1 : 0; }
// '0'-'9', backspace and the language's decimal separator (low 8 bits).
int DlgIsNumberChar(DriverContext* ctx, WCHAR c);
