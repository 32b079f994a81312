// Numbers typed into the sample printer's numeric fields as a user types
// them, several digits at a time, then the field left with the Tab key: the
// field takes as many characters as the longest number of its range, the
// option keeps a number inside its range (one typed outside it is pulled to
// the nearest end), and the field shows what is stored.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/user_units.h"
#include "tests/ui64/module_pages_fixture.h"
#include "ui64/modules/module_dialogs.h"

namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;
using kelptest::ModulePagesTest;

using TypedNumbersTest = ModulePagesTest;

constexpr UINT64 kMm = 0, kInch = 1;  // kdmDspUnit

TEST_F(TypedNumbersTest, StoredInsideTheRangeAndShownAsStored) {
  struct Case {
    WORD dialog;
    int field;
    WORD option;
    UINT64 unit;
    const char16_t* typed;
    LONG stored;  // lengths: in the display unit (0.1 mm, 0.01 inch)
    const char16_t* shown;
  };
  const Case cases[] = {
      // Copies and zoom on the basic page.
      {1002, 2059, dmCopies, kInch, u"25", 25, u"25"},
      {1002, 2059, dmCopies, kInch, u"0", 1, u"1"},
      {1002, 2049, kdmScaleH, kInch, u"150", 150, u"150"},
      {1002, 2049, kdmScaleH, kInch, u"10", 25, u"25"},
      {1002, 2049, kdmScaleH, kInch, u"5000", 400, u"400"},
      // The text stamp's angle and size.
      {1022, 2328, wdmWmAngle, kInch, u"45", 45, u"45"},
      {1022, 2328, wdmWmAngle, kInch, u"400", 359, u"359"},
      {1022, 2325, wdmWmFontPoint, kInch, u"36", 36, u"36"},
      {1022, 2325, wdmWmFontPoint, kInch, u"4", 8, u"8"},
      // Binding margins and image shifts, up to 50 mm (1.96 inches shown),
      // with the unit after the number (a number typed in range stays as
      // typed).
      {1024, 2352, kdmMarginOdd, kMm, u"10", 100, u"10"},
      {1024, 2352, kdmMarginOdd, kMm, u"99", 500, u"50.0 mm"},
      {1024, 2355, kdmMarginEven, kInch, u"1.25", 125, u"1.25"},
      {1024, 2355, kdmMarginEven, kInch, u"9", 196, u"1.96 inch"},
      {1024, 2396, kdmShiftMarginX, kInch, u"99999", 196, u"1.96 inch"},
      {1024, 2605, kdmShiftMarginY, kMm, u"12.5", 125, u"12.5"},
      // Custom sizes of the list, 90 to 305 mm wide and 148 to 600 mm long.
      // Its width and length fields show the display unit; the inch and
      // roll-paper layouts' fields of the same options lie under them.
      {1017, 2224, wdmFreeSizeWidth, kMm, u"100", 1000, u"100"},
      {1017, 2220, wdmFreeSizeLength, kMm, u"1000", 6000, u"600.0"},
      {1017, 2220, wdmFreeSizeLength, kInch, u"0.05", 583, u"5.83"},
      {1017, 2224, wdmFreeSizeWidth, kInch, u"30", 1201, u"12.01"},
      // The custom paper of the document.
      {1041, 2689, kdmPaperFreeSizeWidth, kMm, u"50", 900, u"90.0"},
      {1041, 2682, kdmPaperFreeSizeLength, kMm, u"250", 2500, u"250"},
      // The colour balance of the custom quality, -50 to 50 (a signed byte).
      {1038, 2263, kdmBrightness, kInch, u"150", 50, u"50"},
      {1038, 2263, kdmBrightness, kInch, u"-20", -20, u"-20"},
      {1038, 2272, kdmColorBalanceR, kInch, u"-99", -50, u"-50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + Text(c.typed));
    OptSetRaw(ctx_, kdmDspUnit, c.unit);
    OptSetRaw(ctx_, wdmDspUnit, c.unit);
    OptSetRaw(ctx_, kdmFuncSelectScale, 1);
    OptSetRaw(ctx_, kdmFuncSelectMargin, 1);
    OptSetRaw(ctx_, dmPaperSize, 256);
    OptSetRaw(ctx_, wdmInputFreeSizeType, 1);
    const bool length = c.dialog == 1017 || c.dialog == 1041 || c.dialog == 1024;
    const LONG expected = length ? static_cast<LONG>(OptSetInUserUnit(ctx_, 0, c.stored)) : c.stored;
    std::u16string shown;
    LONG stored = -1;
    auto look = [&](HWND field) {
      WCHAR text[64] = {};
      GetWindowTextW(field, text, 64);
      shown = reinterpret_cast<const char16_t*>(text);
      stored = static_cast<LONG>(OptGetRaw(ctx_, c.option));
    };
    if (c.dialog == 1002) {
      HWND page = Open(c.dialog);
      ASSERT_NE(page, nullptr);
      HWND field = Control(page, c.field);
      ASSERT_NE(field, nullptr);
      ui::TypeInto(field, c.typed);
      SetFocus(host_);  // the field is left
      ui::Pump();
      look(field);
      DestroyWindow(page);
    } else {
      ui::SetScript({[&] { ui::TypeInto(ui::Control(c.field), c.typed); },
                     [&] { EXPECT_EQ(GetFocus(), ui::Control(c.field)) << "the click reaches the field"; },
                     [] { ui::Key(VK_TAB); }, [&] { look(ui::Control(c.field)); },
                     [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
      UcfRunSubDialog(ctx_, c.dialog, host_);
      EXPECT_FALSE(ui::ScriptRanDry());
    }
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(Text(shown), Text(c.shown));
  }
}

// The colour balance's sliders run the range of their options.
TEST_F(TypedNumbersTest, ColourBalanceSlidersRunTheirOptionsRange) {
  std::vector<std::pair<int, int>> ranges;
  ui::SetScript({[&] {
                   for (int bar : {2264, 2267, 2270, 2273, 2275, 2277}) {
                     SCROLLINFO info{};
                     info.cbSize = sizeof(info);
                     info.fMask = SIF_RANGE;
                     GetScrollInfo(ui::Control(bar), SB_CTL, &info);
                     ranges.emplace_back(info.nMin, info.nMax);
                   }
                 },
                 [] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  UcfRunSubDialog(ctx_, 1038, host_);
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>(6, {-50, 50})));
}

}  // namespace
