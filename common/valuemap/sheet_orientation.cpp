// Orientation of the output sheet.
#include "common/valuemap/sheet_orientation.h"

#include "common/optionkeys/option_keys.h"

namespace {

DWORD Raw(DriverContext* ctx, WORD id) { return static_cast<DWORD>(OptGetRaw(ctx, id)); }

}  // namespace

bool CondIsSheetLandscape(DriverContext* ctx) {
  const bool portraitPage = Raw(ctx, opt::dmOrientation) == 1;
  const DWORD nupType = Raw(ctx, opt::kdmNUPType);
  // N-up is tested first, so a booklet type cannot turn the sheet back: with dmOrientation 1, N-up
  // on and type 4, the sheet is landscape whatever kdmDuplexType holds.
  if (Raw(ctx, opt::kdmFuncSelectNup) == 1 && nupType >= 1 && nupType <= 18) return portraitPage;
  if (Raw(ctx, opt::kdmFuncSelectDuplex) == 1 && Raw(ctx, opt::kdmDuplexType) >= 17) return portraitPage;
  return !portraitPage;
}
