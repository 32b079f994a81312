// Orientation of the output sheet.
#include "common/derived/sheet_orientation.h"

#include "common/optionkeys/option_keys.h"

// At most one turn applies, since N-up is tested first: a portrait page with N-up type 2 gives a
// landscape sheet, while type 19 leaves the choice to the duplex test.
bool CondIsSheetLandscape(DriverContext* ctx) {
  const bool portraitPage = static_cast<DWORD>(OptGetRaw(ctx, opt::dmOrientation, nullptr)) == 1;
  const DWORD nupType = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmNUPType, nullptr));
  if (OptGetRaw(ctx, opt::kdmFuncSelectNup, nullptr) == 1 && nupType >= 1 && nupType <= 18)
    return portraitPage;
  if (OptGetRaw(ctx, opt::kdmFuncSelectDuplex, nullptr) == 1 &&
      static_cast<DWORD>(OptGetRaw(ctx, opt::kdmDuplexType, nullptr)) >= 17) {
    return portraitPage;
  }
  return !portraitPage;
}
