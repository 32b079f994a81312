// The item filters of settings-file transfers.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The keys a settings file carries beyond the layout groups: the extended
// configuration keys (F3) and the custom-media keys while custom media are in
// use (F4).
bool SetFileItemFilterExtended(WORD id);
bool SetFileItemFilterCustomMedia(WORD id, DriverContext* ctx);
// F1: with the install bit, the device-mode header ids (0, 1-5) are left out.
bool SetFileInstallFilterKeeps(DWORD mode, WORD id);
// The filters after the feature modules' veto, in their order: F3/F4 (all
// keys), F2 and F6 (plain read), the dump's layout group (`state` is the
// key's state word), F8 (authentication passwords), F5 (install), F9 (lock
// work keys), F7 (plain write) and F10 (job passwords on every write).
bool SetFileItemFiltersKeep(DWORD mode, WORD id, UINT64 state, DriverContext* ctx);
