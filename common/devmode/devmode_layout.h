// The driver's device mode: the 220-byte public DEVMODEW followed by the
// 1,016-byte private part. Its byte map is a fixed exchange format (documents
// and the spooler keep device modes), so every place here is a byte offset
// from the start of the device mode and every multi-byte value is
// little-endian, read and written through byte copies.
//
// The option fields 368-1187 are reached through the option-key table by id;
// this header holds the header, the check words, the section offsets, the
// environment bytes and the few fields the device-mode code reads directly.
#pragma once

#include "platform/win32.h"

#include <cstring>

namespace dm {

// Sizes.
inline constexpr WORD kPublicSize = 220;
inline constexpr WORD kPrivateSize = 1016;
inline constexpr DWORD kDevmodeSize = kPublicSize + kPrivateSize;  // 1,236
inline constexpr DWORD kPrinterSectionSize = 5264;
inline constexpr DWORD kWorkSectionSize = 4232;
inline constexpr DWORD kSettingsBlockSize = kDevmodeSize + kPrinterSectionSize + kWorkSectionSize;  // 10,732

// Public part.
inline constexpr DWORD kOffSpecVersion = 64;
inline constexpr DWORD kOffDriverVersion = 66;
inline constexpr DWORD kOffSize = 68;
inline constexpr DWORD kOffDriverExtra = 70;
inline constexpr DWORD kOffFields = 72;
inline constexpr DWORD kOffColor = 92;

// Private header.
inline constexpr DWORD kOffSignatureText = 220;  // "KELP", written, never tested
inline constexpr DWORD kOffJobWeaver = 224;
inline constexpr DWORD kOffIniFileName = 228;
inline constexpr DWORD kOffCdcVersionText = 244;
inline constexpr DWORD kOffKpjlVersionText = 260;
inline constexpr DWORD kHeaderTextSize = 16;
inline constexpr DWORD kOffKcomMark = 276;
inline constexpr DWORD kKcomMarkSize = 8;
inline constexpr DWORD kOffKcomVersion = 284;
inline constexpr DWORD kOffKcomMember = 285;
inline constexpr DWORD kOffKcomCaps = 317;
inline constexpr DWORD kKcomBlockSize = 32;
inline constexpr DWORD kOffPrivateSignature = 349;
inline constexpr DWORD kOffPrivateSize = 353;
inline constexpr DWORD kOffPrivateVersion = 357;
inline constexpr DWORD kOffSection1 = 361;
inline constexpr DWORD kOffSection2 = 363;
inline constexpr DWORD kOffSection3 = 365;

// Where the three sections of a SettingsBlock start, as the header records them.
inline constexpr WORD kSection1Start = 0;
inline constexpr WORD kSection2Start = static_cast<WORD>(kDevmodeSize);                        // 1,236
inline constexpr WORD kSection3Start = static_cast<WORD>(kDevmodeSize + kPrinterSectionSize);  // 6,500

// Option fields read directly.
inline constexpr DWORD kOffMachineId = 368;
inline constexpr DWORD kOffUiModeChange = 369;
inline constexpr DWORD kOffNupPostKind = 446;
inline constexpr DWORD kOffQualityFunc = 576;  // u16 bit word
inline constexpr DWORD kOffMachineType = 810;  // u8 bit byte
inline constexpr DWORD kOffDriverType = 811;
inline constexpr DWORD kOffFrontFunc = 852;      // u32
inline constexpr DWORD kOffHidden2Func = 896;    // u32 bit word
inline constexpr DWORD kOffSupportFunc2 = 1020;  // u32 bit word
inline constexpr DWORD kOffLockPrnMethod = 1178;

// The identity test reads up to and including the driver-type byte.
inline constexpr DWORD kIdentityExtent = kOffDriverType + 1;

// Environment bytes: eighteen one-byte fields at the end of the private part.
inline constexpr DWORD kOffEnvironment = 1218;
inline constexpr DWORD kEnvironmentCount = 18;

// Bits of the words read directly.
inline constexpr WORD kQualityTextBitmapSupport = 1u << 13;  // kdmQualityFuncTextBitmapSupport
inline constexpr DWORD kHidden2Func7 = 1u << 7;              // kdmHidden2Func7
inline constexpr DWORD kSupportJobComplete = 1u << 0;        // kdmSupportFunc2SelectJobComplete
inline constexpr DWORD kSupportJobErr = 1u << 1;             // kdmSupportFunc2SelectJobErr

// Little-endian field access through byte copies.
inline WORD Get16(const BYTE* p, DWORD off) { return static_cast<WORD>(p[off] | (p[off + 1] << 8)); }
inline DWORD Get32(const BYTE* p, DWORD off) {
  return static_cast<DWORD>(p[off]) | (static_cast<DWORD>(p[off + 1]) << 8) |
         (static_cast<DWORD>(p[off + 2]) << 16) | (static_cast<DWORD>(p[off + 3]) << 24);
}
inline void Put16(BYTE* p, DWORD off, WORD v) {
  p[off] = static_cast<BYTE>(v);
  p[off + 1] = static_cast<BYTE>(v >> 8);
}
inline void Put32(BYTE* p, DWORD off, DWORD v) {
  p[off] = static_cast<BYTE>(v);
  p[off + 1] = static_cast<BYTE>(v >> 8);
  p[off + 2] = static_cast<BYTE>(v >> 16);
  p[off + 3] = static_cast<BYTE>(v >> 24);
}

inline const BYTE* Bytes(const DEVMODEW* d) { return reinterpret_cast<const BYTE*>(d); }
inline BYTE* Bytes(DEVMODEW* d) { return reinterpret_cast<BYTE*>(d); }

// The bytes a device mode claims to span: its public size plus its private
// size, as the record itself says (the Windows contract for a bare pointer).
inline DWORD ClaimedExtent(const BYTE* d) {
  return static_cast<DWORD>(Get16(d, kOffSize)) + Get16(d, kOffDriverExtra);
}

// The dmSpecVersion a device mode's public size implies: 188 bytes 0x320
// (NT 3.51), 212 bytes 0x400, 220 bytes 0x401; any other size its own field.
inline WORD SpecVersionBySize(const BYTE* d) {
  switch (Get16(d, kOffSize)) {
    case 188:
      return 0x320;
    case 212:
      return 0x400;
    case 220:
      return 0x401;
    default:
      return Get16(d, kOffSpecVersion);
  }
}

}  // namespace dm
