#include "gr64/text/glyph_cache.h"

#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"

void GlyphCacheReset(PdevRecord* pdev) {
  for (GlyphCacheEntry*& head : pdev->glyphBuckets) {
    GlyphCacheEntry* e = head;
    while (e) {
      GlyphCacheEntry* next = e->next;
      PoolFree(pdev->pool, e);
      e = next;
    }
    head = nullptr;
  }
  ++pdev->glyphGeneration;
}
