// Menus of a module's resources: the standard template read (and a damaged
// one refused), entries greyed, and a popup menu tracked with the user's
// choice from the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/resource_image.h"
#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;

// A menu template: header (version 0, no extra bytes), then the items.
class MenuBytes {
 public:
  MenuBytes() { Word(0), Word(0); }
  MenuBytes& Popup(const std::u16string& text, bool last) {
    return Word(static_cast<WORD>(MF_POPUP | (last ? MF_END : 0))).Text(text);
  }
  MenuBytes& Item(WORD id, const std::u16string& text, bool last, WORD flags = 0) {
    return Word(static_cast<WORD>(flags | (last ? MF_END : 0))).Word(id).Text(text);
  }
  MenuBytes& Word(WORD w) {
    bytes_.push_back(static_cast<char>(w & 0xFF));
    bytes_.push_back(static_cast<char>(w >> 8));
    return *this;
  }
  MenuBytes& Text(const std::u16string& t) {
    for (char16_t c : t) Word(static_cast<WORD>(c));
    return Word(0);
  }
  std::string bytes_;
};

class MenuTest : public kelptest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::Reset();
    ASSERT_NE(kelptest::RegisterRecordingClass(u"KelpMenuOwner", 0, 0), 0);
    owner_ = CreateWindowExW(0, u"KelpMenuOwner", u"owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    for (HMODULE m : modules_) FreeLibrary(m);
    ui::Reset();
    UiTest::TearDown();
  }
  // The menu of id 7 of a resource library holding `bytes` as it.
  HMENU Load(const std::string& bytes) {
    const std::u16string file =
        u"C:\\data\\menu" + std::u16string(1, static_cast<char16_t>(u'a' + count_++)) + u".dll";
    PutFile(file, kelptest::ResourceOnlyImage(7, bytes, 4));
    HMODULE m = LoadLibraryExW(reinterpret_cast<LPCWSTR>(file.c_str()), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(m, nullptr);
    modules_.push_back(m);
    return LoadMenuW(m, MAKEINTRESOURCEW(7));
  }
  // The WM_COMMAND ids posted to the owner.
  std::vector<WORD> Commands() {
    std::vector<WORD> ids;
    MSG m;
    while (PeekMessageW(&m, owner_, 0, 0, PM_REMOVE))
      if (m.message == WM_COMMAND) ids.push_back(LOWORD(m.wParam));
    return ids;
  }
  HWND owner_ = nullptr;
  std::vector<HMODULE> modules_;
  int count_ = 0;
};

// The shortcut menu of the preset list as the sample library holds it: a
// popup of two entries, the second greyed; the user's choice arrives as the
// owner's command, a greyed entry or no answer as nothing, and
// TPM_RETURNCMD hands the choice back instead.
TEST_F(MenuTest, PopupEntriesGreyedAndChosen) {
  MenuBytes b;
  b.Popup(u"Preset", true).Item(20003, u"&Manage", false).Item(20002, u"&Change", true);
  HMENU menu = Load(b.bytes_);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 2);
  EXPECT_EQ(GetMenuItemID(popup, 0), 20003u);
  EXPECT_EQ(GetMenuItemID(popup, 1), 20002u);
  EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1)) << "a popup has no command";
  EXPECT_EQ(EnableMenuItem(popup, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(menu, 20002, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED))
      << "found by command through the popup";
  EXPECT_EQ(EnableMenuItem(popup, 99, MF_BYCOMMAND), -1) << "no such entry";

  struct Case {
    int answer;  // -1: none given
    UINT flags;
    BOOL result;
    std::vector<WORD> posted;
  };
  const Case cases[] = {
      {20003, TPM_LEFTALIGN, TRUE, {20003}}, {20002, TPM_LEFTALIGN, TRUE, {}}, {-1, TPM_LEFTALIGN, TRUE, {}},
      {20003, TPM_RETURNCMD, 20003, {}},     {20002, TPM_RETURNCMD, 0, {}},    {0, TPM_RETURNCMD, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    if (c.answer >= 0) ui::AnswerPopupMenu(c.answer);
    EXPECT_EQ(TrackPopupMenu(popup, c.flags, 10, 20, 0, owner_, nullptr), c.result);
    EXPECT_EQ(Commands(), c.posted);
    const auto shown = ui::PopupMenus().back();
    ASSERT_EQ(shown.entries.size(), 2u);
    EXPECT_EQ(shown.entries[0].text, u"&Manage");
    EXPECT_FALSE(shown.entries[0].grayed);
    EXPECT_TRUE(shown.entries[1].grayed);
    EXPECT_EQ(shown.x, 10);
  }
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(DestroyMenu(popup)) << "the popup went with its menu";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

// A damaged template is refused as a whole: text or an id past the
// resource's end, no last entry, an extended template, and popups nested
// deeper than the layer follows (eight levels: a guard for its stack).
TEST_F(MenuTest, DamagedTemplatesAreRefused) {
  MenuBytes good;
  good.Popup(u"P", true).Item(1, u"One", true);
  MenuBytes endless;
  endless.Item(1, u"One", false).Item(2, u"Two", false);
  MenuBytes extended;
  extended.bytes_[0] = 1;
  extended.Item(1, u"One", true);
  MenuBytes deep;
  for (int i = 0; i < 40; ++i) deep.Popup(u"P", true);
  deep.Item(1, u"x", true);
  const std::vector<std::string> damaged = {
      good.bytes_.substr(0, good.bytes_.size() - 3),  // cut in the last text
      good.bytes_.substr(0, 12),                      // cut before the id
      endless.bytes_,
      extended.bytes_,
      deep.bytes_,
      std::string(3, '\0'),
  };
  ASSERT_NE(Load(good.bytes_), nullptr);
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    SetLastError(0);
    EXPECT_EQ(Load(damaged[i]), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

}  // namespace
