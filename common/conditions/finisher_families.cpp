// Finisher-family tests.
#include "common/conditions/finisher_families.h"

#include <initializer_list>

#include "common/conditions/condition_keys.h"

// Each test asks the printer configuration whether at least one key of a finisher family is set,
// and keeps no state between calls. A family is either a list of keys, a single key, or, for
// Fin2250, the union of two other tests. CondFinFamilyInstalled maps the FinFamily values to these
// tests, so a key added to a list here also changes the size, feed and staple rules built on them.
bool CondIsFin2000Family(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFin2000, kCkFin2000NA, kCkFin2000EU, kCkFin2000NE, kCkFin2000NoPunch});
}

bool CondIsFin3000Family(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFin3000, kCkFin3000NA2, kCkFin3000EU2, kCkFin3000NA3, kCkFin3000NoPunch});
}

bool CondIsFin2250Family(DriverContext* ctx) { return CondIsFin2000Family(ctx) || CondIsFin3000Family(ctx); }
bool CondIsFin1000Family(DriverContext* ctx) { return CondIsSet(ctx, kCkFin1000); }
bool CondIsFinBF11Family(DriverContext* ctx) { return CondIsSet(ctx, kCkFinBF); }
bool CondIsFin500Family(DriverContext* ctx) { return CondIsSet(ctx, kCkFin500); }
bool CondIsFinRookFamily(DriverContext* ctx) { return CondIsSet(ctx, kCkFinRook); }

bool CondIsFIN1Family(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFinMF, kCkFIN1NA, kCkFIN1EU, kCkFIN1NE, kCkFIN1NoPunch});
}

// On model 162 the NE key is not part of the family.
bool CondIsFIN2Family(DriverContext* ctx) {
  if (CondModelId(ctx) == 162) return CondAnySet(ctx, {kCkFin2FamNA, kCkFin2FamEU, kCkFin2FamNoPunch});
  return CondAnySet(ctx, {kCkFin2FamNA, kCkFin2FamEU, kCkFin2FamNE, kCkFin2FamNoPunch});
}

// The FIN2 keys listed here are other constants than the Fin2Fam keys that CondIsFIN2Family reads,
// so the two lists cannot be swapped.
bool CondIsFin50Family(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFin50, kCkFIN2NA, kCkFIN2EU, kCkFIN2NE, kCkFIN2NoPunch});
}

bool CondIsFin100Family(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFin100, kCkFIN3NA, kCkFIN3EU, kCkFIN3NE, kCkFIN3NoPunch});
}

bool CondIsTavelundFamily(DriverContext* ctx) {
  return CondAnySet(
      ctx, {kCkTavFin1Dom, kCkTavFIN4NA2, kCkTavFIN4EU, kCkTavFIN4NE, kCkTavFIN4NoPunch, kCkTavFin2Dom});
}

bool CondIsFin1DomFamily(DriverContext* ctx) {
  return CondAnySet(ctx, {kCkFin1Dom, kCkFIN4NA2, kCkFIN4EU, kCkFIN4NE, kCkFIN4NoPunch});
}
