// Calls that more than one device-mode source makes: description defaults,
// raw option stores and the companion bytes.
#pragma once

#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/environment_bytes.h"
#include "common/optionkeys/option_keys.h"

namespace dm {

// Companion programs as the companionInstalled seam numbers them.
inline constexpr int kCompanionJobWeaver = 2;
inline constexpr int kCompanionVernolia = 8;

// The description default of an option (0 without a description).
inline DWORD Default(DriverContext* ctx, WORD id) { return static_cast<DWORD>(DescGetDefaultValue(id, ctx)); }

// Stores a raw option value.
inline void SetRaw(DriverContext* ctx, WORD id, DWORD value) { OptSetRaw(ctx, id, value); }

// The environment bytes of the two companion programs, 1 where installed.
inline void SetCompanionBytes(BYTE* devmode, DriverContext* ctx) {
  const auto installed = DmSeams().companionInstalled;
  DmSetEnv(devmode, DmEnv::JWInstalled, installed && installed(ctx, kCompanionJobWeaver) ? 1 : 0);
  DmSetEnv(devmode, DmEnv::VNInstalled, installed && installed(ctx, kCompanionVernolia) ? 1 : 0);
}

}  // namespace dm
