// The header/footer and margin dialog of the sample printer: without the
// edge-corner and creep functions (the shipped capability set) their groups
// are gathered at the marker and the dialog ends there; the margin and shift
// fields store at each change; the font lists of the stamp, header/footer and
// copy-protection dialogs hold the machine's TrueType families only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/module_pages_fixture.h"

namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;
using kelptest::ModulePagesTest;

using MarginDialogTest = ModulePagesTest;

RECT ClientRectOf(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(MarginDialogTest, EdgeAndCreepGroupsGatheredWithoutTheirFunctions) {
  ASSERT_FALSE(CtxHasCapability(kCapExtraFixedText)) << "the shipped set leaves them out";
  RECT mark{}, ok{}, unit{}, textForm{}, client{};
  std::vector<RECT> gathered;
  ui::SetScript({[&] {
                   HWND d = ui::ActiveWindow();
                   mark = ClientRectOf(d, 3199);
                   ok = ClientRectOf(d, IDOK);
                   unit = ClientRectOf(d, 2505);
                   textForm = ClientRectOf(d, 2664);
                   GetClientRect(d, &client);
                   for (int id : {3181, 3185, 3187, 3191, 3209}) gathered.push_back(ClientRectOf(d, id));
                 },
                 [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  UcfRunSubDialog(ctx_, 1024, host_);
  ASSERT_EQ(gathered.size(), 5u);
  for (const RECT& r : gathered) {
    EXPECT_EQ(r.left, mark.left);
    EXPECT_EQ(r.top, mark.top);
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.bottom - r.top, 1);
  }
  EXPECT_EQ(ok.top, mark.top) << "the buttons where the groups began";
  EXPECT_EQ(unit.top, textForm.top) << "the unit button beside the last header and footer row";
  EXPECT_GE(client.bottom, ok.bottom);
  EXPECT_LT(client.bottom - ok.bottom, ok.bottom - ok.top) << "the dialog ends below its buttons";
}

// Each margin and shift field stores its value as it is typed (the dialog
// shows the new state at once); Cancel gives the old values back.
TEST_F(MarginDialogTest, MarginFieldsStoreAtEachChange) {
  OptSetRaw(ctx_, kdmFuncSelectMargin, 1);
  struct Case {
    int field;
    WORD option;
  };
  const Case cases[] = {
      {2352, kdmMarginOdd}, {2355, kdmMarginEven}, {2396, kdmShiftMarginX}, {2605, kdmShiftMarginY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const UINT64 before = OptGetRaw(ctx_, c.option);
    UINT64 typed = before;
    ui::SetScript({[&] { ui::TypeInto(ui::Control(c.field), u"1"); },
                   [&] { typed = OptGetRaw(ctx_, c.option); },
                   [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
    UcfRunSubDialog(ctx_, 1024, host_);
    EXPECT_NE(typed, before) << "stored while the dialog is open";
    EXPECT_EQ(OptGetRaw(ctx_, c.option), before) << "Cancel gives it back";
  }
}

// The font lists take the TrueType families the machine lists, but the
// vertical ones ("@"), and no other fonts.
TEST_F(MarginDialogTest, FontListsHoldTheTrueTypeFamilies) {
  HKEY fonts = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"), 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &fonts, nullptr),
      ERROR_SUCCESS);
  const std::vector<std::u16string> values = {u"Arial (TrueType)", u"Times New Roman (TrueType)",
                                              u"@Gothic (TrueType)", u"Modern (Plotter)",
                                              u"Small Fonts (VGA res)"};
  for (const std::u16string& v : values)
    RegSetValueExW(fonts, reinterpret_cast<LPCWSTR>(v.c_str()), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(u"x.ttf"), 12);
  RegCloseKey(fonts);
  struct Case {
    WORD dialog;
    int combo;
  };
  for (const Case& c : {Case{1022, 2314}, Case{1024, 2647}, Case{4017, 2948}}) {
    SCOPED_TRACE(c.dialog);
    std::vector<std::u16string> items;
    ui::SetScript({[&] { items = ui::Describe(ui::Control(c.combo)).items; },
                   [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
    UcfRunSubDialog(ctx_, c.dialog, host_);
    auto listed = [&](const char16_t* face) {
      return std::find(items.begin(), items.end(), face) != items.end();
    };
    EXPECT_TRUE(listed(u"Arial"));
    EXPECT_TRUE(listed(u"Times New Roman"));
    for (const char16_t* face : {u"@Gothic", u"Gothic", u"Modern", u"Small Fonts"})
      EXPECT_FALSE(listed(face)) << Text(face);
  }
}

}  // namespace
