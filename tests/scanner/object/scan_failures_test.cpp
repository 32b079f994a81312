// Scan jobs when the page, the device or the library do not go as planned:
// short pages, end of medium, a device that is not ready or has no data yet,
// transfers stopped half-way, library warnings and failures, a device or
// library that never finishes, and the certification of the user.
#include "scanner/object/scanner_object.h"
#include "tests/scanner/fixtures/scan_fixture.h"

namespace {

using namespace scntest;

class ScanFailureTest : public ScanTest {
 protected:
  KtwScanSettings Small(DWORD type, DWORD feeder = 0, DWORD side_mode = 0, bool plain = false) {
    KtwScanSettings s = Settings();
    s.image_type = type;
    s.x_dpi = s.y_dpi = 50;
    s.area = {0, 0, 600, 400};  // 118 x 78 pixels
    s.feeder = feeder;
    s.side_mode = side_mode;
    // An area to imprint, outside the page: jobs of the kinds that read the
    // whole page before any output, with nothing drawn on it.
    if (!plain) {
      s.imprint[0][0] = KtwImprint{1, 1, "X", 0, 0, 60000, 60000, 0, 0, 0};
      s.imprint[1][0] = s.imprint[0][0];
    }
    Use(s);
    return s;
  }
  // A memory transfer of the page after its size transfer.
  PageImage ReadPage(const KtwScanSettings& s) {
    ScnImageFrame frame{};
    EXPECT_EQ(DriveSize(&frame), 0u);
    std::vector<BYTE> data;
    EXPECT_EQ(DriveMemory(&data, 64 * 1024), 0u);
    return Lines(s, data);
  }
  static const BYTE* Line(const PageImage& p, DWORD y) {
    return p.data.data() + static_cast<size_t>(y) * p.bpl;
  }
  static bool LineIs(const PageImage& p, DWORD y, BYTE v, DWORD bytes) {
    for (DWORD i = 0; i < bytes; ++i)
      if (Line(p, y)[i] != v) return false;
    return true;
  }
};

TEST_F(ScanFailureTest, ShortPagesAreCompletedWithFill) {
  struct Case {
    const char* what;
    DWORD connection, type, feeder, fill_mode, reverse;
    bool medium;  // the page ends with end of medium instead of end of data
    BYTE fill;
    bool at_end;     // the data stay at the top, fill below
    bool fill_only;  // the page keeps nothing but fill
  };
  const Case cases[] = {
      {"gray, end of data", 0, 2, 0, 0, 0, false, 0xFF, true, false},
      {"bits, end of medium", 2, 0, 1, 0, 0, true, 0xFF, true, false},
      {"colour, data at the bottom", 0, 7, 0, 1, 0, false, 0xFF, false, false},
      {"gray reversed, fill 0", 2, 2, 0, 0, 1, false, 0x00, true, false},
      {"eight colours, end of data", 0, 3, 0, 0, 0, false, 0x77, true, false},
      {"eight colours, end of medium: only fill", 2, 3, 1, 0, 0, true, 0x77, true, true},
  };
  constexpr DWORD kLines = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_reset_();
    KtwScanSettings s = Small(c.type, c.feeder);
    s.fill_mode = c.fill_mode;
    s.reverse = c.reverse;
    Use(s);
    KtwSimDevice d = Device();
    (c.medium ? d.medium_lines : d.short_lines) = kLines;
    Use(d);
    ASSERT_EQ(Open(c.connection), 0u);
    ASSERT_EQ(scoStartJob(), 0u);
    const PageImage p = ReadPage(s);
    ASSERT_EQ(p.lines, 78u);
    const DWORD used = (p.width * p.bits + 7) / 8;
    const DWORD first_fill = c.fill_only ? 0 : c.at_end ? kLines : 0;
    const DWORD last_fill = c.fill_only || c.at_end ? p.lines : p.lines - kLines;
    DWORD wrong_fill = 0, wrong_data = 0;
    for (DWORD y = first_fill; y < last_fill; ++y) wrong_fill += !LineIs(p, y, c.fill, used - (p.bits == 4));
    if (!c.fill_only && !c.reverse) {
      // The data lines are the page's first lines, where they were put.
      const DWORD offset = c.at_end ? 0 : p.lines - kLines;
      for (DWORD y = 0; y < kLines; ++y)
        for (DWORD x = 0; x < p.width; ++x)
          wrong_data += !Same(LinePixel(p, x, y + offset), Expected(s, x, y));
    }
    EXPECT_EQ(wrong_fill, 0u);
    EXPECT_EQ(wrong_data, 0u);
    EXPECT_EQ(scoEndJob(), 0u);
    scoDiscardScannerObject();
  }
}

TEST_F(ScanFailureTest, ANotReadyDeviceFailsTheStepUntilItIsReady) {
  const KtwScanSettings s = Small(2);
  ASSERT_EQ(Open(0), 0u);
  ASSERT_EQ(scoStartJob(), 0u);
  KtwSimDevice d = Device();
  d.not_ready = 3;
  Use(d);
  ScnImageFrame frame{};
  DWORD progress = 0;
  // The step that meets the device fails, and runs again on the next call.
  for (int i = 0; i < 3; ++i) {
    DWORD rc;
    do rc = scoGetImageSize(&frame, &progress);
    while (static_cast<INT>(rc) == -5);
    EXPECT_EQ(rc, static_cast<DWORD>(kScnNotReady));
  }
  EXPECT_EQ(DriveSize(&frame), 0u);
  HGLOBAL dib = nullptr;
  ASSERT_EQ(DriveDib(&dib), 0u);
  EXPECT_EQ(DibMismatches(s, TakeDib(dib)), 0u);

  // A device that stays not ready: the caller stops the transfer, which waits
  // five seconds for the device and reports that it is still not ready.
  d = Device();
  d.not_ready = 1000;
  Use(d);
  DWORD rc;
  do rc = scoGetImageSize(&frame, &progress);
  while (static_cast<INT>(rc) == -5);
  EXPECT_EQ(rc, static_cast<DWORD>(kScnNotReady));
  sleeps_.clear();
  EXPECT_EQ(scoStopImageTransfer(), static_cast<DWORD>(kScnNotReady));
  EXPECT_EQ(sleeps_, std::vector<DWORD>(5, 1000));
  EXPECT_FALSE(ScnObject().job->Transferring());
  d.not_ready = 0;
  Use(d);
  EXPECT_EQ(scoEndJob(), 0u);
}

TEST_F(ScanFailureTest, DataNotYetThereIsAskedForAgain) {
  for (DWORD connection : {0u, 2u}) {
    SCOPED_TRACE(connection);
    sim_reset_();
    KtwScanSettings s = Small(7);
    s.transfer_mode = 1;  // the device waits for its first data
    Use(s);
    KtwSimDevice d = Device();
    d.pending = 4;
    Use(d);
    ASSERT_EQ(Open(connection), 0u);
    ASSERT_EQ(scoStartJob(), 0u);
    ScnImageFrame frame{};
    DWORD waits = 0;
    const DWORD rc = Drive([&](DWORD* p) {
      const DWORD r = scoGetImageSize(&frame, p);
      waits += static_cast<INT>(r) == -3;
      return r;
    });
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(waits, 4u);
    HGLOBAL dib = nullptr;
    ASSERT_EQ(DriveDib(&dib), 0u);
    EXPECT_EQ(DibMismatches(s, TakeDib(dib)), 0u);
    EXPECT_EQ(scoEndJob(), 0u);
    scoDiscardScannerObject();
  }
}

TEST_F(ScanFailureTest, ADeviceOrLibraryThatNeverFinishesEndsTheStepWithAnError) {
  Small(7);
  kelp::sandbox::SetTickCount(1000);
  KtwSimDevice d = Device();
  d.pending = 0xFFFFFFFF;  // never any data
  Use(d);
  KtwScanSettings s = Settings();
  s.transfer_mode = 1;
  Use(s);
  ASSERT_EQ(Open(2), 0u);
  ASSERT_EQ(scoStartJob(), 0u);
  ScnImageFrame frame{};
  const DWORD rc = Drive([&](DWORD* p) {
    kelp::sandbox::AdvanceTickCount(1000);
    return scoGetImageSize(&frame, p);
  });
  EXPECT_EQ(rc, static_cast<DWORD>(kScnTimedOut));
  EXPECT_LT(calls_, 200u);
  // Stopping a transfer that waits for its first data gives the session up.
  EXPECT_EQ(scoStopImageTransfer(), 0u);
  EXPECT_EQ(scoEndJob(), 0u);
  d.pending = 0;
  Use(d);
  ASSERT_EQ(scoStartJob(), 0u);

  // The library keeps running: the same limit.
  KtwLibBehaviour never{0, FALSE, 0, TRUE};
  lib_behaviour_(&never);
  EXPECT_EQ(Drive([&](DWORD* p) {
              kelp::sandbox::AdvanceTickCount(1000);
              return scoGetImageSize(&frame, p);
            }),
            static_cast<DWORD>(kScnTimedOut));
  EXPECT_EQ(scoStopImageTransfer(), 0u);
  EXPECT_GE(LibStats().cancel, 1u);  // stopped in the library's phase
  EXPECT_EQ(scoEndJob(), 0u);
  kelp::sandbox::UseRealTickCount();
}

TEST_F(ScanFailureTest, ABandTransferWhoseLibraryNeverFinishesFails) {
  Small(2, 0, 0, true);
  ASSERT_EQ(Open(0), 0u);
  ASSERT_EQ(scoStartJob(), 0u);
  KtwLibBehaviour never{0, FALSE, 0, TRUE};
  lib_behaviour_(&never);
  std::vector<BYTE> data;
  EXPECT_EQ(DriveMemory(&data, 4096), static_cast<DWORD>(kScnTimedOut));
  EXPECT_EQ(scoEndJob(), 0u);
}

TEST_F(ScanFailureTest, StoppingInTheMiddleFreesThePageAndANewTransferRuns) {
  const KtwScanSettings s = Small(7);
  ASSERT_EQ(Open(0), 0u);
  ASSERT_EQ(scoStartJob(), 0u);
  KtwLibBehaviour slow{4, FALSE, 0, FALSE};
  lib_behaviour_(&slow);
  ScnImageFrame frame{};
  DWORD progress = 0;
  // Into the library's run of the page.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(static_cast<INT>(scoGetImageSize(&frame, &progress)) < 0, true);
  EXPECT_TRUE(ScnObject().job->Transferring());
  EXPECT_EQ(scoStopImageTransfer(), 0u);
  EXPECT_EQ(LibStats().cancel, 1u);
  EXPECT_FALSE(ScnObject().job->Transferring());
  EXPECT_EQ(ScnObject().job->Band().handle, 0u);
  // Operations wait for no transfer: a feed is refused only while one runs.
  EXPECT_EQ(scoOperateScanner(5, 0, 0), static_cast<DWORD>(kScnNotSupported));
  // The page again, whole.
  EXPECT_EQ(DriveSize(&frame), 0u);
  HGLOBAL dib = nullptr;
  ASSERT_EQ(DriveDib(&dib), 0u);
  EXPECT_EQ(DibMismatches(s, TakeDib(dib)), 0u);
  // Stopped half-way through a memory transfer of the next page.
  EXPECT_EQ(DriveSize(&frame), 0u);
  BYTE buffer[1024];
  DWORD written = 0;
  EXPECT_EQ(static_cast<INT>(scoGetImageMemory(buffer, &written, sizeof(buffer), &progress)), -1);
  EXPECT_EQ(scoOperateScanner(1, 0, 0), static_cast<DWORD>(kScnTransferRunning));
  EXPECT_EQ(scoStopImageTransfer(), 0u);
  EXPECT_EQ(scoEndJob(), 0u);
}

TEST_F(ScanFailureTest, LibraryWarningsAndFailuresReachTheCaller) {
  const KtwScanSettings s = Small(2);
  ASSERT_EQ(Open(2), 0u);
  ASSERT_EQ(scoStartJob(), 0u);
  KtwLibBehaviour warn{16, TRUE, 0, FALSE};
  lib_behaviour_(&warn);
  ScnImageFrame frame{};
  EXPECT_EQ(DriveSize(&frame), static_cast<DWORD>(kScnLibFinishedWarning));
  EXPECT_EQ(frame.width, 118u);
  // A failing slice fails the step; the next call runs it again.
  KtwLibBehaviour fail{16, FALSE, 2, FALSE};
  lib_behaviour_(&fail);
  HGLOBAL dib = nullptr;
  EXPECT_EQ(DriveDib(&dib), static_cast<DWORD>(kKtwLibFailed));
  EXPECT_EQ(DriveDib(&dib), 0u);
  EXPECT_EQ(DibMismatches(s, TakeDib(dib)), 0u);
  EXPECT_EQ(scoEndJob(), 0u);
}

TEST_F(ScanFailureTest, AFailingTransportEndsTheStepWithItsCode) {
  Small(2);
  ASSERT_EQ(Open(2), 0u);
  ASSERT_EQ(scoStartJob(), 0u);
  // Every answer of the module is a failed request.
  KtwSimAnswer failed{0xFE, 0, 0, 14, 0, 0, 0, 0, -1, FALSE, 100000};
  sim_queue_(&failed);
  ScnImageFrame frame{};
  EXPECT_EQ(DriveSize(&frame), static_cast<DWORD>(kScnRequestFailed));
  EXPECT_EQ(scoStopImageTransfer(), static_cast<DWORD>(kScnRequestFailed));
  sim_reset_();
  // A vendor device that stays "becoming ready" is polled 101 times, 300 ms apart.
  KtwSimDevice d = Device();
  d.becoming = 1000;
  Use(d);
  sleeps_.clear();
  EXPECT_EQ(DriveSize(&frame), static_cast<DWORD>(kScnBecomingReady));
  EXPECT_EQ(sleeps_, std::vector<DWORD>(100, 300));
  d.becoming = 0;
  Use(d);
  EXPECT_EQ(scoEndJob(), 0u);
}

TEST_F(ScanFailureTest, CertificationSendsTheUserAndPasswordOnlyAsAllowed) {
  struct Case {
    const char* what;
    const char *user, *password, *device_user, *device_password, *panel;
    LCID system;
    DWORD status;
    bool password_sent;
  };
  const Case cases[] = {
      {"accepted", "alice", "s3cret", "alice", "s3cret", "en", 0x0409, 0, true},
      {"wrong password refused", "alice", "guess", "alice", "s3cret", "en", 0x0409, 0x88B1, true},
      {"unknown user refused", "mallory", "x", "alice", "", "en", 0x0409, 0x88B0, false},
      {"panel cannot show the password", "alice", "p\xE4ss", "alice", "", "en", 0x0411, 0, false},
      {"panel in an unknown language", "alice", "pass", "alice", "", "xx", 0x0409, 0, false},
      {"panel in the system's language", "alice", "p\xE4ss", "alice", "p\xE4ss", "ja", 0x0411, 0, true},
      {"no user name", "", "", "", "", "en", 0x0409, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim_reset_();
    Small(2);
    credentials_(c.user, c.password);
    KtwSimDevice d = Device();
    std::strcpy(d.user, c.device_user);
    std::strcpy(d.password, c.device_password);
    Use(d);
    sim_language_(c.panel);
    kelp::sandbox::SetUserLocale(c.system);
    ASSERT_EQ(Open(2), 0u);
    const DWORD before = sim_count_();
    EXPECT_EQ(scoStartJob(), c.status);
    EXPECT_EQ(ScnObject().job_active, c.status == 0);
    KtwSimSend user{}, password{};
    ASSERT_TRUE(sim_send_(0, &user));
    EXPECT_EQ(user.type, 0x87);
    EXPECT_EQ(user.length, c.user[0] ? 64u : 1u);
    EXPECT_STREQ(reinterpret_cast<char*>(user.data), c.user);
    EXPECT_EQ(sim_send_(1, &password) == TRUE, c.password_sent);
    if (c.password_sent) {
      EXPECT_EQ(password.type, 0x88);
      EXPECT_EQ(password.length, 64u);
      EXPECT_STREQ(reinterpret_cast<char*>(password.data), c.password);
    }
    // The request blocks carry the data's address, never the secret itself.
    const size_t n = std::strlen(c.password);
    for (DWORD i = before; n >= 4 && i < sim_count_(); ++i) {
      BYTE block[64];
      sim_request_(i, block);
      EXPECT_EQ(std::search(block, block + 64, c.password, c.password + n), block + 64);
    }
    if (c.status) {
      // A refused job ends the device's job: the unit released, the session closed.
      BYTE last[64];
      sim_request_(sim_count_() - 1, last);
      EXPECT_EQ(last[25], 0xF1);
    }
    scoEndJob();
    scoDiscardScannerObject();
  }
  kelp::sandbox::SetUserLocale(0x0409);
}

}  // namespace

namespace {

using namespace scntest;

class ScanBlockTest : public ScanTest {
 protected:
  KtwScanSettings Page(bool plain) {
    profile_reset_();
    KtwScanSettings s = Settings();
    s.image_type = 2;
    s.x_dpi = s.y_dpi = 50;
    s.area = {0, 0, 600, 400};  // 120 bytes a line, 78 lines
    if (!plain) {
      s.imprint[0][0] = KtwImprint{1, 1, "X", 0, 0, 60000, 60000, 0, 0, 0};
    }
    Use(s);
    return s;
  }
};

TEST_F(ScanBlockTest, ALibraryThatOverstatesItsBytesCannotMakeADeliveryReadPastTheBlock) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "band transfer" : "page transfer");
    const KtwScanSettings s = Page(plain);
    ASSERT_EQ(Open(0), 0u);
    ASSERT_EQ(scoStartJob(), 0u);
    KtwLibBehaviour inflate{0, FALSE, 0, FALSE, 50};
    lib_behaviour_(&inflate);
    if (!plain) {
      ScnImageFrame frame{};
      ASSERT_EQ(DriveSize(&frame), 0u);
    }
    std::vector<BYTE> data;
    ASSERT_EQ(DriveMemory(&data, 120 * 10), 0u);
    // What the buffer holds, and nothing beyond it.
    EXPECT_EQ(data.size(), 120u * 78);
    EXPECT_EQ(LineMismatches(s, Lines(s, data)), 0u);
    EXPECT_EQ(scoEndJob(), 0u);
    scoDiscardScannerObject();
    KtwLibBehaviour plain_behaviour{};
    lib_behaviour_(&plain_behaviour);
  }
}

TEST_F(ScanBlockTest, EveryBlockIsFreedOnceOnEveryPath) {
  enum Path { kHandOver, kFile, kMemory, kStop, kEndWithPage, kCloseWithPage, kDiscardWithPage, kPreview };
  for (int path = kHandOver; path <= kPreview; ++path) {
    SCOPED_TRACE(path);
    Page(false);
    ASSERT_EQ(Open(2), 0u);
    ASSERT_EQ(scoStartJob(), 0u);
    const size_t before = kelp::sandbox::LiveGlobalBlocks();
    ScnImageFrame frame{};
    DWORD progress = 0;
    HGLOBAL dib = nullptr;
    if (path != kPreview) {
      ASSERT_EQ(DriveSize(&frame), 0u);
    }
    switch (path) {
      case kHandOver:
        ASSERT_EQ(DriveDib(&dib), 0u);
        break;
      case kFile:
        ASSERT_EQ(Drive([&](DWORD* p) { return scoGetImageFile("C:\\Scan\\f.bmp", 0, 0, p); }), 0u);
        break;
      case kMemory: {
        std::vector<BYTE> data;
        ASSERT_EQ(DriveMemory(&data, 4096), 0u);
        break;
      }
      case kStop:
        ASSERT_EQ(static_cast<INT>(scoGetImageDIB(&dib, 0, &progress)), -2);
        EXPECT_EQ(scoStopImageTransfer(), 0u);
        break;
      case kPreview:
        ASSERT_EQ(Drive([&](DWORD* p) { return scoGetImagePreview(&dib, 0, p); }), 0u);
        break;
      default:
        break;  // the page read stays with the job
    }
    // Handed over: the caller's block, and only that one, is still there.
    EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), before + (dib ? 1 : path >= kEndWithPage ? 1 : 0));
    if (path == kCloseWithPage)
      scoClose();
    else if (path == kDiscardWithPage)
      scoDiscardScannerObject();
    else
      EXPECT_EQ(scoEndJob(), 0u);
    EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), before + (dib ? 1 : 0));
    if (dib) {
      EXPECT_GT(GlobalSize(dib), 40u);  // still the caller's after the job
      GlobalFree(dib);
    }
    scoDiscardScannerObject();
  }
}

}  // namespace
