// Presence, usability, value lists and numeric ranges of options in a
// driver-query session, and the session kind.
#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/lists/stamps.h"
#include "common/lookup/key_controls.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/control_state.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/sys/os_version.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/units/length_units.h"
#include "common/validators/type_check.h"
#include "common/valuemap/user_units.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_support.h"

namespace {

// The pick-one node of an option with at least one value, or null.
const DescOptionNode* PickOneNode(WORD optionId, DriverContext* ctx) {
  // The layout and the data pointer are tested before the values are counted, so callers can treat
  // a returned node's data as a non-null list of value entries.
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescPickOne || !DescNodeData(node)) return nullptr;
  return DescCountValues(optionId, ctx) > 0 ? node : nullptr;
}

// Walks the values of a pick-one option: `visit`(index, value id) answers
// false to end the walk with -1. The count visited, -1 when none.
template <class Keep, class Visit>
int WalkValues(WORD optionId, DriverContext* ctx, Keep&& keep, Visit&& visit) {
  // The list is walked in stored order, and the index passed to `visit` counts kept values, not
  // list positions. With values A, B, C and B rejected by `keep`, `visit` gets (0, A) and (1, C)
  // and the result is 2, so output arrays have no gaps.
  if (!ctx) return -1;
  const DescOptionNode* node = PickOneNode(optionId, ctx);
  if (!node) return -1;
  int count = 0;
  for (const auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e;
       e = OptNextValueEntry(node, e)) {
    const WORD value = OptGetEntryValueId(node, e, nullptr);
    if (!keep(node, value)) continue;
    // One refused value voids the whole walk. Slots filled by earlier visits stay written, so a
    // caller must ignore its buffer on -1.
    if (!visit(count, value)) return -1;
    ++count;
  }
  return count > 0 ? count : -1;
}

// A half whose two outputs are both null is not looked up, so an option without a range fails the
// call only when its limits are asked for. The halves run in order: if the second fails, the first
// pair has already been written although the result is 0.
int Pair(WORD first, WORD second, LONG* min1, LONG* max1, LONG* min2, LONG* max2, DriverContext* ctx) {
  if (!min1 && !max1 && !min2 && !max2) return 0;
  if ((min1 || max1) && !QryNumericRange(first, min1, max1, ctx)) return 0;
  if ((min2 || max2) && !QryNumericRange(second, min2, max2, ctx)) return 0;
  return 1;
}

}  // namespace

// --- Availability --------------------------------------------------------------------

int DescIsOptionPresent(WORD optionId, DriverContext* ctx) {
  if (!ctx) return 0;
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  return node && !(DescNodeFlags(node) & kDescTypeUnknown) ? 1 : 0;
}

const DescOptionNode* QryFindOptionNode(WORD optionId, DriverContext* ctx) {
  if (!ctx) return nullptr;
  // The control's node is used only when the dialog and item exist, the dialog has at least one of
  // the flag bits 0x01 and 0x20, its rule node is not disabled and the item's symbol leads to a
  // node. A miss at any step falls through to the option's own node.
  if (const OptionControlPair* pair = TblFindKeyControl(ctx, optionId)) {
    const DialogDesc* dialog = TblFindDialog(ctx, pair->dialogId);
    const DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, pair->controlId) : nullptr;
    if (item && (dialog->flags & 0x21) && !OptIsOptionDisabled(ctx, dialog->ruleNode))
      if (const DescOptionNode* node = DescLookupNodeBySymbol(item->uiId, ctx)) return node;
  }
  return DescFindOptionNodeVariant(optionId, ctx);
}

int QryIsItemAvailable(WORD optionId, WORD value, int mode, DriverContext* ctx) {
  // Presence is tested on the option's own node, while the rules below run on the node
  // QryFindOptionNode picks, which may belong to a dialog control. Mode 0 therefore asks for
  // presence alone, and mode 3 applies both rule tests.
  if (!DescIsOptionPresent(optionId, ctx)) return 0;
  const DescOptionNode* node = QryFindOptionNode(optionId, ctx);
  if (!node) return 0;
  if ((mode & 1) && RuleIsValueDisabled(node, value, ctx)) return 0;
  if ((mode & 2) && RuleGetValueDisplayState(node, value, ctx) != 0) return 0;
  return 1;
}

int QryIsOptionUsableInDialog(WORD optionId, WORD dialogId, DriverContext* ctx) {
  if (!ctx) return 0;
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  if (!node) return 0;
  // Dialog id 0 passes a null dialog on to the item lookup, which is how QryIsOptionUsable asks
  // without naming a dialog. A nonzero id that matches no dialog is a failure and must not fall
  // into that case.
  const DialogDesc* dialog = dialogId ? TblFindDialog(ctx, dialogId) : nullptr;
  if (dialogId && !dialog) return 0;
  // The item is looked up by the symbol of the node found, not by `optionId`.
  const WORD number = static_cast<WORD>(DescNodeSymbol(node));
  if (!TblFindDialogItemByNumber(ctx, dialog, number)) return 0;
  return RuleIsValueDisabled(node, 0, ctx) ? 0 : 1;
}

int QryIsOptionUsable(WORD optionId, DriverContext* ctx) {
  return QryIsOptionUsableInDialog(optionId, 0, ctx);
}

int QryIsDialogItemUsable(WORD dialogId, WORD controlId, int mode, DriverContext* ctx) {
  if (!ctx) return 0;
  const DialogDesc* dialog = TblFindDialog(ctx, dialogId);
  const DialogItem* item = dialog ? TblFindDialogItem(ctx, dialog, controlId) : nullptr;
  // The rule tests below work by symbol, so an item without a `uiId` has nothing to evaluate and
  // counts as unusable.
  if (!item || !item->uiId) return 0;
  if ((mode & 1) && RuleIsValueDisabledBySymbol(item->uiId, 0, ctx)) return 0;
  if (mode & 2) return RuleValueDisplayStateBySymbol(item->uiId, 0, ctx) == 0 ? 1 : 0;
  return 1;
}

int QryWorkingStampPresent(DriverContext* ctx) {
  if (!ctx || !ctx->work) return 0;
  const WCHAR* name = OptGetKeyName(ctx, opt::kdmWmKind);
  if (!name || !name[0]) return 0;
  WCHAR section[kListSectionChars] = {};
  ListMakeStampKey(section, kListScratchStamp, ctx);
  WCHAR value[16] = {};
  SysIniReadString(section, name, TEXT(""), value, 16, CtxGetModelIniPath(ctx));
  // Only the first character matters, so a stored value cut to the 16-character buffer still
  // counts as present.
  return value[0] ? 1 : 0;
}

// --- Value lists ---------------------------------------------------------------------

int QryEnabledValueIds(WORD optionId, INT32* out, DriverContext* ctx) {
  // Only disabled values are dropped here; hidden ones stay in the list, unlike with filter bit 1
  // of QryValueIds. With a null `out` the walk still counts, so a caller can size its array first.
  return WalkValues(
      optionId, ctx,
      [&](const DescOptionNode* node, WORD value) { return !RuleIsValueDisabled(node, value, ctx); },
      [&](int i, WORD value) {
        const SymbolRecord* s = TblFindSymbolByChoice(ctx, optionId, value);
        if (!s) return false;
        if (out) out[i] = static_cast<INT32>(s->value);
        return true;
      });
}

namespace {

// Both arguments are captured by copy because the returned lambda outlives this call. Without bit
// 1 the rules are not evaluated and every value is kept.
auto Filter(int filter, DriverContext* ctx) {
  return [filter, ctx](const DescOptionNode* node, WORD value) {
    return !(filter & 1) ||
           (!RuleIsValueDisabled(node, value, ctx) && RuleGetValueDisplayState(node, value, ctx) == 0);
  };
}

}  // namespace

int QryValueIds(WORD optionId, WORD* out, int filter, DriverContext* ctx) {
  return WalkValues(optionId, ctx, Filter(filter, ctx), [&](int i, WORD value) {
    const SymbolRecord* s = TblFindSymbolByChoice(ctx, optionId, value);
    if (!s) return false;
    // Only the low 16 bits of the code are kept: 0x00010005 is stored as 5.
    if (out) out[i] = static_cast<WORD>(s->value & 0xFFFF);
    return true;
  });
}

int QryValueNames(WORD optionId, WCHAR* out, int slotChars, int filter, DriverContext* ctx) {
  // A slot needs room for at least its terminator, since the last write below goes to `slotChars -
  // 1`. When only counting, `slotChars` is not used.
  if (out && slotChars <= 0) return -1;
  return WalkValues(optionId, ctx, Filter(filter, ctx), [&](int i, WORD value) {
    if (!TblFindSymbolByChoice(ctx, optionId, value)) return false;
    if (out) {
      // Slots are packed back to back: with 64 characters per slot, the third name (i = 2) starts
      // at character 128.
      WCHAR* slot = out + static_cast<size_t>(i) * static_cast<size_t>(slotChars);
      std::memset(slot, 0, sizeof(WCHAR) * static_cast<size_t>(slotChars));
      UiResLoadString(ctx, value, slot, static_cast<DWORD>(slotChars), FALSE);
      // The last character is forced to zero, so a name that fills its slot still ends inside it.
      slot[slotChars - 1] = 0;
    }
    return true;
  });
}

// --- Numeric limits ------------------------------------------------------------------

int QryNumericRange(WORD optionId, LONG* minimum, LONG* maximum, DriverContext* ctx) {
  if (!ctx) return 0;
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescNumeric || !DescNodeData(node)) return 0;
  LONG lo = 0, hi = 0;
  // The bounds go into locals first so that either output may be null.
  ValNumericBounds(DescNodeData(node), &lo, &hi);
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
  return 1;
}

int QryScaleLimits(SHORT* minimum, SHORT* maximum, DriverContext* ctx) {
  if (!minimum && !maximum) return 0;
  LONG lo[2] = {}, hi[2] = {};
  // Both ranges are read before anything is written, so a failure leaves the outputs untouched.
  // Each non-null output must have room for two values: index 0 horizontal, index 1 vertical.
  if (!QryNumericRange(opt::kdmScaleH, &lo[0], &hi[0], ctx) ||
      !QryNumericRange(opt::kdmScaleV, &lo[1], &hi[1], ctx))
    return 0;
  for (int i = 0; i < 2; ++i) {
    if (minimum) minimum[i] = static_cast<SHORT>(lo[i]);
    if (maximum) maximum[i] = static_cast<SHORT>(hi[i]);
  }
  return 1;
}

int QryMarginLimits(LONG* minOdd, LONG* maxOdd, LONG* minEven, LONG* maxEven, DriverContext* ctx) {
  return Pair(opt::kdmMarginOdd, opt::kdmMarginEven, minOdd, maxOdd, minEven, maxEven, ctx);
}

int QryShiftLimits(LONG* minX, LONG* maxX, LONG* minY, LONG* maxY, DriverContext* ctx) {
  return Pair(opt::kdmShiftMarginX, opt::kdmShiftMarginY, minX, maxX, minY, maxY, ctx);
}

int QryCreepLimits(LONG* minInside, LONG* maxInside, LONG* minOutside, LONG* maxOutside, DriverContext* ctx) {
  return Pair(opt::kdmCreepMarginInside, opt::kdmCreepMarginOutside, minInside, maxInside, minOutside,
              maxOutside, ctx);
}

int CapsCustomExtentRange(LONG* out, int maximum, DriverContext* ctx) {
  if (!out || !ctx) return 0;
  const UINT slots[2][2] = {{kDcCustomWidthMin, kDcCustomWidthMax}, {kDcCustomLengthMin, kDcCustomLengthMax}};
  const WORD ids[2] = {opt::wdmFreeSizeWidth, opt::wdmFreeSizeLength};
  for (int i = 0; i < 2; ++i) {
    // `maximum` selects the column of `slots`, and `i` the row: width goes to out[0], length to
    // out[1].
    const DWORD dots = static_cast<DWORD>(TblGetConstantNumber(ctx, slots[i][maximum ? 1 : 0]));
    LONG value = static_cast<LONG>(OptDeviceToUser(1, dots, 1200));
    DWORD least = 0, greatest = 0;
    if (OptGetCustomSizeLimits(ctx, ids[i], &least, &greatest)) {
      // The constant is held within the option's own limits when it has them: 3000 with limits 900
      // to 2970 becomes 2970. Without limits the converted constant is returned as it is.
      if (value < static_cast<LONG>(least)) value = static_cast<LONG>(least);
      if (value > static_cast<LONG>(greatest)) value = static_cast<LONG>(greatest);
    }
    out[i] = value;
  }
  return 1;
}

LONG QryMaxCopies(DriverContext* ctx) {
  LONG hi = 0;
  // The option's own range takes precedence over the driver constant. A null context makes the
  // range query fail, so the fallback has to test it again and yields 0.
  if (QryNumericRange(opt::dmCopies, nullptr, &hi, ctx)) return hi;
  return ctx ? static_cast<LONG>(TblGetConstantNumber(ctx, kDcMaxCopies)) : 0;
}

// --- Session kind ----------------------------------------------------------------------

int QryInTerminalSession(DriverContext* ctx) {
  // The order matters: the context and its settings are checked before the raw option is read.
  return ctx && ctx->settings && !SysIsWin9x() && OptGetRaw(ctx, opt::kdmTSE) ? 1 : 0;
}

int QryInTerminalSessionNoAdmin(DriverContext* ctx) {
  // A null context is stopped by the first test, so `kdmAdmin` is read only inside a terminal
  // session.
  return QryInTerminalSession(ctx) && !OptGetRaw(ctx, opt::kdmAdmin) ? 1 : 0;
}

int QryIsMachineVariant(DriverContext* ctx) { return TblGetConstantNumber(ctx, kDcDriverType) == 1 ? 1 : 0; }
