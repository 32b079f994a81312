// This library's feature-module table: the non-interface build of the ten
// modules, with the chapter module of the rendering library, which leaves
// the chapter default trays as they are (nothing here chooses trays).
#include "common/modules/module_handlers.h"
#include "common/modules/noninterface_table.h"

namespace {

int RenderingChapterEvent(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventResetChapterTrays) return 0;
  return UcfChapterEventHandler(ctx, event, params, privateBlock);
}

constexpr std::array<UcfModule, kUcfModuleCount> kModules =
    UcfStandardModules(UcfJobEventHandler, RenderingChapterEvent);

}  // namespace

const UcfModule* UcfModuleTable(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules.data();
}
