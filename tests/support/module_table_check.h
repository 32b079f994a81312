// The check every driver library's feature-module table passes: ten modules
// in dispatch order with their private sizes and the shared job module,
// handed to the common code when the library is loaded (its DllMain fills
// the context seams' module table).
#pragma once

#include <gtest/gtest.h>

#include "common/context/context_seams.h"
#include "common/modules/job_module.h"
#include "common/modules/module_handlers.h"
#include "platform/win32.h"

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace kelptest {

// `windowWork`: the library's modules handle window messages; without it
// every user-interface slot is the handler that answers nothing. `jobAction`,
// `jobEvent`: the library's handlers of the job module.
inline void ExpectLibraryModuleTable(bool windowWork, UcfEventHandler jobEvent = &UcfJobEventHandler,
                                     UcfActionHandler jobAction = &UcfJobActionHandler) {
  int count = 0;
  const UcfModule* t = UcfModuleTable(&count);
  ASSERT_EQ(count, kUcfModuleCount);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i].privateSize, i == kUcfChapters ? kUcfChapterPrivateSize : 0u);
    EXPECT_EQ(t[i].privateBlock, nullptr);
    EXPECT_TRUE(t[i].action && t[i].ui && t[i].event);
    if (!windowWork) {
      EXPECT_EQ(t[i].ui, &UcfNoUi) << "no window message reaches a module";
    }
  }
  EXPECT_EQ(t[kUcfJob].action, jobAction);
  EXPECT_EQ(t[kUcfJob].event, jobEvent);
  const ContextSeams saved = CtxSeams();
  ASSERT_TRUE(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr));
  EXPECT_EQ(CtxSeams().modules.table, &UcfModuleTable);
  DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
  CtxSeams() = saved;
}

}  // namespace kelptest
