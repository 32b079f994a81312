#include "common/rules/cond_list.h"

#include "common/optionkeys/option_keys.h"

namespace {

bool Holds(const DriverContext* ctx, const CondTerm* t) {
  return OptGetRaw(ctx, static_cast<WORD>(t->optionId)) == static_cast<UINT64>(t->value);
}

bool JoinsNext(const CondTerm* t) { return (t->flags & kCondAnd) != 0; }
bool ClosesClause(const CondTerm* t) { return t->flags != 0 && !JoinsNext(t); }

}  // namespace

int RuleEvalCondList(const DriverContext* ctx, const CondTerm* list) {
  int result = 1;
  const CondTerm* t = list;
  while (t) {
    if (Holds(ctx, t)) {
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
