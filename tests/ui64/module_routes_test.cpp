// The user-interface library's feature-module table on the sample printer:
// which module answers each action and event, and what its answer writes.
#include <gtest/gtest.h>

#include "tests/support/module_routes.h"
#include "tests/support/sample_driver.h"
#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

using UiModuleRoutesTest = UiTest;

TEST_F(UiModuleRoutesTest, EachActionAndEventReachesItsModule) {
  // The family's driver INI gives the profile list its capacity.
  ASSERT_TRUE(CopySampleFamily());
  Add(u"P1");
  HANDLE h = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  ExpectModuleRoutes(Build(h), Library::kUserInterface);
  ClosePrinter(h);
}

}  // namespace
}  // namespace kelptest
