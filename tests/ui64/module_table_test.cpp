// The user-interface library's feature-module table: ten modules in dispatch order
// with their private sizes, handed to the common code when the library is
// loaded.
#include <gtest/gtest.h>

#include "tests/support/module_table_check.h"
#include "ui64/modules/ui_module_handlers.h"
#include "ui64/outside_modules.h"
#include "ui64/ucf_module_table.h"

namespace {

TEST(ModuleTable, TenModulesHandedToTheContexts) {
  kelptest::ExpectLibraryModuleTable(true, &UiJobEventHandler, &UiJobActionHandler);
  // The attach also put the outside modules' clients into the seams.
  UiRemoveOutsideModules();
}

}  // namespace
