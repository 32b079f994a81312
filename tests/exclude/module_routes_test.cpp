// The query library's feature-module table on the sample printer: which
// module answers each action and event, and what its answer writes.
#include <gtest/gtest.h>

#include "common/assembly/context_factory.h"
#include "common/paths/data_folder.h"
#include "tests/support/module_routes.h"
#include "tests/support/sample_driver.h"

namespace kelptest {
namespace {

class QueryModuleRoutesTest : public SampleDriverTest {};

TEST_F(QueryModuleRoutesTest, EachActionAndEventReachesItsModule) {
  CtxSeams().modules.table = UcfModuleTable;
  kelp::sandbox::PrinterSetup p;
  p.name = u"Office";
  p.driver = driver_;
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, nullptr));
  DriverContext* ctx = CtxBuild(h, h, 0, kCtxKindDriverQuery, 0, nullptr);
  ASSERT_NE(ctx, nullptr);
  CtxCreateDataFolder(ctx);
  ExpectModuleRoutes(ctx, Library::kQuery);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  ClosePrinter(h);
}

}  // namespace
}  // namespace kelptest
