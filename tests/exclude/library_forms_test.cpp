// The query library's own forms of common services, seen on the context of a
// constraint session: merges, defaults and validation as this library runs
// them, beside the common forms where the difference shows.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/description/rule_compiler.h"
#include "common/devmode/common_section.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/environment_bytes.h"
#include "common/lists/list_keys.h"
#include "common/lists/quality_macro.h"
#include "common/modules/judge_hooks.h"
#include "common/paths/data_folder.h"
#include "common/rules/rule_actions.h"
#include "common/rules/rule_eval.h"
#include "common/settingsfiles/settings_file.h"
#include "common/storage/font_lists.h"
#include "common/storage/help_file.h"
#include "common/tables/option_ids.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/library_forms.h"
#include "tests/exclude/exc_session_fixture.h"
#include "tests/support/rule_records.h"
#include "tests/support/rule_settings.h"
#include "tests/support/wide_text.h"

namespace {

using kelptest::ExcSessionTest;

// Runs the same service on one open session under different settings of a library switch and reads
// the result back from the session's options. Open gives the session handle and Context the driver
// context behind it; Raw reads an option through the handle, while OptSetRaw writes it through the
// context. In the table-driven tests a row sets its switch first, then writes starting values that
// differ from the expected ones, then makes the call. The rows share one context, so whatever an
// earlier row changed has to be written again before the next call.
BOOL EveryCompanionInstalled(DriverContext*, int) { return TRUE; }

// A copy of the context's device mode whose common section asks for a reset.
std::vector<BYTE> WithCommonRequest(const DriverContext* ctx) {
  // The request goes into a copy, so the context's own settings stay unmarked and the merge sees
  // it only as incoming data.
  std::vector<BYTE> d(ctx->settings, ctx->settings + dm::kDevmodeSize);
  d[dm::kOffKcomMember] = kCommonResetDefaults;
  d[dm::kOffKcomMember + 1] = 1;  // present
  return d;
}

TEST_F(ExcSessionTest, MergeAppliesNoCommonSectionInThisLibrary) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  const struct {
    bool skip;
    bool applied;
  } cases[] = {{true, false}, {false, true}};  // this library's form; the common form
  // The skipping row comes first, so a common-applied flag found there cannot be left over from
  // the row that does apply the section.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skip);
    DmSeams().mergeSkipsCommonSection = c.skip;
    // Built anew for each row because the merge before it may have changed the settings the copy
    // is taken from.
    const std::vector<BYTE> in = WithCommonRequest(ctx);
    // The merge answers 1 in both rows: leaving the common section out is not a failure, and only
    // the flag tells the two forms apart.
    ASSERT_EQ(DmMergeIncomingFrom(ctx, in.data(), in.size(), kDmMergeInput), 1);
    EXPECT_EQ((ctx->work->mergeFlags & kDmMergeCommonApplied) != 0, c.applied);
  }
}

TEST_F(ExcSessionTest, DefaultsLeaveTheCompanionToolsUnaskedAMergeAsks) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  // With this answer in place each tool counts as installed, so a 0 after the defaults means that
  // the answer was not taken over.
  DmSeams().companionInstalled = EveryCompanionInstalled;
  DmSetEnvironmentDefaults(ctx);
  EXPECT_EQ(DmGetEnv(ctx->settings, DmEnv::JWInstalled), 0);
  EXPECT_EQ(DmGetEnv(ctx->settings, DmEnv::VNInstalled), 0);
  // A merge with no incoming device mode, null and length 0, still succeeds and still fills in the
  // two tool options.
  ASSERT_EQ(DmMergeIncomingFrom(ctx, nullptr, 0, kDmMergeInput), 1);
  EXPECT_EQ(DmGetEnv(ctx->settings, DmEnv::JWInstalled), 1);
  EXPECT_EQ(DmGetEnv(ctx->settings, DmEnv::VNInstalled), 1);
}

TEST_F(ExcSessionTest, DescriptionDefaultsTakeTheLanguageOfTheHelpFileValue) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  DmSetDescriptionDefaults(ctx);
  const DWORD lang = StrGetHelpValueLangIndex(ctx);
  EXPECT_EQ(Raw(s, opt::kdmLanguageID), lang);
  EXPECT_EQ(Raw(s, opt::kdmDspLanguageID), lang);
}

// The sample description with the colour mode and the user quality macro
// described, neither listing the value this library holds valid.
void DescribeColourModeAndUserMacro() {
  // Opened for appending, so the description already in the driver directory stays and the two
  // options are added after it. The test calls this before Open, so the text is in place when the
  // session is made.
  std::ofstream kds(
      std::filesystem::path(kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory())) / "KC52M311.KDS",
      std::ios::app);
  kds << "\n*OpenUI *KPD_kdmColorMode: PickOne | TypeUnknown\n"
         "*DefaultKPD_kdmColorMode: KDMCOLORMODE_0\n"
         "*KPD_kdmColorMode: IDList { KDMCOLORMODE_0 KDMCOLORMODE_1 }\n"
         "*CloseUI: *KPD_kdmColorMode\n"
         "\n*OpenUI *KPD_kdmUserPrintMacro: PickOne | TypeUnknown\n"
         "*DefaultKPD_kdmUserPrintMacro: KDMUSERPRINTMACRO_32\n"
         "*KPD_kdmUserPrintMacro: IDList { KDMUSERPRINTMACRO_32 KDMUSERPRINTMACRO_33 }\n"
         "*CloseUI: *KPD_kdmUserPrintMacro\n";
}

TEST_F(ExcSessionTest, ColourMode255AndUserMacro160AreAlwaysValid) {
  DescribeColourModeAndUserMacro();
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  // The description's defaults: colour mode 0, user macro 32.
  const struct {
    WORD id;
    DWORD value;
    bool forms;  // this library's forms installed
    DWORD after;
  } cases[] = {
      {opt::kdmColorMode, 255, true, 255}, {opt::kdmUserPrintMacro, 160, true, 160},
      {opt::kdmColorMode, 254, true, 0},   {opt::kdmUserPrintMacro, 161, true, 32},
      {opt::kdmColorMode, 255, false, 0},  {opt::kdmUserPrintMacro, 160, false, 32},
  };
  // Rows 1 and 2 keep the special value. Rows 3 and 4 try a neighbour (254, 161) to show that the
  // exception covers one value per option and not a range. Rows 5 and 6 take the exception away,
  // and the same 255 and 160 fall back to the defaults 0 and 32.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " = " << c.value
                                    << (c.forms ? " (query build)" : " (common)"));
    // The exception is a function pointer; with null only the description's own lists decide.
    ValLibraryValues().alwaysValid = c.forms ? ExcAlwaysValidValue : nullptr;
    OptSetRaw(ctx, c.id, c.value);
    // The answer is kValValid even where the value is replaced: 254 is not listed, the stored
    // option becomes 0, and the call still reports valid. Only the option read back afterwards
    // shows the correction.
    EXPECT_EQ(ValValidateOption(c.id, c.value, ctx), kValValid);
    EXPECT_EQ(Raw(s, c.id), c.after);
  }
}

}  // namespace

namespace {

// Answers TRUE for the setting-locks switch alone, so a question about another feature number gets
// FALSE while this is installed.
BOOL LocksSwitchedOn(const DriverContext*, WORD number, ULONG_PTR) { return number == kSwitchSettingLocks; }

TEST_F(ExcSessionTest, DescriptionDefaultsKeepLockedOptions) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  DmSetDescriptionDefaults(ctx);
  const DWORD trayDefault = Raw(s, opt::dmDefaultSource);
  const DWORD duplexDefault = Raw(s, opt::kdmFuncSelectDuplex);
  // Both values are made to differ from the defaults just read, so a kept value cannot be mistaken
  // for a reset one. A duplex default of 0 gives 1, and any other default gives 0.
  const DWORD tray = trayDefault + 1, duplex = duplexDefault == 0 ? 1 : 0;
  const struct {
    bool forms, switchOn, trayLock, duplexLock;
  } cases[] = {
      {true, true, true, false},  // the locked tray stays, the duplex resets
      {true, true, true, true},   // both stay
      {true, false, true, true},  // locks switched off: both reset
      {false, true, true, true},  // the common form resets both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forms << c.switchOn << c.trayLock << c.duplexLock);
    DmSeams().defaultsKeepLocked = c.forms;
    // Without the function no feature is reported as on, and the third row expects its lock bits
    // to have no effect then.
    CtxSeams().modules.featureEnabled = c.switchOn ? LocksSwitchedOn : nullptr;
    OptSetRaw(ctx, opt::dmDefaultSource, tray);
    OptSetRaw(ctx, opt::kdmFuncSelectDuplex, duplex);
    // The lock bits are written in each row, before the defaults run, because the defaults consult
    // them to decide what to keep.
    OptSetRaw(ctx, opt::kdmLock000InfoBitTray, c.trayLock);
    OptSetRaw(ctx, opt::kdmLock000InfoBitDuplex, c.duplexLock);
    DmSetDescriptionDefaults(ctx);
    // A lock bit counts only with both the form and the switch on. In the first row keep is true,
    // so the locked tray stays at its default plus 1 while the unlocked duplex returns to its
    // default.
    const bool keep = c.forms && c.switchOn;
    EXPECT_EQ(Raw(s, opt::dmDefaultSource), keep && c.trayLock ? tray : trayDefault);
    EXPECT_EQ(Raw(s, opt::kdmFuncSelectDuplex), keep && c.duplexLock ? duplex : duplexDefault);
  }
}

}  // namespace

namespace {

// 0xFFFF is neither of the expected values 0 and 1, so a load that never reaches the watching
// function fails the comparison.
DWORD g_adjustInMerge = 0xFFFF;
// Notes the adjust mode as it stands in the middle of a merge, which cannot be seen once the load
// has returned. The function receives only the context, so the value goes out through the global.
void WatchAdjustMode(DriverContext* ctx) {
  g_adjustInMerge = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmAdjustMode));
}

TEST_F(ExcSessionTest, SettingsFileLoadMergesWithAdjustModeOffAndKeepsIt) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  OptSetRaw(ctx, opt::kdmAdjustMode, 1);
  ASSERT_TRUE(SetFileSave(TEXT("C:\\adjust.kst"), 0, ctx));
  DmSeams().userCodeRefresh = WatchAdjustMode;  // runs inside the merge
  // The file holds adjust mode 1. With the form on, the merge sees 0 and the 1 appears only
  // afterwards; with it off, the merge already sees 1. Both end with 1.
  const struct {
    bool forms;
    DWORD inMerge;
  } cases[] = {{true, 0}, {false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms);
    SetFileSeamsInUse().holdAdjustModeAtMerge = c.forms;
    g_adjustInMerge = 0xFFFF;
    // Set to 0 before loading, so the 1 found at the end has to come from the file.
    OptSetRaw(ctx, opt::kdmAdjustMode, 0);
    ASSERT_TRUE(SetFileLoad(TEXT("C:\\adjust.kst"), 0, ctx));
    EXPECT_EQ(g_adjustInMerge, c.inMerge);
    EXPECT_EQ(Raw(s, opt::kdmAdjustMode), 1u);
  }
}

}  // namespace

namespace {

TEST_F(ExcSessionTest, WatermarkFilesCarryTheTileItems) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  // The common form first: the marks this library gives stay in the table.
  const struct {
    bool forms;
    DWORD loaded;
  } cases[] = {{false, 7}, {true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms);
    // Set before the save as well as the load, so a row covers both writing the tile items to the
    // file and reading them back.
    SetFileSeamsInUse().stampCarriesTileItems = c.forms;
    OptSetRaw(ctx, opt::wdmWmLinePitch, 3);
    OptSetRaw(ctx, opt::wdmWmSecretPattern, 3);
    ASSERT_TRUE(SetFileSave(TEXT("C:\\stamp.kst"), kSfStamp, ctx));
    // The file was saved while the items were 3, and they are now 7. A load that carries them
    // brings back 3; one that does not leaves 7 standing.
    OptSetRaw(ctx, opt::wdmWmLinePitch, 7);
    OptSetRaw(ctx, opt::wdmWmSecretPattern, 7);
    ASSERT_TRUE(SetFileLoad(TEXT("C:\\stamp.kst"), kSfStamp, ctx));
    EXPECT_EQ(Raw(s, opt::wdmWmLinePitch), c.loaded);
    EXPECT_EQ(Raw(s, opt::wdmWmSecretPattern), c.loaded);
  }
}

}  // namespace

namespace {

void PutList(DriverContext* ctx, const WCHAR* key, const char16_t* value) {
  ListWriteValue(ctx, key, kelptest::Wide(value));
}
std::u16string PresetName(DriverContext* ctx) {
  WCHAR text[64] = {};
  OptGetString(ctx, OptFindKey(ctx, opt::wdmPresetName), text, 64);
  return kelptest::U16(text);
}
// The slot save receives only the context and the number, so the path must already be in the list
// and the name and duplex in the options. Those options keep the saved values afterwards, and a
// caller that wants to see a load take effect has to overwrite them.
void SavePreset(DriverContext* ctx, int n, const char16_t* path, const char16_t* name, DWORD duplex) {
  WCHAR key[kListKeyChars];
  ListMakePresetKey(key, n, kListKeyPath);
  PutList(ctx, key, path);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetName), kelptest::Wide(name));
  OptSetRaw(ctx, opt::kdmDuplexType, duplex);
  ListSavePresetSlot(ctx, n);
}

TEST_F(ExcSessionTest, APresetIsReadFromItsFileWithoutFallBackNameOrWarning) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  ASSERT_TRUE(CtxCreateDataFolder(ctx));  // the preset list lives in the model INI there
  const struct {
    bool forms, fileGone;
    DWORD duplex;
    const char16_t* name;
    bool listed;  // preset 1 keeps its file in the list
  } cases[] = {
      {false, false, 3, u"Renamed", true},  // name and comment from the list
      {true, false, 3, u"One", true},       // only what the file holds
      {false, true, 3, u"Renamed", true},   // the common form applies its snapshot
      {true, true, 1, u"", false},          // read again: gone, no fall-back to preset 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forms << c.fileGone);
    ListLibraryValues().presetFromFileOnly = c.forms;
    PutList(ctx, kListPresetCount, u"2");
    // Both presets are saved again in each row, since an earlier row may have deleted the file of
    // preset 1. Their duplex values, 2 and 3, tell which of them was loaded.
    SavePreset(ctx, 0, u"p0.kst", u"Zero", 2);  // files of the data folder
    SavePreset(ctx, 1, u"p1.kst", u"One", 3);
    // The list now says "Renamed" while the file still says "One", so the name after loading shows
    // which source was used.
    PutList(ctx, TEXT("PresetList1Name"), u"Renamed");
    ListLoadPresetByIndex(ctx, 1);  // the common form keeps a snapshot
    WCHAR file[MAX_PATH + 1] = {};
    // The list was given a bare file name; the path read here is the one the test needs to find
    // the file and delete it.
    ListReadPath(ctx, TEXT("PresetList1"), file, MAX_PATH + 1);
    ASSERT_NE(file[0], 0);
    if (c.fileGone) {
      ASSERT_EQ(std::remove(kelp::sandbox::HostPath(kelptest::U16(file)).c_str()), 0);
    }
    // Duplex 1 and an empty name belong to neither preset. In the last row they must survive the
    // load; duplex 2 or "Zero" there would mean that preset 0 had stepped in.
    OptSetRaw(ctx, opt::kdmDuplexType, 1);
    OptSetString(ctx, OptFindKey(ctx, opt::wdmPresetName), TEXT(""));
    ListLoadPresetByIndex(ctx, 1);
    EXPECT_EQ(Raw(s, opt::kdmDuplexType), c.duplex);
    EXPECT_EQ(PresetName(ctx), c.name);
    ListReadPath(ctx, TEXT("PresetList1"), file, MAX_PATH + 1);
    EXPECT_EQ(file[0] != 0, c.listed);
  }
}

}  // namespace

namespace {

TEST_F(ExcSessionTest, RuleActionsSetTheBuiltInFunctionItem) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  const WORD clear = kelptest::ValueOf("BUILT_IN_FUNC_CLEAR_DIALOG");
  kelptest::RuleRecords r;
  const BYTE* action = r.Action(opt::wdmBuiltInFunc, kActionOnOption, clear);
  const struct {
    bool forms;
    DWORD item;
    DWORD cleared;  // the built-in function ran
  } cases[] = {{true, clear, 0}, {false, 0, kChangeDialogCleared}};
  // With the form on, the action's value is stored in the option and the dialog-cleared flag stays
  // down. With it off, the function itself runs, raises the flag and leaves the option at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms);
    RuleSeamsInUse().actionsSetBuiltInFunc = c.forms;
    OptSetRaw(ctx, opt::wdmBuiltInFunc, 0);
    // Cleared in each row so that a flag found after the actions was raised by them.
    OptClearChangeFlags(ctx, kChangeDialogCleared);
    WORD dialog = 0;
    EXPECT_FALSE(RuleRunActions(action, ctx, &dialog));
    EXPECT_EQ(Raw(s, opt::wdmBuiltInFunc), c.item);
    EXPECT_EQ(OptGetChangeFlags(ctx) & kChangeDialogCleared, c.cleared);
  }
}

// Without a file dialog the colour-matching profile check holds for any
// path, the empty one too (judge hook 1294); the user-interface library's
// hook checks the file.
TEST_F(ExcSessionTest, TheProfileCheckHoldsForAnyPath) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  // The hooks must be installed before the program is evaluated, because the evaluator takes the
  // answer for 1294 from them.
  ExcInstallLibraryForms();
  // The smallest program that asks the hook: one operand, number 1294, followed by the end
  // operator, so the result is the hook's own answer.
  const RuleInstr program[] = {{kRuleOpOption, 1294}, {kRuleOpOperator, kRuleEnd}};
  EXPECT_EQ(RuleEvalProgram(program, ctx), 1);
  EXPECT_EQ(UcfJudgeHook(ctx, 1294), 0) << "no profile file";
  // For the neighbouring number 1293 the two hooks agree, so the fixed answer does not spill over
  // to it.
  EXPECT_EQ(UcfNonInterfaceJudgeHook(ctx, 1293), UcfJudgeHook(ctx, 1293));
}

}  // namespace

namespace {

TEST_F(ExcSessionTest, ASubstitutionTableOverwritesTheOldEntries) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  HANDLE printer = nullptr;
  std::u16string name = u"Office";
  // The test writes printer data through this handle, which needs more than the access OpenPrinter
  // grants by default.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(kelptest::Wide(name.data()), &printer, &admin));
  FontSubstEntry five[5] = {};
  for (int i = 0; i < 5; ++i) {
    five[i].first[0] = five[i].second[0] = static_cast<WCHAR>('A' + i);
  }
  const struct {
    bool forms;
    bool oldStay;  // entries 4 and 5 of the longer table
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forms);
    StoreGetHooks().fontSubstOverwrites = c.forms;
    ASSERT_EQ(StoreWriteFontSubstEntries(printer, five, 5, 0), 1);
    // Three entries over five: the first three are rewritten, and the switch decides whether D and
    // E stay behind them. Writing all five first in each row gives the second row old entries to
    // remove.
    ASSERT_EQ(StoreWriteFontSubstEntries(printer, five, 3, 0), 1);
    DWORD count = 0, type = 0, got = 0;
    std::u16string last = u"LastFontTableNum";
    ASSERT_EQ(GetPrinterDataW(printer, kelptest::Wide(last.data()), &type, reinterpret_cast<BYTE*>(&count),
                              sizeof(count), &got),
              0u);
    // The stored count is 3 in both rows, so old entries that stay lie beyond the count.
    EXPECT_EQ(count, 3u);
    FontSubstEntry read[5] = {};
    // Asks for five entries although the count is 3, to see what lies behind it. The array starts
    // zeroed, so an entry that is not found reads as 0.
    StoreReadFontSubstEntries(printer, read, 5, 0);
    EXPECT_EQ(read[2].first[0], 'C');
    EXPECT_EQ(read[3].first[0] == 'D' && read[4].first[0] == 'E', c.oldStay);
  }
  ClosePrinter(printer);
}

}  // namespace

namespace {

TEST_F(ExcSessionTest, UserMacro160LoadsNoQualityEntry) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  ASSERT_TRUE(CtxCreateDataFolder(ctx));
  PutList(ctx, TEXT("QualityList0Name"), u"First");
  PutList(ctx, TEXT("QualityList128Name"), u"Extra");
  const struct {
    bool forms;
    DWORD macro;
    const char16_t* name;  // the entry's name read after its load
  } cases[] = {{true, 32, u"First"}, {true, 160, u"-"}, {false, 160, u"Extra"}};
  // The entry number is the macro less 32: macro 32 reads entry 0, "First", and macro 160 reads
  // entry 128, "Extra". With the form on, 160 loads nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forms << " " << c.macro);
    ListLibraryValues().userMacroWithoutExtra = c.forms;
    OptSetRaw(ctx, opt::kdmUseUserMacro, 1);
    OptSetRaw(ctx, opt::kdmUserPrintMacro, c.macro);
    // The dash is in neither entry, so finding it afterwards means that no name was loaded.
    OptSetString(ctx, OptFindKey(ctx, opt::wdmUserSetName), TEXT("-"));
    // Assigned and not added to the old flags, so each row starts with the quality-name flag
    // alone, whatever the row before left.
    ctx->work->mergeFlags = kDmMergeNameQuality;
    ListApplyQualityMacro(ctx);
    WCHAR text[64] = {};
    OptGetString(ctx, OptFindKey(ctx, opt::wdmUserSetName), text, 64);
    EXPECT_EQ(kelptest::U16(text), c.name);
  }
}

}  // namespace
