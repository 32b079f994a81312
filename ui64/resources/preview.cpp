/*
 * Composes page previews off screen and shows them in one step. A composition starts with
 * UiResBeginPreview, collects pictures through UiResDrawPreview and the watermark and copy-guard
 * overlays, and is put on the window by UiResEndPreview. All of them share the state behind
 * UiResPreviewState, so their order matters: an overlay is blended into the back buffer and draws
 * nothing while there is none. An overlay is a small bitmap of its own, begun from white or from
 * the page below it, drawn with text, colour or an image, then combined with the buffer. The last
 * bitmap shown in a window is kept until that window's next one.
 */
#include "ui64/resources/preview.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/lookup/picture_parts.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "ui64/resources/dib_view.h"
#include "ui64/resources/paint_dc.h"
#include "ui64/resources/picture_drawer.h"

namespace {

// The DC a preview draws into and the window it belongs to.
struct DrawTarget {
  HWND window;
  HDC dc;
};

// The last composition shown in each window stays until the window's next
// one, so that what the window shows can be read back from its drawing.
struct Shown {
  HWND window;
  HBITMAP bitmap;
};
// One list per thread, so it needs no lock.
thread_local std::vector<Shown> g_shown;

// Takes over the bitmap, which must no longer be selected into a DC; it is deleted when the
// window's next composition arrives or when a later call finds the window gone.
void KeepShown(HWND window, HBITMAP bitmap) {
  // The compositions of windows that are gone go with them.
  for (size_t i = 0; i < g_shown.size();) {
    if (IsWindow(g_shown[i].window)) {
      ++i;
      continue;
    }
    DeleteObject(g_shown[i].bitmap);
    // The last entry fills the hole and is looked at next, since the index does not move.
    g_shown[i] = g_shown.back();
    g_shown.pop_back();
  }
  for (Shown& s : g_shown)
    if (s.window == window) {
      DeleteObject(s.bitmap);
      s.bitmap = bitmap;
      return;
    }
  g_shown.push_back(Shown{window, bitmap});
}

// Can be called at any time; with nothing held it does nothing. The size and the armed switch are
// left to the caller.
void DropBackBuffer() {
  UiPreviewState& p = UiResPreviewState();
  if (p.back) {
    // A bitmap cannot be deleted while a DC holds it, so the DC gets its first one back before
    // both go.
    SelectObject(p.back, p.before);
    DeleteDC(p.back);
  }
  if (p.bitmap) DeleteObject(p.bitmap);
  p.back = nullptr;
  p.bitmap = nullptr;
  p.before = nullptr;
  p.backWindow = nullptr;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// Sine and cosine of whole degrees times 100, rounded.
POINT Rotate(POINT v, LONG degrees) {
  const double t = static_cast<double>(((degrees % 360) + 360) % 360) * 3.14159265358979323846 / 180.0;
  const LONG s = std::lround(std::sin(t) * 100), c = std::lround(std::cos(t) * 100);
  return POINT{(c * v.x - s * v.y) / 100, (s * v.x + c * v.y) / 100};
}

// The colour of a density of `shades` steps and a colour code: 1 red, 2
// green, 3 blue channel full, 4 green and blue, 5 red and blue, 6 red and
// green; any other code a grey.
COLORREF OverlayColour(LONG channel, LONG code) {
  LONG r = channel, g = channel, b = channel;
  if (code == 1 || code == 5 || code == 6) r = 255;
  if (code == 2 || code == 4 || code == 6) g = 255;
  if (code == 3 || code == 4 || code == 5) b = 255;
  return RGB(r, g, b);
}

LONG Channel(LONG numerator, LONG denominator) {
  if (denominator <= 0) return 255;
  // 255 * numerator / denominator rounded to the nearest in whole numbers: 3 of 5 gives 153, 70 of
  // 100 gives 179.
  LONG v = (255 * numerator * 2 + denominator) / (2 * denominator);
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

LONG Raw(DriverContext* ctx, WORD id) { return static_cast<LONG>(OptGetRaw(ctx, id)); }

void Text(DriverContext* ctx, WORD id, WCHAR* out, UINT capacity) {
  // An id of 0 or an option without a key leaves the text empty rather than unset.
  out[0] = 0;
  if (const OptionKey* key = id ? OptFindKey(ctx, id) : nullptr) OptGetString(ctx, key, out, capacity);
}

// One text of an overlay: its font, colour and frame.
struct OverlayText {
  const WCHAR* text;
  const WCHAR* face;
  // The angle is in whole degrees, counter-clockwise. Style 1 is bold, 2 italic, 3 both. Effect 1
  // frames the text with its turned box, 2 with a circle.
  LONG point, angle, style, effect;
  COLORREF colour;
  LONG extraHeight;  // added to the text height for the box (the watermark's frame room)
};

// The font height in preview pixels of a size in points: the page's
// shorter side is 50 preview pixels.
LONG PreviewFontHeight(DriverContext* ctx, LONG point, LONG angle) {
  const LONG width = Raw(ctx, opt::kdmDstPaperWidthDot), length = Raw(ctx, opt::kdmDstPaperLengthDot);
  const LONG shorter = width < length ? width : length;
  const LONG resolution = Raw(ctx, opt::kdmDstResolutionW);
  // Whole inches, rounded down: 4960 dots at 600 per inch count as 8. Anything below one inch, or
  // an unknown resolution, counts as 1 and keeps the division below valid.
  LONG inches = resolution > 0 ? shorter / resolution : 0;
  if (inches <= 0) inches = 1;
  // Adding 36 rounds the division by 72. 48 points on a side of 8 inches: 2436 / 72 is 33, and 33
  // / 8 gives 4 pixels.
  LONG h = (point * 50 + 36) / 72 / inches;
  // Keeps tiny text from vanishing: at least 3 pixels when turned, 2 when level.
  if (h <= 2 && angle != 0) h = 3;
  if (h <= 1) h = 2;
  return h;
}

// The sum of the characters' A+B+C widths, with an overhang of the first
// character's A or the last one's C (a negative width) added back.
LONG GlyphWidths(HDC dc, const WCHAR* text, int n) {
  LONG sum = 0;
  for (int i = 0; i < n; ++i) {
    ABC abc{};
    // Fails for fonts that are not TrueType; the 0 makes the caller fall back on the text extent.
    if (!GetCharABCWidthsW(dc, text[i], text[i], &abc)) return 0;
    sum += abc.abcA + static_cast<LONG>(abc.abcB) + abc.abcC;
    // A lone character with A -2, B 10 and C -1 sums to 7; adding both overhangs back gives 10,
    // its inked width.
    if (i == 0 && abc.abcA < 0) sum -= abc.abcA;
    if (i == n - 1 && abc.abcC < 0) sum -= abc.abcC;
  }
  return sum;
}

// Where a box of `box` goes in the overlay by the position code: 0 centre,
// 2 top centre, 4 top right, 8 bottom left, 16 bottom centre, 32 bottom
// right, any other top left.
POINT PlaceOnce(LONG position, const SIZE& overlay, const SIZE& box) {
  switch (position) {
    case 0:
      return POINT{(overlay.cx - box.cx) / 2, (overlay.cy - box.cy) / 2};
    case 2:
      return POINT{(overlay.cx - box.cx) / 2, 0};
    case 4:
      return POINT{overlay.cx - box.cx, 0};
    case 8:
      return POINT{0, overlay.cy - box.cy};
    case 16:
      return POINT{(overlay.cx - box.cx) / 2, overlay.cy - box.cy};
    case 32:
      return POINT{overlay.cx - box.cx, overlay.cy - box.cy};
    default:
      return POINT{0, 0};
  }
}

// Draws the text (and frame) repeatedly into `dc` by the placement: tiled
// from the top left, or once by the position code.
void DrawOverlayText(DriverContext* ctx, HDC dc, HWND page, const SIZE& overlay, const OverlayText& t,
                     bool tile, LONG position) {
  // The page's own font supplies the fields that are not set below; without a page they stay zero.
  LOGFONTW lf{};
  if (page)
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0)))
      GetObjectW(font, sizeof lf, &lf);
  lf.lfCharSet = DEFAULT_CHARSET;
  for (int i = 0; i < LF_FACESIZE; ++i) {
    lf.lfFaceName[i] = t.face[i];
    if (!t.face[i]) break;
  }
  // A face name that fills the whole array has had no terminator copied.
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  lf.lfHeight = PreviewFontHeight(ctx, t.point, t.angle);
  lf.lfWidth = 0;
  // GDI counts these in tenths of a degree, counter-clockwise.
  lf.lfEscapement = lf.lfOrientation = t.angle * 10;
  lf.lfWeight = (t.style == 1 || t.style == 3) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (t.style == 2 || t.style == 3) ? 1 : 0;
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) return;
  HGDIOBJ oldFont = SelectObject(dc, font);
  // Counts at most 1024 characters.
  int n = 0;
  while (t.text[n] && n < 1024) ++n;
  SIZE ext{};
  GetTextExtentPoint32W(dc, t.text, n, &ext);
  // The wider of the two measures, since either can fall short of the inked width; the 2 leaves
  // one pixel on each side, which is why the text starts at x = 1.
  const LONG w = (ext.cx > GlyphWidths(dc, t.text, n) ? ext.cx : GlyphWidths(dc, t.text, n)) + 2;
  const LONG h = ext.cy + t.extraHeight;
  // The font turns counter-clockwise but Rotate clockwise, so the corners need the opposite angle:
  // 30 becomes 330.
  const LONG turn = (360 - (t.angle % 360)) % 360;
  POINT corners[4];
  POINT origin{1, t.extraHeight / 2};
  if (t.effect == 2) {
    // Both sides are equal, so that the ellipse comes out as a circle, with 12 pixels more than
    // the longer side of the text: 28 by 10 gives 40.
    const LONG side = (w > h ? w : h) + 12;
    const POINT centre{side / 2, side / 2};
    const POINT square[4] = {{0, 0}, {0, side}, {side, side}, {side, 0}};
    for (int i = 0; i < 4; ++i) {
      const POINT r = Rotate(POINT{square[i].x - centre.x, square[i].y - centre.y}, turn);
      corners[i] = POINT{r.x + centre.x, r.y + centre.y};
    }
    origin = POINT{(side - w) / 2 + 1, (side - h) / 2 + t.extraHeight / 2};
  } else {
    // Turned about the top left corner. A 30 by 10 text at angle 90 gets corners from (0, -30) to
    // (10, 0), which is a box 10 wide and 30 high once it is shifted.
    const POINT box[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    for (int i = 0; i < 4; ++i) corners[i] = Rotate(box[i], turn);
    origin = Rotate(origin, turn);
  }
  LONG minX = corners[0].x, minY = corners[0].y, maxX = minX, maxY = minY;
  for (const POINT& c : corners) {
    minX = c.x < minX ? c.x : minX;
    minY = c.y < minY ? c.y : minY;
    maxX = c.x > maxX ? c.x : maxX;
    maxY = c.y > maxY ? c.y : maxY;
  }
  // Shifts corners and text start alike, so that the box begins at (0, 0) and drawAt can simply
  // add a position. In the example above the text starts near the bottom and reads upwards.
  for (POINT& c : corners) c = POINT{c.x - minX, c.y - minY};
  origin = POINT{origin.x - minX, origin.y - minY};
  const SIZE box{maxX - minX, maxY - minY};

  HPEN pen = CreatePen(PS_SOLID, 1, t.colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // An empty brush leaves the inside of the frame as it is.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const COLORREF oldColour = SetTextColor(dc, t.colour);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  auto drawAt = [&](LONG x, LONG y) {
    if (t.effect == 1) {
      POINT p[4];
      for (int i = 0; i < 4; ++i) p[i] = POINT{corners[i].x + x, corners[i].y + y};
      Polygon(dc, p, 4);
    } else if (t.effect == 2) {
      Ellipse(dc, x, y, x + box.cx, y + box.cy);
    }
    TextOutW(dc, x + origin.x, y + origin.y, t.text, n);
  };
  if (tile) {
    // Steps by the box plus one pixel, which keeps the step above zero and the loops finite even
    // for an empty box. A box 20 high in an overlay of 50 starts at 0, 21 and 42.
    for (LONG y = 0; y < overlay.cy && box.cy >= 0; y += box.cy + 1)
      for (LONG x = 0; x < overlay.cx && box.cx >= 0; x += box.cx + 1) drawAt(x, y);
  } else {
    const POINT at = PlaceOnce(position, overlay, box);
    drawAt(at.x, at.y);
  }
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  // The pen and the font must be out of the DC before they are deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// An overlay bitmap of (width - 2) x (height - 2) at `origin` of the back
// buffer, started from a copy of that area or from white.
struct Overlay {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ before = nullptr;
  SIZE size{};
  POINT origin{};
};

// After true the caller has to call EndOverlay, which frees everything; after false there is
// nothing to free and the overlay slot is untouched.
bool BeginOverlay(Overlay* o, LONG width, LONG height, POINT origin, bool copy) {
  SIZE backSize{};
  HDC back = UiResPreviewBuffer(&backSize);
  // Two pixels or less would leave no area inside the frame.
  if (!back || width <= 2 || height <= 2 || width > 4096 || height > 4096) return false;
  o->size = SIZE{width - 2, height - 2};
  o->origin = origin;
  o->dc = CreateCompatibleDC(back);
  // Made compatible with the back buffer, not with the new DC: that one still holds a one-pixel
  // monochrome bitmap, and the overlay would lose its colours.
  o->bitmap = o->dc ? CreateCompatibleBitmap(back, o->size.cx, o->size.cy) : nullptr;
  if (!o->bitmap) {
    if (o->dc) DeleteDC(o->dc);
    return false;
  }
  o->before = SelectObject(o->dc, o->bitmap);
  RECT all{0, 0, o->size.cx, o->size.cy};
  // White is what SRCAND leaves without effect, so untouched parts let the page show through.
  FillRect(o->dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (copy) BitBlt(o->dc, 0, 0, o->size.cx, o->size.cy, back, origin.x, origin.y, SRCCOPY);
  // While it is drawn the overlay is the picture with id 0.
  UiResSetOverlaySlot(o->bitmap);
  return true;
}

void EndOverlay(Overlay* o, DWORD rop) {
  SIZE backSize{};
  if (HDC back = UiResPreviewBuffer(&backSize))
    BitBlt(back, o->origin.x, o->origin.y, o->size.cx, o->size.cy, o->dc, 0, 0, rop);
  // The slot does not own the bitmap, so it is emptied before the bitmap is deleted.
  UiResSetOverlaySlot(nullptr);
  SelectObject(o->dc, o->before);
  DeleteDC(o->dc);
  DeleteObject(o->bitmap);
}

HWND PageOfItem(const DialogItem* item) { return item && item->window ? GetParent(item->window) : nullptr; }

// The control ids that the copy-guard preview answers to; it draws nothing for other items.
constexpr WORD kPrintedPreview = 2931;
constexpr WORD kCopiedPreview = 2943;

}  // namespace

// Draws a .bmp file into an overlay at the size it has on paper, scaled so that the paper's
// shorter side, given in dots, is 50 preview pixels. An unreadable file or a value of zero or less
// draws nothing.
void UiResDrawStampImage(HDC dc, const SIZE& overlay, const WCHAR* path, LONG scale, LONG resolution,
                         LONG shorter, bool tile, LONG position) {
  std::vector<BYTE> bytes;
  UiDib b;
  if (!UiResReadBmpFileBytes(path, &bytes, &b) || shorter <= 0 || scale <= 0 || resolution <= 0) return;
  auto preview = [&](LONG pixels) {
    // 200 pixels at scale 50 and resolution 600 make 100 * 6 = 600 dots; on a shorter side of 4960
    // dots that is 6 preview pixels. The 64-bit type keeps the products from overflowing.
    const INT64 dots = static_cast<INT64>(pixels) * scale / 100 * (resolution / 100);
    const INT64 n = dots * 50 / shorter;
    // The lower limit of 1 also keeps the tiling below moving forward.
    return static_cast<LONG>(n < 1 ? 1 : n > 4096 ? 4096 : n);
  };
  const SIZE size{preview(b.width), preview(b.height)};
  auto drawAt = [&](LONG x, LONG y) {
    StretchDIBits(dc, x, y, size.cx, size.cy, 0, 0, b.width, b.height, b.bits, b.Info(), DIB_RGB_COLORS,
                  SRCCOPY);
  };
  if (tile) {
    for (LONG y = 0; y < overlay.cy; y += size.cy)
      for (LONG x = 0; x < overlay.cx; x += size.cx) drawAt(x, y);
  } else {
    const POINT at = PlaceOnce(position, overlay, size);
    drawAt(at.x, at.y);
  }
}

void UiResSetPreviewAdjust(const ColourAdjust& adjust) { UiResPreviewState().adjust = adjust; }
void UiResSetPreviewBackground(COLORREF colour) { UiResPreviewState().background = colour; }
// Holds for one picture: the next UiResDrawPreview that draws takes it, and UiResEndPreview clears
// it if none did.
void UiResSetPreviewAlternate() { UiResPreviewState().alternate = true; }

// Null outside a composition, and also inside one until the buffer exists; the size is written in
// either case.
HDC UiResPreviewBuffer(SIZE* size) {
  const UiPreviewState& p = UiResPreviewState();
  if (size) *size = p.size;
  return p.armed ? p.back : nullptr;
}

void UiResBeginPreview(DriverContext*) {
  // Clears what an unfinished composition may have left. Adjustment, background and the alternate
  // switch are kept, so they can be set before this call.
  DropBackBuffer();
  UiPreviewState& p = UiResPreviewState();
  p.armed = true;
  p.baseKnown = false;
  p.size = SIZE{};
}

void UiResEndPreview(DriverContext* ctx, HWND window, const RECT* rect) {
  UiPreviewState& p = UiResPreviewState();
  if (!p.armed) return;
  p.armed = false;
  p.alternate = false;
  RECT area{};
  if (rect)
    area = *rect;
  else if (window)
    GetClientRect(window, &area);
  const DrawTarget t{window, DlgGetPaintDC(ctx, window)};
  if (t.dc && p.back) {
    // With a base picture its whole area is stretched over the target; without one the buffer is
    // copied pixel for pixel.
    if (p.baseKnown)
      StretchBlt(t.dc, area.left, area.top, Width(area), Height(area), p.back, 0, 0, p.base.cx, p.base.cy,
                 SRCCOPY);
    else
      BitBlt(t.dc, area.left, area.top, p.size.cx, p.size.cy, p.back, 0, 0, SRCCOPY);
  }
  // Asked before the DC is released. A memory DC means that the caller is capturing the page, and
  // then nothing is kept for the window.
  const bool intoWindow = t.dc && GetObjectType(t.dc) != OBJ_MEMDC && window;
  DlgReleasePaintDC(ctx, window, t.dc);
  p.baseKnown = false;
  if (intoWindow && p.back) {
    SelectObject(p.back, p.before);
    DeleteDC(p.back);
    // The bitmap now belongs to the list of shown ones. The fields are emptied so that
    // DropBackBuffer does not delete it as well.
    KeepShown(window, p.bitmap);
    p.back = nullptr;
    p.bitmap = nullptr;
    p.before = nullptr;
  }
  DropBackBuffer();
}

// Places a picture by its table entry, if it has one, and draws it, after its background picture
// where there is one. True says that the picture exists, not that something was drawn: it is also
// returned when there was no DC.
bool UiResDrawPreview(DriverContext* ctx, DialogDesc* page, DialogItem* item, HWND window, const RECT* rect,
                      LONG pictureId, DWORD flags, BOOL noTheme) {
  UiPreviewState& p = UiResPreviewState();
  // The table entry may change the background colour for this one picture; it is put back at the
  // end.
  const COLORREF kept = p.background;
  RECT area{};
  if (rect) {
    area = *rect;
    // A picture drawn into a caller's rectangle stands in its middle; a base
    // picture fills its own area from the corner instead.
    if ((flags & kPictureBase) == 0) flags |= kPictureCentred;
  } else if (window) {
    GetClientRect(window, &area);
  } else {
    return false;
  }
  POINT anchor{0, 0};
  const PicturePart* part = TblFindPicturePart(static_cast<WORD>(pictureId));
  if (part) {
    anchor = POINT{part->x, part->y};
    flags |= part->flags;
  }
  UiPictureRef picture = UiResPicture(ctx, pictureId);
  if (!picture) return false;
  // A base picture sets the coordinate system, so its area is its own size from (0, 0), whatever
  // rectangle was given.
  if ((flags & kPictureBase) != 0) area = RECT{0, 0, picture->width, picture->height};
  // The anchor on the area, in the area's own coordinates.
  if ((flags & kPictureRightX) != 0) anchor.x += Width(area);
  // The table's offsets count from the chosen edge or middle: x = -10 on an area 200 wide lands at
  // 190 from the right edge and at 90 from the centre.
  if ((flags & kPictureCentreX) != 0) anchor.x += Width(area) / 2;
  if ((flags & kPictureCentreY) != 0) anchor.y += Height(area) / 2;
  if ((flags & kPictureBottomY) != 0) anchor.y += Height(area);

  const DrawTarget t{window, DlgGetPaintDC(ctx, window)};
  if (t.dc) {
    if (part && part->kind == kPictureKindColour) p.background = part->colour;
    // A background picture goes first at the same anchor, ANDed or
    // merge-painted; the picture then goes over it.
    if (part && part->backgroundId) {
      const bool and_ = (flags & kPictureAndBackground) != 0;
      UiResDrawPicture(ctx, page, item, t.dc, &area, anchor.x, anchor.y, MAKEINTRESOURCEW(part->backgroundId),
                       flags | (and_ ? kPictureAnd : kPictureMergePaint), noTheme);
      // After an ANDed background the picture is drawn over what is there. After a merge-painted
      // one, which whitens the page where the background picture is black, the picture is ANDed
      // into that white.
      flags |= and_ ? kPictureOverDrawn : (kPictureAnd | kPictureOverDrawn);
    }
    if (p.alternate) {
      // Cleared before drawing, so that it serves one picture only.
      p.alternate = false;
      UiResDrawPictureAdjusted(ctx, t.dc, &area, anchor.x, anchor.y, pictureId, flags);
    } else {
      UiResDrawPicture(ctx, page, item, t.dc, &area, anchor.x, anchor.y, MAKEINTRESOURCEW(pictureId), flags,
                       noTheme);
    }
  }
  DlgReleasePaintDC(ctx, window, t.dc);
  p.background = kept;
  return true;
}

void CtlDrawWatermarkPreview(DriverContext* ctx, DialogItem* item, LONG width, LONG height,
                             const RECT* pageRect) {
  const auto* words = static_cast<const WORD*>(TblAuxList(item, kAuxPageOverview));
  if (!ctx || !words || !pageRect || OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) == 0) return;
  // The words after the tag: text, face, style, frame, colour, density,
  // angle, size, image, image scale, position, tiling, opaque, pages.
  const bool opaque = Raw(ctx, words[13]) != 0;
  const LONG cx = (pageRect->left + pageRect->right) / 2, cy = (pageRect->top + pageRect->bottom) / 2;
  // Centred on the page area: a page of 100 by 140 with an overlay of 50 by 70 gives the origin
  // (24, 33), and the bitmap is 48 by 68.
  const POINT origin{cx - width / 2 - 1, cy - height / 2 - (width < height ? 2 : 3)};
  Overlay o;
  if (!BeginOverlay(&o, width, height, origin, opaque)) return;
  // Kind 1 is text and kind 2 an image; with another kind the overlay goes back as it began and
  // the page looks the same.
  if (Raw(ctx, opt::kdmWmKind) == 1) {
    WCHAR text[260], face[LF_FACESIZE];
    Text(ctx, words[1], text, 260);
    Text(ctx, words[2], face, LF_FACESIZE);
    // Density runs to 100, which gives channel 0 and the full colour; 0 gives 255, which is white
    // for a grey.
    const LONG density = Raw(ctx, words[6]);
    const OverlayText t{text,
                        face,
                        Raw(ctx, words[8]),
                        Raw(ctx, words[7]),
                        Raw(ctx, words[3]),
                        Raw(ctx, words[4]),
                        OverlayColour(Channel(100 - density, 100), Raw(ctx, words[5])),
                        10};
    DrawOverlayText(ctx, o.dc, PageOfItem(item), o.size, t, Raw(ctx, words[12]) == 1, Raw(ctx, words[11]));
  } else if (Raw(ctx, opt::kdmWmKind) == 2) {
    WCHAR path[MAX_PATH + 1];
    Text(ctx, words[9], path, MAX_PATH + 1);
    const LONG wide = Raw(ctx, opt::kdmDstPaperWidthDot), longer = Raw(ctx, opt::kdmDstPaperLengthDot);
    UiResDrawStampImage(o.dc, o.size, path, Raw(ctx, words[10]), Raw(ctx, opt::kdmDstResolutionW),
                        wide < longer ? wide : longer, Raw(ctx, words[12]) == 1, Raw(ctx, words[11]));
  }
  // Has to match the start chosen in BeginOverlay: white copied over would wipe out the page, and
  // a copy ANDed in would leave overlaid text mixed with it.
  EndOverlay(&o, opaque ? SRCCOPY : SRCAND);
}

// The printed item shows just the filled area. The copied one shows the text, in black on the
// filled area with the guard on, else in the chosen colour on the page itself.
void CtlDrawCopyGuardPreview(DriverContext* ctx, DialogItem* item, LONG width, LONG height,
                             const RECT* pageRect) {
  if (!ctx || !item || !pageRect || OptGetRaw(ctx, opt::kdmFuncSelectCopyProtect) == 0) return;
  if (item->controlId != kPrintedPreview && item->controlId != kCopiedPreview) return;
  const LONG cx = (pageRect->left + pageRect->right) / 2, cy = (pageRect->top + pageRect->bottom) / 2;
  const POINT origin{cx - width / 2 - 2, cy - height / 2 - (width < height ? 2 : 1)};
  Overlay o;
  if (!BeginOverlay(&o, width, height, origin, true)) return;
  const bool guard = OptGetRaw(ctx, opt::kdmCopyProtectFuncSelectCopyGuard) != 0;
  const LONG density = Raw(ctx, opt::kdmCopyProtectDensity);
  // Density has five steps here: 2 gives channel 153, and 5 gives 0, the full colour.
  const COLORREF colour = OverlayColour(Channel(5 - density, 5), Raw(ctx, opt::kdmCopyProtectColor));
  if (item->controlId == kPrintedPreview || guard) {
    RECT all{0, 0, o.size.cx, o.size.cy};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(o.dc, &all, brush);
    DeleteObject(brush);
  }
  if (item->controlId == kCopiedPreview) {
    WCHAR text[260], face[LF_FACESIZE];
    Text(ctx, opt::kdmCopyProtectChar, text, 260);
    Text(ctx, opt::kdmCopyProtectFontName, face, LF_FACESIZE);
    const OverlayText t{text,
                        face,
                        Raw(ctx, opt::kdmCopyProtectFontPoint),
                        Raw(ctx, opt::kdmCopyProtectAngle),
                        Raw(ctx, opt::kdmCopyProtectFontStyle),
                        OptGetRaw(ctx, opt::kdmCopyProtectFuncSelectOutline) ? 3 : 0,
                        guard ? RGB(0, 0, 0) : colour,
                        0};
    DrawOverlayText(ctx, o.dc, PageOfItem(item), o.size, t,
                    OptGetRaw(ctx, opt::kdmCopyProtectFuncSelectRepeat) == 1,
                    Raw(ctx, opt::kdmCopyProtectPosi));
  }
  // Pixels that were not drawn on came from the page, so copying them back changes nothing.
  EndOverlay(&o, SRCCOPY);
}
