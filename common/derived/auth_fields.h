// The authentication texts of a job and the character sets they are sent in.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Mask bits of the authentication texts.
inline constexpr DWORD kAuthUserName = 1;    // wdmAuthenticationUserName
inline constexpr DWORD kAuthPassword = 2;    // wdmAuthenticationPassword
inline constexpr DWORD kAuthNetworkKey = 4;  // wdmAuthenticationNetworkKey, secure mode only

// Which of the asked texts are filled: 0 while authentication
// (kdmPrnFuncAuthenticationMode) is off; the network key counts only in secure
// mode (kdmPrnFuncAuthenticationSecureMode).
DWORD OptGetFilledAuthFields(DriverContext* ctx, DWORD mask);
// Stores the device character-set code of the ANSI code page into
// kdmAuthUserNameCharSet (mask bit 0) and kdmAuthPasswordCharSet (bit 1).
void OptSetAuthCharsets(DriverContext* ctx, DWORD mask);
// Stores the device character-set code of the ANSI code page into a key.
void OptSetCharsetKey(DriverContext* ctx, WORD optionId);
