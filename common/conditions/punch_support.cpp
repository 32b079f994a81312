// Whether the chosen punch position can be produced, per finisher family.
//
// Punch codes: 1 top, 2 right, 3 left with two holes; 17-19 the same edges
// with three holes; 33-35 with four holes; 49-51 with the four-hole pattern of
// the NE variants; 66 a further code of the Fin100 finisher on model 165.
// The punch variant installed (the first of the family's variant keys that is
// set) decides which codes exist at all.
#include "common/conditions/condition_keys.h"
#include "common/conditions/custom_paper_codes.h"
#include "common/conditions/finishing_conditions.h"
#include "common/conditions/finishing_facts.h"

namespace {

// Groups of punch codes a variant allows.
enum : BYTE {
  kTwoHole = 0x1,    // 1-3
  kThreeHole = 0x2,  // 17-19
  kFourHole = 0x4,   // 33-35
  kNeHole = 0x8,     // 49-51
  kCode66 = 0x10,    // 66
};

bool Allowed(BYTE groups, WORD code) {
  if (code >= 1 && code <= 3) return groups & kTwoHole;
  if (code >= 17 && code <= 19) return groups & kThreeHole;
  if (code >= 33 && code <= 35) return groups & kFourHole;
  if (code >= 49 && code <= 51) return groups & kNeHole;
  if (code == 66) return groups & kCode66;
  return false;
}

struct Variant {
  bool set;
  BYTE groups;
};

// The groups of the first variant that is set; 0 when none is.
BYTE FirstVariant(std::initializer_list<Variant> variants) {
  for (const Variant& v : variants)
    if (v.set) return v.groups;
  return 0;
}

bool IsThreeOrFourHole(WORD code) { return (code >= 17 && code <= 19) || (code >= 33 && code <= 35); }
bool IsTopHole(WORD code) { return code == 17 || code == 33; }

bool Is(DriverContext* ctx, CondKey k) { return CondIsSet(ctx, k); }

// The 3/4-hole cases of the common families: long-edge feed on the sheet that
// needs it, unless the family excludes the paper; else short-edge feed on the
// other sheet and a paper outside the exclusion list.
bool HoleCase(const FinFacts& f, FinFamily family, WORD code, bool excluded) {
  if (IsTopHole(code)) return f.E && f.L ? !excluded : f.S && f.P && CondFinHoleSizeX(family, f.p);
  return f.E && f.P ? !excluded : f.S && f.L && CondFinHoleSizeX(family, f.p);
}

// Fin2250, Fin1Dom, Fin50 and FIN1.
bool CommonFamily(DriverContext* ctx, FinFamily family, FinFacts f, WORD code) {
  BYTE groups = 0;
  bool widthTest = false;
  bool excluded = false;
  switch (family) {
    case FinFamily::Fin2250:
      groups = FirstVariant({{Is(ctx, kCkFin2000), kTwoHole},
                             {Is(ctx, kCkFin3000), kTwoHole},
                             {Is(ctx, kCkFin3000NA2) || Is(ctx, kCkFin3000EU2), kTwoHole},
                             {Is(ctx, kCkFin2000NA), kTwoHole | kThreeHole},
                             {Is(ctx, kCkFin2000EU), kTwoHole | kFourHole},
                             {Is(ctx, kCkFin2000NE), kNeHole},
                             {Is(ctx, kCkFin3000NA3), kThreeHole}});
      if (f.model == 150 && CondFinInList(FinList::R, f.p)) f.E = false;
      break;
    case FinFamily::Fin1Dom:
      groups = FirstVariant({{Is(ctx, kCkFin1Dom), kTwoHole},
                             {Is(ctx, kCkFIN4NA2), kTwoHole | kThreeHole},
                             {Is(ctx, kCkFIN4EU), kTwoHole | kFourHole},
                             {Is(ctx, kCkFIN4NE), kNeHole}});
      widthTest = true;
      excluded = f.model == 144 && (Is(ctx, kCkFIN4NA2) || Is(ctx, kCkFIN4EU)) && f.p == 6;
      break;
    case FinFamily::Fin50:
      groups = FirstVariant({{Is(ctx, kCkFin50), kTwoHole},
                             {Is(ctx, kCkFIN2NA), kTwoHole | kThreeHole},
                             {Is(ctx, kCkFIN2EU), kTwoHole | kFourHole},
                             {Is(ctx, kCkFIN2NE), kNeHole}});
      widthTest = true;
      break;
    case FinFamily::FIN1: {
      groups = FirstVariant({{Is(ctx, kCkFinMF), kTwoHole},
                             {Is(ctx, kCkFIN1NA), kTwoHole | kThreeHole},
                             {Is(ctx, kCkFIN1EU), kTwoHole | kFourHole},
                             {Is(ctx, kCkFIN1NE), kNeHole}});
      const bool naOrEu = Is(ctx, kCkFIN1NA) || Is(ctx, kCkFIN1EU);
      excluded =
          (f.model == 144 && naOrEu && f.p == 6) || (f.model == 165 && naOrEu && (f.p == 11 || f.p == 6));
      break;
    }
    default:
      return false;
  }
  if (!Allowed(groups, code)) return false;
  if ((family == FinFamily::FIN1 || family == FinFamily::Fin50) && (f.model == 158 || f.model == 165) &&
      (f.p == 517 || f.p == 93))
    return false;
  if (code == 1 || code == 49) return f.A();
  if (code == 2 || code == 3 || code == 50 || code == 51) return f.B();
  if (widthTest && f.model == 162 && !CondIsCustomWidthEnoughForPunch(ctx, 0, f.p)) return false;
  return HoleCase(f, family, code, excluded);
}

bool Tavelund(DriverContext* ctx, const FinFacts& f, WORD code) {
  const bool na2 = Is(ctx, kCkTavFIN4NA2);
  const BYTE groups = FirstVariant({{Is(ctx, kCkTavFin1Dom), kTwoHole},
                                    {na2, kTwoHole | kThreeHole},
                                    {Is(ctx, kCkTavFIN4EU), kTwoHole},
                                    {Is(ctx, kCkTavFIN4NE), kNeHole},
                                    {Is(ctx, kCkTavFin2Dom), kFourHole}});
  if (!Allowed(groups, code)) return false;
  const bool a4OrLetter = f.p == 9 || f.p == 1;
  const bool x = CondFinHoleSizeX(FinFamily::Tavelund, f.p);
  switch (code) {
    case 1:
      return f.E && f.L ? !(na2 && !a4OrLetter) : f.S && f.P && !(na2 && f.p == 12);
    case 2:
    case 3:
      return f.E && f.P ? !(na2 && !a4OrLetter) : f.S && f.L && !(na2 && f.p == 12);
    case 17:
      return f.E && f.L ? a4OrLetter : f.S && f.P && x;
    case 18:
    case 19:
      return f.E && f.P ? a4OrLetter : f.S && f.L && x;
    case 33:
      return f.E && f.L ? f.p == 9 : f.S && f.P && f.p == 8 && x;
    case 34:
    case 35:
      return f.E && f.P ? f.p == 9 : f.S && f.L && f.p == 8 && x;
    case 49:
      return f.A();
    case 50:
    case 51:
      return f.B();
    default:
      return false;
  }
}

// Codes 1-3, 17-19 and 33-35 as the Fin100 and FIN2 rules have them: on the
// feed that needs no turn the paper counts unless a model excludes it for the
// variant (threeKey / fourKey: the 3-hole / 4-hole variant key is set;
// with162: model 162 shares the exclusions of model 165); otherwise
// short-edge feed on the other sheet and a paper outside the exclusion list.
bool Fin100LikeHoles(const FinFacts& f, FinFamily family, WORD code, bool threeKey, bool fourKey,
                     bool with162) {
  const bool m165 = f.model == 165 || (with162 && f.model == 162);
  const bool a5OrHlt = f.p == 11 || f.p == 6;
  const bool threeExcluded = (f.model == 144 && threeKey && f.p == 6) || (m165 && threeKey && a5OrHlt);
  const bool fourExcluded =
      (f.model == 144 && fourKey && (f.p == 6 || f.p == 13)) || (m165 && fourKey && a5OrHlt);
  const bool x = CondFinHoleSizeX(family, f.p);
  const bool fourShortOk = (f.model != 144 || (fourKey && f.p != 12)) && x;
  switch (code) {
    case 1:
      return f.A();
    case 2:
    case 3:
      return f.B();
    case 17:
      return f.E && f.L ? !threeExcluded : f.S && f.P && x;
    case 18:
    case 19:
      return f.E && f.P ? !threeExcluded : f.S && f.L && x;
    case 33:
      return f.E && f.L ? !fourExcluded : f.S && f.P && fourShortOk;
    case 34:
    case 35:
      return f.E && f.P ? !fourExcluded : f.S && f.L && fourShortOk;
    default:
      return false;
  }
}

bool Fin100(DriverContext* ctx, const FinFacts& f, WORD code) {
  const BYTE own = f.model == 144 ? kTwoHole | kThreeHole : f.model == 165 ? kTwoHole | kCode66 : kTwoHole;
  const bool na = Is(ctx, kCkFIN3NA);
  const bool eu = Is(ctx, kCkFIN3EU);
  const bool ne = Is(ctx, kCkFIN3NE);
  const BYTE groups = FirstVariant(
      {{Is(ctx, kCkFin100), own}, {na, kTwoHole | kThreeHole}, {eu, kTwoHole | kFourHole}, {ne, kNeHole}});
  if (!Allowed(groups, code)) return false;
  if ((f.model == 158 || f.model == 165) && (f.p == 517 || f.p == 93)) return false;
  if (f.model == 162 && IsThreeOrFourHole(code) && !CondIsCustomWidthEnoughForPunch(ctx, 0, f.p))
    return false;
  const bool noHoleNe = f.model == 144 && ne && f.p == 6;  // N
  switch (code) {
    case 49:
      return (f.E && f.L) || (f.S && f.P && !noHoleNe);
    case 50:
    case 51:
      return (f.E && f.P) || (f.S && f.L && !noHoleNe);
    case 66: {
      const bool a4OrCustom =
          f.p == 9 || f.p == 256 || (f.p >= 384 && f.p <= 393) || f.p == 448 || f.p == 449;
      return a4OrCustom && f.S && f.P;
    }
    default:
      return Fin100LikeHoles(f, FinFamily::Fin100, code, na, eu, false);
  }
}

// The FIN2 family's variants are its model-chosen keys: NA or NE two holes,
// EU three holes, the no-punch key four holes.
bool Fin2(DriverContext* ctx, const FinFacts& f, WORD code) {
  const bool eu = Is(ctx, kCkFin2FamEU);
  const bool noPunch = Is(ctx, kCkFin2FamNoPunch);
  const BYTE groups = FirstVariant(
      {{Is(ctx, kCkFin2FamNA) || Is(ctx, kCkFin2FamNE), kTwoHole}, {eu, kThreeHole}, {noPunch, kFourHole}});
  if (!Allowed(groups, code)) return false;
  if (f.model == 162 && IsThreeOrFourHole(code) && !CondIsCustomWidthEnoughForPunch(ctx, 0, f.p))
    return false;
  return Fin100LikeHoles(f, FinFamily::FIN2, code, eu, noPunch, true);
}

// The keys that say the family's finisher has no punch unit.
bool NoPunchUnit(DriverContext* ctx, FinFamily family) {
  switch (family) {
    case FinFamily::Fin2250:
      return Is(ctx, kCkFin2000NoPunch) || Is(ctx, kCkFin3000NoPunch);
    case FinFamily::Fin1Dom:
      return Is(ctx, kCkFIN4NoPunch);
    case FinFamily::Fin50:
      return Is(ctx, kCkFIN2NoPunch);
    case FinFamily::FIN1:
      return Is(ctx, kCkFIN1NoPunch);
    case FinFamily::Tavelund:
      return Is(ctx, kCkTavFIN4NoPunch);
    case FinFamily::Fin100:
      return Is(ctx, kCkFIN3NoPunch);
    default:
      return false;  // FIN2: no such step
  }
}

}  // namespace

bool CondFinPunchTypeSupport(DriverContext* ctx, FinFamily family) {
  if (!CondFinFamilyInstalled(ctx, family) || NoPunchUnit(ctx, family)) return false;
  const FinFacts f = CondFinFacts(ctx);
  if (!CondFinSizeTPlus(ctx, family, f.p)) return false;
  if ((family == FinFamily::Fin50 || family == FinFamily::Fin1Dom) && f.model == 162 && f.p == 512)
    return false;
  if (f.flags == 0) return false;
  const WORD code = CondGet16(ctx, kCkPunchType);
  switch (family) {
    case FinFamily::Tavelund:
      return Tavelund(ctx, f, code);
    case FinFamily::Fin100:
      return Fin100(ctx, f, code);
    case FinFamily::FIN2:
      return Fin2(ctx, f, code);
    default:
      return CommonFamily(ctx, family, f, code);
  }
}
