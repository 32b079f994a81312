// The eighteen environment bytes at the end of the private part (offsets
// 1218-1235, option ids 705-722, kdmVNInstalled to kdmBidiFunc): they describe where the device mode was
// last prepared rather than a print setting. Indexed access for code that
// handles them as a set, and the setters by name that entry points and
// modules call.
#pragma once

#include "common/devmode/devmode_layout.h"
#include "common/tables/option_ids.h"
#include "platform/win32.h"

struct DriverContext;

// In their order in the device mode.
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
inline constexpr DWORD kEnvCount = dm::kEnvironmentCount;
static_assert(static_cast<DWORD>(DmEnv::BidiFunc) + 1 == kEnvCount, "one field per byte");
// The byte of a field, and the option key that names it (kdmVNInstalled to
// kdmBidiFunc, in the same order).
constexpr DWORD DmEnvOffset(DmEnv field) { return dm::kOffEnvironment + static_cast<DWORD>(field); }
constexpr WORD DmEnvOptionId(DmEnv field) {
  return static_cast<WORD>(opt::kdmVNInstalled + static_cast<WORD>(field));
}
static_assert(DmEnvOptionId(DmEnv::BidiFunc) == opt::kdmBidiFunc, "the environment keys are consecutive");

// Setters store the low byte; getters return it zero-extended. The context
// forms read 0 and write nothing for a context without settings.
BYTE DmGetEnv(const BYTE* dm, DmEnv field);
void DmSetEnv(BYTE* dm, DmEnv field, DWORD value);
BYTE DmGetEnvOf(const DriverContext* ctx, DmEnv field);
void DmSetEnvOf(DriverContext* ctx, DmEnv field, DWORD value);

// Setters by name, each storing one constant into the context's device mode.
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
