/*
 * Reads and writes the environment bytes by field, either in a device mode buffer or in the
 * settings block of a context. The context forms look up the block and pass on to the buffer
 * forms, and the named setters are generated on top of those, so the offset calculation stays in
 * one place.
 */
#include "common/devmode/environment_bytes.h"

#include "common/devmode/private_fields.h"

// The buffer forms check neither pointer nor length; the caller must pass a full device mode of
// the driver's layout.
BYTE DmGetEnv(const BYTE* d, DmEnv field) { return d[DmEnvOffset(field)]; }
// Only the low byte is kept, so 256 would be stored as 0.
void DmSetEnv(BYTE* d, DmEnv field, DWORD value) { d[DmEnvOffset(field)] = static_cast<BYTE>(value); }

// A result of 0 can mean a stored 0 or a context without settings.
BYTE DmGetEnvOf(const DriverContext* ctx, DmEnv field) {
  const BYTE* d = CtxGetSettingsBlock(ctx);
  return d ? DmGetEnv(d, field) : 0;
}

void DmSetEnvOf(DriverContext* ctx, DmEnv field, DWORD value) {
  if (BYTE* d = CtxGetSettingsBlock(ctx)) DmSetEnv(d, field, value);
}

// Each use defines one function that stores a fixed value; `field` is written without its DmEnv::
// prefix, which the macro adds.
#define KELP_ENV_SETTER(name, field, value) \
  void name(DriverContext* ctx) { DmSetEnvOf(ctx, DmEnv::field, value); }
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
