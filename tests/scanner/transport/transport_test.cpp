// The command transport over the network transport stand-in: request blocks
// decoded field by field, answers of the simulated scanner, and failures and
// bad answers of the module mapped to status codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "scanner/common/scan_status.h"
#include "scanner/transport/transport.h"
#include "standins/network_transport/network_transport_sim.h"
#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace {

using namespace scnreq;

// A request block as the module received it, decoded from the wire format.
struct Decoded {
  // These four are little-endian 32-bit values, taken from offsets 0, 4, 12 and 16 of the block.
  DWORD magic, size, direction, length;
  BYTE version, command_length, sense_length;
  // Holds 16 bytes at most, whatever command_length says.
  std::vector<BYTE> cdb;
  bool zero_tail;  // command bytes behind the command, reserved bytes
};

// Reads up to byte 59, so the caller must pass a whole block; the tests use 64 bytes. The values
// are put together byte by byte, low byte first: 33 57 54 4B becomes 0x4B545733. The top byte is
// cast before its shift because a promoted int would be shifted into its sign bit from 0x80 on.
Decoded Decode(const BYTE* b) {
  Decoded d{};
  d.magic = b[0] | b[1] << 8 | b[2] << 16 | static_cast<DWORD>(b[3]) << 24;
  d.size = b[4] | b[5] << 8 | b[6] << 16 | static_cast<DWORD>(b[7]) << 24;
  d.version = b[8];
  d.direction = b[12] | b[13] << 8 | b[14] << 16 | static_cast<DWORD>(b[15]) << 24;
  d.length = b[16] | b[17] << 8 | b[18] << 16 | static_cast<DWORD>(b[19]) << 24;
  d.command_length = b[24];
  // The command field runs from byte 25 to 40. A longer stated length is clipped for the copy
  // only; command_length keeps the raw value, so a comparison still shows it.
  d.cdb.assign(b + 25, b + 25 + (d.command_length <= 16 ? d.command_length : 16));
  d.sense_length = b[41];
  d.zero_tail = b[58] == 0 && b[59] == 0;
  // Begins right behind the command: for a 6-byte command it covers bytes 31 to 40, for a 16-byte
  // one nothing.
  for (int i = 25 + d.command_length; i < 41; ++i) d.zero_tail = d.zero_tail && b[i] == 0;
  for (int i = 9; i < 12; ++i) d.zero_tail = d.zero_tail && b[i] == 0;   // states cleared when sent
  for (int i = 42; i < 58; ++i) d.zero_tail = d.zero_tail && b[i] == 0;  // sense cleared when sent
  return d;
}

// Gives each test its own copy of the simulated module, the module's control functions looked up
// by name, and a transport initialised with the standard sense table. A test queues answers, calls
// the transport, then reads back the blocks the module received.
class TransportTest : public kelptest::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Init accepts a module by its file name, so the copy has to carry this one.
    module_ = Install(u"C:\\Scan\\KTWnetwork.dll");
    ASSERT_NE(module_, nullptr);
    reset_ = Proc<KtwSimResetFn>("KtwSimReset");
    queue_ = Proc<KtwSimQueueFn>("KtwSimQueue");
    count_ = Proc<KtwSimCountFn>("KtwSimCount");
    request_ = Proc<KtwSimRequestFn>("KtwSimRequest");
    language_ = Proc<KtwSimSetTextFn>("KtwSimSetLanguage");
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // module_ before freeing it.
    ASSERT_TRUE(reset_ && queue_ && count_ && request_ && language_);
    reset_();
    std::memset(open_, 0, sizeof(open_));
    open_[4] = 1;
    const ScnSenseTable t = ScnStandardSenseTable();
    ASSERT_EQ(tr_.Init(open_, module_, t.count, t.rows), 0u);
    // Waits are recorded instead of slept, which keeps the polling test fast. The lambda captures
    // nothing, so the list it fills has to be static.
    tr_.SetSleep([](DWORD ms) { sleeps_.push_back(ms); });
    // The static list outlives the fixture object and may still hold the waits of an earlier test.
    sleeps_.clear();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    for (HMODULE m : extra_) FreeLibrary(m);
    SandboxTest::TearDown();
  }
  template <typename Fn>
  Fn Proc(const char* name) {
    return GetProcAddressAs<Fn>(module_, name);
  }
  HMODULE Install(const std::u16string& path) {
    const std::string host = Host(path);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::filesystem::copy_file(kelptest::BinaryDir() + "/standins/KTWnetwork.so", host,
                               std::filesystem::copy_options::overwrite_existing);
    return LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()));
  }
  // Requests are numbered from 0, so the newest is count - 1. At least one request must have been
  // sent since the last reset.
  Decoded Last() {
    BYTE b[64];
    EXPECT_TRUE(request_(count_() - 1, b));
    return Decode(b);
  }
  // Queues one scripted answer that serves the next repeat requests; once the queue is used up,
  // the simulated scanner answers by itself. The panel tests pass the panel state in sense0.
  void Answer(BYTE request, BYTE adapter, BYTE target, BYTE sense_length = 14, BYTE asc = 0, BYTE ascq = 0,
              DWORD info = 0, DWORD repeat = 1, INT moved = -1, bool run = false, BYTE sense0 = 0x70) {
    // The initialiser goes by position in the order of the struct, which differs from the
    // parameters: sense0 comes before asc, and repeat comes last, behind moved and run.
    KtwSimAnswer a{request, adapter, target, sense_length,       sense0, asc,
                   ascq,    info,    moved,  run ? TRUE : FALSE, repeat};
    queue_(&a);
  }

  HMODULE module_ = nullptr;
  std::vector<HMODULE> extra_;
  KtwSimResetFn reset_ = nullptr;
  KtwSimQueueFn queue_ = nullptr;
  KtwSimCountFn count_ = nullptr;
  KtwSimRequestFn request_ = nullptr;
  KtwSimSetTextFn language_ = nullptr;
  BYTE open_[kScnOpenBlockSize];
  ScnTransport tr_;
  static std::vector<DWORD> sleeps_;
};
std::vector<DWORD> TransportTest::sleeps_;

TEST_F(TransportTest, ModuleIsCheckedByFileName) {
  const ScnSenseTable t = ScnStandardSenseTable();
  ScnTransport other;
  // Neither the directory nor the case of the letters matters, only the file name.
  HMODULE upper = Install(u"C:\\Upper\\KTWNETWORK.DLL");
  ASSERT_NE(upper, nullptr);
  extra_.push_back(upper);
  EXPECT_EQ(other.Init(open_, upper, t.count, t.rows), 0u);
  // This is the same binary as the accepted ones, so only its name can be the reason for the
  // refusal.
  HMODULE wrong = Install(u"C:\\Other\\KTWnet.dll");
  ASSERT_NE(wrong, nullptr);
  extra_.push_back(wrong);
  ScnTransport refused;
  EXPECT_EQ(refused.Init(open_, wrong, t.count, t.rows), kScnNotTransport);
  EXPECT_EQ(refused.TestUnitReady(), kScnMissing);  // nothing is sent
  EXPECT_EQ(refused.Init(nullptr, module_, t.count, t.rows), kScnMissing);
  EXPECT_EQ(refused.Init(open_, nullptr, t.count, t.rows), kScnMissing);
  EXPECT_EQ(refused.Init(open_, module_, t.count, nullptr), kScnMissing);
}

TEST_F(TransportTest, StandardCommandsAsSent) {
  // Has to hold the longest transfer below, Send with 0x123 = 291 bytes.
  BYTE buf[300] = {};
  struct Case {
    const char* what;
    std::function<DWORD()> call;
    DWORD direction, length;
    std::vector<BYTE> cdb;
  };
  // The calls are wrapped so that each runs inside the loop, just before its block is read back.
  // Lengths and addresses go out high byte first: 0x104 becomes 1, 4 and 0x010203 becomes 1, 2, 3.
  // ModeSense is given 0xC3 and sends 3, so the two top bits do not reach the command.
  const Case cases[] = {
      {"test unit ready", [&] { return tr_.TestUnitReady(); }, kDirNone, 0, {0, 0, 0, 0, 0, 0}},
      {"inquiry", [&] { return tr_.Inquiry(1, 0x80, 36, buf); }, kDirIn, 36, {0x12, 1, 0x80, 0, 36, 0}},
      {"request sense", [&] { return tr_.RequestSense(18, buf); }, kDirIn, 18, {3, 0, 0, 0, 18, 0}},
      {"mode select", [&] { return tr_.ModeSelect(12, buf); }, kDirOut, 12, {0x15, 0x10, 0, 0, 12, 0}},
      {"mode sense", [&] { return tr_.ModeSense(0xC3, 12, buf); }, kDirIn, 12, {0x1A, 0, 3, 0, 12, 0}},
      {"reserve", [&] { return tr_.ReserveUnit(); }, kDirNone, 0, {0x16, 0, 0, 0, 0, 0}},
      {"release", [&] { return tr_.ReleaseUnit(); }, kDirNone, 0, {0x17, 0, 0, 0, 0, 0}},
      {"scan", [&] { return tr_.Scan(2, buf); }, kDirIn, 2, {0x1B, 0, 0, 0, 2, 0}},
      {"receive diagnostic",
       [&] { return tr_.ReceiveDiagnostic(0x104, buf); },
       kDirIn,
       0x104,
       {0x1C, 0, 0, 1, 4, 0}},
      {"send diagnostic",
       [&] { return tr_.SendDiagnostic(0x10, buf); },
       kDirOut,
       0x10,
       {0x1D, 4, 0, 0, 0x10, 0}},
      {"set window",
       [&] { return tr_.SetWindow(0x30, buf); },
       kDirOut,
       0x30,
       {0x24, 0, 0, 0, 0, 0, 0, 0, 0x30, 0}},
      {"get window",
       [&] { return tr_.GetWindow(1, 0x30, buf); },
       kDirIn,
       0x30,
       {0x25, 0, 0, 0, 0, 1, 0, 0, 0x30, 0}},
      {"send",
       [&] { return tr_.Send(0x83, 0x0102, 0x123, buf); },
       kDirOut,
       0x123,
       {0x2A, 0, 0x83, 0, 1, 2, 0, 1, 0x23, 0}},
      {"object position",
       [&] { return tr_.ObjectPosition(1, 0x010203); },
       kDirNone,
       0,
       {0x31, 1, 1, 2, 3, 0, 0, 0, 0, 0}},
      {"buffer status",
       [&] { return tr_.GetBufferStatus(12, buf); },
       kDirIn,
       12,
       {0x34, 0, 0, 0, 0, 0, 0, 0, 12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0u);
    const Decoded d = Last();
    EXPECT_EQ(d.magic, 0x4B545733u);
    EXPECT_EQ(d.size, 64u);
    EXPECT_EQ(d.version, 3);
    EXPECT_EQ(d.sense_length, 14);
    EXPECT_EQ(d.direction, c.direction);
    EXPECT_EQ(d.length, c.length);
    // The raw length is compared as well, because Decode clips the command bytes to 16.
    EXPECT_EQ(d.command_length, c.cdb.size());
    EXPECT_EQ(d.cdb, c.cdb);
    // All cases share one transport, so this also shows that no state or sense bytes of the
    // previous answer are sent along with the next command.
    EXPECT_TRUE(d.zero_tail);
  }
  EXPECT_EQ(tr_.Inquiry(0, 0, 36, nullptr), kScnMissing);
}

TEST_F(TransportTest, AnswersOfTheScannerAreDecoded) {
  BYTE inq[36] = {};
  ASSERT_EQ(tr_.Inquiry(0, 0, sizeof(inq), inq), 0u);
  EXPECT_EQ(inq[0], 0x06);  // scanner device
  // The vendor field of the inquiry data is 8 bytes padded with blanks and has no terminator, so
  // the length is given.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(inq + 8), 8), "KELP    ");
  EXPECT_EQ(tr_.Block()[kOffRequestStatus], kReqDone);

  // The simulated scanner keeps the window it was sent, so reading it back checks both directions
  // of transfer.
  BYTE window[8] = {1, 2, 3, 4, 5, 6, 7, 8}, back[8] = {};
  ASSERT_EQ(tr_.SetWindow(8, window), 0u);
  ASSERT_EQ(tr_.GetWindow(0, 8, back), 0u);
  EXPECT_EQ(std::memcmp(window, back, 8), 0);
}

TEST_F(TransportTest, RequestAndTargetStatesMapToCodes) {
  struct Case {
    BYTE request, adapter, target, sense_length, asc, ascq;
    DWORD status;
  };
  // The request state is looked at first, then the adapter state, then the target state. Target
  // state 2 sends the decision on to the sense data, where ASC 0x3A gives 0x83A0. Fixed-format
  // sense holds ASC at byte 12 and ASCQ at byte 13, so 14 is the smallest length with both.
  const Case cases[] = {
      {0, 0, 0, 14, 0, 0, kScnRequestPending},
      {1, 0, 0, 14, 0, 0, 0},
      {4, 0x12, 0, 14, 0, 0, 0},  // overrun or underrun is tolerated
      {1, 0x11, 0, 14, 0, 0, kScnRequestFailed},
      {1, 0, 2, 14, 0x3A, 0, 0x83A0},
      {4, 0, 2, 14, 0x8C, 0, 0x88C0},
      {1, 0, 2, 14, 0x77, 0, kScnUnknownSense},
      {1, 0, 2, 0, 0x3A, 0, kScnNoSenseData},
      {1, 0, 2, 5, 0x3A, 0, kScnNoSenseData},  // too short to hold ASC/ASCQ
      {1, 0, 0x18, 14, 0, 0, kScnRequestFailed},
      {2, 0, 0, 14, 0, 0, 0x8FF3},
      {0xF0, 0, 0, 14, 0, 0, 0x8FF9},
      {0xF1, 0, 0, 14, 0, 0, 0x8FF5},
      {0xF3, 0, 0, 14, 0, 0, 0x8FF7},
      {0xF4, 0, 0, 14, 0, 0, 0},
      {0xF6, 0, 0, 14, 0, 0, 0x8FF6},
      {0xF7, 0, 0, 14, 0, 0, 0x8FF4},
      {0xFC, 0, 0, 14, 0, 0, 0x8FF8},
      {0xFD, 0, 0, 14, 0, 0, kScnNoMemory},
      {0x33, 0, 0, 14, 0, 0, kScnRequestFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "request " << int(c.request) << " target " << int(c.target));
    // The answer is queued for one request only, so it is used up by the call below and cannot
    // reach the next case.
    Answer(c.request, c.adapter, c.target, c.sense_length, c.asc, c.ascq);
    EXPECT_EQ(tr_.TestUnitReady(), c.status);
  }
  // Vendor requests: the request state alone decides; the error state and
  // states the module should not answer with are failures.
  const std::pair<BYTE, DWORD> vendor[] = {
      {0, kScnRequestPending}, {1, 0},    {4, 0x2150},    {2, 0x8FF3},    {0xE0, 0x2150},
      {0xFF, 0x2150},          {0xF4, 0}, {0xFC, 0x8FF8}, {0x33, 0x2150}, {0x80, 0x2150}};
  // State 4 shows the difference from the table above: TestUnitReady lets it pass with adapter
  // state 0x12, while OpenSession returns 0x2150.
  for (const auto& [req, status] : vendor) {
    Answer(req, 0x55, 2);  // adapter and target states do not count here
    EXPECT_EQ(tr_.OpenSession(), status) << int(req);
  }
  // A read that the module ends in the error state moved nothing: the caller
  // gets the failure, not the untouched buffer as the device's answer.
  BYTE ident[128];
  std::memset(ident, 'x', sizeof(ident));
  Answer(4, 0, 0, 14, 0, 0, 0, 1, 0);
  EXPECT_EQ(tr_.ReadIdentification(sizeof(ident), ident), kScnRequestFailed);
  // Starts with a value no answer leaves there, so the 0 found after the failure must have been
  // written by the call.
  WORD language = 0xFFFF;
  Answer(4, 0, 0, 14, 0, 0, 0, 1, 0);
  EXPECT_EQ(tr_.ReadPanelLanguage(&language), kScnRequestFailed);
  EXPECT_EQ(language, 0);
}

TEST_F(TransportTest, BecomingReadyIsPolledThenGivenUp) {
  // The vendor table maps 0x04/0x01 to kScnBecomingReady, the code this test is about, so it uses
  // a transport of its own. The sleep function belongs to the object and has to be set again.
  const ScnSenseTable v = ScnVendorSenseTable();
  ScnTransport t;
  ASSERT_EQ(t.Init(open_, module_, v.count, v.rows), 0u);
  t.SetSleep([](DWORD ms) { sleeps_.push_back(ms); });
  // More answers than the transport will poll for, so the device never becomes ready.
  Answer(1, 0, 2, 14, 0x04, 0x01, 0, 1000);
  const DWORD before = count_();
  EXPECT_EQ(t.TestUnitReady(), kScnBecomingReady);
  // One first request and 100 retries, each retry after a wait of 300 ms.
  EXPECT_EQ(count_() - before, 101u);
  EXPECT_EQ(sleeps_, std::vector<DWORD>(100, 300));
  // Drops the 899 answers still queued, which would otherwise meet the next call, and sets the
  // request count back to 0.
  reset_();

  // Ready after three polls; the retried block is rebuilt as first sent.
  sleeps_.clear();
  BYTE buf[8];
  Answer(1, 0, 2, 14, 0x04, 0x01, 0, 3);
  EXPECT_EQ(t.GetWindow(0, 8, buf), 0u);
  // Three answers that say not ready and the fourth that succeeds.
  EXPECT_EQ(count_(), 4u);
  EXPECT_EQ(sleeps_.size(), 3u);
  const Decoded d = Last();
  EXPECT_EQ(d.length, 8u);
  EXPECT_EQ(d.sense_length, 14);
  EXPECT_TRUE(d.zero_tail);
}

TEST_F(TransportTest, ReadsInPiecesWithRoundedLines) {
  HGLOBAL h = nullptr;
  DWORD got = 0;
  // The fourth argument is the line length: 1000 bytes at 100 a line are 10 lines. The count
  // returned and the size of the block both follow the rounded number.
  ASSERT_EQ(tr_.Read(0, 0, 1000, 100, &h, &got), 0u);
  EXPECT_EQ(got, 1200u);  // 10 lines become 12
  EXPECT_EQ(GlobalSize(h), 1200u);
  // The block belongs to the caller after each read and is freed here before h is used again.
  GlobalFree(h);

  reset_();
  // A line length of 0 turns the rounding off, so the size stays 200000.
  ASSERT_EQ(tr_.Read(0x80, 0x0203, 200000, 0, &h, &got), 0u);
  EXPECT_EQ(got, 200000u);
  ASSERT_EQ(count_(), 4u);
  // Three full pieces make 195840 bytes, which leaves 4160 for the last.
  const DWORD pieces[] = {65280, 65280, 65280, 4160};
  for (DWORD i = 0; i < 4; ++i) {
    BYTE b[64];
    request_(i, b);
    const Decoded d = Decode(b);
    EXPECT_EQ(d.length, pieces[i]);
    EXPECT_EQ(d.direction, kDirIn);
    // The length of the piece takes three bytes, high byte first: 65280 goes out as 0, 0xFF, 0.
    EXPECT_EQ(d.cdb, (std::vector<BYTE>{0x28, 0, 0x80, 0, 2, 3, static_cast<BYTE>(pieces[i] >> 16),
                                        static_cast<BYTE>(pieces[i] >> 8), static_cast<BYTE>(pieces[i]), 0}));
  }
  // Each piece lands behind the last: the ramp restarts at every piece.
  const auto* p = static_cast<const BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[65280], 0);
  EXPECT_EQ(p[65281], 1);
  GlobalUnlock(h);
  GlobalFree(h);

  EXPECT_EQ(tr_.Read(0, 0, 1001, 100, &h, &got), kScnRequestFailed);  // not whole lines
  EXPECT_EQ(tr_.Read(0, 0, 0, 0, &h, &got), kScnZeroRead);
}

TEST_F(TransportTest, ReadEndsWithTheBytesReallyRead) {
  HGLOBAL h = nullptr;
  DWORD got = 0;
  // The second piece ends with end of data, 1000 bytes short.
  Answer(1, 0, 0);
  // The information field of the sense data carries the residue, here 1000.
  Answer(1, 0, 2, 14, 0x00, 0x05, 1000);
  EXPECT_EQ(tr_.Read(0, 0, 200000, 0, &h, &got), kScnEndOfData);
  // The first piece counts whole and the second less its residue: 129560 bytes. The two remaining
  // pieces are not added.
  EXPECT_EQ(got, 65280u + 65280u - 1000u);
  EXPECT_EQ(tr_.Residue(), 1000u);
  ASSERT_NE(h, nullptr);  // the block stays with the caller
  // What the device did not send is cleared, never left as the heap had it.
  auto unsent_is_clear = [](HGLOBAL block, DWORD sent) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    // The check runs to the end of the whole block, not just of the piece that came up short, so
    // the pieces never asked for are covered as well.
    const SIZE_T size = GlobalSize(block);
    const bool clear = p && std::all_of(p + sent, p + size, [](BYTE b) { return b == 0; });
    GlobalUnlock(block);
    return clear;
  };
  EXPECT_TRUE(unsent_is_clear(h, got));
  GlobalFree(h);
  // A residue beyond the piece counts nothing of it.
  Answer(1, 0, 2, 14, 0x00, 0x05, 0xFFFFFFFF);
  // Taking 0xFFFFFFFF from the 1000 bytes of the piece would wrap around to 1001; the count has to
  // stop at 0.
  EXPECT_EQ(tr_.Read(0, 0, 1000, 0, &h, &got), kScnEndOfData);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(unsent_is_clear(h, 0));
  GlobalFree(h);
  // A failed request reports nothing read.
  Answer(1, 0, 0);
  Answer(1, 0x20, 0);
  // The first piece had succeeded, yet its bytes are not reported either. End of data, above,
  // keeps them.
  EXPECT_EQ(tr_.Read(0, 0, 200000, 0, &h, &got), kScnRequestFailed);
  EXPECT_EQ(got, 0u);
  GlobalFree(h);
  // No memory: nothing is sent.
  const DWORD before = count_();
  // Cleared first, since the old value is a freed handle and would hide whether the call left h
  // alone.
  h = nullptr;
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_EQ(tr_.Read(0, 0, 1000, 0, &h, &got), kScnNoMemory);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(h, nullptr);
  // The unchanged count shows that the block is allocated before the first request goes out.
  EXPECT_EQ(count_(), before);
}

// A piece the module answers as done but with fewer bytes moved than asked:
// the piece still counts whole, and what the module says it did not move is
// cleared, whatever the buffer held (the simulated device writes its ramp
// over the whole piece, then reports the short count).
TEST_F(TransportTest, AShortSuccessfulReadClearsWhatWasNotSent) {
  struct Case {
    const char* what;
    DWORD size;
    INT moved;  // of the last piece
    // Bytes from the start of the block that must be the device's; from here to size everything
    // must be 0. For 70000 bytes the second piece is 4720 long, of which 100 are sent.
    DWORD sent;
  };
  const Case cases[] = {
      {"short count", 1000, 600, 600},
      {"count of 0", 1000, 0, 0},
      {"second piece short", 70000, 100, 65280 + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_();
    // A size above one piece needs a full answer in front, so that the short count falls on the
    // last piece.
    if (c.size > 65280) Answer(1, 0, 0, 14, 0, 0, 0, 1, -1, true);
    Answer(1, 0, 0, 14, 0, 0, 0, 1, c.moved, true);
    HGLOBAL h = nullptr;
    DWORD got = 0;
    ASSERT_EQ(tr_.Read(0, 0, c.size, 0, &h, &got), kScnOk);
    EXPECT_EQ(got, c.size);
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // With nothing sent, byte 1 belongs to the cleared part and holds 0.
    if (c.sent > 1) {
      EXPECT_EQ(p[1], 1) << "the bytes sent are the device's";
    }
    EXPECT_TRUE(std::all_of(p + c.sent, p + c.size, [](BYTE b) { return b == 0; }));
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

TEST_F(TransportTest, StreamReadsFollowTheMovedCount) {
  HGLOBAL h = nullptr;
  DWORD got = 0;
  // Short replies: 1000, then 500, then the rest.
  Answer(1, 0, 0, 14, 0, 0, 0, 1, 1000, true);
  Answer(1, 0, 0, 14, 0, 0, 0, 1, 500, true);
  ASSERT_EQ(tr_.ReadStream(0, 0, 4000, 0, &h, &got, FALSE), 0u);
  EXPECT_EQ(got, 4000u);
  ASSERT_EQ(count_(), 3u);
  // The third request asks for what is left: 4000 - 1000 - 500 = 2500.
  EXPECT_EQ(Last().length, 2500u);
  EXPECT_EQ(Last().direction, kDirIn);
  GlobalFree(h);

  struct Case {
    const char* what;
    BYTE request, adapter;
    INT moved;
    BOOL wait;
    DWORD status, got;
  };
  // Pending without data is an error only if the caller asked to wait. A count of 5000 for 4000
  // asked is refused, as it would run past the buffer, and a finished request that moved nothing
  // fails rather than being repeated without progress. An abort keeps the 300 bytes that had
  // arrived.
  const Case cases[] = {
      {"pending, waiting", 0, 0, 0, TRUE, kScnDataNotReady, 0},
      {"pending", 0, 0, 0, FALSE, 0, 0},
      {"failed", 1, 0x20, 0, FALSE, kScnRequestFailed, 0},
      {"claims more than asked", 1, 0, 5000, FALSE, kScnRequestFailed, 0},
      {"moves nothing", 1, 0, 0, FALSE, kScnRequestFailed, 0},
      {"aborted after 300", 2, 0, 300, FALSE, 0x8FF3, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_();
    Answer(c.request, c.adapter, 0, 14, 0, 0, 0, 1, c.moved, true);
    EXPECT_EQ(tr_.ReadStream(0, 0, 4000, 0, &h, &got, c.wait), c.status);
    EXPECT_EQ(got, c.got);
    EXPECT_EQ(Last().direction, c.wait ? kDirInWait : kDirIn);
    // Freed after the failing reads too.
    GlobalFree(h);
  }
}

TEST_F(TransportTest, VendorRequests) {
  struct Case {
    const char* what;
    std::function<DWORD()> call;
    DWORD direction, length;
    std::vector<BYTE> cdb;
  };
  // Sized for the largest answer, the device table with 8 entries of 24 bytes.
  BYTE buf[192] = {};
  WORD lang = 0;
  // Commands with the same first byte differ in length: 0xF2 alone reads the device info, 0xF2
  // with a 0 behind it the table, and 0xF4 is split the same way. The comparison of the whole
  // command keeps these pairs apart.
  const Case cases[] = {
      {"open session", [&] { return tr_.OpenSession(); }, kDirVendor, 0, {0xF0}},
      {"close session", [&] { return tr_.CloseSession(); }, kDirVendor, 0, {0xF1}},
      {"device info", [&] { return tr_.ReadDeviceInfo(buf); }, kDirIn, 168, {0xF2}},
      {"device table", [&] { return tr_.ReadDeviceTable(buf); }, kDirIn, 192, {0xF2, 0}},
      {"identification", [&] { return tr_.ReadIdentification(128, buf); }, kDirIn, 128, {0xF6}},
      {"language", [&] { return tr_.ReadPanelLanguage(&lang); }, kDirIn, 3, {0xF7}},
      {"vendor word", [&] { return tr_.ReadVendorWord(buf, 7); }, kDirIn, 2, {0xF3, 7}},
      {"panel status", [&] { return tr_.GetPanelStatus(); }, kDirVendor, 0, {0xF4}},
      {"panel data", [&] { return tr_.GetPanelStatusData(buf); }, kDirVendor, 4, {0xF4, 0}},
      {"F9", [&] { return tr_.SendF9(); }, kDirOut, 0, {0xF9, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0u);
    const Decoded d = Last();
    EXPECT_EQ(d.direction, c.direction);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.cdb, c.cdb);
    EXPECT_TRUE(d.zero_tail);
  }
  EXPECT_EQ(lang, 0x09);
  // The device table goes out with its entry ids preset.
  BYTE b[64];
  tr_.ReadDeviceTable(buf);
  const DWORD ids[8] = {10, 11, 100, 101, 12, 102, 13, 103};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buf[24 * i], ids[i]);
  ASSERT_TRUE(request_(count_() - 1, b));
}

TEST_F(TransportTest, PanelStatesAndLanguages) {
  // States 0, 5 and 10 count as success. Those beyond 10 get the general failure 0x2150.
  const std::pair<BYTE, DWORD> states[] = {{0, 0},      {5, 0},       {10, 0},       {1, 0x8894},
                                           {2, 0x8891}, {3, 0x8892},  {4, 0x8890},   {7, kScnPanelState7},
                                           {9, 0x8FF7}, {11, 0x2150}, {0xFF, 0x2150}};
  for (const auto& [state, status] : states) {
    Answer(1, 0, kTargetVendor, 14, 0, 0, 0, 1, -1, false, state);
    EXPECT_EQ(tr_.GetPanelStatus(), status) << int(state);
  }
  // Without the vendor target state the request's own result stands.
  Answer(1, 0, 0, 14, 0, 0, 0, 1, -1, false, 7);
  EXPECT_EQ(tr_.GetPanelStatus(), 0u);
  // A failing request state wins over the panel state: 0xF0 gives 0x8FF9 although state 7 is
  // reported with the vendor target state.
  Answer(0xF0, 0, kTargetVendor, 14, 0, 0, 0, 1, -1, false, 7);
  BYTE data[4];
  EXPECT_EQ(tr_.GetPanelStatusData(data), 0x8FF9u);

  // Two blanks are a valid answer with language 0. Capital letters are not matched, so "EN" is
  // unknown.
  const std::pair<const char*, std::pair<DWORD, WORD>> codes[] = {{"zh", {0, 0x0804}},
                                                                  {"ja", {0, 0x11}},
                                                                  {"  ", {0, 0}},
                                                                  {"sv", {0, 0x1D}},
                                                                  {"xx", {kScnUnknownLanguage, 0}},
                                                                  {"EN", {kScnUnknownLanguage, 0}},
                                                                  {"enX", {kScnUnknownLanguage, 0}}};
  for (const auto& [code, want] : codes) {
    // For a two-letter code the third byte is the terminator of the literal. In "enX" it is a
    // letter, and the code is refused although it begins with a known one.
    char three[3] = {code[0], code[1], code[2]};
    language_(three);
    WORD id = 0xFFFF;
    EXPECT_EQ(tr_.ReadPanelLanguage(&id), want.first) << code;
    EXPECT_EQ(id, want.second) << code;
  }
}

TEST_F(TransportTest, SenseTablesAreSorted) {
  // Strictly ascending, so a key cannot occur twice either.
  for (const ScnSenseTable& t : {ScnStandardSenseTable(), ScnVendorSenseTable()})
    for (DWORD i = 1; i < t.count; ++i) EXPECT_LT(t.rows[i - 1].key, t.rows[i].key) << i;
  EXPECT_EQ(ScnStandardSenseTable().count, 34u);
  EXPECT_EQ(ScnVendorSenseTable().count, 24u);
  const ScnSenseTable v = ScnVendorSenseTable();
  EXPECT_EQ(ScnLookupSense(v.rows, v.count, 0x04, 0x01), kScnBecomingReady);
  EXPECT_EQ(ScnLookupSense(v.rows, v.count, 0x63, 0x00), 0x8630u);
  // With a count of 0 the row that matched above must not be found, and a null table is not read
  // whatever its count.
  EXPECT_EQ(ScnLookupSense(v.rows, 0, 0x63, 0x00), kScnUnknownSense);
  EXPECT_EQ(ScnLookupSense(nullptr, 5, 0, 0), kScnUnknownSense);
  // After Clear the transport refuses to send, just as one does whose Init failed.
  tr_.Clear();
  EXPECT_EQ(tr_.TestUnitReady(), kScnMissing);
}

}  // namespace
