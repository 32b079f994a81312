#include "common/modules/noninterface_table.h"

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

const UcfModule* UcfNonInterfaceModules(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules;
}
