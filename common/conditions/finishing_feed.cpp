// The feed direction that the chosen finishing needs (conditions 827, 828).
#include "common/conditions/condition_keys.h"
#include "common/conditions/finishing_conditions.h"
#include "common/derived/paper_helpers.h"
#include "common/valuemap/sheet_orientation.h"

namespace {

// Works out which paper edge must lead so that the chosen punch or staple lands where the user
// asked. The first installed family in kFeedOrder decides the rules, and its size test must accept
// the output paper. Punching is looked at before stapling, and a punch code with a known position
// settles the answer alone. Otherwise the staple code decides, and without stapling either
// direction will do. The sheet orientation turns a position into a direction, because the same
// corner or side lies on a different edge of a landscape sheet.
constexpr int kFeedNone = 0;
constexpr int kFeedShort = 1;
constexpr int kFeedLong = 2;
constexpr int kFeedEither = 3;

// The order in which the installed family is looked for.
constexpr FinFamily kFeedOrder[] = {FinFamily::Fin2250,  FinFamily::Fin1000, FinFamily::FinBF11,
                                    FinFamily::Fin500,   FinFamily::FinRook, FinFamily::FIN1,
                                    FinFamily::FIN2,     FinFamily::Fin50,   FinFamily::Fin100,
                                    FinFamily::Tavelund, FinFamily::Fin1Dom};

// The four families named here have no extended sizes, so CondFinSizeTPlus would give them the
// same answer as CondFinSizeT.
bool SizeFits(DriverContext* ctx, FinFamily f, WORD p) {
  switch (f) {
    case FinFamily::Fin1000:
    case FinFamily::Fin500:
    case FinFamily::FinRook:
    case FinFamily::FinBF11:
      return CondFinSizeT(ctx, f, p);  // T of FinBF11 is its list L2
    default:
      return CondFinSizeTPlus(ctx, f, p);
  }
}

// Whether the punch step applies to the family (it has a punch unit and the
// keys that skip the step are clear).
bool PunchStepApplies(DriverContext* ctx, FinFamily f) {
  switch (f) {
    case FinFamily::Fin2250:
      return !CondAnySet(ctx, {kCkFin2000NoPunch, kCkFin3000NoPunch});
    case FinFamily::FIN1:
      return !CondIsSet(ctx, kCkFIN1NoPunch);
    case FinFamily::FIN2:
    case FinFamily::Fin100:
      return !CondIsSet(ctx, kCkFIN3NoPunch);
    case FinFamily::Fin50:
      return !CondIsSet(ctx, kCkFIN2NoPunch);
    case FinFamily::Tavelund:
    case FinFamily::Fin1Dom:
      return !CondIsSet(ctx, kCkFIN4NoPunch);
    // Fin1000, Fin500, FinRook and FinBF11 end here: a punch selection is ignored for them and the
    // staple step decides.
    default:
      return false;
  }
}

// Code 49 is left out for FIN2, as are 50 and 51 in IsSidePunch, so on that family these codes
// fall through to the staple step.
bool IsTopPunch(FinFamily f, WORD code) {
  return code == 1 || code == 17 || code == 33 || (f != FinFamily::FIN2 && code == 49);
}

bool IsSidePunch(FinFamily f, WORD code) {
  switch (code) {
    case 2:
    case 3:
    case 18:
    case 19:
    case 34:
    case 35:
      return true;
    case 50:
    case 51:
      return f != FinFamily::FIN2;
    default:
      return false;
  }
}

// The same code can mean different things by family: 49 follows the sheet orientation on Fin500
// but allows either direction on FinRook. Example for Fin1000: code 33 gives 1 on a portrait sheet
// and 2 on a landscape one, and code 34 gives the reverse. A code the family has no rule for gives
// 0.
int StapleFeed(FinFamily f, WORD code, bool landscape) {
  const int along = landscape ? kFeedLong : kFeedShort;   // L ? 2 : 1
  const int across = landscape ? kFeedShort : kFeedLong;  // L ? 1 : 2
  switch (f) {
    case FinFamily::Fin1000:
      if (code == 33) return along;
      if (code == 34) return across;
      return kFeedNone;
    case FinFamily::FinBF11:
      if (code == 33 || code == 34) return kFeedEither;
      if (code == 65) return along;
      if (code == 66 || code == 67) return across;
      if (code == 68) return kFeedShort;
      return kFeedNone;
    case FinFamily::Fin500:
      if (code == 49) return along;
      if (code == 50) return across;
      return kFeedNone;
    case FinFamily::FinRook:
      if (code == 49 || code == 50) return kFeedEither;
      if (code == 65) return along;
      if (code == 66 || code == 67) return across;
      return kFeedNone;
    default:
      if (code == 33 || code == 65) return along;
      if (code == 34 || code == 66 || code == 67) return across;
      if (code == 49 || code == 50) return kFeedEither;
      // Code 68 needs short edge first whatever the orientation; Fin2250 and Fin50 have no rule
      // for it and give 0.
      if (code == 68 && f != FinFamily::Fin2250 && f != FinFamily::Fin50) return kFeedShort;
      return kFeedNone;
  }
}

}  // namespace

int CondGetFinishingFeed(DriverContext* ctx) {
  const FinFamily* family = nullptr;
  // More than one family test can be true at once, so the order of kFeedOrder matters: the first
  // match fixes the rules for all later steps.
  for (const FinFamily& f : kFeedOrder) {
    if (CondFinFamilyInstalled(ctx, f)) {
      family = &f;
      break;
    }
  }
  if (family == nullptr) return kFeedNone;
  const FinFamily f = *family;
  const WORD p = static_cast<WORD>(OptGetOutputPaperSize(ctx));
  if (!SizeFits(ctx, f, p)) return kFeedNone;
  const bool landscape = CondIsSheetLandscape(ctx);
  if (PunchStepApplies(ctx, f) && CondIsSet(ctx, kCkFuncSelectPunch)) {
    const WORD punch = CondGet16(ctx, kCkPunchType);
    // Top punch on a landscape sheet gives 2, and side punch on the same sheet gives 1. Either
    // returns at once, so a staple choice that needs the other direction is not considered.
    if (IsTopPunch(f, punch)) return landscape ? kFeedLong : kFeedShort;
    if (IsSidePunch(f, punch)) return landscape ? kFeedShort : kFeedLong;
    if (f == FinFamily::Fin100 && punch == 66) return kFeedShort;
  }
  // This is also reached with punching selected when the punch code has no rule above; without
  // stapling the answer is then 3.
  if (!CondIsSet(ctx, kCkFuncSelectStaple)) return kFeedEither;
  return StapleFeed(f, CondGet16(ctx, kCkStapleType), landscape);
}
