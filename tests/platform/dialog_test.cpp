// Dialogs built from DLGTEMPLATE and DLGTEMPLATEEX, the dialog procedure's
// results, modal dialogs driven by a user script, keyboard navigation and
// damaged templates; message boxes and help requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;
using kelptest::DialogTemplateBuilder;

// Ordinals by which a dialog template names the predefined window classes instead of spelling out
// a class name.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kCombo = 0x85;

// Builds the same dialog as a DLGTEMPLATE or, with ex set, as a DLGTEMPLATEEX. The order of the
// Add calls is the tab order: the edit 101 is the first tab stop, then check box, combo, OK and
// Cancel. Positions and sizes are in dialog units. The tests rely on the ids, that order and the
// dialog having no WS_VISIBLE.
DialogTemplateBuilder Form(bool ex) {
  DialogTemplateBuilder b(ex, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 200, 100, u"Form");
  b.Add(100, kStatic, u"", SS_LEFT | WS_VISIBLE, 7, 7, 60, 8, u"&Name:")
      .Add(101, kEdit, u"", WS_BORDER | WS_TABSTOP | WS_VISIBLE | ES_AUTOHSCROLL, 70, 5, 100, 12)
      .Add(102, kButton, u"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 7, 24, 80, 10, u"&Duplex")
      .Add(103, kCombo, u"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE | WS_VSCROLL, 7, 40, 100, 60)
      .Add(IDOK, kButton, u"", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 90, 80, 50, 14, u"OK")
      .Add(IDCANCEL, kButton, u"", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 145, 80, 50, 14, u"Cancel");
  return b;
}

// Shared by a test and FormProc: the test passes its address as the creation parameter and reads
// the fields afterwards. The dialog keeps the bare pointer, so the object has to outlive it.
struct FormData {
  LPARAM init_param = 0;
  // The control that WM_INITDIALOG named as the one about to get the focus.
  HWND init_focus = nullptr;
  std::u16string name;
  UINT duplex = 0;
  // Starts at -1 so that a dialog which stored nothing cannot be taken for one with the first
  // entry, 0, selected.
  int paper = -1;
  int commands = 0;
};

// Keeps its state behind DWLP_USER, so several dialogs can use it at once. WM_INITDIALOG stores
// the pointer and fills the combo; OK and Cancel copy the controls into FormData and end the
// dialog. FALSE leaves a message to the dialog manager.
INT_PTR CALLBACK FormProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<FormData*>(GetWindowLongPtrW(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      // Stored before anything else, as the commands that arrive later find their FormData only
      // through it.
      SetWindowLongPtrW(h, DWLP_USER, lp);
      d = reinterpret_cast<FormData*>(lp);
      d->init_param = lp;
      d->init_focus = reinterpret_cast<HWND>(wp);
      for (const char16_t* s : {u"A4", u"Letter", u"Legal"})
        SendDlgItemMessageW(h, 103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessageW(h, 103, CB_SETCURSEL, 0, 0);
      // TRUE leaves it to the dialog manager to set the default focus, which the tests check.
      return TRUE;
    }
    case WM_NOTIFY:
      // For this message the TRUE returned below means no more than "handled"; the sender gets the
      // value stored here.
      SetWindowLongPtrW(h, DWLP_MSGRESULT, 1234);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<INT_PTR>(GetStockObject(GRAY_BRUSH));
    case WM_COMMAND:
      ++d->commands;
      // Escape and a close by the user also arrive as IDCANCEL, so the fields are stored on each
      // of these ways out.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        WCHAR buf[64];
        // The controls are read before EndDialog, while the dialog still holds what the user
        // entered.
        GetDlgItemTextW(h, 101, buf, 64);
        d->name = buf;
        d->duplex = IsDlgButtonChecked(h, 102);
        d->paper = static_cast<int>(SendDlgItemMessageW(h, 103, CB_GETCURSEL, 0, 0));
        // The button's id becomes the result of the DialogBox call that runs the dialog.
        EndDialog(h, LOWORD(wp));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The parameter picks the template format, so each TEST_P runs once for DLGTEMPLATE and once for
// DLGTEMPLATEEX.
class DialogTest : public kelptest::UiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DialogTest, AModelessDialogIsBuiltFromItsTemplate) {
  DialogTemplateBuilder t = Form(GetParam());
  FormData data;
  // WM_INITDIALOG is handled inside this call, so data is already filled when it returns.
  HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, FormProc, reinterpret_cast<LPARAM>(&data));
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(data.init_param, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(data.init_focus, GetDlgItem(dlg, 101)) << "WM_INITDIALOG names the first tab stop";
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
  EXPECT_FALSE(IsWindowVisible(dlg)) << "the template has no WS_VISIBLE";

  ui::WindowState edit = ui::Describe(GetDlgItem(dlg, 101));
  EXPECT_EQ(edit.class_name, u"Edit");
  EXPECT_TRUE(edit.exstyle & WS_EX_CLIENTEDGE) << "a bordered edit gets the sunken edge";
  ui::WindowState label = ui::Describe(GetDlgItem(dlg, 100));
  EXPECT_EQ(label.text, u"&Name:");
  // Dialog units of the 8-point font: 6 x 12 pixels per 4 x 8 units, rounded.
  RECT r{7, 7, 67, 15};
  // The rectangle is the label's place in the template: 7, 7 and 60 by 8 units. Across, 7 * 6 / 4
  // = 10.5 becomes 11 and 67 * 6 / 4 = 100.5 becomes 101; down, 7 * 12 / 8 = 10.5 becomes 11 and
  // 15 * 12 / 8 = 22.5 becomes 23.
  MapDialogRect(dlg, &r);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.right, 101);
  EXPECT_EQ(r.top, 11);
  EXPECT_EQ(r.bottom, 23);
  // Describe gives screen coordinates while MapDialogRect gives client ones, so the corner is
  // converted before they are compared.
  POINT origin{label.rect.left, label.rect.top};
  ScreenToClient(dlg, &origin);
  EXPECT_EQ(origin.x, r.left);
  EXPECT_EQ(origin.y, r.top);
  EXPECT_EQ(label.rect.right - label.rect.left, r.right - r.left);

  ui::WindowState combo = ui::Describe(GetDlgItem(dlg, 103));
  EXPECT_EQ(combo.items, (std::vector<std::u16string>{u"A4", u"Letter", u"Legal"}));
  EXPECT_EQ(combo.selection, 0);
  // The low word is the id of the default button, taken from BS_DEFPUSHBUTTON in the template; the
  // high word says that there is one.
  EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));

  // The dialog procedure's answer: DWLP_MSGRESULT for most messages, the
  // returned value itself for the WM_CTLCOLOR* family.
  NMHDR nm{GetDlgItem(dlg, 101), 101, 0};
  EXPECT_EQ(SendMessageW(dlg, WM_NOTIFY, 101, reinterpret_cast<LPARAM>(&nm)), 1234);
  EXPECT_EQ(SendMessageW(dlg, WM_CTLCOLORSTATIC, 0, 0),
            reinterpret_cast<LRESULT>(GetStockObject(GRAY_BRUSH)));
  DestroyWindow(dlg);
}

TEST_P(DialogTest, AModalDialogRunsTheUserScriptAndReturnsItsResult) {
  DialogTemplateBuilder t = Form(GetParam());
  HWND owner = CreateWindowExW(0, u"Static", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  bool owner_disabled_meanwhile = false;
  // Set before the dialog starts, because DialogBoxIndirectParamW does not return until the dialog
  // has ended. The steps run inside its message loop.
  ui::SetScript({
      [&] {
        // Has to be noted from inside a step: by the time the call returns the owner is enabled
        // again.
        owner_disabled_meanwhile = !IsWindowEnabled(owner);
        // The control is looked up when the step runs, not when the script is written, since the
        // dialog does not exist at that point.
        ui::TypeInto(ui::Control(101), u"Report");
      },
      [] { ui::Click(ui::Control(102)); },
      [] { ui::Pick(ui::Control(103), 2); },
      [] { ui::Click(ui::Control(IDOK)); },
  });
  FormData data;
  INT_PTR r = DialogBoxIndirectParamW(nullptr, t.Get(), owner, FormProc, reinterpret_cast<LPARAM>(&data));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(data.name, u"Report");
  EXPECT_EQ(data.duplex, static_cast<UINT>(BST_CHECKED));
  // The third entry, "Legal", and not the first, which WM_INITDIALOG had selected.
  EXPECT_EQ(data.paper, 2);
  EXPECT_TRUE(owner_disabled_meanwhile);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  // The last step pressed OK and so ended the dialog; the user never ran out of steps while it was
  // open.
  EXPECT_FALSE(ui::ScriptRanDry());
  DestroyWindow(owner);
}

TEST_P(DialogTest, KeysOfTheDialogManagerAndAUserWhoGivesUp) {
  DialogTemplateBuilder t = Form(GetParam());
  // The keys pressed one per step, the result the dialog must return, and whether the script must
  // run out before the dialog has ended.
  struct Case {
    std::vector<UINT> keys;
    INT_PTR result;
    bool dry;
  };
  // Tab from the edit to the check box, space ticks it, Enter presses the
  // default button; Escape cancels; no script at all closes as cancelled.
  for (const Case& c : {Case{{VK_TAB, VK_SPACE, VK_RETURN}, IDOK, false}, Case{{VK_ESCAPE}, IDCANCEL, false},
                        Case{{}, IDCANCEL, true}}) {
    // The three dialogs share one fixture, so what the case before left behind, such as a script
    // that ran dry, is cleared by hand.
    ui::Reset();
    std::vector<ui::Step> steps;
    // k is captured by value: the steps run after this loop has ended, when a reference to its
    // variable would dangle.
    for (UINT k : c.keys) steps.push_back([k] { ui::Key(k); });
    ui::SetScript(steps);
    FormData data;
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, FormProc, reinterpret_cast<LPARAM>(&data)),
              c.result);
    EXPECT_EQ(ui::ScriptRanDry(), c.dry);
    // Among the cases, the one that ends with OK is the one that ticked the check box on its way.
    if (c.result == IDOK) {
      EXPECT_EQ(data.duplex, static_cast<UINT>(BST_CHECKED));
    }
  }
}

// The generated name makes a failure show which template format it belongs to.
INSTANTIATE_TEST_SUITE_P(Templates, DialogTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DlgTemplateEx" : "DlgTemplate"; });

class DialogManagerTest : public kelptest::UiTest {};

// Accepts WM_INITDIALOG and leaves the rest unhandled. It never calls EndDialog, so neither OK nor
// Cancel closes the dialog. The font tests use it where the procedure does not matter.
INT_PTR CALLBACK Stubborn(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(DialogManagerTest, ADialogThatWillNotCloseIsEndedWhenTheUserGivesUp) {
  DialogTemplateBuilder t(false, WS_POPUP | WS_CAPTION, 100, 50, u"Stubborn");
  t.Add(IDOK, kButton, u"", BS_DEFPUSHBUTTON | WS_VISIBLE, 10, 10, 50, 14, u"OK");
  // There is no script, so the user gives up at once. The procedure ignores the cancel, and the
  // call must still return IDCANCEL instead of waiting for ever.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Get(), nullptr, Stubborn, 0), IDCANCEL);
  EXPECT_TRUE(ui::ScriptRanDry());
}

// The default focus: the first tab stop as WM_INITDIALOG left the controls
// (a tab stop it hid or disabled is passed over, a static never gets it), an
// edit's text selected before it gets the focus (so that what it tells its
// parent on EN_SETFOCUS may change the selection), a text of several lines
// scrolled to the caret at its end; no tab stop left: no control.
struct FirstFocus {
  // What the procedure does to the controls during WM_INITDIALOG: hide the combo 101, disable the
  // edit 103.
  bool hide_list = false, disable_text = false;
  DWORD selection_on_focus = 0;  // EM_GETSEL as EN_SETFOCUS came
};

// One FirstFocus carries the orders in and the observation out. The controls are changed before
// WM_INITDIALOG returns TRUE, since the dialog manager chooses the focus after that return.
INT_PTR CALLBACK FirstFocusProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<FirstFocus*>(GetWindowLongPtrW(h, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(h, DWLP_USER, lp);
    d = reinterpret_cast<FirstFocus*>(lp);
    // Thirty lines are more than the edit shows at once, so scrolling to the caret gives a
    // position that differs from 0.
    std::u16string lines = u"line 1";
    for (int i = 2; i <= 30; ++i) {
      const std::string digits = std::to_string(i);
      lines += u"\r\nline " + std::u16string(digits.begin(), digits.end());
    }
    SetDlgItemTextW(h, 103, lines.c_str());
    if (d->hide_list) ShowWindow(GetDlgItem(h, 101), SW_HIDE);
    if (d->disable_text) EnableWindow(GetDlgItem(h, 103), FALSE);
    return TRUE;
  }
  // EN_SETFOCUS is the moment to look: what is selected now was selected before the focus came.
  // With null pointers EM_GETSEL returns the start in the low word and the end in the high word.
  if (msg == WM_COMMAND && LOWORD(wp) == 103 && HIWORD(wp) == EN_SETFOCUS)
    d->selection_on_focus = static_cast<DWORD>(SendDlgItemMessageW(h, 103, EM_GETSEL, 0, 0));
  return FALSE;
}

// The template holds a combo, a static and an edit of several lines, so passing over the combo
// must also pass over the static to reach the edit.
TEST_F(DialogManagerTest, TheFirstFocusIsTheFirstTabStopAsInitLeftThemWithAnEditsTextSelected) {
  DialogTemplateBuilder t(false, WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 120, u"Summary");
  t.Add(101, kCombo, u"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 7, 7, 100, 60)
      .Add(102, kStatic, u"", SS_RIGHT | WS_VISIBLE, 7, 24, 100, 8, u"Darker")
      .Add(103, kEdit, u"", ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7,
           36, 180, 50);
  struct Case {
    const char* name;
    FirstFocus given;
    int focused;  // the control id that has the focus, 0: none of them
  };
  const Case cases[] = {
      {"the first tab stop", {}, 101},
      {"the first tab stop hidden by WM_INITDIALOG", {true, false}, 103},
      {"no tab stop left", {true, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the procedure writes into it and the table is const.
    FirstFocus d = c.given;
    HWND dlg =
        CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, FirstFocusProc, reinterpret_cast<LPARAM>(&d));
    ASSERT_NE(dlg, nullptr);
    HWND focus = GetFocus();
    // The focus may be nowhere or on the dialog itself; both count as 0, and a control id is asked
    // for just when a child has the focus.
    EXPECT_EQ(focus && IsChild(dlg, focus) ? GetDlgCtrlID(focus) : 0, c.focused);
    EXPECT_NE(focus, GetDlgItem(dlg, 102)) << "a static never gets the focus";
    HWND text = GetDlgItem(dlg, 103);
    const int length = GetWindowTextLengthW(text);
    // Start values that fit neither branch: if EM_GETSEL wrote nothing, both the check for 0 and
    // the check for an empty selection would fail.
    DWORD from = 1, to = 0;
    SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
    if (c.focused == 103) {
      EXPECT_EQ(from, 0u);
      EXPECT_EQ(to, static_cast<DWORD>(length)) << "the whole text selected";
      // The text is 259 characters long: nine lines of 6, twenty-one of 7 and 29 line breaks of 2.
      // That fits the high word, so the packed result can be compared whole.
      EXPECT_EQ(d.selection_on_focus, MAKELONG(0, length)) << "selected before it got the focus";
      EXPECT_EQ(si.nPos, si.nMax - static_cast<int>(si.nPage) + 1)
          << "scrolled to the caret on the last line";
      // Painted with the focus, the selection shows in the highlight colour.
      ui::Pump();
      const std::vector<ui::GdiRecord> drawn = ui::Drawing(text);
      EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const ui::GdiRecord& r) {
        return r.op == "FillRect" && r.brush == GetSysColor(COLOR_HIGHLIGHT);
      }));
      // A selection taken back with the caret at the start shows the first line.
      SendMessageW(text, EM_SETSEL, 0, 0);
      ASSERT_TRUE(GetScrollInfo(text, SB_VERT, &si));
      EXPECT_EQ(si.nPos, 0);
    } else {
      // An edit that did not get the focus keeps its caret at the start, so it is neither selected
      // nor scrolled.
      EXPECT_EQ(to, from) << "nothing selected";
      EXPECT_EQ(si.nPos, 0);
    }
    // The dialog holds a pointer to d, which ends with this round of the loop.
    DestroyWindow(dlg);
  }
}

// The dialog fonts of the two resource libraries measure as a real Win32
// (Wine) measures them: "MS Shell Dlg" 8 pt in the English face's advances,
// "MS UI Gothic" 9 pt with half an em for a Latin character and the whole em
// for a full-width one. The figures are Wine's, measured in dialogs of the
// same templates.
TEST_F(DialogManagerTest, TheDialogFontsMeasureAsARealWin32Does) {
  // One dialog font with the pixels that 4 by 8 dialog units must map to, and the expected pixel
  // width of some texts.
  struct Case {
    const char16_t* face;
    WORD points;
    LONG base_x, base_y;
    std::vector<std::pair<std::u16string, LONG>> widths;
  };
  // The average width of these 52 letters gives the horizontal base unit: 334 / 52 is about 6.4
  // and 312 / 52 is 6, so both fonts come to 6.
  const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const Case cases[] = {
      {u"MS Shell Dlg",
       8,
       6,
       12,
       {{alphabet, 334}, {u"Paper size:", 55}, {u"0123456789 mm", 81}, {u"Angle (\u00B0):", 45}}},
      {u"MS UI Gothic",
       9,
       6,
       13,
       {{alphabet, 312},
        {u"Paper size:", 66},
        {u"\u30E6\u30FC\u30B6\u30FC\u5B9A\u7FA9\u30B5\u30A4\u30BA...", 126},
        {u"0123456789 mm", 78},
        {u"\u89D2\u5EA6 (\u00B0)\uFF1A", 66}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    DialogTemplateBuilder t(true, WS_POPUP, 100, 50, u"Font", c.face, c.points);
    HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Stubborn, 0);
    ASSERT_NE(dlg, nullptr);
    // The horizontal unit is a quarter and the vertical an eighth of the font's base unit, so 4 by
    // 8 gives back the base units themselves.
    RECT units{0, 0, 4, 8};
    MapDialogRect(dlg, &units);
    EXPECT_EQ(units.right, c.base_x);
    EXPECT_EQ(units.bottom, c.base_y);
    HDC dc = GetDC(dlg);
    // A fresh device context holds a default font, so the dialog's own has to be selected before
    // anything is measured.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    EXPECT_EQ(tm.tmHeight, c.base_y);
    for (size_t i = 0; i < c.widths.size(); ++i) {
      const auto& [text, width] = c.widths[i];
      SIZE size{};
      // In the 9-point Gothic a Latin character is 6 pixels and a full-width one 12: nine
      // full-width characters and three dots make 108 + 18 = 126. The degree sign counts as
      // full-width, which brings the last text to 66.
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      EXPECT_EQ(size.cx, width) << "text " << i;
    }
    ReleaseDC(dlg, dc);
    DestroyWindow(dlg);
  }
}

// A Japanese radio button 90 units wide is two pixels too narrow for a
// caption of ten full-width characters beside its box, as under a real
// Win32; 91 units hold it.
TEST_F(DialogManagerTest, AJapaneseCaptionIsCutWhereARealWin32CutsIt) {
  const std::u16string caption = u"\u30E6\u30FC\u30B6\u30FC\u8A2D\u5B9A\u306E\u6298\u308A\uFF1A";
  DialogTemplateBuilder t(true, WS_POPUP, 120, 40, u"Fold", u"MS UI Gothic", 9);
  // Both buttons have the same caption and differ by one unit of width: 90 * 6 / 4 = 135 pixels
  // and 91 * 6 / 4 = 136.5, rounded to 137.
  t.Add(200, kButton, u"", BS_AUTORADIOBUTTON | WS_VISIBLE, 7, 7, 90, 10, caption)
      .Add(201, kButton, u"", BS_AUTORADIOBUTTON | WS_VISIBLE, 7, 20, 91, 10, caption);
  HWND dlg = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, Stubborn, 0);
  ASSERT_NE(dlg, nullptr);
  HWND narrow = GetDlgItem(dlg, 200), wide = GetDlgItem(dlg, 201);
  HDC dc = GetDC(narrow);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(narrow, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  ReleaseDC(narrow, dc);
  // Ten characters of 12 pixels make 120, and with these 17 the caption needs 137.
  const LONG need = size.cx + 17;  // the box and the gap after it
  RECT r{};
  GetClientRect(narrow, &r);
  EXPECT_EQ(need, 137);
  EXPECT_EQ(r.right, 135) << "90 units are two pixels short";
  GetClientRect(wide, &r);
  EXPECT_EQ(r.right, 137);
  DestroyWindow(dlg);
}

// Each damage is tried on both formats. A refusal means no window and ERROR_INVALID_DATA; the
// undamaged bytes are read at the end of each round.
TEST_F(DialogManagerTest, DamagedTemplatesAreRefused) {
  for (bool ex : {false, true}) {
    const std::vector<BYTE> bytes = Form(ex).Bytes();
    // keep is the number of bytes left from the front. poke is a word written at poke_at, and an
    // offset of 0 means that nothing is overwritten.
    struct Case {
      const char* what;
      size_t keep;
      size_t poke_at;
      WORD poke;
    };
    // Twelve bytes end inside either header, of 18 or 26 bytes. The item count is at offset 8 in
    // DLGTEMPLATE and 16 in DLGTEMPLATEEX; setting it to 40 announces far more than the six items
    // that follow.
    for (const Case& c : {Case{"cut inside the header", 12, 0, 0}, Case{"cut inside the title", 24, 0, 0},
                          Case{"cut inside an item", bytes.size() - 10, 0, 0},
                          Case{"more items than there are", bytes.size(), ex ? 16u : 8u, 40},
                          Case{"a text without its end", bytes.size() - 2, 0, 0}}) {
      SCOPED_TRACE(std::string(c.what) + (ex ? " (ex)" : ""));
      std::vector<BYTE> damaged(bytes.begin(), bytes.begin() + static_cast<long>(c.keep));
      if (c.poke_at) std::memcpy(damaged.data() + c.poke_at, &c.poke, 2);
      FormData data;
      // Cleared so that the error read below comes from this call and not from the case before.
      SetLastError(0);
      EXPECT_EQ(
          ui::CreateDialogFromResourceBytes(damaged, nullptr, FormProc, reinterpret_cast<LPARAM>(&data)),
          nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    }
    // Shows that the refusals come from the damage: the same bytes, uncut, must give a dialog.
    FormData data;
    HWND ok = ui::CreateDialogFromResourceBytes(bytes, nullptr, FormProc, reinterpret_cast<LPARAM>(&data));
    EXPECT_NE(ok, nullptr) << "the whole template is read";
    DestroyWindow(ok);
  }
}

TEST_F(DialogManagerTest, MessageBoxesAreAnsweredByTheScriptOrTheirDefaultButton) {
  // The answers go to the boxes in order. IDNO suits the first; IDRETRY meets a box with OK and
  // Cancel, whose second button is the default, so that box returns IDCANCEL. The third box has
  // nothing but OK.
  ui::AnswerMessageBoxes({IDNO, IDRETRY});
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace it?", u"Printer", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Not a button of this box", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL)
      << "an answer the box does not offer is not taken; the default button answers";
  EXPECT_EQ(MessageBoxW(nullptr, u"Plain", u"Printer", MB_OK), IDOK);
  auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"Replace it?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
  EXPECT_EQ(boxes[1].caption, u"Error") << "a box without a caption is titled Error";
  EXPECT_TRUE(boxes[0].mutexes_held.empty());

  // TRUE makes this thread the owner at once, so the mutex is held while the box below is shown
  // and let go straight after.
  HANDLE m = CreateMutexW(nullptr, TRUE, u"Global\\KelpUiTestMutex");
  MessageBoxW(nullptr, u"while held", u"x", MB_OK);
  ReleaseMutex(m);
  CloseHandle(m);
  // Fetched again, because the earlier copy was taken before this box and ends with the third.
  boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.back().mutexes_held.size(), 1u) << "the record tells which named mutexes the caller held";
  EXPECT_EQ(boxes.back().mutexes_held[0], u"Global\\KelpUiTestMutex");

  // Pairs of a control id and its help id, ended by a pair of zeros. The record below holds the
  // first pair without the end mark.
  DWORD pairs[] = {2001, 20101, 0, 0};
  WinHelpW(nullptr, u"C:\\help\\kelp.hlp", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs));
  auto help = ui::HelpCalls();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].ids, (std::vector<DWORD>{2001, 20101}));
}

TEST_F(DialogManagerTest, FormatMessageGivesTheSystemTextOfAnErrorCode) {
  LPWSTR text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that the
  // call fills, hence the cast. The caller frees the text with LocalFree. The result counts the
  // characters without the null, 19 here with the line break.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      ERROR_ACCESS_DENIED, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text, n), u"Access is denied.\r\n");
  LocalFree(text);
  WCHAR buf[8];
  // Code 5 is ERROR_ACCESS_DENIED again. Its 19 characters and the null do not fit 8, so the call
  // returns 0 rather than a shortened text.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0, buf, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Also returns 0, but for a code that has no system text, so a caller has to read the last error
  // to tell the two failures apart.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x2FFFFF, 0, buf, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

}  // namespace
