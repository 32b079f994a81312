// Host-side control of the layer's graphics engine: what the program that
// plays the graphics device interface (the print harness, tests) needs to make
// the engine objects a printer driver receives, and to look at what the driver
// made. Not part of win32.h and never included by product code.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

#define KELP_GDI_API __attribute__((visibility("default")))

namespace kelp::gdi {

// ---- devices and surfaces

// The engine's record of a loaded printer driver: its hook table (copied).
KELP_GDI_API HDEV CreateDevice(const DRVENABLEDATA& driver);
// What the driver answered when its PDEV was enabled: the device palette and
// capabilities the engine draws with.
KELP_GDI_API void SetDevicePdev(HDEV hdev, DHPDEV dhpdev, const GDIINFO& gdi, const DEVINFO& dev);
KELP_GDI_API void DeleteDevice(HDEV hdev);
// The driver function of a hook index, or null.
KELP_GDI_API PFN DeviceFunction(HDEV hdev, ULONG index);

struct SurfaceInfo {
  bool valid = false;
  bool device = false;   // made by EngCreateDeviceSurface
  bool banding = false;  // marked by EngMarkBandingSurface
  FLONG hooks = 0;       // given to EngAssociateSurface
  HDEV hdev = nullptr;
  ULONG format = 0;
  SIZEL size{};
};
KELP_GDI_API SurfaceInfo DescribeSurface(HSURF hsurf);
// A bitmap made with BMF_NOZEROINIT holds this byte in every pixel until it
// is drawn on: the system's engine leaves such memory as it found it, so a
// driver that sends pixels it never wrote sends whatever was there; the
// layer makes them show.
inline constexpr BYTE kUnwrittenBitmapByte = 0xCD;

// Surfaces and palettes that exist now (a test checks that a driver left none).
KELP_GDI_API size_t LiveSurfaces();
KELP_GDI_API size_t LivePalettes();

struct PaletteInfo {
  bool valid = false;
  ULONG mode = 0;
  std::vector<ULONG> colors;
};
KELP_GDI_API PaletteInfo DescribePalette(HPALETTE hpal);

// The device colour of an RGB colour (0x00BBGGRR, as an application gives it)
// on the device's palette.
KELP_GDI_API ULONG DeviceColor(HDEV hdev, ULONG rgb);

// Colour profiles and transforms of the colour-management service that are
// open now (a test checks that a driver made and deleted them in pairs).
KELP_GDI_API size_t LiveColorProfiles();
KELP_GDI_API size_t LiveColorTransforms();

// A device context of a printer for the program that plays the graphics
// engine: ExtEscape on it reaches the device's DrvEscape with `pso`.
// DeletePrinterDC forgets it.
KELP_GDI_API HDC CreatePrinterDC(HDEV hdev, SURFOBJ* pso);
KELP_GDI_API void DeletePrinterDC(HDC hdc);

// ---- objects of one call (each Create has its Delete)

// A clip: no rectangles is the trivial clip of `bounds`; one rectangle a
// rectangle clip; more a complex region (the rectangles need not be disjoint).
KELP_GDI_API CLIPOBJ* CreateClip(const RECTL& bounds, const std::vector<RECTL>& rects);
KELP_GDI_API void DeleteClip(CLIPOBJ* pco);

// A path built point by point in 28.4 fixed point; EngDeletePath frees it.
KELP_GDI_API PATHOBJ* CreatePath();
KELP_GDI_API void PathMoveTo(PATHOBJ* ppo, POINTFIX p);
KELP_GDI_API void PathLineTo(PATHOBJ* ppo, POINTFIX p);
KELP_GDI_API void PathBezierTo(PATHOBJ* ppo, POINTFIX c1, POINTFIX c2, POINTFIX p);
KELP_GDI_API void PathClose(PATHOBJ* ppo);
// Marks the path as an ellipse (PO_ELLIPSE).
KELP_GDI_API void PathMarkEllipse(PATHOBJ* ppo);
// The outline of a stroke of the path with the line attributes, as a new
// path of closed polygons to fill by the winding rule: what the engine does
// with a line a driver refused to stroke. Null for a path it did not make.
KELP_GDI_API PATHOBJ* WidenPath(PATHOBJ* ppo, SURFOBJ* pso, XFORMOBJ* pxo, LINEATTRS* plineattrs);

// Brushes on a target surface. A solid brush carries the device colour of its
// RGB colour; pattern and hatch brushes are realised through the driver's
// DrvRealizeBrush when the driver asks for the realisation.
KELP_GDI_API BRUSHOBJ* CreateSolidBrush(HDEV hdev, SURFOBJ* target, ULONG rgb);
KELP_GDI_API BRUSHOBJ* CreateHatchBrush(HDEV hdev, SURFOBJ* target, ULONG hatch, ULONG foreRgb,
                                        ULONG backRgb);
// The pattern is a bitmap surface; its colours are translated by `xlate`.
KELP_GDI_API BRUSHOBJ* CreatePatternBrush(HDEV hdev, SURFOBJ* target, HSURF pattern, XLATEOBJ* xlate);
KELP_GDI_API void DeleteBrush(BRUSHOBJ* pbo);

// Colour translation from a source bitmap to the device: `palette` holds the
// source's RGB entries for 1, 4 and 8 bits per pixel (empty for the direct
// formats, whose pixels are RGB).
KELP_GDI_API XLATEOBJ* CreateXlate(HDEV hdev, ULONG sourceFormat, const std::vector<ULONG>& palette);
KELP_GDI_API void DeleteXlate(XLATEOBJ* pxlo);

KELP_GDI_API XFORMOBJ* CreateXform(const XFORML& m);
KELP_GDI_API void DeleteXform(XFORMOBJ* pxo);

// A realised font of the engine's built-in stroke faces: any face name is
// accepted and drawn with the same strokes.
struct FontSpec {
  std::u16string face = u"Sans";
  LONG height = 0;    // em height in device pixels
  LONG weight = 400;  // 700 and above draw bold strokes
  bool italic = false;
  LONG escapement = 0;  // tenths of a degree, counter-clockwise
  BYTE charset = 0;
  BYTE pitchAndFamily = 0x22;
  ULONG dpi = 600;
};
KELP_GDI_API FONTOBJ* CreateFont(const FontSpec& spec);
KELP_GDI_API void DeleteFont(FONTOBJ* pfo);
// Advance of a character along the baseline, in device pixels.
KELP_GDI_API double FontAdvance(FONTOBJ* pfo, char16_t c);

// A string of glyphs: one glyph per character at the given positions
// (device pixels); `background` is the string's background rectangle.
KELP_GDI_API STROBJ* CreateString(FONTOBJ* pfo, const std::u16string& text,
                                  const std::vector<POINTL>& positions, const RECTL& background, FLONG accel);
KELP_GDI_API void DeleteString(STROBJ* pstro);

// ---- the built-in stroke font (shared with the host's renderers)

// Glyph outlines as strokes in font units: the baseline is y = 0, y grows
// upward, capitals are 10 units high, an em is 16 units.
struct StrokeGlyph {
  double advance = 8;
  std::vector<std::vector<std::pair<double, double>>> strokes;
};
inline constexpr double kStrokeFontEm = 16.0;
inline constexpr double kStrokeFontAscent = 12.0;
inline constexpr double kStrokeFontDescent = 4.0;
// The glyph of a character (a box for characters the font lacks).
KELP_GDI_API const StrokeGlyph& StrokeFontGlyph(char16_t c);
// Stroke width in font units for a weight.
KELP_GDI_API double StrokeFontWeight(LONG weight);

}  // namespace kelp::gdi
