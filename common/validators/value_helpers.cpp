/*
 * Answers small questions about option values from fixed ranges, static sets and the options in
 * the context. DmResetOptionToDefault is the one that stores something.
 */
#include "common/validators/value_helpers.h"

#include "common/description/desc_lookups.h"
#include "common/lookup/key_value_sets.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr LONG kUserMacroChoiceBase = 135;

}  // namespace

bool ValInKeySet(WORD id, DWORD value) { return TblKeyAllowsValue(id, static_cast<int32_t>(value)); }

bool ValIsKnownPaperSource(DWORD value) {
  return ValInRange(value, 1, 15) || ValInKeySet(opt::dmDefaultSource, value);
}

// Only the low byte decides the second test, so 255, 511 and 0xFFFFFFFF all pass as none, while
// 128 fails both tests.
bool ValIsPresetNumber(DWORD value) { return ValInRange(value, 0, 127) || (value & 0xFF) == 255; }

int ValIsPredefinedQuality(LONG value) { return value >= -4 && value <= -1 ? 1 : 0; }

int ValAcceptAny(DWORD) { return 1; }

int ValGetNupClass(DWORD type, int* variant) {
  // Set before the class is known, so an order of class 0 also leaves 1 in variant.
  if (variant) *variant = type == 3 ? 2 : 1;
  switch (type) {
    case 1:
    case 2:
    case 3:
      return 1;
    case 33:
    case 34:
    case 37:
    case 38:
      return 2;
    case 65:
    case 66:
    case 69:
    case 70:
      return 3;
    case 97:
    case 98:
    case 101:
    case 102:
      return 4;
    case 129:
    case 130:
      return 11;
    case 161:
    case 162:
    case 163:
    case 164:
      return 10;
    case 32769:
    case 32770:
    case 32771:
      return 9;
    default:
      return 0;
  }
}

LONG ValGetWatermarkIndex(DriverContext* ctx) {
  // Any value but 0 counts as on, whereas the macro switch below must be exactly 1.
  if (OptGetRaw(ctx, opt::kdmFuncSelectWaterMark) == 0) return -1;
  return static_cast<LONG>(OptGetRaw(ctx, opt::kdmWmID));
}

LONG ValGetUserMacroIndex(DriverContext* ctx) {
  if (OptGetRaw(ctx, opt::kdmUseUserMacro) != 1) return -1;
  // Choice 135 is macro 0 and choice 137 is macro 2. The subtraction is signed, so a choice below
  // 135 gives a negative index.
  return static_cast<LONG>(OptGet(ctx, opt::kdmUserPrintMacro)) - kUserMacroChoiceBase;
}

void DmResetOptionToDefault(DriverContext* ctx, WORD id) {
  OptSet(ctx, id, static_cast<DWORD>(DescGetDefaultValue(id, ctx)));
}
