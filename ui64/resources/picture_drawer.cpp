#include "ui64/resources/picture_drawer.h"

#include <memory>
#include <mutex>

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "ui64/resources/page_theme.h"
#include "ui64/resources/shared_palette.h"

namespace {

constexpr DWORD kRopKeepWhereBlack = 0x00220326;  // DSna: what lies below where the source is black

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

enum class Combine { Transparent, Copy, And, MergePaint };

Combine CombineOf(const UiPicture& picture, DWORD flags) {
  if (flags & kPictureOpaque) return Combine::Copy;
  if (flags & kPictureAnd) return Combine::And;
  if (flags & kPictureMergePaint) return Combine::MergePaint;
  // A file's picture has no key colour: it is copied as it is.
  return picture.file ? Combine::Copy : Combine::Transparent;
}

// A memory DC with a bitmap of its own, compatible with `like`.
class WorkBitmap {
 public:
  WorkBitmap(HDC like, LONG w, LONG h) {
    dc_ = CreateCompatibleDC(like);
    bitmap_ = dc_ ? CreateCompatibleBitmap(like, w, h) : nullptr;
    before_ = bitmap_ ? SelectObject(dc_, bitmap_) : nullptr;
    if (dc_) SetStretchBltMode(dc_, COLORONCOLOR);
  }
  ~WorkBitmap() {
    if (dc_ && before_) SelectObject(dc_, before_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
  }
  WorkBitmap(const WorkBitmap&) = delete;
  WorkBitmap& operator=(const WorkBitmap&) = delete;
  bool ok() const { return bitmap_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ before_ = nullptr;
};

// A memory DC holding a bitmap someone else owns.
class Holder {
 public:
  Holder(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
    before_ = dc_ && bitmap ? SelectObject(dc_, bitmap) : nullptr;
  }
  ~Holder() {
    if (dc_ && before_) SelectObject(dc_, before_);
    if (dc_) DeleteDC(dc_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool ok() const { return before_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ before_ = nullptr;
};

void Fill(HDC dc, LONG w, LONG h, COLORREF colour) {
  RECT all{0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
}

// The picture's DIB re-coloured by the adjustment (and each colour set in
// the shared palette); null for a picture without a colour table.
HBITMAP Recoloured(const UiPicture& picture, const ColourAdjust& adjust, BOOL grey, HDC dest) {
  if (!picture.hasDib || picture.dib.depth > 8) return nullptr;
  UiDib copy = picture.dib;
  for (DWORD i = 0; i < copy.colourCount; ++i) {
    RGBQUAD& q = copy.info.colours[i];
    const COLORREF c = UiResAdjustColour(adjust, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), grey);
    q.rgbRed = GetRValue(c);
    q.rgbGreen = GetGValue(c);
    q.rgbBlue = GetBValue(c);
    UiResSharedPalette(dest, static_cast<int>(i), c);
  }
  return CreateDIBitmap(dest, &copy.info.header, CBM_INIT, copy.bits, copy.Info(), DIB_RGB_COLORS);
}

// The picture an id, a path or a name stands for.
UiPictureRef PictureOf(DriverContext* ctx, LPCWSTR picture) {
  if (IS_INTRESOURCE(picture)) {
    const auto id = static_cast<LONG>(reinterpret_cast<ULONG_PTR>(picture));
    if (id != 0) return UiResPicture(ctx, id);
    UiPreviewState& p = UiResPreviewState();
    HBITMAP overlay = p.overlay;
    p.overlay = nullptr;
    return overlay ? UiResPictureFromBitmap(overlay) : nullptr;
  }
  if (picture[0] && picture[1] == u':') return UiResPictureFromFile(picture);
  return UiResPictureByName(ctx, picture);
}

// The back buffer of an armed preview, made on the first picture: the
// area's size, holding what a bitmap being drawn into holds there, or for a
// window the composition's background (the page's themed background where
// it shows that; a window's own pixels are its erase's, which may not have
// come yet).
bool EnsureBackBuffer(UiPreviewState& p, HDC dc, const RECT& area, HWND window) {
  if (p.back) return true;
  const LONG w = Width(area), h = Height(area);
  if (w <= 0 || h <= 0 || w > kUiLargestPicture || h > kUiLargestPicture) return false;
  p.back = CreateCompatibleDC(dc);
  p.bitmap = p.back ? CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (!p.bitmap) {
    if (p.back) DeleteDC(p.back);
    p.back = nullptr;
    return false;
  }
  p.before = SelectObject(p.back, p.bitmap);
  p.size = SIZE{w, h};
  p.backWindow = window;
  p.backOrigin = POINT{area.left, area.top};
  Fill(p.back, w, h, p.background);
  if (GetObjectType(dc) == OBJ_MEMDC)
    BitBlt(p.back, 0, 0, w, h, dc, area.left, area.top, SRCCOPY);
  else if (window && UiResThemedBackgroundUsable(GetParent(window), FALSE, p.background))
    UiResDrawPageBackground(window, p.back, p.backOrigin, RECT{0, 0, w, h});
  else if (window && p.background == GetSysColor(COLOR_BTNFACE))
    UiResFillWithPageBrush(window, p.back, RECT{0, 0, w, h});
  return true;
}

// What shows through the key pixels of a picture drawn into `dest`, whose
// (0, 0) is `origin` of `window`.
UiBackdrop BackdropFor(DWORD flags, HWND window, POINT origin, BOOL noTheme) {
  UiBackdrop b;
  b.colour = UiResPreviewState().background;
  if (flags & kPictureOverDrawn) {
    b.kind = UiBackdrop::Destination;
  } else if (window && UiResThemedBackgroundUsable(GetParent(window), noTheme, b.colour)) {
    b.kind = UiBackdrop::PageTheme;
    b.window = window;
    b.origin = origin;
  } else if (window && !noTheme && b.colour == GetSysColor(COLOR_BTNFACE)) {
    // Without the theme library's background, what the page gives its
    // statics (its own texture where it has one).
    b.kind = UiBackdrop::PageBrush;
    b.window = window;
    b.origin = origin;
  }
  return b;
}

}  // namespace

RECT UiResPictureLanding(const RECT& area, LONG x, LONG y, SIZE size, DWORD flags) {
  if (flags & kPictureStretched) return area;
  if (flags & kPictureScaledToFit) {
    const LONG w = Width(area), h = Height(area);
    LONG dw = size.cx, dh = size.cy;
    if (dw > w || dh > h) {
      if (static_cast<LONGLONG>(dw) * h > static_cast<LONGLONG>(dh) * w) {
        dh = static_cast<LONG>(static_cast<LONGLONG>(dh) * w / dw);
        dw = w;
      } else {
        dw = static_cast<LONG>(static_cast<LONGLONG>(dw) * h / dh);
        dh = h;
      }
    }
    LONG left = area.left, top = area.top;
    if (flags & kPictureCentreX) left += (w - dw) / 2;
    if (flags & kPictureCentreY) top += (h - dh) / 2;
    return RECT{left, top, left + dw, top + dh};
  }
  if (flags & kPictureRightX) x -= size.cx;
  if (flags & kPictureCentreX) x -= size.cx / 2;
  if (flags & kPictureBottomY) y -= size.cy;
  if (flags & kPictureCentreY) y -= size.cy / 2;
  return RECT{area.left + x, area.top + y, area.left + x + size.cx, area.top + y + size.cy};
}

UiPreviewState& UiResPreviewState() {
  thread_local UiPreviewState state;
  return state;
}

void UiResSetOverlaySlot(HBITMAP bitmap) { UiResPreviewState().overlay = bitmap; }

bool UiResComposePicture(HDC dest, const RECT& to, const RECT& clip, UiPicture& picture, HBITMAP source,
                         DWORD flags, const UiBackdrop& backdrop) {
  RECT r{};
  if (!dest || !picture.bitmap || !IntersectRect(&r, &to, &clip)) return false;
  const LONG w = Width(r), h = Height(r);
  if (w > kUiLargestPicture || h > kUiLargestPicture) return false;
  // The picture's place inside the work bitmap.
  const LONG ox = to.left - r.left, oy = to.top - r.top, tw = Width(to), th = Height(to);
  // Another sheet's thread may be drawing the same kept picture.
  std::lock_guard<std::recursive_mutex> held(picture.drawing);
  // The mask first: it reads the picture's bitmap, which no DC may hold then.
  Combine combine = CombineOf(picture, flags);
  HBITMAP mask = combine == Combine::Transparent ? UiResPictureMask(picture) : nullptr;
  if (combine == Combine::Transparent && !mask) combine = Combine::Copy;
  WorkBitmap work(dest, w, h);
  Holder pixels(dest, source ? source : picture.bitmap);
  if (!work.ok() || !pixels.ok()) return false;
  if (combine != Combine::Transparent) {
    const DWORD rop = combine == Combine::And          ? SRCAND
                      : combine == Combine::MergePaint ? MERGEPAINT
                                                       : SRCCOPY;
    BitBlt(work.dc(), 0, 0, w, h, dest, r.left, r.top, SRCCOPY);
    StretchBlt(work.dc(), ox, oy, tw, th, pixels.dc(), 0, 0, picture.width, picture.height, rop);
  } else {
    Holder keyMask(dest, mask);
    WorkBitmap shape(dest, w, h);
    if (!keyMask.ok() || !shape.ok()) return false;
    // The picture with its key pixels black.
    StretchBlt(shape.dc(), ox, oy, tw, th, pixels.dc(), 0, 0, picture.width, picture.height, SRCCOPY);
    StretchBlt(shape.dc(), ox, oy, tw, th, keyMask.dc(), 0, 0, picture.width, picture.height, SRCAND);
    // What shows through them, black everywhere else.
    switch (backdrop.kind) {
      case UiBackdrop::Destination:
        BitBlt(work.dc(), 0, 0, w, h, dest, r.left, r.top, SRCCOPY);
        break;
      case UiBackdrop::PageTheme:
        Fill(work.dc(), w, h, backdrop.colour);
        UiResDrawPageBackground(backdrop.window, work.dc(),
                                POINT{backdrop.origin.x + r.left, backdrop.origin.y + r.top},
                                RECT{0, 0, w, h});
        break;
      case UiBackdrop::Colour:
        Fill(work.dc(), w, h, backdrop.colour);
        break;
      case UiBackdrop::PageBrush:
        Fill(work.dc(), w, h, backdrop.colour);
        UiResFillWithPageBrush(backdrop.window, work.dc(), RECT{0, 0, w, h});
        break;
    }
    StretchBlt(work.dc(), ox, oy, tw, th, keyMask.dc(), 0, 0, picture.width, picture.height,
               kRopKeepWhereBlack);
    BitBlt(work.dc(), 0, 0, w, h, shape.dc(), 0, 0, SRCPAINT);
  }
  BitBlt(dest, r.left, r.top, w, h, work.dc(), 0, 0, SRCCOPY);
  return true;
}

bool UiResDrawPicture(DriverContext* ctx, DialogDesc*, DialogItem*, HDC dc, const RECT* rect, LONG x, LONG y,
                      LPCWSTR picture, DWORD flags, BOOL noTheme) {
  if (!ctx || !dc || !rect) return false;  // a null picture is id 0, the overlay slot
  const BOOL grey = OptGetRaw(ctx, opt::kdmMachineTypeColor) == 0 ? TRUE : FALSE;
  UiPreviewState& p = UiResPreviewState();
  RECT area = *rect;
  HDC dest = dc;
  // The window the picture shows in, and where `dest`'s (0, 0) lies in it
  // (none for a bitmap: its pictures stand on the background colour).
  HWND window = WindowFromDC(dc);
  POINT origin{0, 0};
  if (p.armed && EnsureBackBuffer(p, dc, area, window)) {
    dest = p.back;
    window = p.backWindow;
    origin = p.backOrigin;
    OffsetRect(&area, -area.left, -area.top);
  }
  const bool slot = IS_INTRESOURCE(picture) && reinterpret_cast<ULONG_PTR>(picture) == 0;
  UiPictureRef pic = PictureOf(ctx, picture);
  if (!pic) return false;
  if (slot) {
    x = Width(area) / 2;
    y = Height(area) / 2;
    flags |= kPictureCentred;
  }
  const SIZE size{pic->width, pic->height};
  if (flags & kPictureBase) {
    if (pic->file) return UiResComposePicture(dest, area, area, *pic, nullptr, kPictureOpaque, UiBackdrop{});
    HBITMAP tinted = Recoloured(*pic, p.adjust, grey, dest);
    HPALETTE before = tinted ? UiResSharedPalette(dest, -1, 0) : nullptr;
    p.baseKnown = true;
    p.base = size;
    const RECT to{area.left + x, area.top + y, area.left + x + size.cx, area.top + y + size.cy};
    const bool drawn = UiResComposePicture(dest, to, to, *pic, tinted, flags & ~kPictureOpaque,
                                           BackdropFor(flags, window, origin, noTheme));
    if (before) SelectPalette(dest, before, FALSE);
    if (tinted) DeleteObject(tinted);
    return drawn;
  }
  if (p.baseKnown && p.armed) area = RECT{area.left, area.top, area.left + p.base.cx, area.top + p.base.cy};
  const RECT to = UiResPictureLanding(area, x, y, size, flags);
  return UiResComposePicture(dest, to, area, *pic, nullptr, flags,
                             BackdropFor(flags, window, origin, noTheme));
}

bool UiResDrawPictureAdjusted(DriverContext* ctx, HDC dc, const RECT* rect, LONG x, LONG y, LONG pictureId,
                              DWORD flags) {
  if (!ctx || !dc || !rect) return false;
  UiPreviewState& p = UiResPreviewState();
  UiPictureRef pic = UiResPicture(ctx, pictureId);
  if (!pic) return false;
  RECT area = *rect;
  HDC dest = dc;
  if (p.armed && EnsureBackBuffer(p, dc, area, WindowFromDC(dc))) {
    dest = p.back;
    OffsetRect(&area, -area.left, -area.top);
  }
  const SIZE size{pic->width, pic->height};
  if (flags != 0) {
    p.baseKnown = true;
    p.base = size;
  }
  HBITMAP tinted = nullptr;
  HPALETTE before = nullptr;
  if (flags & kPictureBase) {
    const BOOL grey = OptGetRaw(ctx, opt::kdmMachineTypeColor) == 0 ? TRUE : FALSE;
    tinted = Recoloured(*pic, p.adjust, grey, dest);
    before = tinted ? UiResSharedPalette(dest, -1, 0) : nullptr;
  }
  UiBackdrop over;
  over.kind = UiBackdrop::Destination;
  const RECT to = UiResPictureLanding(area, x, y, size, flags & ~kPictureBase);
  const bool drawn = UiResComposePicture(dest, to, area, *pic, tinted, 0, over);
  if (before) SelectPalette(dest, before, FALSE);
  if (tinted) DeleteObject(tinted);
  return drawn;
}
