/*
 * Fills controls again by running CtlInit on the items that a table of id pairs names. OpenItem
 * turns a pair into an item and gives none when the dialog is unknown or has no window, so closed
 * pages are passed over. The preset controls have a loop of their own because some values must be
 * brought into range before the fill.
 */
#include "ui64/sheets/page_reinit.h"

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/valuemap/item_values.h"
#include "ui64/controls/control_kinds.h"

namespace {

constexpr WORD kPresetChoiceBase = 119;

constexpr PageItemPair kLayoutCombos[] = {{1003, 2085}, {1003, 2087}, {0, 0}};
// PageRefreshPresetControls picks the icon lists by position, so they must stay in front.
constexpr PageItemPair kPresetControls[] = {
    {1007, 2139}, {1001, 2001}, {1002, 2036}, {1002, 2388}, {1003, 2078}, {1003, 2389},
    {1004, 2095}, {1004, 2390}, {4016, 2921}, {4016, 2924}, {4030, 3112}, {4030, 3113},
    {1005, 2109}, {1005, 2391}, {1042, 2713}, {1042, 2733}, {0, 0}};
// The first two pairs are the preset icon lists.
constexpr int kPresetIconLists = 2;

DialogItem* OpenItem(DriverContext* ctx, const PageItemPair& pair, DialogDesc** dialog) {
  *dialog = TblFindDialog(ctx, pair.dialogId);
  if (!*dialog || !(*dialog)->window) return nullptr;
  return TblFindDialogItem(ctx, *dialog, pair.controlId);
}

}  // namespace

void PageReinitItems(DriverContext* ctx, const PageItemPair* pairs) {
  for (const PageItemPair* p = pairs; ctx && p->dialogId; ++p) {
    DialogDesc* dialog = nullptr;
    if (DialogItem* item = OpenItem(ctx, *p, &dialog)) CtlInit(ctx, dialog, item);
  }
}

void PageRefreshLayoutCombos(DriverContext* ctx) { PageReinitItems(ctx, kLayoutCombos); }

void PageRefreshPresetControls(DriverContext* ctx) {
  if (!ctx) return;
  const int presets = ListGetPresetCount(ctx);
  for (int i = 0; kPresetControls[i].dialogId; ++i) {
    DialogDesc* dialog = nullptr;
    DialogItem* item = OpenItem(ctx, kPresetControls[i], &dialog);
    if (!item) continue;
    if (i < kPresetIconLists && item->key) {
      // With 3 presets the values 119 to 121 are in range; 122 gives index 3 and goes back to 119.
      // A value of 118 gives -1 and is left alone.
      const auto index = static_cast<LONG>(OptGetItemValue(ctx, item)) - kPresetChoiceBase;
      if (index >= presets) OptSetItemValue(ctx, item, kPresetChoiceBase);
    }
    CtlInit(ctx, dialog, item);
  }
}
