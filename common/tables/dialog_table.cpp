#include "common/tables/dialog_table.h"

#include "common/tables/table_root.h"

namespace {

// The dialogs' items come with the item table; until then each dialog has
// none.
constexpr DialogDesc kDialogs[] = {
#define DIALOG(id, symbol, node, flags, help) \
  {id, node, flags, #symbol, help, nullptr, 0, 0, 0, nullptr, 0, 0},
#include "common/tables/dialog_table.def"
#undef DIALOG
};
static_assert(sizeof(kDialogs) / sizeof(kDialogs[0]) == kDialogCount, "79 dialogs");

}  // namespace

constinit const TableDescriptor kStaticDialogTable = {kDialogCount, kDialogs};
