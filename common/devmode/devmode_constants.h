// The driver constants the device-mode code compares and stamps. Identity
// checks read the static constants (a device mode is judged against the
// driver as built); stamping reads the context's copy.
#pragma once

#include "common/tables/driver_constants.h"
#include "platform/win32.h"

namespace dm {

inline DWORD StaticConstant(UINT slot) { return static_cast<DWORD>(TblGetConstantNumber(nullptr, slot)); }
inline DWORD Constant(const DriverContext* ctx, UINT slot) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, slot));
}

inline constexpr char kCommonMark[] = "KCOMMON";  // the common section's mark
inline constexpr BYTE kCommonVersion = 5;

}  // namespace dm
