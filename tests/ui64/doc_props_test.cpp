// Document properties without a sheet, reached through DocumentPropertiesW as
// an application calls it: the size query, the output, the input merge with
// good, foreign, old-version and cut-short device modes, the job texts that
// never leave, and the calls that would show a sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

class DocPropsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Add(u"P1");
    InstallHardDisk(u"P1");  // sorting can be chosen
    name_ = u"P1";
    printer_ = OpenUse(u"P1");
  }
  void TearDown() override {
    ClosePrinter(printer_);
    UiTest::TearDown();
  }
  // Another driver's device mode: the public part and a private part of
  // `extra` bytes that is not this driver's.
  static Devmode Foreign(WORD extra) {
    Devmode d(sizeof(DEVMODEW) + extra, 0x5A);
    DEVMODEW p{};
    p.dmSpecVersion = DM_SPECVERSION;
    p.dmSize = sizeof(DEVMODEW);
    p.dmDriverExtra = extra;
    std::memcpy(&p.dmDeviceName, u"Other Printer", 28);
    std::memcpy(d.data(), &p, sizeof p);
    return d;
  }
  std::u16string name_;
  HANDLE printer_ = nullptr;
};

TEST_F(DocPropsTest, SizeQueryAndTheDefaultDeviceMode) {
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), nullptr, nullptr, 0), 1236);
  DOCUMENTPROPERTYHEADER h{sizeof h, 0, printer_, name_.data(), nullptr, nullptr, 0, 0};
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1236);
  EXPECT_EQ(h.cbOut, 1236u);
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), nullptr, nullptr, DM_OUT_BUFFER), 1236);
  LONG r = 0;
  Devmode d = Document(name_, nullptr, &r);
  EXPECT_EQ(r, IDOK);
  ASSERT_EQ(d.size(), 1236u);
  EXPECT_EQ(DmSize(d), 220);
  EXPECT_EQ(DmExtra(d), 1016);
  EXPECT_TRUE(DmIsPrivateValidIn(d.data(), d.size()));
  // Sorting can be chosen and is off: the collate flag says so.
  EXPECT_TRUE(Public(d).dmFields & DM_COLLATE);
  EXPECT_EQ(Public(d).dmCollate, 0);
}

// The input device mode, each allocated at exactly the size its header
// claims, merged with DM_IN_BUFFER: its public fields always count; its
// private part only when it is this driver's (an older version migrated).
TEST_F(DocPropsTest, InputDeviceModesOfEveryKind) {
  const Devmode base = Document(name_);
  const DWORD older = dm::Get32(base.data(), dm::kOffPrivateVersion) - 1;
  struct Case {
    const char* what;
    Devmode in;
    bool privateTaken;  // a private setting of the input reaches the output
  };
  auto withCopies = [](Devmode d, short copies) {
    DEVMODEW p = Public(d);
    // Without DM_COLLATE the output's collate fields follow the sort setting.
    p.dmFields = (p.dmFields | DM_COPIES | DM_ORIENTATION) & ~static_cast<DWORD>(DM_COLLATE);
    p.dmCopies = copies;
    p.dmOrientation = 2;
    std::memcpy(d.data(), &p, offsetof(DEVMODEW, dmCollate));
    return d;
  };
  auto withSort = [](Devmode d) {
    d[436] |= 1 << 6;  // kdmFuncSelectSort
    return d;
  };
  Devmode good = withSort(withCopies(base, 3));
  Devmode old = good;
  dm::Put32(old.data(), dm::kOffPrivateVersion, older);
  Devmode cut(good.begin(), good.begin() + 220 + 100);
  dm::Put16(cut.data(), dm::kOffDriverExtra, 100);
  Devmode publicOnly(good.begin(), good.begin() + 220);
  dm::Put16(publicOnly.data(), dm::kOffDriverExtra, 0);
  const std::vector<Case> cases = {
      {"good", good, true},
      {"older version", old, true},
      {"foreign", withCopies(Foreign(500), 3), false},
      {"cut short", cut, false},
      {"public part only", publicOnly, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devmode in = c.in;
    LONG r = 0;
    Devmode out = Document(name_, &in, &r);
    ASSERT_EQ(r, IDOK);
    const DEVMODEW p = Public(out);
    EXPECT_EQ(p.dmCopies, 3);
    EXPECT_EQ(p.dmOrientation, 2);
    // Shaped like the input: its sizes, never more than the buffer.
    EXPECT_EQ(p.dmSize, DmSize(c.in));
    EXPECT_LE(dm::ClaimedExtent(out.data()), out.size());
    if (DmExtra(c.in) == dm::kPrivateSize) {
      EXPECT_TRUE(DmIsPrivateValidIn(out.data(), out.size()));
      EXPECT_EQ((out[436] >> 6) & 1, c.privateTaken ? 1 : 0);
      EXPECT_EQ(p.dmCollate, c.privateTaken ? 1 : 0);
    }
  }
}

// DM_COPY alone gives the printer's settings (the input is not merged);
// DM_MODIFY without an input is no failure.
TEST_F(DocPropsTest, ModeBits) {
  const Devmode base = Document(name_);
  Devmode in = base;
  DEVMODEW p = Public(in);
  p.dmCopies = 9;
  p.dmFields |= DM_COPIES;
  std::memcpy(in.data(), &p, sizeof p);
  Devmode out(1236);
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, name_.data(), Dm(out), Dm(in), DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(Public(out).dmCopies, 1);
  Devmode out2(1236);
  DOCUMENTPROPERTYHEADER h{sizeof h, 0,        printer_, name_.data(),
                           nullptr,  Dm(out2), 1236,     DM_IN_BUFFER | DM_OUT_BUFFER};
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
  EXPECT_EQ(out2, out);
}

// The user code, owner, passwords, user id and document name of the input
// never come back out.
TEST_F(DocPropsTest, JobTextsNeverLeave) {
  Devmode in = Document(name_);
  const struct {
    DWORD offset;
    const char* text;
  } secrets[] = {{597, "USERIDX"},  {606, "CODE123"}, {615, "OWNERNAMEX"},
                 {697, "DOCNAMEX"}, {714, "JOBPWDX"}, {723, "STOREDPW"}};
  for (const auto& s : secrets) std::memcpy(in.data() + s.offset, s.text, std::strlen(s.text));
  Devmode out = Document(name_, &in);
  ASSERT_EQ(out.size(), 1236u);
  for (const auto& s : secrets) {
    const std::string bytes(out.begin(), out.end());
    EXPECT_EQ(bytes.find(s.text), std::string::npos) << s.text;
  }
}

// An output buffer smaller than the device mode is not written at all; a
// header too short for its own fields is refused.
TEST_F(DocPropsTest, OutputBufferAndHeaderBounds) {
  Devmode out(300, 0xCD);
  DOCUMENTPROPERTYHEADER h{sizeof h, 0, printer_, name_.data(), nullptr, Dm(out), 300, DM_OUT_BUFFER};
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), -1);
  EXPECT_EQ(out, Devmode(300, 0xCD));
  h.cbSize = 20;
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), -1);
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), -1);
}

// An input whose public part ends before its own size fields (dmSize below
// 72) gives no shape to write the output in: the call fails and the output
// buffer is left as it was.
TEST_F(DocPropsTest, AnInputTooShortForItsOwnHeaderIsRefused) {
  Devmode in = Document(name_);
  dm::Put16(in.data(), dm::kOffSize, 20);
  Devmode out(1236, 0xCD);
  DOCUMENTPROPERTYHEADER h{sizeof h, 0,       printer_, name_.data(),
                           Dm(in),   Dm(out), 1236,     DM_IN_BUFFER | DM_OUT_BUFFER};
  EXPECT_NE(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
  EXPECT_EQ(out, Devmode(1236, 0xCD));
}

// A caller's device mode shorter than the public part, each in a buffer of
// exactly what its header claims (the sanitizer stops any read past it):
// every entry point that takes one reads no field beyond dmSize and
// dmDriverExtra, and a field the mode does not reach counts as absent.
TEST_F(DocPropsTest, ShortDeviceModesAreReadNoFurtherThanTheyReach) {
  const Devmode base = Document(name_);
  for (const WORD size : {72, 74, 76, 84, 100, 120, 150, 178, 188, 212, 218}) {
    for (const WORD extra : {0, 6}) {
      SCOPED_TRACE(std::to_string(size) + " + " + std::to_string(extra));
      Devmode in(base.begin(), base.begin() + size);
      in.resize(size + extra, 0x5A);
      dm::Put16(in.data(), dm::kOffSize, size);
      dm::Put16(in.data(), dm::kOffDriverExtra, extra);
      if (size >= dm::kOffFields + 4) dm::Put32(in.data(), dm::kOffFields, DM_COLLATE | DM_COPIES);
      // Without a sheet: the output (a buffer of the size the driver asks
      // for) is shaped like the input.
      Devmode out(dm::kDevmodeSize, 0);
      EXPECT_EQ(
          DocumentPropertiesW(nullptr, printer_, name_.data(), Dm(out), Dm(in), DM_IN_BUFFER | DM_OUT_BUFFER),
          IDOK);
      EXPECT_EQ(DmSize(out), size);
      EXPECT_LE(dm::ClaimedExtent(out.data()), out.size());
      LONG needed = 0;
      DrvConvertDevMode(name_.data(), Dm(in), nullptr, &needed, CDM_CONVERT);
      Devmode converted(dm::kDevmodeSize, 0);
      needed = static_cast<LONG>(converted.size());
      dm::Put16(converted.data(), dm::kOffSize, dm::kPublicSize);
      dm::Put16(converted.data(), dm::kOffDriverExtra, dm::kPrivateSize);
      DrvConvertDevMode(name_.data(), Dm(in), Dm(converted), &needed, CDM_CONVERT);
      DrvDeviceCapabilities(printer_, name_.data(), DC_FIELDS, nullptr, Dm(in));
      DrvDeviceCapabilities(printer_, name_.data(), DC_COLLATE, nullptr, Dm(in));
      DrvDeviceCapabilities(printer_, name_.data(), DC_PAPERS, nullptr, Dm(in));
      WCHAR error[64] = {};
      DEVQUERYPRINT_INFO q{sizeof q, 1, printer_, Dm(in), error, 64, 0};
      DevQueryPrintEx(&q);
    }
  }
}

// Without the common property-sheet service every call that would show a
// sheet answers as a sheet that could not be shown.
TEST_F(DocPropsTest, SheetsWithoutThePropertySheetService) {
  Devmode out(1236);
  EXPECT_EQ(
      DrvDocumentProperties(nullptr, printer_, name_.data(), Dm(out), nullptr, DM_PROMPT | DM_OUT_BUFFER),
      -1);
  EXPECT_FALSE(DrvAdvancedDocumentProperties(nullptr, printer_, name_.data(), Dm(out), nullptr));
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer_, name_.data(), nullptr, nullptr), 1236);
  EXPECT_FALSE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, 0), -1);
  auto* someSheet = reinterpret_cast<_PROPSHEETUI_INFO*>(&out[0]);
  EXPECT_EQ(DrvDocumentPropertySheets(someSheet, 0), -1);
  // A sheet that ran: its result maps to IDOK / IDCANCEL.
  UiJoinsInUse().sheets.runSheet = [](HWND, PFNPROPSHEETUI, LPARAM, DWORD* r) -> LONG {
    *r = 0;
    return 0;
  };
  EXPECT_EQ(
      DrvDocumentProperties(nullptr, printer_, name_.data(), Dm(out), nullptr, DM_PROMPT | DM_OUT_BUFFER),
      IDCANCEL);
  UiJoinsInUse().sheets.runSheet = [](HWND, PFNPROPSHEETUI, LPARAM, DWORD* r) -> LONG {
    *r = 1;
    return 1;
  };
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  EXPECT_EQ(
      DrvDocumentProperties(nullptr, printer_, name_.data(), Dm(out), nullptr, DM_PROMPT | DM_OUT_BUFFER),
      IDOK);
}

}  // namespace
}  // namespace kelptest
