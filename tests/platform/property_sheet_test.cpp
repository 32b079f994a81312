// Property sheets driven by a user: pages made when first shown, the PSN_*
// notifications with the pages' answers, Apply, OK and Cancel, and the
// page records' life.
#include <gtest/gtest.h>

#include <map>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;
using kelptest::DialogTemplateBuilder;

// Drives property sheets with scripted user steps and compares the events the pages recorded with
// the expected order. The page callbacks write to a log reached through a global pointer, and the
// page procedure answers each notification with what the test stored there beforehand.
// PropertySheetW returns only once the sheet is closed, so the script has to be set before Run,
// and the log is complete, releases included, when Run returns.
struct PageLog {
  std::vector<std::string> events;
  std::map<std::string, LRESULT> answers;  // "page:notification" -> DWLP_MSGRESULT
};
// The callbacks are plain functions with no way to reach the fixture, so they go through this
// pointer. They don't check it for null: SetUp has to set it before a page is created.
PageLog* g_log = nullptr;

// A code not listed still gives a name, so an unexpected notification appears in the log and
// breaks an exact comparison.
std::string Code(UINT code) {
  switch (code) {
    case PSN_SETACTIVE:
      return "setactive";
    case PSN_KILLACTIVE:
      return "killactive";
    case PSN_APPLY:
      return "apply";
    case PSN_RESET:
      return "reset";
    case PSN_QUERYCANCEL:
      return "querycancel";
    case PSN_HELP:
      return "help";
  }
  return "other";
}

INT_PTR CALLBACK PageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lp);
    // The page number from the page record is kept in the dialog, because later messages no longer
    // carry the record.
    SetWindowLongPtrW(h, DWLP_USER, psp->lParam);
    g_log->events.push_back(std::to_string(psp->lParam) + ":init");
    return TRUE;
  }
  std::string page = std::to_string(GetWindowLongPtrW(h, DWLP_USER));
  if (msg == WM_COMMAND && LOWORD(wp) == 200 && HIWORD(wp) == BN_CLICKED) {
    // Tells the sheet that the page has unsaved changes, which enables the Apply button.
    SendMessageW(GetParent(h), PSM_CHANGED, reinterpret_cast<WPARAM>(h), 0);
    return TRUE;
  }
  if (msg == WM_NOTIFY) {
    auto* n = reinterpret_cast<PSHNOTIFY*>(lp);
    std::string key = page + ":" + Code(n->hdr.code);
    // The suffix tells OK from Apply but goes only into the log. Answers are looked up without it,
    // so "1:apply" serves both "1:apply(ok)" and "1:apply(now)".
    g_log->events.push_back(key + (n->hdr.code == PSN_APPLY ? (n->lParam ? "(ok)" : "(now)") : ""));
    auto it = g_log->answers.find(key);
    // The sheet reads the page's answer from DWLP_MSGRESULT; returning TRUE only says that the
    // message was handled. Writing 0 when no answer is stored clears an earlier one.
    SetWindowLongPtrW(h, DWLP_MSGRESULT, it == g_log->answers.end() ? 0 : it->second);
    return TRUE;
  }
  return FALSE;
}

// The return value matters when the page is being created, where 0 would keep it from being made.
UINT CALLBACK PageCallback(HWND, UINT msg, PROPSHEETPAGEW* psp) {
  if (msg == PSPCB_RELEASE) g_log->events.push_back(std::to_string(psp->lParam) + ":release");
  return 1;
}

class PropertySheetTest : public kelptest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = &log_;
    for (int i = 0; i < 3; ++i) {
      // The widths are 180, 190 and 200 units, so the third page is the largest.
      templates_.emplace_back(false, WS_CHILD | DS_CONTROL, static_cast<short>(180 + 10 * i), 120,
                              u"Page " + std::u16string(1, static_cast<char16_t>(u'1' + i)));
      templates_.back().Add(200, 0x80, u"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 10, 10, 100, 12,
                            u"Option");
    }
  }
  // Runs a sheet of the three pages; the script acts while it is open.
  INT_PTR Run(DWORD flags, int start = 0, bool missing_second = false) {
    std::vector<HPROPSHEETPAGE> pages;
    for (int i = 0; i < 3; ++i) {
      PROPSHEETPAGEW psp{};
      psp.dwSize = PROPSHEETPAGEW_V3_SIZE;
      psp.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK | PSP_HASHELP;
      psp.pResource = templates_[static_cast<size_t>(i)].Get();
      // Without PSP_DLGINDIRECT the template is looked up as a resource, here by the number 999.
      // pszTemplate shares its storage with pResource, so this also replaces the pointer set
      // above.
      if (missing_second && i == 1) {
        psp.dwFlags &= ~static_cast<DWORD>(PSP_DLGINDIRECT);
        psp.pszTemplate = MAKEINTRESOURCEW(999);
      }
      psp.pfnDlgProc = PageProc;
      psp.pfnCallback = PageCallback;
      // Page numbers in the log start at 1, while the start index counts from 0: Run with start 1
      // opens page 2.
      psp.lParam = i + 1;
      pages.push_back(CreatePropertySheetPageW(&psp));
    }
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = flags;
    h.pszCaption = u"KELP Sample";
    h.nPages = 3;
    h.nStartPage = static_cast<UINT>(start);
    h.phpage = pages.data();
    return PropertySheetW(&h);
  }
  // The page records point at what these builders return, so they must stay unchanged until the
  // sheet has closed.
  std::vector<DialogTemplateBuilder> templates_;
  PageLog log_;
};

TEST_F(PropertySheetTest, PagesAreMadeWhenShownAndOkAppliesEveryPageMade) {
  HWND sheet = nullptr;
  std::u16string title;
  bool apply_enabled_after_change = false;
  // Tab index 2 is the third page, so the second is skipped. The window handle is kept to check
  // after Run that the sheet is gone.
  ui::SetScript({
      [&] {
        sheet = ui::ActiveWindow();
        title = ui::Describe(sheet).text;
      },
      [] { ui::SelectTab(ui::Control(0x3020), 2); },
      [] { ui::Click(ui::Control(200)); },
      [&] { apply_enabled_after_change = IsWindowEnabled(ui::Control(0x3021)); },
      [] { ui::Click(ui::Control(IDOK)); },
  });
  EXPECT_EQ(Run(PSH_PROPTITLE), 1) << "the user applied changes";
  EXPECT_EQ(title, u"KELP Sample Properties");
  EXPECT_TRUE(apply_enabled_after_change);
  // The page in front is asked to leave before any page is told to apply. Then the pages that were
  // made apply in order, and all three records are released, page 2's included.
  EXPECT_EQ(log_.events, (std::vector<std::string>{"1:init", "1:setactive", "1:killactive", "3:init",
                                                   "3:setactive", "3:killactive", "1:apply(ok)",
                                                   "3:apply(ok)", "1:release", "2:release", "3:release"}))
      << "page 2 was never shown, so it was never made nor told to apply";
  EXPECT_FALSE(IsWindow(sheet));
}

TEST_F(PropertySheetTest, ApplyNowAndCancel) {
  ui::SetScript({
      [] { ui::Click(ui::Control(200)); },
      [] { ui::Click(ui::Control(0x3021)); },
      [] { ui::Click(ui::Control(IDCANCEL)); },
  });
  EXPECT_EQ(Run(0), 1) << "changes were applied before the cancel";
  EXPECT_EQ(log_.events,
            (std::vector<std::string>{"1:init", "1:setactive", "1:killactive", "1:apply(now)",
                                      "1:querycancel", "1:reset", "1:release", "2:release", "3:release"}));
  // Both runs share one log, so it is emptied before the second.
  log_.events.clear();
  ui::SetScript({[] { ui::Click(ui::Control(IDCANCEL)); }});
  EXPECT_EQ(Run(PSH_NOAPPLYNOW, 1), 0);
  EXPECT_EQ(log_.events.front(), "2:init") << "the start page is shown first";
}

TEST_F(PropertySheetTest, APageThatRefusesKeepsTheSheetOpen) {
  // Page 1 refuses the first apply and stays in front; a page may also veto
  // leaving (PSN_KILLACTIVE) and cancelling (PSN_QUERYCANCEL).
  log_.answers["1:apply"] = PSNRET_INVALID_NOCHANGEPAGE;
  log_.answers["1:querycancel"] = TRUE;
  bool still_open = false;
  // Page 1 refuses the first OK, then the cancel, then the change of tab. Each refusal keeps the
  // sheet open for the next step, and the answers are cleared before the last OK so that it can go
  // through.
  ui::SetScript({
      [] { ui::Click(ui::Control(IDOK)); },
      [&] { still_open = ui::IsPropertySheet(ui::ActiveWindow()); },
      [] { ui::Click(ui::Control(IDCANCEL)); },
      [&] {
        g_log->answers.clear();
        g_log->answers["1:killactive"] = TRUE;
        ui::SelectTab(ui::Control(0x3020), 1);
      },
      [&] {
        EXPECT_EQ(SendMessageW(ui::Control(0x3020), TCM_GETCURSEL, 0, 0), 0) << "the veto keeps page 1";
        g_log->answers.clear();
        SendMessageW(ui::ActiveWindow(), PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
  });
  // No page reported a change in this run; the result of 1 comes from closing with OK.
  EXPECT_EQ(Run(0), 1);
  EXPECT_TRUE(still_open);
  EXPECT_FALSE(ui::ScriptRanDry());
}

TEST_F(PropertySheetTest, APageWithoutItsTemplateIsLeftOut) {
  ui::SetScript({[&] {
    EXPECT_EQ(ui::Describe(ui::Control(0x3020)).items, (std::vector<std::u16string>{u"Page 1", u"Page 3"}));
    ui::Click(ui::Control(IDCANCEL));
  }});
  // The third argument takes the template away from page 2, and 0 means nothing was applied.
  EXPECT_EQ(Run(0, 0, true), 0);
  EXPECT_EQ(log_.events.front(), "2:release") << "released as soon as its template is missing";
}

// The sheet's own buttons and its title speak Windows' display language,
// whatever the locale.
TEST_F(PropertySheetTest, ButtonsAndTitleInTheDisplayLanguage) {
  const struct {
    LANGID language;
    std::u16string title, ok, cancel, apply, help, close;
  } cases[] = {
      {0, u"KELP Sample Properties", u"OK", u"Cancel", u"&Apply", u"Help", u"Close"},
      {0x0409, u"KELP Sample Properties", u"OK", u"Cancel", u"&Apply", u"Help", u"Close"},
      {0x0411, u"KELP Sample\u306E\u30D7\u30ED\u30D1\u30C6\u30A3", u"OK", u"\u30AD\u30E3\u30F3\u30BB\u30EB",
       u"\u9069\u7528(&A)", u"\u30D8\u30EB\u30D7", u"\u9589\u3058\u308B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    kelp::sandbox::SetUiLanguage(c.language);
    std::u16string title, ok, cancel, apply, help, close, retitled;
    ui::SetScript({
        [&] {
          title = ui::Describe(ui::ActiveWindow()).text;
          ok = ui::Describe(ui::Control(IDOK)).text;
          cancel = ui::Describe(ui::Control(IDCANCEL)).text;
          apply = ui::Describe(ui::Control(0x3021)).text;
          help = ui::Describe(ui::Control(IDHELP)).text;
          // PSH_PROPTITLE in the message adds the wording for "Properties" again, so the new title
          // must equal the first one.
          SendMessageW(ui::ActiveWindow(), PSM_SETTITLEW, PSH_PROPTITLE,
                       reinterpret_cast<LPARAM>(u"KELP Sample"));
          retitled = ui::Describe(ui::ActiveWindow()).text;
          // This turns the OK button into Close, so its first text has to be read before.
          SendMessageW(ui::ActiveWindow(), PSM_CANCELTOCLOSE, 0, 0);
          close = ui::Describe(ui::Control(IDOK)).text;
        },
        [] { ui::Click(ui::Control(IDOK)); },
    });
    // The Help button read in the script needs PSH_HASHELP.
    Run(PSH_PROPTITLE | PSH_HASHELP);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(retitled, c.title);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(cancel, c.cancel);
    EXPECT_EQ(apply, c.apply);
    EXPECT_EQ(help, c.help);
    EXPECT_EQ(close, c.close);
  }
  // The last case leaves its language set, so this check depends on the order of the cases.
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0409) << "the locale stays";
}

TEST_F(PropertySheetTest, AUserWhoGivesUpCancelsTheSheet) {
  // No script is set here, so there is no step to close the sheet. Only page 1 was made, hence a
  // single reset.
  EXPECT_EQ(Run(0), 0);
  EXPECT_TRUE(ui::ScriptRanDry());
  EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "1:reset"), 1);
}

// The page area holds the largest page as its own dialog font lays it out:
// pages in the Japanese dialog font (taller base units than the sheet's own
// font) get the room their templates ask for in their font's units.
TEST_F(PropertySheetTest, ThePageAreaHoldsThePagesInTheirOwnDialogFont) {
  const struct {
    const char16_t* face;
    WORD points;
  } fonts[] = {{u"MS Shell Dlg", 8}, {u"MS UI Gothic", 9}};
  std::vector<LONG> margins;  // below the page, in each font
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.points);
    templates_.clear();
    for (int i = 0; i < 3; ++i) {
      templates_.emplace_back(false, WS_CHILD | DS_CONTROL, static_cast<short>(180 + 10 * i), 120, u"Page",
                              f.face, f.points);
      templates_.back().Add(200, 0x80, u"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 10, 10, 100, 12,
                            u"Option");
    }
    // Starts as the largest page's size in dialog units, 180 + 10 * 2 by 120; MapDialogRect then
    // overwrites it with pixels. That has to happen in the script, while the page still exists.
    RECT need{0, 0, 200, 120}, area{};
    ui::SetScript({
        [&] {
          HWND page = reinterpret_cast<HWND>(SendMessageW(ui::ActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
          MapDialogRect(page, &need);  // in the page's own font
          GetClientRect(page, &area);
        },
        [] { ui::Click(ui::Control(IDCANCEL)); },
    });
    Run(0);
    EXPECT_GE(area.right, need.right);
    EXPECT_GE(area.bottom, need.bottom);
    margins.push_back(area.bottom - need.bottom);
  }
  ASSERT_EQ(margins.size(), 2u);
  EXPECT_NEAR(margins[0], margins[1], 1) << "the same room to spare in either font";
}

}  // namespace
