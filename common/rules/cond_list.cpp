#include "common/rules/cond_list.h"

#include "common/optionkeys/option_keys.h"

namespace {

// The id remapping of the mapped walk: each row maps 32 consecutive
// printer-configuration ids onto the device-mode copies of the
// installed-option flags.
struct IdRange {
  DWORD first;
  DWORD target;
};
constexpr IdRange kRemap[] = {
    {10014, 244}, {10046, 276}, {10078, 308}, {10290, 412}, {10322, 479},
};
constexpr DWORD kRemapWidth = 32;

bool JoinsNext(const CondTerm* t) { return (t->flags & kCondAnd) != 0; }
bool ClosesClause(const CondTerm* t) { return t->flags != 0 && !JoinsNext(t); }

// The option a term reads: its own id, or with `mapped` the remapped id (0
// for an id in no row: the term is skipped).
DWORD TermOption(const CondTerm* t, bool mapped) {
  if (!mapped) return t->optionId;
  return RuleRemapCondOptionId(t->optionId);
}

bool Holds(const DriverContext* ctx, const CondTerm* t, DWORD id) {
  return OptGetRaw(ctx, static_cast<WORD>(id)) == static_cast<UINT64>(t->value);
}

// The walk of both forms. A term is "and with next" when its flags carry 0x2;
// a term without 0x2 ends its alternative: with flags 0 another alternative
// of the same clause follows (or), with other flags the clause ends there.
// Clauses are joined by and.
int Walk(const DriverContext* ctx, const CondTerm* list, bool mapped) {
  int result = 1;
  const CondTerm* t = list;
  while (t) {
    const DWORD id = TermOption(t, mapped);
    if (id == 0) {  // mapped walk: a term outside every row is passed over
      t = t->next;
      continue;
    }
    if (Holds(ctx, t, id)) {
      result = 1;
      if (JoinsNext(t)) {
        t = t->next;
        continue;
      }
      // The alternative holds, so its clause does: go past the clause's end.
      while (t && !ClosesClause(t)) t = t->next;
      if (!t) return 1;
      t = t->next;
      continue;
    }
    result = 0;
    // The alternative fails: go to its last term.
    while (t && JoinsNext(t)) t = t->next;
    if (!t || ClosesClause(t)) return 0;
    t = t->next;  // the next alternative of the same clause
  }
  return result;
}

}  // namespace

DWORD RuleRemapCondOptionId(DWORD id) {
  for (const IdRange& r : kRemap)
    if (id >= r.first && id < r.first + kRemapWidth) return r.target + (id - r.first);
  return 0;
}

int RuleEvalCondList(const DriverContext* ctx, const CondTerm* list) { return Walk(ctx, list, false); }

int RuleEvalCondListMapped(const DriverContext* ctx, const CondTerm* list) { return Walk(ctx, list, true); }
