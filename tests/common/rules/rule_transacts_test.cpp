// Transacts and actions: the sample model's transacts per option, the pair
// rules on small descriptions, dialog actions, the built-in function handler,
// the pass over every option and the conversion transact that device-mode
// migration runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/context/feature_modules.h"
#include "common/derived/paper_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_constants.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/devmode_version.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_actions.h"
#include "common/rules/rule_nodes.h"
#include "common/rules/rule_transacts.h"
#include "common/tables/symbol_tables.h"
#include "tests/support/rule_records.h"
#include "tests/support/rule_settings.h"

namespace {

using kelptest::ApplySettings;
using kelptest::RuleContext;
using kelptest::RuleRecords;
using kelptest::ValueOf;

WORD IdOf(const std::string& name) {
  DescName n{};
  EXPECT_TRUE(DescFindName(name.c_str(), &n)) << name;
  return n.optionId;
}

WORD SymbolOf(const char* name) {
  DescName n{};
  EXPECT_TRUE(DescFindName(name, &n)) << name;
  return n.symbol;
}

// Checks "KPD_name=value ..." (value names or numbers) against the context's
// choices.
void ExpectSettings(RuleContext& ctx, const std::string& expected, const std::string& what) {
  std::istringstream in(expected);
  std::string item;
  while (in >> item) {
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq), value = item.substr(eq + 1);
    const UINT64 want =
        isdigit(static_cast<unsigned char>(value[0])) ? std::stoul(value) : ValueOf(value.c_str());
    EXPECT_EQ(OptGet(ctx, IdOf(name)), want) << what << ": " << name;
  }
}

// The first transact of one option of the sample model, for each option that
// has one.
TEST(SampleTransacts, EachOptionsFirstTransact) {
  const struct Row {
    const char* option;
    const char* settings;
    const char* expected;
  } rows[] = {
      {"KPD_kdmFuncSelectDuplex",
       "KPD_kdmSourceOptionTypeDuplex=0 KPD_kdmFuncSelectDuplex=1 KPD_dmPaperSize=DMPAPER_A4",
       "KPD_kdmFuncSelectDuplex=0"},
      {"KPD_kdmFuncSelectDuplex",
       "KPD_kdmSourceOptionTypeDuplex=1 KPD_kdmFuncSelectDuplex=1 KPD_dmPaperSize=DMPAPER_A4",
       "KPD_kdmFuncSelectDuplex=1"},
      {"KPD_kdmFuncSelectStaple", "KPD_kdmFuncSelectStaple=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_2",
       "KPD_kdmFuncSelectStaple=0 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_2"},
      {"KPD_kdmFuncSelectStaple",
       "KPD_kdmFuncSelectStaple=1 KPD_kdmOutputOptionTypeFin1000=1 KPD_Fin1000StapleTypeSupport=1",
       "KPD_kdmFuncSelectStaple=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_32"},
      {"KPD_kdmMediaType", "KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY KPD_kdmFuncSelectDuplex=1",
       "KPD_dmDefaultSource=DMBIN_MANUAL KPD_kdmMediaType=KDMMEDIATYPE_PLAIN"},
      // Duplex on: only a medium that cannot go through the duplex unit is
      // set back to plain paper.
      {"KPD_kdmMediaType", "KPD_kdmMediaType=KDMMEDIATYPE_257 KPD_kdmFuncSelectDuplex=1",
       "KPD_kdmMediaType=KDMMEDIATYPE_257"},
      {"KPD_kdmMediaType", "KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY KPD_dmDefaultSource=DMBIN_AUTO",
       "KPD_dmDefaultSource=DMBIN_MANUAL KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY"},
      {"KPD_dmColor", "KPD_kdmMachineTypeColor=0 KPD_dmColor=DMCOLOR_COLOR",
       "KPD_dmColor=DMCOLOR_MONOCHROME"},
      {"KPD_dmColor", "KPD_kdmMachineTypeColor=1 KPD_dmColor=DMCOLOR_COLOR", "KPD_dmColor=DMCOLOR_COLOR"},
      // `Default` in an action: the description default, taken when compiled.
      {"KPD_kdmDstResolutionW", "KPD_kdmDstResolutionW=KDMDSTRES_1200",
       "KPD_kdmDstResolutionW=KDMDSTRES_600"},
      {"KPD_kdmDstResolutionW", "KPD_kdmDstResolutionW=KDMDSTRES_1200 KPD_ResolutionOverCheck=1",
       "KPD_kdmDstResolutionW=KDMDSTRES_1200"},
      // The paper source follows the paper printed on: a bypass-only paper the
      // bypass tray, loaded in a tray or not.
      {"KPD_dmPaperSize",
       "KPD_dmPaperSize=DMPAPER_ENVDL KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SameSizeTray2=1",
       "KPD_dmDefaultSource=DMBIN_MANUAL"},
      {"KPD_dmPaperSize", "KPD_dmPaperSize=DMPAPER_ENVDL KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE",
       "KPD_dmDefaultSource=DMBIN_MANUAL"},
      // A paper the chosen source cannot feed, or that no tray is loaded with:
      // the automatic choice.
      {"KPD_dmPaperSize",
       "KPD_dmPaperSize=DMPAPER_A3 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE "
       "KPD_dmDefaultSource=DMBIN_TRAY1 KPD_SourceFeedsPaper=0 KPD_SameSizeTray2=1",
       "KPD_dmDefaultSource=DMBIN_AUTO"},
      {"KPD_dmPaperSize",
       "KPD_dmPaperSize=DMPAPER_B5 KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE "
       "KPD_dmDefaultSource=DMBIN_TRAY1 KPD_SourceFeedsPaper=1",
       "KPD_dmDefaultSource=DMBIN_AUTO"},
      // A paper other than A4 and Letter takes the wider print area back,
      // and one only the bypass tray feeds both sides.
      {"KPD_dmPaperSize",
       "KPD_dmPaperSize=DMPAPER_A3 KPD_kdmExtPrintArea=KDMEXTPRINTAREA_1 KPD_SameSizeTray2=1 "
       "KPD_dmDefaultSource=DMBIN_TRAY2 KPD_SourceFeedsPaper=1",
       "KPD_kdmExtPrintArea=KDMEXTPRINTAREA_0 KPD_dmDefaultSource=DMBIN_TRAY2"},
      {"KPD_dmPaperSize",
       "KPD_kdmSourceOptionTypeDuplex=1 KPD_kdmFuncSelectDuplex=1 KPD_dmPaperSize=DMPAPER_ENV10 "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE",
       "KPD_kdmFuncSelectDuplex=0 KPD_dmDefaultSource=DMBIN_MANUAL"},
      // The same rules for a new source and a new output size; a bypass kept
      // for a page printed on A4 goes.
      {"KPD_dmDefaultSource",
       "KPD_dmDefaultSource=DMBIN_LCT KPD_dmPaperSize=DMPAPER_A3 "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_SAMEASPAGE KPD_SourceFeedsPaper=0 KPD_SameSizeTray2=1",
       "KPD_dmDefaultSource=DMBIN_AUTO"},
      {"KPD_kdmOutPaperSize",
       "KPD_dmDefaultSource=DMBIN_MANUAL KPD_dmPaperSize=DMPAPER_CUSTOM "
       "KPD_kdmOutPaperSize=KDMOUTPAPERSIZE_A4 "
       "KPD_kdmMediaType=KDMMEDIATYPE_PLAIN KPD_SourceFeedsPaper=1 KPD_SameSizeTray1=1",
       "KPD_dmDefaultSource=DMBIN_AUTO"},
      // A cover tray that is not installed: the bypass tray.
      {"KPD_kdmCoverInputTray",
       "KPD_kdmCoverInputTray=KDMCOVERINPUTTRAY_TRAY4 KPD_kdmSourceOptionType2Step=0",
       "KPD_kdmCoverInputTray=KDMCOVERINPUTTRAY_MANUAL"},
      {"KPD_kdmCoverInputTray",
       "KPD_kdmCoverInputTray=KDMCOVERINPUTTRAY_TRAY4 KPD_kdmSourceOptionType2Step=1",
       "KPD_kdmCoverInputTray=KDMCOVERINPUTTRAY_TRAY4"},
      {"KPD_kdmExtPrintArea", "KPD_dmPaperSize=DMPAPER_A3 KPD_kdmExtPrintArea=KDMEXTPRINTAREA_1",
       "KPD_kdmExtPrintArea=KDMEXTPRINTAREA_0"},
      {"KPD_kdmDuplexType", "KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17",
       "KPD_kdmDuplexType=KDMDUPLEXTYPE_1"},
      {"KPD_kdmDuplexType", "KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_2",
       "KPD_kdmDuplexType=KDMDUPLEXTYPE_2"},
      {"KPD_kdmDuplexType",
       "KPD_kdmOutputOptionTypeFin2000=1 KPD_kdmFuncSelectDuplex=1 KPD_kdmDuplexType=KDMDUPLEXTYPE_17",
       "KPD_kdmDuplexType=KDMDUPLEXTYPE_17"},
      {"KPD_kdmOutputTrayID", "KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_32",
       "KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_2"},
      {"KPD_kdmPunchType",
       "KPD_kdmFuncSelectPunch=1 KPD_kdmOutputOptionTypeFin2000NA=1 "
       "KPD_Fin2250PunchTypeSupport=1 KPD_Fin2250PunchSupportSize=1",
       "KPD_kdmFuncSelectPunch=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_32"},
      {"KPD_kdmPunchType", "KPD_kdmFuncSelectPunch=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_2",
       "KPD_kdmFuncSelectPunch=0 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_2"},
  };
  for (const Row& row : rows) {
    RuleContext ctx;
    ApplySettings(ctx, row.settings);
    const std::string what = std::string(row.option) + " with " + row.settings;
    const DescOptionNode* node = DescFindOptionNodeVariant(IdOf(row.option), ctx);
    ASSERT_NE(node, nullptr) << what;
    EXPECT_EQ(RuleRunOptionTransact(node, ctx), 0) << what;
    ExpectSettings(ctx, row.expected, what);
    EXPECT_EQ(ctx.work()->evalDepth, 0) << what;
  }
  RuleContext ctx;
  EXPECT_EQ(RuleRunOptionTransact(nullptr, ctx), 0);
  // An option without rules runs nothing.
  EXPECT_EQ(RuleRunOptionTransact(DescFindOptionNodeVariant(opt::dmCopies, ctx), ctx), 0);
}

// The rules of a pair list, each case on a small description whose Exclusive
// entry for kdmFuncSelectSort holds the transact under test. The built-in
// condition SameSizeTray2 stands in for a judge the test controls and counts.
TEST(Transacts, PairRules) {
  const std::string prelude =
      "*Judge 1=Cond: KPD_SameSizeTray2 == 1\n"
      "*Judge 2=CondAgain: KPD_SameSizeTray2 == 1\n"
      "*Judge 3=StapleOn: KPD_kdmFuncSelectStaple == 1\n"
      "*Judge 4=SortOn: KPD_kdmFuncSelectSort == 1\n"
      "*Action 1=SortOn: { KPD_kdmFuncSelectSort 1 }\n"
      "*Action 2=StapleOn: { KPD_kdmFuncSelectStaple 1 }\n"
      "*Action 3=StapleOff: { KPD_kdmFuncSelectStaple 0 }\n"
      "*Action 4=PunchOn: { KPD_kdmFuncSelectPunch 1 }\n"
      "*Action 5=Builtin: { KPD_wdmBuiltInFunc BUILT_IN_FUNC_CLEAR_DIALOG KPD_kdmFuncSelectPunch 1 }\n";
  const struct Case {
    const char* what;
    const char* transact;
    const char* settings;
    const char* expected;
    int conditionReads;
  } cases[] = {
      {"a pair without a judge always runs", "NULL SortOn", "", "KPD_kdmFuncSelectSort=1", 0},
      {"a failed judge is not asked again by the next pair", "Cond SortOn Cond StapleOn", "",
       "KPD_kdmFuncSelectSort=0 KPD_kdmFuncSelectStaple=0", 1},
      {"a judge that held is asked again", "Cond SortOn Cond StapleOn", "KPD_SameSizeTray2=1",
       "KPD_kdmFuncSelectSort=1 KPD_kdmFuncSelectStaple=1", 2},
      {"an equal program of another Judge is evaluated", "Cond SortOn CondAgain StapleOn", "",
       "KPD_kdmFuncSelectSort=0 KPD_kdmFuncSelectStaple=0", 2},
      {"a pair in between breaks the skip", "Cond SortOn NULL PunchOn Cond StapleOn", "",
       "KPD_kdmFuncSelectPunch=1 KPD_kdmFuncSelectStaple=0", 2},
      {"the repeated judge sees the first pair's change", "StapleOn StapleOff StapleOn SortOn",
       "KPD_kdmFuncSelectStaple=1", "KPD_kdmFuncSelectStaple=0 KPD_kdmFuncSelectSort=0", 0},
      {"a later judge sees an earlier action", "NULL SortOn SortOn PunchOn", "",
       "KPD_kdmFuncSelectSort=1 KPD_kdmFuncSelectPunch=1", 0},
      {"the built-in function stores nothing, the next action runs", "NULL Builtin", "",
       "KPD_wdmBuiltInFunc=0 KPD_kdmFuncSelectPunch=1", 0},
  };
  for (const Case& c : cases) {
    RuleContext ctx(prelude + "*Transact 1: { " + c.transact +
                    " }\n*Exclusive: { KPD_kdmFuncSelectSort NULL NULL NULL NULL Transact1 NULL NULL }\n");
    ASSERT_NE(ctx.description(), nullptr) << c.what;
    ApplySettings(ctx, c.settings);
    EXPECT_EQ(RuleRunExclusiveTransact(SymbolOf("KPD_kdmFuncSelectSort"), ctx), 0) << c.what;
    ExpectSettings(ctx, c.expected, c.what);
    EXPECT_EQ(ctx.conditionReads[IdOf("KPD_SameSizeTray2")], c.conditionReads) << c.what;
  }
  RuleContext none("");
  EXPECT_EQ(RuleRunExclusiveTransact(SymbolOf("KPD_kdmFuncSelectSort"), none), 0);
  EXPECT_EQ(RuleRunTransact(nullptr, none), 0);
}

// A dialog action ends the whole transact at once with the dialog's id.
TEST(Transacts, DialogActionEndsTheTransact) {
  RuleContext ctx;
  RuleRecords r;
  const BYTE* laterPair = r.Pair(nullptr, r.Action(opt::kdmFuncSelectPunch, kActionOnOption, 1));
  const BYTE* actions =
      r.Action(opt::kdmFuncSelectStaple, kActionOnOption, 1,
               r.Action(3018, kActionOnDialog, 0, r.Action(opt::kdmFuncSelectSort, kActionOnOption, 1)));
  const BYTE* first = r.Pair(nullptr, actions, laterPair);
  EXPECT_EQ(RuleRunTransact(first, ctx), 3018);
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectStaple), 1u);
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectSort), 0u);
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectPunch), 0u);
  // Without the dialog action the list runs to its end.
  EXPECT_EQ(RuleRunTransact(laterPair, ctx), 0);
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectPunch), 1u);
  // An action on an id without a key is ignored.
  EXPECT_EQ(RuleRunTransact(r.Pair(nullptr, r.Action(5000, kActionOnOption, 7)), ctx), 0);
}

// Where the built-in function handler sends each kind.
struct BuiltInWorld {
  std::vector<DWORD> papers;
  std::vector<WORD> moduleActions;
  int takeFrom = 1000;  // the module takes kinds from here up
};
BuiltInWorld* g_builtIn = nullptr;

TEST(Transacts, BuiltInFunctionKinds) {
  BuiltInWorld world;
  g_builtIn = &world;
  const PaperSyncSeam savedPaper = DerPaperSyncSeam();
  DerPaperSyncSeam().applyPaperSize = [](DriverContext*, DWORD paper) { g_builtIn->papers.push_back(paper); };
  UcfModule modules[2] = {};
  modules[0].action = [](DriverContext*, WORD action, void*) {
    g_builtIn->moduleActions.push_back(action);
    return action >= g_builtIn->takeFrom ? 1 : 0;
  };
  modules[1].action = [](DriverContext*, WORD action, void*) {
    g_builtIn->moduleActions.push_back(static_cast<WORD>(action + 1));  // marks the second module
    return 1;
  };
  UcfModuleList list{modules, 2};

  RuleContext ctx;
  ctx.work()->modules = &list;
  OptSetRaw(ctx, opt::dmPaperSize, 9);
  RuleRecords r;
  auto run = [&](WORD kind) {
    return RuleRunTransact(r.Pair(nullptr, r.Action(opt::wdmBuiltInFunc, kActionOnOption, kind)), ctx);
  };
  world.takeFrom = 312;
  run(ValueOf("BUILT_IN_FUNC_RATE"));
  EXPECT_EQ(world.papers, std::vector<DWORD>{9});
  run(ValueOf("BUILT_IN_FUNC_CLEAR_DIALOG"));
  EXPECT_EQ(OptGetChangeFlags(ctx) & kChangeDialogCleared, kChangeDialogCleared);
  run(ValueOf("BUILT_IN_FUNC_INIT_LOCKINFO"));  // the first module takes it
  run(ValueOf("BUILT_IN_FUNC_RESET"));          // 100: the second module takes it
  EXPECT_EQ(world.moduleActions, (std::vector<WORD>{312, 100, 101}));
  EXPECT_EQ(world.papers.size(), 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmBuiltInFunc), 0u);
  DlgApplyActionKind(nullptr, 2);  // no context: nothing

  ctx.work()->modules = nullptr;
  DerPaperSyncSeam() = savedPaper;
  g_builtIn = nullptr;
}

// One pass over every option in key-table order: the media transact (option
// 54) turns the paper plain before the duplex transact (option 58) asks
// whether duplex is possible, so duplex stays on.
TEST(SampleTransacts, AllOptionsOnceInKeyTableOrder) {
  RuleContext ctx;
  ApplySettings(
      ctx,
      "KPD_kdmSourceOptionTypeDuplex=1 KPD_dmPaperSize=DMPAPER_A4 KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY "
      "KPD_kdmFuncSelectDuplex=1 KPD_SameSizeTray2=1 KPD_SourceFeedsPaper=1 KPD_kdmMachineTypeColor=0 "
      "KPD_dmColor=DMCOLOR_COLOR "
      "KPD_kdmFuncSelectStaple=1 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_31");
  RuleRunAllOptionTransacts(ctx);
  ExpectSettings(
      ctx,
      "KPD_kdmMediaType=KDMMEDIATYPE_PLAIN KPD_dmDefaultSource=DMBIN_MANUAL KPD_kdmFuncSelectDuplex=1 "
      "KPD_dmColor=DMCOLOR_MONOCHROME KPD_kdmFuncSelectStaple=0 KPD_kdmOutputTrayID=KDMOUTPUTTRAYID_2",
      "all options");
  // The transacts of the paper, the source and the output size (the readers
  // of SameSizeTray2) ran once each.
  EXPECT_EQ(ctx.conditionReads[IdOf("KPD_SameSizeTray2")], 3);
  EXPECT_EQ(ctx.work()->evalDepth, 0);

  // Run alone, the duplex transact sees the single-sided paper and turns duplex off.
  RuleContext alone;
  ApplySettings(alone,
                "KPD_kdmSourceOptionTypeDuplex=1 KPD_dmPaperSize=DMPAPER_A4 "
                "KPD_kdmMediaType=KDMMEDIATYPE_TRANSPARENCY KPD_kdmFuncSelectDuplex=1");
  RuleRunOptionTransact(DescFindOptionNodeVariant(opt::kdmFuncSelectDuplex, alone), alone);
  EXPECT_EQ(OptGet(alone, opt::kdmFuncSelectDuplex), 0u);

  // Without a description nothing runs.
  RuleContext bare("");
  bare.get()->description = nullptr;
  RuleRunAllOptionTransacts(bare);
  RuleRunAllOptionTransacts(nullptr);
}

// A settings merge whose flags select the transact group runs every option's
// first transact.
TEST(SampleTransacts, SettingsMergeRunsEveryTransact) {
  const DevmodeSeams saved = DmSeams();
  DmSeams() = DmDefaultSeams();
  for (const DWORD flags : {kDmMergeDocument | kDmMergeDeviceCaps, DWORD{kDmMergeDocument}}) {
    RuleContext ctx;
    ApplySettings(ctx, "KPD_kdmMachineTypeColor=0 KPD_dmColor=DMCOLOR_COLOR");
    EXPECT_EQ(DmMergeIncoming(ctx, nullptr, flags), 1) << flags;
    const bool transacts = (flags & kDmGroupTransact) != 0;
    EXPECT_EQ(OptGet(ctx, opt::dmColor), ValueOf(transacts ? "DMCOLOR_MONOCHROME" : "DMCOLOR_COLOR"))
        << flags;
  }
  DmSeams() = saved;
}

// Device-mode migration runs the KPD_ConvertDevmode entry's transact once per
// version step (the migration step's transact run is a device-mode seam entry), as the merge does.
TEST(SampleTransacts, ConversionTransactThroughTheMigration) {
  const DevmodeSeams saved = DmSeams();
  DmSeams() = DmDefaultSeams();
  const struct Row {
    const char* what;
    const char* settings;
    const char* expected;
  } rows[] = {
      {"older settings brought into line",
       "KPD_kdmFuncSelectStaple=1 KPD_kdmFuncSelectPunch=1 KPD_kdmMachineTypeColor=0 "
       "KPD_dmColor=DMCOLOR_COLOR",
       "KPD_kdmFuncSelectStaple=0 KPD_kdmFuncSelectPunch=0 KPD_dmColor=DMCOLOR_MONOCHROME"},
      {"settings the machine allows kept",
       "KPD_kdmFuncSelectStaple=1 KPD_kdmFuncSelectPunch=1 KPD_kdmMachineTypeColor=1 "
       "KPD_dmColor=DMCOLOR_COLOR "
       "KPD_kdmOutputOptionTypeFin2000NA=1",
       "KPD_kdmFuncSelectStaple=1 KPD_kdmFuncSelectPunch=1 KPD_dmColor=DMCOLOR_COLOR"},
  };
  for (const Row& row : rows) {
    RuleContext ctx;
    ApplySettings(ctx, row.settings);
    const DWORD current = dm::Constant(ctx, kDcPrivateVersion);
    std::vector<BYTE> old(dm::kDevmodeSize);
    dm::Put32(old.data(), dm::kOffPrivateVersion, current - 4);
    EXPECT_EQ(DmMigratePrivate(old.data(), ctx), 1) << row.what;
    ExpectSettings(ctx, row.expected, row.what);
    EXPECT_EQ(OptGetRaw(ctx, opt::wdmConvertVersion), current) << row.what;
  }
  // The seam runs the first list; another index runs nothing.
  RuleContext ctx;
  ApplySettings(ctx, "KPD_kdmFuncSelectStaple=1");
  const WORD symbol = SymbolOf("KPD_ConvertDevmode");
  EXPECT_EQ(DmSeams().runExclusiveTransact(symbol, 1, ctx), 0);
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectStaple), 1u);
  EXPECT_EQ(DmSeams().runExclusiveTransact(symbol, 0, ctx), 0);
  EXPECT_EQ(OptGet(ctx, opt::kdmFuncSelectStaple), 0u);
  DmSeams() = saved;
}

}  // namespace

namespace {

// The pass visits the options in key-table order whatever order the
// description lists them in: the duplex switch (58) is described after the
// staple switch (63), yet its transact runs first.
TEST(SampleTransacts, PassFollowsTheKeyTableOrder) {
  const char text[] =
      "*OpenUI *KPD_kdmFuncSelectStaple: Boolean\n"
      "*DefaultKPD_kdmFuncSelectStaple: False\n"
      "*CloseUI: *KPD_kdmFuncSelectStaple\n"
      "*OpenUI *KPD_kdmFuncSelectDuplex: Boolean\n"
      "*DefaultKPD_kdmFuncSelectDuplex: False\n"
      "*CloseUI: *KPD_kdmFuncSelectDuplex\n"
      "*Judge 1=StapleOn: KPD_kdmFuncSelectStaple == 1\n"
      "*Action 1=StapleOnAction: { KPD_kdmFuncSelectStaple 1 }\n"
      "*Action 2=DuplexOffAction: { KPD_kdmFuncSelectDuplex 0 }\n"
      "*Transact 1=StapleFirst: { NULL StapleOnAction }\n"
      "*Transact 2=DuplexFollows: { StapleOn DuplexOffAction }\n"
      "*Exclusive: {\n"
      "  KPD_kdmFuncSelectStaple NULL NULL NULL NULL DuplexFollows NULL NULL\n"
      "  KPD_kdmFuncSelectDuplex NULL NULL NULL NULL StapleFirst NULL NULL\n"
      "}\n";
  kelptest::RuleContext ctx(text);
  ASSERT_NE(ctx.description(), nullptr);
  OptSetRaw(ctx, opt::kdmFuncSelectDuplex, 1);
  OptSetRaw(ctx, opt::kdmFuncSelectStaple, 0);
  RuleRunAllOptionTransacts(ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectStaple), 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectDuplex), 0u) << "58 ran before 63 read the staple switch";
}

}  // namespace
