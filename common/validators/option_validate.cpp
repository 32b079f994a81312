/*
 * Validates a value for an option and repairs the option when the check fails, or only answers
 * whether the value may be chosen. Both entry points first look up the key and node and pass a
 * failed lookup straight back. The validating one then asks the library's hook, runs the
 * rule-aware check and picks a repair: presets have their own, and for other options the merge
 * flags in the context's work area decide between keeping, clamping and resetting.
 */
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_nodes.h"
#include "common/validators/option_validation.h"
#include "common/validators/type_check.h"
#include "common/validators/value_helpers.h"
#include "common/valuemap/option_choices.h"

namespace {

// kdmPresetNo's choices: 119 + n for preset n (0-15), 118 for none.
constexpr DWORD kPresetChoiceFirst = 119;
constexpr DWORD kPresetChoiceLast = 134;
constexpr DWORD kPresetChoiceNone = 118;
constexpr DWORD kPresetNone = 255;

// A null context or one without a work area counts as no flags, which leads to the plain reset.
DWORD MergeFlags(const DriverContext* ctx) { return ctx && ctx->work ? ctx->work->mergeFlags : 0; }

}  // namespace

int ValFindKeyAndNode(WORD id, DriverContext* ctx, OptionKey** key, const DescOptionNode** node) {
  *key = OptFindKey(ctx, id);
  *node = nullptr;
  // The key may be null or set with this answer, but the node is null.
  if (!*key || (*key)->symbolId == 0) return kValNoSymbol;
  *node = DescFindOptionNodeVariant(id, ctx);
  return *node ? kValValid : kValNoNode;
}

void ValRepairPresetNo(DriverContext* ctx, DWORD value) {
  DWORD preset = value;
  // Choice 121 becomes preset 2 and passes, leaving the option untouched; 200 is no choice, stays
  // 200 and fails, so choice 0 is set.
  if (value >= kPresetChoiceFirst && value <= kPresetChoiceLast)
    preset = value - kPresetChoiceFirst;
  else if (value == kPresetChoiceNone)
    preset = kPresetNone;
  if (ValIsPresetNumber(preset)) return;
  OptSet(ctx, opt::kdmPresetNo, 0);
}

void ValClampScaleOrReset(DriverContext* ctx, OptionKey* key, WORD id, DWORD value) {
  if (id == opt::kdmScaleH || id == opt::kdmScaleV) {
    const DescOptionNode* node = DescFindOptionNodeVariant(id, ctx);
    const void* range =
        node && DescLayoutKind(DescNodeFlags(node)) == kDescNumeric ? DescNodeData(node) : nullptr;
    if (range) {
      // Bounds are compared signed. With bounds 20 and 400, 500 stores 400 and 10 stores 20.
      const auto v = static_cast<LONG>(value);
      LONG minimum = 0, maximum = 0;
      ValNumericBounds(range, &minimum, &maximum);
      if (v < minimum || v > maximum) {
        OptSetByKey(ctx, key, static_cast<DWORD>(v < minimum ? minimum : maximum));
        return;
      }
    }
  }
  // Also reached by a value inside the range that failed the check for another reason, such as a
  // rule.
  DmResetOptionToDefault(ctx, id);
}

ValLibraryForms& ValLibraryValues() {
  // Zero-initialised and shared by all callers, so the hook is null until it is filled in.
  static ValLibraryForms forms{};
  return forms;
}

int ValValidateOption(WORD id, DWORD value, DriverContext* ctx) {
  OptionKey* key = nullptr;
  const DescOptionNode* node = nullptr;
  if (const int found = ValFindKeyAndNode(id, ctx, &key, &node); found != kValValid) return found;
  // Runs before the check, so a value accepted here also skips the N-up reconciling.
  if (const auto always = ValLibraryValues().alwaysValid; always && always(id, value)) return kValValid;
  const int d = ValCheckOptionValue(key, id, value, ctx, node);
  if (d == kValValid || d == kValDisplayed) return kValValid;
  if (id == opt::kdmPresetNo) {
    ValRepairPresetNo(ctx, value);
    return kValValid;
  }
  const DWORD flags = MergeFlags(ctx);
  // Only a refused value is kept; one that is not a value of the option is still repaired.
  if (d == kValRefused && (flags & kValMergeKeepRefused)) return kValValid;
  if (flags & kValMergeClampScale)
    ValClampScaleOrReset(ctx, key, id, value);
  else
    DmResetOptionToDefault(ctx, id);
  return kValValid;
}

int ValIsValueAllowed(WORD id, DWORD value, DriverContext* ctx) {
  OptionKey* key = nullptr;
  const DescOptionNode* node = nullptr;
  if (const int found = ValFindKeyAndNode(id, ctx, &key, &node); found != kValValid) return found;
  // Passing false for reconcile keeps this query from changing the N-up settings.
  const int d = ValCheckOptionValueAs(key, id, value, ctx, node, false);
  return d == kValValid || d == kValDisplayed ? kValValid : kValInvalid;
}
