/*
 * Reads and writes single device-mode fields at fixed byte offsets. The forms that take a byte
 * pointer check neither null nor length, so the caller must pass a block that reaches the field.
 * The context forms find the block through the context's settings pointer, tolerate a missing one,
 * and then use the byte forms. The named setters at the end come from a macro and go through
 * CtxSetEnv.
 */
#include "common/devmode/devmode_fields.h"

#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"

using namespace dm;

DWORD DmGetPrivateSignature(const BYTE* d) { return Get32(d, kOffPrivateSignature); }
DWORD DmGetPrivateSize(const BYTE* d) { return Get32(d, kOffPrivateSize); }
DWORD DmGetPrivateVersion(const BYTE* d) { return Get32(d, kOffPrivateVersion); }

// The enumerator is the distance from offset 1218, so OSKind, with value 2, is byte 1220;
// reordering the enum would move the stored fields.
BYTE DmGetEnv(const BYTE* d, DmEnv field) { return d[DmEnvOffset(field)]; }
void DmSetEnv(BYTE* d, DmEnv field, DWORD value) { d[DmEnvOffset(field)] = static_cast<BYTE>(value); }

DWORD DmGetFrontFunc(const BYTE* d) { return Get32(d, kOffFrontFunc); }
void DmSetFrontFunc(BYTE* d, DWORD value) { Put32(d, kOffFrontFunc, value); }
WORD DmGetQualityFunc(const BYTE* d) { return Get16(d, kOffQualityFunc); }
void DmSetQualityFunc(BYTE* d, DWORD value) { Put16(d, kOffQualityFunc, static_cast<WORD>(value)); }
DWORD DmGetHidden2Func(const BYTE* d) { return Get32(d, kOffHidden2Func); }
// The mask clears the upper half of the stored word: 0x12345 is written as 0x2345.
void DmSetHidden2Func(BYTE* d, DWORD value) { Put32(d, kOffHidden2Func, value & 0xFFFF); }
DWORD DmGetSupportFunc2(const BYTE* d) { return Get32(d, kOffSupportFunc2); }
void DmSetSupportJobBits(BYTE* d, DWORD bits) {
  const DWORD mask = kSupportJobComplete | kSupportJobErr;
  // Keeps the word's other bits: with mask 3, a stored 0xF2 and an argument of 5 give 0xF0 | 1 =
  // 0xF1.
  Put32(d, kOffSupportFunc2, (Get32(d, kOffSupportFunc2) & ~mask) | (bits & mask));
}
BYTE DmGetLockPrnMethod(const BYTE* d) { return d[kOffLockPrnMethod]; }
void DmSetLockPrnMethod(BYTE* d, DWORD value) { d[kOffLockPrnMethod] = static_cast<BYTE>(value); }
BYTE DmGetMachineId(const BYTE* d) { return d[kOffMachineId]; }
BYTE DmGetDriverType(const BYTE* d) { return d[kOffDriverType]; }
BYTE DmGetMachineType(const BYTE* d) { return d[kOffMachineType]; }
BYTE DmGetNupPostKind(const BYTE* d) { return d[kOffNupPostKind]; }
// The cast to SHORT comes before the widening, so 0xFFFF reads as -1 and not 65535.
LONG DmGetColor(const BYTE* d) { return static_cast<SHORT>(Get16(d, kOffColor)); }

BYTE* CtxGetDevmode(const DriverContext* ctx) { return ctx ? ctx->settings : nullptr; }

BYTE CtxGetEnv(const DriverContext* ctx, DmEnv field) {
  const BYTE* d = CtxGetDevmode(ctx);
  // Without a device mode the result is 0, which looks the same as a stored 0.
  return d ? DmGetEnv(d, field) : 0;
}

void CtxSetEnv(DriverContext* ctx, DmEnv field, DWORD value) {
  if (BYTE* d = CtxGetDevmode(ctx)) DmSetEnv(d, field, value);
}

#define KELP_ENV_SETTER(name, field, value) \
  void name(DriverContext* ctx) { CtxSetEnv(ctx, DmEnv::field, value); }
// OSKind takes 1 or 2, the two values DmSetEnvironmentDefaults chooses between; TSE, Admin and
// BidiFunc have no named setter.
KELP_ENV_SETTER(DmSetCallSrc0, CallSrc, 0)
KELP_ENV_SETTER(DmSetCallSrc1, CallSrc, 1)
KELP_ENV_SETTER(DmSetOSKind1, OSKind, 1)
KELP_ENV_SETTER(DmSetOSKind2, OSKind, 2)
KELP_ENV_SETTER(DmSetBatchInst0, BatchInst, 0)
KELP_ENV_SETTER(DmSetBatchInst1, BatchInst, 1)
KELP_ENV_SETTER(DmSetPrintLog0, PrintLog, 0)
KELP_ENV_SETTER(DmSetPrintLog1, PrintLog, 1)
KELP_ENV_SETTER(DmSetBiDirect0, BiDirect, 0)
KELP_ENV_SETTER(DmSetBiDirect1, BiDirect, 1)
KELP_ENV_SETTER(DmSetNoPermission0, NoPermission, 0)
KELP_ENV_SETTER(DmSetNoPermission1, NoPermission, 1)
KELP_ENV_SETTER(DmSetPresentUIMode0, PresentUIMode, 0)
KELP_ENV_SETTER(DmSetPresentUIMode1, PresentUIMode, 1)
KELP_ENV_SETTER(DmSetBidiSupport0, BidiSupport, 0)
KELP_ENV_SETTER(DmSetBidiSupport1, BidiSupport, 1)
KELP_ENV_SETTER(DmSetServerClientMode0, ServerClientMode, 0)
KELP_ENV_SETTER(DmSetServerClientMode1, ServerClientMode, 1)
KELP_ENV_SETTER(DmSetUserCodeFIX0, UserCodeFIX, 0)
KELP_ENV_SETTER(DmSetUserCodeFIX1, UserCodeFIX, 1)
KELP_ENV_SETTER(DmSetUserCodeGet0, UserCodeGet, 0)
KELP_ENV_SETTER(DmSetUserCodeGet1, UserCodeGet, 1)
KELP_ENV_SETTER(DmSetJWInstalled0, JWInstalled, 0)
KELP_ENV_SETTER(DmSetJWInstalled1, JWInstalled, 1)
KELP_ENV_SETTER(DmSetVNInstalled0, VNInstalled, 0)
KELP_ENV_SETTER(DmSetVNInstalled1, VNInstalled, 1)
KELP_ENV_SETTER(DmSetPropertyType0, PropertyType, 0)
KELP_ENV_SETTER(DmSetPropertyType1, PropertyType, 1)
KELP_ENV_SETTER(DmSetUserCodeDLL0, UserCodeDLL, 0)
KELP_ENV_SETTER(DmSetUserCodeDLL1, UserCodeDLL, 1)
#undef KELP_ENV_SETTER
