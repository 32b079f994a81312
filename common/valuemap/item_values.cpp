/*
 * Both ways in end at OptItemKey: value access hands it the dialog item, while text access first
 * looks the item up by control id. A failed lookup is not tested at each step, because a null item
 * gives a null key and a null key ends in 0, null or no action.
 */
#include "common/valuemap/item_values.h"

#include "common/context/dialog_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"

OptionKey* OptItemKey(const DriverContext* ctx, const DialogItem* item) {
  if (!item) return nullptr;
  if (item->key) return item->key;
  return item->uiId ? OptFindKeyBySymbol(ctx, item->uiId) : nullptr;
}

UINT64 OptGetItemValue(DriverContext* ctx, const DialogItem* item) {
  OptionKey* key = OptItemKey(ctx, item);
  return key ? OptGetValue(ctx, key) : 0;
}

void OptSetItemValue(DriverContext* ctx, const DialogItem* item, UINT64 choice) {
  if (OptionKey* key = OptItemKey(ctx, item)) OptSetByKey(ctx, key, choice);
}

BYTE* OptGetItemString(DriverContext* ctx, WORD controlId, WCHAR* buffer, UINT capacity) {
  if (!ctx || !buffer || capacity == 0) return nullptr;
  // Cleared before the lookup, so the caller finds an empty text when no item or key turns up.
  buffer[0] = 0;
  OptionKey* key = OptItemKey(ctx, TblFindDialogItem(ctx, nullptr, controlId));
  return key ? OptGetString(ctx, key, buffer, capacity) : nullptr;
}

BYTE* OptSetItemString(DriverContext* ctx, WORD controlId, const WCHAR* text) {
  if (!ctx || !text) return nullptr;
  OptionKey* key = OptItemKey(ctx, TblFindDialogItem(ctx, nullptr, controlId));
  return key ? OptSetString(ctx, key, text) : nullptr;
}
