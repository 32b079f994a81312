/*
 * Brings the stored presence flags of the trays into line with what the rules say about each tray
 * value. Each value entry yields a value id, the id a tray slot, and the slot the flag option that
 * is compared and, where it differs, set.
 */
#include "common/rules/tray_presence.h"

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/lookup/tray_rows.h"
#include "common/rules/rule_eval.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WORD kOptionDialog = 1011;
constexpr WORD kTrayList = 2166;

}  // namespace

void RuleSyncTrayPresence(DriverContext* ctx, const DescOptionNode* node) {
  if (!ctx || !ctx->description) return;
  if (!node) {
    const DialogItem* item = TblFindDialogItem(ctx, TblFindDialog(ctx, kOptionDialog), kTrayList);
    node = item ? OptGetDescNode(ctx, item->uiId) : nullptr;
  }
  if (!node || !DescIsPickKind(DescNodeFlags(node))) return;
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = OptNextValueEntry(node, e)) {
    const WORD value = OptGetEntryValueId(node, e, nullptr);
    if (!value) break;
    const DWORD slot = UcfTrayIndexOfValue(value);
    // A value that is no tray is passed over without ending the walk; the bound also keeps the sum
    // below inside the tray flags, where slot 2 gives kdmTrayField0 + 2.
    if (slot >= kUcfTraySlots) continue;
    const auto presence = static_cast<WORD>(opt::kdmTrayField0 + slot);
    const UINT64 now = OptGet(ctx, presence);
    if (RuleIsValueDisabled(node, value, ctx)) {
      // A flag holding anything but 0 or 1 is left alone in both branches.
      if (now == 1) OptSet(ctx, presence, 0);
    } else if (now == 0) {
      OptSet(ctx, presence, 1);
    }
  }
}
