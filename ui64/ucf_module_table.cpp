// The user-interface library's feature-module table. The modules' page
// handlers join their slots as the modules are built; until then a module
// without one answers nothing.
#include "ui64/ucf_module_table.h"
#include "common/modules/job_module.h"
#include "common/modules/noninterface_table.h"
#include "ui64/devquery/device_query.h"

int UiJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventRunDeviceUpdate) return BidiUpdateWithProgress(ctx, static_cast<HWND>(params));
  if (event == kEventTrayDetails) return 1;
  return UcfJobEventHandler(ctx, event, params, privateBlock);
}

namespace {

constexpr std::array<UcfModule, kUcfModuleCount> kModules = UcfStandardModules(UiJobEventHandler);

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules.data();
}
