// Calls of the device-mode seams that more than one device-mode source makes.
// Each does nothing, or reads 0, when its seam is not in this build.
#pragma once

#include "common/devmode/devmode_seams.h"
#include "common/devmode/environment_bytes.h"

namespace dm {

// Companion programs as the companionInstalled seam numbers them.
inline constexpr int kCompanionJobWeaver = 2;
inline constexpr int kCompanionVernolia = 8;

// The description default of an option.
inline DWORD Default(DriverContext* ctx, WORD id) {
  const auto f = DmSeams().descDefault;
  return f ? f(id, ctx) : 0;
}

// Stores a raw option value.
inline void SetRaw(DriverContext* ctx, WORD id, DWORD value) {
  if (const auto f = DmSeams().optSetRaw) f(ctx, id, value);
}

// The environment bytes of the two companion programs, 1 where installed.
inline void SetCompanionBytes(BYTE* devmode, DriverContext* ctx) {
  const auto installed = DmSeams().companionInstalled;
  DmSetEnv(devmode, DmEnv::JWInstalled, installed && installed(ctx, kCompanionJobWeaver) ? 1 : 0);
  DmSetEnv(devmode, DmEnv::VNInstalled, installed && installed(ctx, kCompanionVernolia) ? 1 : 0);
}

}  // namespace dm
