// The tray labels of the tray and cover pages: which tray a label shows, and
// the label the initial-settings page paints when its background is erased.
#include <string>

#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/sheets/tray_labels.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;

constexpr WORD kInitPage = 1010;

TEST(TrayLabelsTable, TrayOfALabel) {
  struct Case {
    WORD control;
    int tray;
  } const cases[] = {{2410, 0}, {2411, 28}, {2413, 2},  {2539, 25}, {2540, 27},
                     {2770, 4}, {2809, 29}, {2811, 29}, {2160, -1}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(CtlTrayOfLabel(c.control), c.tray) << c.control;
}

class TrayLabelsTest : public SheetPageTest {
 protected:
  // Whether the label's window drew its own text since its last paint.
  static bool DrewItsText(HWND label) {
    WCHAR text[256] = {};
    GetWindowTextW(label, text, 256);
    for (const ui::GdiRecord& r : ui::Drawing(label))
      if (r.op == "DrawText" && r.text == std::u16string(text)) return true;
    return false;
  }
};

// Erasing the page's background paints its first label in the table's order
// that is neither hidden nor disabled; a label that is hidden or disabled,
// and an item that is no label, are not painted.
TEST_F(TrayLabelsTest, ErasingTheInitialSettingsPagePaintsItsFirstShownLabel) {
  ASSERT_NE(Open(kInitPage), nullptr);
  DialogDesc* page = Dialog(kInitPage);
  DialogItem* tray1 = Item(kInitPage, 2410);
  DialogItem* tray2 = Item(kInitPage, 2412);
  ASSERT_NE(tray1, nullptr);
  ASSERT_NE(tray2, nullptr);
  struct Case {
    const char* what;
    WORD tray1State;
    DialogItem* painted;
  } const cases[] = {{"tray 1 shown", 0, tray1}, {"tray 1 hidden", 1, tray2}, {"tray 1 disabled", 2, tray2}};
  const WORD kept = tray1->state;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tray1->state = static_cast<WORD>((kept & ~3) | c.tray1State);
    ValidateRect(c.painted->window, nullptr);
    EXPECT_EQ(CtlPaintTrayLabelByItem(ctx_, page, nullptr, WM_ERASEBKGND), 1);
    // Painted in its own paint, after the page's background.
    EXPECT_TRUE(GetUpdateRect(c.painted->window, nullptr, FALSE));
    UpdateWindow(c.painted->window);
    EXPECT_TRUE(DrewItsText(c.painted->window));
    EXPECT_EQ(CtlPaintTrayLabelByItem(ctx_, page, tray1, WM_PAINT), c.tray1State == 0 ? 1 : 0);
  }
  tray1->state = kept;
  EXPECT_EQ(CtlPaintTrayLabelByItem(ctx_, page, Item(kInitPage, 2160), WM_PAINT), 0) << "no label";
  EXPECT_EQ(CtlPaintTrayLabelByItem(ctx_, page, nullptr, WM_PAINT), 0) << "no item, no erasing";
}

// The group box round the machine picture is drawn over the labels inside
// it, and a page's refresh comes outside any label's paint: either has each
// shown label painted in the label's own paint, which the system sends after
// what it is drawing now, never painted (and left validated) at once.
TEST_F(TrayLabelsTest, TheGroupBoxAndThePagesRefreshLeaveTheLabelsToTheirOwnPaint) {
  ASSERT_NE(Open(kInitPage), nullptr);
  DialogDesc* page = Dialog(kInitPage);
  DialogItem* box = Item(kInitPage, 2159);
  ASSERT_NE(box, nullptr);
  UpdateWindow(page->window);
  for (WORD id : {2410, 2412, 2411}) {
    SCOPED_TRACE(id);
    DialogItem* label = Item(kInitPage, id);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(IsWindowVisible(label->window));
    for (const char* what : {"the group box painted", "the group box erased", "the page refreshed"}) {
      SCOPED_TRACE(what);
      ValidateRect(label->window, nullptr);
      const std::string w = what;
      if (w == "the group box painted")
        SendMessageW(box->window, WM_PAINT, 0, 0);
      else if (w == "the group box erased")
        SendMessageW(box->window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(box->window)), 0);
      else
        CtlRefresh(ctx_, page, label);
      EXPECT_TRUE(GetUpdateRect(label->window, nullptr, FALSE));
      UpdateWindow(label->window);
      EXPECT_TRUE(DrewItsText(label->window));
      EXPECT_FALSE(GetUpdateRect(label->window, nullptr, FALSE));
    }
  }
}

}  // namespace
}  // namespace kelptest
