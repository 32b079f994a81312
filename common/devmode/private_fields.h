// Fixed accessors of single private device-mode fields: the check words and
// a few words that code reads or writes directly rather
// than by option id. Positions are byte offsets from the start of the device
// mode. The context forms work on the device mode at the start of the
// context's SettingsBlock; the device-mode forms on a given device mode.
// Setters store the low bits of their argument; getters return the field
// zero-extended (dmColor sign-extended). A null device mode or a context
// without settings reads 0 and writes nothing.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Positions of the fields: common/devmode/devmode_layout.h.

// Check words.
UINT DmGetPrivateSignature(const BYTE* dm);
UINT DmGetPrivateSize(const BYTE* dm);
UINT DmGetPrivateVersion(const BYTE* dm);

// Environment bytes: common/devmode/environment_bytes.h.

// Words of the option fields.
void DmSetFrontFunc(BYTE* dm, UINT value);
UINT DmGetFrontFunc(const BYTE* dm);
void DmSetQualityFunc(BYTE* dm, UINT value);  // the 16-bit kdmQualityFunc... word
UINT DmGetQualityFunc(const BYTE* dm);
void DmSetHidden2Func(BYTE* dm, UINT value);  // stores a 16-bit value zero-extended
UINT DmGetHidden2Func(const BYTE* dm);        // the whole 32-bit word
UINT DmGetSupportFunc2Select(const BYTE* dm);
// Bit 0 (kdmSupportFunc2SelectJobComplete) from bit 0 of the argument; the
// other bits stay.
void DmSetSupportJobComplete(BYTE* dm, UINT value);
// Bit 1 (kdmSupportFunc2SelectJobErr) from bit 1 of the argument.
void DmSetSupportJobErr(BYTE* dm, UINT value);
void DmSetLockPrnMethod(BYTE* dm, UINT value);
UINT DmGetLockPrnMethod(const BYTE* dm);
UINT DmGetMachineID(const BYTE* dm);
UINT DmGetDriverType(const BYTE* dm);
UINT DmGetMachineType(const BYTE* dm);  // the kdmMachineType... bit byte
UINT DmGetNUPPOSTKind(const BYTE* dm);
INT DmGetColor(const BYTE* dm);

// Addresses.
BYTE* CtxGetSettingsBlock(const DriverContext* context);  // device mode first
BYTE* CtxGetDmPrivatePart(const DriverContext* context);  // device mode + dmSize
BYTE* CtxGetDmPrivate(const DriverContext* context);      // the same
BYTE* CtxGetConfigArea(const DriverContext* context);     // the printer section
BYTE* OptDmPrivateHeader(BYTE* dm);                       // device mode + 220
