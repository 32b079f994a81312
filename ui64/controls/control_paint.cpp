#include "ui64/controls/control_paint.h"

#include <mutex>

#include "common/context/dialog_records.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kNameChars = 260;
constexpr size_t kCachedPictures = 96;

thread_local HDC t_paintDc = nullptr;

// Pictures stay loaded once drawn (a page draws the same few again and
// again, and what a window drew keeps naming its pictures).
struct CachedPicture {
  HMODULE module;
  WORD id;
  HBITMAP bitmap;  // null: the module has no such picture
};
std::mutex g_pictureLock;
CachedPicture g_pictures[kCachedPictures];
size_t g_pictureCount = 0;

HBITMAP LoadCached(HMODULE module, WORD id) {
  if (!module || !id) return nullptr;
  std::lock_guard<std::mutex> lock(g_pictureLock);
  for (size_t i = 0; i < g_pictureCount; ++i)
    if (g_pictures[i].module == module && g_pictures[i].id == id) return g_pictures[i].bitmap;
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
  if (g_pictureCount < kCachedPictures) g_pictures[g_pictureCount++] = CachedPicture{module, id, bitmap};
  return bitmap;
}

HBITMAP PictureOf(DriverContext* ctx, WORD id) {
  if (!ctx) return nullptr;
  if (HBITMAP b = LoadCached(UiResLoad(ctx), id)) return b;
  return LoadCached(UiResLoadNeutral(ctx), id);
}

}  // namespace

HDC CtlPaintDc() { return t_paintDc; }
void CtlSetPaintDc(HDC dc) { t_paintDc = dc; }

CtlDrawTarget CtlBeginDraw(HWND window) {
  if (t_paintDc) return CtlDrawTarget{window, t_paintDc, false};
  HDC dc = window ? GetDC(window) : nullptr;
  return CtlDrawTarget{window, dc, dc != nullptr};
}

void CtlEndDraw(const CtlDrawTarget& target) {
  if (target.own && target.dc) ReleaseDC(target.window, target.dc);
}

void CtlFillBar(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top) return;
  RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void CtlDrawFace(HDC dc, const RECT& r, bool pressed, bool focus) {
  RECT face = r;
  FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  if (focus) {
    RECT inner = r;
    InflateRect(&inner, -3, -3);
    if (inner.right > inner.left && inner.bottom > inner.top) DrawFocusRect(dc, &inner);
  }
}

bool CtlPictureSize(DriverContext* ctx, WORD id, SIZE* size) {
  HBITMAP bitmap = PictureOf(ctx, id);
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return false;
  size->cx = info.bmWidth;
  size->cy = info.bmHeight;
  return true;
}

bool CtlDrawPicture(DriverContext* ctx, HDC dc, const RECT& r, WORD id, UINT flags) {
  HBITMAP bitmap = PictureOf(ctx, id);
  BITMAP info{};
  if (!dc || !bitmap || !GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return false;
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return true;
  LONG dw = info.bmWidth, dh = info.bmHeight;
  if ((flags & kCtlPictureFill) != 0) {
    dw = w;
    dh = h;
  } else if (dw > w || dh > h) {
    // Scaled down to fit, keeping its proportions.
    if (static_cast<LONGLONG>(dw) * h > static_cast<LONGLONG>(dh) * w) {
      dh = static_cast<LONG>(static_cast<LONGLONG>(dh) * w / dw);
      dw = w;
    } else {
      dw = static_cast<LONG>(static_cast<LONGLONG>(dw) * h / dh);
      dh = h;
    }
  }
  LONG x = r.left, y = r.top;
  if ((flags & kCtlPictureCentred) != 0) {
    x += (w - dw) / 2;
    y += (h - dh) / 2;
  }
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return false;
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, x, y, dw, dh, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  return true;
}

void CtlDrawValue(DriverContext* ctx, HDC dc, const RECT& r, WORD valueId, bool greyed) {
  if (CtlDrawPicture(ctx, dc, r, valueId, kCtlPictureCentred)) return;
  WCHAR name[kNameChars] = {};
  UiResLoadLibraryString(ctx, valueId, name, kNameChars, TRUE);
  RECT frame = r;
  InflateRect(&frame, -1, -1);
  FrameRect(dc, &frame, GetSysColorBrush(greyed ? COLOR_GRAYTEXT : COLOR_WINDOWFRAME));
  if (!name[0]) return;
  InflateRect(&frame, -2, -2);
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  DrawTextW(dc, name, -1, &frame, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
}

bool CtlIsHidden(const DialogItem* item) { return (item->state & kItemDisabledMask) != 0; }
bool CtlIsGreyed(const DialogItem* item) { return (item->state & kItemEnableStateMask) != 0; }

HWND CtlPageOf(HWND control) { return control ? GetParent(control) : nullptr; }
