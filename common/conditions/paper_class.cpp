// Size classes of the output paper and the trays that hold a class.
#include "common/conditions/paper_class.h"

#include "common/conditions/manual_tray.h"
#include "common/conditions/model_tables.h"
#include "common/conditions/paper_sources.h"
#include "common/derived/paper_helpers.h"
#include "common/valuemap/sheet_orientation.h"

namespace {

WORD OutputPaper(DriverContext* ctx) { return static_cast<WORD>(OptGetOutputPaperSize(ctx)); }

// Paper and feed must both fit on the same tray; a match on paper in one tray and on feed in
// another does not count.
template <typename Match>
bool AnyModelTray(DriverContext* ctx, WORD feed, Match match) {
  const WORD* trays = CondGetModelTrayList(ctx);
  for (; trays != nullptr && *trays != 0; ++trays) {
    // Reset for each tray, because CondGetSourcePaper may write nothing; without this the values
    // of the tray before would be tested again. The preset feed 0xFFFF equals neither feed bit.
    WORD paper = kNoPaper;
    WORD trayFeed = kNoPaper;
    CondGetSourcePaper(ctx, *trays, &paper, &trayFeed);
    if (match(paper) && trayFeed == feed) return true;
  }
  return false;
}

}  // namespace

bool CondPaperClassIs(DriverContext* ctx, BYTE paperClass) {
  return CondGetPaperClass(ctx, OutputPaper(ctx)) == paperClass;
}

bool CondModelTrayHoldsPaper(DriverContext* ctx, WORD code, WORD feed) {
  return AnyModelTray(ctx, feed, [&](WORD paper) { return paper == code; });
}

bool CondModelTrayHoldsClass(DriverContext* ctx, BYTE paperClass, WORD feed) {
  return AnyModelTray(ctx, feed, [&](WORD paper) { return CondGetPaperClass(ctx, paper) == paperClass; });
}

// Conditions 845 and 846 differ just in the orientation they ask for; a manual tray in use makes
// both false.
bool CondClassFeedAvailable(DriverContext* ctx, int wantLandscape) {
  if (!CondIsManualTrayFree(ctx)) return false;
  const WORD paper = OutputPaper(ctx);
  const BYTE c = CondGetPaperClass(ctx, paper);
  const bool landscape = CondIsSheetLandscape(ctx);
  const bool want = wantLandscape != 0;
  switch (c) {
    case kPaperClassLarge:
      // Large paper must already lie in the wanted orientation and be loaded itself, short edge
      // first: A3 (8) needs a tray with code 8 and feed 0.
      return landscape == want && CondModelTrayHoldsPaper(ctx, paper, kFeedShortEdge);
    case kPaperClassA4:
      // A4 or Letter in the other orientation needs a large paper fed short edge first; in the
      // wanted orientation a tray must hold the very same paper code.
      if (landscape != want) return CondModelTrayHoldsClass(ctx, kPaperClassLarge, kFeedShortEdge);
      return CondModelTrayHoldsPaper(ctx, paper, kFeedShortEdge);
    case kPaperClassOther:
      // Other sizes ignore the orientation: any large, A4 or Letter paper fed short edge first
      // will do.
      return CondModelTrayHoldsClass(ctx, kPaperClassLarge, kFeedShortEdge) ||
             CondModelTrayHoldsClass(ctx, kPaperClassA4, kFeedShortEdge);
    default:
      return false;
  }
}
