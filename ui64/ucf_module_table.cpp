// The user-interface library's feature-module table. The modules' page
// handlers join their slots as the modules are built; until then a module
// without one answers nothing.
#include "common/modules/chapter_module.h"
#include "common/modules/job_module.h"
#include "common/modules/module_handlers.h"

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
    UcfMakeModule(kUcfJob, {.action = UcfJobActionHandler, .event = UcfJobEventHandler}),
};

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules;
}
