// The user-interface library's feature-module table. The modules' page
// handlers join their slots as the modules are built; until then a module
// without one answers nothing.
#include "ui64/ucf_module_table.h"
#include "common/context/feature_modules.h"
#include "common/modules/chapter_module.h"
#include "common/modules/job_module.h"
#include "common/modules/module_handlers.h"
#include "ui64/devquery/device_query.h"

int UiJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventRunDeviceUpdate) return BidiUpdateWithProgress(ctx, static_cast<HWND>(params));
  if (event == kEventTrayDetails) return 1;
  return UcfJobEventHandler(ctx, event, params, privateBlock);
}

namespace {

constexpr UcfModule kModules[kUcfModuleCount] = {
    UcfMakeModule(kUcfPresets, {}),
    UcfMakeModule(kUcfWatermarks, {}),
    UcfMakeModule(kUcfColorMatching, {}),
    UcfMakeModule(kUcfCustomSize, {}),
    UcfMakeModule(kUcfChapters, {.event = UcfChapterEventHandler}),
    UcfMakeModule(kUcfInstallableOptions, {}),
    UcfMakeModule(kUcfFontSubstitution, {}),
    UcfMakeModule(kUcfSummary, {}),
    UcfMakeModule(kUcfSettingLocks, {}),
    UcfMakeModule(kUcfJob, {.action = UcfJobActionHandler, .event = UiJobEventHandler}),
};

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules;
}
