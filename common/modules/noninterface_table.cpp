/*
 * The shared table is built at compile time; a null count is accepted.
 */
#include "common/modules/noninterface_table.h"

namespace {

constexpr std::array<UcfModule, kUcfModuleCount> kModules = UcfStandardModules();

}  // namespace

const UcfModule* UcfNonInterfaceModules(int* count) {
  if (count) *count = kUcfModuleCount;
  return kModules.data();
}
