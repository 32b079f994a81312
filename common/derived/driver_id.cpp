// Driver id from the driver INI.
#include "common/derived/driver_id.h"

#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/sys/printer_facts.h"

namespace {

// A null or empty path fails, as do relative and UNC paths; the second character is read only
// after the first proved to be a letter.
bool IsDriveLetterPath(const WCHAR* path) {
  if (path == nullptr) return false;
  const WCHAR c = path[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

}  // namespace

void DerLoadDriverIdFrom(DriverContext* ctx, const WCHAR* driverIniPath, const WCHAR* driverName) {
  // The 0 is stored even when the read is skipped, so an id left from an earlier driver cannot
  // remain in the key.
  UINT id = 0;
  if (IsDriveLetterPath(driverIniPath) && driverName != nullptr && driverName[0] != 0) {
    id = SysIniReadInt(driverName, TEXT("DriverID"), 0, driverIniPath);
  }
  OptSetRaw(ctx, opt::kdmDriverID, id);
}

void OptLoadDriverId(DriverContext* ctx) {
  DerLoadDriverIdFrom(ctx, CtxGetDriverIniPath(ctx), CtxGetDriverName(ctx));
}
