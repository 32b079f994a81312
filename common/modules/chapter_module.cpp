#include "common/modules/chapter_module.h"

#include "common/context/feature_modules.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_key.h"

int UcfChapterEventHandler(DriverContext*, DWORD event, void* params, void*) {
  if ((event != kEventStoreWriteKey && event != kEventStoreReadKey) || !params) return 0;
  auto* block = static_cast<StoreKeyEventBlock*>(params);
  const UINT64 id = block->key ? block->key->id : 0;
  block->veto = id >= kUcfChapterKeyFirst && id <= kUcfChapterKeyLast ? 0 : 1;
  return 1;
}
