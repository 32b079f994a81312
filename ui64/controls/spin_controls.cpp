/*
 * Keeps a spin scroll bar, the field beside it and the stored option value in step. Initialisation
 * sets the range and asks for a refresh, the refresh moves the position to the stored value, and a
 * scroll message turns an arrow, page or thumb action into a new position, stores it and redraws
 * the field. For items with the display-unit flag the spin counts in that unit, so values are
 * converted when they are read from or written to the option. The range must be set before the
 * position, because a scroll bar clamps its position to the range in force.
 */
#include "ui64/controls/spin_controls.h"

#include <limits>
#include <utility>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/modules/item_limits.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/user_units.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/edit_fields.h"

namespace {

constexpr LONG kPlainMinimum = -100;
constexpr LONG kPlainMaximum = 100;

bool InDisplayUnit(const DialogItem* item) { return (item->flags & kItemFlagDisplayUnit) != 0; }
bool IsGreyed(const DialogItem* item) { return (item->state & kItemEnableStateMask) != 0; }

// The range the spin runs over (display-unit items: the item's limits).
void RangeOf(DriverContext* ctx, DialogItem* item, LONG* minimum, LONG* maximum) {
  // The plain limits stand when the node gives no range, and the node's own range stands when
  // display-unit limits cannot be had.
  CtlRange range;
  *minimum = kPlainMinimum;
  *maximum = kPlainMaximum;
  if (CtlGetRange(item->node, &range)) {
    *minimum = range.minimum;
    *maximum = range.maximum;
    if (InDisplayUnit(item)) {
      LONG least = 0, greatest = 0;
      if (OptGetItemLimits(ctx, item, &least, &greatest)) *minimum = least, *maximum = greatest;
    }
  }
}

LONG ToLong(INT64 v) {
  constexpr INT64 kLeast = std::numeric_limits<LONG>::min(), kGreatest = std::numeric_limits<LONG>::max();
  return static_cast<LONG>(v < kLeast ? kLeast : v > kGreatest ? kGreatest : v);
}

// The range a module answers, in the option's unit, as the spin counts it.
void AnsweredRange(DriverContext* ctx, DialogItem* item, const UcfItemRangeEvent& e, LONG* minimum,
                   LONG* maximum) {
  // The ends are clamped to 32 bits and may come in either order: an answer of 90 and 10 is used
  // as 10 to 90.
  LONG range[2] = {ToLong(e.least), ToLong(e.greatest)};
  if (range[0] > range[1]) std::swap(range[0], range[1]);
  if (InDisplayUnit(item)) {
    VmapGetItemLimitsFrom(ctx, range, 0, 0, minimum, maximum);
  } else {
    *minimum = range[0];
    *maximum = range[1];
  }
}

}  // namespace

int CtlSpinInit(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND spin = CtlWindowOf(dialog, item);
  if (!spin) return 0;
  LONG minimum = 0, maximum = 0;
  RangeOf(ctx, item, &minimum, &maximum);
  UcfItemRangeEvent e{item, 0, 0, 0};
  CtxSendEvent<kEventItemRange>(ctx, &e);
  // Only an answer of exactly 1 replaces the range found by RangeOf.
  if (e.answered == 1) AnsweredRange(ctx, item, e, &minimum, &maximum);
  SendMessageW(spin, SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
  CtlRefresh(ctx, dialog, item);
  return 0;
}

void CtlSpinRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item) {
  HWND spin = CtlWindowOf(dialog, item);
  if (!spin || !item->key) return;
  LONG value = static_cast<LONG>(OptGetItemValue(ctx, item));
  if (InDisplayUnit(item)) {
    LONG least = 0, greatest = 0;
    INT low = 0, high = 0;
    SendMessageW(spin, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    // The range is corrected before SBM_SETPOS below, which would otherwise clamp the new value to
    // the old limits.
    if (OptGetItemLimits(ctx, item, &least, &greatest) && (least != low || greatest != high))
      SendMessageW(spin, SBM_SETRANGE, static_cast<WPARAM>(least), greatest);
    value = static_cast<LONG>(OptGetInUserUnit(ctx, 0, value));
  }
  SendMessageW(spin, SBM_SETPOS, static_cast<WPARAM>(value), TRUE);
  // A refresh only disables a greyed spin; it does not enable one again.
  if (IsGreyed(item) && IsWindowEnabled(spin)) EnableWindow(spin, FALSE);
}

int CtlSpinMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp, LPARAM lp) {
  HWND spin = CtlWindowOf(dialog, item);
  // A scroll bar control passes its own window in lp, so notices from other scroll bars are left
  // unhandled with 0.
  if (msg != WM_VSCROLL || !spin || reinterpret_cast<HWND>(lp) != spin || IsGreyed(item) || !item->key)
    return 0;
  LONG position = static_cast<LONG>(SendMessageW(spin, SBM_GETPOS, 0, 0));
  // The arrows step from the number the field beside the spin shows, which
  // the user may have typed since the spin last moved.
  DialogItem* field = item->linkedControl ? TblFindDialogItem(ctx, dialog, item->linkedControl) : nullptr;
  LONG shown = 0;
  if (field && field->kind == kKindNumber && InDisplayUnit(field) == InDisplayUnit(item) &&
      CtlNumEditShownNumber(ctx, dialog, field, &shown))
    position = shown;
  const LONG from = position;
  const WORD* steps = CtlAuxList(item, kAuxSteps);
  // A page step is steps[2], and only when steps[3] is nonzero; otherwise it is 0 and a page click
  // leaves the position where it was.
  const LONG page = steps && steps[3] ? steps[2] : 0;
  int direction = 0;  // up 1, down -1; the thumb has none
  switch (LOWORD(wp)) {
    case SB_LINEUP:
      position += 1;
      direction = 1;
      break;
    case SB_LINEDOWN:
      position -= 1;
      direction = -1;
      break;
    case SB_PAGEUP:
      position += page;
      direction = 1;
      break;
    case SB_PAGEDOWN:
      position -= page;
      direction = -1;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The thumb position arrives as 16 bits; the SHORT cast keeps its sign, so 0xFFFB reads as
      // -5 and not as 65531.
      position = static_cast<SHORT>(HIWORD(wp));
      break;
    default:
      break;
  }
  INT low = 0, high = 0;
  SendMessageW(spin, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  // With a range of 0 to 100 and 150 in the field, an up arrow gives 151, clamped to 100; that
  // lies below 150, so the step is dropped. A down arrow gives 149, also clamped to 100, and that
  // is stored.
  if (position < low) position = low;
  if (position > high) position = high;
  // A number beyond the range's far end is not stepped back across it by an
  // arrow that points the other way.
  if ((direction > 0 && position < from) || (direction < 0 && position > from)) return 1;
  LONG value = position;
  if (InDisplayUnit(item)) {
    UcfItemValueEvent e{item, position};
    CtxSendEvent<kEventScrollValue>(ctx, &e);
    value = static_cast<LONG>(OptSetInUserUnit(ctx, 0, position));
  }
  // Going through DWORD keeps a negative value in the low 32 bits: -5 is stored as 0xFFFFFFFB
  // without sign bits above it.
  OptSetItemValue(ctx, item, static_cast<UINT64>(static_cast<DWORD>(value)));
  // The arrows step from where the spin stands: it stands at the stored
  // value, and its field shows that value, before the next step.
  SendMessageW(spin, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
  if (field) {
    if (field->kind == kKindNumber)
      CtlNumEditShow(ctx, dialog, field);
    else
      CtlRefresh(ctx, dialog, field);
    if (field->window) PostMessageW(field->window, WM_PAINT, 0, 0);
  }
  // PSM_CHANGED goes to the property sheet that holds the page, which then enables its Apply
  // button.
  if (dialog && dialog->window)
    SendMessageW(GetParent(dialog->window), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog->window), 0);
  return 1;
}
