#include "common/tables/size_constants.h"

#include "common/tables/option_ids.h"

namespace {
constexpr SettingsSizes kNt = {220, 1016, 1236, 5264, 10732};
constexpr SettingsSizes kWin9x = {148, 1024, 1172, 5264, 10668};
static_assert(kNt.dm == kNt.dmPublic + kNt.dmExtra && kWin9x.dm == kWin9x.dmPublic + kWin9x.dmExtra);

// The libraries are 64-bit NT-family DLLs: the Windows 9x layout is known to
// the stored formats but never the running platform.
constexpr bool kRunsOnWin9x = false;
}  // namespace

const SettingsSizes& TblSettingsSizes(bool win9x) { return win9x ? kWin9x : kNt; }

UINT OptDmPublicSize() { return TblSettingsSizes(kRunsOnWin9x).dmPublic; }
UINT OptDmExtraSize() { return TblSettingsSizes(kRunsOnWin9x).dmExtra; }
UINT OptDmSize() { return TblSettingsSizes(kRunsOnWin9x).dm; }
UINT OptConfigAreaSize() { return TblSettingsSizes(kRunsOnWin9x).configArea; }
UINT OptSettingsBlockSize() { return TblSettingsSizes(kRunsOnWin9x).settingsBlock; }

bool OptKeepsEmptyString(UINT id) {
  return id == opt::kdmCopyProtectChar || id == opt::wdmAuthenticationUserName;
}
