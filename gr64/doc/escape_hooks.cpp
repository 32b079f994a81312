// Escapes, colour transforms and the dither colour. The colour transforms and
// the escapes join with the colour-management and job-string builds; until
// then no escape is supported and no transform is made.
#include "gr64/pdev/pdev_record.h"

ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  if (!PdevOfSurface(pso)) return 0;
  return 0;
}

ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG* pul) { return DCR_HALFTONE; }

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW pLogColorSpace,
                                           PVOID pvSourceProfile, ULONG cjSourceProfile, PVOID pvDestProfile,
                                           ULONG cjDestProfile, PVOID pvTargetProfile, ULONG cjTargetProfile,
                                           DWORD dwReserved) {
  if (!PdevOfHandle(dhpdev)) return nullptr;
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE hcmXform) {
  if (!PdevOfHandle(dhpdev)) return FALSE;
  return FALSE;
}
