// Orientation of the output sheet.
#include "common/derived/sheet_orientation.h"

#include "common/optionkeys/option_keys.h"

namespace {
constexpr WORD kKeyOrientation = 7;  // dmOrientation
constexpr WORD kKeyFuncNup = 56;     // kdmFuncSelectNup
constexpr WORD kKeyFuncDuplex = 58;  // kdmFuncSelectDuplex
constexpr WORD kKeyNupType = 92;     // kdmNUPType
constexpr WORD kKeyDuplexType = 94;  // kdmDuplexType
}  // namespace

bool CondIsSheetLandscape(DriverContext* ctx) {
  const bool portraitPage = static_cast<DWORD>(OptGetRaw(ctx, kKeyOrientation, nullptr)) == 1;
  const DWORD nupType = static_cast<DWORD>(OptGetRaw(ctx, kKeyNupType, nullptr));
  if (OptGetRaw(ctx, kKeyFuncNup, nullptr) == 1 && nupType >= 1 && nupType <= 18) return portraitPage;
  if (OptGetRaw(ctx, kKeyFuncDuplex, nullptr) == 1 &&
      static_cast<DWORD>(OptGetRaw(ctx, kKeyDuplexType, nullptr)) >= 17) {
    return portraitPage;
  }
  return !portraitPage;
}
