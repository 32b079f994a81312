// The feature modules as every library carries them: the non-interface
// table, the judge hooks and their routing through the rule evaluator, the
// feature switches, the job module's answers, the preset list's keys with
// the bound of sixteen presets, and the custom-size ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/context/context_seams.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_parse_state.h"
#include "common/description/rule_compiler.h"
#include "common/devmode/public_fields.h"
#include "common/lists/list_keys.h"
#include "common/modules/chapter_module.h"
#include "common/modules/custom_size_range.h"
#include "common/modules/job_module.h"
#include "common/modules/judge_hooks.h"
#include "common/modules/module_handlers.h"
#include "common/modules/noninterface_table.h"
#include "common/modules/preset_list_keys.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_eval.h"
#include "common/storage/stored_options.h"
#include "common/text/ui_language.h"
#include "platform/sandbox.h"
#include "tests/support/option_context.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/settings_engine_fixture.h"

namespace {

TEST(FeatureModules, NonInterfaceTable) {
  int count = 0;
  const UcfModule* t = UcfNonInterfaceModules(&count);
  ASSERT_EQ(count, 10);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i].privateSize, i == kUcfChapters ? 8u : 0u);
    EXPECT_EQ(t[i].privateBlock, nullptr);
    EXPECT_EQ(t[i].ui, &UcfNoUi) << "no window message reaches a module";
    EXPECT_NE(t[i].action, nullptr);
    EXPECT_NE(t[i].event, nullptr);
  }
  EXPECT_EQ(t[kUcfJob].action, &UcfJobActionHandler);
  EXPECT_EQ(t[kUcfJob].event, &UcfJobEventHandler);
  EXPECT_EQ(t[kUcfPresets].event, &UcfNoEvent) << "event 3 is not answered for preset items";
  EXPECT_EQ(t[kUcfChapters].event, &UcfChapterEventHandler);
  EXPECT_EQ(t[kUcfChapters].action, &UcfChapterActionHandler);
}

// Of the keys a save or load by key name would move into the model INI, only
// the chapter work keys pass.
TEST(FeatureModules, ChapterModuleLetsOnlyItsKeysBeStoredByName) {
  kelptest::OptionContext oc;
  for (const WORD id : {WORD{995}, WORD{996}, WORD{1009}, WORD{1010}, WORD{opt::kdmPrinterMemory}}) {
    for (const DWORD event : {kEventStoreWriteKey, kEventStoreReadKey}) {
      StoreKeyEventBlock block{kStoreModeByKeyName, OptFindKey(oc, id), 7};
      EXPECT_EQ(UcfChapterEventHandler(oc, event, &block, nullptr), 1);
      EXPECT_EQ(block.veto, id >= 996 && id <= 1009 ? 0u : 1u) << id;
    }
  }
  EXPECT_EQ(UcfChapterEventHandler(oc, 18, nullptr, nullptr), 0);
}

TEST(FeatureModules, SwitchesAndJudgeHooks) {
  for (WORD n = 0; n <= 5; ++n) EXPECT_TRUE(UcfFeatureEnabled(nullptr, n, 0)) << n;
  EXPECT_FALSE(UcfFeatureEnabled(nullptr, 6, 0));
  EXPECT_FALSE(UcfFeatureEnabled(nullptr, 0xFFFF, 0));

  kelptest::OptionContext oc;
  ASSERT_EQ(RuleInitEvalStack(oc), 0);
  // 1404: copies below the separation-sheet cycle (signed).
  struct Case {
    SHORT copies, cycle;
    LONG hook;
  };
  for (const Case c : {Case{1, 2, 1}, Case{2, 2, 0}, Case{3, 2, 0}, Case{-1, 0, 1}}) {
    OptSetRaw(oc, opt::dmCopies, static_cast<WORD>(c.copies));
    OptSetRaw(oc, opt::kdmSeparationSheetCycle, static_cast<WORD>(c.cycle));
    EXPECT_EQ(UcfJudgeHook(oc, 1404), c.hook) << c.copies << "/" << c.cycle;
    // The same through a judge program: operand 1404, then the end.
    const RuleInstr program[] = {{kRuleOpOption, 1404}, {kRuleOpOperator, kRuleEnd}};
    EXPECT_EQ(RuleEvalProgram(program, oc), c.hook);
  }
  EXPECT_EQ(UcfJudgeHook(oc, 1260), 0) << "module 0, hook 0";
  EXPECT_EQ(UcfJudgeHook(oc, 1405), 0);
  EXPECT_EQ(UcfJudgeHook(oc, 1420), 0) << "outside the module hooks";
  // 1292 reaches the colour-matching module: no profile list item, no entry selected.
  EXPECT_EQ(UcfJudgeHook(oc, 1292), 1);
  EXPECT_EQ(UcfCmmSelectedEntry(oc), -1);
  EXPECT_EQ(UcfJudgeHook(oc, 1295), 0);
  RuleFreeEvalStack(oc);
}

TEST(FeatureModules, JobModuleAnswers) {
  kelptest::OptionContext oc;
  OptSetRaw(oc, opt::dmCopies, 12);
  OptSetRaw(oc, opt::kdmSeparationSheetCycle, 2);
  EXPECT_EQ(UcfJobActionHandler(oc, 900, nullptr), 0);
  EXPECT_EQ(OptGetRaw(oc, opt::kdmSeparationSheetCycle), 2u);
  EXPECT_EQ(UcfJobActionHandler(oc, kUcfActionCopiesToSheetCycle, nullptr), 1);
  EXPECT_EQ(OptGetRaw(oc, opt::kdmSeparationSheetCycle), 12u);
  UcfStandardPaperEvent paper{0};
  EXPECT_EQ(UcfJobEventHandler(oc, kEventStandardPaper, &paper, nullptr), 1);
  EXPECT_EQ(paper.value, 1u);
  EXPECT_EQ(UcfJobEventHandler(oc, 36, nullptr, nullptr), 0);
}

class ProfileFile : public kelptest::SandboxTest {};

TEST_F(ProfileFile, SignaturesOfTheMakersColourSystem) {
  auto write = [](const char* name, const char* cls, size_t size) {
    std::string header(size, '\0');
    auto put = [&](size_t at, const char* s) {
      if (at + 4 <= header.size()) header.replace(at, 4, s, 4);
    };
    put(4, kCmmTypeSignature);
    put(12, cls);
    put(16, "RGB ");
    put(36, "acsp");
    put(48, kCmmMakerSignature);
    std::ofstream(
        kelp::sandbox::HostPath(std::u16string(u"C:\\") + std::u16string(name, name + std::strlen(name))),
        std::ios::binary)
        << header;
  };
  write("good.icm", "prtr", 128);
  write("monitor.icm", "mntr", 128);
  write("short.icm", "prtr", 60);
  EXPECT_EQ(UcfCmmProfileFileValid(TEXT("C:\\good.icm")), 1);
  EXPECT_EQ(UcfCmmProfileFileValid(TEXT("C:\\monitor.icm")), 0);
  EXPECT_EQ(UcfCmmProfileFileValid(TEXT("C:\\short.icm")), 0);
  EXPECT_EQ(UcfCmmProfileFileValid(TEXT("C:\\missing.icm")), 0);
  EXPECT_EQ(UcfCmmProfileFileValid(nullptr), 0);
}

// A profile is stored for the printer and read at each check of its entry:
// only a file in a folder of a drive of the machine is taken.
TEST(FeatureModules, ProfilePathsOutsideTheMachinesFoldersAreRefused) {
  const struct {
    const char16_t* path;
    int allowed;
  } cases[] = {
      {u"C:\\Profiles\\vivid.kcm", 1},
      {u"d:\\colour\\sub folder\\Office Paper.KCM", 1},
      {u"C:\\console.kcm", 1},  // a name that only begins like a device
      {u"C:\\Profiles\\", 1},   // a folder: the file check refuses it
      {u"\\\\server\\share\\vivid.kcm", 0},
      {u"\\\\?\\C:\\vivid.kcm", 0},
      {u"\\\\.\\COM1", 0},
      {u"\\Profiles\\vivid.kcm", 0},
      {u"vivid.kcm", 0},
      {u"C:vivid.kcm", 0},
      {u"C:\\Profiles\\..\\..\\Windows\\vivid.kcm", 0},
      {u"C:\\Profiles\\.\\vivid.kcm", 0},
      {u"C:\\Profiles\\\\vivid.kcm", 0},
      {u"C:/Profiles/vivid.kcm", 0},
      {u"C:\\Profiles\\vivid.kcm:stream", 0},
      {u"C:\\Profiles\\NUL", 0},
      {u"C:\\Profiles\\com3.kcm", 0},
      {u"C:\\Profiles\\LPT1", 0},
      {u"C:\\Profiles\\viv\"id.kcm", 0},
      {u"C:\\Profiles\\vivid\r\n.kcm", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UcfCmmProfilePathAllowed(reinterpret_cast<const WCHAR*>(c.path)), c.allowed)
        << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
  std::u16string longest = u"C:\\" + std::u16string(kCmmPathLimit - 3, u'a');
  EXPECT_EQ(UcfCmmProfilePathAllowed(reinterpret_cast<const WCHAR*>(longest.c_str())), 1);
  longest += u'a';
  EXPECT_EQ(UcfCmmProfilePathAllowed(reinterpret_cast<const WCHAR*>(longest.c_str())), 0);
  EXPECT_EQ(UcfCmmProfilePathAllowed(nullptr), 0);
}

TEST(FeatureModules, CustomSizeRanges) {
  kelptest::OptionContext oc;
  DialogItem length{};
  length.controlId = 2682;
  LONG least = 0, greatest = 0;
  // The shipped table has no rows: no range, also on the custom-size pages.
  oc.get()->dialogId = 1041;
  EXPECT_FALSE(UcfCustomSizeItemRange(oc, &length, &least, &greatest));
  // A table with a row of the tray and orientation: the display unit's
  // columns, each bound moved outward to a value the unit can show.
  const UcfPaperSizeRow table[] = {{1, 1, 0, 0, 100, 200, 300, 400, 500, 600, 700, 800},  // Windows 9x only
                                   {3, 1, 0, 0, 1000, 30000, 2000, 20000, 1200, 24000, 2400, 18000},
                                   {}};
  OptSetRaw(oc, opt::kdmDspUnit, 0);
  ASSERT_TRUE(UcfPaperTableLookupIn(oc, table, 1, 0, TRUE, &least, &greatest));
  EXPECT_LE(least, 1000);
  EXPECT_GE(greatest, 30000);
  EXPECT_GT(least, 1000 - 48) << "by less than one display step";
  EXPECT_LT(greatest, 30000 + 48);
  ASSERT_TRUE(UcfPaperTableLookupIn(oc, table, 1, 0, FALSE, &least, &greatest));
  EXPECT_LE(least, 2000);
  EXPECT_GE(greatest, 20000);
  OptSetRaw(oc, opt::kdmDspUnit, 1);  // inch: the imperial columns
  ASSERT_TRUE(UcfPaperTableLookupIn(oc, table, 1, 0, TRUE, &least, &greatest));
  EXPECT_LE(least, 1200);
  EXPECT_GE(greatest, 24000);
  EXPECT_FALSE(UcfPaperTableLookupIn(oc, table, 2, 0, TRUE, &least, &greatest));
  // Not a custom-size item, or not a custom-size page.
  DialogItem other{};
  other.controlId = 2000;
  EXPECT_FALSE(UcfCustomSizeItemRange(oc, &other, &least, &greatest));
  oc.get()->dialogId = 1001;
  EXPECT_FALSE(UcfCustomSizeItemRange(oc, &length, &least, &greatest));

  // A model-specific table is the model's when its mask holds the model's
  // position in the model list; else the default table.
  const UcfPaperSizeRow modelRows[] = {{3, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, {}};
  const UcfPaperModelTable models[] = {{0x4, modelRows}, {0, nullptr}};
  EXPECT_EQ(UcfChoosePaperSizeTable(3, models, table), modelRows);
  EXPECT_EQ(UcfChoosePaperSizeTable(2, models, table), table);
  EXPECT_EQ(UcfChoosePaperSizeTable(0, models, table), table) << "a model not in the list";
  EXPECT_EQ(UcfChoosePaperSizeTable(40, models, table), table);
  // The resource strings' ranges and the slots' clamps ask the module's own
  // lookup: with the shipped tables it finds no row, as the module does.
  const ContextSeams defaults = CtxDefaultSeams();
  ASSERT_NE(defaults.modules.paperTableLookup, nullptr);
  EXPECT_FALSE(defaults.modules.paperTableLookup(oc, 1, 0, &greatest, &least, 1));
  EXPECT_NE(defaults.modules.presetSnapshot, nullptr);
}

class PresetKeysTest : public kelptest::SettingsEngineTest {
 protected:
  void SetUp() override {
    SettingsEngineTest::SetUp();
    ctx_ = Open();
    ASSERT_NE(ctx_, nullptr);
  }
  std::wstring Value(const WCHAR* key) {
    WCHAR buffer[kListPathChars + 1] = {};
    ListReadValue(ctx_, key, buffer, kListPathChars + 1);
    std::wstring s;
    for (const WCHAR* c = buffer; *c; ++c) s += static_cast<wchar_t>(*c);
    return s;
  }
  DriverContext* ctx_ = nullptr;
};

TEST_F(PresetKeysTest, AppendClearAndTheBoundOfSixteen) {
  UcfPresetAppend(ctx_, TEXT("C:\\a.kst"), TEXT("Draft"), TEXT("two-up"));
  EXPECT_EQ(ListGetPresetCount(ctx_), 1);
  EXPECT_EQ(Value(TEXT("PresetList0")), L"C:\\a.kst");
  EXPECT_EQ(Value(TEXT("PresetList0Name")), L"Draft");
  EXPECT_EQ(Value(TEXT("PresetList0Comment")), L"two-up");
  // The checked append: an empty name becomes "NoName"; sixteen at most.
  for (int i = 1; i < 20; ++i)
    EXPECT_EQ(ListAppendPresetChecked(TEXT("C:\\b.kst"), TEXT(""), nullptr, 0, ctx_), 1);
  EXPECT_EQ(ListGetPresetCount(ctx_), kUcfPresetSlots);
  EXPECT_EQ(Value(TEXT("PresetList15Name")), L"NoName");
  EXPECT_EQ(Value(TEXT("PresetList16")), L"");
  UcfPresetClearAll(ctx_);
  EXPECT_EQ(ListGetPresetCount(ctx_), 0);
  // With the checks, a file that fails them is not appended (the answer is 1 all the same).
  std::ofstream(kelp::sandbox::HostPath(u"C:\\off.ksd")) << "[disable]\r\n"
                                                         << "KELP 4520=1\r\n";
  EXPECT_EQ(ListAppendPresetChecked(TEXT("C:\\off.ksd"), TEXT("x"), nullptr, kListAppendChecked, ctx_), 1);
  EXPECT_EQ(ListGetPresetCount(ctx_), 0);
}

TEST_F(PresetKeysTest, ColourProfileListHooks) {
  const WCHAR* ini = CtxGetModelIniPath(ctx_);
  const WCHAR* lang = StrGetUiLangCode(ctx_);
  EXPECT_EQ(UcfCmmJudgeHook(ctx_, 1293), 0) << "0 of 16 entries";
  SysIniWriteString(lang, TEXT("CmmCount"), TEXT("5"), ini);
  SysIniWriteString(lang, TEXT("CmmMax"), TEXT("5"), ini);
  EXPECT_EQ(UcfCmmGetCount(ctx_), 5);
  EXPECT_EQ(UcfCmmJudgeHook(ctx_, 1293), 1) << "the list is full";
  EXPECT_EQ(UcfCmmJudgeHook(ctx_, 1294), 0) << "no profile path being edited";
}

}  // namespace
