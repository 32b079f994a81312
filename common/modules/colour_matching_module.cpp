/*
 * Translates action and event numbers into operations on the profile list. Most actions resolve an
 * option value or the selection to an entry number, then load or store through the shared transfer
 * options, so a load replaces whatever text they held. A deletion can leave options naming an
 * entry past the end; it therefore ends with the event that this module's own handler answers by
 * repairing those options.
 */
#include "common/modules/colour_matching_module.h"

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/install/printer_info.h"
#include "common/lists/quality_list.h"
#include "common/lookup/key_value_sets.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/tables/option_ids.h"
#include "common/validators/value_helpers.h"

namespace {

// The colour-matching options: all objects, then text, line and image; their
// capture bits are 1, 2, 4, 8.
constexpr WORD kModeOptions[4] = {opt::kdmColorMatchingMode, opt::wdmColorMatchingText,
                                  opt::wdmColorMatchingLine, opt::wdmColorMatchingImage};
constexpr UINT kEntryNameFirst = 565, kEntryNameLast = 580;
constexpr WORD kDensityPicture = 3039;
constexpr WORD kDensityScrollBars[3] = {3032, 3035, 3038};
// Ties a part number of the density picture to the option whose value sets that part's level.
struct DensityPart {
  WORD part;
  WORD option;
};
constexpr DensityPart kDensityParts[3] = {{6982, opt::kdmTonerSaveDensityText},
                                          {7668, opt::kdmTonerSaveDensityLine},
                                          {6990, opt::kdmTonerSaveDensityImage}};
// Indexed by the option value, so a higher value gives a lower level: 0 gives 25, 2 gives 0.
constexpr LONG kDensityLevels[3] = {25, 13, 0};

// The unsigned result lets one upper limit reject negative values too: -1 becomes 0xFFFFFFFF and
// fails a test such as object <= 2.
DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

// The index (0-3) of the colour-matching option in force; -1 for an object
// value that names none.
int OptionInForce(DriverContext* ctx) {
  if (Raw(ctx, opt::kdmAdjustMode) == 0) return 0;
  const DWORD object = Raw(ctx, opt::kdmAdjustObject);
  return object <= 2 ? static_cast<int>(object) + 1 : -1;
}

// A value that names no entry resolves to -1, which makes UcfCmmLoadEntry clear the transfer
// options; in StoreEntryOf the same -1 makes the store do nothing.
void LoadEntryOf(DriverContext* ctx, WORD option) {
  UcfCmmLoadEntry(ctx, UcfCmmEntryOfOption(ctx, Raw(ctx, option)));
}

void StoreEntryOf(DriverContext* ctx, WORD option) {
  UcfCmmStoreEntry(ctx, UcfCmmEntryOfOption(ctx, Raw(ctx, option)));
}

int EntryNames(DriverContext* ctx, UcfModuleTextEvent* block) {
  if (!block || block->stringId < kEntryNameFirst || block->stringId > kEntryNameLast || !block->text)
    return 0;
  // String 567 asks for entry 2. The name travels through the transfer options, so answering a
  // text request overwrites both of them, and a string past the end of the list gets the name of
  // entry 0.
  UcfCmmLoadEntry(ctx, static_cast<int>(block->stringId - kEntryNameFirst));
  block->text[0] = 0;
  if (const OptionKey* key = OptFindKey(ctx, kCmmNameOption))
    OptGetString(ctx, key, block->text, kUcfModuleTextChars);
  return 1;
}

// The colour-matching options that name an entry past the list take the
// values the user quality entry in force holds for them.
void RepairFromQualityEntry(DriverContext* ctx) {
  const LONG macro = ValGetUserMacroIndex(ctx);
  if (macro == -1) return;
  DWORD noted[4], quality[4];
  // The current values are noted first because the quality entry is then loaded over the live
  // options, just to read its four values.
  for (int i = 0; i < 4; ++i) noted[i] = Raw(ctx, kModeOptions[i]);
  CtxSnapshotPush(ctx);
  KeyTableCopy* keys = CtxCopyKeyTable(ctx);
  ListLoadQualityCopySlot(ctx, static_cast<int>(macro));
  for (int i = 0; i < 4; ++i) quality[i] = Raw(ctx, kModeOptions[i]);
  // The snapshot and the key table are put back before the repair below; values written earlier
  // would be undone with them.
  CtxSnapshotPop(ctx, TRUE);
  CtxRestoreKeyTable(ctx, keys);
  // With a count of 4, a noted 204 means entry 4 and is replaced, while 203 stays. Values below
  // 200 name no entry and are left alone.
  const int count = UcfCmmGetCount(ctx);
  for (int i = 0; i < 4; ++i)
    if (noted[i] >= kCmmEntryValueBase && static_cast<int>(noted[i] - kCmmEntryValueBase) >= count)
      OptSetRaw(ctx, kModeOptions[i], quality[i] & 0xFF);
}

void PictureLevel(DriverContext* ctx, UcfPictureLevelEvent* block) {
  if (!block || !block->item || block->item->controlId != kDensityPicture) return;
  for (const DensityPart& p : kDensityParts) {
    if (p.part != block->part) continue;
    const DWORD v = Raw(ctx, p.option);
    // For a value above 2 the block keeps the level it came with.
    if (v <= 2) block->level = kDensityLevels[v];
  }
}

void ScrollReversed(UcfItemAnswerEvent* block) {
  if (!block || !block->item) return;
  for (WORD id : kDensityScrollBars)
    if (block->item->controlId == id) block->answer = 1;
}

}  // namespace

void UcfCmmCaptureMode(DriverContext* ctx) {
  if (!ctx || !ctx->work) return;
  const int i = OptionInForce(ctx);
  if (i < 0) return;
  UcfModuleWork& w = ctx->work->moduleWork;
  // Bits accumulate, so options captured earlier stay marked; index 2 adds bit 4 and fills
  // captured[2].
  w.captureFlags = static_cast<BYTE>(w.captureFlags | (1u << i));
  w.captured[i] = static_cast<BYTE>(Raw(ctx, kModeOptions[i]));
}

int UcfCmmActionHandler(DriverContext* ctx, WORD action, void*) {
  switch (action) {
    case kCmmActionAdd: {
      const int count = UcfCmmGetCount(ctx);
      if (count < UcfCmmGetMax(ctx)) {
        // The count goes up before the store, since UcfCmmStoreEntry accepts only numbers below
        // it: with 3 entries it becomes 4, then entry 3 is written.
        UcfCmmSetCount(ctx, count + 1);
        UcfCmmStoreEntry(ctx, count);
      }
      return 1;
    }
    case kCmmActionDelete:
      UcfCmmDeleteEntry(ctx, UcfCmmSelectedEntry(ctx));
      // The capture precedes the event, so it takes the option value as it stood before the repair
      // can replace it.
      UcfCmmCaptureMode(ctx);
      CtxSendEvent<kEventQualityEntryChanged>(ctx);
      return 1;
    case kCmmActionStoreSelected:
      UcfCmmStoreEntry(ctx, UcfCmmSelectedEntry(ctx));
      return 1;
    case 114:
    case 115:
    case 116:
    case 117:
      // Action 116 gives index 2, wdmColorMatchingLine; the four numbers must stay in table order.
      LoadEntryOf(ctx, kModeOptions[action - 114]);
      return 1;
    case 118:
    case 119:
    case 120:
    case 121:
      StoreEntryOf(ctx, kModeOptions[action - 118]);
      return 1;
    case 122:
      CtxUcfAction(ctx, kCmmActionStoreSelected);
      return 1;
    case kCmmActionAddAndSelect:
      CtxUcfAction(ctx, kCmmActionAdd);
      return 1;
    case 124: {
      // An adjust mode that its key does not allow loads nothing, yet the action counts as
      // answered.
      if (!TblKeyAllowsValue(opt::kdmAdjustMode, static_cast<int32_t>(Raw(ctx, opt::kdmAdjustMode))))
        return 1;
      // An object value past the three names the image option.
      const DWORD object = Raw(ctx, opt::kdmAdjustObject);
      // Object 0 gives index 1, 1 gives 2, and 2 or more gives 3; OptionInForce instead refuses
      // objects above 2.
      const WORD option =
          Raw(ctx, opt::kdmAdjustMode) == 0 ? kModeOptions[0] : kModeOptions[object < 2 ? object + 1 : 3];
      const int entry = UcfCmmEntryOfOption(ctx, Raw(ctx, option));
      // Unlike LoadEntryOf, an option without an entry leaves the transfer options untouched here.
      if (entry >= 0) UcfCmmLoadEntry(ctx, entry);
      return 1;
    }
    default:
      return 0;
  }
}

int UcfCmmEventHandler(DriverContext* ctx, DWORD event, void* params, void*) {
  switch (event) {
    case kEventListsCopied: {
      const auto* b = UcfEventParams<kEventListsCopied>(params);
      return b ? UcfCmmCopyCounts(ctx, b->source, b->target, static_cast<DWORD>(b->current)) : 0;
    }
    case kEventModuleText:
      return EntryNames(ctx, UcfEventParams<kEventModuleText>(params));
    case kEventQualityEntryChanged:
      RepairFromQualityEntry(ctx);
      return 1;
    case kEventPicturePartLevel:
      PictureLevel(ctx, UcfEventParams<kEventPicturePartLevel>(params));
      return 1;
    case kEventScrollReversed:
      ScrollReversed(UcfEventParams<kEventScrollReversed>(params));
      return 1;
    default:
      return 0;
  }
}
