/*
 * Saves and restores a context's settings and key state. Push and pop shift three snapshot blocks,
 * each with its change word, through the work area, while the baseline is a separate copy that
 * must not share font lists with the current block. The key-table and change-mark copies work in
 * pairs: the first call allocates, the second puts back what still fits and frees. Apart from the
 * baseline, nothing here is allocated in the work area's blocks.
 */
#include "common/optionkeys/snapshots.h"

#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/optionkeys/option_field.h"
#include "common/optionkeys/settings_block.h"
#include "common/sys/memory.h"
#include "common/tables/size_constants.h"

namespace {

// A missing block on either side skips the copy, so the target then keeps its old contents.
void CopyBlock(BYTE* to, const BYTE* from) {
  if (to && from) std::memcpy(to, from, OptSettingsBlockSize());
}

}  // namespace

void CtxSnapshotPush(DriverContext* ctx) {
  ContextWorkArea& w = *ctx->work;
  // The oldest slot is overwritten first, or one block would run through all three. Slots A, B, C
  // with current settings D become D, A, B, and C is lost.
  CopyBlock(w.snapshot[2], w.snapshot[1]);
  CopyBlock(w.snapshot[1], w.snapshot[0]);
  CopyBlock(w.snapshot[0], ctx->settings);
  w.snapshotChange[2] = w.snapshotChange[1];
  w.snapshotChange[1] = w.snapshotChange[0];
  w.snapshotChange[0] = w.changeWord;
  CtxSendEvent<kEventSnapshotPushed>(ctx);
}

void CtxSnapshotPop(DriverContext* ctx, BOOL restore) {
  ContextWorkArea& w = *ctx->work;
  // Has to run before the copies below, since it is given snapshot 0, which the shift at the end
  // overwrites.
  if (w.savedFontTableSet)
    if (auto settle = CtxSeams().settings.settleSavedFontTable) settle(ctx, w.snapshot[0], restore);
  if (restore) {
    CopyBlock(ctx->settings, w.snapshot[0]);
    w.changeWord = w.snapshotChange[0];
    // The restored values count as unchanged, so the dirty flag and the marks are cleared before
    // the event is sent.
    w.dirty = 0;
    OptClearChangeMarks(ctx);
    CtxSendEvent<kEventSnapshotRestored>(ctx);
  }
  // Runs with or without restore: A, B, C become B, C, C.
  CopyBlock(w.snapshot[0], w.snapshot[1]);
  CopyBlock(w.snapshot[1], w.snapshot[2]);
  w.snapshotChange[0] = w.snapshotChange[1];
  w.snapshotChange[1] = w.snapshotChange[2];
}

int CtxFreeBaselineLists(DriverContext* ctx) {
  BYTE* baseline = ctx->work->baseline;
  if (!baseline) return 0;
  if (auto free = CtxSeams().settings.freeFontLists) free(ctx, baseline);
  return 1;
}

int CtxMakeBaseline(DriverContext* ctx) {
  BYTE* baseline = ctx->work->baseline;
  if (!baseline || !ctx->settings) return 0;
  // A baseline taken again lets go of the lists of the one before.
  CtxFreeBaselineLists(ctx);
  // Overwrites the baseline's list references, so the old lists must be freed before this. Until
  // the next step the baseline refers to the current block's lists.
  CopyBlock(baseline, ctx->settings);
  if (auto copy = CtxSeams().settings.copyFontLists)
    copy(ctx, ctx->settings, baseline);
  else
    OptClearBaselineFontListRefs(ctx);  // never share the current block's lists
  return 1;
}

// The result can be a copy with null records and count 0, for an empty table or when the records
// find no memory; CtxRestoreKeyTable then only frees it.
KeyTableCopy* CtxCopyKeyTable(DriverContext* ctx) {
  auto* copy = static_cast<KeyTableCopy*>(SysAllocZero(sizeof(KeyTableCopy)));
  if (!copy) return nullptr;
  WORD count = OptKeyCount(ctx);
  SIZE_T bytes = OptKeyRecordSize() * count;
  copy->records = count ? static_cast<OptionKey*>(SysAllocZero(bytes)) : nullptr;
  if (copy->records) {
    std::memcpy(copy->records, OptKeyRecords(ctx), bytes);
    copy->count = count;
  }
  return copy;
}

void CtxRestoreKeyTable(DriverContext* ctx, KeyTableCopy* copy) {
  if (!copy) return;
  // Records go back only into a table of the same length; the copy is freed either way and must
  // not be used again.
  if (copy->records && copy->count == OptKeyCount(ctx))
    std::memcpy(OptKeyRecords(ctx), copy->records, OptKeyRecordSize() * copy->count);
  SysFree(copy->records);
  SysFree(copy);
}

namespace {

// Whether `key` holds in the settings what it held in `before`: a number or
// bit by its value, any other field by its bytes.
bool SameValue(DriverContext* ctx, const BYTE* before, const OptionKey& key) {
  const BYTE* was = OptFieldAddress(const_cast<BYTE*>(before), &key);
  const BYTE* now = OptFieldAddress(ctx->settings, &key);
  // A field without an address in either block counts as unchanged, so its key gets the kept mark
  // back.
  if (!was || !now) return true;
  const UINT vt = TblValueType(key.typeCode);
  // Relies on the number types lying in one run from kVtS8 to kVtU32. A bit must be compared by
  // value, because its byte also holds other keys' bits.
  if ((vt >= kVtS8 && vt <= kVtU32) || TblIsBitType(vt))
    return OptLoadField(was, key.typeCode) == OptLoadField(now, key.typeCode);
  return std::memcmp(was, now, TblTypeSize(key.typeCode)) == 0;
}

}  // namespace

KeptMarks CtxKeepMarks(DriverContext* ctx) {
  KeptMarks kept{};
  const WORD count = OptKeyCount(ctx);
  if (!ctx->settings || count == 0) return kept;
  kept.settings = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
  kept.marks = static_cast<BYTE*>(SysAllocZero(count));
  if (!kept.settings || !kept.marks) {
    SysFreeWiped(kept.settings);
    SysFree(kept.marks);
    return KeptMarks{};
  }
  std::memcpy(kept.settings, ctx->settings, kSettingsBlockSize);
  const OptionKey* keys = OptKeyRecords(ctx);
  // One byte is kept for each key, so kStateChangeMask has to stay within the low 8 bits of the
  // state.
  for (WORD i = 0; i < count; ++i) kept.marks[i] = static_cast<BYTE>(keys[i].state & kStateChangeMask);
  kept.count = count;
  return kept;
}

void CtxPutBackMarks(DriverContext* ctx, KeptMarks* kept) {
  if (!kept) return;
  OptionKey* keys = OptKeyRecords(ctx);
  // Marks are matched to keys by index, so the table must keep its length and order between the
  // two calls. With another length no mark is touched, but the copies are still freed.
  if (kept->settings && kept->marks && ctx->settings && kept->count == OptKeyCount(ctx)) {
    for (WORD i = 0; i < kept->count; ++i)
      if (SameValue(ctx, kept->settings, keys[i]))
        keys[i].state = (keys[i].state & ~UINT64{kStateChangeMask}) | kept->marks[i];
  }
  // The settings copy can hold password texts and is wiped; the marks carry no setting values.
  SysFreeWiped(kept->settings);
  SysFree(kept->marks);
  *kept = KeptMarks{};
}
