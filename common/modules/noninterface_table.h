// The module table without window work, which the rendering and the query
// library carry (and the host tool plays): every user-interface slot holds
// UcfNoUi, the modules answer the actions and events of their non-interface
// builds.
#pragma once

#include <array>

#include "common/context/feature_modules.h"
#include "common/modules/chapter_module.h"
#include "common/modules/colour_matching_module.h"
#include "common/modules/custom_size_module.h"
#include "common/modules/job_module.h"
#include "common/modules/module_handlers.h"
#include "common/modules/setting_locks.h"
#include "common/modules/watermark_font_modules.h"

// The event handlers a library gives its job, chapter and custom-size modules
// in place of the common ones.
struct UcfLibraryEvents {
  UcfEventHandler job = UcfJobEventHandler;
  UcfEventHandler chapter = UcfChapterEventHandler;
  UcfEventHandler customSize = UcfCustomSizeEventHandler;
};

// The feature modules in table order, as the libraries without windows carry
// them: module 1 answers action 327, module 2 actions 111-124 and its events,
// module 3 its events, module 4 actions 303-307 and its events, module 6
// event 3 for the printer-font list, module 8 action 312, the lock actions
// and events 59 and 60, module 9 action 901 and its events.
constexpr std::array<UcfModule, kUcfModuleCount> UcfStandardModules(const UcfLibraryEvents& e = {}) {
  return {{
      UcfMakeModule(kUcfPresets, {}),
      UcfMakeModule(kUcfWatermarks, {.action = UcfWatermarkActionHandler}),
      UcfMakeModule(kUcfColorMatching, {.action = UcfCmmActionHandler, .event = UcfCmmEventHandler}),
      UcfMakeModule(kUcfCustomSize, {.event = e.customSize}),
      UcfMakeModule(kUcfChapters, {.action = UcfChapterActionHandler, .event = e.chapter}),
      UcfMakeModule(kUcfInstallableOptions, {}),
      UcfMakeModule(kUcfFontSubstitution, {.event = UcfFontEventHandler}),
      UcfMakeModule(kUcfSummary, {}),
      UcfMakeModule(kUcfSettingLocks, {.action = UcfLockActionHandler, .event = UcfLockEventHandler}),
      UcfMakeModule(kUcfJob, {.action = UcfJobActionHandler, .event = e.job}),
  }};
}

const UcfModule* UcfNonInterfaceModules(int* count);
