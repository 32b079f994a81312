/*
 * Records glyphs in hash chains of pool entries kept in the PDEV. Callers pass the bucket from
 * GlyphCacheHash to GlyphCacheFind and, on a miss, to GlyphCacheAdd, which does not look for
 * duplicates. GlyphCacheReset changes the generation, so a bucket computed earlier must be
 * computed again.
 */
#include "gr64/text/glyph_cache.h"

#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"

static_assert(kGlyphCacheBuckets == kGlyphBuckets, "bucket count");

// Font 5, generation 2 and character 65 give bucket 72. Sums from 1,024 on wrap, so different
// glyphs can share a bucket.
DWORD GlyphCacheHash(PdevRecord*, DWORD fontId, WORD generation, WCHAR ch) {
  return (fontId + static_cast<DWORD>(generation) + static_cast<DWORD>(static_cast<WORD>(ch))) & 0x3FF;
}

GlyphCacheEntry* GlyphCacheAdd(PdevRecord* pdev, DWORD bucket, DWORD fontId, WORD generation, WCHAR ch,
                               BYTE textKind) {
  if (bucket >= kGlyphCacheBuckets) return nullptr;
  auto* e = static_cast<GlyphCacheEntry*>(PoolAlloc(pdev->pool, sizeof(GlyphCacheEntry)));
  if (!e) return nullptr;
  *e = GlyphCacheEntry{fontId, generation, ch, nullptr, textKind};
  GlyphCacheEntry** at = &pdev->glyphBuckets[bucket];
  while (*at) at = &(*at)->next;
  *at = e;
  return e;
}

bool GlyphCacheFind(PdevRecord* pdev, DWORD bucket, DWORD fontId, WORD generation, WCHAR ch, BYTE textKind) {
  if (bucket >= kGlyphCacheBuckets) return false;
  for (const GlyphCacheEntry* e = pdev->glyphBuckets[bucket]; e; e = e->next)
    if (e->fontId == fontId && e->generation == generation && e->ch == ch && e->textKind == textKind)
      return true;
  return false;
}

BOOL GlyphCacheReset(PdevRecord* pdev) {
  for (GlyphCacheEntry*& head : pdev->glyphBuckets) {
    GlyphCacheEntry* e = head;
    head = nullptr;
    while (e) {
      GlyphCacheEntry* next = e->next;
      PoolFree(pdev->pool, e);
      e = next;
    }
  }
  ++pdev->glyphGeneration;
  return TRUE;
}
