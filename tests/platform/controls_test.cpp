// The standard and common controls as a user works them: what they hold
// afterwards and what they told their parent.
#include <gtest/gtest.h>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;
using kelptest::CountOf;
using kelptest::ReceivedLog;

// SendMessageW returns once the window procedure has handled the message, so a test can check the
// effect on the next line without pumping.
LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageW(h, msg, wp, lp); }

// Gives each test a fresh parent window of a class that records what it receives. The tests check
// a control from two sides: its own state through ui::Describe or a query message, and the
// parent's log through Commands and Scrolls.
class ControlsTest : public kelptest::UiTest {
 protected:
  // The base fixture is set up first. A failed ASSERT here ends SetUp, and gtest then skips the
  // test body, so no test runs without the recording class.
  void SetUp() override {
    UiTest::SetUp();
    ReceivedLog().clear();
    ASSERT_NE(kelptest::RegisterRecordingClass(u"KelpControlParent"), 0);
    parent_ = CreateWindowExW(0, u"KelpControlParent", u"parent", WS_POPUP | WS_VISIBLE, 50, 50, 600, 400,
                              nullptr, nullptr, nullptr, nullptr);
    ui::Pump();
    // Creating and showing the parent sends it messages of its own. They are pumped and dropped
    // here so that the counts in the tests start from nothing.
    ReceivedLog().clear();
  }
  // Creates a visible child of parent_ at client coordinates. Creation order matters to callers:
  // it sets the order of siblings, which decides radio groups and which window an up-down control
  // takes as its buddy.
  HWND Make(const char16_t* cls, DWORD style, int id, int x, int y, int w, int h,
            const char16_t* text = u"") {
    // For a child window the menu argument carries the control id. The int is widened to pointer
    // size before the cast to HMENU.
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  // The notification codes of WM_COMMAND the parent got from control `id`.
  std::vector<int> Commands(int id) {
    // The low word of wParam is the control id and the high word the notification code. Codes come
    // back in order of arrival and add up since the log was last cleared, so two clicks on control
    // 10 give {BN_CLICKED, BN_CLICKED}.
    std::vector<int> out;
    for (auto& r : ReceivedLog())
      if (r.hwnd == parent_ && r.msg == WM_COMMAND && LOWORD(r.wp) == id) out.push_back(HIWORD(r.wp));
    return out;
  }
  // The scroll codes the parent got with WM_VSCROLL or WM_HSCROLL, in order. The sender is not
  // filtered: a test with several scrolling controls must clear the log before it works the one it
  // means, or look at lParam itself.
  std::vector<int> Scrolls(UINT msg) {
    std::vector<int> out;
    for (auto& r : ReceivedLog())
      if (r.hwnd == parent_ && r.msg == msg) out.push_back(LOWORD(r.wp));
    return out;
  }
  // Parent of the controls Make creates and the window whose log entries Commands and Scrolls pick
  // out.
  HWND parent_ = nullptr;
};

TEST_F(ControlsTest, ButtonsCheckThemselvesAndTellTheirParent) {
  HWND check = Make(u"Button", BS_AUTOCHECKBOX, 10, 10, 10, 100, 20, u"&Collate");
  HWND r1 = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 11, 10, 40, 100, 20, u"Portrait");
  HWND r2 = Make(u"Button", BS_AUTORADIOBUTTON, 12, 10, 60, 100, 20, u"Landscape");
  // WS_GROUP starts a new group, so the group opened by r1 holds r1 and r2 and ends before this
  // button. Another control created in between would join that group.
  HWND other = Make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 13, 10, 80, 100, 20, u"Other group");
  HWND push = Make(u"Button", BS_PUSHBUTTON | WS_DISABLED, 14, 10, 110, 100, 20, u"Disabled");
  // Checked by message rather than by a click, so this button has a state to lose if the clicks on
  // r1 and r2 reached past their group.
  Send(other, BM_SETCHECK, BST_CHECKED, 0);
  ui::Click(check);
  EXPECT_EQ(ui::Describe(check).check, BST_CHECKED);
  ui::Click(check);
  EXPECT_EQ(ui::Describe(check).check, BST_UNCHECKED);
  // The whole list can be compared because a button without BS_NOTIFY does not report focus
  // changes; each click adds a single code.
  EXPECT_EQ(Commands(10), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
  ui::Click(r1);
  ui::Click(r2);
  EXPECT_EQ(ui::Describe(r1).check, BST_UNCHECKED) << "the group holds one checked radio button";
  EXPECT_EQ(ui::Describe(r2).check, BST_CHECKED);
  EXPECT_EQ(ui::Describe(other).check, BST_CHECKED) << "another group is not touched";
  // The focus must stay on r2 here, since the focus check and the space bar below depend on it.
  ui::Click(push);
  EXPECT_TRUE(Commands(14).empty()) << "a disabled button is not pressed";
  EXPECT_EQ(GetFocus(), r2) << "a click gives the button the focus";
  // Key names no window, so the press goes to the focus. The click on r2 gave the first BN_CLICKED
  // and this gives the second.
  ui::Key(VK_SPACE);
  EXPECT_EQ(Commands(12).size(), 2u) << "the space bar presses the focused button";
}

TEST_F(ControlsTest, EditFieldsTypeWithinTheirLimitAndStyle) {
  HWND edit = Make(u"Edit", WS_BORDER | ES_AUTOHSCROLL, 20, 10, 10, 120, 20);
  HWND number = Make(u"Edit", WS_BORDER | ES_NUMBER, 21, 10, 40, 120, 20);
  HWND secret = Make(u"Edit", WS_BORDER | ES_PASSWORD, 22, 10, 70, 120, 20);
  // With a limit of 5, the seven characters typed next split into five accepted ones, each giving
  // EN_UPDATE and EN_CHANGE, and two refused ones, each giving EN_MAXTEXT.
  Send(edit, EM_LIMITTEXT, 5, 0);
  ui::TypeInto(edit, u"abcdefg");
  EXPECT_EQ(ui::Describe(edit).text, u"abcde");
  // The list may also hold focus codes, so single codes are counted instead of comparing the whole
  // list. It is taken before the backspace, which would add another change.
  auto codes = Commands(20);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 5);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_UPDATE), 5);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 2);
  // Type works on the focused window, which is still the edit from TypeInto. The backspace removes
  // "e" and leaves four characters for the paste below.
  ui::Type(std::u16string(1, u'\b'));
  EXPECT_EQ(ui::Describe(edit).text, u"abcd");
  DWORD a = 0, b = 0;
  // The selection runs from position 1 up to but not including 3, so it covers "bc" of "abcd".
  Send(edit, EM_SETSEL, 1, 3);
  Send(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 3u);
  ui::SetClipboardText(u"XYZW");
  // Taking out "bc" leaves "ad", two characters of five, so there is room for three: "XYZ" goes in
  // between and "W" is dropped.
  Send(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(ui::Describe(edit).text, u"aXYZd") << "the paste replaces the selection, cut at the limit";

  // Taken as a base value because the refused characters and the shortened paste above may have
  // beeped already.
  int beeps = ui::Beeps();
  ui::TypeInto(number, u"12a3");
  EXPECT_EQ(ui::Describe(number).text, u"123");
  EXPECT_EQ(ui::Beeps(), beeps + 1) << "a refused character beeps";
  // Typing also moves the focus to this field, which the last check of the test needs.
  ui::TypeInto(secret, u"pw");
  EXPECT_EQ(ui::Describe(secret).password_char, u"*");
  // Typing and pasting had marked the field as modified; setting the text from the program clears
  // that mark again.
  SetWindowTextW(edit, u"set");
  EXPECT_EQ(Send(edit, EM_GETMODIFY, 0, 0), 0) << "WM_SETTEXT is no user's change";
  // The focus moves from the password field to this one, so the last code from control 22 is the
  // loss of its focus.
  ui::Click(number);
  EXPECT_EQ(Commands(22).back(), EN_KILLFOCUS);
}

TEST_F(ControlsTest, ADropDownListOpensAndTheUserPicksAnEntry) {
  // The height of 120 given to a combo box is that of the field with its list dropped, not of the
  // closed control. Both are checked below.
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 30, 10, 10, 150, 120);
  for (const char16_t* s : {u"Tray 1", u"Tray 2", u"Bypass"})
    Send(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  Send(combo, CB_SETITEMDATA, 2, 0x105);
  // Control messages sent by the program give no notifications. The list is therefore still empty
  // when the user's pick starts, and the sequence below can be compared whole.
  EXPECT_TRUE(Commands(30).empty()) << "filling the list tells nothing";
  RECT r = ui::Describe(combo).rect;
  EXPECT_LT(r.bottom - r.top, 120) << "the closed combo is one line high";
  RECT dropped{};
  Send(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(dropped.bottom - dropped.top, 120);
  // The pick runs through the whole gesture: the combo takes the focus, opens, changes its
  // selection, confirms it and closes. The parent must see the five codes in that order.
  ui::Pick(combo, 2);
  EXPECT_EQ(Send(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Send(combo, CB_GETITEMDATA, 2, 0), 0x105);
  EXPECT_EQ(Commands(30),
            (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_FALSE(ui::Describe(combo).dropped);
  WCHAR text[16];
  // The result is the length without the terminating null, 6 for "Bypass"; the buffer has to hold
  // one character more.
  EXPECT_EQ(Send(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text)), 6);
  EXPECT_EQ(std::u16string(text), u"Bypass");
  // The pick left the focus on the combo, so the key reaches it and steps from entry 2 to entry 1.
  ui::Key(VK_UP);
  EXPECT_EQ(Send(combo, CB_GETCURSEL, 0, 0), 1) << "the arrow keys step through a closed list";
  // Index 7 is beyond the three entries. The call fails and also clears the selection, so the next
  // query gives CB_ERR and not the former 1.
  EXPECT_EQ(Send(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(Send(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ControlsTest, OwnerDrawnListsAreMeasuredAndDrawnByTheParent) {
  HWND combo = Make(u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL, 31, 10, 10, 150, 120);
  // The parent is asked for the sizes while the combo is being created, so the messages are
  // already in the log. Clearing it after Make would lose them.
  int measured = 0;
  for (auto& r : ReceivedLog())
    if (r.msg == WM_MEASUREITEM) ++measured;
  EXPECT_EQ(measured, 2) << "the selection field and the list entries";
  // Without CBS_HASSTRINGS an owner-drawn combo keeps the value itself as the entry's data; 0x51
  // is not taken as a pointer to text.
  Send(combo, CB_ADDSTRING, 0, 0x51);
  Send(combo, CB_SETCURSEL, 0, 0);
  // Cleared after the setup so that the count covers the painting forced next. The list is closed,
  // so its entry is not drawn and one WM_DRAWITEM is left.
  ReceivedLog().clear();
  UpdateWindow(combo);
  ui::Pump();
  EXPECT_EQ(CountOf(WM_DRAWITEM, parent_), 1) << "the selection field";

  // LBS_SORT places each string as it is added, so indices below are those of the sorted list:
  // Black 0, Cyan 1, Magenta 2, whatever the order of the calls.
  HWND list = Make(u"ListBox", LBS_NOTIFY | LBS_SORT, 32, 200, 10, 150, 100);
  for (const char16_t* s : {u"Cyan", u"Black", u"Magenta"})
    Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(ui::Describe(list).items, (std::vector<std::u16string>{u"Black", u"Cyan", u"Magenta"}));
  ui::Pick(list, 1);
  EXPECT_EQ(Send(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Commands(32).back(), LBN_SELCHANGE);
  // A start index of -1 searches from the first entry. The comparison takes the whole string but
  // ignores case, so "magenta" finds "Magenta" at 2.
  EXPECT_EQ(Send(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"magenta")), 2);
}

TEST_F(ControlsTest, AScrollBarRepeatsWhileHeldAndEndsTheScroll) {
  // At 17 by 120 pixels, the point (8, 115) used below lies in the lower arrow, halfway across the
  // bar.
  HWND bar = Make(u"ScrollBar", SBS_VERT, 40, 10, 10, 17, 120);
  // The range is 0 to 50 and the asked position 80, so the bar takes 50, which the message
  // returns.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 50, 0, 80, 0};
  EXPECT_EQ(Send(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si)), 50)
      << "the position is kept in range";
  // Press the lower arrow, hold it 450 ms, let go.
  ui::SetScript(
      {[&] { ui::MouseDown(bar, 8, 115); }, [] { ui::Wait(450); }, [&] { ui::MouseUp(bar, 8, 115); }});
  // The script's steps run while messages are fetched. StepsLeft is tested before each
  // GetMessageW, so the loop does not wait for another message once the script is used up.
  MSG m;
  while (ui::StepsLeft() && GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  // Handles what the last step left in the queue, so that the final scroll code is in the log
  // before it is read.
  ui::Pump();
  auto v = Scrolls(WM_VSCROLL);
  ASSERT_GE(v.size(), 3u);
  // Holding for 450 ms passes the delay of 400 ms once: the press gives one SB_LINEDOWN, the delay
  // a second, and the release adds SB_ENDSCROLL, which makes the three codes required above.
  EXPECT_EQ(std::count(v.begin(), v.end(), SB_LINEDOWN), 2) << "at once, and after the 400 ms delay";
  EXPECT_EQ(v.back(), SB_ENDSCROLL);
  // A scroll bar control puts its own handle into lParam, by which a parent tells several bars
  // apart; a window's built-in bar sends null there.
  for (auto& r : ReceivedLog()) {
    if (r.msg == WM_VSCROLL) {
      EXPECT_EQ(reinterpret_cast<HWND>(r.lp), bar);
    }
  }
  EXPECT_EQ(Send(bar, SBM_GETPOS, 0, 0), 50) << "a scroll bar control leaves its position to the parent";

  ReceivedLog().clear();
  // SB_CTL says that the handle is the scroll bar control itself and not a window that owns a bar.
  // The log was cleared first, as the earlier scroll would count otherwise.
  EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
  ui::Click(bar);
  EXPECT_TRUE(Scrolls(WM_VSCROLL).empty()) << "disabled arrows do nothing";
}

// A horizontal scroll bar looks like one: its track in the scroll-bar
// colour, an arrow drawn on each of its buttons (grey while the arrow is
// disabled), the thumb between them.
TEST_F(ControlsTest, AScrollBarDrawsItsTrackAndArrows) {
  HWND bar = Make(u"ScrollBar", SBS_HORZ, 41, 10, 10, 200, 17);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 100, 0, 30, 0};
  Send(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  // The left arrow is greyed and the right one stays enabled, so both glyph colours appear in one
  // drawing and can be compared by side.
  Send(bar, SBM_ENABLE_ARROWS, ESB_DISABLE_LTUP, 0);
  ui::Pump();
  // Splits the 200 pixels into buttons and track. With an arrow of 17 pixels, the left button
  // covers 0 to 17 and the right one 183 to 200.
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  bool track = false;
  std::vector<COLORREF> ink[2];  // the glyphs on the left and right buttons
  for (const ui::GdiRecord& r : ui::Drawing(bar)) {
    if (r.op != "FillRect") continue;
    // The fill has to reach both buttons without a gap. With arrows of 17 pixels it starts at 17
    // or before and ends at 183 or after.
    if (r.brush == GetSysColor(COLOR_SCROLLBAR) && r.rect.left <= arrow && r.rect.right >= 200 - arrow)
      track = true;
    if (r.brush != GetSysColor(COLOR_BTNTEXT) && r.brush != GetSysColor(COLOR_GRAYTEXT)) continue;
    // A glyph rectangle counts for a button when it lies wholly inside it; one that reaches into
    // the track counts for neither side.
    if (r.rect.right <= arrow) ink[0].push_back(r.brush);
    if (r.rect.left >= 200 - arrow) ink[1].push_back(r.brush);
  }
  EXPECT_TRUE(track) << "the track in the scroll-bar colour";
  // front() needs an element, so a glyph that was not drawn must end the test here.
  ASSERT_FALSE(ink[0].empty());
  ASSERT_FALSE(ink[1].empty());
  EXPECT_EQ(ink[0].front(), GetSysColor(COLOR_GRAYTEXT)) << "the disabled left arrow";
  EXPECT_EQ(ink[1].front(), GetSysColor(COLOR_BTNTEXT));
}

// A text of several lines with WS_VSCROLL has its vertical scroll bar,
// greyed while every line fits; working it scrolls the text by lines and
// tells the parent. A text without WS_VSCROLL has none.
// Labels and fields place their text as their style aligns it: at the left,
// centred, or ending at the right of the box (inside a field's margin).
TEST_F(ControlsTest, LabelsAndFieldsPlaceTheirTextAsTheirStyleAligns) {
  // Each class is tried with its three alignments; where tells which edge or centre of the client
  // area the drawn text is held against.
  const struct {
    const char16_t* cls;
    DWORD style;
    int where;  // -1 left, 0 centred, 1 right
  } cases[] = {{u"Static", SS_LEFT, -1}, {u"Static", SS_CENTER, 0}, {u"Static", SS_RIGHT, 1},
               {u"Edit", ES_LEFT, -1},   {u"Edit", ES_CENTER, 0},   {u"Edit", ES_RIGHT, 1}};
  int id = 60;
  for (const auto& c : cases) {
    // Traced before id++ in the Make call, so the trace shows the control id of the failing case:
    // 60 is the left-aligned Static, 65 the right-aligned Edit.
    SCOPED_TRACE(id);
    HWND w = Make(c.cls, c.style, id++, 10, 10, 120, 20, u"Darker");
    UpdateWindow(w);
    RECT client{};
    GetClientRect(w, &client);
    // Stays empty if no DrawText of the caption was recorded, and the ASSERT_GT below then ends
    // the test.
    RECT text{};
    for (const ui::GdiRecord& r : ui::Drawing(w))
      if (r.op == "DrawText" && r.text == u"Darker") text = r.rect;
    ASSERT_GT(text.right, text.left);
    // Comparing with a u16string compares the characters; two const char16_t pointers would be
    // compared as addresses.
    const LONG margin = c.cls == std::u16string(u"Edit") ? 2 : 0;
    if (c.where < 0) {
      EXPECT_EQ(text.left, client.left + margin);
    }
    if (c.where == 0) {
      // Halving whole pixels can lose half a pixel on either side, hence the tolerance of 1: a
      // text from 39 to 80 has its centre at 59, the box of 120 at 60.
      EXPECT_NEAR((text.left + text.right) / 2, (client.left + client.right) / 2, 1);
    }
    if (c.where > 0) {
      EXPECT_EQ(text.right, client.right - margin);
    }
    DestroyWindow(w);
  }
}

// A list box with WS_VSCROLL: its scroll bar while the entries run past its
// box (none while they fit), the entries as wide as the room left of it, and
// a selection by key scrolls its entry whole into the box (an entry cut at
// the bottom too), as does one made by the program.
TEST_F(ControlsTest, AListLongerThanItsBoxScrollsWithItsBarAndToItsSelection) {
  // Created with height 0, as the height that cuts the eighth entry depends on the row height,
  // which the list has to be asked for first.
  HWND list = Make(u"ListBox", LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER, 41,
                   10, 10, 150, 0);
  const auto row = static_cast<int>(Send(list, LB_GETITEMHEIGHT, 0, 0));
  ASSERT_GT(row, 0);
  // Seven entries and half of the eighth fit.
  SetWindowPos(list, nullptr, 0, 0, 150, 7 * row + row / 2 + 4, SWP_NOMOVE | SWP_NOZORDER);
  RECT client{};
  GetClientRect(list, &client);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  // The bar is a child window of the list. A bar that does not exist and one that is hidden both
  // count as not shown, so the test does not depend on which way the list chooses.
  auto bar_shown = [&] {
    const std::vector<HWND> inside = ui::Children(list);
    return inside.size() == 1 && ui::Describe(inside[0]).visible;
  };
  for (const char16_t* s : {u"one", u"two", u"three"})
    Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_FALSE(bar_shown()) << "every entry fits";
  for (const char16_t* s : {u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten"})
    Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  ASSERT_TRUE(bar_shown());
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  // nMax is the index of the last of the ten entries. The half-visible eighth is left out of the
  // page, so the last scroll position is 9 - 7 + 1 = 3.
  EXPECT_EQ(si.nMax, 9);
  EXPECT_EQ(si.nPage, 7u) << "the entries shown whole";
  RECT item{};
  Send(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  // The bar lies inside the client area, so the client width still includes it and the entries
  // have to be kept clear of it.
  EXPECT_EQ(item.right, client.right - GetSystemMetrics(SM_CXVSCROLL)) << "the entries end left of the bar";

  // Entry 6 is the last one shown whole with entry 0 on top, so this does not scroll. The key then
  // moves to entry 7, which is cut, and one line of scrolling shows 1 to 7.
  Send(list, LB_SETCURSEL, 6, 0);
  SetFocus(list);
  ui::Key(VK_DOWN);
  ASSERT_EQ(Send(list, LB_GETCURSEL, 0, 0), 7);
  EXPECT_EQ(Send(list, LB_GETTOPINDEX, 0, 0), 1) << "the eighth entry scrolled whole into the box";
  Send(list, LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&item));
  EXPECT_LE(item.bottom, client.bottom);
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 1);
  ui::Key(VK_END);
  EXPECT_EQ(Send(list, LB_GETTOPINDEX, 0, 0), 3) << "the last entry at the bottom";
  // A selection made by the program must scroll as well, here from top index 3 back to 0.
  Send(list, LB_SETCURSEL, 0, 0);
  EXPECT_EQ(Send(list, LB_GETTOPINDEX, 0, 0), 0);

  // The bar scrolls the entries a line at a time, never past the last.
  HWND bar = ui::Children(list)[0];
  const ui::WindowState b = ui::Describe(bar);
  // Three pixels above the bar's end lies in its lower arrow. Ten clicks are more than the three
  // lines there are to scroll, so the top index must stop at 3.
  for (int i = 0; i < 10; ++i) ui::ClickAt(bar, 8, b.rect.bottom - b.rect.top - 3);
  EXPECT_EQ(Send(list, LB_GETTOPINDEX, 0, 0), 3);
  Send(list, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(bar_shown());
}

TEST_F(ControlsTest, ATextOfSeveralLinesScrollsWithItsBar) {
  HWND text = Make(u"Edit", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 23, 10, 10, 200, 60);
  // The same field without WS_VSCROLL: it has no bar window inside it, and asking for its scroll
  // state fails.
  HWND plain = Make(u"Edit", WS_BORDER | ES_MULTILINE | ES_READONLY, 24, 10, 80, 200, 60);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(plain, SB_VERT, &si));
  EXPECT_TRUE(ui::Children(plain).empty());
  const std::vector<HWND> inside = ui::Children(text);
  ASSERT_EQ(inside.size(), 1u);
  HWND bar = inside[0];
  const ui::WindowState b = ui::Describe(bar);
  EXPECT_EQ(b.class_name, u"ScrollBar");
  EXPECT_TRUE(b.visible) << "shown also while the text fits";
  RECT r{};
  GetClientRect(text, &r);
  EXPECT_EQ(b.rect.right, ui::Describe(text).rect.right - 1) << "along the right edge, inside the border";
  EXPECT_EQ(b.rect.bottom - b.rect.top, r.bottom);

  // Lines are counted from 0, so two lines give nMax 1. The click on the arrow that follows must
  // change nothing.
  SetWindowTextW(text, u"one\r\ntwo");
  ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 1);
  ui::ClickAt(bar, 8, b.rect.bottom - b.rect.top - 3);
  ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 0) << "greyed: every line fits";

  // std::to_string gives chars; building the u16string from its iterators widens them one by one,
  // which is right for digits.
  auto line = [](int n) {
    const std::string digits = std::to_string(n);
    return u"line " + std::u16string(digits.begin(), digits.end());
  };
  std::u16string lines = line(1);
  for (int i = 2; i <= 30; ++i) lines += u"\r\n" + line(i);
  SetWindowTextW(text, lines.c_str());
  ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 29);
  EXPECT_EQ(si.nPos, 0);
  // Depends on the height of a line, so the checks below are written in terms of page. The bounds
  // make sure that there is more than one line to page by and text left to scroll.
  const auto page = static_cast<int>(si.nPage);  // the lines the box shows
  ASSERT_GT(page, 1);
  ASSERT_LT(page, 20);
  ReceivedLog().clear();
  ui::ClickAt(bar, 8, b.rect.bottom - b.rect.top - 3);  // the lower arrow
  ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 1);
  EXPECT_EQ(Commands(23), (std::vector<int>{EN_VSCROLL}));
  // Going up by the arrow's height and three pixels more lands in the track just above the lower
  // arrow. A click there moves a whole page, from 1 to 1 + page.
  ui::ClickAt(bar, 8,
              b.rect.bottom - b.rect.top - GetSystemMetrics(SM_CYVSCROLL) - 3);  // the track below the thumb
  ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 1 + page);
  ui::Pump();
  std::u16string drawn;
  for (const ui::GdiRecord& d : ui::Drawing(text))
    if (d.op == "DrawText") drawn = d.text;
  EXPECT_EQ(drawn.substr(0, drawn.find_first_of(u"\r\n")), line(2 + page))
      << "the text from the first line shown";
  // Forty clicks exceed the thirty lines, so the position must stop at its end: 26 for a page of
  // 4.
  for (int i = 0; i < 40; ++i) ui::ClickAt(bar, 8, b.rect.bottom - b.rect.top - 3);
  ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 30 - page) << "the last line at the bottom at most";
  // The field is still scrolled to its end here, so position 0 shows that the new text reset it.
  SetWindowTextW(text, u"new");
  ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
  EXPECT_EQ(si.nPos, 0) << "a new text is shown from its first line";
}

TEST_F(ControlsTest, TrackbarUpDownTabAndTreeView) {
  HWND track = Make(TRACKBAR_CLASSW, 0, 50, 10, 10, 200, 30);
  Send(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 200));
  Send(track, TBM_SETPOS, TRUE, 100);
  SetFocus(track);
  // One press moves by a line of 1, from 100 to 101, and the key's release ends the tracking,
  // which gives the second code.
  ui::Key(VK_RIGHT);
  EXPECT_EQ(Send(track, TBM_GETPOS, 0, 0), 101);
  EXPECT_EQ(Scrolls(WM_HSCROLL), (std::vector<int>{TB_LINEDOWN, TB_ENDTRACK}));

  // Must be created directly before the up-down control: UDS_AUTOBUDDY takes the window just
  // before it among the siblings as its buddy.
  HWND buddy = Make(u"Edit", WS_BORDER, 51, 10, 50, 60, 20);
  HWND spin = Make(UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 52, 0, 0, 16, 20);
  Send(spin, UDM_SETRANGE32, 1, 3);
  // UDS_SETBUDDYINT makes the control write its position into the buddy, so the edit shows "3"
  // though nothing was typed.
  Send(spin, UDM_SETPOS32, 0, 3);
  EXPECT_EQ(ui::Describe(buddy).text, u"3");
  ReceivedLog().clear();
  // The control is 20 pixels high, so y = 15 is in its lower half, which counts down: 3 becomes 2,
  // in the position and in the buddy's text.
  ui::ClickAt(spin, 8, 15);
  EXPECT_EQ(Send(spin, UDM_GETPOS32, 0, 0), 2);
  EXPECT_EQ(ui::Describe(buddy).text, u"2");
  EXPECT_EQ(Scrolls(WM_VSCROLL), (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}));

  HWND tab = Make(WC_TABCONTROLW, 0, 53, 10, 100, 300, 100);
  for (int i = 0; i < 3; ++i) {
    std::u16string t = u"Page " + std::u16string(1, static_cast<char16_t>(u'1' + i));
    TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, t.data(), 0, 0, i * 10};
    Send(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  ReceivedLog().clear();
  // TCN_SELCHANGING comes before the change so that a parent may refuse it, and TCN_SELCHANGE
  // after it; the order is part of the check.
  ui::SelectTab(tab, 2);
  EXPECT_EQ(Send(tab, TCM_GETCURSEL, 0, 0), 2);
  std::vector<UINT> codes;
  for (auto& r : ReceivedLog())
    if (r.msg == WM_NOTIFY) codes.push_back(r.code);
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

  HWND tree = Make(WC_TREEVIEWW, TVS_HASLINES, 54, 320, 10, 200, 200);
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  // pszText points to writable characters, so the texts are named strings that outlive the sends
  // and not literals.
  std::u16string root_text = u"Basic", child_text = u"Paper: 1";
  ins.item.pszText = root_text.data();
  auto root = reinterpret_cast<HTREEITEM>(Send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  // The same structure is used again for the child. The handle of the first insert becomes its
  // parent, so the order of the two inserts cannot be swapped.
  ins.hParent = root;
  ins.item.pszText = child_text.data();
  ins.item.lParam = 7;
  auto child = reinterpret_cast<HTREEITEM>(Send(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  EXPECT_EQ(
      reinterpret_cast<HTREEITEM>(Send(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root))),
      child);
  // Describe lists the tree row by row, with two spaces in front of a child. The selection is an
  // index into those rows, so the child is 1.
  EXPECT_EQ(ui::Describe(tree).items, (std::vector<std::u16string>{u"Basic", u"  Paper: 1"}));
  Send(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));
  EXPECT_EQ(ui::Describe(tree).selection, 1);
  // TVI_ROOT stands for the whole tree, so the child goes together with its parent.
  Send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EXPECT_EQ(Send(tree, TVM_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlsTest, AToolTipShowsAfterTheUserRestsOnTheTool) {
  HWND button = Make(u"Button", BS_PUSHBUTTON, 60, 10, 10, 100, 30, u"Tool");
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, parent_, nullptr,
                             nullptr, nullptr);
  std::u16string text = u"Prints both sides";
  // TTF_IDISHWND makes the id field the tool's window handle, and TTF_SUBCLASS lets the tip watch
  // that window's mouse messages, so the test need not relay them.
  TTTOOLINFOW ti{sizeof ti, TTF_IDISHWND | TTF_SUBCLASS, parent_, reinterpret_cast<UINT_PTR>(button)};
  ti.lpszText = text.data();
  EXPECT_TRUE(Send(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  ui::Hover(button);
  // Checked before and after the wait, so that a tip shown at once fails as well as one that does
  // not come.
  EXPECT_FALSE(IsWindowVisible(tip));
  ui::Wait(500);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(ui::Describe(tip).text, text);
  ui::Click(button);
  EXPECT_FALSE(IsWindowVisible(tip)) << "a click takes the tip away";
}

}  // namespace
