// The PDEV's table of device fonts: the printer's resident fonts as GDI sees
// them (metrics, glyph sets and widths). The shipped settings report no
// device fonts, so the table stays empty and every query is refused.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

inline constexpr DWORD kDeviceFontsMax = 4;
inline constexpr DWORD kGlyphSetSlots = 6;
inline constexpr int kFontResourceType = 258;
inline constexpr int kGlyphSetResourceType = 260;

struct DeviceFont {
  DWORD glyphSetType;  // 0, 1: glyph set 2; 2, 3: glyph set 3; others none
  BYTE* data;          // size, offset of the IFIMETRICS, ...; a pool block
  DWORD size;
};

struct DeviceFontTable {
  DWORD count;  // at most kDeviceFontsMax
  HMODULE module;
  FD_GLYPHSET* sets[kGlyphSetSlots];
  DeviceFont fonts[kDeviceFontsMax];
};

// The font data of entry `index` (from 1), or null.
DeviceFont* TextFontTableItem(DeviceFontTable* table, ULONG index);
// The metrics of a font's data, when they lie inside it.
IFIMETRICS* TextFontMetrics(const DeviceFont* font);
// The glyph set of a font, loaded on first use; null when it has none.
FD_GLYPHSET* TextGlyphSetOfFont(PdevRecord* pdev, DeviceFontTable* table, ULONG index);
// A pool copy of a glyph-set resource with every run's handle array set.
FD_GLYPHSET* TextLoadGlyphSet(PdevRecord* pdev, HMODULE module, int id);
// The same from a glyph-set image; null when the image is shorter than its
// runs and handles say.
FD_GLYPHSET* TextGlyphSetFromImage(PdevRecord* pdev, const void* image, ULONG size);
// Advance of a glyph in font units: the average width for single-byte and
// half-width handles, else the largest increment.
LONG TextGlyphWidth(const IFIMETRICS* ifi, HGLYPH hg);
// Frees each distinct glyph set once, the fonts' data and the table.
void TextFreeFontTable(PdevRecord* pdev, DeviceFontTable* table);
