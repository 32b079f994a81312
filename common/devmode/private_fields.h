// Fixed accessors of single private device-mode fields: the check words, the
// environment bytes and a few words that code reads or writes directly rather
// than by option id. Positions are byte offsets from the start of the device
// mode. The context forms work on the device mode at the start of the
// context's SettingsBlock; the device-mode forms on a given device mode.
// Setters store the low bits of their argument; getters return the field
// zero-extended (dmColor sign-extended). A null device mode or a context
// without settings reads 0 and writes nothing.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Positions of the fields.
enum PrivateFieldOffset : UINT {
  kDmColorOffset = 92,
  kDmPrivateHeaderOffset = 220,
  kDmPrivateSignatureOffset = 349,
  kDmPrivateSizeOffset = 353,
  kDmPrivateVersionOffset = 357,
  kDmMachineIDOffset = 368,
  kDmNupPostKindOffset = 446,
  kDmQualityFuncOffset = 576,
  kDmMachineTypeOffset = 810,
  kDmDriverTypeOffset = 811,
  kDmFrontFuncOffset = 852,
  kDmHidden2FuncOffset = 896,
  kDmSupportFunc2SelectOffset = 1020,
  kDmLockPrnMethodOffset = 1178,
  kDmVNInstalledOffset = 1218,
  kDmCallSrcOffset = 1219,
  kDmOSKindOffset = 1220,
  kDmBatchInstOffset = 1221,
  kDmPrintLogOffset = 1222,
  kDmBiDirectOffset = 1223,
  kDmNoPermissionOffset = 1224,
  kDmPresentUIModeOffset = 1225,
  kDmBidiSupportOffset = 1226,
  kDmServerClientModeOffset = 1227,
  kDmUserCodeFIXOffset = 1228,
  kDmUserCodeGetOffset = 1229,
  kDmJWInstalledOffset = 1230,
  kDmPropertyTypeOffset = 1231,
  kDmUserCodeDLLOffset = 1232,
  kDmTSEOffset = 1233,
  kDmAdminOffset = 1234,
  kDmBidiFuncOffset = 1235,
};

// Check words.
UINT DmGetPrivateSignature(const BYTE* dm);
UINT DmGetPrivateSize(const BYTE* dm);
UINT DmGetPrivateVersion(const BYTE* dm);

// Environment bytes, in the forms the callers use.
void CtxSetVNInstalled(DriverContext* context, UINT value);
void CtxSetCallSrc(DriverContext* context, UINT value);
UINT CtxGetCallSrc(const DriverContext* context);
void DmSetCallSrc(BYTE* dm, UINT value);
UINT DmGetCallSrc(const BYTE* dm);
void CtxSetOSKind(DriverContext* context, UINT value);
UINT CtxGetOSKind(const DriverContext* context);
void DmSetOSKind(BYTE* dm, UINT value);
UINT DmGetOSKind(const BYTE* dm);
void CtxSetBatchInst(DriverContext* context, UINT value);
void DmSetBatchInst(BYTE* dm, UINT value);
UINT DmGetBatchInst(const BYTE* dm);
void CtxSetPrintLog(DriverContext* context, UINT value);
UINT CtxGetPrintLog(const DriverContext* context);
void DmSetPrintLog(BYTE* dm, UINT value);
UINT DmGetPrintLog(const BYTE* dm);
void CtxSetBiDirect(DriverContext* context, UINT value);
UINT CtxGetBiDirect(const DriverContext* context);
void DmSetBiDirect(BYTE* dm, UINT value);
UINT DmGetBiDirect(const BYTE* dm);
void CtxSetNoPermission(DriverContext* context, UINT value);
UINT CtxGetNoPermission(const DriverContext* context);
void DmSetNoPermission(BYTE* dm, UINT value);
UINT DmGetNoPermission(const BYTE* dm);
void CtxSetPresentUIMode(DriverContext* context, UINT value);
UINT CtxGetPresentUIMode(const DriverContext* context);
void CtxSetBidiSupport(DriverContext* context, UINT value);
void CtxSetServerClientMode(DriverContext* context, UINT value);
UINT CtxGetServerClientMode(const DriverContext* context);
void DmSetServerClientMode(BYTE* dm, UINT value);
UINT DmGetServerClientMode(const BYTE* dm);
void CtxSetUserCodeFIX(DriverContext* context, UINT value);
void CtxSetUserCodeGet(DriverContext* context, UINT value);
UINT CtxGetUserCodeGet(const DriverContext* context);
void CtxSetJWInstalled(DriverContext* context, UINT value);
void CtxSetPropertyType(DriverContext* context, UINT value);
void DmSetPropertyType(BYTE* dm, UINT value);
UINT DmGetPropertyType(const BYTE* dm);
void CtxSetUserCodeDLL(DriverContext* context, UINT value);
void CtxSetTSE(DriverContext* context, UINT value);
UINT CtxGetTSE(const DriverContext* context);
void DmSetTSE(BYTE* dm, UINT value);
UINT DmGetTSE(const BYTE* dm);
void CtxSetAdmin(DriverContext* context, UINT value);
UINT CtxGetAdmin(const DriverContext* context);
void DmSetAdmin(BYTE* dm, UINT value);
UINT DmGetAdmin(const BYTE* dm);
void CtxSetBidiFunc(DriverContext* context, UINT value);
UINT CtxGetBidiFunc(const DriverContext* context);
void DmSetBidiFunc(BYTE* dm, UINT value);
UINT DmGetBidiFunc(const BYTE* dm);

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
