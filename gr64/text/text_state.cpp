/*
 * Gathers a text call's brush and mix into one attribute set, then applies colours, background
 * mode and raster operation in that order, stopping at the first that fails.
 */
#include "gr64/text/text_state.h"

#include "gr64/draw/draw_state.h"
#include "gr64/pdev/pdev_record.h"

BOOL TextBrushState(PdevRecord* pdev, SURFOBJ* pso, BRUSHOBJ* brush, POINTL* origin, MIX mix,
                    bool withPattern) {
  DrawAttrs attrs{};
  DrawMixState(pdev, mix, &attrs, 0);
  RealBrush* real = DrawBrushOf(pdev, pso, brush, origin);
  if (withPattern && real && !DrawPatternState(pdev, real)) return FALSE;
  // The engine marks a brush without one solid colour with 0xFFFFFFFF. Its two colours then come
  // from the realised brush, while a null brush takes the other branch and gives foreground 0.
  if (brush && brush->iSolidColor == 0xFFFFFFFF) {
    attrs.backMode = 2;
    attrs.foreground = real ? real->foreground : 0xFFFFFF;
    attrs.background = real ? real->background : 0xFFFFFF;
  } else {
    attrs.backMode = 1;
    attrs.foreground = brush ? brush->iSolidColor : 0;
    attrs.background = 0xFFFFFF;
  }
  attrs.third = 0;
  attrs.thirdFlag = 0;
  attrs.kind = 2;
  attrs.hostMatched = real ? real->hostMatched : 0;
  DrawSwapBrushRgb(&attrs);
  return DrawColorState(pdev, &attrs) && DrawBackModeState(pdev, attrs.backMode) &&
                 DrawRopState(pdev, DrawRopOfMix(attrs.rop2))
             ? TRUE
             : FALSE;
}
