// The PJL vocabulary: every variable row as written, the value lists' shape
// and counts, the conditions meaning what they stand for, and the small tables.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "common/rules/cond_list.h"
#include "common/tables/option_ids.h"
#include "common/tables/pjl_variables.h"
#include "tests/support/option_context.h"

namespace {

// Gives the typed view of the variable table that the tests below index. There is no bounds check
// here, so an index has to stay below TblPjlVarCount().
const PjlVariable* Variables() { return TblRecords<PjlVariable>(TblGetPjlVarTable()); }

// Walks the rows in table order and returns the first whose name matches exactly, case included. A
// row without a name is passed over before strcmp, which must not get a null pointer. The callers
// below dereference the result at once, so they may ask only for names the table holds.
const PjlVariable* Find(const char* name) {
  for (UINT i = 0; i < TblPjlVarCount(); ++i)
    if (Variables()[i].name && std::strcmp(Variables()[i].name, name) == 0) return &Variables()[i];
  return nullptr;
}

// Looks a record up by word and driver value together, because an alias record repeats a word
// under another value: TOP in PUNCH with 17 is such an alias. A variable without a list gives
// null, as does a pair that no record holds.
const PjlValue* Word(const char* variable, const char* word, INT32 value) {
  const PjlValueList* list = TblPjlValuesOf(*Find(variable));
  for (UINT64 i = 0; list && i < list->count; ++i)
    if (std::strcmp(list->records[i].word, word) == 0 && list->records[i].driverValue == value)
      return &list->records[i];
  return nullptr;
}

// Compares the table with a written copy, position by position. A row that is added, removed or
// moved therefore needs the same change in rows, and a new row count also needs the number 47
// changed in the three assertions and in the loop bound.
TEST(PjlVariables, EveryRowAsWritten) {
  // Shorthands for the access column. JO is J with the printer-option bit added, and the test
  // compares the whole access value, so a row with J fails if the table also gives it that bit.
  constexpr UINT64 J = kPjlJobCommand, JO = kPjlJobCommand | kPjlPrinterOption, V = kPjlPrinterValue;
  constexpr UINT64 E = kPjlEnumerated, N = kPjlNumeric, S = kPjlString;
  struct Row {
    const char* name;
    UINT64 option, access, kind;
    UINT values;  // records of its list; 0 for none
  };
  // The kind and the list are independent: MEMORYSIZE is enumerated and still has 0 values here,
  // because its words come from the description and not from a static list.
  const Row rows[] = {
      {"COLLATE", opt::kdmSortType, JO, E, 4},
      {"OUTBIN", opt::kdmOutputTrayID, JO, E, 13},
      {"TRAY", opt::dmDefaultSource, JO, E, 7},
      {"DUPLEX", opt::kdmFuncSelectDuplex, JO, E, 2},
      {"STAPLE", opt::kdmStapleType, JO, E, 9},
      {"PUNCH", opt::kdmPunchType, JO, E, 13},
      {"MEMORYSIZE", 10012, V, E, 0},
      {"USERCODE", 203, V, S, 0},
      {"TRAYPAPER1", 10175, V, E, 16},
      {"TRAYPAPER2", 10176, V, E, 16},
      {"TRAYPAPER3", 10177, V, E, 16},
      {"TRAYPAPER4", 10178, V, E, 16},
      {"LCTPAPER1", 10200, V, E, 16},
      {"MANUALPAPER", 10202, V, E, 25},
      {"TRAYPAPERORIENT1", 10143, V, E, 2},
      {"TRAYPAPERORIENT2", 10144, V, E, 2},
      {"TRAYPAPERORIENT3", 10145, V, E, 2},
      {"TRAYPAPERORIENT4", 10146, V, E, 2},
      {"LCTPAPERORIENT1", 10168, V, E, 2},
      {"MANUALPAPERORIENT", 10170, V, E, 2},
      {"TRAYPAPERMEDIA1", 10207, V, E, 11},
      {"TRAYPAPERMEDIA2", 10208, V, E, 11},
      {"TRAYPAPERMEDIA3", 10209, V, E, 11},
      {"TRAYPAPERMEDIA4", 10210, V, E, 11},
      {"LCTPAPERMEDIA1", 10232, V, E, 11},
      {"MANUALPAPERMEDIA", 10234, V, E, 11},
      {"APLPAGESIZE", 8, J, E, 24},
      {"APLPAGELAYOUT", 7, J, E, 2},
      {"PAPER", 46, JO, E, 34},
      {"COPIES", 12, J, N, 0},
      {"SCALETYPE", 87, J, E, 3},
      {"PAPERSCALEH", 90, J, N, 0},
      {"PAPERSCALEW", 89, J, N, 0},
      {"BINDING", 94, J, E, 9},
      {"MARGINODD", 98, J, N, 0},
      {"MARGINEVEN", 99, J, N, 0},
      {"NUP", 92, J, E, 16},
      {"NUPENCLOSURE", 93, J, E, 2},
      {"MEDIATYPE", 54, J, E, 11},
      {"DSTRESOLUTIONH", 39, J, E, 2},
      {"DSTRESOLUTIONW", 38, J, E, 2},
      {"SRCRESOLUTIONH", 17, J, E, 2},
      {"SRCRESOLUTIONW", 14, J, E, 2},
      {"COLORSELECT", 15, J, E, 2},
      {"SIMPLEXBINDING", 95, J, E, 4},
      {"PUNCHHOLE", 723, JO, E, 5},
      {"BOOKLET", 724, J, E, 3},
  };
  kelptest::OptionContext keys;
  // These three are assertions that end the test, since the loop indexes both the table and rows
  // up to 46 and would read past the shorter one if the counts differed.
  ASSERT_EQ(TblPjlVarCount(), 47u);
  ASSERT_EQ(TblGetPjlVarTable()->count, 47u);
  ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 47u);
  for (UINT i = 0; i < 47; ++i) {
    const Row& r = rows[i];
    const PjlVariable& v = Variables()[i];
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(v.name, r.name) << "table order";
    EXPECT_EQ(v.optionId, r.option);
    EXPECT_EQ(v.access, r.access);
    EXPECT_EQ(v.kind, r.kind);
    // No row uses a sub-id, dependents or a condition of its own. Conditions sit on the single
    // values of a list instead, as the later tests show.
    EXPECT_EQ(v.subId, 0u);
    EXPECT_EQ(v.dependents, nullptr);
    EXPECT_EQ(v.condition, nullptr);
    EXPECT_EQ(v.flags & kPjlByTrial, 0u);
    // The list is null for a variable that has none, and TblPjlValueCount turns null into 0, so
    // the same comparison serves rows with and without a list.
    const PjlValueList* list = TblPjlValuesOf(v);
    EXPECT_EQ(TblPjlValueCount(list), r.values);
    // A variable takes its values either from its list or from the description.
    EXPECT_EQ((v.flags & kPjlFromList) != 0, r.values != 0);
    // Together with the check above, this makes the two source flags exact opposites. COLLATE with
    // 4 values must have only the list flag of the two, COPIES with 0 values only the description
    // flag.
    EXPECT_EQ((v.flags & kPjlFromDescription) != 0, r.values == 0);
    // Every option is a key of the driver, but the two session-only ones.
    if (v.optionId != kPjlSessionPunchHole && v.optionId != kPjlSessionBooklet) {
      EXPECT_NE(OptFindKey(keys.get(), static_cast<WORD>(v.optionId)), nullptr);
    }
  }
  EXPECT_EQ(TblPjlValueCount(nullptr), 0u);
  // Couplings and shared list objects.
  EXPECT_EQ(Find("PUNCH")->flags, kPjlFromList | kPjlCoupled | kPjlCouplePunch);
  // The whole flag word is compared, so an extra flag on a coupled variable fails here as well as
  // a missing coupling.
  EXPECT_EQ(Find("PUNCHHOLE")->flags, kPjlFromList | kPjlCoupled | kPjlCouplePunchHole);
  EXPECT_EQ(Find("BINDING")->flags, kPjlFromList | kPjlCoupled | kPjlCoupleBinding);
  EXPECT_EQ(Find("BOOKLET")->flags, kPjlFromList | kPjlCoupled | kPjlCoupleBooklet);
  // These comparisons are of pointers, not contents. SRCRESOLUTIONW shares the list object of
  // DSTRESOLUTIONH, while DSTRESOLUTIONW has one of its own although both lists hold 2 records. A
  // change to the shared object reaches both variables.
  EXPECT_EQ(Find("SRCRESOLUTIONW")->values, Find("DSTRESOLUTIONH")->values);
  EXPECT_NE(Find("DSTRESOLUTIONW")->values, Find("DSTRESOLUTIONH")->values);
  EXPECT_EQ(Find("PAPERSCALEH")->values, Find("PAPERSCALEW")->values);
  ASSERT_NE(TblPjlNumericOf(*Find("PAPERSCALEH")), nullptr);
  EXPECT_EQ(TblPjlNumericOf(*Find("PAPERSCALEH"))->maximum, 0u);
}

// Checks rules that hold for each static list whatever its words are, so a new list is covered
// without a new test.
TEST(PjlVariables, ValueListsKeepTheirRules) {
  for (UINT i = 0; i < TblPjlVarCount(); ++i) {
    const PjlValueList* list = TblPjlValuesOf(Variables()[i]);
    if (!list) continue;
    SCOPED_TRACE(Variables()[i].name);
    // The counter and both sets start afresh for each variable. Words and driver values may repeat
    // between lists; only repeats within one list matter.
    int defaults = 0;
    std::set<std::string> named;
    std::set<INT32> values;
    for (UINT64 k = 0; k < list->count; ++k) {
      const PjlValue& v = list->records[k];
      EXPECT_NE(v.word, nullptr);
      EXPECT_EQ(v.name, nullptr);
      EXPECT_EQ(v.lines, nullptr);
      // insert reports false for a value already in the set. Driver values must be unique within a
      // list, so that one value leads to one record, even though a word may occur several times.
      EXPECT_TRUE(values.insert(v.driverValue).second) << "driver value " << v.driverValue << " twice";
      if (v.flags & kPjlValueDefault) ++defaults;
      // An alias names a word an earlier record already names, but for the one
      // output bin that is written for 0 and never offered.
      if ((v.flags & kPjlValueAlias) && std::strcmp(v.word, "OPTIONALOUTPUTBIN1") != 0) {
        EXPECT_TRUE(named.count(v.word)) << v.word;
      }
      // The word is added only after the alias check. Added earlier, an alias would find itself in
      // the set and the check could not fail.
      named.insert(v.word);
      // Every condition ends its last clause.
      const CondTerm* t = v.condition;
      while (t && t->next) t = t->next;
      // A null condition has no last term and is accepted. For the others the last term must carry
      // the end-of-clause flag and no other flag.
      if (t) {
        EXPECT_EQ(t->flags, kCondEndClause);
      }
    }
    // One default at most; a list without a default is allowed.
    EXPECT_LE(defaults, 1);
  }
  // Words whose meaning depends on their place in the list.
  EXPECT_EQ(TblPjlValuesOf(*Find("APLPAGELAYOUT"))->records[0].driverValue, 1);
  // The first record stands for 1 in APLPAGELAYOUT but for 0 in the tray orientation list, so a
  // position in one list can't be used as a driver value in the other.
  EXPECT_EQ(TblPjlValuesOf(*Find("TRAYPAPERORIENT1"))->records[0].driverValue, 0);
  const PjlValueList* paper = TblPjlValuesOf(*Find("PAPER"));
  EXPECT_STREQ(paper->records[0].word, "SAME");
  // PAPER begins with SAME and then repeats the 24 page sizes in the same order, one place further
  // on: record 1 matches APLPAGESIZE record 0, and record 24 matches record 23. The remaining 9 of
  // its 34 records are not compared.
  for (UINT64 k = 0; k < 24; ++k)
    EXPECT_EQ(paper->records[k + 1].driverValue,
              TblPjlValuesOf(*Find("APLPAGESIZE"))->records[k].driverValue);
  EXPECT_EQ(Word("OUTBIN", "OPTIONALOUTPUTBIN1", 0)->condition, nullptr);
  EXPECT_EQ(Word("PUNCH", "TOP", 17)->flags, kPjlValueAlias | kPjlValueNever);
}

// Puts raw option values into a context and evaluates the condition attached to one word, so the
// test covers the outcome of the condition terms and not how they are laid out.
TEST(PjlVariables, ConditionsMeanWhatTheyStandFor) {
  kelptest::OptionContext oc;
  DriverContext* ctx = oc.get();
  // Clears the eight listed options before it applies the settings of a case. The context is
  // shared by all cases, so without this a finisher or memory size from one case would carry over
  // into the next. An option newly used in a case has to join the clearing list.
  auto set = [&](std::map<WORD, DWORD> values) {
    for (WORD id :
         {opt::kdmOutputOptionTypeHDD, opt::kdmPrinterMemory, opt::kdmOutputOptionTypeCFTray,
          opt::kdmOutputOptionTypeFin2000, opt::kdmOutputOptionTypeFin2000NA, opt::kdmOutputOption2TypeFIN4EU,
          opt::kdmOutputOption2TypeFin2Dom, opt::kdmOutputOptionTypeFin2000EU})
      OptSetRaw(ctx, id, 0);
    for (auto [id, v] : values) OptSetRaw(ctx, id, v);
  };
  struct Case {
    const char* what;
    const char* variable;
    const char* word;
    INT32 value;
    // Options left out count as 0 if they are in the clearing list above; an empty map thus means
    // no hard disk, no memory and no finisher.
    std::map<WORD, DWORD> settings;
    int holds;
  };
  // The cases come in pairs that pin down the logic. SORT holds through any one of its
  // alternatives: memory 192, memory 128 without a card tray, or a hard disk. SHIFT needs two
  // things at once, so the finisher alone and memory 256 alone both give 0.
  const Case cases[] = {
      {"sort: memory 192", "COLLATE", "SORT", 1, {{opt::kdmPrinterMemory, 192}}, 1},
      {"sort: 128 with a card tray",
       "COLLATE",
       "SORT",
       1,
       {{opt::kdmPrinterMemory, 128}, {opt::kdmOutputOptionTypeCFTray, 1}},
       0},
      {"sort: 128 without a card tray", "COLLATE", "SORT", 1, {{opt::kdmPrinterMemory, 128}}, 1},
      {"sort: a hard disk", "COLLATE", "SORT", 1, {{opt::kdmOutputOptionTypeHDD, 1}}, 1},
      {"sort: nothing", "COLLATE", "SORT", 1, {}, 0},
      {"shift: finisher and memory",
       "COLLATE",
       "SHIFT",
       4,
       {{opt::kdmOutputOptionTypeFin2000NA, 1}, {opt::kdmPrinterMemory, 256}},
       1},
      {"shift: finisher without memory", "COLLATE", "SHIFT", 4, {{opt::kdmOutputOptionTypeFin2000NA, 1}}, 0},
      {"shift: memory without finisher", "COLLATE", "SHIFT", 4, {{opt::kdmPrinterMemory, 256}}, 0},
      {"slanted staple: the plain finisher (no punch unit) and a hard disk",
       "STAPLE",
       "LEFTTOPSLANT",
       34,
       {{opt::kdmOutputOptionTypeFin2000, 1}, {opt::kdmOutputOptionTypeHDD, 1}},
       1},
      {"finisher tray: the plain finisher",
       "OUTBIN",
       "FINISHERSHIFT",
       32,
       {{opt::kdmOutputOptionTypeFin2000, 1}},
       1},
      {"punch: the plain finisher has no punch unit",
       "PUNCH",
       "LEFT",
       3,
       {{opt::kdmOutputOptionTypeFin2000, 1}},
       0},
      {"booklet staple: F4 and memory",
       "STAPLE",
       "BOOKLET",
       68,
       {{opt::kdmOutputOption2TypeFin2Dom, 1}, {opt::kdmPrinterMemory, 384}},
       1},
      {"booklet staple: F2000 only",
       "STAPLE",
       "BOOKLET",
       68,
       {{opt::kdmOutputOptionTypeFin2000NA, 1}, {opt::kdmPrinterMemory, 384}},
       0},
      {"punch hole JP", "PUNCHHOLE", "JP2", 1, {{opt::kdmOutputOptionTypeFin2000EU, 1}}, 1},
      {"punch hole JP without a finisher", "PUNCHHOLE", "JP2", 1, {}, 0},
      {"an unconditional word", "TRAY", "TRAY1", 1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(c.settings);
    const PjlValue* v = Word(c.variable, c.word, c.value);
    // A wrong word or value in the table of cases stops the test here, before the null record is
    // dereferenced.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(RuleEvalCondList(ctx, v->condition), c.holds);
  }
  // Linked settings of a value.
  const CondTerm* nup4 = Word("NUP", "4IN1P1", 33)->linked;
  // Linked settings use the same CondTerm chain as conditions, but here each term names an option
  // and the value that goes with the word. 4IN1P1 brings two: the kind 2 and the N-up switch 1.
  ASSERT_NE(nup4, nullptr);
  EXPECT_EQ(nup4->optionId, opt::kdmNUPPOSTKind);
  EXPECT_EQ(nup4->value, 2);
  ASSERT_NE(nup4->next, nullptr);
  EXPECT_EQ(nup4->next->optionId, opt::kdmFuncSelectNup);
  EXPECT_EQ(nup4->next->value, 1);
}

TEST(PjlVariables, SmallTables) {
  kelptest::OptionContext keys;
  ASSERT_EQ(ExcGetRequiredCount(), 4u);
  const DWORD required[] = {opt::dmPaperSize, opt::dmOrientation, opt::kdmOutPaperSize, opt::dmDefaultSource};
  for (UINT i = 0; i < 4; ++i) EXPECT_EQ(TblGetPjlRequiredOption(i), required[i]);
  // The first index past the end gives 0 here, whereas the alias, watermark and word tables below
  // give null.
  EXPECT_EQ(TblGetPjlRequiredOption(4), 0u);
  ASSERT_EQ(ExcGetAliasCount(), 1u);
  EXPECT_EQ(TblGetPjlAlias(0)->option, opt::kdmFuncSelectSort);
  // kdmSortType is also the option of the COLLATE row, so the sort switch is covered by that
  // variable and has no row of its own.
  EXPECT_EQ(TblGetPjlAlias(0)->representedBy, opt::kdmSortType);
  EXPECT_EQ(TblGetPjlAlias(1), nullptr);
  ASSERT_EQ(ExcGetWaterMarkOrderCount(), 18u);
  EXPECT_EQ(TblGetPjlWaterMarkOrder(2)->skip, 2u);
  EXPECT_EQ(TblGetPjlWaterMarkOrder(5)->format, kPjlWmFixedLine);
  EXPECT_EQ(TblGetPjlWaterMarkOrder(17)->optionId, opt::wdmWmColorB);
  EXPECT_EQ(TblGetPjlWaterMarkOrder(18), nullptr);
  EXPECT_STREQ(ExcGetWaterMarkWord(0), "WMKORDER");
  EXPECT_STREQ(ExcGetWaterMarkWord(1), "PAPER");
  EXPECT_EQ(ExcGetWaterMarkWord(2), nullptr);
  EXPECT_STREQ(TblGetPjlFeedWord(1), "LEF");
  EXPECT_EQ(TblGetPjlFeedWord(3), nullptr);
  // The code is looked up by index and does not follow from it: 3 gives 17, 6 gives 66, and 7
  // gives 0.
  EXPECT_EQ(TblPjlPunchHoleBaseCode(3), 17u);
  EXPECT_EQ(TblPjlPunchHoleBaseCode(6), 66u);
  EXPECT_EQ(TblPjlPunchHoleBaseCode(7), 0u);
  EXPECT_EQ(TblPjlBookletBaseCode(0), 1u);
  EXPECT_EQ(TblPjlBookletBaseCode(2), 20u);
  for (UINT i = 0; i < ExcGetWaterMarkOrderCount(); ++i) {
    const DWORD id = TblGetPjlWaterMarkOrder(i)->optionId;
    // Entries with option id 0 name no option and are skipped; the others must be keys of the
    // driver.
    if (id) {
      EXPECT_NE(OptFindKey(keys.get(), static_cast<WORD>(id)), nullptr) << id;
    }
  }
}

}  // namespace
