// The graphics engine's devices, surfaces and palettes.
#include <algorithm>
#include <cstring>

#include "platform/src/ddi_objects.h"
#include "platform/src/internal.h"

namespace kelpgdi {

// Creates, looks up and deletes the engine's devices, surfaces and palettes, and converts pixels
// and colours between bitmap formats. Each kind of object lives in a registry built on first use,
// and its handle is the record's address, so a call finds the record before using it and an
// unknown handle is refused or ignored. A device is created first, then given its driver data and
// default palette by SetDevicePdev, and only then should EngAssociateSurface tie surfaces to it,
// because that call copies the driver's handle into the surface.
Registry<Device>& Devices() {
  static Registry<Device> r;
  return r;
}
Registry<Surface>& Surfaces() {
  static Registry<Surface> r;
  return r;
}
Registry<Palette>& Palettes() {
  static Registry<Palette> r;
  return r;
}

ULONG BitsPerPixel(ULONG format) {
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
    // Zero marks a format the engine cannot store, which is how EngCreateBitmap rejects it.
    default:
      return 0;
  }
}

// Rows are rounded up to whole 32-bit words: 33 pixels at one bit give (33 + 31) / 32 = 2 words,
// so 8 bytes.
ULONG Stride(ULONG format, LONG width) {
  return ((static_cast<ULONG>(width) * BitsPerPixel(format) + 31) / 32) * 4;
}

Surface* SurfaceOf(SURFOBJ* pso) { return pso ? Surfaces().Find(pso) : nullptr; }

namespace {

std::mutex g_uniq_mutex;
ULONG g_uniq = 1;
ULONG NextUniq() {
  std::lock_guard<std::mutex> g(g_uniq_mutex);
  return ++g_uniq;
}

Surface* SurfaceOfHandle(HSURF h) { return h ? Surfaces().Find(h) : nullptr; }

}  // namespace

// There is no bounds check: x and y must lie inside the bitmap and pvScan0 must be set. A negative
// lDelta makes y = 0 the top row of a bottom-up bitmap too.
ULONG GetPixel(const SURFOBJ* so, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_4BPP:
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case BMF_8BPP:
      return row[x];
    case BMF_16BPP: {
      WORD w = static_cast<WORD>(row[2 * x] | (row[2 * x + 1] << 8));
      // Five-bit channels are stretched to 0..255, so 31 becomes 255 and 16 becomes 131. PutPixel
      // keeps the top five bits, and 131 >> 3 is 16 again, so reading a pixel and writing it back
      // does not change its colour.
      ULONG r = ((w >> 10) & 31) * 255 / 31, g = ((w >> 5) & 31) * 255 / 31, b = (w & 31) * 255 / 31;
      return (r << 16) | (g << 8) | b;
    }
    case BMF_24BPP:
      return row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
    case BMF_32BPP:
      return (row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16)) & 0xFFFFFF;
  }
  return 0;
}

// Bits of v beyond the format's depth are dropped. That matters because Rop3 inverts whole words:
// on a one-bit surface a result of 0xFFFFFFFE has to store as 0.
void PutPixel(SURFOBJ* so, LONG x, LONG y, ULONG v) {
  BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP: {
      BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      if (v & 1)
        row[x >> 3] |= bit;
      else
        row[x >> 3] &= static_cast<BYTE>(~bit);
      break;
    }
    case BMF_4BPP:
      if (x & 1)
        row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0) | (v & 0x0F));
      else
        row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case BMF_8BPP:
      row[x] = static_cast<BYTE>(v);
      break;
    case BMF_16BPP: {
      WORD w = static_cast<WORD>((((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31));
      row[2 * x] = static_cast<BYTE>(w);
      row[2 * x + 1] = static_cast<BYTE>(w >> 8);
      break;
    }
    case BMF_24BPP:
      row[3 * x] = static_cast<BYTE>(v);
      row[3 * x + 1] = static_cast<BYTE>(v >> 8);
      row[3 * x + 2] = static_cast<BYTE>(v >> 16);
      break;
    case BMF_32BPP:
      row[4 * x] = static_cast<BYTE>(v);
      row[4 * x + 1] = static_cast<BYTE>(v >> 8);
      row[4 * x + 2] = static_cast<BYTE>(v >> 16);
      row[4 * x + 3] = 0;
      break;
  }
}

namespace {
// 0x00RRGGBB of an RGB colour 0x00BBGGRR.
ULONG Bgr(ULONG rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }
// The weights add up to 1024, so the shift by 10 brings white back to exactly 255; pure red gives
// 76.
ULONG Luma(ULONG bgr) {
  return (((bgr >> 16) & 0xFF) * 306 + ((bgr >> 8) & 0xFF) * 601 + (bgr & 0xFF) * 117) >> 10;
}
}  // namespace

ULONG NearestDeviceColor(const Device* dev, ULONG format, ULONG rgb) {
  ULONG bgr = Bgr(rgb);
  if (format == BMF_16BPP || format == BMF_24BPP || format == BMF_32BPP) return bgr;
  const std::vector<ULONG>* pal = dev && !dev->palette.empty() ? &dev->palette : nullptr;
  if (format == BMF_1BPP && (!pal || pal->size() < 2)) return Luma(bgr) >= 128 ? 1 : 0;
  // Without a palette the index is taken as a grey level: luma 76 at four bits gives 76 * 15 / 255
  // = 4.
  if (!pal) return Luma(bgr) * ((1u << BitsPerPixel(format)) - 1) / 255;
  ULONG best = 0;
  long bestD = -1;
  for (size_t i = 0; i < pal->size(); ++i) {
    ULONG c = (*pal)[i];
    long dr = long((c >> 16) & 0xFF) - long((bgr >> 16) & 0xFF),
         dg = long((c >> 8) & 0xFF) - long((bgr >> 8) & 0xFF), db = long(c & 0xFF) - long(bgr & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when several entries are equally near; -1 means
    // nothing has been compared yet.
    if (bestD < 0 || d < bestD) bestD = d, best = static_cast<ULONG>(i);
  }
  return best;
}

ULONG RgbOfDeviceColor(const Device* dev, ULONG format, ULONG value) {
  if (format == BMF_16BPP || format == BMF_24BPP || format == BMF_32BPP) return Bgr(value);
  if (dev && value < dev->palette.size()) return Bgr(dev->palette[value]);
  if (format == BMF_1BPP) return value ? 0xFFFFFF : 0;
  // The grey ramp NearestDeviceColor assumes, run backwards: index 4 at four bits gives 68, or
  // 0x444444. Indexes past the end of the palette also come here.
  ULONG g = value * 255 / ((1u << BitsPerPixel(format)) - 1);
  return g | (g << 8) | (g << 16);
}

}  // namespace kelpgdi

using namespace kelpgdi;

// ---- host control

namespace kelp::gdi {

HDEV CreateDevice(const DRVENABLEDATA& driver) {
  auto d = std::make_unique<Device>();
  // Entries with an index above INDEX_LAST are skipped, and a repeated index keeps its last
  // function. Slots the driver does not fill stay null, which DeviceFunction returns as it is.
  for (ULONG i = 0; i < driver.c && driver.pdrvfn; ++i)
    if (driver.pdrvfn[i].iFunc <= static_cast<ULONG>(INDEX_LAST))
      d->hooks[driver.pdrvfn[i].iFunc] = driver.pdrvfn[i].pfn;
  return reinterpret_cast<HDEV>(Devices().Add(std::move(d)));
}

void SetDevicePdev(HDEV hdev, DHPDEV dhpdev, const GDIINFO& gdi, const DEVINFO& dev) {
  Device* d = Devices().Find(hdev);
  if (!d) return;
  d->dhpdev = dhpdev;
  d->gdi = gdi;
  d->dev = dev;
  // The colours are copied, so the palette may be deleted afterwards without affecting the device.
  // With no default palette, or an unknown one, the device keeps the mode and colours it had.
  if (Palette* p = dev.hpalDefault ? Palettes().Find(dev.hpalDefault) : nullptr) {
    d->paletteMode = p->mode;
    d->palette = (p->mode & PAL_INDEXED) ? p->colors : std::vector<ULONG>();
  }
}

void DeleteDevice(HDEV hdev) { Devices().Remove(hdev); }

PFN DeviceFunction(HDEV hdev, ULONG index) {
  Device* d = Devices().Find(hdev);
  return d && index <= static_cast<ULONG>(INDEX_LAST) ? d->hooks[index] : nullptr;
}

SurfaceInfo DescribeSurface(HSURF hsurf) {
  SurfaceInfo info;
  Surface* s = SurfaceOfHandle(hsurf);
  if (!s) return info;
  info.valid = true;
  info.device = s->device;
  info.banding = s->banding;
  info.hooks = s->hooks;
  info.hdev = s->so.hdev;
  info.format = s->so.iBitmapFormat;
  info.size = s->so.sizlBitmap;
  return info;
}

size_t LiveSurfaces() { return Surfaces().Size(); }
size_t LivePalettes() { return Palettes().Size(); }

PaletteInfo DescribePalette(HPALETTE hpal) {
  PaletteInfo info;
  Palette* p = hpal ? Palettes().Find(hpal) : nullptr;
  if (!p) return info;
  info.valid = true;
  info.mode = p->mode;
  info.colors = p->colors;
  return info;
}

ULONG DeviceColor(HDEV hdev, ULONG rgb) {
  Device* d = Devices().Find(hdev);
  ULONG format = BMF_24BPP;
  // The depth is inferred from the palette size: up to two entries count as a one-bit device, more
  // as eight-bit. An unknown device is treated as 24-bit.
  if (d && (d->paletteMode & PAL_INDEXED)) format = d->palette.size() <= 2 ? BMF_1BPP : BMF_8BPP;
  return NearestDeviceColor(d, format, rgb);
}

}  // namespace kelp::gdi

// ---- engine services

HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  if (kelpwin::Injected("EngCreateBitmap")) return nullptr;
  if (sizl.cx <= 0 || sizl.cy <= 0 || BitsPerPixel(iFormat) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_unique<Surface>();
  ULONG stride = Stride(iFormat, sizl.cx);
  // The caller's row length counts only if a row fits in it. For 100 one-bit pixels the stride is
  // 16 bytes: lWidth 20 is used, 12 is replaced by 16.
  LONG delta = lWidth > 0 && static_cast<ULONG>(lWidth) >= stride ? lWidth : static_cast<LONG>(stride);
  size_t bytes = static_cast<size_t>(delta) * static_cast<size_t>(sizl.cy);
  // Bits passed in stay the caller's: they need delta * cy bytes and must outlive the surface.
  // Only bits allocated here go into own and are freed with the record.
  BYTE* bits = static_cast<BYTE*>(pvBits);
  if (!bits) {
    try {
      // Even when zeroing is declined the bytes get a fixed value, so unwritten areas look the
      // same on each run.
      s->own.assign(bytes, (fl & BMF_NOZEROINIT) ? kelp::gdi::kUnwrittenBitmapByte : BYTE{0});
    } catch (...) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    bits = s->own.data();
  }
  s->so.sizlBitmap = sizl;
  s->so.cjBits = static_cast<ULONG>(bytes);
  s->so.pvBits = bits;
  s->so.iBitmapFormat = iFormat;
  s->so.iType = STYPE_BITMAP;
  s->so.fjBitmap = static_cast<USHORT>(fl & BMF_TOPDOWN);
  s->so.iUniq = NextUniq();
  if (fl & BMF_TOPDOWN) {
    s->so.pvScan0 = bits;
    s->so.lDelta = delta;
  } else {
    // The first row in memory is the bottom one, so scanning starts at the last and steps back.
    // Three rows of 8 bytes give pvScan0 = bits + 16 and lDelta = -8, and y = 2 lands on bits.
    s->so.pvScan0 = bits + static_cast<size_t>(delta) * static_cast<size_t>(sizl.cy - 1);
    s->so.lDelta = -delta;
  }
  Surface* raw = Surfaces().Add(std::move(s));
  raw->so.hsurf = reinterpret_cast<HSURF>(raw);
  return reinterpret_cast<HBITMAP>(raw);
}

HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (kelpwin::Injected("EngCreateDeviceSurface")) return nullptr;
  if (sizl.cx <= 0 || sizl.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_unique<Surface>();
  // No bits are allocated and pvScan0 stays null, so GetPixel and PutPixel must not be used on
  // this surface.
  s->device = true;
  s->so.dhsurf = dhsurf;
  s->so.sizlBitmap = sizl;
  s->so.iBitmapFormat = iFormatCompat;
  s->so.iType = STYPE_DEVICE;
  s->so.iUniq = NextUniq();
  Surface* raw = Surfaces().Add(std::move(s));
  raw->so.hsurf = reinterpret_cast<HSURF>(raw);
  return reinterpret_cast<HSURF>(raw);
}

BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
  Surface* s = SurfaceOfHandle(hsurf);
  if (!s || s->device) return FALSE;
  s->banding = true;
  return TRUE;
}

BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  if (kelpwin::Injected("EngAssociateSurface")) return FALSE;
  Surface* s = SurfaceOfHandle(hsurf);
  Device* d = hdev ? Devices().Find(hdev) : nullptr;
  if (!s || !d) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->dev = d;
  s->hooks = flHooks;
  s->so.hdev = hdev;
  // A copy taken now: a later SetDevicePdev does not reach surfaces that are already associated.
  s->so.dhpdev = d->dhpdev;
  return TRUE;
}

SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  Surface* s = SurfaceOfHandle(hsurf);
  if (!s) return nullptr;
  ++s->locks;
  return &s->so;
}

VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  if (Surface* s = SurfaceOf(pso))
    if (s->locks > 0) --s->locks;
}

BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  Surface* s = SurfaceOf(pso);
  if (!s || !prcl || s->device || !pso->pvScan0) return FALSE;
  // The rectangle is cut to the bitmap because PutPixel does not check. If nothing is left the
  // loops do not run and the call still succeeds. iColor is written as a device value, without
  // colour translation.
  RECTL r{std::max(prcl->left, LONG(0)), std::max(prcl->top, LONG(0)),
          std::min(prcl->right, pso->sizlBitmap.cx), std::min(prcl->bottom, pso->sizlBitmap.cy)};
  ULONG value = iColor;
  if (pso->iBitmapFormat == BMF_1BPP) value = iColor & 1;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) PutPixel(pso, x, y, value);
  return TRUE;
}

// The record goes along with any bits it owns; deleting the same handle again returns FALSE,
// provided the address has not been reused.
BOOL APIENTRY EngDeleteSurface(HSURF hsurf) { return Surfaces().Remove(hsurf) ? TRUE : FALSE; }

HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                   FLONG flBlue) {
  if (kelpwin::Injected("EngCreatePalette")) return nullptr;
  // An indexed palette needs 1 to 256 colours, as many as an eight-bit index can reach. Other
  // modes ignore the colour array and keep only the masks.
  if ((iMode & PAL_INDEXED) && (cColors == 0 || !pulColors || cColors > 256)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_unique<Palette>();
  p->mode = iMode;
  if (iMode & PAL_INDEXED) p->colors.assign(pulColors, pulColors + cColors);
  p->red = flRed;
  p->green = flGreen;
  p->blue = flBlue;
  return reinterpret_cast<HPALETTE>(Palettes().Add(std::move(p)));
}

BOOL APIENTRY EngDeletePalette(HPALETTE hpal) { return Palettes().Remove(hpal) ? TRUE : FALSE; }
