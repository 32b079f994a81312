// The query library's feature-module table: ten modules in dispatch order
// with their private sizes, handed to the common code when the library is
// loaded.
#include <gtest/gtest.h>

#include "exclude/ucf_module_table.h"
#include "tests/support/module_table_check.h"

namespace {

TEST(ModuleTable, TenModulesHandedToTheContexts) {
  kelptest::ExpectLibraryModuleTable(false, &ExcJobEventHandler);
}

}  // namespace
