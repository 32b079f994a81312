/*
 * Lends painters either the thread's shared DC or the window's own. Both setters return the old
 * value so that nested paints can restore it. Release compares with the slot, so the slot must be
 * as it was at the matching get.
 */
#include "ui64/resources/paint_dc.h"

namespace {

thread_local HDC t_paintDC = nullptr;
thread_local HWND t_ownPaintWindow = nullptr;

}  // namespace

HDC DlgSetPaintDC(HDC dc) {
  const HDC before = t_paintDC;
  t_paintDC = dc;
  return before;
}

HDC DlgPaintDCSlot() { return t_paintDC; }

HDC DlgGetPaintDC(DriverContext*, HWND window) {
  if (t_paintDC) return t_paintDC;
  HDC dc = window ? GetDC(window) : nullptr;
  if (!dc) return nullptr;
  RECT r{};
  GetClientRect(window, &r);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  return dc;
}

void DlgReleasePaintDC(DriverContext*, HWND window, HDC dc) {
  if (dc && dc != t_paintDC) ReleaseDC(window, dc);
}

HWND DlgSetOwnPaintWindow(HWND window) {
  const HWND before = t_ownPaintWindow;
  t_ownPaintWindow = window;
  return before;
}

HWND DlgOwnPaintWindow() { return t_ownPaintWindow; }
