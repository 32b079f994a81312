/*
 * Decides whether a private part can be used, must be migrated or is incompatible, and runs the
 * migration one version at a time. The steps change the context's settings, while the device mode
 * passed in is only read for its version.
 */
#include "common/devmode/devmode_version.h"

#include "common/devmode/devmode_constants.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/private_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"

namespace {

constexpr WORD kOptConvertVersion = opt::wdmConvertVersion;
constexpr char kConvertEntryName[] = "KPD_ConvertDevmode";

}  // namespace

// Against driver version 310, 305 is migrated, 410 is used and 210 is incompatible. Two versions
// below 300 are incompatible even when equal.
int DmCompareVersions(DWORD devmodeVersion, DWORD driverVersion) {
  const DWORD major = devmodeVersion / 100, minor = devmodeVersion % 100;
  const DWORD driverMajor = driverVersion / 100, driverMinor = driverVersion % 100;
  if (major < 3 && driverMajor < 3) return kDmVersionIncompatible;
  if (major == driverMajor) return minor < driverMinor ? kDmVersionMigrate : kDmVersionUse;
  return major > driverMajor ? kDmVersionUse : kDmVersionIncompatible;
}

int DmCheckPrivateVersion(const BYTE* devmode) {
  if (!devmode) return -1;
  return DmCompareVersions(DmGetPrivateVersion(devmode), dm::StaticConstant(kDcPrivateVersion));
}

int DmRunConvertSteps(DWORD from, DWORD to, DriverContext* ctx) {
  const DevmodeSeams& s = DmSeams();
  const NameRecord* name = TblFindNameByText(nullptr, kConvertEntryName);
  const WORD symbol = name ? name->symbol : 0;
  if (symbol == 0) return 0;
  // From 305 to 308 the transact runs for 306, 307 and 308; with `from` at or above `to` it does
  // not run, and the result is still 1.
  for (DWORD v = from + 1; v <= to;) {
    OptSetRaw(ctx, kOptConvertVersion, v);
    if (s.runExclusiveTransact) s.runExclusiveTransact(symbol, 0, ctx);
    ++v;
    // A step may end the migration by moving the version to the target, but
    // can neither repeat nor skip a step.
    const auto now = static_cast<DWORD>(OptGetRaw(ctx, kOptConvertVersion));
    if (now >= to) break;
  }
  return 1;
}

int DmMigratePrivate(const BYTE* devmode, DriverContext* ctx) {
  if (DmCheckPrivateVersion(devmode) != kDmVersionMigrate) return 0;
  const DWORD version = dm::Constant(ctx, kDcPrivateVersion);
  const int result = DmRunConvertSteps(DmGetPrivateVersion(devmode), version, ctx);
  // Stamped even when no conversion entry exists; otherwise the settings would still count as
  // older and be migrated again.
  if (BYTE* own = CtxGetSettingsBlock(ctx)) dm::Put32(own, dm::kOffPrivateVersion, version);
  return result;
}
