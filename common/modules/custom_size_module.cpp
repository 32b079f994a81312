/*
 * Answers the numeric and dialog events of the custom-size dialogs and keeps two forms of one size
 * in step, the 1/1200-inch options and the exact inch options. The edit, spin and device-mode
 * events pass the inch-mode test first, then read or write the raw inch options, which are the
 * state they share. A refused entry leads to a clamp whose bounds come from the paper-size table
 * or the option's description. The item-range, item-action and two-decimal events skip the
 * inch-mode test and work in either unit.
 */
#include "common/modules/custom_size_module.h"

#include <utility>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/derived/custom_paper.h"
#include "common/derived/paper_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/paper_sync.h"
#include "common/lists/custom_sizes.h"
#include "common/modules/custom_size_range.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/user_units.h"

namespace {

constexpr WORD kListDialog = 1017;   // KPD_IDD_DIALOG_FREESIZE
constexpr WORD kInputDialog = 1041;  // KPD_IDD_DIALOG_FREESIZE_INPUT
constexpr WORD kLengthEdits[] = {2682, 2683, 2684};
constexpr WORD kWidthEdits[] = {2689, 2690, 2691};
constexpr WORD kLengthSpins[] = {2685, 2686, 2687};
constexpr WORD kWidthSpins[] = {2692, 2693, 2694};
// The last six ids repeat kLengthEdits and kWidthEdits, so an edit added there needs an entry here
// too if it is to compare at two decimals.
constexpr WORD kSizeEdits[] = {2220, 2224, 2392, 2394, 2398, 2400, 2682, 2683, 2684, 2689, 2690, 2691};
constexpr WORD kPaperSizeCombo = 2017;
constexpr WORD kOutSizeCombos[] = {2023, 2053};
constexpr int kSyncPaperChanged = 3, kSyncOutputChanged = 4;

template <size_t N>
bool In(const WORD (&ids)[N], WORD id) {
  for (WORD v : ids)
    if (v == id) return true;
  return false;
}

DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

// The exact inch field an edit (or spin) of the input dialog shows, 0 for none.
template <size_t N>
WORD InchField(const DialogItem* item, const WORD (&lengths)[N], const WORD (&widths)[N]) {
  if (!item) return 0;
  if (In(lengths, item->controlId)) return opt::kdmPaperINCHLength;
  if (In(widths, item->controlId)) return opt::kdmPaperINCHWidth;
  return 0;
}

// The display range of an input item: from the paper-size table when it has
// a row, else from the item's description range rounded inward.
bool DisplayRange(DriverContext* ctx, const DialogItem* item, const DescNumericData* range, LONG* lo,
                  LONG* hi) {
  // Filled only when the lookup finds a row, so the pointer is handed on only while table is true.
  LONG custom[2];
  const bool table = UcfCustomSizeItemRange(ctx, item, &custom[0], &custom[1]) != FALSE;
  if (!table && !range) return false;
  // A null first range selects the conversion from the description bounds. With a table row the
  // description may be absent, and zeros stand in for its bounds.
  VmapGetItemLimitsFrom(ctx, table ? custom : nullptr, range ? range->minimum : 0, range ? range->maximum : 0,
                        lo, hi);
  if (*lo > *hi) std::swap(*lo, *hi);
  return true;
}

// Works from the device value, not from the inch field: the display value is computed anew,
// limited, and then replaces whatever the field held. Without a description range no limit
// applies, but the computed value is still stored.
void ClampOne(DriverContext* ctx, const WORD (&ids)[3], WORD sizeOption, WORD inchOption) {
  const DialogItem* item = UcfCustomSizeFirstItem(ctx, ids);
  if (!item) return;
  const auto* range = static_cast<const DescNumericData*>(DescGetValueList(sizeOption, ctx, nullptr));
  LONG lo = 0, hi = 0;
  if (!DisplayRange(ctx, item, range, &lo, &hi)) return;
  const auto device = static_cast<LONG>(Raw(ctx, sizeOption));
  LONG shown = static_cast<LONG>(OptGetInUserUnit(ctx, 0, device));
  // The display conversion can step past a bound that was rounded inward. A maximum of 14178 is
  // 1181.5 hundredths, so hi is 1181; if the device value 14178 shows as 1182, it is pulled back
  // to 1181. A device value above the maximum is left alone, since its excess is real and not a
  // matter of rounding.
  if (range && device <= range->maximum && shown > hi) shown = hi;
  if (range && device >= range->minimum && shown < lo) shown = lo;
  if (static_cast<DWORD>(shown) != Raw(ctx, inchOption))
    OptSetRaw(ctx, inchOption, static_cast<DWORD>(shown));
}

// The public extents of a device mode and the exact inch fields.
void InchFromDevmode(DriverContext* ctx, const BYTE* d) {
  // The extents are read as signed 16-bit values, so a field with its top bit set counts as
  // negative and gives 0, as an unset one does.
  const auto length = static_cast<SHORT>(dm::Get16(d, dm::kOffPaperLength));
  const auto width = static_cast<SHORT>(dm::Get16(d, dm::kOffPaperWidth));
  OptSetRaw(ctx, opt::kdmPaperINCHLength, OptMmToInch(length > 0 ? static_cast<DWORD>(length) : 0));
  OptSetRaw(ctx, opt::kdmPaperINCHWidth, OptMmToInch(width > 0 ? static_cast<DWORD>(width) : 0));
}

void DevmodeFromInch(DriverContext* ctx, DmPaperExtentEvent* block) {
  // The event's own device mode comes first, then the context's settings. With neither, the event
  // stays unanswered and nothing is written.
  BYTE* d = block->devmode ? block->devmode : ctx->settings;
  if (!d) return;
  dm::Put16(d, dm::kOffPaperLength, static_cast<WORD>(OptInchToMmCeil(Raw(ctx, opt::kdmPaperINCHLength))));
  dm::Put16(d, dm::kOffPaperWidth, static_cast<WORD>(OptInchToMmCeil(Raw(ctx, opt::kdmPaperINCHWidth))));
  block->answered = 1;
}

void ItemActionRuns(DriverContext* ctx, const UcfItemActionEvent* block) {
  if (!block || !block->dialog) return;
  // The ten slots are copied only after the sheet was applied; leaving the list dialog any other
  // way keeps the per-slot options as they were.
  if (block->dialog->id == kListDialog && ctx->work && ctx->work->sheet.applied)
    for (int n = 0; n < kListCustomSizes; ++n) ListApplyCustomSize(ctx, n);
  // Testing the rule node in the loop condition keeps a null node from matching the items that
  // have none themselves.
  for (SHORT i = 0; block->ruleNode && i < block->dialog->itemCount; ++i) {
    const DialogItem& item = block->dialog->items[i];
    // The node identifies the item that triggered the action. The first item bound to it decides,
    // and the loop ends there even if its control needs no synchronisation.
    if (item.node != block->ruleNode) continue;
    if (item.controlId == kPaperSizeCombo) OptSyncPaperKeys(ctx, kSyncPaperChanged);
    if (In(kOutSizeCombos, item.controlId)) OptSyncPaperKeys(ctx, kSyncOutputChanged);
    break;
  }
}

}  // namespace

// The first item of a triple in the input dialog: the one shown, else the
// first one the dialog has.
const DialogItem* UcfCustomSizeFirstItem(DriverContext* ctx, const WORD (&ids)[3]) {
  const DialogDesc* dialog = TblFindDialog(ctx, kInputDialog);
  const DialogItem* first = nullptr;
  for (WORD id : ids) {
    const DialogItem* item = TblFindDialogItem(ctx, dialog, id);
    if (!item) continue;
    // An item without a window cannot be the one shown, but it can still serve as the fallback.
    if (item->window && IsWindowVisible(item->window)) return item;
    if (!first) first = item;
  }
  return first;
}

BOOL UcfCustomSizeInchMode(DriverContext* ctx) {
  return ctx && OptIsCustomPaperInch(ctx) && Raw(ctx, opt::wdmInputFreeSizeType) == 1 ? TRUE : FALSE;
}

void UcfCustomSizeClamp(DriverContext* ctx) {
  ClampOne(ctx, kLengthEdits, opt::kdmPaperFreeSizeLength, opt::kdmPaperINCHLength);
  ClampOne(ctx, kWidthEdits, opt::kdmPaperFreeSizeWidth, opt::kdmPaperINCHWidth);
}

// A result of 1 means the event belongs to this module, not that anything changed; the event block
// or the options show that.
int UcfCustomSizeEventHandler(DriverContext* ctx, DWORD event, void* params, void*) {
  switch (event) {
    case kEventEditShowValue:
    case kEventEditCompareValue:
    case kEventEditTypedValue:
    case kEventScrollValue: {
      auto* b = UcfEventParams<kEventEditShowValue, kEventEditCompareValue, kEventEditTypedValue,
                               kEventScrollValue>(params);
      if (!b || !UcfCustomSizeInchMode(ctx)) return 1;
      const WORD field = event == kEventScrollValue ? InchField(b->item, kLengthSpins, kWidthSpins)
                                                    : InchField(b->item, kLengthEdits, kWidthEdits);
      // An item outside the two triples leaves the block's value as the caller set it.
      if (!field) return 1;
      // Showing and comparing read the inch field into the block; typed and scrolled values go the
      // other way.
      if (event == kEventEditShowValue || event == kEventEditCompareValue)
        b->value = static_cast<INT64>(Raw(ctx, field));
      else
        OptSetRaw(ctx, field, static_cast<DWORD>(b->value));
      return 1;
    }
    case kEventEditStoreDevice:
    case kEventEditArrowStep: {
      auto* b = UcfEventParams<kEventEditStoreDevice, kEventEditArrowStep>(params);
      if (!b || !UcfCustomSizeInchMode(ctx)) return 1;
      // These events carry a device value, so it is converted before it is stored; the inch field
      // then follows each such step of the edit.
      if (const WORD field = InchField(b->item, kLengthEdits, kWidthEdits))
        OptSetRaw(ctx, field, OptGetInUserUnit(ctx, 0, b->value));
      return 1;
    }
    case kEventAlertRefused:
      if (UcfCustomSizeInchMode(ctx)) UcfCustomSizeClamp(ctx);
      return 1;
    case kEventFreeSizeTaken:
      if (params && UcfCustomSizeInchMode(ctx))
        InchFromDevmode(ctx, UcfEventParams<kEventFreeSizeTaken>(params));
      return 1;
    case kEventPaperExtentWrite:
      if (params && UcfCustomSizeInchMode(ctx))
        DevmodeFromInch(ctx, UcfEventParams<kEventPaperExtentWrite>(params));
      return 1;
    case kEventItemRange: {
      auto* b = UcfEventParams<kEventItemRange>(params);
      // Local bounds keep the block untouched when the item has no range.
      LONG lo = 0, hi = 0;
      if (b && UcfCustomSizeItemRange(ctx, b->item, &lo, &hi)) {
        b->least = lo;
        b->greatest = hi;
        b->answered = 1;
      }
      return 1;
    }
    case kEventItemActionRuns:
      ItemActionRuns(ctx, UcfEventParams<kEventItemActionRuns>(params));
      return 1;
    case kEventEditTwoDecimals: {
      auto* b = UcfEventParams<kEventEditTwoDecimals>(params);
      if (b && b->item && In(kSizeEdits, b->item->controlId)) b->answer = 1;
      return 1;
    }
    default:
      return 0;
  }
}
