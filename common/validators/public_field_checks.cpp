/*
 * Checks the public device-mode fields one by one, with the description as first judge. Each check
 * computes its built-in answer and hands it over with the field's id; Check asks the description,
 * and Decide uses the built-in answer only if the description gives neither valid nor invalid.
 * Orientation goes to Decide directly, because it uses the validating call instead of the asking
 * one.
 */
#include "common/validators/public_field_checks.h"

#include "common/tables/option_ids.h"
#include "common/validators/option_validation.h"
#include "common/validators/type_check.h"
#include "common/validators/value_helpers.h"

namespace {

// The description's answer where it decides (1 or 0), else the built-in one.
int Decide(int answer, bool fallback) {
  // Answers such as kValNoSymbol and kValNoNode fall through to the built-in result.
  if (answer == kValValid || answer == kValInvalid) return answer;
  return fallback ? 1 : 0;
}
int Check(WORD id, DWORD value, DriverContext* ctx, bool fallback) {
  return Decide(ValIsPublicValueAllowed(id, value, ctx), fallback);
}

}  // namespace

int ValIsDefaultSourceValid(DWORD value, DriverContext* ctx) {
  return Check(opt::dmDefaultSource, value, ctx, ValIsKnownPaperSource(value));
}

int ValIsOrientationValid(DWORD value, DriverContext* ctx) {
  // This call can change the stored orientation, so it is not a pure query like its neighbours.
  return Decide(ValValidatePublicField(opt::dmOrientation, value, ctx), ValInRange(value, 1, 2));
}

int ValIsPaperSizeValid(DWORD value, DriverContext* ctx) {
  // There is no built-in range here: a size the description does not decide on is invalid.
  return Check(opt::dmPaperSize, value, ctx, false);
}

int ValIsPrintQualityValid(DWORD value, DriverContext* ctx) {
  return Check(opt::dmPrintQuality, value, ctx, ValInKeySet(opt::dmPrintQuality, value));
}

int ValIsDuplexValid(DWORD value, DriverContext* ctx) {
  return Check(opt::dmDuplex, value, ctx, ValInRange(value, 1, 3));
}

int ValIsColorValid(DWORD value, DriverContext* ctx) {
  return Check(opt::dmColor, value, ctx, ValInRange(value, 1, 2));
}

int ValIsTTOptionValid(DWORD value, DriverContext* ctx) {
  return Check(opt::dmTTOption, value, ctx, ValInRange(value, 1, 4));
}

int ValIsIcmMethodValid(DWORD value, DriverContext* ctx) {
  // The key's static set can admit values beyond 1-4.
  return Check(opt::dmICMMethod, value, ctx, ValInRange(value, 1, 4) || ValInKeySet(opt::dmICMMethod, value));
}

int ValIsIcmIntentValid(DWORD value, DriverContext* ctx) {
  return Check(opt::dmICMIntent, value, ctx, ValInRange(value, 1, 2) || ValInKeySet(opt::dmICMIntent, value));
}

int ValIsMediaTypeValid(DWORD value, DriverContext* ctx) {
  return Check(opt::dmMediaType, value, ctx, ValInRange(value, 1, 3) || ValInKeySet(opt::dmMediaType, value));
}

int ValIsDitherTypeValid(DWORD value, DriverContext* ctx) {
  // 10 is accepted on its own, while 5-9 need to be in the static set.
  return Check(opt::dmDitherType, value, ctx,
               ValInRange(value, 1, 4) || value == 10 || ValInKeySet(opt::dmDitherType, value));
}
