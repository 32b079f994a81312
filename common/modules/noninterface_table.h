// The module table without window work, which the rendering and the query
// library carry (and the host tool plays): every user-interface slot holds
// UcfNoUi, the modules answer the actions and events of their non-interface
// builds.
#pragma once

#include <array>

#include "common/context/feature_modules.h"
#include "common/modules/chapter_module.h"
#include "common/modules/job_module.h"
#include "common/modules/module_handlers.h"

// The feature modules in table order, as every library carries them; a
// library whose job or chapter module answers other events passes its own
// handler.
constexpr std::array<UcfModule, kUcfModuleCount> UcfStandardModules(
    UcfEventHandler jobEvent, UcfEventHandler chapterEvent = UcfChapterEventHandler) {
  return {{
      UcfMakeModule(kUcfPresets, {}),
      UcfMakeModule(kUcfWatermarks, {}),
      UcfMakeModule(kUcfColorMatching, {}),
      UcfMakeModule(kUcfCustomSize, {}),
      UcfMakeModule(kUcfChapters, {.action = UcfChapterActionHandler, .event = chapterEvent}),
      UcfMakeModule(kUcfInstallableOptions, {}),
      UcfMakeModule(kUcfFontSubstitution, {}),
      UcfMakeModule(kUcfSummary, {}),
      UcfMakeModule(kUcfSettingLocks, {}),
      UcfMakeModule(kUcfJob, {.action = UcfJobActionHandler, .event = jobEvent}),
  }};
}

const UcfModule* UcfNonInterfaceModules(int* count);
