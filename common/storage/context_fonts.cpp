/*
 * Answers font lookups from the lists of the context's settings block and manages a temporary
 * replacement of the substitution table. Setting a table first marks the current one as saved,
 * then points the settings block at the new handle; settling a snapshot clears that mark. Tables
 * are referred to by handle, so references and the saved mark are brought up to date before
 * StoreFontListCollect runs.
 */
#include "common/storage/context_fonts.h"

#include "common/context/driver_context.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"

namespace {

const WCHAR kEmpty[] = TEXT("");

const DeviceFontEntry* Fonts(DriverContext* ctx, FontList list, DWORD* count) {
  return static_cast<const DeviceFontEntry*>(
      StoreFontListOf(ctx, ctx ? ctx->settings : nullptr, list, count));
}

// Reads the handle out of whichever settings block is passed, so that a snapshot's table can be
// compared with the kept one.
DWORD SubstHandle(const DriverContext* ctx, const BYTE* block) {
  return static_cast<DWORD>(
      OptLoadBlockRaw(block, OptFindKey(ctx, StoreFontListKeys(FontList::Subst).refId)));
}

}  // namespace

DWORD CtxFontCount(DriverContext* ctx) {
  DWORD devices = 0;
  DWORD options = 0;
  Fonts(ctx, FontList::Device, &devices);
  Fonts(ctx, FontList::Option, &options);
  return devices + options;
}

const WCHAR* CtxFontName(DriverContext* ctx, DWORD i) {
  DWORD devices = 0;
  DWORD options = 0;
  const DeviceFontEntry* device = Fonts(ctx, FontList::Device, &devices);
  if (i < devices) return device[i].name;
  const DeviceFontEntry* option = Fonts(ctx, FontList::Option, &options);
  // With 3 device and 2 option fonts, i = 4 is option[1] and i = 5 gives the empty text. The
  // subtraction cannot wrap, because an i below `devices` has already returned.
  return i - devices < options ? option[i - devices].name : kEmpty;
}

void CtxSetFontSubstTable(DriverContext* ctx, LONG count, void* table) {
  if (!ctx || !ctx->work || !ctx->settings) {
    SysFree(table);
    return;
  }
  ContextWorkArea& w = *ctx->work;
  // Only the first replacement records the kept table. With A current, setting B and then C still
  // leaves A saved; recording again would put B in its place.
  if (!w.savedFontTableSet) {
    const DWORD kept = SubstHandle(ctx, ctx->settings);
    StoreFontListSetSaved(ctx, kept);
    w.savedFontCount = static_cast<LONG>(OptGetRaw(ctx, StoreFontListKeys(FontList::Subst).countId));
    w.savedFontTable = StoreFontListData(ctx, FontList::Subst, kept, nullptr);
    w.savedFontTableSet = 1;
  }
  if (!table) {
    StoreLoadDefaultFontSubstTable(ctx->printer, ctx);
    return;
  }
  // The replacement before this one goes; the kept table stays.
  StoreFontListSetRef(ctx, ctx->settings, FontList::Subst, 0, 0);
  DWORD handle = 0;
  if (count > 0) {
    auto* entries = static_cast<FontSubstEntry*>(table);
    // Ends both 32-unit names of an entry, since CtxFontSubstitute compares the first and returns
    // the second as zero-terminated text.
    for (LONG i = 0; i < count; ++i) entries[i].first[31] = entries[i].second[31] = 0;
    handle = StoreFontListAdopt(ctx, FontList::Subst, table, static_cast<DWORD>(count));
  } else {
    SysFree(table);
  }
  if (handle) StoreFontListSetRef(ctx, ctx->settings, FontList::Subst, count, handle);
  StoreFontListCollect(ctx);
}

const WCHAR* CtxFontSubstitute(DriverContext* ctx, const WCHAR* face) {
  DWORD count = 0;
  const auto* table = static_cast<const FontSubstEntry*>(
      StoreFontListOf(ctx, ctx ? ctx->settings : nullptr, FontList::Subst, &count));
  if (face)
    for (DWORD i = 0; i < count; ++i)
      if (lstrcmpW(table[i].first, face) == 0) return table[i].second;
  DWORD devices = 0;
  const DeviceFontEntry* device = Fonts(ctx, FontList::Device, &devices);
  return devices ? device[0].name : kEmpty;
}

void StoreSettleSavedFontTable(DriverContext* ctx, const BYTE* s0, BOOL restore) {
  if (!ctx || !ctx->work) return;
  ContextWorkArea& w = *ctx->work;
  // Fetched before the mark is cleared below, as the comparison needs it.
  const DWORD kept = StoreFontListSaved(ctx);
  // The block is about to become S0 again, which refers to the kept table:
  // the replacement is let go.
  if (restore && s0 && SubstHandle(ctx, s0) == kept && ctx->settings)
    StoreFontListSetRef(ctx, ctx->settings, FontList::Subst, 0, 0);
  StoreFontListSetSaved(ctx, 0);
  w.savedFontCount = 0;
  w.savedFontTable = nullptr;
  // From here the next CtxSetFontSubstTable call keeps the then current table afresh.
  w.savedFontTableSet = 0;
  StoreFontListCollect(ctx);
}
