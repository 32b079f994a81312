// The glyph mode and the device-font queries. The PDEV reports no device
// fonts, so every query about one is refused.
#include "gr64/pdev/pdev_record.h"

ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo) {
  if (!PdevOfHandle(dhpdev)) return FO_HGLYPHS;
  return FO_GLYPHBITS;
}

PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (p && !p->deviceFonts) SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (p && !p->deviceFonts) SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                               ULONG cjSize) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (p && !p->deviceFonts) SetLastError(ERROR_INVALID_PARAMETER);
  return static_cast<LONG>(FD_ERROR);
}

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                    ULONG cGlyphs) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (p && !p->deviceFonts) SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
