// The PDEV's drawing surface and, in raster mode, the bands: the engine draws
// each band into the banding bitmap, and the driver sends every finished band
// as an image record.
#include <algorithm>
#include <cstring>

#include "gr64/doc/doc_hooks.h"
#include "gr64/draw/draw_state.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/records/dl_records.h"
#include "gr64/surface/surface.h"

namespace {

constexpr FLONG kRasterHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;
constexpr FLONG kVectorHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                               HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;

ULONG BandFormat(const PdevRecord* p) { return p->colorProcess == 1 && p->color == 1 ? BMF_1BPP : BMF_24BPP; }

void Whiten(SURFOBJ* pso) {
  if (!pso->pvScan0) return;
  for (LONG y = 0; y < pso->sizlBitmap.cy; ++y)
    std::memset(static_cast<BYTE*>(pso->pvScan0) + static_cast<LONG_PTR>(y) * pso->lDelta, 0xFF,
                static_cast<size_t>(pso->lDelta < 0 ? -pso->lDelta : pso->lDelta));
}

}  // namespace

LONG SurfBandHeight(LONG width, LONG height) {
  LONG rowBytes = (width + 31) / 32 * 4;
  if (rowBytes <= 0) return height;
  LONG band = (307200 / rowBytes) / 32 * 32 + 32;
  return std::min(band, height);
}

FLONG SurfHooks(const PdevRecord* p) {
  if (p->rasterMode) return kRasterHooks;
  return p->noStretchBltRop ? (kVectorHooks & ~HOOK_STRETCHBLTROP) : kVectorHooks;
}

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (!p) return nullptr;
  LONG width = p->surfaceSize[0], height = p->surfaceSize[1];
  HSURF surface = nullptr;
  if (p->rasterMode) {
    if (width <= 0 || height <= 0) return nullptr;
    ULONG format = BandFormat(p);
    LONG stride = format == BMF_1BPP ? (width + 31) / 32 * 4 : (width * 24 + 31) / 32 * 4;
    HBITMAP bitmap =
        EngCreateBitmap(SIZEL{width, SurfBandHeight(width, height)}, stride, format, BMF_TOPDOWN, nullptr);
    surface = reinterpret_cast<HSURF>(bitmap);
    if (surface && !EngMarkBandingSurface(surface)) {
      EngDeleteSurface(surface);
      surface = nullptr;
    }
  } else {
    ULONG format = p->oneBitSurface && p->colorProcess == 1 && p->color == 1 ? BMF_1BPP : BMF_24BPP;
    surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{width, height}, format);
  }
  if (!surface) return nullptr;
  if (!EngAssociateSurface(surface, p->engineDevice, SurfHooks(p))) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  p->surface = surface;
  return surface;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (!p) return;
  if (p->surface) EngDeleteSurface(p->surface);
  p->surface = nullptr;
}

BOOL APIENTRY DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  PdevRecord* p = PdevOfSurface(pso);
  if (!p || !pptl) return FALSE;
  // With EMF spooling GDI may band a page it never started.
  if (p->emfSpool && !p->pageStarted && !DrvStartPage(pso)) return FALSE;
  p->pageStarted = 0;
  p->bandOrigin[0] = p->bandOrigin[1] = 0;
  p->bandCounter = 0;
  *pptl = POINTL{0, 0};
  if (DrawClipState(p, nullptr) == -1 || !DrawRopState(p, 0xCC)) return FALSE;
  Whiten(pso);
  return TRUE;
}

BOOL APIENTRY DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
  PdevRecord* p = PdevOfSurface(pso);
  if (!p || !pptl) return FALSE;
  p->bandCounter += 1;
  LONG x = p->bandOrigin[0], y = p->bandOrigin[1];
  LONG bandHeight = pso->sizlBitmap.cy;
  // The page ends with the band that reaches its bottom edge.
  POINTL next = y + bandHeight >= p->surfaceSize[1] ? POINTL{-1, -1} : POINTL{x, y + bandHeight};
  // A band that cannot be queued would leave a stripe of the page blank: the
  // page fails, and the job with it, as after a failed write.
  if (!SurfPutBandImage(p, pso, x, y, bandHeight)) {
    p->state |= kPdevWriteFailed;
    return FALSE;
  }
  Whiten(pso);
  p->bandOrigin[0] = next.x;
  p->bandOrigin[1] = next.y;
  *pptl = next;
  if (next.x == -1 && next.y == -1) return DrvSendPage(pso);
  return TRUE;
}

BOOL SurfPutBandImage(PdevRecord* p, SURFOBJ* band, LONG x, LONG y, LONG rows) {
  if (rows <= 0 || !band->pvScan0) return FALSE;
  DWORD format = band->iBitmapFormat == BMF_1BPP ? kDlImage1 : kDlImage24;
  const BYTE* bits = static_cast<const BYTE*>(band->pvScan0);
  DlImageSource src{bits, band->lDelta, false, nullptr};
  LONG width = band->sizlBitmap.cx;
  // The band's rows leave from the banding bitmap itself, before the engine
  // draws the next band into it.
  return DlPutImageConverted(p, x, y, width, rows, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(rows),
                             format, src, true) != nullptr;
}
