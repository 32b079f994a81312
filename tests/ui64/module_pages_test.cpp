// The feature modules' pages on the sample printer, driven as a user drives
// them: each module's dialog run modal over its page with a script of user
// steps that ends with OK (or Cancel), then the stored result checked in the
// model INI and the settings; and the bad input of each, refused with its
// message while nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/derived/custom_paper.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/presets.h"
#include "common/lists/stamps.h"
#include "common/modules/chapter_list.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/modules/preset_list_keys.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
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
#include "tests/ui64/module_pages_fixture.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/modules/module_dialogs.h"
#include "ui64/sheets/page_reinit.h"

namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

constexpr UINT64 kPortrait = 1, kLandscape = 2;  // dmOrientation

using kelptest::ModulePagesTest;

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
  // The list names the entry by the name stored, with its size.
  std::u16string listed;
  ui::SetScript({[&] {
    WCHAR entry[128] = {};
    SendMessageW(ui::Control(2364), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(entry));
    listed = reinterpret_cast<const char16_t*>(entry);
    PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  }});
  UcfRunSubDialog(ctx_, 1017, host_);
  EXPECT_EQ(listed, u"Photo (100.0 x 150.0 mm)");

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

// Editing a stored custom size changes no setting of the document: the
// preset in force stays after the list dialog's OK, whether the entry's
// tray or its length changed.
TEST_F(ModulePagesTest, EditingACustomSizeKeepsThePresetInForce) {
  for (const char* script : {"pick 2364 2\npick 2217 1\nok\n", "pick 2364 2\ntype 2220 150\nkey tab\nok\n"}) {
    SCOPED_TRACE(script);
    OptSet(ctx_, kdmPresetNo, 119);
    OptClearChangeMarks(ctx_);
    ASSERT_EQ(Run(1017, script), IDOK);
    EXPECT_EQ(OptGet(ctx_, kdmPresetNo), 119u);
  }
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

// A preset that cannot be added is not saved over another: with the list
// full, or with a model INI that cannot be written, the store command of a
// name no preset has names the reason, tells the modules (0x8007), keeps the
// sheet open (no press of OK) and leaves every preset as it was, the last one
// among them.
TEST_F(ModulePagesTest, PresetThatCannotBeAddedOverwritesNone) {
  HWND basic = Open(1002);
  ASSERT_NE(basic, nullptr);
  auto digits = [](int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  const WCHAR* presetFile = TEXT("C:\\_kelp\\preset.kst");
  struct Case {
    const char* what;
    int presets;
    bool readOnly;
    WORD message;
  };
  for (const Case& c :
       {Case{"list full", 16, false, 10049}, Case{"model INI not writable", 3, true, 10082}}) {
    SCOPED_TRACE(c.what);
    UcfPresetClearAll(ctx_);
    for (int i = 0; i < c.presets; ++i) {
      const std::u16string name = u"Preset " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      UcfPresetAppend(ctx_, presetFile, reinterpret_cast<const WCHAR*>(name.c_str()), TEXT(""));
    }
    ASSERT_EQ(ListGetPresetCount(ctx_), c.presets);
    OptSet(ctx_, kdmPresetNo, 118);
    const std::u16string lastName = Ini(Section(), u"PresetList" + digits(c.presets - 1) + u"Name");
    if (c.readOnly) SetFileAttributesW(CtxGetModelIniPath(ctx_), FILE_ATTRIBUTE_READONLY);
    OptSetString(ctx_, OptFindKey(ctx_, wdmPresetName), TEXT("Newcomer"));
    const size_t before = ui::MessageBoxes().size();
    record_.messages.clear();
    SendMessageW(basic, WM_COMMAND, kCmdOverwritePreset, 0);
    if (c.readOnly) SetFileAttributesW(CtxGetModelIniPath(ctx_), FILE_ATTRIBUTE_NORMAL);
    const auto texts = BoxesSince(before);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], String(c.message));
    EXPECT_EQ(ListGetPresetCount(ctx_), c.presets);
    EXPECT_EQ(Ini(Section(), u"PresetList" + digits(c.presets - 1) + u"Name"), lastName);
    EXPECT_LT(OptGet(ctx_, kdmPresetNo), 119u) << "no preset is selected";
    EXPECT_EQ(GetFileAttributesW(presetFile), INVALID_FILE_ATTRIBUTES) << "no preset's settings were written";
    EXPECT_NE(
        std::find(record_.messages.begin(), record_.messages.end(), std::pair<DWORD, WPARAM>(0x8007, 0)),
        record_.messages.end());
    MSG pending;
    EXPECT_FALSE(PeekMessageW(&pending, basic, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) << "OK is not pressed";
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
      // The refusal, then (a.kst was loaded twice) the repeated name told
      // when the dialog would close.
      const auto texts = BoxesSince(boxes);
      ASSERT_GE(texts.size(), 1u);
      EXPECT_NE(texts[0].find(u"broken.kst"), std::u16string::npos);
      for (size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i], String(10052));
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

// "Save as new" on a printer without presets: the first preset's settings
// file is written before the list names it, so choosing it later gives its
// settings. A save whose file cannot be written shows the system's reason
// and leaves the list as it was.
TEST_F(ModulePagesTest, TheFirstPresetIsWrittenOrNotListed) {
  ASSERT_EQ(ListGetPresetCount(ctx_), 0);
  HWND basic = Open(1002);
  ASSERT_NE(basic, nullptr);
  WCHAR file[MAX_PATH + 1] = {};
  ASSERT_TRUE(CtxNextUserSettingsFile(ctx_, file, MAX_PATH + 1));
  auto saveAsNew = [&] {
    OptSet(ctx_, kdmPresetNo, 118);
    OptSetRaw(ctx_, dmColor, 1);
    std::string error;
    ASSERT_TRUE(ui::SetScriptText("type 2452 First\nok\n", &error)) << error;
    SendMessageW(basic, WM_COMMAND, kCmdSaveNewPreset, 0);
  };
  // A folder stands where the file would be written.
  ASSERT_TRUE(CreateDirectoryW(file, nullptr));
  size_t boxes = ui::MessageBoxes().size();
  saveAsNew();
  EXPECT_EQ(BoxesSince(boxes).size(), 1u) << "the reason is shown";
  EXPECT_EQ(ListGetPresetCount(ctx_), 0);
  ASSERT_TRUE(RemoveDirectoryW(file));

  boxes = ui::MessageBoxes().size();
  saveAsNew();
  EXPECT_TRUE(BoxesSince(boxes).empty());
  ASSERT_EQ(ListGetPresetCount(ctx_), 1);
  EXPECT_EQ(Ini(Section(), u"PresetList0"), std::u16string(reinterpret_cast<const char16_t*>(file)));
  EXPECT_EQ(Ini(Section(), u"PresetList0Name"), u"First");
  EXPECT_NE(GetFileAttributesW(file), INVALID_FILE_ATTRIBUTES);
  OptSetRaw(ctx_, dmColor, 2);
  ListFreePresetSnapshots(ctx_);
  ListLoadPresetSlot(ctx_, 0);
  EXPECT_EQ(OptGetRaw(ctx_, dmColor), 1u);
  EXPECT_TRUE(BoxesSince(boxes).empty()) << "the preset loads without a warning";
}

// A read-only preset in the maintenance dialog: a new name typed and left
// is refused with string 10024 and nothing is saved (its file keeps its
// settings and its mark, the list its name).
TEST_F(ModulePagesTest, AReadOnlyPresetIsNotRenamed) {
  for (const char16_t* name : {u"First", u"Fixed"}) {
    WCHAR file[MAX_PATH + 1] = {};
    ASSERT_TRUE(CtxNextUserSettingsFile(ctx_, file, MAX_PATH + 1));
    ASSERT_NE(SetFileSave(file, kSfPreset, ctx_), 0);
    UcfPresetAppend(ctx_, file, reinterpret_cast<const WCHAR*>(name), TEXT(""));
  }
  const std::u16string fixed = Ini(Section(), u"PresetList1");
  SysIniWriteString(CtxGetPrinterSection(ctx_), TEXT("Readonly"), TEXT("1"),
                    reinterpret_cast<const WCHAR*>(fixed.c_str()));
  ASSERT_EQ(ListIsPresetWritable(ctx_, 1), 0);
  const std::string before = FileText(fixed);
  const size_t boxes = ui::MessageBoxes().size();
  Run(1007, "pick 2139 1\ntype 2145 Renamed\nkey tab\nclick 8\n");
  const auto texts = BoxesSince(boxes);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], String(10024));
  EXPECT_EQ(FileText(fixed), before);
  EXPECT_EQ(ListIsPresetWritable(ctx_, 1), 0);
  EXPECT_EQ(Ini(Section(), u"PresetList1Name"), u"Fixed");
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

// The text stamp's font list names each family of the machine once, in the
// order of the names, though the machine's font list names a family in two
// of its entries (as a system enumerates a family once for each of its
// character sets). A stored face the machine lacks shows as it is: opening
// the dialog and confirming it changes no setting.
TEST_F(ModulePagesTest, StampFontListNamesEachFaceOnceAndOpeningStoresNoFace) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"), 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  for (const char16_t* font : {u"Times New Roman (TrueType)", u"Courier New (TrueType)",
                               u"Courier New & Times New Roman (TrueType)", u"Courier New Bold (TrueType)"}) {
    const std::u16string file = u"font.ttf";
    RegSetValueExW(key, reinterpret_cast<LPCWSTR>(font), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(file.c_str()),
                   static_cast<DWORD>((file.size() + 1) * sizeof(char16_t)));
  }
  RegCloseKey(key);
  auto face = [&] {
    WCHAR text[LF_FACESIZE] = {};
    OptGetString(ctx_, OptFindKey(ctx_, wdmWmFontName), text, LF_FACESIZE);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
  };
  for (const char16_t* stored : {u"Arial", u"Times New Roman"}) {
    SCOPED_TRACE(Text(stored));
    OptSetString(ctx_, OptFindKey(ctx_, wdmWmFontName), reinterpret_cast<LPCWSTR>(stored));
    ui::WindowState shown;
    ui::SetScript({[&] { shown = ui::Describe(ui::Control(2314)); }, [] { ui::Click(ui::Control(IDOK)); }});
    EXPECT_EQ(UcfRunSubDialog(ctx_, 1022, host_), IDOK);
    std::vector<std::u16string> machine;
    for (const std::u16string& entry : shown.items)
      if (entry != u"Arial") machine.push_back(entry);
    EXPECT_EQ(machine,
              (std::vector<std::u16string>{u"Courier New", u"Courier New Bold", u"Times New Roman"}));
    ASSERT_GE(shown.selection, 0);
    EXPECT_EQ(shown.items[static_cast<size_t>(shown.selection)], stored);
    EXPECT_EQ(face(), stored);
  }
}

// The About box shows the lines of what the job and the printer report (the
// user code, the printer's system and KELP versions) that have a text, and
// hides each line, label and field, that would stand empty.
TEST_F(ModulePagesTest, AboutHidesTheLinesThatReportNothing) {
  OptSetString(ctx_, OptFindKey(ctx_, kdmUserCode), TEXT("4711"));
  OptSetString(ctx_, OptFindKey(ctx_, kdmSystemVersion), TEXT(""));
  OptSetString(ctx_, OptFindKey(ctx_, kdmEmulationVersion), TEXT(""));
  std::vector<int> visible;
  ui::SetScript({[&] {
                   for (int id : {2552, 2553, 2554, 2555, 2556, 2557})
                     if (IsWindowVisible(ui::Control(id))) visible.push_back(id);
                 },
                 [] { ui::Click(ui::Control(IDOK)); }});
  EXPECT_EQ(UcfRunSubDialog(ctx_, 1025, host_), IDOK);
  EXPECT_EQ(visible, (std::vector<int>{2552, 2553}));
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
  // The entries of a combo of the dialog, with their value ids, as it opens.
  std::vector<std::pair<std::u16string, WORD>> EntriesOf(WORD dialog, WORD id) {
    std::vector<std::pair<std::u16string, WORD>> entries;
    ui::SetScript({[&] {
                     HWND combo = ui::Control(id);
                     const auto n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                     for (LRESULT i = 0; i < n; ++i) {
                       WCHAR text[1025] = {};
                       SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                    reinterpret_cast<LPARAM>(text));
                       entries.emplace_back(reinterpret_cast<const char16_t*>(text),
                                            static_cast<WORD>(SendMessageW(combo, CB_GETITEMDATA, i, 0)));
                     }
                   },
                   [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
    UcfRunSubDialog(ctx_, dialog, host_);
    return entries;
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

// The tray combos mark the tray the device reports as the default tray of
// the cover (916) and of chapter separator 1 (912), each after three blanks,
// and no other entry; without the device's report there is no mark.
TEST_F(ChapterPagesTest, TrayCombosMarkTheDevicesDefaultTrays) {
  struct Case {
    WORD dialog, combo, option, defaultOption, mark;
    BYTE bit;
  } const cases[] = {
      {1030, 2440, kdmCoverInputTray, kdmCoverDefTray, 916, 0x01},
      {1044, 2771, wdmChapterTray, kdmChapterDefTray1, 912, 0x04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    OptionKey* key = OptFindKey(ctx_, c.option);
    ASSERT_NE(key, nullptr);
    OptSetRaw(ctx_, kdmBidiFunc, 0);
    const auto plain = EntriesOf(c.dialog, c.combo);
    ASSERT_GT(plain.size(), 1u);
    // The device's default tray: the second entry's.
    OptSetRaw(ctx_, c.defaultOption, static_cast<USHORT>(OptMapChoiceToValue(ctx_, key, plain[1].second)));
    const std::u16string suffix = u"   " + String(c.mark);
    for (const BYTE bits : {BYTE{0}, c.bit}) {
      OptSetRaw(ctx_, kdmBidiFunc, bits);
      const auto shown = EntriesOf(c.dialog, c.combo);
      ASSERT_EQ(shown.size(), plain.size());
      for (size_t i = 0; i < shown.size(); ++i) {
        const bool marked = bits != 0 && i == 1;
        EXPECT_EQ(shown[i].first, marked ? plain[i].first + suffix : plain[i].first) << bits;
      }
    }
  }
}

// The cover and separator-sheet tray combos offer the trays the printer has:
// trays 3 and 4 only with their paper feed units.
TEST_F(ChapterPagesTest, TrayCombosOfferTheInstalledTrays) {
  constexpr WORD kTray3 = 9002, kTray4 = 9256;
  struct Case {
    bool feedUnit1, feedUnit2;
    std::vector<WORD> offered, left;
  } const cases[] = {
      {false, false, {}, {kTray3, kTray4}},
      {true, false, {kTray3}, {kTray4}},
      {true, true, {kTray3, kTray4}, {}},
  };
  for (const Case& c : cases) {
    OptSetRaw(ctx_, kdmSourceOptionType1Step, c.feedUnit1);
    OptSetRaw(ctx_, kdmSourceOptionType2Step, c.feedUnit2);
    for (const auto& [dialog, combo] : {std::pair<WORD, WORD>{1030, 2440}, {1044, 2771}}) {
      SCOPED_TRACE(std::to_string(dialog) + (c.feedUnit1 ? " tray 3" : "") + (c.feedUnit2 ? " tray 4" : ""));
      std::vector<WORD> values;
      for (const auto& e : EntriesOf(dialog, combo)) values.push_back(e.second);
      ASSERT_FALSE(values.empty());
      for (WORD v : c.offered) EXPECT_NE(std::find(values.begin(), values.end(), v), values.end()) << v;
      for (WORD v : c.left) EXPECT_EQ(std::find(values.begin(), values.end(), v), values.end()) << v;
    }
  }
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

  // The add dialog's OK adds the entry (its rule runs action 123).
  ASSERT_EQ(Run(4011, "type 2823 Vivid\ntype 2825 C:\\Profiles\\vivid.kcm\nok\n"), IDOK);
  ASSERT_EQ(UcfCmmGetCount(ctx_), count + 1);
  UcfCmmLoadEntry(ctx_, count);
  WCHAR name[64] = {};
  OptGetString(ctx_, OptFindKey(ctx_, kCmmNameOption), name, 64);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Vivid");
}

// ---- version, hidden-function and disk-limit dialogs

// The version dialogs show the stand-in version the driver INI names while
// they are open; the driver's own version is back when they close. Without a
// stand-in the version stays as it is.
TEST_F(ModulePagesTest, VersionDialogsShowTheStandInVersionWhileOpen) {
  auto version = [&] {
    WCHAR text[16] = {};
    OptGetString(ctx_, OptFindKey(ctx_, wdmDriverVersion), text, 16);
    return Text(reinterpret_cast<const char16_t*>(text));
  };
  OptSetString(ctx_, OptFindKey(ctx_, wdmDriverVersion), TEXT("7.62"));
  for (const char16_t* standIn : {u"", u"9.9.9"}) {
    SysIniWriteString(TEXT("common"), TEXT("DummyVersion"), reinterpret_cast<const WCHAR*>(standIn),
                      CtxGetDriverIniPath(ctx_));
    for (WORD dialog : {1025, 4027}) {
      SCOPED_TRACE(dialog);
      std::string shown;
      ui::SetScript({[&] { shown = version(); }, [] { ui::Click(ui::Control(IDOK)); }});
      EXPECT_EQ(UcfRunSubDialog(ctx_, dialog, host_), IDOK);
      EXPECT_EQ(shown, *standIn ? Text(standIn) : "7.62");
      EXPECT_EQ(version(), "7.62");
    }
  }
}

// A DWORD of the printer's data, -1 when it is not there.
LONG StoredDword(HANDLE printer, const char16_t* name) {
  DWORD type = 0, value = 0, needed = 0;
  const DWORD result = GetPrinterDataW(printer, const_cast<LPWSTR>(reinterpret_cast<const WCHAR*>(name)),
                                       &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed);
  return result == ERROR_SUCCESS ? static_cast<LONG>(value) : -1;
}

// The printer-data settings of the hidden-function and disk-limit dialogs,
// from a sheet whose printer handle may only print (a document sheet's): an
// administrator's OK stores them; a user who may not manage the printer is
// told that, and a printer that fails for another reason is told as the
// system words it, while the dialog stays open.
TEST_F(ModulePagesTest, PrinterDataSettingsStoredByAnAdministratorFromEitherSheet) {
  auto stored = [&](const char16_t* name) { return StoredDword(printer_, name); };
  auto systemText = [](DWORD code) {
    WCHAR text[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                   nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
  };
  OptSetRaw(ctx_, kdmHidden2Func5, 0);
  OptSetRaw(ctx_, kdmHidden2Func3, 1);
  OptSetRaw(ctx_, kdmHidden2Func4, 0);
  HANDLE admin = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  const struct {
    const char* who;
    bool administrator;
    DWORD failure;      // the printer's own failure of the write, or 0
    const char* steps;  // the refused OK is followed by a cancel
    std::u16string told;
  } cases[] = {
      {"a user", false, 0, "ok\ncancel\n", String(12065)},
      {"an administrator, the printer failing", true, ERROR_DISK_FULL, "ok\ncancel\n",
       systemText(ERROR_DISK_FULL)},
      {"an administrator", true, 0, "ok\n", u""},
  };
  LONG limit = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    DeletePrinterDataW(admin, const_cast<LPWSTR>(TEXT("KMFSave")));
    if (!c.administrator) kelp::sandbox::ImpersonateOnThread(u"Robin", false);
    if (c.failure) kelp::sandbox::FailCall("SetPrinterDataW", c.failure);
    OptSetRaw(ctx_, kdmDiskSpace, static_cast<UINT64>(++limit));
    const bool storedNow = c.told.empty();
    for (WORD dialog : {4029, 1065}) {
      SCOPED_TRACE(dialog);
      const size_t before = ui::MessageBoxes().size();
      EXPECT_EQ(Run(dialog, c.steps), storedNow ? IDOK : IDCANCEL);
      EXPECT_EQ(BoxesSince(before),
                storedNow ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.told});
    }
    kelp::sandbox::ClearCallFailures();
    kelp::sandbox::StopImpersonationOnThread();
    EXPECT_EQ(stored(u"DiskLimit") == limit, storedNow);
    EXPECT_EQ(stored(u"KMFSave") == 1, storedNow);
  }
  ClosePrinter(admin);
  // Values that the printer already holds need no right: the user's OK of
  // the hidden functions closes the dialog when they are left as they are.
  kelp::sandbox::ImpersonateOnThread(u"Robin", false);
  const size_t before = ui::MessageBoxes().size();
  EXPECT_EQ(Run(1065, "ok\n"), IDOK);
  EXPECT_TRUE(BoxesSince(before).empty());
  kelp::sandbox::StopImpersonationOnThread();
}

// The hidden functions' two printer values are stored together or not at
// all: when the printer refuses the second, the first is put back as it was
// (a value that was there, or none), and the dialog stays open.
TEST_F(ModulePagesTest, HiddenFunctionsStoreBothValuesOrNeither) {
  auto stored = [&](const char16_t* name) { return StoredDword(printer_, name); };
  // The printer sheet of an administrator: each value is one write.
  HANDLE admin = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  HANDLE own = ctx_->printer;
  ctx_->printer = admin;
  OptSetRaw(ctx_, kdmHidden2Func5, 0);
  OptSetRaw(ctx_, kdmHidden2Func3, 1);
  OptSetRaw(ctx_, kdmHidden2Func4, 1);
  for (const LONG before : {-1L, 7L}) {
    SCOPED_TRACE(before);
    DeletePrinterDataW(admin, const_cast<LPWSTR>(TEXT("KMFSave")));
    DeletePrinterDataW(admin, const_cast<LPWSTR>(TEXT("KDFSave")));
    if (before >= 0) {
      DWORD value = static_cast<DWORD>(before);
      ASSERT_EQ(SetPrinterDataW(admin, const_cast<LPWSTR>(TEXT("KMFSave")), REG_DWORD,
                                reinterpret_cast<BYTE*>(&value), sizeof value),
                0u);
    }
    // The first write goes through, the second is refused.
    kelp::sandbox::FailCall("SetPrinterDataW", ERROR_DISK_FULL, 1, 1);
    const size_t boxes = ui::MessageBoxes().size();
    EXPECT_EQ(Run(1065, "ok\ncancel\n"), IDCANCEL);
    kelp::sandbox::ClearCallFailures();
    EXPECT_EQ(BoxesSince(boxes).size(), 1u) << "the refusal is told";
    EXPECT_EQ(stored(u"KMFSave"), before);
    EXPECT_EQ(stored(u"KDFSave"), -1);
  }
  // Without a refusal both are stored.
  EXPECT_EQ(Run(1065, "ok\n"), IDOK);
  EXPECT_EQ(stored(u"KMFSave"), 1);
  EXPECT_EQ(stored(u"KDFSave"), 1);
  ctx_->printer = own;
  ClosePrinter(admin);
}

}  // namespace
