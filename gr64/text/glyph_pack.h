// Packing of one-bit glyph bitmaps for the glyph records: tokens that skip
// runs of zero bytes and repeat runs of one byte; the zeros after the last
// token are left out.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// Packs `length` bytes into at most `capacity` bytes. Returns the bytes
// written, or -1 when the packed form does not fit.
int DlPackGlyph(const BYTE* input, DWORD length, BYTE* output, DWORD capacity);
// Packs rows x rowBytes bytes of a glyph bitmap. Returns the packed length,
// or 0 when it did not fit or produced nothing (the caller then sends the raw
// rows).
DWORD GlyphPackBitmap(PdevRecord* pdev, const BYTE* bitmap, BYTE* output, DWORD capacity, DWORD rows,
                      DWORD rowBytes);
