// Services of the graphics engine that a printer driver's rendering library
// calls: surfaces and palettes, the engine's own drawing for what the driver
// leaves to it, the object services that enumerate clips, paths, strings and
// glyphs, and the code-page, resource and clock helpers. On Windows they come
// from the system's graphics library; on the host the layer's software engine
// answers them.
#pragma once

#include "platform/include/win_ddi_records.h"

#if defined(_WIN32)
// C linkage keeps the exported names unmangled, which is how the system library lists them.
#define KELP_ENGAPI extern "C" __declspec(dllimport)
#else
#define KELP_ENGAPI extern "C" __attribute__((visibility("default")))
#endif

// Surfaces and palettes.
KELP_ENGAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Only the handle comes back: the surface needs EngAssociateSurface to tie it to its device and
// hooks before drawing on it can reach the driver, and EngDeleteSurface at the end.
KELP_ENGAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
KELP_ENGAPI BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf);
// flHooks is a union of HOOK_ bits. A drawing call whose bit is left out is done by the engine and
// does not reach the driver's function.
KELP_ENGAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// Turns a handle into the record with the pixel pointers. Each successful lock needs its
// EngUnlockSurface, and the pointer must not be used after that.
KELP_ENGAPI SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf);
KELP_ENGAPI VOID APIENTRY EngUnlockSurface(SURFOBJ* pso);
KELP_ENGAPI BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);
KELP_ENGAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf);
KELP_ENGAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                               FLONG flGreen, FLONG flBlue);
KELP_ENGAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

// The engine's drawing.
KELP_ENGAPI BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                    XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                                    BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
KELP_ENGAPI BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                        XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg,
                                        RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
// Takes the brush and raster operation that EngStretchBlt has no parameters for, so a stretch that
// combines source, brush and target has to come here.
KELP_ENGAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                           XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg,
                                           RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode,
                                           BRUSHOBJ* pbo, DWORD rop4);
KELP_ENGAPI BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                      RECTL* prclDest, POINTL* pptlSrc);
KELP_ENGAPI BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                        BRUSHOBJ* pbo, POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
KELP_ENGAPI BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo,
                                      POINTL* pptlBrushOrg, MIX mix, FLONG flOptions);
KELP_ENGAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                               BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                               POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
KELP_ENGAPI BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco,
                                     RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
                                     BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
// Also releases the path that CLIPOBJ_ppoGetPath returns, which belongs to the driver that asked
// for it.
KELP_ENGAPI VOID APIENTRY EngDeletePath(PATHOBJ* ppo);

// Object services.
KELP_ENGAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// Returns the driver's realisation of the brush. When there is none yet the engine runs
// DrvRealizeBrush, which gets its memory from BRUSHOBJ_pvAllocRbrush, so the result can be null if
// that fails.
KELP_ENGAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
KELP_ENGAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);
KELP_ENGAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection,
                                              ULONG cLimit);
// cj is the buffer size in bytes, not a rectangle count, and the buffer is filled as an ENUMRECTS.
// TRUE means more rectangles remain; the batch that arrives with FALSE still has to be used.
KELP_ENGAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
KELP_ENGAPI PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco);
KELP_ENGAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Call PATHOBJ_vEnumStart first. As with the clip enumeration, the last batch of points comes
// together with FALSE, so test the result after handling the data.
KELP_ENGAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
KELP_ENGAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx);
KELP_ENGAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
// iMode is one of the XF_ values and also decides whether the untyped buffers hold POINTL or
// POINTFIX; a buffer of the wrong kind is off by a factor of 16.
KELP_ENGAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn,
                                               PVOID pvOut);
KELP_ENGAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
KELP_ENGAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
KELP_ENGAPI IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo);
KELP_ENGAPI XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// iMode chooses what each returned GLYPHDATA points at: FO_GLYPHBITS makes gdf.pgb the valid
// member, FO_PATHOBJ makes it gdf.ppo.
KELP_ENGAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg,
                                              PVOID* ppvGlyph);
KELP_ENGAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ* pstro);
// TRUE announces another batch, not that this one holds glyphs. TextForEachGlyph therefore handles
// the batch first and tests the result at the foot of its loop.
KELP_ENGAPI BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);

// Code pages, resources and the clock.
KELP_ENGAPI VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
// Both lengths are in bytes, also on the Unicode side: four characters are passed as 8. No
// terminator is added, so the caller ends the text from the returned byte count.
KELP_ENGAPI VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                                 PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                                 ULONG BytesInUnicodeString);
KELP_ENGAPI VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                                 PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                                 ULONG BytesInMultiByteString);
KELP_ENGAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);
KELP_ENGAPI VOID APIENTRY EngQueryLocalTime(PENG_TIME_FIELDS ptf);
