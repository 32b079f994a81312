/*
 * Draws the shared pieces of self-painted controls with GDI: bars, bevels, button faces, library
 * pictures and the text that stands in for a missing one. Picture drawing looks the id up, works
 * out where it lands in the cell and composes it over what the DC already shows; value drawing
 * tries that first and falls back to a framed name. The button face is built in layers, from the
 * face colour through edge and caption to the focus frame. Nothing is kept between calls except
 * the caption selection in the context's work area, which is set, read and cleared within one
 * face.
 */
#include "ui64/controls/control_paint.h"

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/lookup/picture_text.h"
#include "ui64/resources/picture_drawer.h"
#include "ui64/resources/ui_resources.h"

namespace {

constexpr DWORD kNameChars = 260;
constexpr DWORD kTextChars = 1025;

}  // namespace

void CtlFillBar(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  if (right <= left || bottom <= top) return;
  RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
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
  // An empty cell still counts as drawn because the picture exists; false would make CtlDrawValue
  // fall back to the name.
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
  // The frame sits one pixel inside the cell and the text two further in: a cell from 0 to 20 is
  // framed from 1 to 19, with text between 3 and 17.
  FrameRect(dc, &frame, GetSysColorBrush(greyed ? COLOR_GRAYTEXT : COLOR_WINDOWFRAME));
  if (!name[0]) return;
  InflateRect(&frame, -2, -2);
  // The DC is the caller's, so its background mode and text colour are put back at the end.
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = SetTextColor(dc, GetSysColor(greyed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  DrawTextW(dc, name, -1, &frame, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
}

// Both tests read the same state word under different masks. Whatever the mask names suggest, a
// nonzero result means hidden in the first and greyed in the second.
bool CtlIsHidden(const DialogItem* item) { return (item->state & kItemDisabledMask) != 0; }
bool CtlIsGreyed(const DialogItem* item) { return (item->state & kItemEnableStateMask) != 0; }

HWND CtlPageOf(HWND control) { return control ? GetParent(control) : nullptr; }

void DlgFillColourRect(HDC dc, const RECT* rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
  // The old objects go back before the deletes, since a brush or pen must not be deleted while a
  // DC has it selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void DlgTextExtent(HDC dc, const WCHAR* text, SIZE* size) {
  if (!size) return;
  if (text) {
    int n = 0;
    while (text[n]) ++n;
    GetTextExtentPoint32W(dc, text, n, size);
    return;
  }
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  size->cx = tm.tmAveCharWidth;
  size->cy = tm.tmHeight;
}
namespace {

// LineTo leaves out its end point. For a rectangle from 0 to 10 the first pen covers (0,8) up to
// (0,0) and across to (7,0), the second (0,9) across to (9,9) and up to (9,1).
void Bevel(HDC dc, RECT r, int topLeft, int bottomRight) {
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(topLeft));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(bottomRight));
  HGDIOBJ before = SelectObject(dc, light);
  MoveToEx(dc, r.left, r.bottom - 2, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 2, r.top);
  SelectObject(dc, dark);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, before);
  DeleteObject(light);
  DeleteObject(dark);
}

// A picture at the top and at the bottom of a button half: on the left half
// at its left edge, on the right half at its right edge, over the face.
void HalfPicture(DriverContext* ctx, HDC dc, RECT half, WORD picture, bool right) {
  const DWORD side = right ? static_cast<DWORD>(kPictureRightX) : 0;
  // Offsets are relative to the half: a right half 40 pixels wide gives x = 40, counted together
  // with the right-edge flag.
  const LONG x = right ? half.right - half.left : 0;
  const LPCWSTR id = MAKEINTRESOURCEW(picture);
  UiResDrawPicture(ctx, nullptr, nullptr, dc, &half, x, 0, id, kPictureOverDrawn | side, TRUE);
  UiResDrawPicture(ctx, nullptr, nullptr, dc, &half, x, half.bottom - half.top, id,
                   kPictureOverDrawn | kPictureBottomY | side, TRUE);
}

}  // namespace

// The rectangle is a private copy that shrinks as the layers go on, so the order of the steps
// decides where bevels, pictures and focus frame land.
int DlgDrawButtonFace(DriverContext* ctx, DialogDesc*, DialogItem* item, HWND caption, HDC dc, RECT rect,
                      UINT style, BOOL pressed, BOOL focused) {
  HGDIOBJ brushBefore = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, brushBefore);
  if (focused) InflateRect(&rect, -1, -1);
  if ((style & 0xF) == 2) {
    RECT inner = rect;
    InflateRect(&inner, -1, -1);
    if (!pressed) {
      Bevel(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
      Bevel(dc, inner, COLOR_BTNFACE, COLOR_BTNSHADOW);
    } else {
      Bevel(dc, rect, COLOR_BTNSHADOW, COLOR_BTNFACE);
      Bevel(dc, inner, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT);
    }
  } else if ((style & 0xF) == 4) {
    // Index 0 means no picture on that side, and the right table runs in reverse. Style 0x94 has
    // low bits 4, left index 1 and right index 2, so it draws 220 and 221.
    static constexpr WORD kLeft[] = {0, 220, 221, 222};
    static constexpr WORD kRight[] = {0, 222, 221, 220};
    const LONG middle = (rect.left + rect.right) / 2;
    if (const WORD left = kLeft[(style >> 4) & 3])
      HalfPicture(ctx, dc, RECT{rect.left, rect.top, middle, rect.bottom}, left, false);
    if (const WORD right = kRight[(style >> 6) & 3])
      HalfPicture(ctx, dc, RECT{middle, rect.top, rect.right, rect.bottom}, right, true);
    InflateRect(&rect, -4, -2);
  }
  int width = 0;
  if (caption) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0));
    HGDIOBJ fontBefore = font ? SelectObject(dc, font) : nullptr;
    WCHAR text[kTextChars] = {};
    // The caption window supplies only the font and the enabled state. The text comes from the
    // item, and without a work area or item it stays empty.
    if (ctx && ctx->work && item) {
      CtxSelectPictureText(ctx, item);
      // Read as signed, so 0xFFFF arrives as -1. It is copied out before the selection is cleared
      // below.
      const SHORT id = ctx->work->pictureTextId;
      if (id == -1) {
        text[0] = 0;
      } else if (id == 0) {
        text[0] = text[1] = text[2] = u'.';
      } else {
        // Going through WORD stops sign extension: id 0x9000 is passed on as 36864, not as a huge
        // 32-bit number.
        UiResLoadLibraryString(ctx, static_cast<UINT>(static_cast<WORD>(id)), text, kTextChars, TRUE);
      }
      CtxClearPictureText(ctx);
    }
    SIZE extent{};
    // Measured after the window's font is selected; with the DC's former font the centring and the
    // answered width would be off.
    DlgTextExtent(dc, text, &extent);
    width = extent.cx;
    SetBkMode(dc, TRANSPARENT);
    RECT t = rect;
    const LONG mid = (rect.top + rect.bottom) / 2;
    // With a rectangle from 0 to 30 and a text height of 13, the middle is 15 and the text runs
    // from 9 to 22.
    t.top = mid - extent.cy / 2;
    t.bottom = t.top + extent.cy;
    const bool arrow = text[1] == 0 && (text[0] == u'<' || text[0] == u'>');
    if (arrow) {
      // The triangle scales with the text height. For height 16 around (50,20), "<" gets the
      // points (54,12), (54,28) and (46,20).
      const LONG side = extent.cy;
      const LONG cx = (rect.left + rect.right) / 2;
      POINT points[3];
      if (text[0] == u'<') {
        points[0] = {cx + side / 4, mid - side / 2};
        points[1] = {cx + side / 4, mid + side / 2};
        points[2] = {cx - side / 4, mid};
      } else {
        points[0] = {cx - side / 4, mid - side / 2};
        points[1] = {cx - side / 4, mid + side / 2};
        points[2] = {cx + side / 4, mid};
      }
      HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(dc));
      HGDIOBJ penBefore = SelectObject(dc, pen);
      HGDIOBJ b = SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Polygon(dc, points, 3);
      SelectObject(dc, b);
      SelectObject(dc, penBefore);
      DeleteObject(pen);
    } else if (!IsWindowEnabled(caption)) {
      const COLORREF colour = GetTextColor(dc);
      // The white copy, one pixel right and down, must come first so that the grey text lies on
      // top of it.
      RECT shadow = t;
      OffsetRect(&shadow, 1, 1);
      SetTextColor(dc, RGB(255, 255, 255));
      DrawTextW(dc, text, -1, &shadow, DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER);
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      DrawTextW(dc, text, -1, &t, DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER);
      SetTextColor(dc, colour);
    } else {
      DrawTextW(dc, text, -1, &t, DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER);
    }
    if (fontBefore) SelectObject(dc, fontBefore);
  }
  if (focused) {
    // Insets add up: a focused style 4 face has its focus frame 7 pixels in from the sides and 5
    // from top and bottom, a style 2 face 3 all round.
    InflateRect(&rect, -2, -2);
    DrawFocusRect(dc, &rect);
  }
  return width;
}
