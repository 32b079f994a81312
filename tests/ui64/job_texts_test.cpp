// The job texts a starting document sends: the table of three records and its
// closing record, filled from the help string library the printer names, by
// escape 122 on the job's device context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi_engine.h"
#include "tests/support/sample_driver.h"
#include "ui64/resources/job_texts.h"

namespace kelptest {
namespace {

struct Sent {
  ULONG escape = 0;
  std::vector<BYTE> bytes;
  int calls = 0;
};
Sent& Last() {
  static Sent s;
  return s;
}
ULONG APIENTRY RecordEscape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
  Sent& s = Last();
  ++s.calls;
  s.escape = iEsc;
  const auto* p = static_cast<const BYTE*>(pvIn);
  s.bytes.assign(p, p + cjIn);
  return 1;
}

class JobTextsTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, &admin));
    DRVFN fn[] = {{INDEX_DrvEscape, reinterpret_cast<PFN>(reinterpret_cast<void*>(RecordEscape))}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT5_01_SP1, 1, fn};
    hdev_ = kelp::gdi::CreateDevice(ded);
    dc_ = kelp::gdi::CreatePrinterDC(hdev_, &surface_);
    Last() = Sent();
  }
  void TearDown() override {
    kelp::gdi::DeletePrinterDC(dc_);
    kelp::gdi::DeleteDevice(hdev_);
    ClosePrinter(printer_);
    SampleDriverTest::TearDown();
  }
  void SetHelpFile(std::u16string name) {
    ASSERT_EQ(
        SetPrinterDataW(printer_, const_cast<LPWSTR>(u"HelpFileName"), REG_SZ,
                        reinterpret_cast<BYTE*>(name.data()), static_cast<DWORD>((name.size() + 1) * 2)),
        static_cast<DWORD>(ERROR_SUCCESS));
  }
  struct Record {
    WORD key, id;
    std::u16string text;
  };
  std::vector<Record> Records() const {
    std::vector<Record> out;
    const auto& b = Last().bytes;
    for (size_t at = 0; at + 526 <= b.size(); at += 526) {
      Record r{};
      std::memcpy(&r.key, b.data() + at, 2);
      std::memcpy(&r.id, b.data() + at + 2, 2);
      for (size_t c = 0; c < 261; ++c) {
        char16_t ch;
        std::memcpy(&ch, b.data() + at + 4 + 2 * c, 2);
        if (!ch) break;
        r.text.push_back(ch);
      }
      out.push_back(r);
    }
    return out;
  }

  HANDLE printer_ = nullptr;
  HDEV hdev_ = nullptr;
  SURFOBJ surface_{};
  HDC dc_ = nullptr;
};

TEST_F(JobTextsTest, TheTableGoesOutWithItsClosingRecord) {
  SetHelpFile(u"KC52H1US.hlp");
  UiResSendJobTexts(printer_, dc_);
  ASSERT_EQ(Last().calls, 1);
  EXPECT_EQ(Last().escape, 122u);
  ASSERT_EQ(Last().bytes.size(), 2104u);
  auto r = Records();
  ASSERT_EQ(r.size(), 4u);
  const Record expected[] = {
      {731, 15000, u"Page"}, {733, 15001, u"Page of Pages"}, {735, 15002, u"Sheet"}, {0, 0, u""}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].key, expected[i].key);
    EXPECT_EQ(r[i].id, expected[i].id);
    EXPECT_EQ(r[i].text, expected[i].text);
  }
  // Loaded as a data file and freed again.
  EXPECT_EQ(GetModuleHandleW(u"KC52H1US.dll"), nullptr);
}

TEST_F(JobTextsTest, WithoutTheLibraryTheTextsAreEmptyAndStillSent) {
  // No help file, one that is not there, one outside the driver directory, a
  // name without extension: the same table with empty texts.
  for (const char16_t* help :
       {u"", u"KC52H1FR.hlp", u"..\\3\\KC52H1US.hlp", u"C:\\KC52H1US.hlp", u"KC52H1US"}) {
    Last() = Sent();
    SetHelpFile(help);
    UiResSendJobTexts(printer_, dc_);
    ASSERT_EQ(Last().bytes.size(), 2104u)
        << std::string(help, help + std::char_traits<char16_t>::length(help));
    auto r = Records();
    EXPECT_EQ(r[0].key, 731);
    EXPECT_EQ(r[2].id, 15002);
    for (const auto& rec : r) EXPECT_TRUE(rec.text.empty());
  }
  // A device context of no printer: nothing reaches a driver, nothing fails.
  Last() = Sent();
  UiResSendJobTexts(printer_, nullptr);
  EXPECT_EQ(Last().calls, 0);
}

}  // namespace
}  // namespace kelptest
