// The glyphs the printer holds for the current page: 1,024 buckets of
// entries {font id, generation, character, text kind}. The cache is emptied
// at the end of every page (the generation moves on).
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

// Frees every entry and starts a new generation.
void GlyphCacheReset(PdevRecord* pdev);
