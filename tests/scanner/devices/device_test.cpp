// The standard and vendor devices over the simulated scanner: the window and
// mode pages as sent, the read sizes, the waits, size detection, the device
// description, sessions, and the certification rules.
#include "scanner/devices/device.h"
#include "scanner/transport/request_block.h"
#include "tests/scanner/fixtures/scan_fixture.h"

namespace {

using namespace scntest;
using namespace scnscan;

// Fixture for the standard and the vendor device, which run over the same simulated scanner. A
// test initialises a device, hands it parameters and then looks at the scanner's side: SentWindow
// reads back the window the scanner kept, and Commands lists the raw commands received since a
// given request count. Both devices share the transport, so a page or window must be read back
// before the other device sends its own.
class DeviceTest : public ScanTest {
 protected:
  // The connection number lies at byte 4 of the open block, the rest of which is zero. A failed
  // assertion in here leaves only this helper, not the test that called it.
  template <typename Device>
  void Init(Device* d, DWORD connection) {
    std::memset(open_, 0, sizeof(open_));
    std::memcpy(open_ + 4, &connection, 4);
    ASSERT_EQ(d->Init(open_, transport_), 0u);
  }
  // Words not named here are zero, so a test sees the effect of just the words it changes. The
  // width before rounding equals the width unless a test sets it apart.
  static ScnScanParam Params(DWORD type, DWORD width = 100) {
    ScnScanParam p{};
    p.w[kXResolution] = p.w[kYResolution] = 200;
    p.w[kWidth] = p.w[kWidthBeforeRounding] = width;
    p.w[kLength] = 50;
    p.w[kImageType] = type;
    return p;
  }
  // The window list the device last sent, as the scanner kept it.
  std::vector<BYTE> SentWindow(ScnDevice& d) {
    // An 8-byte header and a descriptor of 320 bytes. The tests' byte positions count from the
    // start of the header.
    std::vector<BYTE> w(328);
    EXPECT_EQ(d.Transport()->GetWindow(0, 328, w.data()), 0u);
    return w;
  }
  // Command bytes of the requests since `from`.
  std::vector<std::vector<BYTE>> Commands(DWORD from) {
    std::vector<std::vector<BYTE>> out;
    for (DWORD i = from; i < sim_count_(); ++i) {
      BYTE b[64];
      sim_request_(i, b);
      // Byte 24 of a recorded request is the length of its command, which starts at byte 25; a
      // length of 3 copies bytes 25 to 27.
      out.emplace_back(b + 25, b + 25 + b[24]);
    }
    return out;
  }
};

TEST_F(DeviceTest, StandardWindowBytesFollowTheParameters) {
  ScnDevice d;
  Init(&d, 0);
  struct Case {
    const char* what;
    DWORD type, word, value;  // one parameter word
    DWORD byte;
    BYTE want;
  };
  // The reversal shows in the top bit, 0x80, of byte 37 for types 0 and 3 and of byte 50 for types
  // 2 and 7. Its sense depends on the type: bi-level and gray set it when not reversed, the two
  // colour types when reversed. That is why gray with kByte50Bits at 4 still shows 0x80, while
  // colour shows just the 0x04.
  const Case cases[] = {
      {"gray with the built-in pattern", 2, kHalftone, 99, 35, 0x03},
      {"gray with the built-in pattern (2)", 2, kHalftone, 99, 36, 0x01},
      {"pattern 5", 1, kHalftone, 5, 36, 5},
      {"bi-level not reversed", 0, kReverse, 0, 37, 0x83},
      {"bi-level reversed", 0, kReverse, 1, 37, 0x03},
      {"eight colours reversed", 3, kReverse, 1, 37, 0x83},
      {"gray not reversed", 2, kReverse, 0, 50, 0x80},
      {"colour reversed", 7, kReverse, 1, 50, 0x80},
      {"byte 50 bits 4 kept out for gray", 2, kByte50Bits, 4, 50, 0x80},
      {"byte 50 bits 4 for colour", 7, kByte50Bits, 4, 50, 0x04},
      {"byte 50 code 2", 7, kByte50Code, 2, 50, 0x30},
      {"byte 53 code 3", 0, kByte53Code, 3, 53, 0x82},
      {"bit order", 0, kBitOrder, 1, 39, 0x83},
      {"composition of eight colours", 4, kReverse, 0, 33, 4},
      {"bits of eight colours", 4, kReverse, 0, 34, 3},
      {"bits of colour", 7, kReverse, 0, 34, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that no word of an earlier one is left over.
    ScnScanParam p = Params(c.type);
    p.w[c.word] = c.value;
    ASSERT_EQ(d.SetWindow(&p), 0u);
    EXPECT_EQ(SentWindow(d)[c.byte], c.want);
  }
  // Geometry big-endian, and an area record.
  ScnScanParam p = Params(2, 1000);
  p.w[kLeft] = 0x0102;
  p.w[kAreas] = 1;
  p.w[kAreas + 2] = 0x11223344;
  p.w[kAreas + 9] = 1;
  p.w[kAreas + 12] = 3;
  p.w[kAreas + 13] = 99;
  ASSERT_EQ(d.SetWindow(&p), 0u);
  const std::vector<BYTE> w = SentWindow(d);
  // 320 is the descriptor length, the 328 bytes of the list less its 8-byte header.
  EXPECT_EQ(std::vector<BYTE>(w.begin() + 6, w.begin() + 8), (std::vector<BYTE>{0x01, 0x40}));  // 320
  EXPECT_EQ(std::vector<BYTE>(w.begin() + 10, w.begin() + 12), (std::vector<BYTE>{0, 200}));
  EXPECT_EQ(std::vector<BYTE>(w.begin() + 14, w.begin() + 18), (std::vector<BYTE>{0, 0, 1, 2}));
  EXPECT_EQ(std::vector<BYTE>(w.begin() + 22, w.begin() + 26), (std::vector<BYTE>{0, 0, 0x03, 0xE8}));
  // The area record starts at byte 72, and the word at kAreas + 2 fills its bytes 2 to 5, high
  // byte first. The checks below count from the same start.
  EXPECT_EQ(std::vector<BYTE>(w.begin() + 72, w.begin() + 78),
            (std::vector<BYTE>{1, 0, 0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(w[72 + 18], 0x80 | 0x08);
  EXPECT_EQ(w[72 + 22], 3);
  EXPECT_EQ(w[72 + 23], 0x01);
  EXPECT_EQ(w[72 + 24], 0x03);
  EXPECT_EQ(d.Params().w[kWidth], 1000u);  // the window part is the device's now
}

TEST_F(DeviceTest, VendorWindowDiffersAndPreviewsAskForF9) {
  ScnVendorDevice d;
  Init(&d, 2);
  ScnScanParam p = Params(7, 104);
  // The two widths differ so that the window shows which one is sent: bytes 22 to 25 must hold
  // 101, not 104.
  p.w[kWidthBeforeRounding] = 101;
  EXPECT_EQ(d.SetWindow(&p), static_cast<DWORD>(kScnNoSession));  // outside a session nothing is sent
  ASSERT_EQ(d.BeginJob(), 0u);
  struct Case {
    const char* what;
    DWORD type, compression, byte59, planes;
    BYTE b40, b41, b59, b60;
    bool f9;
  };
  // The F9 command follows the window for colour, except where the preview comes in three planes.
  // Byte 60 is 1 for that preview and also for eight colours, whose planes word is 0. Compression
  // 4 gives bytes 4 and 3, and compression 2 gives 4 and 2 for gray, but for eight colours both
  // stay 0.
  const Case cases[] = {
      {"colour preview in planes", 7, 0, 0, 3, 0, 0, 0, 1, false},
      {"colour preview interleaved", 7, 0, 0, 2, 0, 0, 0, 0, true},
      {"colour compressed 4", 7, 4, 1, 0, 4, 3, 1, 0, true},
      {"gray compressed 2", 2, 2, 0, 0, 4, 2, 0, 0, false},
      {"eight colours", 3, 2, 0, 0, 0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same parameter block serves all cases, so each of the four words is set every time; one
    // left out would keep the previous case's value.
    p.w[kImageType] = c.type;
    p.w[kCompression] = c.compression;
    p.w[kByte59] = c.byte59;
    p.w[kPreviewPlanes] = c.planes;
    const DWORD before = sim_count_();
    ASSERT_EQ(d.SetWindow(&p), 0u);
    // Collected before SentWindow, whose own read of the window is a request too and would be
    // counted.
    const auto sent = Commands(before);
    ASSERT_EQ(sent.size(), c.f9 ? 2u : 1u);
    if (c.f9) {
      EXPECT_EQ(sent[1], (std::vector<BYTE>{0xF9, 0x00, 0x01}));
    }
    const std::vector<BYTE> w = SentWindow(d);
    EXPECT_EQ(std::vector<BYTE>(w.begin() + 22, w.begin() + 26), (std::vector<BYTE>{0, 0, 0, 101}));
    EXPECT_EQ(w[40], c.b40);
    EXPECT_EQ(w[41], c.b41);
    EXPECT_EQ(w[59], c.b59);
    EXPECT_EQ(w[60], c.b60);
    EXPECT_EQ(w[61], 0);
    EXPECT_EQ(std::count(w.begin() + 72, w.begin() + 200, 0), 128);  // no area records
  }
  EXPECT_EQ(d.EndJob(), 0u);
}

TEST_F(DeviceTest, ModePagesSessionsAndTheirDiscipline) {
  // Feeder page 0x26 of both command sets: byte 6 and 7 from the settings.
  struct Case {
    DWORD f[8];
    BYTE standard6, standard7, vendor6, vendor7;
  };
  // With 0 in the first word both bytes are 0 whatever the other words say. An unlisted value such
  // as 7 in the second word still gives 1 in byte 6. For the value 2 the standard set
  // distinguishes 8 and 16, where the vendor set writes 16 in both cases.
  const Case cases[] = {
      {{0, 2, 1, 1, 1, 0, 0, 0}, 0, 0, 0, 0},    {{1, 0, 1, 0, 0, 0, 0, 0}, 4, 0, 1, 8},
      {{1, 0, 0, 1, 1, 0, 1, 0}, 1, 0x14, 1, 4}, {{1, 1, 0, 0, 0, 0, 0, 0}, 2, 0, 1, 8},
      {{1, 2, 1, 0, 0, 0, 1, 0}, 8, 0, 16, 0},   {{1, 2, 0, 0, 2, 0, 1, 0}, 16, 0, 16, 0},
      {{1, 7, 0, 0, 0, 0, 1, 0}, 1, 0, 1, 0},
  };
  ScnDevice standard;
  Init(&standard, 0);
  ScnVendorDevice vendor;
  Init(&vendor, 2);
  BYTE mode[64];
  // Without a session the feeder mode is refused with an error, whereas the transfer mode below
  // reports success and sends nothing, which the unchanged request count proves.
  EXPECT_EQ(vendor.SetFeederMode(cases[1].f), static_cast<DWORD>(kScnNoSession));
  const DWORD before = sim_count_();
  EXPECT_EQ(vendor.SetTransferMode(1), 0u);  // outside a session: nothing sent
  EXPECT_EQ(sim_count_(), before);
  ASSERT_EQ(vendor.BeginJob(), 0u);
  for (const Case& c : cases) {
    ASSERT_EQ(standard.SetFeederMode(c.f), 0u);
    // Read back before the vendor device sends the same page 0x26 over the shared transport.
    ASSERT_EQ(standard.Transport()->ModeSense(0x26, sizeof(mode), mode), 0u);
    EXPECT_EQ(mode[6], c.standard6);
    EXPECT_EQ(mode[7], c.standard7);
    ASSERT_EQ(vendor.SetFeederMode(c.f), 0u);
    ASSERT_EQ(vendor.Transport()->ModeSense(0x26, sizeof(mode), mode), 0u);
    EXPECT_EQ(mode[6], c.vendor6);
    EXPECT_EQ(mode[7], c.vendor7);
    // The settings sent are also kept in the device's own parameters, from the word kFeeder on.
    EXPECT_EQ(vendor.Params().w[kFeeder + 1], c.f[1]);
  }
  EXPECT_EQ(vendor.EndJob(), 0u);
  // Switch states open a session of their own when none is open.
  DWORD words[6];
  const DWORD from = sim_count_();
  ASSERT_EQ(vendor.ReadSwitchState(words), 0u);
  const auto sent = Commands(from);
  // Opening the session, the reading itself and closing the session.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent.front()[0], 0xF0);
  EXPECT_EQ(sent.back()[0], 0xF1);
  EXPECT_EQ(words[0], 1u);  // paper present
  EXPECT_EQ(words[5], 0xFFFFFFFFu);
  EXPECT_FALSE(vendor.SessionOpen());
  // A job that cannot start closes the session it opened.
  KtwSimAnswer refused{1, 0, 2, 14, 0x70, 0x2C, 0, 0, -1, FALSE, 1};
  const DWORD again = sim_count_();
  KtwSimAnswer ok{1, 0, 0, 14, 0, 0, 0, 0, -1, TRUE, 1};
  // Answers are used up in the order queued: the session opens, then the next request is refused.
  // BeginJob thus fails with a session already open and has to close it, which the last command,
  // 0xF1, shows.
  sim_queue_(&ok);       // open session
  sim_queue_(&refused);  // request sense fails
  EXPECT_EQ(vendor.BeginJob(), static_cast<DWORD>(kScnSequenceError));
  EXPECT_FALSE(vendor.SessionOpen());
  EXPECT_EQ(Commands(again).back()[0], 0xF1);
}

TEST_F(DeviceTest, ReadSizesWaitsAndDetectedSizes) {
  ScnDevice standard;
  Init(&standard, 0);
  ScnScanParam p = Params(2, 1000);
  ASSERT_EQ(standard.SetScanParams(&p), 0u);
  DWORD lines = 0;
  ASSERT_EQ(standard.GetLinesPerRead(500000, &lines), 0u);
  EXPECT_EQ(lines, 160u);
  ScnVendorDevice vendor;
  Init(&vendor, 2);
  ASSERT_EQ(vendor.BeginJob(), 0u);
  ASSERT_EQ(vendor.SetScanParams(&p), 0u);
  ASSERT_EQ(vendor.GetLinesPerRead(500000, &lines), 0u);
  // A line of 1000 gray pixels takes 1000 bytes, so 500000 bytes hold 500 lines. The standard
  // device stops at 160 for the same line and buffer.
  EXPECT_EQ(lines, 500u);
  // A zero width makes a line of no bytes, which must be reported rather than divided by.
  p.w[kWidth] = 0;
  ASSERT_EQ(vendor.SetScanParams(&p), 0u);
  EXPECT_EQ(vendor.GetLinesPerRead(500000, &lines), static_cast<DWORD>(kScnZeroLine));

  // Not ready six times: five pauses of a second, then the answer stands.
  KtwSimDevice dev = Device();
  dev.not_ready = 6;
  Use(dev);
  // Pauses noted so far are dropped, so that the list holds those of this one wait.
  sleeps_.clear();
  EXPECT_EQ(standard.WaitReady(), static_cast<DWORD>(kScnNotReady));
  EXPECT_EQ(sleeps_, std::vector<DWORD>(5, 1000));
  dev.not_ready = 0;
  Use(dev);

  // Document sizes of the vendor command set.
  ScnImageFrame f{};
  p = Params(2);
  ASSERT_EQ(vendor.SetScanParams(&p), 0u);
  EXPECT_EQ(vendor.DocSizeToPixels(0xA6, &f), 0u);
  // At 200 dots per inch 1700 by 2200 is 8.5 by 11 inches.
  EXPECT_EQ(f.width, 1700u);
  EXPECT_EQ(f.length, 2200u);
  EXPECT_EQ(f.left, 0u);  // on the flatbed
  p.w[kFeeder] = 1;
  ASSERT_EQ(vendor.SetScanParams(&p), 0u);
  EXPECT_EQ(vendor.DocSizeToPixels(0xA6, &f), 0u);
  // In the feeder the sheet no longer starts at 0. The offset is 2338 - 1700, where 2338 is 297 mm
  // at 200 dots per inch with the fraction dropped.
  EXPECT_EQ(f.left, 638u);
  EXPECT_EQ(vendor.DocSizeToPixels(0x80, &f), static_cast<DWORD>(kScnSizeUnknown));
  EXPECT_EQ(vendor.DocSizeToPixels(0x99, &f), static_cast<DWORD>(kScnSizeUnknown));

  // The standard feeder: no width, so the switches tell empty from unknown.
  p.w[kFeeder] = 1;
  ASSERT_EQ(standard.SetScanParams(&p), 0u);
  ASSERT_EQ(standard.SetWindow(&p), 0u);
  dev.doc_width = 0;
  Use(dev);
  EXPECT_EQ(standard.ReadImageSize(&f), static_cast<DWORD>(kScnSizeUnknown));
  // A single sheet, so that one read empties the feeder and the same zero width is then answered
  // with no paper instead of an unknown size.
  dev.sheets = 1;
  Use(dev);
  HGLOBAL h = nullptr;
  DWORD got = 0;
  DWORD feeder[8] = {1};
  ASSERT_EQ(standard.SetFeederMode(feeder), 0u);
  standard.ReadImageData(1000, 0, &h, &got);  // takes the only sheet
  // The read hands its buffer over to the caller, who frees it; the picture itself is not looked
  // at.
  GlobalFree(h);
  EXPECT_EQ(standard.ReadImageSize(&f), static_cast<DWORD>(kScnNoPaper));
  EXPECT_EQ(vendor.EndJob(), 0u);
}

TEST_F(DeviceTest, DeviceDescriptionsOfBothCommandSets) {
  ScnDevice standard;
  Init(&standard, 1);
  // Zeroed because the text comparisons below need a zero byte after each field; the fields keep
  // their padding blanks.
  BYTE info[kScnDeviceInfoBytes] = {};
  ASSERT_EQ(standard.ReadDeviceInfo(info), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(info), "KELP    ");
  EXPECT_STREQ(reinterpret_cast<char*>(info + 16), "NetScan 4520    ");
  EXPECT_STREQ(reinterpret_cast<char*>(info + 48), "1.00");
  EXPECT_EQ(ScnGetWord(info, 80), 2u);
  EXPECT_EQ(ScnGetWord(info, 88), 0u);
  EXPECT_EQ(ScnGetWord(info, 92), 1u);
  EXPECT_EQ(ScnGetWord(info, 100), 600u);
  EXPECT_EQ(ScnGetWord(info, 132), 2u);
  EXPECT_EQ(ScnGetWord(info, 136), 1u);
  EXPECT_EQ(ScnGetWord(info, 140), 2970u);
  EXPECT_EQ(standard.Connection(), 1u);

  ScnVendorDevice vendor;
  Init(&vendor, 2);
  // Filled with a mark so that bytes the device leaves alone can be recognised. No zero need
  // follow the version then, so its four characters are compared by length.
  std::memset(info, 0xAB, sizeof(info));
  ASSERT_EQ(vendor.ReadDeviceInfo(info), 0u);
  EXPECT_EQ(std::memcmp(info + 48, "1.00", 4), 0);
  // The first six device-table entries, with the ids the device was asked for.
  const DWORD ids[] = {10, 11, 100, 101, 12, 102};
  // Entries are 24 bytes apart from byte 404, so the sixth starts at 524 and the list ends at 548,
  // which is 404 + 144.
  for (DWORD i = 0; i < 6; ++i) EXPECT_EQ(ScnGetWord(info, 404 + 24 * i), ids[i]);
  // The table itself goes on past these six, so the description must have stopped copying by count
  // and not at the table's end.
  EXPECT_EQ(ScnGetWord(ScnDeviceTable(), 24 * 7), 103u);
  EXPECT_EQ(info[404 + 144], 0xAB);  // nothing written beyond them
}

}  // namespace
