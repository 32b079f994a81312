#include "common/modules/noninterface_table.h"

namespace {

constexpr std::array<UcfModule, kUcfModuleCount> kModules = UcfStandardModules(UcfJobEventHandler);

}  // namespace

const UcfModule* UcfNonInterfaceModules(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules.data();
}
