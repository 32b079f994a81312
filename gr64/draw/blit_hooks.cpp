// The block-transfer hooks: fills as rectangle records (or clip spans), and
// bitmaps as image records that carry the source rows with their palette.
// Sources the printer cannot take as they are (other formats, parts of
// bitmaps, stretched, mirrored or masked transfers) are first drawn by the
// engine into a temporary bitmap of the driver.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "gr64/draw/blit.h"
#include "gr64/draw/draw_path.h"
#include "gr64/draw/draw_state.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/records/dl_records.h"

namespace {

constexpr DWORD64 kMaxBitmapBytes = DWORD64{1} << 30;

// The image format code of a bitmap format, or -1 for one the printer lacks.
int CodeOf(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return kDlImage1;
    case BMF_4BPP:
      return kDlImage4;
    case BMF_8BPP:
      return kDlImage8;
    case BMF_24BPP:
      return kDlImage24;
    default:
      return -1;
  }
}

ULONG BitsOf(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

LONG Abs(LONG v) { return v < 0 ? -v : v; }

// A bitmap the driver may read: bits, a positive size, and rows at least as
// long as its pixels need.
bool Readable(const SURFOBJ* s) {
  if (!s || s->iType != STYPE_BITMAP || !s->pvScan0 || s->sizlBitmap.cx <= 0 || s->sizlBitmap.cy <= 0)
    return false;
  ULONG need = SurfStride(s->iBitmapFormat, s->sizlBitmap.cx);
  LONGLONG delta = s->lDelta < 0 ? -static_cast<LONGLONG>(s->lDelta) : s->lDelta;
  if (need == 0 || delta < need) return false;
  return s->cjBits == 0 || static_cast<DWORD64>(delta) * static_cast<DWORD64>(s->sizlBitmap.cy) <= s->cjBits;
}

DlImageSource SourceOf(const SURFOBJ* s, const DWORD* palette) {
  DlImageSource src{};
  const BYTE* scan0 = static_cast<const BYTE*>(s->pvScan0);
  if (s->lDelta < 0) {
    src.bits = scan0 + static_cast<LONG_PTR>(s->sizlBitmap.cy - 1) * s->lDelta;
    src.stride = -s->lDelta;
    src.bottomUp = true;
  } else {
    src.bits = scan0;
    src.stride = s->lDelta;
    src.bottomUp = false;
  }
  src.palette = palette;
  return src;
}

// A trivial translation (or one without a table) gives no palette.
bool HasTable(const XLATEOBJ* x) { return x && !(x->flXlate & XO_TRIVIAL) && x->pulXlate && x->cEntries; }

// The record's palette of a 1-, 4- or 8-bit image, or null: left out without
// a translation and for the identity grey ramp of the format.
const DWORD* PaletteOf(XLATEOBJ* pxlo, int code, DWORD* out) {
  DWORD n = code == kDlImage1 ? 2 : code == kDlImage4 ? 16 : code == kDlImage8 ? 256 : 0;
  if (!n || !HasTable(pxlo)) return nullptr;
  bool grey = true;
  for (DWORD i = 0; i < n; ++i) {
    out[i] = i < pxlo->cEntries ? pxlo->pulXlate[i] & 0xFFFFFF : 0;
    DWORD v = i * 255 / (n - 1);
    if (out[i] != v * 65536 + v * 256 + v) grey = false;
  }
  return grey ? nullptr : out;
}

DWORD HostMatch(const XLATEOBJ* pxlo) {
  return pxlo && (pxlo->flXlate & XO_HOST_ICM) ? DWORD{kDlImageHostMatched} : 0u;
}

// The image record of a whole bitmap at the destination.
BOOL PutBitmap(PdevRecord* p, const SURFOBJ* s, XLATEOBJ* pxlo, LONG x, LONG y, LONG w, LONG h, LONG srcX,
               LONG srcY, DWORD extra) {
  int code = CodeOf(s->iBitmapFormat);
  if (code < 0) return FALSE;
  DWORD palette[256];
  const DWORD* pal = PaletteOf(pxlo, code, palette);
  DWORD format = static_cast<DWORD>(code) | extra | HostMatch(pxlo) | (pal ? 0u : DWORD{kDlImageNoPalette});
  return DlPutImageConverted(p, x, y, w, h, srcX, srcY, static_cast<DWORD>(s->sizlBitmap.cx),
                             static_cast<DWORD>(s->sizlBitmap.cy), format, SourceOf(s, pal))
             ? TRUE
             : FALSE;
}

// A one-bit mask of the transfer, written at the destination (x, y, dw, dh)
// under ROP 0xEE; then ROP 0x88 for the image that follows. The mask is drawn
// into a w x h bitmap erased to white by `fill(bitmap, whole, rop4)`, with
// ROP4 0xCCCC for a transfer of 0xAACC and 0x6666 (which inverts it) for
// 0xCCAA.
template <class Fill>
BOOL PutMask(PdevRecord* p, ROP4 rop4, LONG x, LONG y, LONG dw, LONG dh, LONG w, LONG h, Fill fill) {
  HSURF handle = nullptr;
  SURFOBJ* m = SurfTempBitmap(p, &handle, w, h, BMF_1BPP);
  if (!m) return FALSE;
  RECTL all{0, 0, w, h};
  BOOL ok = EngEraseSurface(m, &all, 0xFFFFFF) && fill(m, all, rop4 == 0xAACC ? 0xCCCC : 0x6666) &&
            DrawRopState(p, SurfRop3OfRop4(0xEE0086)) && PutBitmap(p, m, nullptr, x, y, dw, dh, 0, 0, 0);
  SurfTempRelease(m, handle);
  return ok && DrawRopState(p, SurfRop3OfRop4(0x8800C6));
}

bool Masked(SURFOBJ* mask, ROP4 rop4) { return mask && (rop4 == 0xAACC || rop4 == 0xCCAA); }

// The part of a transfer's target that the surface and the clip let
// through, false when none is. A target the wrong way round (the engine
// hands none) is taken as the area it spans.
bool VisiblePart(const SURFOBJ* dst, const CLIPOBJ* pco, const RECTL& target, RECTL& out) {
  out = RECTL{std::max<LONG>(std::min(target.left, target.right), 0),
              std::max<LONG>(std::min(target.top, target.bottom), 0),
              std::min<LONG>(std::max(target.left, target.right), dst->sizlBitmap.cx),
              std::min<LONG>(std::max(target.top, target.bottom), dst->sizlBitmap.cy)};
  if (pco && pco->iDComplexity != DC_TRIVIAL) {
    out.left = std::max(out.left, pco->rclBounds.left);
    out.top = std::max(out.top, pco->rclBounds.top);
    out.right = std::min(out.right, pco->rclBounds.right);
    out.bottom = std::min(out.bottom, pco->rclBounds.bottom);
  }
  return out.left < out.right && out.top < out.bottom;
}

// The visible part narrowed to the target pixels the source covers: target
// pixel (x, y) reads source pixel (x, y) - origin + the source point, the
// origin being the target's top left corner. False when the source covers
// none of it. Reckoned in 64 bits: a source point far off the source must
// not wrap round into it.
bool SourceCover(const SURFOBJ* src, const RECTL& target, const POINTL& srcPoint, RECTL& part) {
  const LONGLONG left = LONGLONG{std::min(target.left, target.right)} - srcPoint.x,
                 top = LONGLONG{std::min(target.top, target.bottom)} - srcPoint.y;
  part.left = static_cast<LONG>(std::max<LONGLONG>(part.left, left));
  part.top = static_cast<LONG>(std::max<LONGLONG>(part.top, top));
  part.right = static_cast<LONG>(std::min<LONGLONG>(part.right, left + src->sizlBitmap.cx));
  part.bottom = static_cast<LONG>(std::min<LONGLONG>(part.bottom, top + src->sizlBitmap.cy));
  return part.left < part.right && part.top < part.bottom;
}

// A source point moved by a shift of the target; one that leaves the range
// of numbers stays beyond the source's far edge, where it reads nothing.
LONG Moved(LONG at, LONGLONG shift) {
  return static_cast<LONG>(std::clamp<LONGLONG>(LONGLONG{at} + shift, LONG_MIN, LONG_MAX));
}

// The temporary bitmap's format for a source: its own when the printer takes
// it, else 24 bits.
ULONG TargetFormat(ULONG format) { return CodeOf(format) >= 0 ? format : BMF_24BPP; }

// A stretched source written straight into a record, without a bitmap of the
// source's size: 24- and 8-bit rows copied, 32-bit pixels made 24-bit (every
// second row and pixel when the image is reduced).
BOOL StretchRecord(PdevRecord* p, SURFOBJ* src, const RECTL& s, LONG x, LONG y, LONG dw, LONG dh,
                   XLATEOBJ* pxlo) {
  const ULONG f = src->iBitmapFormat;
  if (f != BMF_8BPP && f != BMF_24BPP && f != BMF_32BPP) return FALSE;
  LONG sw = s.right - s.left, sh = s.bottom - s.top;
  if (sw <= 0 || sh <= 0) return FALSE;
  DWORD step = 1, extra = 0;
  if (f == BMF_32BPP && ((dw < sw && dh < sh) || DWORD64{3} * sw * sh > 0xA00000)) {
    step = 2;
    extra = kDlImageReduced;
    if (sw / 2 == 0 || sh / 2 == 0) return FALSE;
  }
  const LONG ow = sw / static_cast<LONG>(step), oh = sh / static_cast<LONG>(step);
  const ULONG obpp = f == BMF_8BPP ? 8 : 24;
  const DWORD rowBytes = DlRowBytes(static_cast<DWORD>(ow), obpp);
  DWORD64 bytes = DWORD64{rowBytes} * static_cast<DWORD64>(oh);
  if (bytes > kMaxBitmapBytes) return FALSE;
  auto* rows = static_cast<BYTE*>(PoolAlloc(p->pool, static_cast<SIZE_T>(bytes)));
  if (!rows) return FALSE;
  std::memset(rows, 0, static_cast<size_t>(bytes));
  for (LONG r = 0; r < oh; ++r) {
    const BYTE* in =
        static_cast<const BYTE*>(src->pvScan0) + static_cast<LONG_PTR>(s.top + r * step) * src->lDelta;
    BYTE* out = rows + static_cast<size_t>(r) * rowBytes;
    if (f == BMF_8BPP) {
      std::memcpy(out, in + s.left, static_cast<size_t>(ow));
    } else if (f == BMF_24BPP) {
      std::memcpy(out, in + 3 * s.left, static_cast<size_t>(ow) * 3);
    } else {
      for (LONG c = 0; c < ow; ++c)
        std::memcpy(out + 3 * c, in + 4 * (s.left + c * static_cast<LONG>(step)), 3);
    }
  }
  DWORD palette[256];
  const DWORD* pal = f == BMF_8BPP ? PaletteOf(pxlo, kDlImage8, palette) : nullptr;
  DWORD format = (f == BMF_8BPP ? kDlImage8 : kDlImage24) | extra | (pal ? 0u : DWORD{kDlImageNoPalette});
  DlImageSource source{rows, static_cast<LONG>(rowBytes), false, pal};
  BYTE* r = DlPutImageConverted(p, x, y, Abs(dw), Abs(dh), 0, 0, static_cast<DWORD>(ow),
                                static_cast<DWORD>(oh), format, source);
  PoolFree(p->pool, rows);
  return r ? TRUE : FALSE;
}

}  // namespace

ULONG SurfStride(ULONG format, LONG width) {
  if (width <= 0 || width > 0x3FFFFFF) return 0;
  const DWORD64 w = static_cast<DWORD64>(width);
  switch (format) {
    case BMF_4BPP:
      return static_cast<ULONG>((w * 4 + 31) / 32 * 4);
    case BMF_8BPP:
      return static_cast<ULONG>((w * 8 + 31) / 32 * 4);
    case BMF_16BPP:
      return static_cast<ULONG>((w * 16 + 31) / 32 * 4);
    case BMF_24BPP:
      return static_cast<ULONG>((w * 24 + 31) / 32 * 4);
    case BMF_32BPP:
      return static_cast<ULONG>(w * 4);
    default:
      return static_cast<ULONG>((w + 31) / 32 * 4);
  }
}

SURFOBJ* SurfTempBitmap(PdevRecord* p, HSURF* handle, LONG width, LONG height, ULONG format) {
  *handle = nullptr;
  ULONG stride = SurfStride(format, width);
  if (!stride || height <= 0 || DWORD64{stride} * static_cast<DWORD64>(height) > kMaxBitmapBytes)
    return nullptr;
  // Zero-filled: what goes to the printer is the bitmap's whole rows, and
  // the copies write the pixels only, not the bits that pad a row out.
  HBITMAP bitmap =
      EngCreateBitmap(SIZEL{width, height}, static_cast<LONG>(stride), format, BMF_TOPDOWN, nullptr);
  if (!bitmap) return nullptr;
  HSURF surface = reinterpret_cast<HSURF>(bitmap);
  SURFOBJ* so = nullptr;
  if (EngAssociateSurface(surface, p->engineDevice, 0)) so = EngLockSurface(surface);
  if (!so) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  *handle = surface;
  return so;
}

void SurfTempRelease(SURFOBJ* so, HSURF handle) {
  if (so) EngUnlockSurface(so);
  if (handle) EngDeleteSurface(handle);
}

BOOL DrawBltImage(PdevRecord* p, SURFOBJ* dst, CLIPOBJ* pco, XLATEOBJ* pxlo, SURFOBJ* src, POINTL*,
                  RECTL* target, POINTL* srcPoint, SURFOBJ* mask, POINTL* maskPoint, ROP4 rop4) {
  if (!dst || !src || !srcPoint || !target || !Readable(src)) return FALSE;
  const LONG x = target->left, y = target->top;
  const LONG w = target->right - target->left, h = target->bottom - target->top;
  if (w == 0 || h == 0) return TRUE;
  const bool masked = Masked(mask, rop4);
  const bool temp =
      CodeOf(src->iBitmapFormat) < 0 || w != src->sizlBitmap.cx || h != src->sizlBitmap.cy || masked;
  if (!temp) return PutBitmap(p, src, pxlo, x, y, w, h, srcPoint->x, srcPoint->y, kDlImageBlt);
  // The temporary bitmap holds only what the surface and the clip let
  // through, and of that only what the source covers, so what a transfer
  // costs follows what it can draw, not how far its target reaches past the
  // page or past its source. Every pixel of it is then written by the copy.
  RECTL v;
  if (!VisiblePart(dst, pco, *target, v) || !SourceCover(src, *target, *srcPoint, v)) return TRUE;
  const LONG vw = v.right - v.left, vh = v.bottom - v.top;
  const LONGLONG shiftX = LONGLONG{v.left} - std::min(target->left, target->right),
                 shiftY = LONGLONG{v.top} - std::min(target->top, target->bottom);
  POINTL from{Moved(srcPoint->x, shiftX), Moved(srcPoint->y, shiftY)};
  const POINTL maskAt = maskPoint ? *maskPoint : POINTL{0, 0};
  POINTL maskFrom{Moved(maskAt.x, shiftX), Moved(maskAt.y, shiftY)};
  auto maskCopy = [&](SURFOBJ* m, RECTL& all, ROP4 copy) {
    return EngBitBlt(m, mask, nullptr, nullptr, nullptr, &all, &maskFrom, nullptr, nullptr, nullptr, copy);
  };
  if (masked && (!mask->pvScan0 || !PutMask(p, rop4, v.left, v.top, vw, vh, vw, vh, maskCopy))) return FALSE;
  const ULONG tf = TargetFormat(src->iBitmapFormat);
  HSURF handle = nullptr;
  SURFOBJ* t = SurfTempBitmap(p, &handle, vw, vh, tf);
  if (!t) return FALSE;
  RECTL all{0, 0, vw, vh};
  XLATEOBJ* copyXlate = tf == src->iBitmapFormat ? nullptr : pxlo;
  BOOL ok;
  if (masked) {
    ok = EngEraseSurface(t, &all, 0xFFFFFF) &&
         EngBitBlt(t, src, mask, nullptr, copyXlate, &all, &from, &maskFrom, nullptr, nullptr, rop4);
  } else {
    ok = EngBitBlt(t, src, nullptr, nullptr, copyXlate, &all, &from, nullptr, nullptr, nullptr, 0xCCCC);
  }
  // A translated copy holds device colours: no palette follows.
  if (ok) ok = PutBitmap(p, t, copyXlate ? nullptr : pxlo, v.left, v.top, vw, vh, 0, 0, kDlImageBlt);
  SurfTempRelease(t, handle);
  return ok;
}

BOOL DrawStretchImage(PdevRecord* p, SURFOBJ* dst, CLIPOBJ* pco, XLATEOBJ* pxlo, SURFOBJ* src,
                      COLORADJUSTMENT*, POINTL*, RECTL* dest, RECTL* srcRect, SURFOBJ* mask,
                      POINTL* maskPoint, ROP4 rop4) {
  if (!dst || !dest || !srcRect || !Readable(src)) return FALSE;
  const LONG cx = src->sizlBitmap.cx, cy = src->sizlBitmap.cy;
  auto clamp = [](LONG v, LONG hi) { return std::clamp<LONG>(v, 0, hi); };
  RECTL s{clamp(srcRect->left, cx), clamp(srcRect->top, cy), clamp(srcRect->right, cx),
          clamp(srcRect->bottom, cy)};
  // A destination whose edges lie 2^31 or more apart has no size of its own.
  if (std::llabs(LONGLONG{dest->right} - dest->left) > 0x7FFFFFFF ||
      std::llabs(LONGLONG{dest->bottom} - dest->top) > 0x7FFFFFFF)
    return FALSE;
  const LONG x = std::min(dest->left, dest->right), y = std::min(dest->top, dest->bottom);
  const LONG dw = dest->right - dest->left, dh = dest->bottom - dest->top;
  const LONG sw = s.right - s.left, sh = s.bottom - s.top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRUE;
  // What the surface and the clip show of the destination: none, nothing
  // is sent.
  RECTL v;
  if (!VisiblePart(dst, pco, *dest, v)) return TRUE;
  const bool masked = Masked(mask, rop4);
  const bool whole = s.left == 0 && s.top == 0 && s.right == cx && s.bottom == cy;
  bool temp = CodeOf(src->iBitmapFormat) < 0 || !whole || dw < 0 || dh < 0 || masked;
  // The image the record carries: the source's size, scaled by the printer
  // into the destination; or, for a reduction drawn here, at the
  // destination's size, and then only the part of it that shows.
  LONG tw = Abs(sw), th = Abs(sh);
  LONG ix = x, iy = y, iw = Abs(dw), ih = Abs(dh);
  const ULONG bpp = BitsOf(src->iBitmapFormat);
  const bool reduced = p->noEnlargement && p->drawState.ropSent && p->drawState.rop3 == 0xCC &&
                       (bpp == 24 || bpp == 32) && (Abs(dw) < Abs(sw) || Abs(dh) < Abs(sh));
  if (reduced) {
    temp = true;
    ix = v.left;
    iy = v.top;
    tw = iw = v.right - v.left;
    th = ih = v.bottom - v.top;
  }
  if (!temp) return PutBitmap(p, src, pxlo, x, y, Abs(dw), Abs(dh), 0, 0, 0);
  // Where the source lands in the image's pixels: for a reduction drawn
  // here, the whole destination with its edges as the call gave them (a
  // mirrored one stays mirrored), moved to where the image starts, so that
  // the engine draws only the part that falls into the bitmap (within the
  // destination's reach, so in range); else the image itself, turned over
  // for a mirrored destination.
  RECTL into{0, 0, tw, th};
  if (reduced) {
    into = RECTL{dest->left - ix, dest->top - iy, dest->right - ix, dest->bottom - iy};
  } else {
    if (dw < 0) std::swap(into.left, into.right);
    if (dh < 0) std::swap(into.top, into.bottom);
  }
  // The call's mask point is the mask's pixel of the top left corner of the
  // source rectangle it gave. The mask's part of the source's size goes
  // through the same stretch as the source, so that mask and image agree
  // pixel for pixel, reduced or not.
  const POINTL maskAt = maskPoint ? *maskPoint : POINTL{0, 0};
  const LONGLONG toMaskX = LONGLONG{maskAt.x} - std::min(srcRect->left, srcRect->right),
                 toMaskY = LONGLONG{maskAt.y} - std::min(srcRect->top, srcRect->bottom);
  RECTL maskRect{Moved(s.left, toMaskX), Moved(s.top, toMaskY), Moved(s.right, toMaskX),
                 Moved(s.bottom, toMaskY)};
  POINTL maskOrigin{Moved(std::min(s.left, s.right), toMaskX), Moved(std::min(s.top, s.bottom), toMaskY)};
  auto maskStretch = [&](SURFOBJ* m, RECTL&, ROP4 copy) {
    RECTL to = into;
    return EngStretchBltROP(m, mask, nullptr, nullptr, nullptr, nullptr, nullptr, &to, &maskRect, nullptr,
                            COLORONCOLOR, nullptr, copy);
  };
  if (masked && (!mask->pvScan0 || !PutMask(p, rop4, ix, iy, iw, ih, tw, th, maskStretch))) return FALSE;
  const ULONG tf = TargetFormat(src->iBitmapFormat);
  XLATEOBJ* copyXlate = tf == src->iBitmapFormat ? nullptr : pxlo;
  for (LONG divisor = 1; divisor <= 5; ++divisor) {
    const LONG bw = tw / divisor, bh = th / divisor;
    if (bw == 0 || bh == 0) return FALSE;
    HSURF handle = nullptr;
    SURFOBJ* t = SurfTempBitmap(p, &handle, bw, bh, tf);
    if (!t) {
      if (divisor == 1 && (bpp == 8 || bpp == 24 || bpp == 32) && sw > 0 && sh > 0)
        return StretchRecord(p, src, s, x, y, dw, dh, pxlo);
      continue;
    }
    RECTL part{into.left / divisor, into.top / divisor, into.right / divisor, into.bottom / divisor};
    BOOL ok;
    if (masked) {
      RECTL all{0, 0, bw, bh};
      ok = EngEraseSurface(t, &all, 0xFFFFFF) &&
           EngStretchBltROP(t, src, mask, nullptr, copyXlate, nullptr, nullptr, &part, &s, &maskOrigin,
                            COLORONCOLOR, nullptr, rop4);
    } else {
      ok = EngStretchBlt(t, src, nullptr, nullptr, copyXlate, nullptr, nullptr, &part, &s, nullptr,
                         COLORONCOLOR);
    }
    if (ok)
      ok = PutBitmap(p, t, copyXlate ? nullptr : pxlo, ix, iy, iw, ih, 0, 0,
                     divisor > 1 ? DWORD{kDlImageReduced} : 0u);
    SurfTempRelease(t, handle);
    return ok;
  }
  return FALSE;
}

namespace {

// A 24-bit part that lies inside its source, copied straight into a record.
BYTE* BandImage(PdevRecord* p, SURFOBJ* src, const POINTL& at, LONG x, LONG y, LONG w, LONG h) {
  // The far edges in 64 bits: a source point near the top of the range
  // must not wrap round into the bitmap.
  if (src->iBitmapFormat != BMF_24BPP || at.x < 0 || at.y < 0 || LONGLONG{at.x} + w > src->sizlBitmap.cx ||
      LONGLONG{at.y} + h > src->sizlBitmap.cy)
    return nullptr;
  const DWORD rowBytes = DlRowBytes(static_cast<DWORD>(w), 24);
  DWORD64 bytes = DWORD64{rowBytes} * static_cast<DWORD64>(h);
  if (bytes > kMaxBitmapBytes) return nullptr;
  auto* rows = static_cast<BYTE*>(PoolAlloc(p->pool, static_cast<SIZE_T>(bytes)));
  if (!rows) return nullptr;
  for (LONG r = 0; r < h; ++r) {
    BYTE* out = rows + static_cast<size_t>(r) * rowBytes;
    const BYTE* in =
        static_cast<const BYTE*>(src->pvScan0) + static_cast<LONG_PTR>(at.y + r) * src->lDelta + 3 * at.x;
    std::memcpy(out, in, static_cast<size_t>(w) * 3);
    std::memset(out + w * 3, 0, rowBytes - static_cast<DWORD>(w) * 3);
  }
  DlImageSource source{rows, static_cast<LONG>(rowBytes), false, nullptr};
  BYTE* r = DlPutImageConverted(p, x, y, w, h, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h),
                                kDlImage24 | kDlImageNoPalette, source);
  PoolFree(p->pool, rows);
  return r;
}

}  // namespace

BOOL DrawCopyImage(PdevRecord* p, XLATEOBJ* pxlo, SURFOBJ* src, POINTL* srcPoint, RECTL* dest) {
  if (!dest || !Readable(src)) return FALSE;
  const LONG x = std::min(dest->left, dest->right), y = std::min(dest->top, dest->bottom);
  // A destination whose edges lie 2^31 or more apart has no size of its own.
  const LONGLONG wide = std::llabs(LONGLONG{dest->right} - dest->left),
                 high = std::llabs(LONGLONG{dest->bottom} - dest->top);
  if (wide > 0x7FFFFFFF || high > 0x7FFFFFFF) return FALSE;
  LONG w = static_cast<LONG>(wide), h = static_cast<LONG>(high);
  if (w == 0 || h == 0) return TRUE;
  const POINTL at = srcPoint ? *srcPoint : POINTL{0, 0};
  const bool sameSize = w == src->sizlBitmap.cx && h == src->sizlBitmap.cy;
  if (sameSize && CodeOf(src->iBitmapFormat) >= 0) return PutBitmap(p, src, pxlo, x, y, w, h, 0, 0, 0);
  if (!sameSize && src->iBitmapFormat == BMF_24BPP && BandImage(p, src, at, x, y, w, h)) return TRUE;
  if (at.x < 0 || at.y < 0 || at.x >= src->sizlBitmap.cx || at.y >= src->sizlBitmap.cy) return FALSE;
  w = std::min(w, src->sizlBitmap.cx - at.x);
  h = std::min(h, src->sizlBitmap.cy - at.y);
  const ULONG tf = TargetFormat(src->iBitmapFormat);
  HSURF handle = nullptr;
  SURFOBJ* t = SurfTempBitmap(p, &handle, w, h, tf);
  if (!t) return FALSE;
  RECTL all{0, 0, w, h};
  POINTL from = at;
  XLATEOBJ* copyXlate = tf == src->iBitmapFormat ? nullptr : pxlo;
  BOOL ok = EngCopyBits(t, src, nullptr, copyXlate, &all, &from);
  if (ok) ok = PutBitmap(p, t, copyXlate ? nullptr : pxlo, x, y, w, h, 0, 0, 0);
  SurfTempRelease(t, handle);
  return ok;
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  PdevRecord* p = PdevOfSurface(psoTrg);
  DrawStart start = DrawBegin(p);
  if (start != DrawStart::Draw) return start == DrawStart::Done;
  if (p->rasterMode)
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  if (rop4 == 0xAAAA) return TRUE;
  if (!prclTrg) return FALSE;
  const BYTE fore = static_cast<BYTE>(rop4);
  DrawAttrs a{};
  if (!psoSrc || fore == 0x00 || fore == 0xFF) {
    RealBrush* brush;
    if (fore == 0x00 || fore == 0xFF || (fore == 0x55 && !pbo)) {
      brush = &p->drawState.solidBrush;
      brush->kind = 0;
      brush->originX = brush->originY = 0;
      brush->foreground = fore == 0xFF ? 0xFFFFFF : fore == 0x00 ? 0x000000 : 0xFFFFFF;
      brush->background = 0xFFFFFF;
      brush->hostMatched = 0;
      brush->bits = nullptr;
    } else {
      brush = DrawBrushOf(p, psoTrg, pbo, pptlBrush);
    }
    if (!DrawPatternState(p, brush)) return FALSE;
    DrawMixState(p, DrawMixOfRop4(rop4), &a, 0);
    a.foreground = brush->foreground;
    a.background = brush->background;
    a.kind = kDrawFill;
    a.hostMatched = pbo && (pbo->flColorType & BR_HOST_ICM) ? 1 : 0;
    DrawSwapBrushRgb(&a);
    if (!DrawColorState(p, &a) || !DrawBackModeState(p, a.backMode) ||
        !DrawRopState(p, DrawRopOfMix2(DrawMixOfRop4(rop4) & 0xFF)))
      return FALSE;
    if (p->drawState.pathLimit && pco && pco->iDComplexity == DC_COMPLEX) {
      if (PATHOBJ* path = CLIPOBJ_ppoGetPath(pco)) {
        const bool fits = DrawPathFits(p, path) != FALSE;
        bool done = false;
        if (!fits && DrawClipState(p, nullptr) == 0) done = DrawClipRects(p, pco, *prclTrg) != nullptr;
        EngDeletePath(path);
        if (done) return TRUE;
      }
    }
    if (DrawClipState(p, pco) == -1) return FALSE;
    return DlPutRect(&p->out, *prclTrg, *prclTrg, kDlRectFill) ? TRUE : FALSE;
  }
  // A transfer with a source.
  a.foreground = a.background = 0xFFFFFF;
  if (pbo) {
    if (RealBrush* brush = DrawBrushOf(p, psoTrg, pbo, pptlBrush)) {
      if (!DrawPatternState(p, brush)) return FALSE;
      a.foreground = brush->foreground;
      a.background = brush->background;
    }
  }
  a.kind = kDrawImage;
  a.hostMatched = pbo && (pbo->flColorType & BR_HOST_ICM) ? 1 : 0;
  a.backMode = ((rop4 >> 8) & 0xFF) == 0xAA ? 1 : 2;
  a.rop2 = 0;
  const BYTE rop = rop4 == 0xCCAA && !psoMask ? 0xCC : fore;
  DrawSwapBrushRgb(&a);
  if (!DrawBackModeState(p, a.backMode) || !DrawRopState(p, rop) || !DrawColorState(p, &a) ||
      DrawClipState(p, pco) == -1)
    return FALSE;
  return DrawBltImage(p, psoTrg, pco, pxlo, psoSrc, pptlBrush, prclTrg, pptlSrc, psoMask, pptlMask, rop4);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  PdevRecord* p = PdevOfSurface(psoDest);
  DrawStart start = DrawBegin(p);
  if (start != DrawStart::Draw) return start == DrawStart::Done;
  const bool mono = p->colorProcess == 1 && p->color == 1;
  if (p->rasterMode)
    return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                         mono ? HALFTONE : iMode);
  if (!psoSrc || psoSrc->iType != STYPE_BITMAP) return FALSE;
  if (p->oneBitSurface && mono) {
    COLORADJUSTMENT standard{24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca ? pca : &standard, pptlHTOrg, prclDest,
                         prclSrc, pptlMask, HALFTONE);
  }
  if (DrawClipState(p, pco) == -1 || !DrawRopState(p, 0xCC)) return FALSE;
  return DrawStretchImage(p, psoDest, pco, pxlo, psoSrc, pca, pptlHTOrg, prclDest, prclSrc, psoMask, pptlMask,
                          psoMask ? 0xCCAA : 0xCCCC);
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                               XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                               RECTL* prclSrc, POINTL* pptlMask, ULONG, BRUSHOBJ* pbo, ROP4 rop4) {
  PdevRecord* p = PdevOfSurface(psoDest);
  DrawStart start = DrawBegin(p);
  if (start != DrawStart::Draw) return start == DrawStart::Done;
  if (!psoSrc || psoSrc->iType != STYPE_BITMAP) return FALSE;
  DrawAttrs a{};
  a.backMode = ((rop4 >> 8) & 0xFF) == 0xAA ? 1 : 2;
  if (!DrawBackModeState(p, a.backMode)) return FALSE;
  a.foreground = a.background = 0xFFFFFF;
  if (RealBrush* brush = DrawBrushOf(p, psoDest, pbo, pptlHTOrg)) {
    if (!DrawPatternState(p, brush)) return FALSE;
    a.foreground = brush->foreground;
    a.background = brush->background;
  }
  a.kind = kDrawImage;
  a.hostMatched = pbo && (pbo->flColorType & BR_HOST_ICM) ? 1 : 0;
  DrawSwapBrushRgb(&a);
  const BYTE rop = rop4 == 0xCCAA && !psoMask ? 0xCC : static_cast<BYTE>(rop4);
  if (!DrawColorState(p, &a) || !DrawRopState(p, rop) || DrawClipState(p, pco) == -1) return FALSE;
  return DrawStretchImage(p, psoDest, pco, pxlo, psoSrc, pca, pptlHTOrg, prclDest, prclSrc, psoMask, pptlMask,
                          rop4);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  // A source that is not an engine bitmap: the destination is erased.
  if (psoSrc && psoSrc->iType != STYPE_BITMAP) return EngEraseSurface(psoDest, prclDest, 0xFFFFFFFF);
  if (!psoDest || psoDest->iType != STYPE_DEVICE) return FALSE;
  PdevRecord* p = PdevOfSurface(psoDest);
  DrawStart start = DrawBegin(p);
  if (start != DrawStart::Draw) return start == DrawStart::Done;
  if (!psoSrc) return FALSE;
  if (!DrawRopState(p, 0xCC) || DrawClipState(p, pco) == -1) return FALSE;
  return DrawCopyImage(p, pxlo, psoSrc, pptlSrc, prclDest);
}
