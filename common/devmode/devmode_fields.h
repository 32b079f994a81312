// Accessors of single private device-mode fields: the check words, the
// environment bytes and the few words the merge and the modules read or set
// by name. The device-mode forms take the start of a device mode laid out as
// the driver's (public part of 220 bytes); the context forms work on the
// device mode at the start of the context's settings block.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Check words.
DWORD DmGetPrivateSignature(const BYTE* dm);
DWORD DmGetPrivateSize(const BYTE* dm);
DWORD DmGetPrivateVersion(const BYTE* dm);

// The eighteen environment bytes, in their order at offsets 1218-1235
// (option ids 705-722).
enum class DmEnv : BYTE {
  VNInstalled = 0,
  CallSrc,
  OSKind,
  BatchInst,
  PrintLog,
  BiDirect,
  NoPermission,
  PresentUIMode,
  BidiSupport,
  ServerClientMode,
  UserCodeFIX,
  UserCodeGet,
  JWInstalled,
  PropertyType,
  UserCodeDLL,
  TSE,
  Admin,
  BidiFunc,
};
inline constexpr WORD kEnvFirstOptionId = 705;
// Byte offset of an environment field.
constexpr DWORD DmEnvOffset(DmEnv field) { return 1218 + static_cast<DWORD>(field); }

// Setters store the low byte; getters return it zero-extended.
BYTE DmGetEnv(const BYTE* dm, DmEnv field);
void DmSetEnv(BYTE* dm, DmEnv field, DWORD value);
BYTE CtxGetEnv(const DriverContext* ctx, DmEnv field);
void CtxSetEnv(DriverContext* ctx, DmEnv field, DWORD value);

// Other fields of the device-mode forms.
DWORD DmGetFrontFunc(const BYTE* dm);
void DmSetFrontFunc(BYTE* dm, DWORD value);
WORD DmGetQualityFunc(const BYTE* dm);
void DmSetQualityFunc(BYTE* dm, DWORD value);
DWORD DmGetHidden2Func(const BYTE* dm);
// Stores a 16-bit value zero-extended into the 32-bit word.
void DmSetHidden2Func(BYTE* dm, DWORD value);
DWORD DmGetSupportFunc2(const BYTE* dm);
// Sets or clears bits 0 and 1 of the word from bits 0 and 1 of the argument;
// the other bits stay.
void DmSetSupportJobBits(BYTE* dm, DWORD bits);
BYTE DmGetLockPrnMethod(const BYTE* dm);
void DmSetLockPrnMethod(BYTE* dm, DWORD value);
BYTE DmGetMachineId(const BYTE* dm);
BYTE DmGetDriverType(const BYTE* dm);
BYTE DmGetMachineType(const BYTE* dm);
BYTE DmGetNupPostKind(const BYTE* dm);
// dmColor, sign-extended.
LONG DmGetColor(const BYTE* dm);

// The context's device mode (the start of its settings block), null when the
// context has no settings block.
BYTE* CtxGetDevmode(const DriverContext* ctx);

// Setters by name of single environment bytes of the context's device mode.
void DmSetCallSrc0(DriverContext* ctx);
void DmSetCallSrc1(DriverContext* ctx);
void DmSetOSKind1(DriverContext* ctx);
void DmSetOSKind2(DriverContext* ctx);
void DmSetBatchInst0(DriverContext* ctx);
void DmSetBatchInst1(DriverContext* ctx);
void DmSetPrintLog0(DriverContext* ctx);
void DmSetPrintLog1(DriverContext* ctx);
void DmSetBiDirect0(DriverContext* ctx);
void DmSetBiDirect1(DriverContext* ctx);
void DmSetNoPermission0(DriverContext* ctx);
void DmSetNoPermission1(DriverContext* ctx);
void DmSetPresentUIMode0(DriverContext* ctx);
void DmSetPresentUIMode1(DriverContext* ctx);
void DmSetBidiSupport0(DriverContext* ctx);
void DmSetBidiSupport1(DriverContext* ctx);
void DmSetServerClientMode0(DriverContext* ctx);
void DmSetServerClientMode1(DriverContext* ctx);
void DmSetUserCodeFIX0(DriverContext* ctx);
void DmSetUserCodeFIX1(DriverContext* ctx);
void DmSetUserCodeGet0(DriverContext* ctx);
void DmSetUserCodeGet1(DriverContext* ctx);
void DmSetJWInstalled0(DriverContext* ctx);
void DmSetJWInstalled1(DriverContext* ctx);
void DmSetVNInstalled0(DriverContext* ctx);
void DmSetVNInstalled1(DriverContext* ctx);
void DmSetPropertyType0(DriverContext* ctx);
void DmSetPropertyType1(DriverContext* ctx);
void DmSetUserCodeDLL0(DriverContext* ctx);
void DmSetUserCodeDLL1(DriverContext* ctx);
