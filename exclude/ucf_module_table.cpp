// This library's feature-module table: the non-interface build of the ten
// modules, whose job module also tells the device query to read the tray
// details (event 21).
#include "exclude/ucf_module_table.h"
#include "common/modules/module_handlers.h"
#include "common/modules/noninterface_table.h"

int ExcJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventTrayDetails) return UcfJobAnswerTrayDetails();
  return UcfJobEventHandler(ctx, event, params, privateBlock);
}

namespace {

constexpr std::array<UcfModule, kUcfModuleCount> kModules = UcfStandardModules({.job = ExcJobEventHandler});

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules.data();
}
