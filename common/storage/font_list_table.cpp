/*
 * Keeps a context's font lists in one growing table in its work area and gives out numeric handles
 * for them. A settings block holds a count and a handle; looking a list up goes from those two
 * keys to the slot and yields a pointer the table still owns. The order for a new list is adopt,
 * set the reference, then collect: collecting frees whatever neither a block nor the saved mark
 * names, so a list adopted but not yet referenced would be lost.
 */
#include "common/storage/font_list_table.h"

#include <atomic>

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"

namespace {

struct Slot {
  DWORD handle;
  DWORD count;
  DWORD recordSize;
  void* data;
};

// The first `used` slots are the live ones, without gaps; `saved` is a handle that keeps its list
// alive without any block, 0 when unset.
struct Table {
  DWORD used;
  DWORD capacity;
  DWORD saved;
  Slot* slots;
};

// Indexed by the FontList value, so the rows must stay in the order of that enum.
constexpr FontListKeys kKeys[] = {
    {opt::kdmDeviceFontNum, opt::kdmDeviceFont, 68},
    {opt::kdmOptionFontNum, opt::kdmOptionFont, 68},
    {opt::kdmFontTableNum, opt::kdmFontTable, 128},
};

std::atomic<DWORD> g_lastHandle{0};

// Zero means "no list", so it is skipped when the counter wraps.
DWORD NextHandle() {
  DWORD h = ++g_lastHandle;
  while (h == 0) h = ++g_lastHandle;
  return h;
}

Table* TableOf(const DriverContext* ctx) {
  return ctx && ctx->work ? static_cast<Table*>(ctx->work->fontLists) : nullptr;
}

Table* EnsureTable(DriverContext* ctx) {
  if (!ctx || !ctx->work) return nullptr;
  if (!ctx->work->fontLists) ctx->work->fontLists = SysAllocZero(sizeof(Table));
  return TableOf(ctx);
}

const Slot* FindSlot(const Table* t, DWORD handle) {
  if (!t || handle == 0) return nullptr;
  for (DWORD i = 0; i < t->used; ++i)
    if (t->slots[i].handle == handle) return &t->slots[i];
  return nullptr;
}

bool BlockRefers(const DriverContext* ctx, const BYTE* block, DWORD handle) {
  if (!block) return false;
  for (FontList list : kFontLists) {
    const OptionKey* ref = OptFindKey(ctx, StoreFontListKeys(list).refId);
    if (ref && static_cast<DWORD>(OptLoadBlockRaw(block, ref)) == handle) return true;
  }
  return false;
}

// Reads the work area without a check: the caller has already found a table, which is reached
// through that work area.
bool Referenced(const DriverContext* ctx, const Table* t, DWORD handle) {
  if (t->saved == handle) return true;
  const ContextWorkArea* w = ctx->work;
  if (BlockRefers(ctx, ctx->settings, handle) || BlockRefers(ctx, w->baseline, handle) ||
      BlockRefers(ctx, w->lockDefaults, handle))
    return true;
  for (const BYTE* snapshot : w->snapshot)
    if (BlockRefers(ctx, snapshot, handle)) return true;
  return false;
}

}  // namespace

const FontListKeys& StoreFontListKeys(FontList list) { return kKeys[static_cast<int>(list)]; }

DWORD StoreFontListAdopt(DriverContext* ctx, FontList list, void* data, DWORD count) {
  if (!data) return 0;
  Table* t = EnsureTable(ctx);
  // Capacity goes 0, 8, 16, 32. If the larger array cannot be had, the old one stays and the test
  // below refuses the new list.
  if (t && t->used == t->capacity) {
    const DWORD capacity = t->capacity ? t->capacity * 2 : 8;
    auto* slots = static_cast<Slot*>(SysAllocZero(sizeof(Slot) * capacity));
    if (slots) {
      for (DWORD i = 0; i < t->used; ++i) slots[i] = t->slots[i];
      SysFree(t->slots);
      t->slots = slots;
      t->capacity = capacity;
    }
  }
  // The data is freed here too, so the caller must give up its pointer whatever the answer.
  if (!t || t->used == t->capacity) {
    SysFree(data);
    return 0;
  }
  const DWORD handle = NextHandle();
  t->slots[t->used++] = Slot{handle, count, StoreFontListKeys(list).recordSize, data};
  return handle;
}

void* StoreFontListData(const DriverContext* ctx, FontList list, DWORD handle, DWORD* count) {
  if (count) *count = 0;
  const Slot* s = FindSlot(TableOf(ctx), handle);
  // The size test tells a 128-byte table from a 68-byte list; device and option lists have equal
  // sizes and pass for each other.
  if (!s || s->recordSize != StoreFontListKeys(list).recordSize || s->count == 0) return nullptr;
  if (count) *count = s->count;
  return s->data;
}

void* StoreFontListOf(const DriverContext* ctx, const BYTE* block, FontList list, DWORD* count) {
  if (count) *count = 0;
  if (!ctx || !block) return nullptr;
  const FontListKeys& k = StoreFontListKeys(list);
  const OptionKey* countKey = OptFindKey(ctx, k.countId);
  const OptionKey* refKey = OptFindKey(ctx, k.refId);
  if (!countKey || !refKey) return nullptr;
  // Taken as signed, so a negative count gives no list below.
  const auto n = static_cast<INT32>(static_cast<UINT32>(OptLoadBlockRaw(block, countKey)));
  DWORD held = 0;
  void* data = StoreFontListData(ctx, list, static_cast<DWORD>(OptLoadBlockRaw(block, refKey)), &held);
  if (!data || n <= 0) return nullptr;
  // The smaller number wins: a count key of 5 with 3 records held answers 3.
  if (count) *count = static_cast<DWORD>(n) < held ? static_cast<DWORD>(n) : held;
  return data;
}

void StoreFontListSetRef(DriverContext* ctx, BYTE* block, FontList list, LONG count, DWORD handle) {
  if (!ctx || !block) return;
  const FontListKeys& k = StoreFontListKeys(list);
  if (block == ctx->settings) {
    OptSetRaw(ctx, k.countId, static_cast<UINT32>(count));
    OptSetRaw(ctx, k.refId, handle);
  } else {
    OptStoreBlockRaw(block, OptFindKey(ctx, k.countId), static_cast<UINT32>(count));
    OptStoreBlockRaw(block, OptFindKey(ctx, k.refId), handle);
  }
}

void StoreFontListSetSaved(DriverContext* ctx, DWORD handle) {
  // Clearing the mark does not create a table just to store 0.
  if (Table* t = handle ? EnsureTable(ctx) : TableOf(ctx)) t->saved = handle;
}

DWORD StoreFontListSaved(const DriverContext* ctx) {
  const Table* t = TableOf(ctx);
  return t ? t->saved : 0;
}

void StoreFontListCollect(DriverContext* ctx) {
  Table* t = TableOf(ctx);
  if (!t) return;
  DWORD kept = 0;
  // Compacts in place; `kept` cannot pass `i`, so no unread slot is overwritten.
  for (DWORD i = 0; i < t->used; ++i) {
    if (Referenced(ctx, t, t->slots[i].handle))
      t->slots[kept++] = t->slots[i];
    else
      SysFree(t->slots[i].data);
  }
  t->used = kept;
}

void StoreFontListReleaseAll(DriverContext* ctx) {
  Table* t = TableOf(ctx);
  if (!t) return;
  for (DWORD i = 0; i < t->used; ++i) SysFree(t->slots[i].data);
  SysFree(t->slots);
  SysFree(t);
  ctx->work->fontLists = nullptr;
}
