// What the printer holds of the drawing state on the current page: the last
// raster operation, background mode, pattern, colours, pen and clip written,
// so that a state record is written only when the state changes. Every page
// starts with nothing remembered.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// The driver's realised brush (a solid colour or a 32 x 32 pattern).
struct RealBrush {
  WORD kind;  // 0 solid, 2 one-bit pattern, 3 24-bit pattern
  WORD originX;
  WORD originY;
  DWORD foreground;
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
  DWORD64 recordRef;  // no address is kept: records may be flushed and freed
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
};

struct FontStateMemo {
  BYTE sent;
  DWORD fontId;
  DWORD flags;
};

// Forgets the page's drawing state (at every page start).
void DrawStateForget(PdevRecord* pdev);
// Writes record 0x31 when the raster operation differs from the one in force;
// 1, or 0 when the record could not be reserved.
int DrawRopState(PdevRecord* pdev, BYTE rop3);
// Puts the call's clip in force. This build handles the clip of no clip
// object (and of the trivial clip): record 0x37 when a clip is in force.
// -1 on failure, else 0.
int DrawClipState(PdevRecord* pdev, CLIPOBJ* pco);

DrawClipCache* DrawClipCacheNew(PdevRecord* pdev);
void DrawClipCacheClear(DrawClipCache* cache);
void DrawClipCacheFree(PdevRecord* pdev, DrawClipCache* cache);
