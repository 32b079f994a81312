// The item filters of settings-file transfers: which option ids a mode keeps.
// Passwords (207, 208, 610, 682, 1113-1116) never reach a settings file.
#include "common/settingsfiles/item_filters.h"

#include "common/lookup/key_value_sets.h"
#include "common/settingsfiles/settings_file_modes.h"
#include "common/storage/custom_media.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_key.h"

namespace {

bool In(WORD id, WORD first, WORD last) { return id >= first && id <= last; }

// F2: a plain read leaves out the device-mode header, the computed and
// environment ids, the work and printer-section internals, the printer
// configuration and the job passwords and print-file items.
bool F2Drops(WORD id) {
  return id == 0 || TblListHasValue(kValueListHeaderKeysFile, id) || In(id, 697, 914) || In(id, 1250, 1543) ||
         In(id, 10001, 10434) || id == 207 || id == 208 || In(id, 608, 610) || id == 682 || id == 683;
}

}  // namespace

bool SetFileItemFilterExtended(WORD id) {
  return In(id, 10001, 10434) && !TblListHasValue(kValueListConfigKeysExcluded, id);
}

bool SetFileItemFilterCustomMedia(WORD id, DriverContext* ctx) {
  return In(id, 1495, 1543) && StoreCustomMediaInUse(ctx);
}

namespace {

// F3 / F4 of the all-keys mode.
bool AllKeysKeeps(WORD id, DriverContext* ctx) {
  return SetFileItemFilterExtended(id) || SetFileItemFilterCustomMedia(id, ctx);
}

}  // namespace

bool SetFileInstallFilterKeeps(DWORD mode, WORD id) {
  return !(mode & kSfInstall) || (id != 0 && !TblListHasValue(kValueListHeaderKeysInstall, id));
}

bool SetFileItemFiltersKeep(DWORD mode, WORD id, UINT64 state, DriverContext* ctx) {
  if ((mode & kSfAllKeys) && !AllKeysKeeps(id, ctx)) return false;
  if (SetFilePlainRead(mode) && F2Drops(id)) return false;
  if (SetFilePlainRead(mode) && (id == 562 || id == 563)) return false;   // F6
  if ((mode & kSfDump) && (state & kStateLayoutMask) == 0) return false;  // layout group only
  if (In(id, 1113, 1116)) return false;                                   // F8
  if ((mode & kSfInstall) && (id == 530 || id == 531 || id == 562 || id == 563)) return false;  // F5
  if (In(id, 1201, 1216)) return false;                                                         // F9
  if (SetFilePlainWrite(mode) && (id == 207 || id == 208 || In(id, 608, 610) || In(id, 681, 683)))
    return false;                                                                             // F7
  if ((mode & kSfWrite) && (id == 207 || id == 208 || id == 610 || id == 682)) return false;  // F10
  return true;
}
