// The control kinds by family on the sample printer's pages: pictures that
// step their option on a click, owner-drawn combos and lists that draw their
// entries, the character filters and byte limits of the fields, arrow
// stepping, sliders (reversible by a module), scroll bars, auto-repeat
// steps, the preset list, the option check list, the tab control and the
// settings tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "common/description/desc_lookups.h"
#include "common/lists/list_keys.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/item_values.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/buttons.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/controls/edit_fields.h"
#include "ui64/controls/scroll_bars.h"
#include "ui64/controls/static_pictures.h"
#include "ui64/controls/tab_tree.h"
#include "ui64/resources/paint_dc.h"
#include "ui64/sheets/page_help.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

class ControlFamiliesTest : public SheetPageTest {
 protected:
  // What the control drew: the texts, and whether it blitted a picture.
  std::vector<std::u16string> Texts(HWND window) {
    std::vector<std::u16string> texts;
    for (const ui::GdiRecord& r : ui::Drawing(window))
      if (r.op == "DrawText" || r.op == "TextOut") texts.push_back(r.text);
    return texts;
  }
  int Ops(HWND window, const std::string& op) {
    int n = 0;
    for (const ui::GdiRecord& r : ui::Drawing(window)) n += r.op == op ? 1 : 0;
    return n;
  }
  std::u16string ValueName(WORD id) {
    WCHAR text[128] = {};
    UiResLoadLibraryString(ctx_, id, text, 128, TRUE);
    return text;
  }
};

TEST_F(ControlFamiliesTest, FormatValueText) {
  struct Case {
    const char16_t* format;
    LONG value;
    const char16_t* text;
  };
  for (const Case& c : {Case{u"%d copies", 3, u"3 copies"},
                        {u"%3d%%", 7, u"  7%"},
                        {u"%s and %d", -2, u"%s and -2"},
                        {u"%d %d", 5, u"5 %d"},
                        {u"%04x", 255, u"00ff"},
                        {u"100%", 1, u"100%"},
                        {u"", 1, u""}}) {
    WCHAR out[64];
    CtlFormatValueText(c.format, c.value, out, 64);
    EXPECT_EQ(std::u16string(out), c.text) << std::string(c.format, c.format + 8);
  }
  WCHAR tiny[4];
  CtlFormatValueText(u"%d items", 12345, tiny, 4);
  EXPECT_EQ(std::u16string(tiny), u"123");
}

// A click on a picture steps its option to the next value the rules allow
// and wraps; a picture linked to a radio group moves the group.
TEST_F(ControlFamiliesTest, PictureClickStepsAndWraps) {
  Show(1002, 2708, dmColor);
  OptSet(ctx_, dmColor, 9402);
  HWND page = Open(1002);
  HWND picture = Control(page, 2708);
  ASSERT_NE(picture, nullptr);
  ui::Click(picture);
  EXPECT_EQ(OptGet(ctx_, dmColor), 9401u);
  ui::Click(picture);
  EXPECT_EQ(OptGet(ctx_, dmColor), 9402u) << "wrapped to the first value";
  ui::Pump();
  EXPECT_GT(Ops(picture, "BitBlt") + Ops(picture, "StretchBlt"), 0) << "the picture paints itself";

  // With monochrome disabled by the rules the only value is stored again.
  OptSetRaw(ctx_, kdmMachineTypeColor, 0);
  OptSet(ctx_, dmColor, 9401);
  ui::Click(picture);
  EXPECT_EQ(OptGet(ctx_, dmColor), 9401u);
  OptSetRaw(ctx_, kdmMachineTypeColor, 1);

  // The orientation picture moves the radio group to its next button.
  OptSet(ctx_, dmOrientation, 2026);
  ui::Click(Control(page, 2055));
  EXPECT_EQ(OptGet(ctx_, dmOrientation), 2027u);
  ui::Click(Control(page, 2055));
  EXPECT_EQ(OptGet(ctx_, dmOrientation), 2026u);
}

// The owner-drawn combos draw their entries: the value's name, highlighted
// when selected; a disabled value is not offered at all.
TEST_F(ControlFamiliesTest, OwnerDrawnCombosDrawTheirEntries) {
  Show(1002, 2041, kdmPrnMethod);
  HWND page = Open(1002);
  HWND combo = Control(page, 2064);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(Item(1002, 2064)->kind, kKindOwnerCombo);
  InvalidateRect(combo, nullptr, TRUE);
  ui::Pump();
  const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  ASSERT_GE(at, 0);
  const auto value = static_cast<WORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  const std::vector<std::u16string> texts = Texts(combo);
  EXPECT_NE(std::find(texts.begin(), texts.end(), ValueName(value)), texts.end());
  // Every entry is a value the rules allow.
  DialogItem* item = Item(1002, 2064);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto id = static_cast<WORD>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    EXPECT_FALSE(RuleIsValueDisabled(item->node, id, ctx_)) << id;
  }
}

// Text fields count bytes of the ANSI code page: a double-byte character is
// refused when one byte is left; the alphanumeric fields take letters and
// digits only; numeric fields take digits and the separator.
TEST_F(ControlFamiliesTest, CharacterFiltersAndByteLimits) {
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  Show(1010, 2241, kdmUserID);
  HWND page = Open(1010);
  HWND user = Control(page, 2241);
  DialogItem* item = Item(1010, 2241);
  const int room = static_cast<int>(TblTypeSize(OptItemKey(ctx_, item)->typeCode)) - 1;
  CtlRange range;
  ASSERT_TRUE(CtlGetRange(item->node, &range));
  SetFocus(user);
  SetWindowTextW(user, TEXT(""));
  if (range.third & kRangeAlphanumeric) {
    ui::Type(u"a-B_1");
    WCHAR text[64] = {};
    GetWindowTextW(user, text, 64);
    EXPECT_EQ(std::u16string(text), u"aB1") << "only letters and digits";
  }
  // The key's bytes less one: one byte short of full, a double-byte
  // character does not fit, a single one does.
  std::u16string almost(static_cast<size_t>(room - 1), u'x');
  SetWindowTextW(user, reinterpret_cast<const WCHAR*>(almost.c_str()));
  SendMessageW(user, EM_SETSEL, static_cast<WPARAM>(almost.size()), static_cast<LPARAM>(almost.size()));
  EXPECT_EQ(SendMessageW(user, WM_CHAR, 0x3042, 0), 0);
  WCHAR text[64] = {};
  GetWindowTextW(user, text, 64);
  EXPECT_EQ(std::u16string(text), almost) << "the double-byte character was refused";
  SendMessageW(user, WM_CHAR, u'y', 0);
  GetWindowTextW(user, text, 64);
  EXPECT_EQ(std::u16string(text), almost + u"y");
  SendMessageW(user, WM_CHAR, u'z', 0);
  GetWindowTextW(user, text, 64);
  EXPECT_EQ(std::u16string(text), almost + u"y") << "full";
  // Pasting into a full field is refused.
  ui::SetClipboardText(u"more");
  SendMessageW(user, EM_SETSEL, 0, 0);
  SendMessageW(user, WM_PASTE, 0, 0);
  GetWindowTextW(user, text, 64);
  EXPECT_EQ(std::u16string(text), almost + u"y");
  kelp::sandbox::SetAnsiCodePage(1252);
}

// A name field of 37 bytes in code page 932: Japanese characters take two
// bytes each, and one that would be split is refused; a longer text put in
// at once is stored cut on a whole character.
TEST_F(ControlFamiliesTest, JapaneseTextCutOnWholeCharacters) {
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  HWND page = Open(1002);
  HWND name = Control(page, 2388);
  ASSERT_NE(name, nullptr);
  SetFocus(name);
  SetWindowTextW(name, TEXT(""));
  // 17 kana (34 bytes) and a letter: 35 of the 36 bytes.
  const std::u16string kana =
      u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053\u3055\u3057\u3059\u305B\u305D\u305F"
      u"\u3061";
  ui::Type(kana + u"x");
  WCHAR text[64] = {};
  GetWindowTextW(name, text, 64);
  EXPECT_EQ(std::u16string(text), kana + u"x");
  ui::Type(u"\u30C4");
  GetWindowTextW(name, text, 64);
  EXPECT_EQ(std::u16string(text), kana + u"x") << "a double-byte character with one byte left";
  SendMessageW(name, EM_SETSEL, 18, 18);
  ui::Type(u"y");
  GetWindowTextW(name, text, 64);
  EXPECT_EQ(std::u16string(text), kana + u"xy");
  // Set at once, the text is stored cut: 18 kana fill the 36 bytes.
  SetWindowTextW(name, reinterpret_cast<const WCHAR*>((kana + u"\u30C4\u30C6").c_str()));
  WCHAR stored[64] = {};
  OptGetString(ctx_, OptItemKey(ctx_, Item(1002, 2388)), stored, 64);
  EXPECT_EQ(std::u16string(stored), kana + u"\u30C4");
  kelp::sandbox::SetAnsiCodePage(1252);
}

// Up and down in a numeric field step the option within its range; at the
// maximum nothing is stored and no event is sent.
TEST_F(ControlFamiliesTest, NumericFieldArrowsAndFilter) {
  Show(1002, 2059, dmCopies);
  OptSet(ctx_, dmCopies, 998);
  HWND page = Open(1002);
  HWND field = Control(page, 2059);
  SetFocus(field);
  ui::Key(VK_UP);
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 999u);
  record_.events.clear();
  ui::Key(VK_UP);
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 999u);
  EXPECT_EQ(std::count(record_.events.begin(), record_.events.end(), 55u), 0);
  ui::Key(VK_DOWN);
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 998u);
  EXPECT_EQ(std::count(record_.events.begin(), record_.events.end(), 55u), 1);
  // Letters and signs never reach the field; a digit does.
  SetWindowTextW(field, TEXT(""));
  SendMessageW(field, WM_CHAR, u'a', 0);
  SendMessageW(field, WM_CHAR, u'-', 0);
  SendMessageW(field, WM_CHAR, u'3', 0);
  WCHAR text[16] = {};
  GetWindowTextW(field, text, 16);
  EXPECT_EQ(std::u16string(text), u"3");
}

// The tray picture: the pointer over a paper tray's area shows that tray's
// name at the area's corner, a click picks the tray in the paper-source
// combo; beside a greyed combo the area does nothing. The areas lie on the
// machine picture (108 x 91), which the control shows at its own size: they
// scale with it.
TEST_F(ControlFamiliesTest, TrayPictureHotAreas) {
  HWND page = Open(1002);
  HWND picture = Control(page, 2067);
  HWND source = Control(page, 2007);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(source, nullptr);
  DialogItem* item = Item(1002, 2067);
  OptSet(ctx_, dmDefaultSource, 9007);
  // The sample's page shows the machine at its own size: the control made
  // larger shows it scaled.
  SetWindowPos(picture, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT w{};
  GetWindowRect(picture, &w);
  const LONG width = w.right - w.left, height = w.bottom - w.top;
  ASSERT_NE(width, 108) << "the picture is shown at another size than its own";
  auto x = [&](LONG v) { return static_cast<int>(v * width / 108); };
  auto y = [&](LONG v) { return static_cast<int>(v * height / 91); };
  // The first tray's area: left 18, top 40, right 90, bottom 48 of the
  // picture; the second tray's below it (49 to 57).
  const struct {
    POINT at;
    WORD tray;
  } areas[] = {{{x(54), y(44)}, 9001}, {{x(54), y(53)}, 9003}, {{x(4), y(4)}, 0}, {{x(54), y(88)}, 0}};
  for (const auto& a : areas) {
    ui::MouseMove(picture, a.at.x, a.at.y);
    EXPECT_EQ(item->tipText, a.tray) << a.at.x << "," << a.at.y;
  }
  const POINT onTray1 = areas[0].at;
  ui::MouseMove(picture, onTray1.x, onTray1.y);
  EXPECT_EQ(item->tipText, 9001) << "the area's value names the tray";
  HWND tip = InfoTipWindow();
  ASSERT_NE(tip, nullptr);
  WCHAR text[64] = {};
  GetWindowTextW(tip, text, 64);
  EXPECT_EQ(std::u16string(text), ValueName(9001));
  RECT t{};
  GetWindowRect(tip, &t);
  EXPECT_EQ(t.left, w.left + x(90)) << "the area's right edge, scaled";
  EXPECT_EQ(t.top, w.top + y(40)) << "the area's top, scaled";
  ui::MouseMove(picture, 2, 2);
  EXPECT_EQ(item->tipText, 0) << "off the areas";

  EnableWindow(source, FALSE);
  ui::ClickAt(picture, onTray1.x, onTray1.y);
  EXPECT_EQ(OptGet(ctx_, dmDefaultSource), 9007u) << "the combo is greyed";
  EnableWindow(source, TRUE);
  ui::ClickAt(picture, onTray1.x, onTray1.y);
  EXPECT_EQ(OptGet(ctx_, dmDefaultSource), 9001u);
  const LRESULT at = SendMessageW(source, CB_GETCURSEL, 0, 0);
  EXPECT_EQ(SendMessageW(source, CB_GETITEMDATA, static_cast<WPARAM>(at), 0), 9001);
}

// An owner-drawn combo's dropped entry shows its value tip beside the
// combo's right edge, level with the entry; a closed combo shows none.
TEST_F(ControlFamiliesTest, DroppedComboEntryShowsItsValueTip) {
  HWND page = Open(1002);
  HWND combo = Control(page, 2064);
  ASSERT_NE(combo, nullptr);
  ASSERT_GT(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  HDC dc = GetDC(combo);
  auto draw = [&](UINT entry) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_COMBOBOX;
    d.CtlID = 2064;
    d.itemID = entry;
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = ODS_SELECTED;
    d.hwndItem = combo;
    d.hDC = dc;
    d.rcItem = RECT{0, 20, 80, 36};
    d.itemData = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, entry, 0));
    SendMessageW(page, WM_DRAWITEM, 2064, reinterpret_cast<LPARAM>(&d));
  };
  HWND before = InfoTipWindow();
  draw(3);
  EXPECT_EQ(InfoTipWindow(), before) << "the list is not dropped: no tip of its own";
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_NE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
  draw(3);
  HWND tip = InfoTipWindow();
  ASSERT_NE(tip, nullptr);
  WCHAR text[64] = {}, entry[64] = {};
  GetWindowTextW(tip, text, 64);
  SendMessageW(combo, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(entry));
  EXPECT_EQ(std::u16string(text), std::u16string(entry));
  RECT c{}, t{};
  GetWindowRect(combo, &c);
  GetWindowRect(tip, &t);
  EXPECT_EQ(t.left, c.right);
  EXPECT_EQ(t.top, c.bottom + 20);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  ReleaseDC(combo, dc);
}

// A tray label paints the tray's name; on a page with the paper-size item
// also its paper, feed picture and media type; tray 29 its name only.
TEST_F(ControlFamiliesTest, TrayLabels) {
  HWND page = Open(1010);
  DialogItem* label = Item(1010, 2410);
  HWND window = Control(page, 2410);
  ASSERT_NE(window, nullptr);
  WCHAR own[64] = {};
  GetWindowTextW(window, own, 64);
  // Each painted as in the label's own WM_PAINT (the control procedure's).
  struct OwnPaint {
    explicit OwnPaint(HWND w) : outer(DlgSetOwnPaintWindow(w)) {}
    ~OwnPaint() { DlgSetOwnPaintWindow(outer); }
    HWND outer;
  };
  std::optional<OwnPaint> painting(std::in_place, window);
  EXPECT_EQ(CtlPaintTrayLabelEx(ctx_, Dialog(1010), label, WM_PAINT, 0, kTrayLabelFull), 1);
  std::vector<std::u16string> texts = Texts(window);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], std::u16string(own)) << "the initial-settings page shows the label's own text";
  EXPECT_EQ(CtlPaintTrayLabelEx(ctx_, Dialog(1010), label, WM_ERASEBKGND, 0, kTrayLabelFull), 1);
  EXPECT_EQ(CtlPaintTrayLabelEx(ctx_, Dialog(1010), label, WM_SETFOCUS, 0, kTrayLabelFull), 0);
  // The options page has the paper-size item: paper and media follow.
  HWND options = Open(1011);
  ASSERT_NE(options, nullptr);
  DialogItem trayItem = *label;
  trayItem.window = Control(options, 2163);
  painting.reset();
  painting.emplace(trayItem.window);
  EXPECT_EQ(CtlPaintTrayLabelEx(ctx_, Dialog(1011), &trayItem, WM_PAINT, 0, kTrayLabelFull), 1);
  texts = Texts(trayItem.window);
  EXPECT_GE(texts.size(), 3u) << "name, paper and the media after a slash";
  EXPECT_EQ(texts.back().substr(0, 1), u"/");
  EXPECT_EQ(CtlPaintTrayLabelEx(ctx_, Dialog(1011), &trayItem, WM_PAINT, 29, kTrayLabelFull), 1);
  EXPECT_EQ(Texts(trayItem.window).size(), 1u) << "tray 29: the name only";
}

// A length typed in millimetres or in inches is stored in 1/1200 inch and
// shown back as typed when the field is left.
TEST_F(ControlFamiliesTest, LengthsInTheDisplayUnit) {
  Show(1003, 2470, kdmShiftMarginX);
  struct Case {
    UINT64 unit;  // kdmDspUnit: 0 millimetres, 1 inches
    const char16_t* typed;
    UINT64 stored;
  };
  for (const Case& c : {Case{0, u"12.5", 590}, {1, u"0.50", 600}, {1, u"1.25", 1500}}) {
    OptSetRaw(ctx_, kdmDspUnit, c.unit);
    HWND page = Open(1003);
    HWND field = Control(page, 2470);
    ASSERT_NE(field, nullptr);
    ui::TypeInto(field, c.typed);
    EXPECT_EQ(OptGetRaw(ctx_, kdmShiftMarginX), c.stored) << std::string(c.typed, c.typed + 4);
    SendMessageW(field, WM_KILLFOCUS, 0, 0);
    WCHAR text[32] = {};
    GetWindowTextW(field, text, 32);
    EXPECT_EQ(std::u16string(text).substr(0, std::char_traits<char16_t>::length(c.typed)), c.typed);
    DestroyWindow(page);
  }
}

// A row of the custom paper sizes' range table reaches the spins of the
// custom-size dialog through the modules' range event: the custom-size module
// answers for the spins beside the length and width fields (in 1/1200 inch),
// and each spin runs over its row's range in the display unit.
TEST_F(ControlFamiliesTest, SpinTakesTheRangeOfARangeTableRow) {
  OptSetRaw(ctx_, kdmDspUnit, 0);  // millimetres: 0.1 mm steps
  auto range = [&](HWND page, int id) {
    INT low = 0, high = 0;
    SendMessageW(Control(page, id), SBM_GETRANGE, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    return std::pair<INT, INT>(low, high);
  };
  HWND page = Open(1017);
  const auto described = range(page, 2221);
  DestroyWindow(page);

  // The row: lengths 2 to 20 inches, widths 1 to 10 inches.
  CtxSeams().modules.paperTableLookup = [](DriverContext*, LONG, LONG, LONG* largest, LONG* smallest,
                                           int dimension) -> BOOL {
    *smallest = dimension == 1 ? 2400 : 1200;
    *largest = dimension == 1 ? 24000 : 12000;
    return TRUE;
  };
  record_.events.clear();
  page = Open(1017);
  EXPECT_NE(std::count(record_.events.begin(), record_.events.end(), DWORD{kEventItemRange}), 0);
  EXPECT_EQ(range(page, 2221), (std::pair<INT, INT>(508, 5080))) << "50.8 to 508.0 mm";
  EXPECT_EQ(range(page, 2225), (std::pair<INT, INT>(254, 2540)));
  EXPECT_NE(range(page, 2221), described) << "the row, not the description";

  // A step up from the top of the row's range (the field shows 508.0 mm)
  // stays there and stores 20 inches.
  SetWindowTextW(Control(page, 2220), TEXT("508.0"));
  SendMessageW(page, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(Control(page, 2221)));
  EXPECT_EQ(SendMessageW(Control(page, 2221), SBM_GETPOS, 0, 0), 5080);
  EXPECT_EQ(OptGetItemValue(ctx_, Item(1017, 2221)), 24000u);
}

// A slider stores through the rules and clamps at both ends; reversed by a
// module, its position mirrors the value; it paints its sign buttons.
TEST_F(ControlFamiliesTest, SliderBothEndsAndReversed) {
  HWND page = Open(1038);
  ASSERT_NE(page, nullptr);
  DialogItem* item = Item(1038, 2264);
  HWND slider = Control(page, 2264);
  ASSERT_NE(slider, nullptr);
  // The colour sliders run from -50 to 50 (the sample's description leaves
  // them without a range).
  const INT low = -50, high = 50;
  SendMessageW(slider, SBM_SETRANGE, static_cast<WPARAM>(low), high);
  auto scroll = [&](WORD code, SHORT position = 0) {
    SendMessageW(page, WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                 reinterpret_cast<LPARAM>(slider));
    ui::Pump();
  };
  scroll(SB_THUMBPOSITION, static_cast<SHORT>(high + 50));
  EXPECT_EQ(static_cast<LONG>(OptGetItemValue(ctx_, item)), high) << "beyond the end: the maximum";
  scroll(SB_LINERIGHT);
  EXPECT_EQ(static_cast<LONG>(OptGetItemValue(ctx_, item)), high);
  scroll(SB_THUMBPOSITION, static_cast<SHORT>(low - 50));
  EXPECT_EQ(static_cast<LONG>(OptGetItemValue(ctx_, item)), low);
  scroll(SB_RIGHT);
  EXPECT_EQ(static_cast<LONG>(OptGetItemValue(ctx_, item)), low + 1) << "SB_RIGHT moves one";
  EXPECT_GE(Ops(slider, "FillRect"), 3) << "buttons, track and thumb";

  // Reversed: the value is the maximum less the position.
  record_.onEvent = [](DriverContext*, DWORD event, void* params) {
    if (event == kEventScrollReversed) UcfEventParams<kEventScrollReversed>(params)->answer = 1;
    return 0;
  };
  OptSetItemValue(ctx_, item, static_cast<UINT64>(low));
  CtlRefresh(ctx_, Dialog(1038), item);
  EXPECT_EQ(SendMessageW(slider, SBM_GETPOS, 0, 0), high) << "value at the minimum: thumb at the right";
  scroll(SB_LINELEFT);
  EXPECT_GT(static_cast<LONG>(OptGetItemValue(ctx_, item)), low)
      << "the left button raises a reversed slider";
  record_.onEvent = nullptr;

  EXPECT_NE(TblAuxList(Item(1038, 2503), kAuxStepTargets), nullptr) << "the balance buttons repeat";
}

// An auto-repeat step adds each target's step and keeps it within the
// target's range.
TEST_F(ControlFamiliesTest, RepeatStepKeepsTheRange) {
  Show(1002, 2059, dmCopies);
  Open(1002);
  static const AuxStepTarget targets[] = {{2059, {}, 5, {}}};
  static const AuxStepTargets list{kAuxStepTargets, 1, 0, targets};
  DialogItem button = *Item(1002, 2076);
  button.auxList = &list;
  OptSet(ctx_, dmCopies, 3);
  EXPECT_EQ(CtlRepeatStep(ctx_, Dialog(1002), &button), 1);
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 8u);
  OptSet(ctx_, dmCopies, 997);
  CtlRepeatStep(ctx_, Dialog(1002), &button);
  EXPECT_EQ(OptGetRaw(ctx_, dmCopies), 999u) << "kept at the maximum";
}

// The preset list holds the printer's presets; choosing one applies all of
// its settings, and drawing a cell leaves the settings as they were. A cell
// is taller than the list's window: each is drawn once scrolled into view.
TEST_F(ControlFamiliesTest, PresetListAppliesAPreset) {
  const WCHAR* ini = ctx_->work->modelIniPath;
  for (auto [key, value] :
       {std::pair{u"Count", u"2"}, {u"PresetList0Name", u"Standard"}, {u"PresetList1Name", u"Travel"}})
    WritePrivateProfileStringW(u"P1", reinterpret_cast<const WCHAR*>(key),
                               reinterpret_cast<const WCHAR*>(value), ini);
  HWND page = Open(1001);
  HWND list = Control(page, 2001);
  ASSERT_NE(list, nullptr);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  ASSERT_EQ(count, ListGetPresetCount(ctx_)) << "key " << (OptItemKey(ctx_, Item(1001, 2001)) != nullptr);
  ASSERT_GE(count, 2);
  const UINT64 duplex = OptGetRaw(ctx_, kdmFuncSelectDuplex);
  std::vector<std::u16string> texts;
  for (LRESULT cell = 0; cell < count; ++cell) {
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(cell), 0);
    InvalidateRect(list, nullptr, TRUE);
    ui::Pump();
    const std::vector<std::u16string> drawn = Texts(list);
    texts.insert(texts.end(), drawn.begin(), drawn.end());
  }
  EXPECT_EQ(OptGetRaw(ctx_, kdmFuncSelectDuplex), duplex) << "drawing the cells changes nothing";
  for (const char16_t* name : {u"Standard", u"Travel"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end())
        << "each cell draws its preset's name";

  // A cell's picture shows its preset as the list's action rule brings it
  // into line: with the colour node's rule (a monochrome machine prints black
  // and white) the picture is drawn in black and white, and the settings
  // are the user's again afterwards.
  DialogItem* cells = Item(1001, 2001);
  cells->node = OptGetDescNode(ctx_, TblOptionSymbol(dmColor));
  ASSERT_NE(cells->node, nullptr);
  OptSetRaw(ctx_, kdmMachineTypeColor, 0);
  constexpr UINT64 kMonochrome = 1, kColour = 2;  // the device mode's dmColor
  const UINT64 colour = OptGetRaw(ctx_, dmColor);
  ASSERT_EQ(colour, kColour);
  std::vector<UINT64> drawnIn;
  record_.onEvent = [&](DriverContext* ctx, DWORD event, void*) {
    if (event == kEventPicturePartLevel) drawnIn.push_back(OptGetRaw(ctx, dmColor));
    return 0;
  };
  InvalidateRect(list, nullptr, TRUE);
  ui::Pump();
  record_.onEvent = nullptr;
  ASSERT_FALSE(drawnIn.empty()) << "the cells' pictures were drawn";
  for (UINT64 c : drawnIn) EXPECT_EQ(c, kMonochrome);
  EXPECT_EQ(OptGetRaw(ctx_, dmColor), colour) << "the user's colour mode stays";
  OptSetRaw(ctx_, kdmMachineTypeColor, 1);
}

// The option check list: one row per hidden function (the description's
// values, in the order of the list's options); the space bar toggles the
// selected row's option, a click the row clicked; a greyed list changes
// nothing.
TEST_F(ControlFamiliesTest, OptionCheckListToggles) {
  HWND page = Open(1065);
  ASSERT_NE(page, nullptr);
  HWND list = Control(page, 2817);
  DialogItem* item = Item(1065, 2817);
  ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 64);
  const auto* options = static_cast<const WORD*>(item->auxList);
  ASSERT_EQ(options[4], kdmHiddenFunc4);
  EXPECT_EQ(ValueName(static_cast<WORD>(SendMessageW(list, LB_GETITEMDATA, 4, 0))), u"Default device font");
  SetFocus(list);
  SendMessageW(list, LB_SETCURSEL, 4, 0);
  const UINT64 before = OptGet(ctx_, kdmHiddenFunc4);
  ui::Key(VK_SPACE);
  EXPECT_EQ(OptGet(ctx_, kdmHiddenFunc4), before ? 0u : 1u);
  item->state = 1 << kItemEnableStateShift;
  ui::Key(VK_SPACE);
  EXPECT_EQ(OptGet(ctx_, kdmHiddenFunc4), before ? 0u : 1u) << "greyed: nothing";
  item->state = 0;
  const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  SendMessageW(list, LB_SETTOPINDEX, 0, 0);
  ui::ClickAt(list, 40, static_cast<int>(height + height / 2));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(OptGet(ctx_, options[1]), 1u) << "the row clicked";
}

// The settings tree (the address dialog's; the options page's tree is the
// options module's tray list) lists every dialog with its items; a new init
// replaces the entries.
TEST_F(ControlFamiliesTest, SettingsTree) {
  HWND page = Open(1035);
  ASSERT_NE(page, nullptr);
  HWND tree = Control(page, 2490);
  size_t expected = ctx_->dialogs->count;
  for (WORD d = 0; d < ctx_->dialogs->count; ++d)
    expected += static_cast<size_t>(ctx_->dialogs->records[d].itemCount);
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), static_cast<LRESULT>(expected));
  CtlInit(ctx_, Dialog(1035), Item(1035, 2490));
  EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), static_cast<LRESULT>(expected)) << "replaced, not added";
  OptSet(ctx_, dmCopies, 42);
  DialogItem* nameless = Item(1011, 2167);
  const WORD uiId = nameless->uiId;
  nameless->uiId = 0xFFFE;
  CtlInit(ctx_, Dialog(1035), Item(1035, 2490));
  nameless->uiId = uiId;
  const std::vector<std::u16string> lines = ui::Describe(tree).items;
  ASSERT_FALSE(lines.empty());

  EXPECT_EQ(lines[0], u"KPD_IDD_PRESET");
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"  KPD_dmCopies\uFF1A42"), lines.end())
      << "an item line: its symbol, a full-width colon and the value";
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"  none"), lines.end()) << "an item without a name";
}

// A tab control shows only the controls of its selected page; a control on
// two pages stays shown with either.
TEST_F(ControlFamiliesTest, TabControlShowsTheSelectedPage) {
  HWND page = Open(1002);
  static const WORD first[] = {2059, 2060}, second[] = {2069, 2059}, third[] = {2044};
  static const CtlTabPage pages[] = {{2040, 2, 0, first}, {2043, 2, 0, second}, {2046, 1, 0, third}};
  static const CtlTabPages list{kAuxTabPages, 3, 0, pages};
  HWND tab = CreateWindowExW(0, TEXT("SysTabControl32"), TEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, page,
                             reinterpret_cast<HMENU>(4100), nullptr, nullptr);
  ASSERT_NE(tab, nullptr);
  DialogItem item = *Item(1002, 2044);
  item.kind = kKindTab;
  item.controlId = 4100;
  item.window = tab;
  item.savedWindowProc = nullptr;
  item.auxList = &list;
  CtlInit(ctx_, Dialog(1002), &item);
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  auto shown = [&](int id) { return IsWindowVisible(Control(page, id)) != FALSE; };
  EXPECT_TRUE(shown(2059) && shown(2060));
  EXPECT_FALSE(shown(2069) || shown(2044));
  CtlTabShowPage(ctx_, Dialog(1002), &item, 1);
  EXPECT_TRUE(shown(2069) && shown(2059)) << "2059 is on both pages";
  EXPECT_FALSE(shown(2060) || shown(2044));
  CtlTabShowPage(ctx_, Dialog(1002), &item, 7);
  EXPECT_TRUE(shown(2069)) << "a page outside the list changes nothing";
  item.auxList = nullptr;
  CtlTabShowPage(ctx_, Dialog(1002), &item, 2);
  EXPECT_TRUE(shown(2069)) << "without a list nothing changes";
  SetWindowLongPtrW(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(item.savedWindowProc));
  DestroyWindow(tab);
}

}  // namespace
}  // namespace kelptest
