// Paper lists and size tests of the finisher families.
#include "common/conditions/finishing_papers.h"

#include "common/conditions/condition_keys.h"
#include "common/conditions/custom_paper_codes.h"
#include "common/conditions/finisher_families.h"

namespace {

// Paper codes: 1 Letter, 3 DLT, 5 Legal, 6 HLT, 7 Executive, 8 A3, 9 A4,
// 11 A5, 12 B4, 13 B5, 14 Folio, 93 16K, 512 A3 wide, 513 Foolscap, 514 F, 517 8K.
constexpr WORD kL1[] = {8, 9, 12, 13, 1, 5, 3, 514, 513, 14, 7, 517, 93, 0};
// The closing 0 is what stops CondFinInList, so it must stay last in each list.
constexpr WORD kL2[] = {8, 9, 12, 1, 5, 3, 14, 0};
constexpr WORD kL3[] = {8, 9, 12, 13, 1, 5, 3, 14, 517, 93, 7, 0};
constexpr WORD kL4[] = {8, 9, 12, 13, 1, 5, 3, 514, 513, 14, 517, 93, 7, 512, 0};
constexpr WORD kL5[] = {8, 9, 12, 13, 1, 5, 3, 0};
constexpr WORD kL6[] = {8, 9, 12, 13, 1, 5, 3, 512, 5, 514, 513, 14, 7, 0};
// A4, Letter, B5, Executive and 16K are absent, which is why a LEF set can still accept them.
constexpr WORD kR[] = {8, 12, 5, 3, 514, 513, 14, 517, 512, 0};
// These codes are the ones refused for 3/4-hole punching, so adding a code to an X list takes a
// size away. X2 differs from X1 by naming B4 and 8K but not A5 and HLT; X3 is X1 without 16K.
constexpr WORD kX1[] = {9, 11, 13, 5, 1, 6, 514, 513, 14, 7, 93, 0};
constexpr WORD kX2[] = {9, 12, 13, 1, 5, 514, 513, 14, 7, 517, 93, 0};
constexpr WORD kX3[] = {9, 11, 13, 5, 1, 6, 514, 513, 14, 7, 0};

// The position in this array is the FinList value, so both must keep the same order. The assertion
// below checks only the number of entries, and two swapped lists would still compile.
constexpr const WORD* kLists[] = {kL1, kL2, kL3, kL4, kL5, kL6, kR, kX1, kX2, kX3};
static_assert(sizeof(kLists) / sizeof(kLists[0]) == static_cast<size_t>(FinList::Count));

constexpr WORD kA5 = 11;
constexpr WORD kHlt = 6;
constexpr WORD kA3Wide = 512;
constexpr WORD k8K = 517;
constexpr WORD k16K = 93;

bool In(FinList list, WORD p) { return CondFinInList(list, p); }

// Model 146 never matches 8K and 16K in the Fin500 and FinRook lists.
bool NotChineseOn146(DWORD model, WORD p) { return !(model == 146 && (p == k8K || p == k16K)); }

}  // namespace

const WORD* CondFinPaperList(FinList list) {
  const auto i = static_cast<size_t>(list);
  // FinList::Count and values beyond it give null, which CondFinInList treats as an empty list.
  return i < static_cast<size_t>(FinList::Count) ? kLists[i] : nullptr;
}

// Paper 0 never matches, because the loop ends at the closing 0 before comparing it.
bool CondFinInList(FinList list, WORD paper) {
  for (const WORD* p = CondFinPaperList(list); p != nullptr && *p != 0; ++p)
    if (*p == paper) return true;
  return false;
}

bool CondFinFamilyInstalled(DriverContext* ctx, FinFamily family) {
  switch (family) {
    case FinFamily::Fin2250:
      return CondIsFin2250Family(ctx);
    case FinFamily::Fin1Dom:
      return CondIsFin1DomFamily(ctx);
    case FinFamily::Fin500:
      return CondIsFin500Family(ctx);
    case FinFamily::Fin1000:
      return CondIsFin1000Family(ctx);
    case FinFamily::Fin50:
      return CondIsFin50Family(ctx);
    case FinFamily::FinRook:
      return CondIsFinRookFamily(ctx);
    case FinFamily::Tavelund:
      return CondIsTavelundFamily(ctx);
    case FinFamily::Fin100:
      return CondIsFin100Family(ctx);
    case FinFamily::FIN1:
      return CondIsFIN1Family(ctx);
    case FinFamily::FIN2:
      return CondIsFIN2Family(ctx);
    case FinFamily::FinBF11:
      return CondIsFinBF11Family(ctx);
  }
  return false;
}

// This test does not ask whether the family is installed; callers that need that combine it with
// CondFinFamilyInstalled. Models 146 and 162 change the lists: 146 takes sizes away, 162 adds
// some.
bool CondFinSizeT(DriverContext* ctx, FinFamily family, WORD p) {
  const DWORD model = CondModelId(ctx);
  switch (family) {
    case FinFamily::Fin2250:
    case FinFamily::Fin1000:
      return In(FinList::L1, p);
    case FinFamily::Fin1Dom:
      return In(FinList::L6, p);
    case FinFamily::Fin500:
      return In(FinList::L3, p) && NotChineseOn146(model, p);
    case FinFamily::FinRook:
      return In(FinList::L4, p) && NotChineseOn146(model, p);
    case FinFamily::Tavelund:
      return In(FinList::L5, p);
    case FinFamily::Fin50:
    case FinFamily::FIN1:
      // On model 162, Fin50 and FIN1 take A3 wide here and custom codes only in CondFinSizeTPlus.
      // Fin100 and FIN2 have it the other way round, so the extended tests agree on both while the
      // plain ones differ.
      return In(FinList::L1, p) || (model == 162 && p == kA3Wide);
    case FinFamily::Fin100:
    case FinFamily::FIN2:
      return In(FinList::L1, p) || (model == 162 && CondIsCustomPaperCode(p));
    case FinFamily::FinBF11:
      return In(FinList::L2, p);
  }
  return false;
}

// The extended form only adds sizes, so whatever CondFinSizeT accepts is accepted here too.
bool CondFinSizeTPlus(DriverContext* ctx, FinFamily family, WORD p) {
  if (CondFinSizeT(ctx, family, p)) return true;
  const DWORD model = CondModelId(ctx);
  const bool custom162 = model == 162 && CondIsCustomPaperCode(p);
  switch (family) {
    case FinFamily::Fin2250:
      // HLT depends on the installed keys: with only a Fin3000 key set, Fin2250 accepts A5 but
      // refuses HLT.
      return p == kA5 || (p == kHlt && CondIsFin2000Family(ctx));
    case FinFamily::Fin1Dom:
      return p == kA5 || p == kHlt || custom162;
    case FinFamily::Fin50:
      return p == kA5 || (p == kHlt && CondIsFin50Family(ctx)) || custom162;
    case FinFamily::Tavelund:
      // Tavelund gains HLT but not A5. Code 11 is therefore refused by both size tests of this
      // family.
      return p == kHlt && CondIsTavelundFamily(ctx);
    case FinFamily::Fin100:
      return p == kA5 || (p == kHlt && CondIsFin100Family(ctx)) || (model == 162 && p == kA3Wide) ||
             (model == 165 && CondIsCustomPaperCode(p));
    case FinFamily::FIN1:
      return p == kA5 || (p == kHlt && CondIsFIN1Family(ctx)) || custom162;
    case FinFamily::FIN2:
      return p == kA5 || (p == kHlt && CondIsFIN2Family(ctx)) || (model == 162 && p == kA3Wide);
    default:
      return false;
  }
}

// This is purely an exclusion test: a code in none of the lists, even an unknown one, gives true,
// so it does not show that the family can take the paper. Example: B4 (12) is refused for Tavelund
// but passes for Fin2250, while A5 (11) passes for Tavelund and is refused for Fin2250.
bool CondFinHoleSizeX(FinFamily family, WORD p) {
  switch (family) {
    case FinFamily::Tavelund:
      return !In(FinList::X2, p);
    case FinFamily::Fin1Dom:
      return !In(FinList::X3, p);
    default:
      return !In(FinList::X1, p);
  }
}
