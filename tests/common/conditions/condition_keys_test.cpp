// The option cache of the built-in conditions and the finisher-family tests.
#include "common/conditions/condition_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/conditions/finisher_families.h"
#include "tests/support/condition_context.h"

namespace {

using kelptest::ConditionContext;

// Walks all getters on six models, as the option behind a getter can change with the model. A
// getter mapped to an option that has no key fails here, with the model, the getter and the id in
// the message.
TEST(CondKeyCache, EveryGetterReadsAKeyOfTheTableOnEveryModel) {
  for (DWORD model : {149u, 144u, 150u, 158u, 162u, 165u}) {
    ConditionContext ctx(model);
    for (int k = 0; k < kCondKeyCount; ++k) {
      const WORD id = CondKeyOptionId(ctx, static_cast<CondKey>(k));
      EXPECT_NE(OptFindKey(ctx, id), nullptr) << "model " << model << " getter " << k << " id " << id;
    }
  }
}

TEST(CondKeyCache, ModelChosenKeyIsPinnedByTheFirstRead) {
  ConditionContext ctx(149);
  // The two candidate keys get different values, so the result tells which one was read: 1 from
  // kdmTrayOrient25, 0 from kdmTrayOrient4.
  ctx.Set(opt::kdmTrayOrient25, 1).Set(opt::kdmTrayOrient4, 0);
  EXPECT_EQ(CondGet(ctx, kCkTray5Feed), 1u);  // tray 5 is the large-capacity tray on 149
  // The first read leaves the resolved key in the work area; the checks after this depend on that
  // slot being filled.
  ASSERT_NE(ctx.work()->condKeys[kCkTray5Feed], nullptr);
  // A later change of the model id does not move the getter.
  ctx.constants().slot[kDcMachineId].number = 144;
  // Choosing the key again for model 144 would read kdmTrayOrient4 and give 0, so the 1 shows that
  // the stored key is used.
  EXPECT_EQ(CondGet(ctx, kCkTray5Feed), 1u);
  // What is cached is the key and not its value, so a changed setting shows up at the next read.
  ctx.Set(opt::kdmTrayOrient25, 0);
  EXPECT_EQ(CondGet(ctx, kCkTray5Feed), 0u);  // and it reads the current value
  // On 144 a fresh context reads tray 5's own key.
  ConditionContext own(144);
  // Only tray 5's own key is set here, so a 1 proves that the model was looked at again for this
  // new context.
  own.Set(opt::kdmTrayOrient4, 1);
  EXPECT_EQ(CondGet(own, kCkTray5Feed), 1u);
}

// On model 149 the tray 5 paper getter and the large-capacity tray getter lead to the same option.
// The cache is indexed by getter, not by option, so each fills its own slot.
TEST(CondKeyCache, TwoGettersOfOneKeyFillTwoSlots) {
  ConditionContext ctx(149);
  ctx.Set(opt::kdmTray26PaperLCT1, 9);
  EXPECT_EQ(ctx.work()->condKeys[kCkLctPaper], nullptr);
  EXPECT_EQ(CondGet(ctx, kCkTray5Paper), 9u);
  // Still empty after the other getter has read the same option: a slot is filled by its own first
  // read.
  EXPECT_EQ(ctx.work()->condKeys[kCkLctPaper], nullptr);
  EXPECT_EQ(CondGet(ctx, kCkLctPaper), 9u);
  // The two slots are separate but hold the same key pointer, so a change of the option is seen
  // through both getters.
  EXPECT_EQ(ctx.work()->condKeys[kCkTray5Paper], ctx.work()->condKeys[kCkLctPaper]);
}

// Models 158 and 165 share the FIN4 keys and 149 uses the FIN2 keys. Model 162 is mixed: three
// getters move to Fin3000 keys, while the NE getter stays on the FIN2 key.
TEST(CondKeyCache, Fin2FamilyKeysByModel) {
  const struct {
    DWORD model;
    // Expected option ids for the NA, EU, NE and no-punch getters on that model.
    WORD na, eu, ne, noPunch;
  } rows[] = {
      {158, opt::kdmOutputOption2TypeFIN4NA2, opt::kdmOutputOption2TypeFIN4EU,
       opt::kdmOutputOption2TypeFIN4NE, opt::kdmOutputOption2TypeFIN4NoPunch},
      {165, opt::kdmOutputOption2TypeFIN4NA2, opt::kdmOutputOption2TypeFIN4EU,
       opt::kdmOutputOption2TypeFIN4NE, opt::kdmOutputOption2TypeFIN4NoPunch},
      {162, opt::kdmOutputOption2TypeFin3000NA2, opt::kdmOutputOption2TypeFin3000EU2,
       opt::kdmOutputOption2TypeFIN2NE, opt::kdmOutputOption2TypeFin3000NA3},
      {149, opt::kdmOutputOption2TypeFIN2NA, opt::kdmOutputOption2TypeFIN2EU, opt::kdmOutputOption2TypeFIN2NE,
       opt::kdmOutputOption2TypeFIN2NoPunch},
  };
  for (const auto& r : rows) {
    ConditionContext ctx(r.model);
    EXPECT_EQ(CondKeyOptionId(ctx, kCkFin2FamNA), r.na) << r.model;
    EXPECT_EQ(CondKeyOptionId(ctx, kCkFin2FamEU), r.eu) << r.model;
    EXPECT_EQ(CondKeyOptionId(ctx, kCkFin2FamNE), r.ne) << r.model;
    EXPECT_EQ(CondKeyOptionId(ctx, kCkFin2FamNoPunch), r.noPunch) << r.model;
  }
}

// Each family: false with none of its keys, true with any one of them alone.
TEST(FinisherFamilies, TrueWithAnyOneOfItsKeys) {
  // Families overlap: the Fin2000NE key alone makes both the Fin2000 and the Fin2250 test true,
  // and on model 149 the FIN2 keys also count for Fin50. A true result for one family therefore
  // does not rule out another.
  const struct {
    const char* name;
    bool (*test)(DriverContext*);
    DWORD model;
    // Keys that must each be enough alone on the model of this row; the FIN2 family has three rows
    // because its keys change with the model.
    std::vector<WORD> keys;
  } rows[] = {
      {"Fin2000",
       CondIsFin2000Family,
       149,
       {opt::kdmOutputOptionTypeFin2000, opt::kdmOutputOptionTypeFin2000NA, opt::kdmOutputOptionTypeFin2000EU,
        opt::kdmOutputOptionTypeFin2000NE, opt::kdmOutputOptionTypeFin2000NoPunch}},
      {"Fin3000",
       CondIsFin3000Family,
       149,
       {opt::kdmOutputOptionTypeFin3000, opt::kdmOutputOption2TypeFin3000NA2,
        opt::kdmOutputOption2TypeFin3000EU2, opt::kdmOutputOption2TypeFin3000NA3,
        opt::kdmOutputOption2TypeFin3000NoPunch}},
      {"Fin2250",
       CondIsFin2250Family,
       149,
       {opt::kdmOutputOptionTypeFin2000NE, opt::kdmOutputOptionTypeFin3000}},
      {"Fin1000", CondIsFin1000Family, 149, {opt::kdmOutputOptionTypeFin1000}},
      {"FinBF11", CondIsFinBF11Family, 149, {opt::kdmOutputOptionTypeFinBF}},
      {"Fin500", CondIsFin500Family, 149, {opt::kdmOutputOptionType14}},
      {"FinRook", CondIsFinRookFamily, 149, {opt::kdmOutputOptionType15}},
      {"FIN1",
       CondIsFIN1Family,
       149,
       {opt::kdmOutputOption2TypeFinMF, opt::kdmOutputOption2TypeFIN1NA, opt::kdmOutputOption2TypeFIN1EU,
        opt::kdmOutputOption2TypeFIN1NE, opt::kdmOutputOption2TypeFIN1NoPunch}},
      {"FIN2 on 149",
       CondIsFIN2Family,
       149,
       {opt::kdmOutputOption2TypeFIN2NA, opt::kdmOutputOption2TypeFIN2EU, opt::kdmOutputOption2TypeFIN2NE,
        opt::kdmOutputOption2TypeFIN2NoPunch}},
      {"FIN2 on 165",
       CondIsFIN2Family,
       165,
       {opt::kdmOutputOption2TypeFIN4NA2, opt::kdmOutputOption2TypeFIN4EU, opt::kdmOutputOption2TypeFIN4NE,
        opt::kdmOutputOption2TypeFIN4NoPunch}},
      {"FIN2 on 162",
       CondIsFIN2Family,
       162,
       {opt::kdmOutputOption2TypeFin3000NA2, opt::kdmOutputOption2TypeFin3000EU2,
        opt::kdmOutputOption2TypeFin3000NA3}},
      {"Fin50",
       CondIsFin50Family,
       149,
       {opt::kdmOutputOption2TypeFin50, opt::kdmOutputOption2TypeFIN2NA, opt::kdmOutputOption2TypeFIN2EU,
        opt::kdmOutputOption2TypeFIN2NE, opt::kdmOutputOption2TypeFIN2NoPunch}},
      {"Fin100",
       CondIsFin100Family,
       149,
       {opt::kdmOutputOption2TypeFin100, opt::kdmOutputOption2TypeFIN3NA, opt::kdmOutputOption2TypeFIN3EU,
        opt::kdmOutputOption2TypeFIN3NE, opt::kdmOutputOption2TypeFIN3NoPunch}},
      {"Tavelund",
       CondIsTavelundFamily,
       149,
       {opt::kdmOutputOption2TypeFin1Dom, opt::kdmOutputOption2TypeFIN4NA2, opt::kdmOutputOption2TypeFIN4EU,
        opt::kdmOutputOption2TypeFIN4NE, opt::kdmOutputOption2TypeFIN4NoPunch,
        opt::kdmOutputOption2TypeFin2Dom}},
      {"Fin1Dom",
       CondIsFin1DomFamily,
       149,
       {opt::kdmOutputOption2TypeFin1Dom, opt::kdmOutputOption2TypeFIN4NA2, opt::kdmOutputOption2TypeFIN4EU,
        opt::kdmOutputOption2TypeFIN4NE, opt::kdmOutputOption2TypeFIN4NoPunch}},
  };
  for (const auto& r : rows) {
    // With no key set the test must be false, otherwise the checks below would pass without the
    // key having any effect.
    ConditionContext none(r.model);
    EXPECT_FALSE(r.test(none)) << r.name;
    for (WORD key : r.keys) {
      // A new context for each key, so that a key which does not count cannot be hidden by one set
      // before it.
      ConditionContext ctx(r.model);
      ctx.Set(key, 1);
      EXPECT_TRUE(r.test(ctx)) << r.name << " key " << key;
    }
  }
}

// The counterpart of the test above: a key must not switch on a family that does not list it.
TEST(FinisherFamilies, KeysOutsideTheFamilyDoNotCount) {
  ConditionContext ctx(162);
  ctx.Set(opt::kdmOutputOption2TypeFIN2NE, 1);  // NE is not a FIN2-family key on 162
  EXPECT_FALSE(CondIsFIN2Family(ctx));
  // The same key does count for Fin50, so the false result above is not due to a key that was
  // never set.
  EXPECT_TRUE(CondIsFin50Family(ctx));
  ConditionContext fin2Dom(149);
  // Fin2Dom is the one key that sets the Tavelund and Fin1Dom rows above apart; the others are in
  // both.
  fin2Dom.Set(opt::kdmOutputOption2TypeFin2Dom, 1);
  EXPECT_TRUE(CondIsTavelundFamily(fin2Dom));
  EXPECT_FALSE(CondIsFin1DomFamily(fin2Dom));
}

}  // namespace
