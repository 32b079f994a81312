#include "common/devmode/selectable_values.h"

#include <cstring>
#include <new>
#include <vector>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/description/desc_derived.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/constraint_resolver.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/cond_list.h"
#include "common/sys/memory.h"
#include "common/tables/capability_set.h"
#include "common/tables/lock_overrides.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/choice_mapping.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WORD kLastDevmodeOption = 722;

UINT64 Raw(DriverContext* ctx, DWORD id) { return OptGetRaw(ctx, static_cast<WORD>(id)); }

const PjlVariable* Variables(UINT* count) {
  const TableDescriptor* table = TblGetPjlVarTable();
  *count = CtxHasCapability(kCapPjlVariableCount) ? TblPjlVarCount() : static_cast<UINT>(table->count);
  return TblRecords<PjlVariable>(table);
}

UINT ValueCount(const PjlValueList* list) {
  if (!list) return 0;
  return CtxHasCapability(kCapPjlVariableCount) ? TblPjlValueCount(list) : static_cast<UINT>(list->count);
}

// The locked value of the option when a setting lock pins it: the first
// value of the list whose driver value is the lock's value.
const PjlValue* LockedValue(DriverContext* ctx, WORD optionId, const PjlValueList* list, UINT n) {
  if (!UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0)) return nullptr;
  const LockOverrideRow* rows = TblGetLockOverrideTable();
  for (UINT r = 0; r < TblLockOverrideCount(); ++r) {
    if (rows[r].optionId == 0 || rows[r].optionId != optionId || Raw(ctx, rows[r].lockBitId) == 0) continue;
    const auto locked = static_cast<INT32>(Raw(ctx, rows[r].lockValueId));
    for (UINT i = 0; i < n; ++i)
      if (list->records[i].driverValue == locked) return &list->records[i];
  }
  return nullptr;
}

// The settings a trial may change, kept whole so that nothing of it stays:
// the settings block, the keys' change marks, the change word and the dirty flag.
struct TrialState {
  BYTE* block = nullptr;
  KeyTableCopy* keys = nullptr;
  DWORD changeWord = 0;
  LONG dirty = 0;

  bool Save(DriverContext* ctx) {
    block = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
    keys = CtxCopyKeyTable(ctx);
    if (!block || !keys || (keys->count == 0 && ctx->keys && ctx->keys->count != 0)) return false;
    std::memcpy(block, ctx->settings, kSettingsBlockSize);
    changeWord = ctx->work->changeWord;
    dirty = ctx->work->dirty;
    return true;
  }
  void Restore(DriverContext* ctx) {
    std::memcpy(ctx->settings, block, kSettingsBlockSize);
    CtxRestoreKeyTable(ctx, keys);  // frees the copy
    keys = nullptr;
    ctx->work->changeWord = changeWord;
    ctx->work->dirty = dirty;
  }
  ~TrialState() {
    SysFreeWiped(block);
    if (keys) {
      SysFree(keys->records);
      SysFree(keys);
    }
  }
};

// The (option, value) pairs a trial stored, each with the value as the
// option read it back right after the store. The list is as long as the
// trial needs: the variable's own option and every linked setting.
struct Recorded {
  WORD id;
  UINT64 stored;
};

UINT CountTerms(const CondTerm* t) {
  UINT n = 0;
  for (; t; t = t->next) ++n;
  return n;
}

void Record(DriverContext* ctx, Recorded* list, UINT* n, WORD id, UINT64 value) {
  OptSetRaw(ctx, id, value);
  list[*n] = Recorded{id, OptGetRaw(ctx, id)};
  ++*n;
}

void RecordTerms(DriverContext* ctx, Recorded* list, UINT* n, const CondTerm* t) {
  for (; t; t = t->next) Record(ctx, list, n, static_cast<WORD>(t->optionId), static_cast<UINT64>(t->value));
}

// Applies the value with its settings to the context, resolves the rules and
// tells whether what was applied stayed. The whole settings state is put back
// afterwards; without the memory to keep it, the value counts as not
// selectable and nothing is tried.
int TryByApplying(DriverContext* ctx, const PjlVariable* v, const PjlValue* value) {
  if (!ctx->settings || !ctx->work) return 0;
  TrialState saved;
  const UINT capacity = 1 + CountTerms(v->dependents) + CountTerms(value->linked);
  auto* pairs = static_cast<Recorded*>(SysAllocZero(sizeof(Recorded) * capacity));
  if (!pairs || !saved.Save(ctx)) {
    SysFree(pairs);
    return 0;
  }
  UINT n = 0;
  if (!(value->flags & kValHidden) && v->optionId != 0 && v->optionId <= kLastDevmodeOption)
    Record(ctx, pairs, &n, static_cast<WORD>(v->optionId),
           static_cast<UINT64>(static_cast<DWORD>(value->driverValue)));
  RecordTerms(ctx, pairs, &n, v->dependents);
  RecordTerms(ctx, pairs, &n, value->linked);
  RuleResolveConstraints(ctx);
  int kept = 1;
  for (UINT i = n; i-- > 0;) {
    if (OptGetRaw(ctx, pairs[i].id) != pairs[i].stored) {
      kept = 0;
      break;
    }
  }
  saved.Restore(ctx);
  SysFree(pairs);
  return kept;
}

}  // namespace

namespace {

// Whether the description lists the value, worked out from the description.
bool DescribedInDescription(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value) {
  const WORD id = static_cast<WORD>(variable->optionId);
  const DescOptionNode* node = DescFindOptionNode(id, ctx);
  if (!node || !DescIsPickKind(DescNodeFlags(node))) return true;
  const OptionKey* key = OptFindKey(ctx, id);
  const ValuePair* map = key && key->info ? key->info->valueMap : nullptr;
  const auto stored = static_cast<DWORD>(value->driverValue);
  for (auto e = static_cast<const DescValueEntry*>(DescGetValueList(id, ctx, nullptr)); e;
       e = DescEntryNext(e)) {
    const WORD choice = OptGetEntryValueId(node, e, nullptr);
    if (choice == 0) break;
    if (VmapToValue(VmapSelectList(map, false), id, choice, nullptr) == stored) return true;
    if (VmapHasLandscapeList(id) && VmapToValue(VmapSelectList(map, true), id, choice, nullptr) == stored)
      return true;
  }
  return false;
}

// The answers for every value of the vocabulary's table, kept with the
// description (they depend on it and the static tables alone): one byte per
// value, the variables' lists one after another.
struct DescribedValues {
  const PjlVariable* variables;
  UINT64 count;
  std::vector<size_t> first;  // per variable: its first value's byte
  std::vector<BYTE> described;
};

bool IsAsked(const PjlVariable& v, const PjlValue& value) {
  return !(value.flags & kValHidden) && v.optionId != 0 && v.optionId <= kLastDevmodeOption;
}

void* BuildDescribedValues(DriverContext* ctx) {
  const TableDescriptor* table = TblGetPjlVarTable();
  const auto* vars = TblRecords<PjlVariable>(table);
  try {
    auto* d = new DescribedValues{vars, table->count, {}, {}};
    for (UINT64 i = 0; i < table->count; ++i) {
      d->first.push_back(d->described.size());
      const PjlValueList* list = TblPjlValuesOf(vars[i]);
      for (UINT64 k = 0; list && list->records && k < list->count; ++k) {
        const PjlValue& value = list->records[k];
        d->described.push_back(!IsAsked(vars[i], value) || DescribedInDescription(ctx, &vars[i], &value) ? 1
                                                                                                         : 0);
      }
    }
    return d;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FreeDescribedValues(void* data) { delete static_cast<DescribedValues*>(data); }

}  // namespace

bool ValIsValueDescribed(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value) {
  if (!ctx || !variable || !value || !IsAsked(*variable, *value)) return true;
  const auto* d = static_cast<const DescribedValues*>(
      DescGetDerived(ctx, DescDerivedKind::kDescribedValues, {BuildDescribedValues, FreeDescribedValues}));
  // A variable of the table: its answer as kept; any other is worked out.
  if (d && variable >= d->variables && variable < d->variables + d->count) {
    const size_t i = static_cast<size_t>(variable - d->variables);
    const PjlValueList* list = TblPjlValuesOf(*variable);
    if (list && list->records && value >= list->records && value < list->records + list->count)
      return d->described[d->first[i] + static_cast<size_t>(value - list->records)] != 0;
  }
  return DescribedInDescription(ctx, variable, value);
}

const PjlVariable* ValFindSelectListEntry(DriverContext* ctx, WORD optionId, UINT64 mask) {
  if (optionId == 0) return nullptr;
  UINT n = 0;
  const PjlVariable* vars = Variables(&n);
  for (UINT i = 0; i < n; ++i) {
    const PjlVariable& v = vars[i];
    if (v.optionId == 0 || v.optionId != optionId) continue;
    if (!(v.access & mask)) return nullptr;
    if ((v.access & kPjlPrinterOption) && v.condition && !RuleEvalCondListMapped(ctx, v.condition))
      return nullptr;
    return &v;
  }
  return nullptr;
}

int ValCheckNupLock(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value) {
  if (!UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) || !OptAnyLockBitSet(ctx) || !variable ||
      variable->optionId != opt::kdmNUPType || !OptIsNupLocked(ctx))
    return 1;
  if (value->driverValue == 0) return 0;
  if (OptIsNupAllLocked(ctx)) return 1;
  if (!value->linked) return 1;
  return Raw(ctx, opt::wdmLock003Info) == static_cast<UINT64>(value->linked->value) ? 1 : 0;
}

int ValTrySelectValue(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value) {
  if (!ctx || !variable || !value) return 0;
  int ok = (variable->flags & kPjlByTrial) ? TryByApplying(ctx, variable, value)
                                           : RuleEvalCondList(ctx, value->condition);
  if (ok) ok = ValIsValueDescribed(ctx, variable, value) ? 1 : 0;
  if (ok) ok = ValCheckNupLock(ctx, variable, value);
  return ok;
}

int ValCollectSelectableValues(DriverContext* ctx, WORD optionId, UINT capacity, DWORD* buffer, UINT* count,
                               BOOL skipHidden) {
  if (count) *count = 0;
  const PjlVariable* v = ValFindSelectListEntry(ctx, optionId, kPjlJobCommand);
  const PjlValueList* list = v ? TblPjlValuesOf(*v) : nullptr;
  const UINT n = ValueCount(list);
  if (n == 0) return 0;
  auto* slots = static_cast<DWORD*>(SysAllocZero(sizeof(DWORD) * n));
  if (!slots) return -1;
  UINT found = 0;
  if (const PjlValue* locked = LockedValue(ctx, optionId, list, n)) {
    slots[found++] = static_cast<DWORD>(locked->driverValue);
  } else {
    for (UINT i = 0; i < n; ++i) {
      const PjlValue& value = list->records[i];
      if (skipHidden && (value.flags & kValHidden)) continue;
      if (ValTrySelectValue(ctx, v, &value)) slots[found++] = static_cast<DWORD>(value.driverValue);
    }
  }
  int result = 0;
  if (found > 0) {
    if (count) *count = found;
    if (buffer && capacity >= found)
      std::memcpy(buffer, slots, sizeof(DWORD) * found);
    else
      result = 1;
  }
  SysFree(slots);
  return result;
}

int ValGetSelectableValues(DriverContext* ctx, WORD optionId, UINT capacity, DWORD* buffer, UINT* count) {
  return ValCollectSelectableValues(ctx, optionId, capacity, buffer, count, FALSE);
}

int ValHasSelectableValue(DriverContext* ctx, WORD optionId) {
  UINT n = 0;
  return ValCollectSelectableValues(ctx, optionId, 0, nullptr, &n, TRUE) >= 0 && n > 0 ? 1 : 0;
}
