// GDI's paths as path records of the display list (0x11 with Bezier curves,
// 0x12 with lines only): for strokes, fills, clip paths and the outlines of
// glyphs sent as outlines.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// Path kinds (bits 0-2 of the record's flags).
enum : BYTE {
  kDrawPathStroke = 0,
  kDrawPathFillAlternate = 1,
  kDrawPathFillWinding = 2,
  kDrawPathStrokeFillAlternate = 3,
  kDrawPathStrokeFillWinding = 4,
  kDrawPathClip = 5,
};

// False when the path limit is on and the path has more than 5,000 curves.
BOOL DrawPathFits(PdevRecord* pdev, PATHOBJ* ppo);
// The path as one record (a stroke of several subpaths with a closed one is
// written one record per subpath); the last record, or null when the path
// could not be written (its bytes are given back to the queue).
BYTE* DrawPathRecord(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind);
// The path as one record whatever its subpaths (clip paths).
BYTE* DrawPathRecordWhole(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind);
BYTE* DrawPathRecordPerSubpath(PdevRecord* pdev, PATHOBJ* ppo, BYTE kind);

// Glyph outlines: a pool buffer of 16 + 40 x count bytes (null when the
// count is out of range or no memory), and the outline of a glyph path in
// it: the data word count, then the subpath blocks, every coordinate moved by
// the offsets. The byte length rounded up to 4, or 0 when the path cannot be
// expressed or does not fit the buffer; `closed` becomes 1 when a subpath is
// closed.
BYTE* TextOutlineBuffer(PdevRecord* pdev, ULONG curves, DWORD* size);
DWORD TextOutlinePoints(PdevRecord* pdev, PATHOBJ* ppo, DWORD* closed, BYTE* buffer, DWORD size, LONG dx,
                        LONG dy);
