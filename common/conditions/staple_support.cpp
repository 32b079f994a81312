// Whether the chosen staple position can be produced, per finisher family.
//
// Staple codes: 33 one staple top right slanted, 34 top left slanted, 49 top
// right, 50 top left, 65 two staples top, 66 right, 67 left, 68 middle
// (saddle stitch); the Fin2250 rules also accept 1, 2, 17 and 18.
#include "common/conditions/condition_keys.h"
#include "common/conditions/finishing_conditions.h"
#include "common/conditions/finishing_facts.h"

namespace {

constexpr WORD kB5 = 13;

bool NotIn(WORD p, std::initializer_list<WORD> papers) {
  for (WORD q : papers)
    if (q == p) return false;
  return true;
}

// Saddle-stitch sizes.
bool D1(const FinFacts& f) {
  switch (f.model) {
    case 144:
      return NotIn(f.p, {5, 7, 13, 14, 93, 513, 514, 517});
    case 158:
    case 173:
    case 165:
      return NotIn(f.p, {7, 13, 14, 93, 513, 514, 517});
    case 162:
      return NotIn(f.p, {13, 512});
    default:
      return NotIn(f.p, {13, 5});
  }
}

bool D2(const FinFacts& f) {
  // Model 144 refuses 13 here but lets 5 through, while D1 refuses 5 for the same model, so the
  // lists cannot be merged.
  return f.model == 144 ? NotIn(f.p, {7, 13, 93, 513, 514}) : NotIn(f.p, {13, 5});
}

// Model 162 accepts 13, which the default list refuses.
bool D3(const FinFacts& f) { return f.model == 162 ? NotIn(f.p, {7, 14, 513, 514}) : NotIn(f.p, {13, 5}); }

// The rows shared by most families: 33 and 65 rule A, 34, 66 and 67 rule B,
// 49 and 50 always; `other` decides the remaining codes.
template <typename Other>
bool CommonRow(const FinFacts& f, WORD code, Other other) {
  switch (code) {
    case 33:
    case 65:
      return f.A();
    case 34:
    case 66:
    case 67:
      return f.B();
    case 49:
    case 50:
      return true;
    default:
      // `other` sees only codes not named above, such as 68; it can neither widen nor narrow the
      // rules for 33 to 67.
      return other(code);
  }
}

}  // namespace

// BF11 has its own rule and skips all the tests here. For the other families the answer is false
// unless the family is installed, the paper passes its size test and the flag word is not 0; only
// then does the family's row judge the staple code.
bool CondFinStapleTypeSupport(DriverContext* ctx, FinFamily family) {
  if (family == FinFamily::FinBF11) return CondFinBF11StapleTypeSupport(ctx);
  if (!CondFinFamilyInstalled(ctx, family)) return false;
  FinFacts f = CondFinFacts(ctx);
  if (!CondFinSizeT(ctx, family, f.p) || f.flags == 0) return false;
  const WORD code = CondGet16(ctx, kCkStapleType);
  // Paper 13 counts as if S were not set; Fin500 and Tavelund use this in place of f.S.
  const bool sNotB5 = f.S && f.p != kB5;  // S'
  const bool finBF = CondIsSet(ctx, kCkFinBF);
  switch (family) {
    case FinFamily::Fin2250:
      // E is cleared in the local facts before CommonRow runs. Both CommonRow and the lambda hold
      // f by reference, so rules A and B are judged on the changed facts for every code.
      if (f.model == 150 && CondFinInList(FinList::R, f.p)) f.E = false;
      return CommonRow(f, code, [&](WORD c) {
        if (c == 17 || c == 18) return f.A();
        if (c == 1 || c == 2) return f.B();
        return false;
      });
    case FinFamily::Fin1Dom:
      return CommonRow(f, code, [&](WORD c) { return c == 68 && f.S && D3(f); });
    case FinFamily::Fin50:
      return CommonRow(f, code, [](WORD) { return false; });
    case FinFamily::Fin100:
    case FinFamily::FIN2:
      // Code 68 needs finBF as well as S and a paper that D2 lets through; FIN1 asks for no finBF
      // and uses D1.
      return CommonRow(f, code, [&](WORD c) { return c == 68 && finBF && f.S && D2(f); });
    case FinFamily::FIN1:
      return CommonRow(f, code, [&](WORD c) { return c == 68 && f.S && D1(f); });
    case FinFamily::Fin500: {
      // The rules read S from the record they are called on, so a copy carries the narrowed S and
      // f keeps the original.
      FinFacts g = f;
      g.S = sNotB5;
      // Unlike in CommonRow, 49 and 50 are not granted outright here but follow rules A and B.
      if (code == 49) return g.A();
      if (code == 50) return g.B();
      return false;
    }
    case FinFamily::Fin1000:
      if (code == 33) return f.A();
      if (code == 34) return f.B();
      return false;
    case FinFamily::FinRook:
      if (code == 65) return f.A();
      if (code == 66 || code == 67) return f.B();
      return code == 49 || code == 50;
    case FinFamily::Tavelund: {
      FinFacts g = f;
      g.S = sNotB5;
      switch (code) {
        case 33:
        case 65:
          return g.A();
        case 34:
        case 66:
        case 67:
          return g.B();
        case 49:
        case 50:
          // With paper 13, sNotB5 is false, so 49 and 50 depend on E alone and 68 is refused.
          return f.E || sNotB5;
        case 68:
          return sNotB5;
        default:
          return false;
      }
    }
    default:
      return false;
  }
}
