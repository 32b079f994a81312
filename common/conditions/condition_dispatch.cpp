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
#include "common/derived/sheet_orientation.h"
#include "common/optionkeys/option_keys.h"

namespace {

WORD OutputPaper(DriverContext* ctx) { return static_cast<WORD>(OptGetOutputPaperSize(ctx)); }

template <bool (*F)(DriverContext*, FinFamily), FinFamily family>
LONG Fin(DriverContext* ctx) {
  return F(ctx, family) ? 1 : 0;
}

template <bool (*F)(DriverContext*)>
LONG Bool(DriverContext* ctx) {
  return F(ctx) ? 1 : 0;
}

template <WORD source>
LONG SameSize(DriverContext* ctx) {
  return CondTrayHoldsPaper(ctx, source, OutputPaper(ctx)) ? 1 : 0;
}

template <WORD insertTray>
LONG InsertTray(DriverContext* ctx) {
  return CondInsertTrayMatchesSource(ctx, insertTray) ? 1 : 0;
}

template <int anyFinishing>
LONG WidthEnough(DriverContext* ctx) {
  return CondIsCustomWidthEnough(ctx, anyFinishing, OutputPaper(ctx)) ? 1 : 0;
}

template <int anyFinishing>
LONG WidthEnoughForPunch(DriverContext* ctx) {
  return CondIsCustomWidthEnoughForPunch(ctx, anyFinishing, OutputPaper(ctx)) ? 1 : 0;
}

template <BYTE paperClass>
LONG PaperClass(DriverContext* ctx) {
  return CondPaperClassIs(ctx, paperClass) ? 1 : 0;
}

template <int wantLandscape>
LONG ClassFeed(DriverContext* ctx) {
  return CondClassFeedAvailable(ctx, wantLandscape) ? 1 : 0;
}

template <int feed>
LONG ForceFeed(DriverContext* ctx) {
  return CondGetFinishingFeed(ctx) == feed ? 1 : 0;
}

LONG ResolutionFits(DriverContext* ctx) { return CondGetFallbackResolutionLenient(ctx) == 0 ? 1 : 0; }
LONG FitToStandard(DriverContext* ctx) { return OptCheckFitToStandardSize(ctx) ? 1 : 0; }

// The seven slots of a finishing group: SEF set, LEF set, sizes, punch-type
// support, staple-type support, punch sizes, 3/4-hole sizes.
#define FIN_GROUP7(first, fam)                                                               \
  {first + 0, Fin<CondFinSefSet, FinFamily::fam>}, {first + 1, Fin<CondFinLefSet, FinFamily::fam>}, \
      {first + 2, Fin<CondFinSizes, FinFamily::fam>},                                        \
      {first + 3, Fin<CondFinPunchTypeSupport, FinFamily::fam>},                             \
      {first + 4, Fin<CondFinStapleTypeSupport, FinFamily::fam>},                            \
      {first + 5, Fin<CondFinPunchSizes, FinFamily::fam>}, {first + 6, Fin<CondFinHoleSizes, FinFamily::fam>}
// The four slots of a finisher without punching: SEF set, LEF set, sizes,
// staple-type support.
#define FIN_GROUP4(first, fam)                                                               \
  {first + 0, Fin<CondFinSefSet, FinFamily::fam>}, {first + 1, Fin<CondFinLefSet, FinFamily::fam>}, \
      {first + 2, Fin<CondFinSizes, FinFamily::fam>}, {first + 3, Fin<CondFinStapleTypeSupport, FinFamily::fam>}

constexpr CondEntry kConditions[] = {
    FIN_GROUP7(723, Fin2250),  // KPD_Fin2250PortSet ... KPD_Fin2000NAEUPunchSupportSize
    FIN_GROUP7(730, Fin1Dom),
    FIN_GROUP4(739, Fin500),  // KPD_Fin500PortSet, KPD_Fin500LandSet
    {743, WidthEnough<1>},
    {744, WidthEnough<0>},
    {745, WidthEnoughForPunch<1>},
    {746, WidthEnoughForPunch<0>},
    FIN_GROUP4(755, Fin1000),  // KPD_Fin1000PortSet ... KPD_Fin1000StapleTypeSupport
    FIN_GROUP7(759, Fin50),
    FIN_GROUP4(771, FinRook),   // KPD_FinRookPortSet, KPD_FinRookLandSet
    FIN_GROUP7(775, Tavelund),  // KPD_FinTavelundPortSet ... KPD_FinTavelundNAEUPunchSupportSize
    {787, Bool<CondFinBF11SefSet>},             // KPD_FinBF11PortSet
    {788, Bool<CondFinBF11LefSet>},             // KPD_FinBF11LandSet
    {789, Bool<CondFinBF11A4LetterSet>},        // KPD_FinBF11A4LTSet
    {790, Bool<CondFinBF11MiddleSet>},          // KPD_FinBF11MiddleSet
    {791, Bool<CondFinBF11Sizes>},              // KPD_FinBF11SupportSize
    {792, Bool<CondFinBF11StapleTypeSupport>},  // KPD_FinBF11StapleTypeSupport
    FIN_GROUP7(795, Fin100),
    FIN_GROUP7(803, FIN1),
    FIN_GROUP7(811, FIN2),
    {819, Bool<CondIsSheetLandscape>},          // KPD_PrintPaperOrient
    {820, SameSize<kSourceAuto>},               // KPD_SameSizeAuto
    {821, SameSize<kSourceTray1>},              // KPD_SameSizeTray1
    {822, SameSize<kSourceTray2>},              // KPD_SameSizeTray2
    {823, SameSize<kSourceTray3>},              // KPD_SameSizeTray3
    {824, SameSize<kSourceTray4>},              // KPD_SameSizeTray4
    {825, SameSize<kSourceLct>},                // KPD_SameSizeLCT
    {826, SameSize<kSourceManual>},
    {827, ForceFeed<1>},                        // KPD_ForceFeedPort
    {828, ForceFeed<2>},                        // KPD_ForceFeedLand
    {829, SameSize<kSourceTray4>},
    {830, SameSize<kSourceTray5>},
    {832, SameSize<kSourceTray6>},
    {833, SameSize<kSourceTray7>},
    {835, ResolutionFits},                      // KPD_ResolutionOverCheck
    {836, InsertTray<opt::kdmCoverInputTray>},         // KPD_SamePaperCoverSrcTray
    {837, InsertTray<opt::kdmMPInputTray>},            // KPD_SamePaperMarkSrcTray
    {838, InsertTray<opt::kdmBackCoverInputTray>},     // KPD_SamePaperBackCoverSrcTray
    {839, InsertTray<opt::wdmChapterTray>},
    {840, InsertTray<opt::kdmReverseCoverInputTray>},
    {841, FitToStandard},
    {842, PaperClass<1>},
    {843, PaperClass<2>},
    {844, PaperClass<3>},
    {845, ClassFeed<1>},
    {846, ClassFeed<0>},
};

#undef FIN_GROUP7
#undef FIN_GROUP4

}  // namespace

const CondEntry* CondGetTable(size_t* count) {
  if (count != nullptr) *count = std::size(kConditions);
  return kConditions;
}

LONG CondEvalBuiltin(DriverContext* ctx, WORD optionId) {
  const auto end = std::end(kConditions);
  const auto it = std::lower_bound(std::begin(kConditions), end, optionId,
                                   [](const CondEntry& e, WORD id) { return e.id < id; });
  if (it == end || it->id != optionId || ctx == nullptr) return 0;
  return it->eval(ctx);
}
