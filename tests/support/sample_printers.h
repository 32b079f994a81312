// Printers of the sample driver on a fresh machine and contexts built for
// them as a driver library builds them; everything made is released and
// closed when the test ends.
#pragma once

#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/paths/data_folder.h"
#include "tests/support/sample_driver.h"

namespace kelptest {

class SamplePrintersTest : public SampleDriverTest {
 protected:
  void TearDown() override {
    for (DriverContext* c : built_) CtxReleaseAs(c, kCtxReleaseDestroy);
    for (HANDLE h : open_) ClosePrinter(h);
    built_.clear();
    open_.clear();
    SampleDriverTest::TearDown();
  }

  // Installs a printer of the sample driver and opens it.
  HANDLE Install(const std::u16string& name) {
    kelp::sandbox::PrinterSetup p;
    p.name = name;
    p.driver = driver_;
    EXPECT_TRUE(kelp::sandbox::InstallPrinter(p));
    HANDLE h = nullptr;
    std::u16string n = name;
    EXPECT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(n.data()), &h, nullptr));
    if (h) open_.push_back(h);
    return h;
  }
  // A user-interface context of the printer, with the data folder the
  // install makes on a real machine.
  DriverContext* Build(HANDLE printer) {
    DriverContext* c = CtxBuild(printer, printer, 0, kCtxKindUi, 0, nullptr);
    EXPECT_NE(c, nullptr);
    if (c) built_.push_back(c);
    if (c) CtxCreateDataFolder(c);
    return c;
  }

  std::vector<HANDLE> open_;
  std::vector<DriverContext*> built_;
};

}  // namespace kelptest
