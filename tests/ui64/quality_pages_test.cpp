// The colour-matching module's pages on the sample printer: the user
// quality entries of the print-quality page (drawn with their pictures and
// names, picked, saved through the save dialog), the profile list after an
// entry came or went, and the dialogs that start from the module's state
// (the density dialog, the colour sample's options, the warning of a full
// profile list).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/lists/list_keys.h"
#include "common/lists/quality_list.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/tables/dialog_aux_lists.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/module_pages_fixture.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/resources/pictures.h"

namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;
using kelptest::ModulePagesTest;

class QualityPagesTest : public ModulePagesTest {
 protected:
  // Three user quality entries, each with a settings file of its own in the
  // data folder and a name.
  void AddEntries() {
    WCHAR folder[MAX_PATH] = {};
    ASSERT_NE(SysGetDataFolder(folder, MAX_PATH, ctx_), 0u);
    ListClearQuality(ctx_);
    for (int n = 0; n < 3; ++n) {
      WCHAR file[MAX_PATH], name[16];
      wsprintfW(file, TEXT("%s\\quality%d.ksq"), folder, n);
      wsprintfW(name, TEXT("Entry %d"), n);
      ASSERT_TRUE(ListAppendQuality(ctx_, file, name));
      OptSetRaw(ctx_, kdmColorMode, static_cast<UINT64>(n));
      ListSaveQualityFile(ctx_, n);
    }
  }
  // The texts drawn into a window.
  static std::vector<std::u16string> TextsDrawn(HWND window) {
    std::vector<std::u16string> texts;
    for (const ui::GdiRecord& r : ui::Drawing(window))
      if (!r.text.empty()) texts.push_back(r.text);
    return texts;
  }
};

// The list shows the eight entries, each twice a line's height, by picture
// and name; a pick loads the entry and makes it the list's value.
TEST_F(QualityPagesTest, UserEntriesShownByPictureAndNameAndPicked) {
  AddEntries();
  HWND page = Open(1006);
  ASSERT_NE(page, nullptr);
  HWND list = Control(page, 2134);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 8);
  EXPECT_GE(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 20) << "two lines for the picture";
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  const auto texts = TextsDrawn(list);
  // The list shows whole entries only: those its height holds are drawn.
  RECT client{};
  GetClientRect(list, &client);
  const LRESULT rows = client.bottom / SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  EXPECT_GE(rows, 2);
  for (LRESULT n = 0; n < rows && n < 8; ++n) {
    const std::u16string name = u"Entry " + std::u16string(1, static_cast<char16_t>(u'0' + n));
    EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << Text(name);
  }
  // The pictures the entries are drawn with, plain and greyed.
  for (LONG n = 0; n < 8; ++n)
    for (LONG first : {6137, 6152}) {
      HBITMAP picture = UiResLoadBitmap(ctx_, first + n);
      EXPECT_NE(picture, nullptr) << first + n;
      DeleteObject(picture);
    }

  // The list takes a pick while the user settings are switched on (its
  // check box); the sample greys it otherwise.
  if (!IsWindowEnabled(list)) ui::Click(Control(page, 2133));
  ASSERT_TRUE(IsWindowEnabled(list));
  OptSetRaw(ctx_, kdmColorMode, 9);
  ui::Pick(list, 1);
  EXPECT_EQ(OptGetRaw(ctx_, kdmColorMode), 1u) << "entry 1 loaded";
  EXPECT_EQ(OptGetRaw(ctx_, kdmUserPrintMacro), 33u);
  EXPECT_NE(std::find(record_.events.begin(), record_.events.end(), 36u), record_.events.end());

  // Action 310: the list follows the user print macro, whose entry is loaded
  // while the user settings are on.
  OptSetRaw(ctx_, kdmUserPrintMacro, 34);
  OptSetRaw(ctx_, kdmUseUserMacro, 1);
  OptSetRaw(ctx_, kdmColorMode, 9);
  CtxUcfAction(ctx_, 310);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(OptGetRaw(ctx_, kdmColorMode), 2u) << "entry 2 loaded";
}

// The save button copies the entry in force (with what the custom-quality
// sheet stored into it, action 325) into the entry whose picture the save
// dialog chose, named there; the list then shows that entry chosen. An entry
// the package left without a settings file gets one. Cancelled, nothing is
// saved.
TEST_F(QualityPagesTest, UserEntrySavedIntoThePicturesEntry) {
  AddEntries();
  HWND page = Open(1006);
  ASSERT_NE(page, nullptr);
  HWND list = Control(page, 2134);
  ui::Pick(list, 0);
  OptSetRaw(ctx_, kdmUseUserMacro, 1);
  OptSetRaw(ctx_, kdmColorMode, 4);
  CtxUcfAction(ctx_, 325);
  for (int command : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(command);
    std::string error;
    ASSERT_TRUE(ui::SetScriptText(
        std::string("type 2455 Brochure\nchoose 2457 6142\n") + (command == IDOK ? "ok\n" : "cancel\n"),
        &error))
        << error;
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(2136, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(page, 2136)));
    EXPECT_FALSE(ui::ScriptRanDry());
    EXPECT_EQ(Ini(Section(), u"QualityList5Name") == u"Brochure", command == IDOK);
  }
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 5);
  EXPECT_EQ(OptGetRaw(ctx_, kdmUserPrintMacro), 37u);
  EXPECT_FALSE(Ini(Section(), u"QualityList5").empty()) << "a settings file of its own";
  EXPECT_EQ(Ini(Section(), u"QualityCount"), u"6");
  OptSetRaw(ctx_, kdmColorMode, 0);
  ListLoadQualitySlot(ctx_, 5);
  EXPECT_EQ(OptGetRaw(ctx_, kdmColorMode), 4u) << "entry 5 holds the items saved";
}

// The profile list follows its entries: a deleted profile leaves the list,
// an added one joins it chosen.
TEST_F(QualityPagesTest, ProfileListFollowsItsEntries) {
  std::string header(128, '\0');
  header.replace(4, 4, kCmmTypeSignature);
  header.replace(12, 4, "prtr");
  header.replace(16, 4, "RGB ");
  header.replace(36, 4, "acsp");
  header.replace(48, 4, kCmmMakerSignature);
  PutFile(u"C:\\Profiles\\vivid.kcm", header);
  const std::u16string lang = reinterpret_cast<const char16_t*>(ListGetLanguageSection(ctx_));
  SetIni(lang, u"CmmMax", u"16");
  SetIni(lang, u"CmmCount", u"3");
  for (int n = 0; n < 3; ++n) {
    const std::u16string section =
        u"ColorMatching" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + lang;
    SetIni(section, u"kdmColorMatchingMode",
           u"Profile " + std::u16string(1, static_cast<char16_t>(u'A' + n)));
    SetIni(section, u"wdmColorProfilePath", u"C:\\Profiles\\vivid.kcm");
  }
  HWND page = Open(4010);
  ASSERT_NE(page, nullptr);
  HWND combo = Control(page, 2256);
  auto names = [&] { return ui::Describe(combo).items; };
  auto has = [&](const std::u16string& name) {
    const auto items = names();
    return std::find(items.begin(), items.end(), name) != items.end();
  };
  ASSERT_TRUE(has(u"Profile B"));
  const size_t before = names().size();

  OptSetRaw(ctx_, kdmColorMatchingMode, 201);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2828, BN_CLICKED), reinterpret_cast<LPARAM>(Control(page, 2828)));
  EXPECT_EQ(UcfCmmGetCount(ctx_), 2);
  EXPECT_EQ(names().size(), before - 1);
  EXPECT_FALSE(has(u"Profile B"));
  EXPECT_TRUE(has(u"Profile C")) << "entry 2 moved down to 1";

  std::string error;
  ASSERT_TRUE(ui::SetScriptText("type 2823 Vivid\ntype 2825 C:\\Profiles\\vivid.kcm\nok\n", &error)) << error;
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(2827, BN_CLICKED), reinterpret_cast<LPARAM>(Control(page, 2827)));
  EXPECT_FALSE(ui::ScriptRanDry());
  EXPECT_EQ(UcfCmmGetCount(ctx_), 3);
  EXPECT_TRUE(has(u"Vivid"));
  EXPECT_EQ(OptGetRaw(ctx_, kdmColorMatchingMode), 202u) << "the new entry chosen";
}

// The custom-quality sheet's first page lists the profiles there are, as
// the colour-matching page does: none past the list's count, no blank entry.
TEST_F(QualityPagesTest, CustomQualityProfileListHoldsTheProfilesThereAre) {
  const std::u16string lang = reinterpret_cast<const char16_t*>(ListGetLanguageSection(ctx_));
  SetIni(lang, u"CmmMax", u"16");
  SetIni(lang, u"CmmCount", u"2");
  for (char16_t n : {u'0', u'1'})
    SetIni(u"ColorMatching" + std::u16string(1, n) + lang, u"kdmColorMatchingMode",
           u"Profile " + std::u16string(1, n));
  for (WORD dialog : {1021, 4010}) {
    SCOPED_TRACE(dialog);
    HWND page = Open(dialog);
    ASSERT_NE(page, nullptr);
    HWND combo = Control(page, 2256);
    ASSERT_NE(combo, nullptr);
    const auto items = ui::Describe(combo).items;
    EXPECT_NE(std::find(items.begin(), items.end(), u"Profile 1"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), u""), items.end()) << "no blank entry";
    for (LRESULT i = 0, n = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; ++i) {
      const LRESULT value = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      EXPECT_FALSE(value >= 567 && value <= 580) << "no profile past the count: " << value;
    }
  }
}

// What the module sets up: the density dialog starts with no density type
// chosen (action 308); the colour sample draws with the options of the
// object the sheet adjusts (actions 101-103, 107); a full profile list's
// warning is owned by the window the user is in.
TEST_F(QualityPagesTest, DialogsStartFromTheModulesState) {
  OptSetRaw(ctx_, wdmTonerSaveDensityType, 1);
  LRESULT selection = 0;
  UINT64 type = 1;
  ui::SetScript({[&] {
                   selection = SendMessageW(ui::Control(3029), CB_GETCURSEL, 0, 0);
                   type = OptGetRaw(ctx_, wdmTonerSaveDensityType);
                 },
                 [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  UcfRunSubDialog(ctx_, 4024, host_);
  EXPECT_EQ(selection, CB_ERR) << "no density type chosen";
  EXPECT_EQ(type & 0xFF, 0xFFu) << "its option holds no choice";

  struct Case {
    WORD action;
    WORD brightness, balanceB;
  };
  for (const Case& c : {Case{101, 970, 985}, Case{102, 971, 986}, Case{103, 972, 987}, Case{107, 138, 143}}) {
    SCOPED_TRACE(c.action);
    CtxUcfAction(ctx_, c.action);
    const auto* words = static_cast<const WORD*>(Item(1038, 2249)->auxList);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], kAuxColourSample);
    EXPECT_EQ(words[3], c.brightness);
    EXPECT_EQ(words[8], c.balanceB);
  }

  const std::u16string lang = reinterpret_cast<const char16_t*>(ListGetLanguageSection(ctx_));
  SetIni(lang, u"CmmMax", u"2");
  SetIni(lang, u"CmmCount", u"2");
  HWND active = nullptr;
  const size_t boxes = ui::MessageBoxes().size();
  ui::SetScript({[&] {
                   active = ui::ActiveWindow();
                   CtxUcfAction(ctx_, 111);
                 },
                 [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  UcfRunSubDialog(ctx_, 4011, host_);
  const auto shown = ui::MessageBoxes();
  ASSERT_EQ(shown.size(), boxes + 1);
  EXPECT_EQ(shown.back().text, String(10079));
  EXPECT_EQ(shown.back().owner, active);
  EXPECT_EQ(UcfCmmGetCount(ctx_), 2);
}

}  // namespace
