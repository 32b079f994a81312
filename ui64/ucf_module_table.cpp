// The user-interface library's feature-module table: the modules' action,
// window-message and event handlers as this library answers them.
#include "ui64/ucf_module_table.h"

#include "common/modules/noninterface_table.h"
#include "ui64/modules/ui_module_handlers.h"

namespace {

// Each row ties a module id to the handlers this library gives it; a handler the row does not name
// keeps its default, as with kUcfSummary, which has only a ui handler. The array's size is
// kUcfModuleCount, so a new module needs its row and the count changed together: a row too many
// does not compile, while a row too few leaves a value-initialized entry at the end without an
// error.
constexpr std::array<UcfModule, kUcfModuleCount> kModules = {{
    UcfMakeModule(kUcfPresets, {.ui = UcfPresetUiHandler, .event = UiPresetEventHandler}),
    UcfMakeModule(
        kUcfWatermarks,
        {.action = UcfWatermarkActionHandler, .ui = UcfWatermarkUiHandler, .event = UiWatermarkEventHandler}),
    UcfMakeModule(kUcfColorMatching,
                  {.action = UiCmmActionHandler, .ui = UcfCmmUiHandler, .event = UcfCmmEventHandler}),
    UcfMakeModule(kUcfCustomSize, {.action = UcfCustomSizeActionHandler,
                                   .ui = UcfCustomSizeUiHandler,
                                   .event = UcfCustomSizeEventHandler}),
    UcfMakeModule(
        kUcfChapters,
        {.action = UiChapterActionHandler, .ui = UcfChapterUiHandler, .event = UiChapterEventHandler}),
    UcfMakeModule(kUcfInstallableOptions, {.ui = UcfOptUiHandler}),
    UcfMakeModule(kUcfFontSubstitution, {.ui = UcfFontUiHandler, .event = UcfFontEventHandler}),
    UcfMakeModule(kUcfSummary, {.ui = UcfSummaryUiHandler}),
    UcfMakeModule(kUcfSettingLocks,
                  {.action = UiLockActionHandler, .ui = UcfLockUiHandler, .event = UiLockEventHandler}),
    UcfMakeModule(kUcfJob, {.action = UiJobActionHandler, .ui = UcfJobUiHandler, .event = UiJobEventHandler}),
}};

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  // The table has static storage, so the pointer stays good while the library is loaded and is not
  // the caller's to free.
  return kModules.data();
}
