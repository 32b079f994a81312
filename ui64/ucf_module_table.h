// The user-interface library's feature-module table (UcfModuleTable,
// common/modules/module_handlers.h) and the handlers of its own
// (ui64/modules/ui_module_handlers.h), among them the job-handling module's
// event handler that runs the device-configuration update.
#pragma once

#include "common/modules/module_handlers.h"
#include "ui64/modules/ui_module_handlers.h"
