/*
 * Checks how the DriverID entry of an ini file, in the section named after the driver, ends up in
 * the kdmDriverID key. One test passes path and driver name directly; the other starts from an
 * open printer and lets the code find both.
 */
#include "common/derived/driver_id.h"

#include <gtest/gtest.h>

#include "common/optionkeys/option_keys.h"
#include "tests/support/option_context.h"
#include "tests/support/sandbox_test.h"

namespace {

class DriverId : public kelptest::SandboxTest {};

TEST_F(DriverId, FromTheDriversSectionOfADriveLetterPath) {
  PutFile(u"C:\\Drivers\\KC52M312.ini", "[KELP 4520]\r\nDriverID=37\r\n[Other]\r\nDriverID=5\r\n");
  struct Case {
    const WCHAR* path;
    const WCHAR* driver;
    UINT64 id;
  } const cases[] = {
      {TEXT("C:\\Drivers\\KC52M312.ini"), TEXT("KELP 4520"), 37},
      {TEXT("c:\\drivers\\kc52m312.ini"), TEXT("Other"), 5},
      {TEXT("C:\\Drivers\\KC52M312.ini"), TEXT("KELP 5530c"), 0},       // no section
      {TEXT("\\\\server\\share\\KC52M312.ini"), TEXT("KELP 4520"), 0},  // not a drive-letter path
      {TEXT("KC52M312.ini"), TEXT("KELP 4520"), 0},
      {nullptr, TEXT("KELP 4520"), 0},
  };
  for (const Case& c : cases) {
    kelptest::OptionContext ctx;
    // Starting at 99 shows that a failed lookup stores 0 instead of leaving the old id.
    OptSetRaw(ctx, opt::kdmDriverID, 99);
    DerLoadDriverIdFrom(ctx, c.path, c.driver);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmDriverID), c.id);
  }
}

TEST_F(DriverId, OfThePrintersDriver) {
  kelp::sandbox::DriverSetup driver;
  driver.name = u"KELP 4520";
  ASSERT_TRUE(kelp::sandbox::InstallDriver(driver));
  kelp::sandbox::PrinterSetup printer;
  printer.name = u"Office";
  printer.driver = u"KELP 4520";
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(printer));
  PutFile(kelp::sandbox::DriverDirectory() + u"\\KC52M312.ini", "[KELP 4520]\r\nDriverID=41\r\n");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<WCHAR*>(TEXT("Office")), &h, nullptr));
  kelptest::OptionContext ctx;
  // The context borrows one open handle for both fields, so it is closed only after the load.
  ctx.get()->printer = h;
  ctx.get()->printer2 = h;
  OptLoadDriverId(ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmDriverID), 41u);
  ClosePrinter(h);
}

}  // namespace
