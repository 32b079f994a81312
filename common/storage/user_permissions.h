// Per-user function permissions: the work keys wdmSpecial1..16 from the user
// information file that the driver INI names, and the per-user "Enabled"
// registry value. These restrict what the driver offers a user; the user can
// write the registry value, so they are a convenience, not a security
// boundary.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// wdmSpecial<n> := "Function<n>" of the chosen section when capability bit
// n - 1 is set, else 0. A file, section kind or user that cannot be had makes
// that key and every later one 0.
void StoreLoadUserFunctionPermissions(DriverContext* ctx);
// With capability bit 1: wdmSpecial2 := StoreReadUserSettingsEnabled (0 when
// it fails).
void StoreLoadSettingsEnabledFlag(DriverContext* ctx);
// HKEY_CURRENT_USER "SOFTWARE\ORLIX\DRIVER\SETTINGS" "Enabled": 1 gives 2, 0
// gives 1, anything else 0. TRUE when the value could be read.
BOOL StoreReadUserSettingsEnabled(DWORD* value);
