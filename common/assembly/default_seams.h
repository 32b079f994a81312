// The settings block a context gets while the default settings are not in
// the build: zero-filled, with the three section starts set.
#pragma once

#include "platform/win32.h"

struct DriverContext;

BYTE* CtxBareSettingsBlock(DriverContext* ctx, UINT mode);
