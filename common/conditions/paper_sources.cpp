// Trays, their papers and feed directions, and the automatic tray choice.
#include "common/conditions/paper_sources.h"

#include "common/conditions/condition_keys.h"
#include "common/conditions/custom_paper_codes.h"
#include "common/conditions/model_tables.h"
#include "common/derived/custom_paper.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"

namespace {

// The three options of one tray; lock kCondKeyCount: the tray has none.
struct Tray {
  // These are condition keys, not values; Paper, Feed and CondIsSet look them up in the context at
  // the time of the question.
  CondKey paper;
  CondKey feed;
  CondKey lock;
};

constexpr Tray kTray1{kCkTray1Paper, kCkTray1Feed, kCkTray1Lock};
constexpr Tray kTray2{kCkTray2Paper, kCkTray2Feed, kCkTray2Lock};
constexpr Tray kTray3{kCkTray3Paper, kCkTray3Feed, kCkTray3Lock};
constexpr Tray kTray4{kCkTray4Paper, kCkTray4Feed, kCkTray4Lock};
constexpr Tray kTray5{kCkTray5Paper, kCkTray5Feed, kCkTray5Lock};
constexpr Tray kTray6{kCkTray6Paper, kCkTray6Feed, kCkTray6Lock};
constexpr Tray kTray7{kCkTray7Paper, kCkTray7Feed, kCkTray7Lock};
constexpr Tray kLct{kCkLctPaper, kCkLctFeed, kCkLctLock};
constexpr Tray kManual{kCkManualPaper, kCkManualFeed, kCkManualLock};
constexpr Tray kMulti{kCkMultiPaper, kCkMultiFeed, kCkMultiLock};
// Has no lock key, so it must not be passed to code that tests the lock, as AutoTrays does.
constexpr Tray kExternal1{kCkExt1Paper, kCkExt1Feed, kCondKeyCount};

// Trays 1 to 4.
const Tray* MainTray(WORD source) {
  // Kept apart from FurtherTray because the rules for custom sizes on models 162 and 165 cover
  // trays 1 to 4 but not trays 5 to 7 or the large-capacity tray.
  switch (source) {
    case kSourceTray1:
      return &kTray1;
    case kSourceTray2:
      return &kTray2;
    case kSourceTray3:
      return &kTray3;
    case kSourceTray4:
      return &kTray4;
    default:
      return nullptr;
  }
}

// Trays 5, 6, 7 and the large-capacity tray.
const Tray* FurtherTray(WORD source) {
  switch (source) {
    case kSourceTray5:
      return &kTray5;
    case kSourceTray6:
      return &kTray6;
    case kSourceTray7:
      return &kTray7;
    case kSourceLct:
      return &kLct;
    default:
      return nullptr;
  }
}

// On these models the manual tray counts as installed without kCkSourceManual being set.
bool IsManualModel(DWORD model) { return model == 149 || model == 164 || model == 143 || model == 147; }

WORD Paper(DriverContext* ctx, const Tray& t) { return CondGet16(ctx, t.paper); }
WORD Feed(DriverContext* ctx, const Tray& t) { return CondGet16(ctx, t.feed); }
// Turns a feed bit into a bit of a flag set: feed 0 gives 1, and any other feed gives 2.
WORD Flag(DriverContext* ctx, const Tray& t) { return Feed(ctx, t) == 0 ? kFeedFlagShort : kFeedFlagLong; }

// The trays that take part in the automatic choice, in the order they are
// tried: trays 1 to 7, then the large-capacity, multi-purpose and manual
// trays when installed; a tray whose lock bit is set is left out.
int AutoTrays(DriverContext* ctx, const Tray* out[10]) {
  // Seven numbered trays and three optional ones make ten at most, which is the size callers must
  // provide. The pointers go to constants of this file, so they stay valid after the call.
  int n = 0;
  // Trays 1 to 7 are tested for their lock but not for being installed, unlike the three that
  // follow.
  for (const Tray* t : {&kTray1, &kTray2, &kTray3, &kTray4, &kTray5, &kTray6, &kTray7})
    if (!CondIsSet(ctx, t->lock)) out[n++] = t;
  if (CondIsSet(ctx, kCkSourceLct1) && !CondIsSet(ctx, kLct.lock)) out[n++] = &kLct;
  if (CondIsSet(ctx, kCkSourceMulti) && !CondIsSet(ctx, kMulti.lock)) out[n++] = &kMulti;
  if (CondIsManualTrayInstalled(ctx) && !CondIsSet(ctx, kManual.lock)) out[n++] = &kManual;
  return n;
}

// The two flags choose on which of models 165 and 162 a custom paper is matched by the
// stored-custom rule instead of by its exact code.
bool IsCustomOn(DWORD model, WORD paper, bool on165, bool on162) {
  return ((on165 && model == 165) || (on162 && model == 162)) && CondIsCustomPaperCode(paper);
}

}  // namespace

bool CondIsManualTrayInstalled(DriverContext* ctx) {
  return IsManualModel(CondModelId(ctx)) || CondIsSet(ctx, kCkSourceManual);
}

// Callers must preset both outputs, since they stay untouched when the source names no tray, or
// when it is 4 and neither a manual nor a multi-purpose tray is there. Either pointer may be null.
void CondGetSourcePaper(DriverContext* ctx, WORD source, WORD* paper, WORD* feed) {
  const Tray* t = MainTray(source);
  if (t == nullptr) t = FurtherTray(source);
  if (t == nullptr && source == kSourceExternal1) t = &kExternal1;
  // The manual tray takes precedence; the multi-purpose tray stands in for code 4 only when no
  // manual tray is installed.
  if (t == nullptr && source == kSourceManual) {
    if (CondIsManualTrayInstalled(ctx))
      t = &kManual;
    else if (CondIsSet(ctx, kCkSourceMulti))
      t = &kMulti;
  }
  if (t == nullptr) return;
  if (paper != nullptr) *paper = Paper(ctx, *t);
  if (feed != nullptr) *feed = Feed(ctx, *t);
}

// Paper and feed must match on one tray. Custom sizes are the exception: on models 162 and 165 a
// tray set to any stored custom size can serve them, even when its code differs from the paper
// asked for.
bool CondSourceHoldsPaper(DriverContext* ctx, WORD source, WORD paper, WORD feed) {
  const DWORD model = CondModelId(ctx);
  const bool custom = CondIsCustomPaperCode(paper);
  // The feed is compared with that of the custom paper, not with the tray's own feed setting.
  // Sources other than trays 1 to 4, the automatic choice among them, give false.
  if (model == 162 && custom) {
    const Tray* t = MainTray(source);
    return t != nullptr && CondIsStoredCustomPaperCode(Paper(ctx, *t)) &&
           feed == CondGetCustomPaperFeed(ctx, paper);
  }
  if (const Tray* t = MainTray(source)) {
    // Tested before the custom rule, so on model 165 trays 1 to 4 must still have the right feed.
    if (feed != Feed(ctx, *t)) return false;
    if (model == 165 && custom) return CondIsStoredCustomPaperCode(Paper(ctx, *t));
    return Paper(ctx, *t) == paper;
  }
  if (const Tray* t = FurtherTray(source)) return feed == Feed(ctx, *t) && Paper(ctx, *t) == paper;
  if (source == kSourceManual) {
    if (IsManualModel(model)) return feed == Feed(ctx, kManual) && Paper(ctx, kManual) == paper;
    // The feed is not looked at here, unlike for trays 1 to 4.
    if (model == 165 && custom) return CondIsStoredCustomPaperCode(Paper(ctx, kManual));
    if (model != 165 && !CondIsSet(ctx, kCkSourceManual))
      return CondIsSet(ctx, kCkSourceMulti) && feed == Feed(ctx, kMulti) && Paper(ctx, kMulti) == paper;
    // Reached by model 165 with a standard paper, and by other models whose manual tray option is
    // set.
    return feed == Feed(ctx, kManual) && Paper(ctx, kManual) == paper;
  }
  // Compares exact paper codes, so the stored-custom rule of the single trays does not apply to
  // the automatic choice.
  if (source == kSourceAuto) {
    const Tray* trays[10];
    const int n = AutoTrays(ctx, trays);
    for (int i = 0; i < n; ++i)
      if (Paper(ctx, *trays[i]) == paper && Feed(ctx, *trays[i]) == feed) return true;
  }
  return false;
}

bool CondSelectedSourceHoldsPaper(DriverContext* ctx, WORD paper, WORD feed) {
  return CondSourceHoldsPaper(ctx, CondGet16(ctx, kCkDefaultSource), paper, feed);
}

// Outside the family group the automatic choice is narrowed to tray 1, so a paper that lies just
// in tray 2 is not found there; within the group all automatic trays are searched.
bool CondInsertSourceHoldsPaper(DriverContext* ctx, WORD paper, WORD feed) {
  WORD source = CondGet16(ctx, kCkDefaultSource);
  if (source == kSourceAuto && !CondIsModelFamilyGroup(ctx)) source = kSourceTray1;
  return CondSourceHoldsPaper(ctx, source, paper, feed);
}

// A fixed source gives at most one flag; the automatic choice can give both. With the paper short
// edge first in tray 1 and long edge first in tray 3, the result is 1 | 2 = 3. No match gives 0.
WORD CondGetFeedFlags(DriverContext* ctx, WORD paper) {
  const DWORD model = CondModelId(ctx);
  const WORD source = CondGet16(ctx, kCkDefaultSource);
  const bool custom = CondIsCustomPaperCode(paper);
  // The flag comes from the custom paper's own feed and no tray is checked for its paper; the
  // automatic choice and the manual tray give 0.
  if (model == 162 && custom) {
    if (source == kSourceAuto || source == kSourceManual) return 0;
    return CondGetCustomPaperFeed(ctx, paper) == 0 ? kFeedFlagShort : kFeedFlagLong;
  }
  if (const Tray* t = MainTray(source)) {
    if (IsCustomOn(model, paper, true, true))
      return CondIsStoredCustomPaperCode(Paper(ctx, *t)) ? Flag(ctx, *t) : 0;
    return Paper(ctx, *t) == paper ? Flag(ctx, *t) : 0;
  }
  if (const Tray* t = FurtherTray(source)) return Paper(ctx, *t) == paper ? Flag(ctx, *t) : 0;
  if (source == kSourceManual) {
    if (model == 165 && custom)
      return CondIsStoredCustomPaperCode(Paper(ctx, kManual)) ? Flag(ctx, kManual) : 0;
    // Manual models are excluded here because their manual tray counts even when kCkSourceManual
    // is not set.
    if (!IsManualModel(model) && model != 165 && !CondIsSet(ctx, kCkSourceManual))
      return CondIsSet(ctx, kCkSourceMulti) && Paper(ctx, kMulti) == paper ? Flag(ctx, kMulti) : 0;
    return Paper(ctx, kManual) == paper ? Flag(ctx, kManual) : 0;
  }
  if (source == kSourceAuto) {
    const Tray* trays[10];
    const int n = AutoTrays(ctx, trays);
    WORD flags = 0;
    // Runs through all trays without stopping at the first match, so that both directions can be
    // collected.
    for (int i = 0; i < n; ++i)
      if (Paper(ctx, *trays[i]) == paper) flags |= Flag(ctx, *trays[i]);
    return flags;
  }
  return 0;
}

// Follows the source order of CondSourceHoldsPaper but never reads a feed. On model 162 a custom
// paper needs a stored custom size in trays 1 to 4; the feed of the custom paper plays no part.
bool CondTrayHoldsPaper(DriverContext* ctx, WORD source, WORD paper) {
  const DWORD model = CondModelId(ctx);
  if (const Tray* t = MainTray(source)) {
    if (IsCustomOn(model, paper, true, true)) return CondIsStoredCustomPaperCode(Paper(ctx, *t));
    return Paper(ctx, *t) == paper;
  }
  if (const Tray* t = FurtherTray(source)) return Paper(ctx, *t) == paper;
  if (source == kSourceManual) {
    if (IsManualModel(model) && Paper(ctx, kManual) == paper) return true;
    if (model == 165 && CondIsCustomPaperCode(paper)) return CondIsStoredCustomPaperCode(Paper(ctx, kManual));
    if (model != 165 && !CondIsSet(ctx, kCkSourceManual))
      return CondIsSet(ctx, kCkSourceMulti) && Paper(ctx, kMulti) == paper;
    return Paper(ctx, kManual) == paper;
  }
  if (source == kSourceAuto) {
    const Tray* trays[10];
    const int n = AutoTrays(ctx, trays);
    for (int i = 0; i < n; ++i)
      if (Paper(ctx, *trays[i]) == paper) return true;
  }
  return false;
}

// The cover and mark sheet trays are read through their condition keys, the other insert trays
// straight from the option.
bool CondInsertTrayMatchesSource(DriverContext* ctx, WORD insertTrayOption) {
  WORD source = 0;
  if (insertTrayOption == opt::kdmCoverInputTray)
    source = CondGet16(ctx, kCkCoverInputTray);
  else if (insertTrayOption == opt::kdmMPInputTray)
    source = CondGet16(ctx, kCkMPInputTray);
  else
    source = static_cast<WORD>(CondOptGetRaw(ctx, insertTrayOption));
  // Preset because CondGetSourcePaper writes nothing for a source without a tray, such as 7; the
  // search then runs with 0xFFFF, which is neither feed bit.
  WORD paper = kNoPaper;
  WORD feed = kNoPaper;
  CondGetSourcePaper(ctx, source, &paper, &feed);
  return CondInsertSourceHoldsPaper(ctx, paper, feed);
}

// Answers by what the description permits, not by what is loaded. Missing information counts as
// permission, so just a non-empty list without the paper gives false.
bool CondSourceListsPaper(DriverContext* ctx, WORD source, WORD paper) {
  // Each stored size has its own tray option, a fixed stride apart: 386 reads the option two
  // strides after wdmFreeSize1Tray.
  if (paper >= kPaperStoredFirst && paper <= kPaperStoredLast) {
    const auto tray =
        static_cast<WORD>(opt::wdmFreeSize1Tray + kStoredSizeKeyStride * (paper - kPaperStoredFirst));
    // A match settles the question; a different stored tray does not refuse the paper but leaves
    // it to the description's list.
    if (static_cast<WORD>(CondOptGetRaw(ctx, tray)) == source) return true;
  }
  const DescOptionNode* node = DescFindOptionNode(opt::dmDefaultSource, ctx);
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescPickSlot) return true;
  // The lists hold choices: the source's and the paper's, through their keys' value maps.
  const OptionKey* sourceKey = OptFindKey(ctx, opt::dmDefaultSource);
  const OptionKey* paperKey = OptFindKey(ctx, opt::dmPaperSize);
  if (!sourceKey || !paperKey) return true;
  // Both codes must be mapped before the compare, because the entries hold choices and not device
  // mode values.
  const DWORD slot = OptMapValueToChoice(ctx, sourceKey, source);
  const DWORD sheet = OptMapValueToChoice(ctx, paperKey, paper);
  // Entries and their paper arrays may lie at any byte position: read by field.
  for (auto e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e)) {
    // The first entry with the source's choice decides; later entries are not consulted.
    if (DescField<uint64_t>(e, offsetof(DescValueEntry, value)) != slot) continue;
    const auto count = DescField<int32_t>(e, offsetof(DescSlotEntry, count));
    const auto* papers = DescField<const BYTE*>(e, offsetof(DescSlotEntry, papers));
    // An entry without papers sets no limit, just like a source without an entry.
    if (count <= 0 || !papers) return true;
    for (int32_t i = 0; i < count; ++i)
      if (DescField<uint16_t>(papers, static_cast<size_t>(i) * sizeof(uint16_t)) == sheet) return true;
    return false;
  }
  return true;
}

bool CondSelectedSourceListsPaper(DriverContext* ctx, WORD paper) {
  return CondSourceListsPaper(ctx, CondGet16(ctx, kCkDefaultSource), paper);
}
