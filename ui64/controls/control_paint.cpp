#include "ui64/controls/control_paint.h"

#include "common/context/dialog_records.h"
#include "ui64/resources/picture_drawer.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kNameChars = 260;

thread_local HDC t_paintDc = nullptr;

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
  UiPictureRef picture = UiResPicture(ctx, id);
  if (!picture) return false;
  size->cx = picture->width;
  size->cy = picture->height;
  return true;
}

bool CtlDrawPicture(DriverContext* ctx, HDC dc, const RECT& r, WORD id, UINT flags) {
  UiPictureRef picture = UiResPicture(ctx, id);
  if (!dc || !picture) return false;
  if (r.right <= r.left || r.bottom <= r.top) return true;
  // The cell is drawn already: the picture's transparent parts show it.
  DWORD placement = kPictureOverDrawn | ((flags & kCtlPictureFill) ? kPictureStretched : kPictureScaledToFit);
  if (flags & kCtlPictureCentred) placement |= kPictureCentred;
  UiBackdrop over;
  over.kind = UiBackdrop::Destination;
  const RECT to = UiResPictureLanding(r, 0, 0, SIZE{picture->width, picture->height}, placement);
  UiResComposePicture(dc, to, r, *picture, nullptr, kPictureOverDrawn, over);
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
