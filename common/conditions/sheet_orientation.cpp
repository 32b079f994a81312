// Orientation of the output sheet.
#include "common/conditions/sheet_orientation.h"

#include "common/conditions/condition_keys.h"

bool CondIsSheetLandscape(DriverContext* ctx) {
  const bool portraitPage = static_cast<DWORD>(CondGet(ctx, kCkOrientation)) == 1;
  const DWORD nupType = static_cast<DWORD>(CondGet(ctx, kCkNupType));
  // N-up is tested before duplex. For N-up types 1 to 18 and duplex types from 17 the sheet lies
  // across the page: orientation 1 gives TRUE.
  if (CondGet(ctx, kCkFuncSelectNup) == 1 && nupType >= 1 && nupType <= 18) return portraitPage;
  if (CondGet(ctx, kCkFuncSelectDuplex) == 1 && static_cast<DWORD>(CondGet(ctx, kCkDuplexType)) >= 17)
    return portraitPage;
  return !portraitPage;
}
