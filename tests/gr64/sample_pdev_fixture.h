// PDEVs of an installed sample printer made through DrvEnablePDEV, with an
// output library registered in the process that notes its calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr64/context/rendering_builds.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"
#include "platform/gdi_engine.h"
#include "tests/support/sample_driver.h"

namespace kelptest {

// An output library registered in the process under the driver directory's
// file name: it notes its calls.
inline std::vector<std::string>& Calls() {
  // A static in an inline function is one object for every translation unit that includes this
  // header, so the fakes and the tests share one list. It outlives a test, which is why SetUp
  // clears it.
  static std::vector<std::string> calls;
  return calls;
}
inline HANDLE WINAPI FakeStartDocEx(HANDLE, DWORD job) {
  Calls().push_back("StartDocEx " + std::to_string(job));
  return reinterpret_cast<HANDLE>(0x77);
}
inline BOOL WINAPI FakeWrite(HANDLE h, LPVOID, DWORD n, LPDWORD written) {
  Calls().push_back("Write");
  *written = n;
  // The write is noted and reported as complete whatever handle comes in, but it succeeds only for
  // the handle FakeStartDocEx gave out. A handle lost on the way therefore shows up as a failed
  // write.
  return h == reinterpret_cast<HANDLE>(0x77);
}
inline BOOL WINAPI FakeCall(const char* what, HANDLE h) {
  Calls().push_back(what);
  return TRUE;
}
inline BOOL WINAPI FakeStartPage(HANDLE h) { return FakeCall("StartPage", h); }
inline BOOL WINAPI FakeEndPage(HANDLE h) { return FakeCall("EndPage", h); }
inline BOOL WINAPI FakeEndDoc(HANDLE h) { return FakeCall("EndDoc", h); }
inline BOOL WINAPI FakeClose(HANDLE h) { return FakeCall("Close", h); }

class PdevLifeTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    // The base class goes first because the printer set up below uses its driver_.
    SampleDriverTest::SetUp();
    GrInstallRenderingSeams();
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, nullptr));
    library_ = kelp::sandbox::DriverDirectory() + u"\\KC52T205.DLL";
    kelp::sandbox::RegisterModule(library_, {{"DrvSplStartDocEx", reinterpret_cast<void*>(FakeStartDocEx)},
                                             {"DrvSplWritePrinter", reinterpret_cast<void*>(FakeWrite)},
                                             {"DrvSplStartPage", reinterpret_cast<void*>(FakeStartPage)},
                                             {"DrvSplEndPage", reinterpret_cast<void*>(FakeEndPage)},
                                             {"DrvSplEndDoc", reinterpret_cast<void*>(FakeEndDoc)},
                                             {"DrvSplClose", reinterpret_cast<void*>(FakeClose)}});
    Calls().clear();
    GrSetModule(reinterpret_cast<HMODULE>(this));
    DRVENABLEDATA ded{};
    ASSERT_TRUE(PdevFillEnableData(0x30101, sizeof ded, &ded));
    hdev_ = kelp::gdi::CreateDevice(ded);
  }
  void TearDown() override {
    // The device was made last in SetUp, so it goes first, while the library, the printer handle
    // and the module are still in place.
    kelp::gdi::DeleteDevice(hdev_);
    kelp::sandbox::UnregisterModule(library_);
    ClosePrinter(printer_);
    GrSetModule(nullptr);
    SampleDriverTest::TearDown();
  }

  // Runs the enable and complete calls in the engine's order and returns the driver's handle seen
  // as its record, or nullptr if DrvEnablePDEV refuses. The fixture keeps no pointer to the record
  // and TearDown does not disable it, so its end is up to the test.
  PdevRecord* Enable(DEVMODEW* dm = nullptr) {
    GDIINFO gdi{};
    DEVINFO dev{};
    HSURF patterns[HS_DDI_MAX] = {};
    DHPDEV dh = DrvEnablePDEV(dm, nullptr, HS_DDI_MAX, patterns, sizeof gdi, reinterpret_cast<ULONG*>(&gdi),
                              sizeof dev, &dev, hdev_, const_cast<LPWSTR>(u"Office"), printer_);
    if (!dh) return nullptr;
    DrvCompletePDEV(dh, hdev_);
    auto* pdev = reinterpret_cast<PdevRecord*>(dh);
    // The page sizes the settings would carry once they follow the paper.
    pdev->printableDots[0] = pdev->surfaceSize[0] = 4763;
    pdev->printableDots[1] = pdev->surfaceSize[1] = 6818;
    return pdev;
  }
  // Only dhpdev is filled in. Everything else stays zero, so a test that needs a surface type or
  // size must set it on the returned copy.
  SURFOBJ Surface(PdevRecord* pdev) {
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    return so;
  }

  HANDLE printer_ = nullptr;
  HDEV hdev_ = nullptr;
  std::u16string library_;
};

}  // namespace kelptest
