/*
 * Judges a value by the kind of the option's description node: Pick kinds go through the node's
 * value list and its rules, Boolean and Numeric through a test of their own. For a key with a
 * value map the stored value is first turned into its choice, since that is what the list holds.
 * ValIsPublicValueAllowed puts the search for key and node in front of this check.
 * ValValidatePublicField adds the repair, so it may write to the context where the others only
 * answer.
 */
#include "common/validators/type_check.h"

#include <cstddef>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/validators/option_validation.h"
#include "common/validators/value_helpers.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WORD kKindWordUnknownOnly = 0x2000;  // TypeUnknown and no kind

}  // namespace

bool ValIsListKind(WORD kind) {
  return kind == kDescPickOne || kind == kDescPickMany || kind == kDescPickPage || kind == kDescPickSlot;
}

// A null node counts as kind 0 and so reaches the last return, which accepts the value.
int ValCheckScalarKind(const DescOptionNode* node, DWORD value) {
  const WORD kind = node ? DescLayoutKind(DescNodeFlags(node)) : 0;
  if (kind == kDescBoolean) return ValIsBoolean(value);
  if (kind == kDescNumeric) return ValIsInNumericRange(DescNodeData(node), value);
  return 1;
}

bool ValKeyHasValueMap(const OptionKey* key) { return key && key->info && key->info->valueMap; }

// When the answer is false, listValue is left untouched.
bool ValListValueOf(DriverContext* ctx, OptionKey* key, DWORD value, DWORD* listValue) {
  if (!ValKeyHasValueMap(key)) {
    *listValue = value;
    return true;
  }
  // A value without a choice of its own maps to itself; the map does not know it.
  if (!OptHasChoiceForValue(ctx, key, value)) return false;
  *listValue = OptMapValueToChoice(ctx, key, value);
  return true;
}

ValListed ValFindListed(DriverContext* ctx, OptionKey* key, const DescOptionNode* node, DWORD value,
                        WORD* valueId) {
  DWORD listed = 0;
  if (!ValListValueOf(ctx, key, value, &listed)) return ValListed::kNo;
  const auto* list = node ? static_cast<const DescValueEntry*>(DescNodeData(node)) : nullptr;
  // Without a list only the key's map can vouch for the value, and a choice of 0 does not count.
  // valueId is not written here, so it may be read only after kYes.
  if (!list) return ValKeyHasValueMap(key) && listed != 0 ? ValListed::kMapOnly : ValListed::kNo;
  if (!ValIsInValueList(list, listed)) {
    // A key of two lists in landscape: the description names the portrait
    // choices, the entry of the same stored value stands.
    const DescValueEntry* e = key && VmapUsesLandscapeList(ctx, static_cast<WORD>(key->id))
                                  ? OptFindEntryOfValue(ctx, key, list, value)
                                  : nullptr;
    if (!e) return ValListed::kNo;
    // From here on the id of the entry found replaces the mapped choice, so that the rules are
    // asked about an entry the list really has.
    listed = DescEntryValueId(e);
  }
  *valueId = static_cast<WORD>(listed);
  return ValListed::kYes;
}

int ValIsInValueList(const DescValueEntry* list, DWORD value) {
  // The entry's value is 64 bits wide and the DWORD is widened with zeros, so an entry above
  // 0xFFFFFFFF never matches. A null list gives 0.
  for (const DescValueEntry* e = list; e; e = DescEntryNext(e))
    if (DescField<uint64_t>(e, offsetof(DescValueEntry, value)) == value) return 1;
  return 0;
}

int ValIsBoolean(DWORD value) { return value == 0 || value == 1 ? 1 : 0; }

void ValNumericBounds(const void* record, LONG* minimum, LONG* maximum) {
  *minimum = DescField<int32_t>(record, offsetof(DescNumericData, minimum));
  *maximum = DescField<int32_t>(record, offsetof(DescNumericData, maximum));
}

int ValIsInNumericRange(const void* record, DWORD value) {
  if (!record) return 0;
  LONG minimum = 0, maximum = 0;
  ValNumericBounds(record, &minimum, &maximum);
  // The value is compared as signed: 0xFFFFFFFF counts as -1 and passes a range of -5 to 5.
  return ValInRange(value, minimum, maximum) ? 1 : 0;
}

int ValCheckValueByType(OptionKey* key, WORD optionId, DWORD value, DriverContext* ctx) {
  const DescOptionNode* node = DescFindOptionNodeVariant(optionId, ctx);
  const WORD kind = node ? DescLayoutKind(DescNodeFlags(node)) : 0;
  if (ValIsListKind(kind)) {
    WORD valueId = 0;
    const ValListed listed = ValFindListed(ctx, key, node, value, &valueId);
    // kMapOnly is accepted without asking the rules, because there is no list entry whose id they
    // could judge.
    if (listed != ValListed::kYes) return listed == ValListed::kMapOnly ? 1 : 0;
    return RuleIsValueDisabled(node, valueId, ctx) ? 0 : 1;
  }
  return ValCheckScalarKind(node, value);
}

int ValIsPublicValueAllowed(WORD optionId, DWORD value, DriverContext* ctx) {
  OptionKey* key = nullptr;
  const DescOptionNode* node = nullptr;
  if (const int found = ValFindKeyAndNode(optionId, ctx, &key, &node); found != kValValid) return found;
  // The whole kind word is compared, so a node with further bits set still goes on to the check by
  // type.
  if (DescNodeFlags(node) == kKindWordUnknownOnly) return kValNoNode;
  return ValCheckValueByType(key, optionId, value, ctx);
}

int ValValidatePublicField(WORD optionId, DWORD value, DriverContext* ctx) {
  const int answer = ValIsPublicValueAllowed(optionId, value, ctx);
  // Only an invalid value goes on to the repair; the answers for a missing key or node are handed
  // back unchanged.
  if (answer != kValInvalid) return answer;
  OptionKey* key = OptFindKey(ctx, optionId);
  // Such a key is never reset here. A value that the list or a rule turned down still passes when
  // the map has a choice for it.
  if (ValKeyHasValueMap(key) && (DescGetOptionTypeWord(optionId, ctx) & (kDescPickOne | kDescPickMany)))
    return OptHasChoiceForValue(ctx, key, value) ? kValValid : kValInvalid;
  // The preset number has its own repair, which is given the rejected value; the general reset
  // does not look at it.
  if (optionId == opt::kdmPresetNo)
    ValRepairPresetNo(ctx, value);
  else
    DmResetOptionToDefault(ctx, optionId);
  return kValValid;
}
