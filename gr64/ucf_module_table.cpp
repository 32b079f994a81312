// This library's feature-module table: the non-interface build of the ten
// modules, with the rendering library's chapter module, which leaves the
// chapter default trays as they are (nothing here chooses trays), and its
// custom paper-size module, which does not answer event 47 (no item action
// runs here).
#include "common/modules/module_handlers.h"
#include "common/modules/noninterface_table.h"

namespace {

int RenderingChapterEvent(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventResetChapterTrays) return 0;
  return UcfChapterEventHandler(ctx, event, params, privateBlock);
}

int RenderingCustomSizeEvent(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventItemActionRuns) return 0;
  return UcfCustomSizeEventHandler(ctx, event, params, privateBlock);
}

constexpr std::array<UcfModule, kUcfModuleCount> kModules =
    UcfStandardModules({.chapter = RenderingChapterEvent, .customSize = RenderingCustomSizeEvent});

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules.data();
}
