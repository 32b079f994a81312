#include "common/devmode/devmode_fields.h"

#include "common/devmode/devmode_layout.h"

using namespace dm;

DWORD DmGetPrivateSignature(const BYTE* d) { return Get32(d, kOffPrivateSignature); }
DWORD DmGetPrivateSize(const BYTE* d) { return Get32(d, kOffPrivateSize); }
DWORD DmGetPrivateVersion(const BYTE* d) { return Get32(d, kOffPrivateVersion); }

BYTE DmGetEnv(const BYTE* d, DmEnv field) { return d[DmEnvOffset(field)]; }
void DmSetEnv(BYTE* d, DmEnv field, DWORD value) { d[DmEnvOffset(field)] = static_cast<BYTE>(value); }

DWORD DmGetFrontFunc(const BYTE* d) { return Get32(d, kOffFrontFunc); }
void DmSetFrontFunc(BYTE* d, DWORD value) { Put32(d, kOffFrontFunc, value); }
WORD DmGetQualityFunc(const BYTE* d) { return Get16(d, kOffQualityFunc); }
void DmSetQualityFunc(BYTE* d, DWORD value) { Put16(d, kOffQualityFunc, static_cast<WORD>(value)); }
DWORD DmGetHidden2Func(const BYTE* d) { return Get32(d, kOffHidden2Func); }
void DmSetHidden2Func(BYTE* d, DWORD value) { Put32(d, kOffHidden2Func, value & 0xFFFF); }
DWORD DmGetSupportFunc2(const BYTE* d) { return Get32(d, kOffSupportFunc2); }
void DmSetSupportJobBits(BYTE* d, DWORD bits) {
  const DWORD mask = kSupportJobComplete | kSupportJobErr;
  Put32(d, kOffSupportFunc2, (Get32(d, kOffSupportFunc2) & ~mask) | (bits & mask));
}
BYTE DmGetLockPrnMethod(const BYTE* d) { return d[kOffLockPrnMethod]; }
void DmSetLockPrnMethod(BYTE* d, DWORD value) { d[kOffLockPrnMethod] = static_cast<BYTE>(value); }
BYTE DmGetMachineId(const BYTE* d) { return d[kOffMachineId]; }
BYTE DmGetDriverType(const BYTE* d) { return d[kOffDriverType]; }
BYTE DmGetMachineType(const BYTE* d) { return d[kOffMachineType]; }
BYTE DmGetNupPostKind(const BYTE* d) { return d[kOffNupPostKind]; }
LONG DmGetColor(const BYTE* d) { return static_cast<SHORT>(Get16(d, kOffColor)); }
