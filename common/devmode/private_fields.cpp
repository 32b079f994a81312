#include "common/devmode/private_fields.h"

#include <cstdint>
#include <cstring>

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/size_constants.h"

namespace {

template <typename T>
UINT Get(const BYTE* dm, UINT offset) {
  if (!dm) return 0;
  T v;
  std::memcpy(&v, dm + offset, sizeof v);
  return v;
}
template <typename T>
void Set(BYTE* dm, UINT offset, UINT value) {
  if (!dm) return;
  const T v = static_cast<T>(value);
  std::memcpy(dm + offset, &v, sizeof v);
}
BYTE* Dm(const DriverContext* context) { return context ? context->settings : nullptr; }

}  // namespace

UINT DmGetPrivateSignature(const BYTE* dm) { return Get<uint32_t>(dm, kDmPrivateSignatureOffset); }
UINT DmGetPrivateSize(const BYTE* dm) { return Get<uint32_t>(dm, kDmPrivateSizeOffset); }
UINT DmGetPrivateVersion(const BYTE* dm) { return Get<uint32_t>(dm, kDmPrivateVersionOffset); }

#define CTX_SET(Name) \
  void CtxSet##Name(DriverContext* c, UINT v) { Set<uint8_t>(Dm(c), kDm##Name##Offset, v); }
#define CTX_GET(Name) \
  UINT CtxGet##Name(const DriverContext* c) { return Get<uint8_t>(Dm(c), kDm##Name##Offset); }
#define DM_SET(Name) \
  void DmSet##Name(BYTE* dm, UINT v) { Set<uint8_t>(dm, kDm##Name##Offset, v); }
#define DM_GET(Name) \
  UINT DmGet##Name(const BYTE* dm) { return Get<uint8_t>(dm, kDm##Name##Offset); }

// clang-format off
CTX_SET(VNInstalled)
CTX_SET(CallSrc)
CTX_GET(CallSrc)
DM_SET(CallSrc)
DM_GET(CallSrc)
CTX_SET(OSKind)
CTX_GET(OSKind)
DM_SET(OSKind)
DM_GET(OSKind)
CTX_SET(BatchInst)
DM_SET(BatchInst)
DM_GET(BatchInst)
CTX_SET(PrintLog)
CTX_GET(PrintLog)
DM_SET(PrintLog)
DM_GET(PrintLog)
CTX_SET(BiDirect)
CTX_GET(BiDirect)
DM_SET(BiDirect)
DM_GET(BiDirect)
CTX_SET(NoPermission)
CTX_GET(NoPermission)
DM_SET(NoPermission)
DM_GET(NoPermission)
CTX_SET(PresentUIMode)
CTX_GET(PresentUIMode)
CTX_SET(BidiSupport)
CTX_SET(ServerClientMode)
CTX_GET(ServerClientMode)
DM_SET(ServerClientMode)
DM_GET(ServerClientMode)
CTX_SET(UserCodeFIX)
CTX_SET(UserCodeGet)
CTX_GET(UserCodeGet)
CTX_SET(JWInstalled)
CTX_SET(PropertyType)
DM_SET(PropertyType)
DM_GET(PropertyType)
CTX_SET(UserCodeDLL)
CTX_SET(TSE)
CTX_GET(TSE)
DM_SET(TSE)
DM_GET(TSE)
CTX_SET(Admin)
CTX_GET(Admin)
DM_SET(Admin)
DM_GET(Admin)
CTX_SET(BidiFunc)
CTX_GET(BidiFunc)
DM_SET(BidiFunc)
DM_GET(BidiFunc)
DM_SET(LockPrnMethod)
DM_GET(LockPrnMethod)
DM_GET(MachineID)
DM_GET(DriverType)
DM_GET(MachineType)
// clang-format on
#undef CTX_SET
#undef CTX_GET
#undef DM_SET
#undef DM_GET

UINT DmGetNUPPOSTKind(const BYTE* dm) { return Get<uint8_t>(dm, kDmNupPostKindOffset); }

void DmSetFrontFunc(BYTE* dm, UINT v) { Set<uint32_t>(dm, kDmFrontFuncOffset, v); }
UINT DmGetFrontFunc(const BYTE* dm) { return Get<uint32_t>(dm, kDmFrontFuncOffset); }
void DmSetQualityFunc(BYTE* dm, UINT v) { Set<uint16_t>(dm, kDmQualityFuncOffset, v); }
UINT DmGetQualityFunc(const BYTE* dm) { return Get<uint16_t>(dm, kDmQualityFuncOffset); }
void DmSetHidden2Func(BYTE* dm, UINT v) { Set<uint32_t>(dm, kDmHidden2FuncOffset, v & 0xFFFFu); }
UINT DmGetHidden2Func(const BYTE* dm) { return Get<uint32_t>(dm, kDmHidden2FuncOffset); }
UINT DmGetSupportFunc2Select(const BYTE* dm) { return Get<uint32_t>(dm, kDmSupportFunc2SelectOffset); }

void DmSetSupportJobComplete(BYTE* dm, UINT v) {
  const UINT word = Get<uint32_t>(dm, kDmSupportFunc2SelectOffset);
  Set<uint32_t>(dm, kDmSupportFunc2SelectOffset, (word & ~1u) | (v & 1u));
}
void DmSetSupportJobErr(BYTE* dm, UINT v) {
  const UINT word = Get<uint32_t>(dm, kDmSupportFunc2SelectOffset);
  Set<uint32_t>(dm, kDmSupportFunc2SelectOffset, (word & ~2u) | (v & 2u));
}

INT DmGetColor(const BYTE* dm) {
  if (!dm) return 0;
  int16_t v;
  std::memcpy(&v, dm + kDmColorOffset, sizeof v);
  return v;
}

BYTE* CtxGetSettingsBlock(const DriverContext* context) { return Dm(context); }

BYTE* CtxGetDmPrivatePart(const DriverContext* context) {
  BYTE* dm = Dm(context);
  if (!dm) return nullptr;
  const UINT dmSize = Get<uint16_t>(dm, 68);
  // The public part is never longer than the device-mode section.
  if (dmSize >= OptDmSize()) return nullptr;
  return dm + dmSize;
}

BYTE* CtxGetDmPrivate(const DriverContext* context) { return CtxGetDmPrivatePart(context); }

BYTE* CtxGetConfigArea(const DriverContext* context) {
  BYTE* block = Dm(context);
  if (!block) return nullptr;
  const UINT start = Get<uint16_t>(block, kSectionStartWord2);
  if (start + OptConfigAreaSize() > kSettingsBlockSize) return nullptr;
  return block + start;
}

BYTE* OptDmPrivateHeader(BYTE* dm) { return dm ? dm + kDmPrivateHeaderOffset : nullptr; }
