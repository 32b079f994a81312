// Sizes of the device mode and of the SettingsBlock on the two Windows
// platforms the stored formats know.
#pragma once

#include "platform/win32.h"

struct SettingsSizes {
  UINT dmPublic;       // dmSize
  UINT dmExtra;        // dmDriverExtra: the private part
  UINT dm;             // the whole device mode
  UINT configArea;     // printer section
  UINT settingsBlock;  // the whole SettingsBlock
};

// The sizes on Windows NT (win9x false) or Windows 9x (true).
const SettingsSizes& TblSettingsSizes(bool win9x);

// The sizes of the platform this build runs on.
UINT OptDmPublicSize();
UINT OptDmExtraSize();
UINT OptDmSize();
UINT OptConfigAreaSize();
UINT OptSettingsBlockSize();

// True for the two keys whose empty text the stored-settings code keeps
// instead of treating it as missing (kdmCopyProtectChar, wdmAuthenticationUserName).
bool OptKeepsEmptyString(UINT id);
