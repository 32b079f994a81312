/*
 * Checks that loading a driver id from an INI takes it from the section named after the driver,
 * ignores letter case in the path, and stores 0 when the path or the section cannot be used.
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
    // Seeded with 99, which no case expects, so an expected 0 proves the load overwrote the option
    // instead of leaving it untouched.
    OptSetRaw(ctx, opt::kdmDriverID, 99);
    OptLoadDriverIdFrom(ctx, c.path, c.driver);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmDriverID), c.id);
  }
}

}  // namespace
