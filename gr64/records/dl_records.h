// The display-list records: one writer per record kind. Each reserves its
// record in the PDEV's queue, fills every byte (reserved bytes and padding
// are 0) and returns the record, or null when it could not be reserved (the
// caller's hook then fails). Little-endian throughout; every record is a
// multiple of 4 bytes long.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct OutStream;
struct PdevRecord;
struct RealBrush;

enum DlOpcode : BYTE {
  kDlRect = 0x10,
  kDlPathCurves = 0x11,
  kDlPathLines = 0x12,
  kDlClipSpans = 0x13,
  kDlImage = 0x20,
  kDlColor = 0x30,
  kDlRop = 0x31,
  kDlBackMode = 0x32,
  kDlLineStyle = 0x33,
  kDlDashPhase = 0x34,
  kDlLineCap = 0x35,
  kDlLineJoin = 0x36,
  kDlClipReset = 0x37,
  kDlPattern = 0x40,
  kDlFontSelect = 0x50,
  kDlTextPos = 0x51,  // kind 0; kind 1 is a glyph outline
  kDlGlyphString = 0x52,
  kDlGlyphCached = 0x53,
  kDlGlyphDefine = 0x54,
  kDlGlyphRun = 0x55,
  kDlFontDefine = 0x56,
  kDlGlyphUncached = 0x57,
  kDlPageStart = 0x60,
  kDlPageEnd = 0x61,
};

// Rectangle kinds.
inline constexpr BYTE kDlRectFill = 1;
inline constexpr BYTE kDlRectClip = 5;
inline constexpr BYTE kDlRectClipBare = 6;  // also a one-rectangle record

// Colour record flags.
enum : BYTE {
  kDlColorAlways = 0x01,
  kDlColorBackground = 0x08,
  kDlColorThird = 0x10,
  kDlColorText = 0x40,
  kDlColorHostMatched = 0x80,
};

// Image format byte: pixel format in bits 0-3, grey levels, no palette.
enum : DWORD {
  kDlImage1 = 0,
  kDlImage4 = 1,
  kDlImage8 = 2,
  kDlImage24 = 4,
  kDlImageGrey = 0x10,
  kDlImageNoPalette = 0x20,
  kDlImageBlt = 0x80,
  kDlImageHostMatched = 0x800,  // format-word bit: byte 3 0x08
  kDlImageReduced = 0x20000,    // format-word bit: byte 1 0x02
};
inline constexpr DWORD kDlImageHeader = 56;
inline constexpr BYTE kDlImageRasterMode = 0x04;  // added to byte 3 in raster mode

BYTE* DlPutRect(OutStream* s, const RECTL& first, const RECTL& second, BYTE kind);
// `flags` say which colours follow the foreground (kDlColorBackground,
// kDlColorThird) and mark text and host-matched colours; colours are 32-bit
// words whose low three bytes are written lowest first.
BYTE* DlPutColor(OutStream* s, BYTE flags, DWORD foreground, DWORD background, DWORD third);
BYTE* DlPutRop(OutStream* s, BYTE rop3);
BYTE* DlPutBackMode(OutStream* s, BYTE mode);
BYTE* DlPutLineStyle(OutStream* s, SHORT width, DWORD dashMask, BYTE dashScale);
BYTE* DlPutDashPhase(OutStream* s, BYTE phase);
BYTE* DlPutLineCap(OutStream* s, BYTE cap);
BYTE* DlPutLineJoin(OutStream* s, BYTE join, DWORD miterLimit256);
BYTE* DlPutClipReset(OutStream* s);
// The pattern of a realised brush; null for a kind or depth without a layout.
BYTE* DlPutPattern(OutStream* s, const RealBrush& brush);
// The brush origin is not part of the stream: nothing is written.
BOOL DlPutBrushOrigin(OutStream* s, LONG x, LONG y);
BYTE* DlPutPageStart(OutStream* s, LONG width, LONG height, WORD xres, WORD yres);
BYTE* DlPutPageEnd(OutStream* s);

// ---- paths and clip spans

struct DlPathSegment {
  bool curve;
  POINTFIX p[3];  // a line uses p[0]
};
struct DlSubpath {
  POINTFIX start;
  const DlPathSegment* segments;
  DWORD count;
  bool closed;
};
// A path record: 0x11 when `curves`, else 0x12; the drawing kind plus 0x08
// for a closed subpath and 0x10 for more than one; bounds in 28.4 shifted to
// pixels by the caller's rectangle.
BYTE* DlPutPath(OutStream* s, bool curves, BYTE kind, const RECTL& bounds, const DlSubpath* subs,
                DWORD count);
// Data words of a path record: 3 a line, 7 a curve, 3 per subpath after the
// first, 3, and 1 more with more than one subpath.
DWORD DlPathWordCount(const DlSubpath* subs, DWORD count);

inline constexpr DWORD kDlClipSpansPerRecord = 2000;
enum : BYTE {
  kDlSpanFirst = 0x02,
  kDlSpanMore = 0x04,
  kDlSpanLast = 0x08,
  kDlSpanWide = 0x10,
};
// One record of clip spans {y, first x, last x} (16-bit, or 32-bit with
// kDlSpanWide).
BYTE* DlPutClipRects(OutStream* s, BYTE flags, const RECTL& bounds, const LONG* spans, DWORD count);

// ---- images

// An image record: destination (x, y, width, height), the origin of the
// drawn part in the source, the source width in pixels and the rows. Rows are
// `stride` bytes apart from `bits` (the lowest address); a bottom-up bitmap
// shows its last row first. `palette` holds the palette's 32-bit entries
// (2, 16 or 256 by the pixel format), or null.
struct DlImageSource {
  const BYTE* bits;
  LONG stride;
  bool bottomUp;
  const DWORD* palette;
};
BYTE* DlPutImage(OutStream* s, LONG x, LONG y, LONG width, LONG height, LONG srcX, LONG srcY, DWORD srcWidth,
                 DWORD rows, DWORD format, const DlImageSource& src);
// The same, but on monochrome output every image goes grey: a 24-bit image
// becomes 8-bit grey levels (the other bits of its format word kept), a
// palette image keeps its pixels with the grey of each palette colour; print
// methods 5 and 7 and the API-use and core-hook jobs are written unchanged. With `sendNow` the rows go from
// the source to the output without a copy in the queue and the queue is flushed before the call returns; the
// answer then only tells success (the header has left).
BYTE* DlPutImageConverted(PdevRecord* pdev, LONG x, LONG y, LONG width, LONG height, LONG srcX, LONG srcY,
                          DWORD srcWidth, DWORD rows, DWORD format, const DlImageSource& src,
                          bool sendNow = false);
// Bytes of one padded row.
inline DWORD DlRowBytes(DWORD width, DWORD bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// ---- fonts, text and glyphs

struct DlFontSpec {
  BYTE italicSim;
  BYTE boldSim;
  BYTE fontKind;  // 1-5; 2 characters of a resident face, 4 outlines, 5 a download font
  BYTE vertical;
  BYTE optionFlag;
  BYTE charset;
  BYTE pitchAndFamily;
  BYTE secondBold;
  SHORT weight;
  SHORT escapement;
  SHORT sizeA;  // em height
  SHORT sizeB;  // em width
  const char* familyName;
  const char* faceName;
  SHORT valueC;
  SHORT valueD;   // default character
  BYTE textKind;  // 3 glyph indices, 2 characters
};
WORD DlFontFlags(const DlFontSpec& spec);
BYTE* DlPutFontSelect(OutStream* s, const DlFontSpec& spec);
BYTE* DlPutFontDefine(OutStream* s, const DlFontSpec& spec);
BYTE* DlPutTextPos(OutStream* s, const RECTL& cell, LONG x, LONG y, WCHAR ch);
BYTE* DlPutGlyphOutline(OutStream* s, const RECTL& rect, LONG x, LONG y, WCHAR ch, const void* outline,
                        DWORD bytes);
// Advances: one (for every character alike) or one per character.
BYTE* DlPutGlyphString(OutStream* s, const RECTL& background, LONG x, LONG y, const SHORT* advances,
                       DWORD advanceCount, const WCHAR* chars, DWORD count);
struct DlGlyphBitmap {
  LONG left, top;
  DWORD width, height;
  const BYTE* data;  // null: the printer holds the glyph
  DWORD length;
  BYTE packing;  // 2 packed, 0 raw rows
};
BYTE* DlPutGlyph(OutStream* s, BYTE opcode, BYTE flags, const RECTL& rect, LONG x, LONG y, WCHAR ch,
                 const DlGlyphBitmap& bitmap);
BYTE* DlPutGlyphDefine(OutStream* s, BYTE flags, WCHAR ch, const DlGlyphBitmap& bitmap);
struct DlGlyphRunEntry {
  SHORT dx, dy;
  WCHAR ch;
};
BYTE* DlPutGlyphRun(OutStream* s, BYTE flags, const RECTL& background, LONG x, LONG y,
                    const DlGlyphRunEntry* entries, DWORD count);
