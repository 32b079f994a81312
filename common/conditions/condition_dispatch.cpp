// The table of built-in conditions and their dispatch.
#include "common/conditions/condition_dispatch.h"

#include <algorithm>
#include <iterator>

#include "common/conditions/custom_paper_codes.h"
#include "common/conditions/fallback_resolution.h"
#include "common/conditions/finishing_conditions.h"
#include "common/conditions/model_tables.h"
#include "common/conditions/paper_class.h"
#include "common/conditions/paper_sources.h"
#include "common/derived/paper_helpers.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/sheet_orientation.h"

namespace {

// Answers one rule condition at a time: an option id goes in, 0 or 1 comes out. CondEvalBuiltin
// finds the id in the sorted table kConditions and calls the entry's eval with the context alone.
// Whatever else a condition needs, such as a finisher family, a tray source or an option id, is
// therefore fixed as a template argument in the table. Conditions that depend on the output paper
// fetch it through this helper at the moment they are evaluated, cut to its low 16 bits. The table
// is constant and the code here keeps no results between calls.
WORD OutputPaper(DriverContext* ctx) { return static_cast<WORD>(OptGetOutputPaperSize(ctx)); }

// A condition computed by F from the context and fixed arguments.
template <auto F, auto... args>
LONG Call(DriverContext* ctx) {
  // Each instantiation is a plain function taking only the context, which is the pointer type
  // CondEntry stores. Any non-zero answer of F becomes exactly 1.
  return F(ctx, args...) ? 1 : 0;
}

// The same with the output paper as the last argument.
template <auto F, auto... args>
LONG WithPaper(DriverContext* ctx) {
  // The paper goes after the fixed arguments, so F must take it last: entry 821 runs
  // CondTrayHoldsPaper(ctx, kSourceTray1, paper).
  return F(ctx, args..., OutputPaper(ctx)) ? 1 : 0;
}

// Entries 827 and 828 compare the same finishing feed with 1 and 2. For a given feed at most one
// of them holds, and any other feed code makes both 0.
template <int feed>
LONG ForceFeed(DriverContext* ctx) {
  return CondGetFinishingFeed(ctx) == feed ? 1 : 0;
}

// The sense is inverted here, which Call cannot do: a result of 0 answers 1, and any other result
// answers 0.
LONG ResolutionFits(DriverContext* ctx) { return CondGetFallbackResolutionLenient(ctx) == 0 ? 1 : 0; }
LONG FitToStandard(DriverContext* ctx) { return OptCheckFitToStandardSize(ctx) ? 1 : 0; }

// The seven slots of a finishing group: SEF set, LEF set, sizes, punch-type
// support, staple-type support, punch sizes, 3/4-hole sizes.
#define FIN_GROUP7(first, fam)                                                                        \
  {first + 0, Call<CondFinSefSet, FinFamily::fam>}, {first + 1, Call<CondFinLefSet, FinFamily::fam>}, \
      {first + 2, Call<CondFinSizes, FinFamily::fam>},                                                \
      {first + 3, Call<CondFinPunchTypeSupport, FinFamily::fam>},                                     \
      {first + 4, Call<CondFinStapleTypeSupport, FinFamily::fam>},                                    \
      {first + 5, Call<CondFinPunchSizes, FinFamily::fam>}, {                                         \
    first + 6, Call<CondFinHoleSizes, FinFamily::fam>                                                 \
  }
// The four slots of a finisher without punching: SEF set, LEF set, sizes,
// staple-type support.
#define FIN_GROUP4(first, fam)                                                                        \
  {first + 0, Call<CondFinSefSet, FinFamily::fam>}, {first + 1, Call<CondFinLefSet, FinFamily::fam>}, \
      {first + 2, Call<CondFinSizes, FinFamily::fam>}, {                                              \
    first + 3, Call<CondFinStapleTypeSupport, FinFamily::fam>                                         \
  }

// Ids must stay strictly ascending, because the lookup is a binary search; an entry out of order
// can hide itself and its neighbours. Gaps are allowed and answer 0. A group macro takes
// consecutive ids from its first one: FIN_GROUP7(723, ...) fills 723 to 729 and FIN_GROUP4(739,
// ...) fills 739 to 742, so a new entry must not fall inside such a run.
constexpr CondEntry kConditions[] = {
    FIN_GROUP7(723, Fin2250),  // KPD_Fin2250PortSet ... KPD_Fin2000NAEUPunchSupportSize
    FIN_GROUP7(730, Fin1Dom),
    FIN_GROUP4(739, Fin500),  // KPD_Fin500PortSet, KPD_Fin500LandSet
    {743, WithPaper<CondIsCustomWidthEnough, 1>},
    {744, WithPaper<CondIsCustomWidthEnough, 0>},
    {745, WithPaper<CondIsCustomWidthEnoughForPunch, 1>},
    {746, WithPaper<CondIsCustomWidthEnoughForPunch, 0>},
    FIN_GROUP4(755, Fin1000),  // KPD_Fin1000PortSet ... KPD_Fin1000StapleTypeSupport
    FIN_GROUP7(759, Fin50),
    FIN_GROUP4(771, FinRook),             // KPD_FinRookPortSet, KPD_FinRookLandSet
    FIN_GROUP7(775, Tavelund),            // KPD_FinTavelundPortSet ... KPD_FinTavelundNAEUPunchSupportSize
    {787, Call<CondFinBF11SefSet>},       // KPD_FinBF11PortSet
    {788, Call<CondFinBF11LefSet>},       // KPD_FinBF11LandSet
    {789, Call<CondFinBF11A4LetterSet>},  // KPD_FinBF11A4LTSet
    {790, Call<CondFinBF11MiddleSet>},    // KPD_FinBF11MiddleSet
    {791, Call<CondFinBF11Sizes>},        // KPD_FinBF11SupportSize
    {792, Call<CondFinBF11StapleTypeSupport>},  // KPD_FinBF11StapleTypeSupport
    FIN_GROUP7(795, Fin100),
    FIN_GROUP7(803, FIN1),
    FIN_GROUP7(811, FIN2),
    {819, Call<CondIsSheetLandscape>},                   // KPD_PrintPaperOrient
    {820, WithPaper<CondTrayHoldsPaper, kSourceAuto>},   // KPD_SameSizeAuto
    {821, WithPaper<CondTrayHoldsPaper, kSourceTray1>},  // KPD_SameSizeTray1
    {822, WithPaper<CondTrayHoldsPaper, kSourceTray2>},  // KPD_SameSizeTray2
    {823, WithPaper<CondTrayHoldsPaper, kSourceTray3>},  // KPD_SameSizeTray3
    {824, WithPaper<CondTrayHoldsPaper, kSourceTray4>},  // KPD_SameSizeTray4
    {825, WithPaper<CondTrayHoldsPaper, kSourceLct>},    // KPD_SameSizeLCT
    {826, WithPaper<CondTrayHoldsPaper, kSourceManual>},
    {827, ForceFeed<1>},  // KPD_ForceFeedPort
    {828, ForceFeed<2>},  // KPD_ForceFeedLand
    {829, WithPaper<CondTrayHoldsPaper, kSourceTray4>},
    {830, WithPaper<CondTrayHoldsPaper, kSourceTray5>},
    {832, WithPaper<CondTrayHoldsPaper, kSourceTray6>},
    {833, WithPaper<CondTrayHoldsPaper, kSourceTray7>},
    {835, ResolutionFits},  // KPD_ResolutionOverCheck
    {836, Call<CondInsertTrayMatchesSource,
               static_cast<WORD>(opt::kdmCoverInputTray)>},  // KPD_SamePaperCoverSrcTray
    {837,
     Call<CondInsertTrayMatchesSource, static_cast<WORD>(opt::kdmMPInputTray)>},  // KPD_SamePaperMarkSrcTray
    {838, Call<CondInsertTrayMatchesSource,
               static_cast<WORD>(opt::kdmBackCoverInputTray)>},  // KPD_SamePaperBackCoverSrcTray
    {839, Call<CondInsertTrayMatchesSource, static_cast<WORD>(opt::wdmChapterTray)>},
    {840, Call<CondInsertTrayMatchesSource, static_cast<WORD>(opt::kdmReverseCoverInputTray)>},
    {841, FitToStandard},
    {842, Call<CondPaperClassIs, static_cast<BYTE>(1)>},
    {843, Call<CondPaperClassIs, static_cast<BYTE>(2)>},
    {844, Call<CondPaperClassIs, static_cast<BYTE>(3)>},
    {845, Call<CondClassFeedAvailable, 1>},
    {846, Call<CondClassFeedAvailable, 0>},
    {847, WithPaper<CondSelectedSourceListsPaper>},  // KPD_SourceFeedsPaper
};

#undef FIN_GROUP7
#undef FIN_GROUP4

}  // namespace

// Hands out the static table itself, so the caller must not free it. The count is in entries, and
// a caller that does not need it may pass null.
const CondEntry* CondGetTable(size_t* count) {
  if (count != nullptr) *count = std::size(kConditions);
  return kConditions;
}

LONG CondEvalBuiltin(DriverContext* ctx, WORD optionId) {
  const auto end = std::end(kConditions);
  // Finds the first entry whose id is not below optionId, which need not be a match: 737 lands on
  // the entry for 739.
  const auto it = std::lower_bound(std::begin(kConditions), end, optionId,
                                   [](const CondEntry& e, WORD id) { return e.id < id; });
  // The end test must come first, since an id above 847 leaves no entry to read. The equality test
  // then turns gaps such as 737 into 0. A null context also ends here, because the evaluators get
  // the pointer without a further test.
  if (it == end || it->id != optionId || ctx == nullptr) return 0;
  return it->eval(ctx);
}
