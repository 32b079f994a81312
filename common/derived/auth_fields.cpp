// Authentication texts and their character sets.
#include "common/derived/auth_fields.h"

#include "common/lookup/charset_codes.h"
#include "common/optionkeys/option_keys.h"

namespace {

// Whether an ANSI text key holds a non-empty text. The field is looked at in
// place, so no copy of a secret is made.
bool TextFilled(DriverContext* ctx, WORD id) {
  const auto* field = reinterpret_cast<const char*>(static_cast<ULONG_PTR>(OptGetRaw(ctx, id, nullptr)));
  return field != nullptr && field[0] != 0;
}

}  // namespace

DWORD OptGetFilledAuthFields(DriverContext* ctx, DWORD mask) {
  if (OptGetRaw(ctx, opt::kdmPrnFuncAuthenticationMode, nullptr) == 0) return 0;
  DWORD filled = 0;
  if ((mask & kAuthUserName) != 0 && TextFilled(ctx, opt::wdmAuthenticationUserName)) filled |= kAuthUserName;
  if ((mask & kAuthPassword) != 0 && TextFilled(ctx, opt::wdmAuthenticationPassword)) filled |= kAuthPassword;
  if ((mask & kAuthNetworkKey) != 0 &&
      OptGetRaw(ctx, opt::kdmPrnFuncAuthenticationSecureMode, nullptr) != 0 &&
      TextFilled(ctx, opt::wdmAuthenticationNetworkKey)) {
    filled |= kAuthNetworkKey;
  }
  return filled;
}

void OptSetCharsetKey(DriverContext* ctx, WORD optionId) {
  OptSetRaw(ctx, optionId, StrGetAnsiCharsetCode());
}

void OptSetAuthCharsets(DriverContext* ctx, DWORD mask) {
  if ((mask & 1) != 0) OptSetCharsetKey(ctx, opt::kdmAuthUserNameCharSet);
  if ((mask & 2) != 0) OptSetCharsetKey(ctx, opt::kdmAuthPasswordCharSet);
}
