// Block transfers and images: the driver's temporary bitmaps and the image
// writers of the blit hooks and of the band walk.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// Bytes of a row of a bitmap of the format (0 for a width out of range).
ULONG SurfStride(ULONG format, LONG width);
// A locked top-down bitmap of the driver, associated with the device, every
// byte zero; null when it cannot be made. Released with SurfTempRelease.
SURFOBJ* SurfTempBitmap(PdevRecord* pdev, HSURF* handle, LONG width, LONG height, ULONG format);
void SurfTempRelease(SURFOBJ* so, HSURF handle);

// A transfer of a source bitmap into `target` of the surface `dst`, clipped
// by `pco`: a bitmap of another size or format goes through a temporary
// bitmap of the part of the target the surface and the clip show.
BOOL DrawBltImage(PdevRecord* pdev, SURFOBJ* dst, CLIPOBJ* pco, XLATEOBJ* pxlo, SURFOBJ* src,
                  POINTL* brushOrg, RECTL* target, POINTL* srcPoint, SURFOBJ* mask, POINTL* maskPoint,
                  ROP4 rop4);
// A stretch of a source rectangle into `dest` of `dst`, clipped by `pco`:
// nothing when the surface and the clip show none of `dest`; a reduction
// drawn by the driver holds only the part of `dest` that shows.
BOOL DrawStretchImage(PdevRecord* pdev, SURFOBJ* dst, CLIPOBJ* pco, XLATEOBJ* pxlo, SURFOBJ* src,
                      COLORADJUSTMENT* pca, POINTL* htOrg, RECTL* dest, RECTL* srcRect, SURFOBJ* mask,
                      POINTL* maskPoint, ROP4 rop4);
BOOL DrawCopyImage(PdevRecord* pdev, XLATEOBJ* pxlo, SURFOBJ* src, POINTL* srcPoint, RECTL* dest);

// 8 x 8 two-colour 24-bit patterns (brush realisation) and the resampling of
// patterns of other sizes to 32 x 32 pixels.
BOOL DrawPatternTwoColors(const BYTE* bits, ULONG format, DWORD colors[2]);
BOOL DrawResamplePattern(PdevRecord* pdev, SURFOBJ* pattern, XLATEOBJ* pxlo, BYTE* out);
