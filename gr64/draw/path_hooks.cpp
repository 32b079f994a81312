// The path hooks: strokes, fills and their combination as path records, with
// the pen, colours, pattern, raster operation and clip put in force first.
// What the records cannot express goes back to the engine, or is answered
// FALSE so that GDI draws it by other means.
#include "gr64/draw/draw_path.h"
#include "gr64/draw/draw_state.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"

namespace {

// The start of the three hooks: DDI_ERROR for a PDEV that is not one.
bool PathBegin(SURFOBJ* pso, PdevRecord*& p, BOOL& result) {
  p = PdevOfSurface(pso);
  DrawStart s = DrawBegin(p);
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    result = static_cast<BOOL>(DDI_ERROR);
    return false;
  }
  if (s != DrawStart::Draw) {
    result = s == DrawStart::Done;
    return false;
  }
  return true;
}

BOOL OutOfMemory() {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return static_cast<BOOL>(DDI_ERROR);
}

// The pattern state of a brush; false when the brush has no realisation or
// its record could not be written.
bool Pattern(PdevRecord* p, SURFOBJ* pso, BRUSHOBJ* pbo, POINTL* org, RealBrush*& brush) {
  brush = DrawBrushOf(p, pso, pbo, org);
  return brush && DrawPatternState(p, brush);
}

DWORD HostMatched(BRUSHOBJ* pbo) { return pbo && (pbo->flColorType & BR_HOST_ICM) ? 1 : 0; }

BOOL StrokePath(PdevRecord* p, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                POINTL* org, LINEATTRS* la, MIX mix) {
  if (!pbo || pbo->iSolidColor == 0xFFFFFFFF) return FALSE;
  PenAttrs pen;
  WORD geometric = 0;
  if (!DrawPenFromLineAttrs(p, la, pbo->iSolidColor, pxo, &pen, &geometric) && geometric) return FALSE;
  if (!DrawPenState(p, &pen)) return FALSE;
  RealBrush* brush = nullptr;
  if (!Pattern(p, pso, pbo, org, brush)) return OutOfMemory();
  DrawAttrs a{};
  DrawMixState(p, mix, &a, 0);
  if (!DrawBackModeState(p, a.backMode) || !DrawRopState(p, DrawRopOfMix2(a.rop2)) ||
      DrawClipState(p, pco) == -1)
    return FALSE;
  a.foreground = pen.color;
  a.background = 0xFFFFFF;
  a.kind = kDrawStroke;
  a.hostMatched = HostMatched(pbo);
  DrawSwapBrushRgb(&a);
  if (!DrawColorState(p, &a)) return FALSE;
  if (!DrawPathFits(p, ppo) && geometric) return EngStrokePath(pso, ppo, pco, pxo, pbo, org, la, mix);
  return DrawPathRecord(p, ppo, kDrawPathStroke) ? TRUE : FALSE;
}

BOOL FillPath(PdevRecord* p, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix,
              FLONG options) {
  RealBrush* brush = nullptr;
  if (!Pattern(p, pso, pbo, org, brush)) return OutOfMemory();
  DrawAttrs a{};
  DrawMixState(p, mix, &a, 0);
  a.foreground = brush->foreground;
  a.background = brush->background;
  a.kind = kDrawFill;
  a.hostMatched = HostMatched(pbo);
  DrawSwapBrushRgb(&a);
  WORD mode = brush->kind == 3 ? 2 : a.backMode;
  if (!DrawColorState(p, &a) || !DrawBackModeState(p, mode) || !DrawRopState(p, DrawRopOfMix2(a.rop2)) ||
      DrawClipState(p, pco) == -1)
    return FALSE;
  BYTE kind = options == FP_WINDINGMODE ? kDrawPathFillWinding : kDrawPathFillAlternate;
  if (!DrawPathFits(p, ppo)) return EngFillPath(pso, ppo, pco, pbo, org, mix, options);
  return DrawPathRecord(p, ppo, kind) ? TRUE : FALSE;
}

// The fill, then the stroke; TRUE only when both were done. An error result
// of either step (DDI_ERROR) is a failure too: answering TRUE would leave the
// area undrawn without GDI ever drawing it by other means.
BOOL FillThenStroke(PdevRecord* p, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* stroke,
                    LINEATTRS* la, BRUSHOBJ* fill, POINTL* org, MIX mix, FLONG options) {
  if (FillPath(p, pso, ppo, pco, fill, org, mix, options) != TRUE) return FALSE;
  return StrokePath(p, pso, ppo, pco, pxo, stroke, org, la, mix) == TRUE ? TRUE : FALSE;
}

}  // namespace

BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                            POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  PdevRecord* p = nullptr;
  BOOL result = FALSE;
  if (!PathBegin(pso, p, result)) return result;
  return StrokePath(p, pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          MIX mix, FLONG flOptions) {
  PdevRecord* p = nullptr;
  BOOL result = FALSE;
  if (!PathBegin(pso, p, result)) return result;
  return FillPath(p, pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                   BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                   POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
  PdevRecord* p = nullptr;
  BOOL result = FALSE;
  if (!PathBegin(pso, p, result)) return result;
  auto both = [&] {
    return FillThenStroke(p, pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                          flOptions);
  };
  if (!pboFill || !pboStroke || pboFill->iSolidColor == 0xFFFFFFFF || pboStroke->iSolidColor == 0xFFFFFFFF)
    return both();
  PenAttrs pen;
  WORD geometric = 0;
  if (!DrawPenFromLineAttrs(p, plineattrs, pboStroke->iSolidColor, pxo, &pen, &geometric)) return FALSE;
  const BOOL fits = DrawPathFits(p, ppo);
  if (!fits && !geometric) return both();
  if (!DrawPenState(p, &pen)) return FALSE;
  RealBrush* brush = nullptr;
  if (!Pattern(p, pso, pboFill, pptlBrushOrg, brush)) return OutOfMemory();
  DrawAttrs a{};
  DrawMixState(p, mixFill, &a, 1);
  WORD mode = brush->kind == 3 ? 2 : a.backMode;
  if (!DrawBackModeState(p, mode) || !DrawRopState(p, DrawRopOfMix2(a.rop2)) || DrawClipState(p, pco) == -1)
    return FALSE;
  a.foreground = brush->foreground;
  a.background = brush->background;
  a.third = pen.color;
  a.thirdFlag = 1;
  a.kind = kDrawStrokeFill;
  a.hostMatched = HostMatched(pboFill);
  DrawSwapBrushRgb(&a);
  if (!DrawColorState(p, &a)) return FALSE;
  BYTE kind = flOptions == FP_WINDINGMODE ? kDrawPathStrokeFillWinding : kDrawPathStrokeFillAlternate;
  if (!fits)
    return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                flOptions);
  return DrawPathRecord(p, ppo, kind) ? TRUE : FALSE;
}
