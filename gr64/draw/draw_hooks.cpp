// The drawing hooks. Each starts as every drawing hook does: a PDEV that is
// not one is refused, the no-output option answers TRUE with nothing written,
// a PDEV whose output failed answers FALSE. In raster mode the engine draws
// into the band. The vector records of these hooks are not part of this
// build yet: in vector mode they refuse the call (ERROR_NOT_SUPPORTED) rather
// than drop the drawing and report success.
#include "gr64/pdev/pdev_record.h"

namespace {

enum class Start { Refuse, Done, Draw };

Start Begin(PdevRecord* p) {
  if (!p) return Start::Refuse;
  if (p->noOutput) return Start::Done;
  if (p->state & kPdevWriteFailed) return Start::Refuse;
  return Start::Draw;
}

BOOL NotBuilt() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace

BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                        ROP4 rop4) {
  PdevRecord* p = PdevOfSurface(psoTrg);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  if (p->rasterMode)
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  if (rop4 == 0xAAAA) return TRUE;
  return NotBuilt();
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                            POINTL* pptlMask, ULONG iMode) {
  PdevRecord* p = PdevOfSurface(psoDest);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  if (p->rasterMode) {
    if (p->colorProcess == 1 && p->color == 1) iMode = HALFTONE;
    return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                         iMode);
  }
  return NotBuilt();
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                               XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                               RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4) {
  PdevRecord* p = PdevOfSurface(psoDest);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  return NotBuilt();
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          POINTL* pptlSrc) {
  // A source that is not an engine bitmap: the destination is erased.
  if (psoSrc && psoSrc->iType != STYPE_BITMAP) return EngEraseSurface(psoDest, prclDest, 0xFFFFFFFF);
  if (!psoDest || psoDest->iType != STYPE_DEVICE) return FALSE;
  PdevRecord* p = PdevOfSurface(psoDest);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  return NotBuilt();
}

BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  PdevRecord* p = PdevOfSurface(pso);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  return NotBuilt();
}

BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          MIX mix, FLONG flOptions) {
  PdevRecord* p = PdevOfSurface(pso);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  return NotBuilt();
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                   BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                   POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  PdevRecord* p = PdevOfSurface(pso);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  return NotBuilt();
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                              XLATEOBJ* pxlo, ULONG iHatch) {
  if (!PdevOfSurface(psoTarget)) return FALSE;
  return NotBuilt();
}

BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                         RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                         MIX mix) {
  PdevRecord* p = PdevOfSurface(pso);
  Start s = Begin(p);
  if (s != Start::Draw) return s == Start::Done;
  if (p->rasterMode)
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  return NotBuilt();
}
