// The constraint engine: parsed "@PJL SET" lines into option values of the
// session's context, what each line set, the couplings PJL expresses apart
// from the driver (punch position and punch-hole kind, binding edge and
// booklet kind, feed direction), and the availability and independence tests.
#include <cstring>

#include "common/conditions/finishing_conditions.h"
#include "common/context/driver_context.h"
#include "common/description/desc_records.h"
#include "common/devmode/constraint_resolver.h"
#include "common/devmode/selectable_values.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/cond_list.h"
#include "common/rules/rule_transacts.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "common/tables/pjl_variables.h"
#include "common/tables/settings_layout.h"
#include "common/validators/option_validation.h"
#include "common/valuemap/option_choices.h"
#include "exclude/constraints/session.h"
#include "exclude/constraints/values.h"
#include "exclude/pjl/command_text.h"

namespace {

const PjlVariable* Variables(UINT64* count) {
  const TableDescriptor* table = TblGetPjlVarTable();
  *count = table->count;
  return TblRecords<PjlVariable>(table);
}

// A null variable, a variable without a list and a list without records all count as 0. Loops
// bounded by this count may therefore index list->records without a null test of their own.
UINT ValueCount(const PjlVariable* v) {
  const PjlValueList* list = v ? TblPjlValuesOf(*v) : nullptr;
  return list && list->records ? static_cast<UINT>(list->count) : 0;
}

// The whole combination must be present, not just one bit, so a coupling flag without kPjlCoupled
// does not match the tests that ask for both.
bool HasFlags(const PjlVariable* v, UINT64 flags) { return (v->flags & flags) == flags; }
bool IsListKind(const PjlVariable* v) { return v->kind == kPjlEnumerated || v->kind == kPjlTwoState; }
// Ids are 1-based while the session's touched and value arrays are indexed by id - 1; id 0 must be
// refused here or it would index before the array.
bool InSlots(DWORD id) { return id >= 1 && id <= kExcSlotCount; }
// Ids in this range are read from and written to the driver context. kExcLastContextOption must
// not exceed kExcSlotCount, because the loops over context options index the touched array with
// the same ids.
bool InContext(DWORD id) { return id >= 1 && id <= kExcLastContextOption; }

INT32 ReadOption(const DriverContext* ctx, DWORD id) {
  return static_cast<INT32>(static_cast<UINT32>(OptGetRaw(ctx, static_cast<WORD>(id))));
}
// The cast through UINT32 stops sign extension: -1 is handed on as 0xFFFFFFFF, not as 64 set bits,
// and ReadOption turns the low 32 bits back into -1.
void WriteOption(DriverContext* ctx, DWORD id, INT32 value) {
  OptSetRaw(ctx, static_cast<WORD>(id), static_cast<UINT64>(static_cast<UINT32>(value)));
}

// Positions inside a punch code and a binding code.
int PunchPosition(INT32 code) {
  // The result is the offset of the code above its base: 18 gives 1 and 19 gives 2, both above 17.
  // Code 66 also counts as position 2, but PunchBase keeps it whole, so base plus position does
  // not rebuild 66.
  switch (code) {
    case 2:
    case 18:
    case 34:
    case 50:
      return 1;
    case 3:
    case 19:
    case 35:
    case 51:
    case 66:
      return 2;
    default:
      return 0;
  }
}
// Strips the position from a code: 34 and 35 both give 33. Codes without a position, and 66, come
// back unchanged.
INT32 PunchBase(INT32 code) {
  switch (code) {
    case 2:
    case 18:
    case 34:
    case 50:
      return code - 1;
    case 3:
    case 19:
    case 35:
    case 51:
      return code - 2;
    default:
      return code;
  }
}
// The offset of a binding code above its booklet base: 21 gives 1 and 22 gives 2, so both belong
// to base 20. Unlisted codes, the bases among them, give 0.
int BindingPosition(INT32 code) {
  switch (code) {
    case 2:
    case 18:
    case 21:
      return 1;
    case 3:
    case 19:
    case 22:
      return 2;
    default:
      return 0;
  }
}

bool IsDefaultRecord(const PjlValue* p) { return (p->flags & kPjlValueDefault) != 0; }

// A value the printer can do: its condition over the installed options holds
// and the model's description offers it.
bool IsAvailable(DriverContext* ctx, const PjlVariable* v, const PjlValue* p) {
  return RuleEvalCondList(ctx, p->condition) && ValIsValueDescribed(ctx, v, p);
}

// The requested line a query composes for a value.
bool ComposeRequest(ExcText* text, const char* name, const char* word) {
  return ExcEmitSetLine(text, name, word) == 0;
}

}  // namespace

// --- Snapshot ----------------------------------------------------------------------

ExcSettingsSnapshot::ExcSettingsSnapshot(DriverContext* ctx) : ctx_(ctx), saved_(nullptr) {
  // Without a context or a settings block saved_ stays null, as it does when the allocation fails.
  // The destructor then restores nothing, so a caller has to test ok() before it changes settings.
  if (!ctx || !ctx->settings) return;
  saved_ = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
  if (saved_) std::memcpy(saved_, ctx->settings, kSettingsBlockSize);
}
// Restoring in the destructor covers early returns too. A return expression that reads an option
// is evaluated before this runs, so it still sees the trial's value. The context and its settings
// block must outlive the snapshot.
ExcSettingsSnapshot::~ExcSettingsSnapshot() {
  if (!saved_) return;
  std::memcpy(ctx_->settings, saved_, kSettingsBlockSize);
  SysFreeWiped(saved_);
}

// --- Lookup ------------------------------------------------------------------------

const PjlVariable* ExcFindVariable(ExcSession* session, const char* name, UINT64 mask) {
  if (!name) return nullptr;
  UINT64 count = 0;
  const PjlVariable* v = Variables(&count);
  for (UINT64 i = 0; i < count; ++i) {
    bool match = false;
    // A named variable is matched by its own name. An unnamed one of a list kind carries the names
    // on its values, and one matching value name selects the whole variable.
    if (v[i].name) {
      match = std::strcmp(v[i].name, name) == 0;
    } else if (IsListKind(&v[i])) {
      const PjlValueList* list = TblPjlValuesOf(v[i]);
      for (UINT k = 0; k < ValueCount(&v[i]) && !match; ++k)
        match = list->records[k].name && std::strcmp(list->records[k].name, name) == 0;
    }
    if (!match) continue;
    // The first record that matches the name decides: when its access bits miss the mask the
    // search ends with null, and later records of the same name are not tried.
    if (!(v[i].access & mask)) return nullptr;
    // A printer option with a condition needs a session context to evaluate it, so without one it
    // is not found. Printer options without a condition pass even with a null session.
    if ((v[i].access & kPjlPrinterOption) && v[i].condition &&
        !(session && session->context && RuleEvalCondListMapped(session->context, v[i].condition)))
      return nullptr;
    return &v[i];
  }
  return nullptr;
}

// As in the lookup by name, the first record of the option decides, even if a later one would have
// the wanted access.
const PjlVariable* ExcFindVariableByOption(DWORD optionId, UINT64 mask, const DriverContext*) {
  UINT64 count = 0;
  const PjlVariable* v = Variables(&count);
  for (UINT64 i = 0; i < count; ++i)
    if (v[i].optionId == optionId) return (v[i].access & mask) ? &v[i] : nullptr;
  return nullptr;
}

DWORD ExcMapOptionAlias(DWORD optionId) {
  for (UINT i = 0; i < ExcGetAliasCount(); ++i)
    if (TblGetPjlAlias(i)->option == optionId) return TblGetPjlAlias(i)->representedBy;
  return 0;
}

bool ExcIsTouched(const ExcSession* session, DWORD id) {
  return session && InSlots(id) && session->touched && session->touched[id - 1] != 0;
}
// A result of 0 can mean a recorded 0 or nothing recorded at all. Where the difference matters,
// ask ExcIsTouched first.
INT32 ExcRecorded(const ExcSession* session, DWORD id) {
  return session && InSlots(id) && session->values ? session->values[id - 1] : 0;
}

int ExcIsVariableUpdatable(const ExcSession* session, const PjlVariable* variable) {
  if (!session || !variable) return 0;
  // A variable without an option has no slot to look up, so the coupling flag alone decides.
  if (variable->optionId == 0) return (variable->flags & kPjlCoupled) ? 1 : 0;
  if (!ExcIsTouched(session, static_cast<DWORD>(variable->optionId))) return 0;
  // One untouched dependent is enough to refuse the update, even when the variable's own option
  // was set.
  for (const CondTerm* t = variable->dependents; t; t = t->next)
    if (!ExcIsTouched(session, t->optionId)) return 0;
  return 1;
}

int ExcCheckRequiredVariables(const ExcSession* session) {
  for (UINT i = 0; i < ExcGetRequiredCount(); ++i)
    if (!ExcIsTouched(session, TblGetPjlRequiredOption(i))) return -1;
  return 0;
}

// --- Recording ---------------------------------------------------------------------

int ExcMarkTouched(ExcSession* session, DWORD id, INT32 value) {
  if (!session || !InSlots(id) || !session->touched || !session->values) return -1;
  session->touched[id - 1] = 1;
  session->values[id - 1] = value;
  return 0;
}

// An untouched option counts as changed whatever the value, so a first line that sets 0 is
// recorded although the empty slot reads 0 as well. The value array is read only after the touched
// test succeeded.
int ExcValueChanged(const ExcSession* session, DWORD id, INT32 value) {
  if (!session || !InSlots(id)) return 0;
  return !ExcIsTouched(session, id) || session->values[id - 1] != value;
}

void ExcReevaluateOption(DriverContext* ctx, DWORD id) {
  if (const DescOptionNode* node = ExcFindOptionNode(ctx, id, 0)) RuleRunOptionTransact(node, ctx);
}

// With record 0 the value is stored and written with no rules run, so lines can be taken in one
// after another. Any other mode runs the option's rules at once, and only if the value is new to
// the session.
void ExcRecordOption(ExcSession* session, DWORD id, INT32 value, int record) {
  if (!session || !InSlots(id)) return;
  if (record == 0) {
    ExcMarkTouched(session, id, value);
    if (InContext(id)) WriteOption(session->context, id, value);
    return;
  }
  if (!ExcValueChanged(session, id, value)) return;
  ExcMarkTouched(session, id, value);
  if (InContext(id)) {
    WriteOption(session->context, id, value);
    ExcReevaluateOption(session->context, id);
    // The rules just run may have moved other options, so the touched ones are read again. The 0
    // leaves the punch-hole kind alone: ExcApplyPunchHole records a new kind before the matching
    // punch code, and deriving it from the old code in between would undo it.
    ExcReadBackTouched(session, 0);
  }
}

// Validates the value the context holds now, not the recorded one, in ascending id order. The
// session's value array is not updated here; ExcReadBackTouched does that.
void ExcValidateTouched(ExcSession* session) {
  if (!session || !session->context || !session->touched) return;
  for (DWORD id = 1; id <= kExcLastContextOption; ++id)
    if (session->touched[id - 1])
      ValValidateOption(static_cast<WORD>(id), static_cast<DWORD>(ReadOption(session->context, id)),
                        session->context);
}

int ExcReadBackTouched(ExcSession* session, int punchReadBack) {
  if (!session || !session->context) return -1;
  for (DWORD id = 1; id <= kExcLastContextOption; ++id)
    if (session->touched[id - 1]) session->values[id - 1] = ReadOption(session->context, id);
  // This must follow the loop above, because the booklet kind is derived from the recorded duplex
  // type, which the loop has just refreshed. The same holds for the punch-hole kind and the punch
  // type.
  ExcReadBackBooklet(session);
  if (punchReadBack == 1) ExcReadBackPunchHole(session);
  return 0;
}

// --- Values by word ----------------------------------------------------------------

const PjlValue* ExcFindValueByWord(DriverContext* ctx, const PjlVariable* variable, const char* name,
                                   const char* word) {
  if (!variable || !word) return nullptr;
  const PjlValueList* list = TblPjlValuesOf(*variable);
  // Several records may share a word. The first available one wins; if none is available the first
  // match is returned, so a caller can tell an unavailable value from an unknown word, which gives
  // null.
  const PjlValue* first = nullptr;
  for (UINT k = 0; k < ValueCount(variable); ++k) {
    const PjlValue* p = &list->records[k];
    if (!p->word || std::strcmp(p->word, word) != 0) continue;
    // In an unnamed variable the same word may occur under different names, so the value's own
    // name has to match as well.
    if (!variable->name && !(p->name && name && std::strcmp(p->name, name) == 0)) continue;
    if (!first) first = p;
    if (IsAvailable(ctx, variable, p)) return p;
  }
  return first;
}

// Tests the condition alone. Unlike IsAvailable it does not ask whether the model's description
// offers the value.
const PjlValue* ExcFirstAvailableValue(DriverContext* ctx, const PjlVariable* variable) {
  const PjlValueList* list = variable ? TblPjlValuesOf(*variable) : nullptr;
  for (UINT k = 0; k < ValueCount(variable); ++k)
    if (RuleEvalCondList(ctx, list->records[k].condition)) return &list->records[k];
  return nullptr;
}

// --- Applying a line ---------------------------------------------------------------

int ExcApplyVariable(ExcSession* session, const PjlVariable* variable, const char* name, const char* text,
                     int record) {
  if (!session || !session->context || !variable || !text) return 0;
  DriverContext* ctx = session->context;
  const DWORD option = static_cast<DWORD>(variable->optionId);
  // Dependents are recorded before the variable's own text is looked at, so they take effect even
  // when the word turns out to be unknown or the variable has no option.
  for (const CondTerm* t = variable->dependents; t; t = t->next)
    ExcRecordOption(session, t->optionId, static_cast<INT32>(t->value), record);

  if (variable->flags & kPjlFromDescription) {
    const DescOptionNode* node = ExcFindOptionNode(ctx, option, variable->subId);
    if (node && InContext(option) && variable->kind != kPjlString) {
      const INT32 parsed = ExcParseNodeValue(ctx, node, variable->kind, text);
      OptSet(ctx, static_cast<WORD>(option), static_cast<UINT64>(static_cast<UINT32>(parsed)));
      // The context is read back after OptSet, so what gets recorded is the value it holds, which
      // need not be the parsed one.
      const INT32 stored = ReadOption(ctx, option);
      // The comparison needs the previously recorded value, so it has to come before
      // ExcMarkTouched; after that call the two would be equal and the rules would never run.
      if (record == 1 && stored != ExcRecorded(session, option)) ExcReevaluateOption(ctx, option);
      ExcMarkTouched(session, option, stored);
    }
    return 0;
  }
  if (option == 0) return 0;
  if (IsListKind(variable)) {
    const PjlValue* p = ExcFindValueByWord(ctx, variable, name, text);
    if (!p) return 0;
    if (record == 1 && !IsAvailable(ctx, variable, p) &&
        !HasFlags(variable, kPjlCoupled | kPjlCouplePunchHole)) {
      // An update to a value the printer cannot do is not applied: the
      // option keeps what it holds, and the change list tells it. (An
      // unavailable punch-hole kind is replaced by the first available one
      // below. A base's lines are applied whatever their order; what the
      // printer cannot do of them is settled before the change list.)
      ExcMarkTouched(session, option,
                     InContext(option) ? ReadOption(ctx, option) : ExcRecorded(session, option));
      return 0;
    }
    for (const CondTerm* t = p->linked; t; t = t->next)
      ExcRecordOption(session, t->optionId, static_cast<INT32>(t->value), record);
    // A default record does not impose its driver value. The option is marked as set with the
    // value it already holds, after the linked settings were recorded.
    if (IsDefaultRecord(p)) {
      ExcMarkTouched(session, option,
                     InContext(option) ? ReadOption(ctx, option) : ExcRecorded(session, option));
      return 0;
    }
    // The result tells the caller which punch coupling was applied: 3 for a punch position, 2 for
    // a punch-hole kind. Everything else returns 0, binding and booklet lines included.
    int kind = 0;
    INT32 value = p->driverValue;
    if (HasFlags(variable, kPjlCoupled | kPjlCouplePunch)) {
      value = ExcComposePunchCode(session, p->driverValue);
      kind = 3;
    } else if (HasFlags(variable, kPjlCoupled | kPjlCouplePunchHole)) {
      value = ExcApplyPunchHole(session, variable, p, record);
      kind = 2;
    } else if (HasFlags(variable, kPjlCoupled | kPjlCoupleBinding)) {
      value = ExcComposeBindingCode(session, p->driverValue);
    } else if (HasFlags(variable, kPjlCoupled | kPjlCoupleBooklet)) {
      value = ExcApplyBooklet(session, variable, p, record);
    }
    ExcRecordOption(session, option, value, record);
    return kind;
  }
  ExcRecordOption(session, option, ExcParseValue(ctx, variable, text), record);
  return 0;
}

// --- Feed direction ----------------------------------------------------------------

int ExcTestForceFeed(ExcSession* session, int direction) {
  if (!session || !session->context) return 0;
  // The feed counts only once a staple or punch line was seen. From then on exactly one direction
  // answers 1: 0 for feed 1, 1 for feed 2, and 2 for any other feed.
  if (!ExcIsTouched(session, opt::kdmFuncSelectStaple) && !ExcIsTouched(session, opt::kdmFuncSelectPunch))
    return 0;
  const int feed = CondGetFinishingFeed(session->context);
  switch (direction) {
    case 0:
      return feed == 1;
    case 1:
      return feed == 2;
    case 2:
      return feed != 1 && feed != 2;
    default:
      return 0;
  }
}

// --- Punch couplings ---------------------------------------------------------------

INT32 ExcComposePunchCode(const ExcSession* session, INT32 code) {
  // Code 0 stays 0, so a hole kind does not turn punching on. Without a recorded kind the code
  // passes through unchanged and is adapted when the kind arrives, in ExcApplyPunchHole.
  if (code == 0 || !ExcIsTouched(session, kPjlSessionPunchHole)) return code;
  const INT32 kind = ExcRecorded(session, kPjlSessionPunchHole);
  // Kind 6 has the single code 66, so the requested position is dropped.
  if (kind == 6) return 66;
  const DWORD base = TblPjlPunchHoleBaseCode(static_cast<DWORD>(kind));
  if (base == 0) return code;
  // The kind supplies the base and the old code only its position. For a base of 17, code 3 has
  // position 2 and becomes 19, while code 1 has position 0 and becomes 17.
  return static_cast<INT32>(base) + PunchPosition(code);
}

INT32 ExcPunchHoleFromCode(const ExcSession* session, INT32 code) {
  const INT32 recorded = ExcRecorded(session, kPjlSessionPunchHole);
  const INT32 base = PunchBase(code);
  for (DWORD kind = 1; kind <= 6; ++kind) {
    if (static_cast<INT32>(TblPjlPunchHoleBaseCode(kind)) != base) continue;
    // Base 1 does not identify one kind, so the recorded kind decides: 2 or 3 gives 2, anything
    // else gives 1.
    if (base == 1) return (recorded == 2 || recorded == 3) ? 2 : 1;
    return static_cast<INT32>(kind);
  }
  // A base that belongs to no kind gives no information, so the recorded kind is kept.
  return recorded;
}

INT32 ExcApplyPunchHole(ExcSession* session, const PjlVariable* variable, const PjlValue* p, int record) {
  INT32 kind = p->driverValue;
  // A kind whose condition fails is replaced by the first one whose condition holds. If there is
  // none, the requested kind stays.
  if (!RuleEvalCondList(session->context, p->condition))
    if (const PjlValue* first = ExcFirstAvailableValue(session->context, variable)) kind = first->driverValue;
  // The kind is recorded first because ExcComposePunchCode reads it from the session. If no punch
  // type was set yet, nothing is recorded here; the caller stores the returned kind, and a later
  // punch line picks it up.
  if (ExcIsTouched(session, opt::kdmPunchType)) {
    ExcRecordOption(session, kPjlSessionPunchHole, kind, record);
    ExcRecordOption(session, opt::kdmPunchType,
                    ExcComposePunchCode(session, ExcRecorded(session, opt::kdmPunchType)), record);
  }
  return kind;
}

void ExcSyncPunchOption(ExcSession* session) {
  if (!ExcIsTouched(session, kPjlSessionPunchHole)) return;
  const INT32 code = ReadOption(session->context, opt::kdmPunchType);
  // Compares the kind the context's code stands for with the kind the session recorded. On a
  // mismatch the recorded kind wins: the code is rebuilt with its position kept, and the punch
  // function is set to 0.
  if (ExcPunchHoleFromCode(session, code) == ExcRecorded(session, kPjlSessionPunchHole)) return;
  // These writes reach the context only. The session's recorded values follow at the next
  // ExcReadBackTouched.
  WriteOption(session->context, opt::kdmPunchType, ExcComposePunchCode(session, code));
  WriteOption(session->context, opt::kdmFuncSelectPunch, 0);
}

void ExcReadBackPunchHole(ExcSession* session) {
  if (!ExcIsTouched(session, opt::kdmPunchType) || !ExcIsTouched(session, kPjlSessionPunchHole)) return;
  session->values[kPjlSessionPunchHole - 1] =
      ExcPunchHoleFromCode(session, ExcRecorded(session, opt::kdmPunchType));
}

// --- Booklet couplings -------------------------------------------------------------

INT32 ExcComposeBindingCode(const ExcSession* session, INT32 code) {
  if (!ExcIsTouched(session, kPjlSessionBooklet)) return code;
  const DWORD base = TblPjlBookletBaseCode(static_cast<DWORD>(ExcRecorded(session, kPjlSessionBooklet)));
  if (base == 0) return code;
  // Moves the binding edge to the booklet kind's base: for a base of 20, code 18 has position 1
  // and becomes 21.
  return static_cast<INT32>(base) + BindingPosition(code);
}

INT32 ExcApplyBooklet(ExcSession* session, const PjlVariable*, const PjlValue* p, int record) {
  const INT32 kind = p->driverValue;
  // Follows the order of the punch-hole coupling: the kind is recorded before the binding code is
  // composed from it. Without a touched duplex type the caller records the returned kind.
  if (ExcIsTouched(session, opt::kdmDuplexType)) {
    ExcRecordOption(session, kPjlSessionBooklet, kind, record);
    ExcRecordOption(session, opt::kdmDuplexType,
                    ExcComposeBindingCode(session, ExcRecorded(session, opt::kdmDuplexType)), record);
  }
  return kind;
}

void ExcReadBackBooklet(ExcSession* session) {
  if (!ExcIsTouched(session, opt::kdmDuplexType) || !ExcIsTouched(session, kPjlSessionBooklet)) return;
  INT32 code = ExcRecorded(session, opt::kdmDuplexType);
  const int position = BindingPosition(code);
  // Removing the position leaves the base to look up: 22 becomes 20. If no kind from 0 to 2 has
  // that base, the recorded kind stays.
  code -= position;
  for (DWORD kind = 0; kind <= 2; ++kind)
    if (static_cast<INT32>(TblPjlBookletBaseCode(kind)) == code) {
      session->values[kPjlSessionBooklet - 1] = static_cast<INT32>(kind);
      return;
    }
}

// --- Availability and independence -------------------------------------------------

int ExcIsValueSelectable(DriverContext* ctx, const PjlVariable* variable, const PjlValue* p) {
  if (!ctx || !variable || !p) return 0;
  if (variable->flags & kPjlByTrial) {
    // Applies the value with its settings, resolves the rules once and checks
    // that every applied setting stayed; the settings are put back after.
    constexpr UINT kMaxChecks = 20;
    DWORD ids[kMaxChecks];
    INT32 values[kMaxChecks];
    UINT n = 0;
    auto apply = [&](DWORD id, INT32 value) {
      // Options held only by the session cannot be tried in the context, so they are skipped and
      // do not count against the value.
      if (!InContext(id)) return;
      WriteOption(ctx, id, value);
      // Settings past the twentieth are still written, but only the first 20 are compared
      // afterwards.
      if (n < kMaxChecks) {
        ids[n] = id;
        values[n++] = value;
      }
    };
    ExcSettingsSnapshot keep(ctx);
    if (!keep.ok()) return 0;
    if (!IsDefaultRecord(p)) apply(static_cast<DWORD>(variable->optionId), p->driverValue);
    for (const CondTerm* t = variable->dependents; t; t = t->next)
      apply(t->optionId, static_cast<INT32>(t->value));
    for (const CondTerm* t = p->linked; t; t = t->next) apply(t->optionId, static_cast<INT32>(t->value));
    RuleResolveConstraints(ctx);
    // One setting moved by the rules makes the value unselectable. An option applied twice with
    // different values fails too, since it can hold only one of them.
    for (UINT i = 0; i < n; ++i)
      if (ReadOption(ctx, ids[i]) != values[i]) return 0;
    return ValIsValueDescribed(ctx, variable, p) ? 1 : 0;
  }
  if (p->flags & kPjlValueNever) return 0;
  // An alias record counts as selectable only if it has a condition of its own that can be
  // evaluated.
  if ((p->flags & kPjlValueAlias) && !p->condition) return 0;
  return IsAvailable(ctx, variable, p) ? 1 : 0;
}

int ExcIsValueIndependent(ExcSession* session, const PjlVariable* variable, const PjlValue* p,
                          INT32 driverValue, const char* text) {
  // Independence is measured against the session's base text, so without one the answer is 0.
  if (!session || !session->context || !variable || session->baseLength == 0 || !session->base) return 0;
  DriverContext* ctx = session->context;
  if (!ExcIsValueSelectable(ctx, variable, p)) return 0;
  (void)driverValue;
  (void)text;

  // Everything the trial touches is put back: the settings block whole, the
  // touched and value arrays.
  ExcSettingsSnapshot keep(ctx);
  BYTE* touched = static_cast<BYTE*>(SysAllocZero(kExcSlotCount));
  INT32* values = static_cast<INT32*>(SysAllocZero(sizeof(INT32) * kExcSlotCount));
  if (!keep.ok() || !touched || !values) {
    SysFree(touched);
    SysFree(values);
    return 0;
  }
  std::memcpy(touched, session->touched, kExcSlotCount);
  std::memcpy(values, session->values, sizeof(INT32) * kExcSlotCount);

  // Unlike the trial in ExcIsValueSelectable, this also records session-only options, because the
  // lines emitted below come from the session's touched options.
  auto set = [&](DWORD id, INT32 value) {
    if (InContext(id)) WriteOption(ctx, id, value);
    ExcMarkTouched(session, id, value);
  };
  const DWORD option = static_cast<DWORD>(variable->optionId);
  if (!IsDefaultRecord(p)) set(option, p->driverValue);
  for (const CondTerm* t = variable->dependents; t; t = t->next)
    set(t->optionId, static_cast<INT32>(t->value));
  for (const CondTerm* t = p->linked; t; t = t->next) set(t->optionId, static_cast<INT32>(t->value));

  // The booklet kind was recorded by the set calls above, so the binding code can now be moved to
  // the new kind's base.
  if (HasFlags(variable, kPjlCoupled | kPjlCoupleBooklet) && ExcIsTouched(session, opt::kdmDuplexType)) {
    const INT32 code = ExcComposeBindingCode(session, ExcRecorded(session, opt::kdmDuplexType));
    set(opt::kdmDuplexType, code);
  }
  if (HasFlags(variable, kPjlCoupled | kPjlCouplePunchHole) && ExcIsTouched(session, opt::kdmPunchType)) {
    // Code 3 asks for position 2 of the new kind. If the option's rules do not keep that, code 1
    // gives the bare base: with base 17, 19 is tried first and then 17.
    const INT32 left = ExcComposePunchCode(session, 3);
    WriteOption(ctx, opt::kdmPunchType, left);
    ExcReevaluateOption(ctx, opt::kdmPunchType);
    if (ReadOption(ctx, opt::kdmPunchType) != left)
      WriteOption(ctx, opt::kdmPunchType, ExcComposePunchCode(session, 1));
  }
  // The order matters: the rules settle the options, validation then works on the settled values,
  // and the read-back copies the outcome into the session before the lines are emitted.
  RuleResolveConstraints(ctx);
  ExcValidateTouched(session);
  // With hole kind, punch type and punch function all touched, the requested kind is kept as
  // recorded. Otherwise the read-back derives it from the resulting punch code.
  const bool allPunch = ExcIsTouched(session, kPjlSessionPunchHole) &&
                        ExcIsTouched(session, opt::kdmPunchType) &&
                        ExcIsTouched(session, opt::kdmFuncSelectPunch);
  ExcReadBackTouched(session, allPunch ? 0 : 1);

  int independent = 0;
  // The texts start zeroed because all three are freed below, even when an earlier ExcTextInit
  // failed and the later ones were not run.
  ExcText block{}, request{}, diff{};
  if (ExcTextInit(&block) == 0 && ExcTextInit(&request) == 0 && ExcTextInit(&diff) == 0) {
    const char* name = variable->name ? variable->name : p->name;
    const bool composed = name && p->word && ComposeRequest(&request, name, p->word);
    // The feed direction the change list would tell is a line too: a value
    // that moves it is not without side effects.
    if (composed && ExcEmitTouchedLines(&block, session) == 0) {
      ExcUpdateForceFeedLine(&block, session, nullptr, 1);
      // The request line is passed along with the base and the trial's lines. The value is
      // independent only if the resulting diff is empty; a failure while composing or emitting
      // leaves the answer at 0.
      ExcDiffLines(&diff, session->base, block.bytes, request.bytes);
      independent = diff.length == 0 ? 1 : 0;
    }
  }
  ExcTextFree(&block);
  ExcTextFree(&request);
  ExcTextFree(&diff);

  // The arrays are put back by hand, whether or not the texts could be built. The settings block
  // follows when keep goes out of scope.
  std::memcpy(session->touched, touched, kExcSlotCount);
  std::memcpy(session->values, values, sizeof(INT32) * kExcSlotCount);
  SysFree(touched);
  SysFree(values);
  return independent;
}

INT32 ExcResolveNumericValue(DriverContext* ctx, const PjlVariable* variable, INT32 value) {
  if (!ctx || !variable) return value;
  const DWORD option = static_cast<DWORD>(variable->optionId);
  if ((variable->flags & (kPjlFromList | kPjlFromDescription)) && InContext(option)) {
    ExcSettingsSnapshot keep(ctx);
    if (!keep.ok()) return value;
    // A described option goes through OptSet, as in ExcApplyVariable; a list option is written
    // raw.
    if (variable->flags & kPjlFromDescription)
      OptSet(ctx, static_cast<WORD>(option), static_cast<UINT64>(static_cast<UINT32>(value)));
    else
      WriteOption(ctx, option, value);
    RuleResolveConstraints(ctx);
    // The value the rules settled on is read before the snapshot restores the settings, so the
    // caller gets the outcome while the context stays as it was.
    return ReadOption(ctx, option);
  }
  if (const PjlNumeric* d = TblPjlNumericOf(*variable)) {
    // Clamping in 64 bits keeps the comparison with the limits free of 32-bit sign trouble. With
    // limits 1 and 999, 1200 gives 999 and 0 gives 1.
    INT64 v = value;
    if (v > static_cast<INT64>(d->maximum)) v = d->maximum;
    if (v < static_cast<INT64>(d->minimum)) v = d->minimum;
    return static_cast<INT32>(v);
  }
  return value;
}
