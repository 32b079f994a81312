// The feature modules' pages on the sample printer, driven as a user drives
// them: each module's dialog run modal over its page with a script of user
// steps that ends with OK (or Cancel), then the stored result checked in the
// model INI and the settings; and the bad input of each, refused with its
// message while nothing changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/derived/custom_paper.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/presets.h"
#include "common/lists/stamps.h"
#include "common/modules/chapter_list.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/modules/preset_list_keys.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "common/text/ui_language.h"
#include "common/units/length_units.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/sheets/page_reinit.h"

namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

constexpr UINT64 kPortrait = 1, kLandscape = 2;  // dmOrientation

class ModulePagesTest : public kelptest::SheetPageTest {
 protected:
  // The dialog run modal over the host window (as a page opens it) with the
  // user's steps; the closing command.
  int Run(WORD dialog, const std::string& script) {
    std::string error;
    EXPECT_TRUE(ui::SetScriptText(script, &error)) << error;
    const int command = UcfRunSubDialog(ctx_, dialog, host_);
    EXPECT_FALSE(ui::ScriptRanDry()) << "every step found its control";
    return command;
  }
  std::u16string Ini(const std::u16string& section, const std::u16string& key) {
    WCHAR text[1025] = {};
    SysIniReadString(reinterpret_cast<const WCHAR*>(section.c_str()),
                     reinterpret_cast<const WCHAR*>(key.c_str()), TEXT(""), text, 1025,
                     CtxGetModelIniPath(ctx_));
    return std::u16string(reinterpret_cast<const char16_t*>(text));
  }
  std::u16string Section() { return reinterpret_cast<const char16_t*>(CtxGetPrinterSection(ctx_)); }
  void SetIni(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
    SysIniWriteString(reinterpret_cast<const WCHAR*>(section.c_str()),
                      reinterpret_cast<const WCHAR*>(key.c_str()),
                      reinterpret_cast<const WCHAR*>(value.c_str()), CtxGetModelIniPath(ctx_));
  }
  // The texts of the message boxes shown since `from`.
  std::vector<std::u16string> BoxesSince(size_t from) {
    std::vector<std::u16string> texts;
    const auto boxes = ui::MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
  }
  // The text of a UI string of the sample's resource library.
  std::u16string String(WORD id) {
    WCHAR text[1025] = {};
    UcfUiString(ctx_, id, text, 1025);
    return reinterpret_cast<const char16_t*>(text);
  }
  static std::string Text(const std::u16string& s) { return std::string(s.begin(), s.end()); }
  // A number put into a field at once (as pasted), then the focus moved on
  // and the dialog confirmed.
  int RunPasted(WORD dialog, const std::vector<std::pair<int, std::u16string>>& fields) {
    std::vector<ui::Step> steps;
    for (const auto& [id, text] : fields) {
      steps.push_back([id = id, text = text] {
        HWND field = ui::Control(id);
        SetFocus(field);
        SetWindowTextW(field, reinterpret_cast<LPCWSTR>(text.c_str()));
      });
      steps.push_back([] { ui::Key(VK_TAB); });
    }
    steps.push_back([] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDOK, 0); });
    ui::SetScript(steps);
    return UcfRunSubDialog(ctx_, dialog, host_);
  }
};

// ---- custom paper size

// The list dialog: entry 6 becomes a 100 x 150 mm size named "Photo"; OK
// writes it to the model INI. The input dialog takes the same size as the
// custom paper; the unit dialog turns the display to inch and the fields show
// 3.93 and 5.90 inch from the exact values.
TEST_F(ModulePagesTest, CustomSizeSavedChosenAndShownInInches) {
  OptSetRaw(ctx_, kdmDspUnit, 0);
  OptSetRaw(ctx_, wdmDspUnit, 0);
  ASSERT_EQ(Run(1017, "pick 2364 1\ntype 2365 Photo\ntype 2224 100\ntype 2220 150\nkey tab\nok\n"), IDOK);
  const LONG width = static_cast<LONG>(OptSetInUserUnit(ctx_, 0, 1000));
  const LONG length = static_cast<LONG>(OptSetInUserUnit(ctx_, 0, 1500));
  DWORD w = 0, l = 0;
  ASSERT_TRUE(ListGetCustomSizeOfCode(ctx_, 384 + 1, &w, &l));
  EXPECT_EQ(static_cast<LONG>(w), width);
  EXPECT_EQ(static_cast<LONG>(l), length);
  WCHAR section[64] = {};
  ListMakeCustomSizeKey(section, 1, ctx_);
  const std::u16string s = reinterpret_cast<const char16_t*>(section);
  EXPECT_EQ(Ini(s, u"wdmFreeSizeName"), u"Photo");
  EXPECT_EQ(Text(Ini(s, u"wdmFreeSizeWidth")), std::to_string(width));
  EXPECT_EQ(Text(Ini(s, u"wdmFreeSizeLength")), std::to_string(length));

  // Chosen as the custom paper of the document.
  OptSetRaw(ctx_, dmPaperSize, 256);
  OptSetRaw(ctx_, wdmInputFreeSizeType, 1);
  ASSERT_EQ(RunPasted(1041, {{2689, u"100.0"}, {2682, u"150.0"}}), IDOK);
  EXPECT_EQ(static_cast<LONG>(OptGetRaw(ctx_, kdmPaperFreeSizeWidth)), width);
  EXPECT_EQ(static_cast<LONG>(OptGetRaw(ctx_, kdmPaperFreeSizeLength)), length);

  // Inch: the unit dialog's OK converts into the exact 0.01-inch values the
  // input fields show.
  OptSetRaw(ctx_, kdmDspUnit, 1);
  ASSERT_EQ(Run(1013, "ok\n"), IDOK);
  EXPECT_EQ(OptGetRaw(ctx_, kdmPaperINCHWidth), 393u) << "3.93 inch";
  EXPECT_EQ(OptGetRaw(ctx_, kdmPaperINCHLength), 590u) << "5.90 inch";
  // Back to millimetre: the size is the exact inch values' (99.9 x 149.9
  // mm, rounded up from 3.93 x 5.90 inch), not recomputed from before.
  OptSetRaw(ctx_, kdmDspUnit, 0);
  ASSERT_EQ(Run(1013, "ok\n"), IDOK);
  EXPECT_EQ(OptGetRaw(ctx_, kdmPaperFreeSizeWidth),
            OptSetInUserUnit(ctx_, 0, static_cast<LONG>(OptInchToMmCeil(393))));
  EXPECT_EQ(OptGetRaw(ctx_, kdmPaperFreeSizeLength),
            OptSetInUserUnit(ctx_, 0, static_cast<LONG>(OptInchToMmCeil(590))));
}

// A width below the model's 90 mm is never stored: the field is pulled back
// to the limit; a cancelled list dialog writes nothing.
TEST_F(ModulePagesTest, CustomSizeOutsideTheLimitsIsRefused) {
  OptSetRaw(ctx_, kdmDspUnit, 0);
  OptSetRaw(ctx_, dmPaperSize, 256);
  OptSetRaw(ctx_, wdmInputFreeSizeType, 1);
  const UINT64 before = OptGetRaw(ctx_, kdmPaperFreeSizeWidth);
  ASSERT_EQ(RunPasted(1041, {{2689, u"50.0"}}), IDOK);
  const auto stored = static_cast<LONG>(OptGetRaw(ctx_, kdmPaperFreeSizeWidth));
  EXPECT_GE(stored, 4250) << "the model's least width (90 mm); before " << before;
  EXPECT_LT(stored, 4300);

  WCHAR section[64] = {};
  ListMakeCustomSizeKey(section, 2, ctx_);
  const std::u16string s = reinterpret_cast<const char16_t*>(section);
  const std::u16string name = Ini(s, u"wdmFreeSizeName");
  ASSERT_EQ(Run(1017, "pick 2364 2\ntype 2365 Gone\ncancel\n"), IDCANCEL);
  EXPECT_EQ(Ini(s, u"wdmFreeSizeName"), name);
}

// Inch display: the size fields show the exact 0.01-inch values (not ones
// recomputed from 1/1200 inch), also where the device value and the exact
// value part by more than a display step; a millimetre display shows the
// device value.
TEST_F(ModulePagesTest, CustomSizeFieldsShowTheExactInchValues) {
  OptSetRaw(ctx_, dmPaperSize, 256);
  OptSetRaw(ctx_, wdmInputFreeSizeType, 1);
  struct Case {
    DWORD unit;
    UINT64 inchWidth, inchLength;
    LONG tenthMmWidth, tenthMmLength;
    std::u16string width, length;
  };
  const Case cases[] = {
      {1, 393, 590, 1000, 1500, u"3.93", u"5.90"},
      {1, 850, 1100, 2159, 2794, u"8.50", u"11.00"},
      {0, 393, 590, 1000, 1500, u"100", u"150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.width));
    OptSetRaw(ctx_, kdmDspUnit, c.unit);
    OptSetRaw(ctx_, wdmDspUnit, c.unit);
    OptSetRaw(ctx_, kdmPaperINCHWidth, c.inchWidth);
    OptSetRaw(ctx_, kdmPaperINCHLength, c.inchLength);
    OptSetRaw(ctx_, kdmPaperFreeSizeWidth, OptUserToDevice(kUserUnitTenthMm, c.tenthMmWidth, 1200));
    OptSetRaw(ctx_, kdmPaperFreeSizeLength, OptUserToDevice(kUserUnitTenthMm, c.tenthMmLength, 1200));
    std::u16string width, length;
    ui::SetScript({[&] {
                     auto text = [](int id) {
                       WCHAR t[64] = {};
                       GetWindowTextW(ui::Control(id), t, 64);
                       return std::u16string(reinterpret_cast<const char16_t*>(t));
                     };
                     width = text(2689);
                     length = text(2682);
                   },
                   [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
    ASSERT_EQ(UcfRunSubDialog(ctx_, 1041, host_), IDCANCEL);
    EXPECT_EQ(width.substr(0, c.width.size()), c.width) << Text(width);
    EXPECT_EQ(length.substr(0, c.length.size()), c.length) << Text(length);
  }
}

// ---- presets

// An empty name is refused in the save dialog; the name of another preset
// asks whether to overwrite it, and No keeps the dialog. Nothing is appended.
TEST_F(ModulePagesTest, PresetEmptyOrDuplicateNameIsRefused) {
  // Three presets in the list.
  for (const char16_t* name : {u"First", u"Second", u"Third"})
    UcfPresetAppend(ctx_, TEXT("C:\\_kelp\\preset.kst"), reinterpret_cast<const WCHAR*>(name), TEXT(""));
  const int count = ListGetPresetCount(ctx_);
  ASSERT_EQ(count, 3);
  HWND basic = Open(1002);
  ASSERT_NE(basic, nullptr);
  const std::u16string other = Ini(Section(), u"PresetList1Name");
  ASSERT_FALSE(other.empty());
  struct Case {
    std::string name;
    WORD message;
  };
  for (const Case& c : {Case{"", 10031}, Case{Text(other), 10032}}) {
    SCOPED_TRACE(c.message);
    // The empty name with no preset in force; the other preset's name while
    // preset 0 is in force.
    ListLoadPresetSlot(ctx_, 0);
    OptSet(ctx_, kdmPresetNo, c.name.empty() ? 118 : 119);
    if (c.name.empty()) OptSetString(ctx_, OptFindKey(ctx_, wdmPresetName), TEXT(""));
    PageRefreshPresetControls(ctx_);  // the choosers show the preset in force
    const size_t before = ui::MessageBoxes().size();
    ui::AnswerMessageBoxes({IDNO});
    std::string error;
    const std::string type = c.name.empty() ? "" : "type 2452 " + c.name + "\n";
    ASSERT_TRUE(ui::SetScriptText(type + "ok\ncancel\n", &error)) << error;
    SendMessageW(basic, WM_COMMAND, kCmdSaveNewPreset, 0);
    const auto texts = BoxesSince(before);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], String(c.message));
    EXPECT_EQ(ListGetPresetCount(ctx_), count);
  }
}

// The maintenance dialog's load button imports settings files as presets:
// one file, then three chosen at once (appended in the order given, each
// with the settings of its own file, kept in a settings file of the driver's
// data folder), and a damaged file refused with its message while the list
// stays as it was.
TEST_F(ModulePagesTest, PresetsLoadedFromSettingsFiles) {
  // The settings files' refusals shown as the library shows them.
  struct MessageSeams {
    SetFileSeams kept = SetFileSeamsInUse();
    MessageSeams() { DlgInstallMessageSeams(); }
    ~MessageSeams() { SetFileSeamsInUse() = kept; }
  } seams;
  CreateDirectoryW(TEXT("C:\\kst"), nullptr);
  for (const auto& [file, colour] :
       {std::pair{u"C:\\kst\\a.kst", 1}, {u"C:\\kst\\b.kst", 2}, {u"C:\\kst\\c.kst", 1}}) {
    OptSetRaw(ctx_, dmColor, static_cast<UINT64>(colour));
    ASSERT_NE(SetFileSave(reinterpret_cast<const WCHAR*>(file), 0, ctx_), 0);
  }
  PutFile(u"C:\\kst\\broken.kst", "\xff\xfe[oops\x01\x02 = = ]]]\n");
  OptSetRaw(ctx_, dmColor, 2);
  // The import dialog starts in the folder of the files.
  SetIni(Section(), u"OpenFilePath", u"C:\\kst");
  const int count = ListGetPresetCount(ctx_);
  struct Case {
    const char16_t* answer;
    std::vector<UINT64> colours;  // of the presets appended, in order
  };
  for (const Case& c :
       {Case{u"C:\\kst\\a.kst", {1}}, Case{u"a.kst b.kst c.kst", {1, 2, 1}}, Case{u"broken.kst", {}}}) {
    SCOPED_TRACE(Text(c.answer));
    const int before = ListGetPresetCount(ctx_);
    const size_t boxes = ui::MessageBoxes().size();
    std::vector<ui::Step> steps = {[&] { ui::AnswerFileDialog(c.answer); },
                                   [] { ui::Click(ui::Control(2142)); }};
    // A refused file keeps the file dialog open: the user cancels it.
    if (c.colours.empty()) steps.push_back([] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
    steps.push_back([] { ui::Click(ui::Control(8)); });
    ui::SetScript(steps);
    UcfRunSubDialog(ctx_, 1007, host_);
    ASSERT_EQ(ListGetPresetCount(ctx_), before + static_cast<int>(c.colours.size()));
    if (c.colours.empty()) {
      const auto texts = BoxesSince(boxes);
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_NE(texts[0].find(u"broken.kst"), std::u16string::npos);
    }
    for (size_t i = 0; i < c.colours.size(); ++i) {
      const int slot = before + static_cast<int>(i);
      const std::string key = "PresetList" + std::to_string(slot);
      const std::u16string file = Ini(Section(), std::u16string(key.begin(), key.end()));
      EXPECT_EQ(file.find(u"C:\\kst"), std::u16string::npos) << Text(file);
      OptSetRaw(ctx_, dmColor, 0);
      ListLoadPresetSlot(ctx_, slot);
      EXPECT_EQ(OptGetRaw(ctx_, dmColor), c.colours[i]) << slot;
    }
  }
  EXPECT_EQ(ListGetPresetCount(ctx_), count + 4);
}

// The maintenance dialog's refresh: the device's configuration read and the
// list rebuilt from the installed presets; the configuration keys as they
// stood then are what the page gets back when the dialog closes, whatever
// the dialog loaded meanwhile; the first entry without a repeated name is
// selected and put in force.
TEST_F(ModulePagesTest, PresetRefreshKeepsTheConfigurationForThePage) {
  HWND basic = Open(1002);
  ASSERT_NE(basic, nullptr);
  OptSetRaw(ctx_, kdmSourceOptionType1Step, 1);
  UINT64 kept = 2;
  ui::SetScript({[] { ui::Click(ui::Control(2141)); },
                 [&] {
                   kept = OptGetRaw(ctx_, kdmSourceOptionType1Step);
                   OptSetRaw(ctx_, kdmSourceOptionType1Step, kept ? 0 : 1);
                 },
                 [] { ui::Click(ui::Control(8)); }});
  SendMessageW(basic, WM_COMMAND, MAKEWPARAM(2037, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(basic, 2037)));
  EXPECT_FALSE(ui::ScriptRanDry());
  ASSERT_NE(kept, 2u) << "the refresh ran";
  EXPECT_EQ(OptGetRaw(ctx_, kdmSourceOptionType1Step), kept);
  EXPECT_EQ(ctx_->work->fileWork.pendingValues, nullptr);
  EXPECT_EQ(OptGet(ctx_, kdmPresetNo), 119u);
}

// ---- watermark list

// A new text stamp from the EDIT page: added to the list, chosen and stored
// as the next stamp of the model INI.
TEST_F(ModulePagesTest, TextStampAddedAndChosen) {
  const int count = ListGetStampCount(ctx_);
  HWND edit = Open(1003);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(ui::Describe(Control(edit, 2089)).items.size(), static_cast<size_t>(count));
  std::string error;
  ASSERT_TRUE(ui::SetScriptText("type 2310 Proof\ntype 2312 DRAFT COPY\nok\n", &error)) << error;
  ui::Click(Control(edit, 2091));
  EXPECT_EQ(ListGetStampCount(ctx_), count + 1);
  const auto combo = ui::Describe(Control(edit, 2089));
  ASSERT_EQ(combo.items.size(), static_cast<size_t>(count + 1));
  EXPECT_EQ(combo.items.back(), u"Proof");
  EXPECT_EQ(combo.selection, count);
  EXPECT_EQ(OptGetRaw(ctx_, kdmWmID), static_cast<UINT64>(count));
  EXPECT_EQ(OptGetRaw(ctx_, kdmWmKind), 1u);
  WCHAR section[64] = {};
  ListMakeStampKey(section, count, ctx_);
  EXPECT_EQ(Ini(reinterpret_cast<const char16_t*>(section), u"wdmWmChar"), u"DRAFT COPY");

  // A cancelled new stamp leaves the list as it is.
  ASSERT_TRUE(ui::SetScriptText("type 2310 Other\ncancel\n", &error)) << error;
  ui::Click(Control(edit, 2091));
  EXPECT_EQ(ListGetStampCount(ctx_), count + 1);
  EXPECT_EQ(ui::Describe(Control(edit, 2089)).items.size(), static_cast<size_t>(count + 1));
}

// The stamp text takes no more than its 32 characters; the fixed first five
// stamps cannot be deleted (message 10041).
TEST_F(ModulePagesTest, StampTextPastItsLengthAndFixedStampsAreRefused) {
  HWND edit = Open(1003);
  ASSERT_NE(edit, nullptr);
  const std::string longText(40, 'W');
  std::string error;
  ASSERT_TRUE(ui::SetScriptText("type 2310 Long\ntype 2312 " + longText + "\nok\n", &error)) << error;
  ui::Click(Control(edit, 2091));
  WCHAR text[64] = {};
  OptGetString(ctx_, OptFindKey(ctx_, wdmWmChar), text, 64);
  EXPECT_EQ(Text(reinterpret_cast<const char16_t*>(text)), std::string(32, 'W'));

  ui::Pick(Control(edit, 2089), 0);
  const int count = ListGetStampCount(ctx_);
  const size_t before = ui::MessageBoxes().size();
  SendMessageW(edit, WM_COMMAND, MAKEWPARAM(2406, BN_CLICKED), reinterpret_cast<LPARAM>(Control(edit, 2406)));
  const auto texts = BoxesSince(before);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], String(10041));
  EXPECT_EQ(ListGetStampCount(ctx_), count);
}

// ---- chapter pages

class ChapterPagesTest : public ModulePagesTest {
 protected:
  void SetUp() override {
    ModulePagesTest::SetUp();
    const std::u16string printer = reinterpret_cast<const char16_t*>(CtxGetPrinterName(ctx_));
    SetIni(printer, u"wdmChapterMax", u"10");
    SetIni(printer, u"wdmChapterTrayMax", u"3");
    CtxLoadChapterLimits(ctx_);
  }
  // The steps of one input: kind, tray, print, the pages typed, Add.
  static std::vector<ui::Step> Input(DriverContext* ctx, BYTE kind, SHORT tray, const std::u16string& pages) {
    return {[=] {
              OptSetRaw(ctx, wdmChapterKind, kind);
              OptSetRaw(ctx, wdmChapterTray, static_cast<USHORT>(tray));
              OptSetRaw(ctx, wdmChapterPrint, 0);
            },
            [=] { ui::TypeInto(ui::Control(2776), pages); }, [] { ui::Click(ui::Control(2792)); }};
  }
};

// Three chapters on pages 5, 12 and 20-24 with their trays: saved with the
// dialog's OK and read back from the model INI.
TEST_F(ChapterPagesTest, ThreeChaptersWithTraysSavedAndReadBack) {
  std::vector<ui::Step> steps;
  for (const auto& part : {Input(ctx_, 0, 2, u"12,5"), Input(ctx_, 3, 3, u"24-20")})
    steps.insert(steps.end(), part.begin(), part.end());
  steps.push_back([] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDOK, 0); });
  ui::SetScript(steps);
  ASSERT_EQ(UcfRunSubDialog(ctx_, 1044, host_), IDOK);
  ASSERT_EQ(UcfChapterCount(ctx_), 3);
  struct Want {
    SHORT page, tray;
    BYTE kind;
    const char16_t* range;
  };
  const Want want[] = {{5, 2, 0, u""}, {12, 2, 0, u""}, {20, 3, 3, u"20-24"}};
  UcfChapterSave(ctx_, nullptr, nullptr);
  for (int i = 0; i < 3; ++i) {
    UcfChapterEntry stored{};
    ASSERT_TRUE(UcfChapterReadStored(ctx_, i, &stored));
    EXPECT_EQ(stored.page, want[i].page) << i;
    EXPECT_EQ(stored.tray, want[i].tray) << i;
    EXPECT_EQ(stored.kind, want[i].kind) << i;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stored.rangeText)), want[i].range) << i;
  }
  EXPECT_EQ(OptGetRaw(ctx_, wdmChapterTrayNum), 1u) << "the kind-0 entries use one tray";
}

// A range over an existing range, a page 0, a letter: each refused with its
// message, the entries as before. Clearing and then cancelling the dialog
// gives back the count.
TEST_F(ChapterPagesTest, OverlappingRangeAndBadPagesAreRefused) {
  std::vector<ui::Step> steps = Input(ctx_, 3, 2, u"5-8");
  for (const auto& part : {Input(ctx_, 3, 2, u"4-6"), Input(ctx_, 0, 2, u"0"), Input(ctx_, 0, 2, u"3;4")})
    steps.insert(steps.end(), part.begin(), part.end());
  steps.push_back([] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDOK, 0); });
  ui::SetScript(steps);
  const size_t before = ui::MessageBoxes().size();
  ASSERT_EQ(UcfRunSubDialog(ctx_, 1044, host_), IDOK);
  const auto texts = BoxesSince(before);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], String(12045));
  EXPECT_EQ(texts[1], String(10073));
  EXPECT_TRUE(texts[2] == String(12047) || texts[2] == String(12049));
  ASSERT_EQ(UcfChapterCount(ctx_), 1);
  EXPECT_EQ(UcfChapterEntryAt(ctx_, 0)->page, 5);

  ui::AnswerMessageBoxes({IDOK});
  ui::SetScript({[] { ui::Click(ui::Control(2803)); },
                 [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  ASSERT_EQ(UcfRunSubDialog(ctx_, 1044, host_), IDCANCEL);
  EXPECT_EQ(UcfChapterCount(ctx_), 1) << "the cancelled clear gives the entry back";
  EXPECT_EQ(UcfChapterEntryAt(ctx_, 0)->page, 5);
}

// ---- colour-matching profiles

// A profile file of the maker's colour system is added; a file that is not a
// profile is refused with message 10077 and nothing is added.
TEST_F(ModulePagesTest, ColourProfileAddedAndANonProfileRefused) {
  std::string header(128, '\0');
  header.replace(4, 4, kCmmTypeSignature);
  header.replace(12, 4, "prtr");
  header.replace(16, 4, "RGB ");
  header.replace(36, 4, "acsp");
  header.replace(48, 4, kCmmMakerSignature);
  PutFile(u"C:\\Profiles\\vivid.kcm", header);
  PutFile(u"C:\\Profiles\\notes.txt",
          "these are notes, not a colour profile, and long enough to be read in full"
          " as a header of one hundred and twenty-eight bytes ....................");
  // The list's capacity as the sample's driver INI gives it.
  SetIni(reinterpret_cast<const char16_t*>(ListGetLanguageSection(ctx_)), u"CmmMax", u"16");
  const int count = UcfCmmGetCount(ctx_);

  const size_t before = ui::MessageBoxes().size();
  ASSERT_EQ(Run(4011, "type 2823 Notes\ntype 2825 C:\\Profiles\\notes.txt\nok\ncancel\n"), IDCANCEL);
  const auto texts = BoxesSince(before);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], String(10077));
  EXPECT_EQ(UcfCmmGetCount(ctx_), count);

  ASSERT_EQ(Run(4011, "type 2823 Vivid\ntype 2825 C:\\Profiles\\vivid.kcm\nok\n"), IDOK);
  CtxUcfAction(ctx_, 111);  // the add dialog's confirmation adds the entry
  ASSERT_EQ(UcfCmmGetCount(ctx_), count + 1);
  UcfCmmLoadEntry(ctx_, count);
  WCHAR name[64] = {};
  OptGetString(ctx_, OptFindKey(ctx_, kCmmNameOption), name, 64);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Vivid");
}

}  // namespace
