// The default paper of a new printer follows the machine's locale (Letter
// under a US locale, A4 under a British one), and every paper field of its
// device modes names that one paper: the code, the length and width and the
// form name, in the default the spooler keeps, in what DocumentPropertiesW
// gives and after that device mode is merged back in; so do the trays loaded
// with the standard paper.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

struct Paper {
  short code, length, width;  // tenths of a millimetre
  std::u16string form;
};

Paper PaperOf(const DEVMODEW& d) {
  return {d.dmPaperSize, d.dmPaperLength, d.dmPaperWidth, std::u16string(d.dmFormName)};
}

std::string Shown(const Paper& p) {
  return std::to_string(p.code) + " (" + std::to_string(p.width) + " x " + std::to_string(p.length) +
         ") form \"" + std::string(p.form.begin(), p.form.end()) + "\"";
}

constexpr short kLegal = 5;  // DMPAPER_LEGAL

using DefaultPaperTest = UiInstallTest;

TEST_F(DefaultPaperTest, EveryPaperFieldNamesTheLocalesPaper) {
  struct Case {
    const char* locale;
    LCID lcid;
    Paper paper;
  };
  const Case cases[] = {
      {"en-US", 0x0409, {1, 2794, 2159, u"Letter"}},
      {"en-GB", 0x0809, {9, 2970, 2100, u"A4"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    kelp::sandbox::SetUserLocale(c.lcid);
    const std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
    HANDLE h = Add(name);
    ASSERT_NE(h, nullptr);
    const std::string expected = Shown(c.paper);
    // The default the spooler got from the driver.
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
    const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Shown(PaperOf(*stored)), expected) << "the printer's default device mode";
    // An application's device mode, and the same merged back in.
    Devmode document = Document(name);
    ASSERT_EQ(document.size(), 1236u);
    EXPECT_EQ(Shown(PaperOf(*Dm(document))), expected) << "DocumentPropertiesW";
    LONG result = 0;
    Devmode merged = Document(name, &document, &result);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(merged.size(), 1236u);
    EXPECT_EQ(Shown(PaperOf(*Dm(merged))), expected) << "merged";
    // A paper chosen by its code brings its own extents and form.
    Dm(document)->dmFields = DM_PAPERSIZE;
    Dm(document)->dmPaperSize = kLegal;
    Devmode legal = Document(name, &document, &result);
    ASSERT_EQ(legal.size(), 1236u);
    EXPECT_EQ(Shown(PaperOf(*Dm(legal))), Shown(Paper{kLegal, 3556, 2159, u"Legal"}));
    // The printer's trays the description loads with A4 hold the locale's
    // paper too (the printer sheet shows them); the large tray keeps its A3.
    DriverContext* ctx = Build(h);
    ASSERT_NE(ctx, nullptr);
    for (WORD tray : {opt::kdmTray1Paper, opt::kdmTray2Paper, opt::kdmTray4Paper, opt::kdmTray26PaperLCT1,
                      opt::kdmTray28PaperManual})
      EXPECT_EQ(OptGetRaw(ctx, tray), static_cast<UINT64>(c.paper.code)) << "tray key " << tray;
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmTray3Paper), 8u) << "the large tray keeps its A3";
  }
}

}  // namespace
}  // namespace kelptest
