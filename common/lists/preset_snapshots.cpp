/*
 * Copies the raw fields of the layout and watermark keys into one block per preset slot and puts
 * them back on request. A block carries no header: BlockSize, Take and Restore walk the key table
 * with the same filter and sizes, and that walk alone gives each field its offset. Blocks are
 * allocated on the first take and reused by later ones until they are freed.
 */
#include "common/lists/preset_snapshots.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"

namespace {

// These state bits must stay as they are while a block exists; a key that gained or lost them
// would shift the offsets of the keys after it.
bool Snapshotted(const OptionKey& key) { return (key.state & (kStateLayoutMask | kStateWatermarkMask)) != 0; }

// The bytes of every snapshotted key's field, in key-table order.
SIZE_T BlockSize(const DriverContext* ctx) {
  SIZE_T total = 0;
  for (WORD i = 0; i < ctx->keys->count; ++i)
    if (Snapshotted(ctx->keys->keys[i])) total += TblTypeSize(ctx->keys->keys[i].typeCode);
  return total;
}

void Take(DriverContext* ctx, BYTE* block) {
  SIZE_T at = 0;
  for (WORD i = 0; i < ctx->keys->count; ++i) {
    const OptionKey& key = ctx->keys->keys[i];
    if (!Snapshotted(key)) continue;
    const UINT size = TblTypeSize(key.typeCode);
    const BYTE* field = OptGetValuePtr(ctx, &key);
    // A key without a field still takes up its space, filled with zeros, so later offsets hold.
    if (field)
      memcpy(block + at, field, size);
    else
      memset(block + at, 0, size);
    at += size;
  }
}

void Restore(DriverContext* ctx, const BYTE* block) {
  SIZE_T at = 0;
  for (WORD i = 0; i < ctx->keys->count; ++i) {
    OptionKey& key = ctx->keys->keys[i];
    if (!Snapshotted(key)) continue;
    const UINT size = TblTypeSize(key.typeCode);
    const BYTE* stored = block + at;
    // Advances before the skips below, so a key that is passed over does not misplace the next
    // one.
    at += size;
    BYTE* field = OptGetValuePtr(ctx, &key);
    if (!field) continue;
    const UINT type = TblValueType(key.typeCode);
    if (TblIsBitType(type)) {
      // Only the key's own bit comes from the stored field; its neighbours
      // belong to other keys.
      const UINT bit = type - kVtBit0;
      // Keeps the read inside this key's bytes. In a 2-byte field, bit 9 is bit 1 of byte 1.
      if (bit / 8 >= size) continue;
      OptStoreRaw(ctx, &key, (stored[bit / 8] >> (bit % 8)) & 1);
    } else {
      memcpy(field, stored, size);
      // The plain copy bypasses OptStoreRaw, so the change state and the dirty mark are set by
      // hand.
      key.state = (key.state & ~static_cast<UINT64>(kStateChangeMask)) | kStateChanged;
      ctx->work->dirty = 1;
    }
  }
}

}  // namespace

int ListPresetSnapshotSlot(DriverContext* ctx, int slot, int operation) {
  if (!ctx || !ctx->work) return 0;
  BYTE** blocks = ctx->work->presetSnapshots;
  if (operation == kListSnapshotForget) {
    // Unless something else holds these pointers, the blocks are lost.
    for (int i = 0; i < kPresetSnapshotSlots; ++i) blocks[i] = nullptr;
    return 0;
  }
  if (operation == kListSnapshotFreeAll) {
    ListFreePresetSnapshots(ctx);
    return 0;
  }
  // The slot is checked only now because the two operations above ignore it; the -1 of an unknown
  // key ends here.
  if (slot < 0 || slot >= kPresetSnapshotSlots || !ctx->keys || !ctx->settings) return 0;
  if (operation == kListSnapshotRestore) {
    if (!blocks[slot]) return 0;
    Restore(ctx, blocks[slot]);
    return 1;
  }
  if (operation == kListSnapshotTake) {
    // The extra byte keeps the request above zero even when no key qualifies. An existing block is
    // reused without a size check, so the key table must not change in between.
    if (!blocks[slot]) blocks[slot] = static_cast<BYTE*>(SysAllocZero(BlockSize(ctx) + 1));
    if (!blocks[slot]) return 0;
    Take(ctx, blocks[slot]);
    return 1;
  }
  return 0;
}

int ListPresetSnapshot(DriverContext* ctx, const WCHAR* key, int operation) {
  if (operation == kListSnapshotForget || operation == kListSnapshotFreeAll)
    return ListPresetSnapshotSlot(ctx, 0, operation);
  return ListPresetSnapshotSlot(ctx, ListPresetSlotOfKey(key), operation);
}

void ListFreePresetSnapshots(DriverContext* ctx) {
  if (!ctx || !ctx->work) return;
  // Iterating by reference clears the slot itself, so a later restore finds no snapshot and
  // returns 0.
  for (BYTE*& block : ctx->work->presetSnapshots) {
    SysFreeWiped(block);
    block = nullptr;
  }
}
