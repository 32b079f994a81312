// The lengths of the sample printer's pages and dialogs name their unit: a
// field of a length in the display unit shows "mm" or "inch" once, in its
// own text or beside it.
#include <gtest/gtest.h>

#include <string>

#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "tests/support/wide_text.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_kinds.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

using LengthFieldsTest = SheetPageTest;

bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The Layout page's shifts and binding margins, the margin dialog's and the
// custom-size list's lengths, in millimetres and in inches.
TEST_F(LengthFieldsTest, EveryLengthShowsItsUnitOnce) {
  for (const UINT64 unit : {0u, 1u}) {  // kdmDspUnit: millimetres, inches
    SCOPED_TRACE(unit ? "inches" : "millimetres");
    OptSetRaw(ctx_, kdmDspUnit, unit);
    OptSetRaw(ctx_, wdmDspUnit, unit);
    WCHAR name[16] = {};
    UiResLoadLibraryString(ctx_, 153, name, 16, TRUE);
    const std::u16string unitName = U16(name);
    ASSERT_EQ(unitName, unit ? u"inch" : u"mm");
    int lengths = 0;
    for (const WORD dialogId : {1003, 1024, 1017}) {
      HWND dialog = Open(dialogId);
      ASSERT_NE(dialog, nullptr);
      const DialogDesc* d = Dialog(dialogId);
      for (SHORT i = 0; i < d->itemCount; ++i) {
        const DialogItem& item = d->items[i];
        HWND field = Control(dialog, item.controlId);
        if (item.kind != 63 || !(item.flags & kItemFlagDisplayUnit) || !field || !IsWindowVisible(field))
          continue;
        ++lengths;
        SCOPED_TRACE(std::to_string(dialogId) + " field " + std::to_string(item.controlId));
        const ui::WindowState f = ui::Describe(field);
        int shown = EndsWith(f.text, unitName) ? 1 : 0;
        // A text beside the field in its row (a spin may stand between).
        for (HWND other : ui::Children(dialog)) {
          const ui::WindowState s = ui::Describe(other);
          if (s.class_name != u"Static" || !s.visible || s.text != unitName) continue;
          const bool sameRow = s.rect.top < f.rect.bottom && s.rect.bottom > f.rect.top;
          if (sameRow && s.rect.left >= f.rect.right - 2 && s.rect.left - f.rect.right < 40) ++shown;
        }
        EXPECT_EQ(shown, 1) << ::testing::PrintToString(f.text);
      }
      DestroyWindow(dialog);
    }
    EXPECT_GE(lengths, 10);
  }
}

}  // namespace
}  // namespace kelptest
