// Size and feed sets of the finisher families.
#include "common/conditions/condition_keys.h"
#include "common/conditions/finishing_conditions.h"
#include "common/conditions/finishing_facts.h"
#include "common/conditions/paper_sources.h"
#include "common/derived/paper_helpers.h"
#include "common/valuemap/sheet_orientation.h"

namespace {

// Answers whether the output paper suits a finisher family, by joining up to three tests: the
// family is installed, the size is in its lists, and the selected source holds the paper in the
// wanted feed direction. The SEF and LEF sets need all three, while the size conditions mostly
// look at the paper alone. FinBF11 follows its own lists, so the general functions hand it over to
// the FinBF11 ones where the rules differ. Paper, model and source are read again from the context
// on each call, so the answers follow the current settings.
constexpr WORD kLetter = 1;
constexpr WORD kLegal = 5;
constexpr WORD kExecutive = 7;
constexpr WORD kA4 = 9;
constexpr WORD kA5 = 11;
constexpr WORD kB5 = 13;
constexpr WORD k16K = 93;
constexpr WORD k8K = 517;
constexpr WORD kA3Wide = 512;

WORD OutputPaper(DriverContext* ctx) { return static_cast<WORD>(OptGetOutputPaperSize(ctx)); }
bool Sef(DriverContext* ctx, WORD p) { return CondSelectedSourceHoldsPaper(ctx, p, kFeedShortEdge); }
bool Lef(DriverContext* ctx, WORD p) { return CondSelectedSourceHoldsPaper(ctx, p, kFeedLongEdge); }

bool UsesExtendedSizes(FinFamily f) {
  return f == FinFamily::Fin2250 || f == FinFamily::Fin1Dom || f == FinFamily::Tavelund ||
         f == FinFamily::Fin50 || f == FinFamily::Fin100 || f == FinFamily::FIN1 || f == FinFamily::FIN2;
}

bool IsFin50Like(FinFamily f) {
  return f == FinFamily::Fin50 || f == FinFamily::Fin100 || f == FinFamily::FIN1 || f == FinFamily::FIN2;
}

// The size part of a SEF or LEF set: T+(p) or T(p), and the family's model
// exclusions for the feed direction.
bool SetSizes(DriverContext* ctx, FinFamily f, DWORD model, WORD p, bool longEdge) {
  // The extended size test accepts A5 for these four families, so this exclusion has to come
  // before it.
  if (IsFin50Like(f) && model == 138 && p == kA5) return false;
  if (f == FinFamily::Fin500) {
    // L3 contains these three sizes, so they remain possible for Fin500 long-edge fed only. The
    // next line also takes Executive out of the long-edge set on model 131, which leaves it in
    // neither set there.
    if (!longEdge && (p == kExecutive || p == kB5 || p == k16K)) return false;
    if (longEdge && model == 131 && p == kExecutive) return false;
  }
  // A3 wide is in list R as well, so the LEF set refuses it too, and on model 142 FinRook has it
  // in neither set.
  if (f == FinFamily::FinRook && !longEdge && model == 142 && p == kA3Wide) return false;
  return UsesExtendedSizes(f) ? CondFinSizeTPlus(ctx, f, p) : CondFinSizeT(ctx, f, p);
}

}  // namespace

// L and P are always opposites, but S and E come from separate flag bits and can both be set or
// both be clear. The paper must be filled in before the flags, which are looked up for it.
FinFacts CondFinFacts(DriverContext* ctx) {
  FinFacts f{};
  f.model = CondModelId(ctx);
  f.p = OutputPaper(ctx);
  f.L = CondIsSheetLandscape(ctx);
  f.P = !f.L;
  f.flags = CondGetFeedFlags(ctx, f.p);
  f.S = (f.flags & kFeedFlagShort) != 0;
  f.E = (f.flags & kFeedFlagLong) != 0;
  return f;
}

bool CondFinSefSet(DriverContext* ctx, FinFamily family) {
  if (family == FinFamily::FinBF11) return CondFinBF11SefSet(ctx);
  const WORD p = OutputPaper(ctx);
  return CondFinFamilyInstalled(ctx, family) && SetSizes(ctx, family, CondModelId(ctx), p, false) &&
         Sef(ctx, p);
}

// List R overrides the source: A3 (8) gives false even when the tray holds it long-edge fed, while
// A4 (9) is not in R and depends on the tray.
bool CondFinLefSet(DriverContext* ctx, FinFamily family) {
  if (family == FinFamily::FinBF11) return CondFinBF11LefSet(ctx);
  const WORD p = OutputPaper(ctx);
  return CondFinFamilyInstalled(ctx, family) && SetSizes(ctx, family, CondModelId(ctx), p, true) &&
         !CondFinInList(FinList::R, p) && Lef(ctx, p);
}

bool CondFinSizes(DriverContext* ctx, FinFamily family) {
  if (family == FinFamily::FinBF11) return CondFinBF11Sizes(ctx);
  // This uses the plain test, so A5 on Fin2250 is refused here although CondFinPunchSizes accepts
  // it.
  return CondFinSizeT(ctx, family, OutputPaper(ctx));
}

// FinBF11 is not handed over here and gets its plain list L2, without the extra B5 case of
// CondFinBF11Sizes.
bool CondFinPunchSizes(DriverContext* ctx, FinFamily family) {
  const WORD p = OutputPaper(ctx);
  const DWORD model = CondModelId(ctx);
  if (IsFin50Like(family) && (model == 158 || model == 165) && (p == k8K || p == k16K)) return false;
  return CondFinSizeTPlus(ctx, family, p);
}

bool CondFinHoleSizes(DriverContext* ctx, FinFamily family) {
  return CondFinHoleSizeX(family, OutputPaper(ctx));
}

// A4 and Letter are not in list R, so short-edge fed they belong to CondFinBF11A4LetterSet and not
// to this set.
bool CondFinBF11SefSet(DriverContext* ctx) {
  const WORD p = OutputPaper(ctx);
  return CondFinFamilyInstalled(ctx, FinFamily::FinBF11) && CondFinInList(FinList::R, p) && Sef(ctx, p);
}

bool CondFinBF11LefSet(DriverContext* ctx) {
  const WORD p = OutputPaper(ctx);
  return CondFinFamilyInstalled(ctx, FinFamily::FinBF11) && (p == kLetter || p == kA4 || p == kB5) &&
         Lef(ctx, p);
}

bool CondFinBF11A4LetterSet(DriverContext* ctx) {
  const WORD p = OutputPaper(ctx);
  return CondFinFamilyInstalled(ctx, FinFamily::FinBF11) && (p == kA4 || p == kLetter) && Sef(ctx, p);
}

// Legal is in list R and would pass, so the first test limits it to model 151.
bool CondFinBF11MiddleSet(DriverContext* ctx) {
  const WORD p = OutputPaper(ctx);
  return CondFinFamilyInstalled(ctx, FinFamily::FinBF11) && (p != kLegal || CondModelId(ctx) == 151) &&
         (p == kA4 || p == kLetter || CondFinInList(FinList::R, p)) && Sef(ctx, p);
}

bool CondFinBF11Sizes(DriverContext* ctx) {
  const WORD p = OutputPaper(ctx);
  // B5 is not in L2 and counts only while the selected source holds it long-edge fed, so this
  // answer can change with the tray.
  return CondFinInList(FinList::L2, p) || (p == kB5 && Lef(ctx, p));
}

// Codes 65 to 67 match the directions StapleFeed gives for FinBF11. Example: portrait A4 held
// long-edge fed is in the LEF set, so 66 and 67 are possible and 65 is not; on a landscape sheet
// this is reversed.
bool CondFinBF11StapleTypeSupport(DriverContext* ctx) {
  if (!CondFinFamilyInstalled(ctx, FinFamily::FinBF11)) return false;
  const bool landscape = CondIsSheetLandscape(ctx);
  switch (CondGet16(ctx, kCkStapleType)) {
    case 33:
    case 34:
      // Codes 33 and 34 work in either direction, so the sheet orientation plays no part. The
      // A4/Letter set is needed to admit those two sizes when fed short edge first.
      return CondFinBF11SefSet(ctx) || CondFinBF11LefSet(ctx) || CondFinBF11A4LetterSet(ctx);
    case 65:
      return (CondFinBF11SefSet(ctx) && !landscape) || (CondFinBF11LefSet(ctx) && landscape);
    case 66:
    case 67:
      return (CondFinBF11SefSet(ctx) && landscape) || (CondFinBF11LefSet(ctx) && !landscape);
    case 68:
      return CondFinBF11MiddleSet(ctx);
    default:
      return false;
  }
}
