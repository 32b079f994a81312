/*
 * Reads and writes single device-mode fields at fixed byte offsets and finds the sections of the
 * settings block. The field accessors go through Get and Set, which carry the null test and the
 * width conversion; the Ctx functions start from the context's settings and answer null when a
 * stored size or offset does not fit.
 */
#include "common/devmode/private_fields.h"

#include <cstdint>
#include <cstring>

#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/size_constants.h"

using namespace dm;

namespace {

// Copies the bytes instead of casting the pointer, so an offset needs no alignment. The unsigned
// types used below give the zero extension.
template <typename T>
UINT Get(const BYTE* dm, UINT offset) {
  if (!dm) return 0;
  T v;
  std::memcpy(&v, dm + offset, sizeof v);
  return v;
}
// Narrows silently: 0x1FF written to a one-byte field leaves 0xFF.
template <typename T>
void Set(BYTE* dm, UINT offset, UINT value) {
  if (!dm) return;
  const T v = static_cast<T>(value);
  std::memcpy(dm + offset, &v, sizeof v);
}
BYTE* Dm(const DriverContext* context) { return context ? context->settings : nullptr; }

}  // namespace

UINT DmGetPrivateSignature(const BYTE* dm) { return Get<uint32_t>(dm, kOffPrivateSignature); }
UINT DmGetPrivateSize(const BYTE* dm) { return Get<uint32_t>(dm, kOffPrivateSize); }
UINT DmGetPrivateVersion(const BYTE* dm) { return Get<uint32_t>(dm, kOffPrivateVersion); }

void DmSetLockPrnMethod(BYTE* dm, UINT v) { Set<uint8_t>(dm, kOffLockPrnMethod, v); }
UINT DmGetLockPrnMethod(const BYTE* dm) { return Get<uint8_t>(dm, kOffLockPrnMethod); }
UINT DmGetMachineID(const BYTE* dm) { return Get<uint8_t>(dm, kOffMachineId); }
UINT DmGetDriverType(const BYTE* dm) { return Get<uint8_t>(dm, kOffDriverType); }
UINT DmGetMachineType(const BYTE* dm) { return Get<uint8_t>(dm, kOffMachineType); }

UINT DmGetNUPPOSTKind(const BYTE* dm) { return Get<uint8_t>(dm, kOffNupPostKind); }

void DmSetFrontFunc(BYTE* dm, UINT v) { Set<uint32_t>(dm, kOffFrontFunc, v); }
UINT DmGetFrontFunc(const BYTE* dm) { return Get<uint32_t>(dm, kOffFrontFunc); }
void DmSetQualityFunc(BYTE* dm, UINT v) { Set<uint16_t>(dm, kOffQualityFunc, v); }
UINT DmGetQualityFunc(const BYTE* dm) { return Get<uint16_t>(dm, kOffQualityFunc); }
// Replaces the whole word, so the upper half is cleared: 0x12345 is stored as 0x2345.
void DmSetHidden2Func(BYTE* dm, UINT v) { Set<uint32_t>(dm, kOffHidden2Func, v & 0xFFFFu); }
UINT DmGetHidden2Func(const BYTE* dm) { return Get<uint32_t>(dm, kOffHidden2Func); }
UINT DmGetSupportFunc2Select(const BYTE* dm) { return Get<uint32_t>(dm, kOffSupportFunc2); }

void DmSetSupportJobComplete(BYTE* dm, UINT v) {
  const UINT word = Get<uint32_t>(dm, kOffSupportFunc2);
  Set<uint32_t>(dm, kOffSupportFunc2, (word & ~1u) | (v & 1u));
}
// The flag is expected at its own position: an argument of 2 sets it, while 1 clears it.
void DmSetSupportJobErr(BYTE* dm, UINT v) {
  const UINT word = Get<uint32_t>(dm, kOffSupportFunc2);
  Set<uint32_t>(dm, kOffSupportFunc2, (word & ~2u) | (v & 2u));
}

INT DmGetColor(const BYTE* dm) {
  if (!dm) return 0;
  // A signed type makes a stored 0xFFFF come back as -1 and not as 65535.
  int16_t v;
  std::memcpy(&v, dm + kOffColor, sizeof v);
  return v;
}

BYTE* CtxGetSettingsBlock(const DriverContext* context) { return Dm(context); }

BYTE* CtxGetDmPrivatePart(const DriverContext* context) {
  BYTE* dm = Dm(context);
  if (!dm) return nullptr;
  // The distance is the dmSize stored in the device mode itself, so it is tested before it is
  // used; OptDmPrivateHeader uses a fixed distance instead.
  const UINT dmSize = Get<uint16_t>(dm, kOffSize);
  // The public part is never longer than the device-mode section.
  if (dmSize >= OptDmSize()) return nullptr;
  return dm + dmSize;
}

BYTE* CtxGetDmPrivate(const DriverContext* context) { return CtxGetDmPrivatePart(context); }

BYTE* CtxGetConfigArea(const DriverContext* context) {
  BYTE* block = Dm(context);
  if (!block) return nullptr;
  // The start is a 16-bit word from the block, widened before the addition. A section that ends
  // exactly at the block's end is still accepted.
  const UINT start = Get<uint16_t>(block, kSectionStartWord2);
  if (start + OptConfigAreaSize() > kSettingsBlockSize) return nullptr;
  return block + start;
}

BYTE* OptDmPrivateHeader(BYTE* dm) { return dm ? dm + kPublicSize : nullptr; }
