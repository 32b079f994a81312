#include "gr64/text/text_state.h"

#include "gr64/pdev/pdev_record.h"
#include "gr64/records/dl_records.h"

namespace {

// ROP3 of a ROP2 (1-16): the operations on pattern and destination only.
BYTE RopOfMix(MIX mix) {
  static const BYTE kRop3[17] = {0,    0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  const BYTE r2 = static_cast<BYTE>(mix & 0xFF);
  return r2 >= 1 && r2 <= 16 ? kRop3[r2] : 0xF0;
}

DWORD SwapRgb(DWORD c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

BOOL TextBrushState(PdevRecord* pdev, SURFOBJ*, BRUSHOBJ* brush, POINTL*, MIX mix) {
  WORD backMode = 1;
  DWORD fg = 0, bg = 0xFFFFFF;
  if (brush && brush->iSolidColor != 0xFFFFFFFF) {
    fg = brush->iSolidColor;
  } else if (brush) {
    backMode = 2;
    fg = bg = 0xFFFFFF;
  }
  fg = SwapRgb(fg);
  bg = SwapRgb(bg);
  DrawStateMemo& m = pdev->drawState;
  if (!m.colorSent || m.colorKind != 2 || m.colorBackMode != backMode || m.colorForeground != fg ||
      (backMode == 2 && m.colorBackground != bg)) {
    BYTE flags = kDlColorAlways | kDlColorText | (backMode == 2 ? kDlColorBackground : 0);
    if (!DlPutColor(&pdev->out, flags, fg, bg, 0)) return FALSE;
    m.colorSent = 1;
    m.colorKind = 2;
    m.colorBackMode = backMode;
    m.colorForeground = fg;
    m.colorBackground = bg;
    m.colorThirdFlag = 0;
  }
  if (!m.backModeSent || m.backMode != backMode) {
    if (!DlPutBackMode(&pdev->out, static_cast<BYTE>(backMode))) return FALSE;
    m.backModeSent = 1;
    m.backMode = backMode;
  }
  return DrawRopState(pdev, RopOfMix(mix)) ? TRUE : FALSE;
}
