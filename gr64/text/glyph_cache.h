// The glyphs the printer holds for the current page: 1,024 buckets of
// entries {font id, generation, character, text kind}. The cache is emptied
// at the end of every page and whenever a glyph cannot be kept; each emptying
// moves the generation on, so no entry of an older one can match.
#pragma once

#include "platform/win32.h"

struct PdevRecord;

struct GlyphCacheEntry {
  DWORD fontId;
  WORD generation;
  WCHAR ch;
  GlyphCacheEntry* next;
  BYTE textKind;
};

inline constexpr DWORD kGlyphCacheBuckets = 1024;

// The bucket of a glyph: (font id + generation + character) & 0x3FF.
DWORD GlyphCacheHash(PdevRecord* pdev, DWORD fontId, WORD generation, WCHAR ch);
// Appends an entry to the bucket's chain; null for a bucket out of range or
// without memory.
GlyphCacheEntry* GlyphCacheAdd(PdevRecord* pdev, DWORD bucket, DWORD fontId, WORD generation, WCHAR ch,
                               BYTE textKind);
// Whether the bucket holds an entry equal in all four values.
bool GlyphCacheFind(PdevRecord* pdev, DWORD bucket, DWORD fontId, WORD generation, WCHAR ch, BYTE textKind);
// Frees every entry, empties every bucket and starts a new generation.
BOOL GlyphCacheReset(PdevRecord* pdev);
