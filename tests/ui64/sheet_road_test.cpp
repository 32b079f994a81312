// The road of the document sheet as a user walks it: the printing system
// shows the sample printer's document sheet (DocumentPropertiesW with
// DM_IN_PROMPT, on the common property-sheet service's stand-in), the user
// changes orientation, paper size, colour mode, copies and duplex on the
// controls that show them and presses OK: the device mode handed back
// carries each value. Cancel leaves the caller's buffer as it was; a change
// the sample's rules refuse shows its alert and leaves the old value on the
// control and in the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "platform/sandbox_ui.h"
#include "tests/support/build_paths.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/resources/ui_resources.h"

namespace kelptest {
namespace {

namespace ui = kelp::sandbox::ui;
using namespace opt;

constexpr int kTabControl = 0x3020;
constexpr int kPageBasic = 1, kPageLayout = 2;

class SheetRoadTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ui::Reset();
    kelp::sandbox::SetTickCount(100000);
    // The strings of the resource library, as the library's attach puts them in.
    UiResInstallSeams(CtxSeams());
    std::filesystem::copy_file(BinaryDir() + "/standins/compstui.so",
                               kelp::sandbox::HostPath(u"C:\\Windows\\system32") + "/compstui.dll",
                               std::filesystem::copy_options::overwrite_existing);
    Add(u"P1");
    printer_ = OpenUse(u"P1");
  }
  void TearDown() override {
    ClosePrinter(printer_);
    ui::Reset();
    UiTest::TearDown();
  }

  // The sheet shown over the printer's default device mode; the buffer the
  // caller gets back starts as `fill` bytes.
  LONG Prompt(Devmode* out, BYTE fill = 0) {
    in_ = Document(u"P1");
    *out = Devmode(in_.size(), fill);
    std::u16string n = u"P1";
    return DocumentPropertiesW(nullptr, printer_, n.data(), Dm(*out), Dm(in_),
                               DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
  }
  // A raw option of a device mode of this driver.
  UINT64 Raw(const Devmode& dm, WORD id) {
    DriverContext* ctx = Build(printer_);
    std::memcpy(ctx->settings, dm.data(), dm.size());
    return OptGetRaw(ctx, id);
  }

  static void Page(int index) {
    ui::AddStep([index] { ui::SelectTab(ui::Control(kTabControl), index); });
  }
  // Picks the combo entry whose value id is `value`.
  static void PickValue(int control, LRESULT value) {
    ui::AddStep([control, value] {
      HWND combo = ui::Control(control);
      const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
          ui::Pick(combo, static_cast<int>(i));
          return;
        }
      ADD_FAILURE() << "no entry " << value << " in combo " << control;
    });
  }
  static void Click(int control) {
    ui::AddStep([control] { ui::Click(ui::Control(control)); });
  }
  static void Type(int control, const std::u16string& text) {
    ui::AddStep([control, text] { ui::TypeInto(ui::Control(control), text); });
  }
  // The five changes of the road, on the basic and layout pages.
  static void ChangeFive() {
    Page(kPageBasic);
    Click(2027);            // landscape
    PickValue(2017, 7008);  // A3
    PickValue(2044, 9401);  // monochrome
    Type(2059, u"3");       // copies
    Page(kPageLayout);
    Click(2086);  // duplex
  }
  static void Press(int button) {
    ui::AddStep([button] { ui::Click(GetDlgItem(ui::ActiveWindow(), button)); });
  }

  HANDLE printer_ = nullptr;
  Devmode in_;
};

TEST_F(SheetRoadTest, OkHandsBackEveryChange) {
  ChangeFive();
  Press(IDOK);
  Devmode out;
  ASSERT_EQ(Prompt(&out), IDOK);
  EXPECT_FALSE(ui::ScriptRanDry());
  const DEVMODEW d = Public(out);
  EXPECT_EQ(d.dmOrientation, 2) << "landscape";
  EXPECT_EQ(d.dmPaperSize, 8) << "A3";
  EXPECT_EQ(d.dmColor, 1) << "monochrome";
  EXPECT_EQ(d.dmCopies, 3);
  EXPECT_NE(d.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(Raw(out, kdmFuncSelectDuplex), 1u);
  EXPECT_TRUE(ui::MessageBoxes().empty()) << "no rule objected";
}

TEST_F(SheetRoadTest, CancelLeavesTheCallersBuffer) {
  ChangeFive();
  Press(IDCANCEL);
  Devmode out;
  ASSERT_EQ(Prompt(&out, 0x5A), IDCANCEL);
  EXPECT_FALSE(ui::ScriptRanDry());
  EXPECT_EQ(out, Devmode(in_.size(), 0x5A));
}

// Duplex on transparencies: the sample's rules ask, the user refuses, and
// duplex stays off on the control and in the settings the sheet hands back.
TEST_F(SheetRoadTest, RefusedChangeKeepsTheOldValue) {
  Page(kPageBasic);
  PickValue(2064, 11002);  // transparency: one side only
  Page(kPageLayout);
  ui::AddStep([] { ui::AnswerMessageBoxes({IDCANCEL}); });
  Click(2086);
  int checked = -1;
  ui::AddStep([&checked] { checked = static_cast<int>(SendMessageW(ui::Control(2086), BM_GETCHECK, 0, 0)); });
  Press(IDOK);
  Devmode out;
  ASSERT_EQ(Prompt(&out), IDOK);
  const auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"Both sides"), std::u16string::npos);
  EXPECT_EQ(boxes[0].answer, IDCANCEL);
  EXPECT_EQ(checked, BST_UNCHECKED);
  EXPECT_EQ(Raw(out, kdmFuncSelectDuplex), 0u);
  EXPECT_EQ(Public(out).dmDuplex, DMDUP_SIMPLEX);
  EXPECT_EQ(Raw(out, kdmMediaType), 2u);
}

}  // namespace
}  // namespace kelptest
