// The user-interface library's feature-module table: the modules' action and
// event handlers as this library answers them. The modules' page handlers
// join the user-interface slots as the pages are built; until then a module
// without one answers no window message.
#include "ui64/ucf_module_table.h"

#include "common/modules/noninterface_table.h"
#include "ui64/modules/ui_module_handlers.h"

namespace {

constexpr std::array<UcfModule, kUcfModuleCount> kModules = {{
    UcfMakeModule(kUcfPresets, {.event = UiPresetEventHandler}),
    UcfMakeModule(kUcfWatermarks, {.action = UcfWatermarkActionHandler}),
    UcfMakeModule(kUcfColorMatching, {.action = UiCmmActionHandler, .event = UcfCmmEventHandler}),
    UcfMakeModule(kUcfCustomSize, {.action = UcfCustomSizeActionHandler, .event = UcfCustomSizeEventHandler}),
    UcfMakeModule(kUcfChapters, {.action = UcfChapterActionHandler, .event = UiChapterEventHandler}),
    UcfMakeModule(kUcfInstallableOptions, {}),
    UcfMakeModule(kUcfFontSubstitution, {.event = UcfFontEventHandler}),
    UcfMakeModule(kUcfSummary, {}),
    UcfMakeModule(kUcfSettingLocks, {.action = UiLockActionHandler, .event = UiLockEventHandler}),
    UcfMakeModule(kUcfJob, {.action = UiJobActionHandler, .event = UiJobEventHandler}),
}};

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules.data();
}
