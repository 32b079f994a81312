// This library's feature-module table: the non-interface build of the ten
// modules.
#include "common/modules/module_handlers.h"
#include "common/modules/noninterface_table.h"

const UcfModule* UcfModuleTable(int* count) { return UcfNonInterfaceModules(count); }
