#include "gr64/draw/draw_state.h"

#include <cstring>

#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/records/dl_records.h"

void DrawStateForget(PdevRecord* pdev) {
  DrawStateMemo& m = pdev->drawState;
  m.ropSent = 0;
  m.backModeSent = 0;
  m.patternSent = 0;
  m.colorSent = 0;
  m.penSent = 0;
  pdev->fontState.sent = 0;
  DrawClipCacheClear(pdev->clipCache);
}

int DrawRopState(PdevRecord* pdev, BYTE rop3) {
  DrawStateMemo& m = pdev->drawState;
  if (m.ropSent && m.rop3 == rop3) return 1;
  if (!DlPutRop(&pdev->out, rop3)) return 0;
  m.rop3 = rop3;
  m.ropSent = 1;
  return 1;
}

int DrawClipState(PdevRecord* pdev, CLIPOBJ* pco) {
  if (pco && pco->iDComplexity != DC_TRIVIAL) return -1;
  DrawClipCache* cache = pdev->clipCache;
  if (!cache || !cache->valid || cache->kind == 0) return 0;
  if (!DlPutClipReset(&pdev->out)) return -1;
  cache->kind = 0;
  return 0;
}

DrawClipCache* DrawClipCacheNew(PdevRecord* pdev) {
  auto* cache = static_cast<DrawClipCache*>(PoolAlloc(pdev->pool, sizeof(DrawClipCache)));
  if (cache) DrawClipCacheClear(cache);
  return cache;
}

void DrawClipCacheClear(DrawClipCache* cache) {
  if (cache) std::memset(cache, 0, sizeof *cache);
}

void DrawClipCacheFree(PdevRecord* pdev, DrawClipCache* cache) {
  if (cache) PoolFree(pdev->pool, cache);
}
