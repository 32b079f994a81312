// The text hook. It starts as every drawing hook does: a PDEV that is not
// one is refused, the no-output option answers TRUE with nothing written, a
// PDEV whose output failed answers FALSE. In raster mode the engine draws
// into the band. The vector records of text are not part of this build yet:
// in vector mode the call is refused (ERROR_NOT_SUPPORTED) rather than
// dropped as if drawn.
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
