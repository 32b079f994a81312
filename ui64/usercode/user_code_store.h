// The provider fetch's copies of the user codes in the context: the
// printer's own code, taken before the provider's replaced it, and the
// provider's. Where the codes are kept between contexts is
// common/paths/user_code_ini.h.
#pragma once

#include "platform/win32.h"

struct DriverContext;

void UcodeRememberOwnCode(DriverContext* ctx);
void UcodeOwnCode(DriverContext* ctx, WCHAR (&code)[9]);
void UcodeSetProviderCode(DriverContext* ctx, const WCHAR* code);
void UcodeProviderCode(DriverContext* ctx, WCHAR (&code)[9]);
