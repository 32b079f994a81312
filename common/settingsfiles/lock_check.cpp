// The lock check of a plain settings-file load: an option whose setting is
// locked must be in the file with the value it holds now.
#include "common/derived/lock_helpers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_locks.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/lock_data.h"
#include "common/text/text_convert.h"

namespace {

// 1 locked, 0 not locked, -1 the check fails.
int LockState(WORD id, DriverContext* ctx) {
  // These cases and the list in SetFileLockedOptions belong together: an id without a case counts
  // as unlocked, and an id not in the list is skipped by SetFileCheckLocks.
  switch (id) {
    case opt::dmDefaultSource:
      return OptIsTrayLocked(ctx) ? 1 : 0;
    case opt::kdmMediaType:
      return OptIsMediaLocked(ctx) ? 1 : 0;
    case opt::kdmFuncSelectNup:
      return OptIsNupLocked(ctx) ? 1 : 0;
    case opt::kdmNUPPOSTKind:
      return OptIsNupLocked(ctx) || OptIsNupAllLocked(ctx) ? 1 : 0;
    case opt::kdmPrnMethod:
      return OptIsPrintTypeLocked(ctx) ? 1 : 0;
    case opt::kdmFuncSelectDuplex:
      return OptIsDuplexLocked(ctx) ? 1 : 0;
    case opt::dmColor:
      return OptIsColorLocked(ctx) ? 1 : 0;
    case opt::kdmDstResolutionW:
    case opt::kdmDstResolutionH:
      return OptIsResolutionLocked(ctx) ? 1 : 0;
    case opt::kdmDstResolutionBoth:
      // The resolution option's kind decides: numeric without a list (1)
      // keeps the combined code locked, a list (0) does not, no usable
      // option (-1) fails the check.
      return OptIsResolutionLocked(ctx) ? OptGetResolutionOptionKind(ctx) : 0;
    default:
      return 0;
  }
}

}  // namespace

LONGLONG SetFileOptionValue(WORD id, DriverContext* ctx) {
  OptionKey* key = nullptr;
  UINT64 raw = OptGetRaw(ctx, id, &key);
  if (!key) return 0;
  const UINT vt = TblValueType(key->typeCode);
  // Signed types are widened with their sign so that they compare with the decimal text of the
  // file: 0xFFFFFFFF is -1 for kVtI32, but 4294967295 for an unsigned type. An id without a key
  // gave 0 above.
  if (vt == kVtS8 || vt == kVtS16 || vt == kVtI32) return static_cast<INT32>(static_cast<UINT32>(raw));
  return static_cast<LONGLONG>(raw & 0xFFFFFFFFu);
}

const WORD* SetFileLockedOptions(int* count) {
  // Static, so the returned pointer stays valid and is not to be freed.
  static constexpr WORD kOptions[] = {
      opt::dmDefaultSource,   opt::kdmMediaType,        opt::kdmFuncSelectNup, opt::kdmNUPPOSTKind,
      opt::kdmPrnMethod,      opt::kdmFuncSelectDuplex, opt::dmColor,          opt::kdmDstResolutionBoth,
      opt::kdmDstResolutionW, opt::kdmDstResolutionH,
  };
  *count = static_cast<int>(sizeof(kOptions) / sizeof(kOptions[0]));
  return kOptions;
}

// The failing state -1 counts as locked here too.
BOOL SetFileOptionLocked(WORD id, DriverContext* ctx) { return LockState(id, ctx) != 0; }

int SetFileCheckLocks(const WCHAR* path, const WCHAR* section, DriverContext* ctx) {
  int count = 0;
  const WORD* options = SetFileLockedOptions(&count);
  for (int i = 0; i < count; ++i) {
    const WORD id = options[i];
    const int state = LockState(id, ctx);
    if (state == 0) continue;
    // Stays false for state -1, for an option without a key name and for a missing or empty line,
    // so each of these is a conflict.
    bool pass = false;
    if (state == 1) {
      WCHAR text[MAX_PATH] = {};
      LONGLONG value = 0;
      const WCHAR* name = OptGetKeyName(ctx, id);
      // The length test keeps a missing line from being parsed as a number that might match the
      // current value.
      if (name && SysIniReadString(section, name, TEXT(""), text, MAX_PATH, path) > 0) {
        value = StrParseDecimal(text);
        // Here a value from 1 to 4 passes, even if it differs from the current one.
        if (id == opt::kdmNUPPOSTKind && OptIsNupAllLocked(ctx))
          pass = value >= 1 && value <= 4;
        else
          pass = value == SetFileOptionValue(id, ctx);
      }
    }
    if (!pass) {
      // The first conflict ends the check, so one load shows one message at most.
      SetFileShowMessage(ctx, kSfMessageLockConflict, path);
      return 0;
    }
  }
  return 1;
}
