// What the printer holds of the drawing state on the current page: the last
// raster operation, background mode, pattern, colours, pen and clip written,
// so that a state record is written only when the state changes. Every page
// starts with nothing remembered. The drawing and text hooks build their
// state with these operations before they write their drawing record.
#pragma once

#include "platform/win32.h"

struct PdevRecord;
struct OutStream;

// The driver's realised brush (a solid colour or a 32 x 32 pattern). A
// realised pattern brush is one block: this header, then the pattern bits
// (`bits` points at them).
struct RealBrush {
  WORD kind;  // 0 solid, 2 one-bit pattern, 3 24-bit pattern
  WORD originX;
  WORD originY;
  DWORD foreground;  // GDI colour words 0x00RRGGBB (the device palette is BGR)
  DWORD background;
  WORD bitsPerPixel;
  WORD patternSize;
  DWORD hostMatched;
  BYTE* bits;
};

// The one-entry memory of the clip in force on the printer.
struct DrawClipCache {
  DWORD valid;
  DWORD clipId;
  DWORD64 recordRef;  // the serial of the record that set the clip; no address is kept
  DWORD kind;         // 0 no clip, 1 rectangle, 3 path
  RECTL rect;
};

struct DrawStateMemo {
  BYTE rop3;
  BYTE ropSent;
  WORD backMode;
  BYTE backModeSent;
  WORD patternKind;
  WORD patternOriginX;
  WORD patternOriginY;
  BYTE patternSent;
  // Colours: background mode, third-colour flag, background, foreground,
  // third colour, drawing kind and host-matched flag.
  WORD colorBackMode;
  WORD colorThirdFlag;
  DWORD colorBackground;
  DWORD colorForeground;
  DWORD colorThird;
  WORD colorKind;
  DWORD colorHostMatched;
  BYTE colorSent;
  // Pen.
  WORD penWidth;
  DWORD penDashMask;
  WORD penDashScale;
  WORD penDashPhase;
  WORD penCap;
  WORD penJoin;
  LONG penMiterLimit;
  BYTE penSent;
  RealBrush solidBrush;  // the built-in brush of every solid colour
  DWORD resolution;
  DWORD pathLimit;  // option 458: the 5,000-segment path limit
  DWORD64 clipSerial;
};

struct FontStateMemo {
  BYTE sent;
  DWORD fontId;
  DWORD flags;
};

// Drawing kinds of the colour state.
enum : WORD {
  kDrawFill = 0,
  kDrawStroke = 1,
  kDrawText = 2,
  kDrawStrokeFill = 3,
  kDrawImage = 4,
};

// The colour and mode state of one drawing call.
struct DrawAttrs {
  WORD rop2;
  WORD backMode;  // 1 transparent, 2 opaque
  DWORD background;
  DWORD foreground;
  DWORD third;
  WORD thirdFlag;
  WORD kind;
  DWORD hostMatched;
};

// The pen of one stroke.
struct PenAttrs {
  WORD dashScale;
  WORD join;  // 0 round, 1 bevel, 2 miter
  WORD cap;   // 0 round, 1 butt, 2 square
  WORD width;
  WORD dashPhase;
  LONG miterLimit;  // times 256
  DWORD dashMask;   // one bit per 1/32 of the pattern, 1 = ink
  DWORD color;
};

// The common start of a drawing hook: a PDEV that is not one is refused, the
// no-output option answers TRUE with nothing written, a PDEV whose output
// failed answers FALSE.
enum class DrawStart { Refuse, Done, Draw };
DrawStart DrawBegin(PdevRecord* pdev);

// Forgets the page's drawing state (at every page start).
void DrawStateForget(PdevRecord* pdev);

BYTE DrawRopOfMix(DWORD rop2);
BYTE DrawRopOfMix2(DWORD rop2);
// The MIX of a ROP4: foreground ROP2 in the low byte, background in the high.
WORD DrawMixOfRop4(DWORD rop4);
BYTE SurfRop3OfRop4(DWORD code);
int DrawMixState(PdevRecord* pdev, MIX mix, DrawAttrs* attrs, int withThird);
DWORD DrawSwapRgb(DWORD colour);
void DrawSwapBrushRgb(DrawAttrs* attrs);
// The realised brush of a call, or null: the PDEV's built-in brush for a
// solid colour, the driver's realisation for a pattern.
RealBrush* DrawBrushOf(PdevRecord* pdev, SURFOBJ* surface, BRUSHOBJ* pbo, POINTL* origin);

// State writers: 1 when the state is in force, 0 when its record could not be
// reserved (the remembered value is then left as it was).
int DrawRopState(PdevRecord* pdev, BYTE rop3);
int DrawBackModeState(PdevRecord* pdev, WORD mode);
int DrawPatternState(PdevRecord* pdev, const RealBrush* brush);
int DrawColorState(PdevRecord* pdev, const DrawAttrs* attrs);
int DrawPenState(PdevRecord* pdev, const PenAttrs* pen);

// Fills a pen from the line attributes; 1, or 0 when the line cannot be
// expressed (a geometric line the engine must draw). `geometric` (optional)
// receives 1 for a geometric line.
int DrawPenFromLineAttrs(PdevRecord* pdev, const LINEATTRS* la, DWORD colour, XFORMOBJ* xform, PenAttrs* pen,
                         WORD* geometric);
// The transform's scale times 256; -1 for no scaling, 0 for one a pen
// cannot follow.
LONG DrawPenWidthOf(XFORMOBJ* xform);

// Puts the call's clip in force: 0 when no clip is in force, 1 when a clip
// record is, -1 on failure (a missing clip path, a record not reserved).
int DrawClipState(PdevRecord* pdev, CLIPOBJ* pco);

DrawClipCache* DrawClipCacheNew(PdevRecord* pdev);
void DrawClipCacheClear(DrawClipCache* cache);
BOOL DrawClipCacheFind(const DrawClipCache* cache, DWORD id, DWORD kind, const RECTL* rect);
void DrawClipCacheSet(DrawClipCache* cache, DWORD id, DWORD64 record, DWORD kind, const RECTL* rect);
void DrawClipCacheFree(PdevRecord* pdev, DrawClipCache* cache);
BYTE* DrawClipRectRecord(PdevRecord* pdev, const RECTL& rect);
// A complex clip as scan-line spans (records 0x13) bounded by `target`; the
// last record, or null (nothing to write, or a record not reserved).
BYTE* DrawClipRects(PdevRecord* pdev, CLIPOBJ* pco, const RECTL& target);
