// The common property-sheet service's stand-in, loaded by name as a printer
// driver's user-interface library loads it, with a sheet callback that adds
// pages and a parent callback (as the spooler's) that adds the driver's.
#include <gtest/gtest.h>

#include "tests/support/ui_test.h"

namespace {

namespace ui = kelp::sandbox::ui;
using kelptest::DialogTemplateBuilder;

// What one callback saw, together with the settings that steer it. destroy_ok starts at -1 so that
// a missing DESTROY call differs from one that reported FALSE.
struct Calls {
  std::vector<int> reasons;
  LPARAM destroy_ok = -1;
  LONG init_answer = 1;
  int pages_added = 0;
  std::vector<LRESULT> results_from_child;
  std::vector<DialogTemplateBuilder> templates;
};
// The callbacks are plain functions and the tests pass 0 as their parameter, so they reach their
// records through these pointers, which SetUp aims at the fixture's members.
Calls* g_driver = nullptr;
Calls* g_spooler = nullptr;

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for other
// messages leaves them to its default handling.
INT_PTR CALLBACK Page(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// Plays a printer driver's sheet callback.
LONG CALLBACK DriverSheet(PPROPSHEETUI_INFO info, LPARAM lp) {
  Calls& c = *g_driver;
  // Recorded before the switch, so an INIT that is then refused still appears in the list.
  c.reasons.push_back(info->Reason);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      if (c.init_answer <= 0) return c.init_answer;
      info->UserData = 0x1234;
      for (auto& t : c.templates) {
        PROPSHEETPAGEW psp{};
        psp.dwSize = PROPSHEETPAGEW_V3_SIZE;
        // PSP_DLGINDIRECT makes pResource point at a template in memory instead of naming a
        // resource. The templates live in Calls, which outlasts the sheet.
        psp.dwFlags = PSP_DLGINDIRECT | PSP_HASHELP;
        psp.pResource = t.Get();
        psp.pfnDlgProc = Page;
        HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
        // A page that was added belongs to the sheet. A refused one still belongs to this
        // callback, which must destroy it.
        if (info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                  reinterpret_cast<LPARAM>(page), 0))
          ++c.pages_added;
        else
          DestroyPropertySheetPage(page);
      }
      return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* h = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lp);
      // PSUIHDRF_PROPTITLE is why the window is expected to read "KELP Sample Properties" although
      // the title given here is shorter.
      h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      h->pTitle = const_cast<LPWSTR>(u"KELP Sample");
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      EXPECT_EQ(info->UserData, 0x1234u) << "the user data lives from INIT to DESTROY";
      // For DESTROY, lp tells whether the sheet was closed with OK.
      c.destroy_ok = lp;
      info->Result = lp ? CPSUI_OK : CPSUI_CANCEL;
      // Sends the result up to the parent callback, if there is one. Nothing is sent on Cancel, so
      // the spooler's callback then records no result.
      if (lp) info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
      return 1;
  }
  return 1;
}

// Plays the spooler: its callback adds the driver's.
LONG CALLBACK SpoolerSheet(PPROPSHEETUI_INFO info, LPARAM lp) {
  Calls& c = *g_spooler;
  c.reasons.push_back(info->Reason);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      // A positive answer means the driver's callback was accepted; zero or less becomes -1, which
      // fails this INIT too.
      return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                   reinterpret_cast<LPARAM>(DriverSheet), 0)
                 ? 1
                 : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lp)->pTitle = const_cast<LPWSTR>(u"Printing Preferences");
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT:
      c.results_from_child.push_back(reinterpret_cast<PSETRESULT_INFO>(lp)->Result);
      // Passes the child's result on as the spooler's own. This is the only place where this
      // callback sets Result.
      info->Result = reinterpret_cast<PSETRESULT_INFO>(lp)->Result;
      return 1;
  }
  return 1;
}

class CommonSheetTest : public kelptest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The service has to be installed before LoadLibraryA below can find it by name.
    InstallCompstui();
    g_driver = &driver_;
    g_spooler = &spooler_;
    for (const char16_t* title : {u"Basic", u"Finishing"}) {
      driver_.templates.emplace_back(false, WS_CHILD | DS_CONTROL, 200, 120, title);
      driver_.templates.back().Add(300, 0x80, u"", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 10, 10, 90, 12,
                                   u"Duplex");
    }
    module_ = LoadLibraryA("compstui.dll");
    ASSERT_NE(module_, nullptr);
    run_ = GetProcAddressAs<PFNCOMMONPROPERTYSHEETUIW>(module_, "CommonPropertySheetUIW");
    ASSERT_NE(run_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(module_);
    UiTest::TearDown();
  }
  HMODULE module_ = nullptr;
  PFNCOMMONPROPERTYSHEETUIW run_ = nullptr;
  Calls driver_, spooler_;
};

TEST_F(CommonSheetTest, TheDriversPagesAreShownAndTheOutcomeReported) {
  std::u16string title;
  std::vector<std::u16string> tabs;
  bool apply_hidden = false;
  // The steps run while run_ is showing the sheet, so the first one copies what it sees into
  // locals that are checked after the sheet has closed.
  ui::SetScript({
      [&] {
        HWND sheet = ui::ActiveWindow();
        title = ui::Describe(sheet).text;
        tabs = ui::Describe(ui::Control(0x3020)).items;
        apply_hidden = ui::Control(0x3021) == nullptr;
      },
      [] { ui::SelectTab(ui::Control(0x3020), 1); },
      [] { ui::Click(ui::Control(300)); },
      [] { ui::Click(ui::Control(IDOK)); },
  });
  // 77 is not a result the service is expected to give, so a changed value proves that the word
  // was written.
  DWORD result = 77;
  EXPECT_EQ(run_(nullptr, DriverSheet, 0, &result), CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK)) << "the callback's result word";
  EXPECT_EQ(title, u"KELP Sample Properties");
  EXPECT_EQ(tabs, (std::vector<std::u16string>{u"Basic", u"Finishing"}));
  EXPECT_TRUE(apply_hidden) << "the header asked for no Apply button";
  EXPECT_EQ(driver_.reasons,
            (std::vector<int>{PROPSHEETUI_REASON_BEFORE_INIT, PROPSHEETUI_REASON_INIT,
                              PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_DESTROY}));
  EXPECT_EQ(driver_.destroy_ok, TRUE);
}

TEST_F(CommonSheetTest, TheSpoolersCallbackHoldsTheDriversAndHearsItsResult) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    driver_.reasons.clear();
    // Assigning a fresh record keeps g_spooler valid, since the object stays in place.
    spooler_ = Calls{};
    ui::SetScript({[ok] { ui::Click(ui::Control(ok ? IDOK : IDCANCEL)); }});
    DWORD result = 77;
    EXPECT_EQ(run_(nullptr, SpoolerSheet, 0, &result), ok ? CPSUI_OK : CPSUI_CANCEL);
    // Only the driver's reasons are cleared between rounds, so its two pages per round add up: 2,
    // then 4.
    EXPECT_EQ(driver_.pages_added, ok ? 2 : 4);
    EXPECT_EQ(std::count(driver_.reasons.begin(), driver_.reasons.end(), PROPSHEETUI_REASON_GET_INFO_HEADER),
              0)
        << "the outermost callback names the sheet";
    if (ok) {
      EXPECT_EQ(spooler_.results_from_child, (std::vector<LRESULT>{CPSUI_OK}));
      EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    } else {
      EXPECT_TRUE(spooler_.results_from_child.empty());
      // The driver sets its own Result to CPSUI_CANCEL, but without SET_RESULT it never reaches
      // the spooler's, and the word ends as 0.
      EXPECT_EQ(result, 0u);
    }
  }
}

TEST_F(CommonSheetTest, FailuresOfTheCallbackAndOfTheService) {
  driver_.init_answer = -1;
  DWORD result = 77;
  EXPECT_EQ(run_(nullptr, DriverSheet, 0, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(result, 77u) << "nothing is reported when the sheet never started";
  EXPECT_EQ(driver_.reasons.back(), PROPSHEETUI_REASON_INIT)
      << "no DESTROY for a callback that failed its INIT";

  // The reset brings back a positive INIT answer and drops the two templates from SetUp, leaving
  // one page to offer.
  driver_ = Calls{};
  driver_.templates.emplace_back(false, WS_CHILD, 100, 100, u"Basic");
  PutFile(u"C:\\Windows\\system32\\compstui.ini", "[Answer]\nRefuse=1\n");
  EXPECT_EQ(run_(nullptr, DriverSheet, 0, &result), ERR_CPSUI_NO_PROPSHEETPAGE);
  EXPECT_EQ(driver_.pages_added, 0);
  // INIT itself succeeded although its page was refused, so DESTROY still follows, with FALSE.
  EXPECT_EQ(driver_.destroy_ok, FALSE);

  PutFile(u"C:\\Windows\\system32\\compstui.ini", "[Answer]\nFail=-2\n");
  driver_.reasons.clear();
  EXPECT_EQ(run_(nullptr, DriverSheet, 0, &result), ERR_CPSUI_ALLOCMEM_FAILED);
  // This failure comes before the callback is called at all, even for BEFORE_INIT.
  EXPECT_TRUE(driver_.reasons.empty());
}

}  // namespace
