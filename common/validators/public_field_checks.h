// The checks of the public device-mode fields of an incoming device mode:
// the description decides where it describes the field; where it does not,
// a built-in range or the key's static value set does. 1 valid, 0 not.
#pragma once

#include "platform/win32.h"

struct DriverContext;

int ValIsDefaultSourceValid(DWORD value, DriverContext* ctx);
// Repairs the orientation option as ValValidatePublicField does.
int ValIsOrientationValid(DWORD value, DriverContext* ctx);
int ValIsPaperSizeValid(DWORD value, DriverContext* ctx);
int ValIsPrintQualityValid(DWORD value, DriverContext* ctx);
int ValIsDuplexValid(DWORD value, DriverContext* ctx);
int ValIsColorValid(DWORD value, DriverContext* ctx);
int ValIsTTOptionValid(DWORD value, DriverContext* ctx);
int ValIsIcmMethodValid(DWORD value, DriverContext* ctx);
int ValIsIcmIntentValid(DWORD value, DriverContext* ctx);
int ValIsMediaTypeValid(DWORD value, DriverContext* ctx);
int ValIsDitherTypeValid(DWORD value, DriverContext* ctx);
