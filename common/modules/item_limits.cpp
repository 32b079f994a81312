/*
 * Works out the limits of a numeric item in display units from one of two sources. The custom-size
 * range is asked first; only without one is the Numeric block of the item's option read, found
 * through the item's node or else its key. Bounds from either source are put in ascending order
 * when the caller asked for both.
 */
#include "common/modules/item_limits.h"

#include <cstddef>

#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/modules/custom_size_range.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_nodes.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/user_units.h"

namespace {

// The Numeric block of the item's option, or none.
const void* NumericOf(DriverContext* ctx, const DialogItem* item) {
  const DescOptionNode* node = item->node;
  if (!node) {
    const OptionKey* key = OptItemKey(ctx, item);
    node = key ? DescFindOptionNodeVariant(static_cast<WORD>(key->id), ctx) : nullptr;
  }
  // The data is read at fixed offsets of the Numeric layout, so a node of another kind must be
  // refused first.
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescNumeric) return nullptr;
  return DescNodeData(node);
}

}  // namespace

BOOL OptGetItemLimits(DriverContext* ctx, const DialogItem* item, LONG* least, LONG* greatest) {
  if (least) *least = 0;
  if (greatest) *greatest = 0;
  if (!ctx || !item) return FALSE;
  LONG range[2] = {0, 0};
  if (UcfCustomSizeItemRange(ctx, item, &range[0], &range[1])) {
    VmapGetItemLimitsFrom(ctx, range, 0, 0, least, greatest);
  } else if (const void* numeric = NumericOf(ctx, item)) {
    VmapGetItemLimitsFrom(ctx, nullptr, DescField<int32_t>(numeric, offsetof(DescNumericData, minimum)),
                          DescField<int32_t>(numeric, offsetof(DescNumericData, maximum)), least, greatest);
  } else {
    return FALSE;
  }
  if (least && greatest && *least > *greatest) {
    const LONG t = *least;
    *least = *greatest;
    *greatest = t;
  }
  return TRUE;
}
