// Authentication texts and their character sets.
#include "common/derived/auth_fields.h"

#include "common/lookup/charset_codes.h"
#include "common/optionkeys/option_keys.h"

namespace {

constexpr WORD kKeyAuthMode = 10354;        // kdmPrnFuncAuthenticationMode
constexpr WORD kKeyAuthSecureMode = 10355;  // kdmPrnFuncAuthenticationSecureMode
constexpr WORD kKeyUserNameCharset = 613;   // kdmAuthUserNameCharSet
constexpr WORD kKeyPasswordCharset = 614;   // kdmAuthPasswordCharSet

// Whether an ANSI text key holds a non-empty text. The field is looked at in
// place, so no copy of a secret is made.
bool TextFilled(DriverContext* ctx, WORD id) {
  const auto* field = reinterpret_cast<const char*>(static_cast<ULONG_PTR>(OptGetRaw(ctx, id, nullptr)));
  return field != nullptr && field[0] != 0;
}

}  // namespace

DWORD OptGetFilledAuthFields(DriverContext* ctx, DWORD mask) {
  if (OptGetRaw(ctx, kKeyAuthMode, nullptr) == 0) return 0;
  DWORD filled = 0;
  if ((mask & kAuthUserName) != 0 && TextFilled(ctx, 1112)) filled |= kAuthUserName;
  if ((mask & kAuthPassword) != 0 && TextFilled(ctx, 1113)) filled |= kAuthPassword;
  if ((mask & kAuthNetworkKey) != 0 && OptGetRaw(ctx, kKeyAuthSecureMode, nullptr) != 0 &&
      TextFilled(ctx, 1114)) {
    filled |= kAuthNetworkKey;
  }
  return filled;
}

void OptSetCharsetKey(DriverContext* ctx, WORD optionId) {
  OptSetRaw(ctx, optionId, StrGetAnsiCharsetCode());
}

void OptSetAuthCharsets(DriverContext* ctx, DWORD mask) {
  if ((mask & 1) != 0) OptSetCharsetKey(ctx, kKeyUserNameCharset);
  if ((mask & 2) != 0) OptSetCharsetKey(ctx, kKeyPasswordCharset);
}
