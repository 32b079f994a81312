/*
 * Answers the module's events and actions. Tray events go to TrayEvent, which tests attribute bits
 * and sets the default-tray options; the two store events are decided by the key's numeric id;
 * other events pass on to UcfChapterListEvent. A tray question gives its yes or no as the return
 * value, while a store event returns 1 and leaves its verdict in the block's veto.
 */
#include "common/modules/chapter_module.h"

#include <cstdint>

#include "common/context/feature_modules.h"
#include "common/lookup/device_answer_maps.h"
#include "common/modules/chapter_list.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"

namespace {

// One index serves this table, kChapterDefTrays and the shift of kChapterFeatureBit, so their
// order must agree.
constexpr DWORD kChapterBits[3] = {0x20, 0x40, 0x80};
constexpr WORD kChapterDefTrays[3] = {opt::kdmChapterDefTray1, opt::kdmChapterDefTray2,
                                      opt::kdmChapterDefTray3};
constexpr BYTE kChapterFeatureBit = 0x4;  // bits 2-4 for trays 1-3
constexpr uint32_t kFirstTrayCode = 3;

int TrayEvent(DriverContext* ctx, DWORD event, void* params) {
  // Tested ahead of the null check because the reset uses no block.
  if (event == kEventResetChapterTrays) {
    for (WORD key : kChapterDefTrays) OptSetRaw(ctx, key, BidiMapTrayCode(kFirstTrayCode));
    return 1;
  }
  if (!params) return 0;
  if (event == kEventTrayQuestion) {
    const auto* q = UcfEventParams<kEventTrayQuestion>(params);
    if (q->question == 0)
      return (q->attributes & (kChapterBits[0] | kChapterBits[1] | kChapterBits[2])) ? 1 : 0;
    // The limit of 3 is tested first to keep the index inside the table; question 2 tests 0x40.
    return q->question <= 3 && (q->attributes & kChapterBits[q->question - 1]) ? 1 : 0;
  }
  // A tray that is the separator of several chapter kinds becomes the
  // default tray of the first of them only.
  const auto* f = UcfEventParams<kEventTrayFeature>(params);
  for (int k = 0; k < 3; ++k) {
    if (!(f->attributes & kChapterBits[k])) continue;
    OptSetRaw(ctx, kChapterDefTrays[k], f->bin);
    // Attributes 0xC0 stop at k = 1: the bin goes to kdmChapterDefTray2 and the feature gains 0x8.
    if (f->feature) *f->feature |= static_cast<BYTE>(kChapterFeatureBit << k);
    break;
  }
  return 1;
}

}  // namespace

int UcfChapterEventHandler(DriverContext* ctx, DWORD event, void* params, void*) {
  if (event == kEventTrayQuestion || event == kEventTrayFeature || event == kEventResetChapterTrays)
    return TrayEvent(ctx, event, params);
  if (event != kEventStoreWriteKey && event != kEventStoreReadKey)
    return UcfChapterListEvent(ctx, event, params);
  if (!params) return 0;
  auto* block = UcfEventParams<kEventStoreWriteKey, kEventStoreReadKey>(params);
  // A block without a key counts as id 0, which lies below 996 and is vetoed.
  const UINT64 id = block->key ? block->key->id : 0;
  block->veto = id >= kUcfChapterKeyFirst && id <= kUcfChapterKeyLast ? 0 : 1;
  return 1;
}

int UcfChapterActionHandler(DriverContext* ctx, WORD action, void*) {
  constexpr WORD kFirst = 303;
  constexpr WORD kMedia[] = {opt::kdmCoverMediaType, opt::kdmBackCoverMediaType, opt::kdmMPInputMediaType,
                             opt::kdmChapterMediaType, opt::kdmReverseCoverMediaType};
  if (action < kFirst || action >= kFirst + 5) return 0;
  UcfChapterCopyMediaType(ctx, kMedia[action - kFirst]);
  return 1;
}
