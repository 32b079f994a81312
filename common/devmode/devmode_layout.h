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

#include <cstring>

#include "common/tables/settings_layout.h"
#include "platform/win32.h"

namespace dm {

// Sizes.
inline constexpr WORD kPublicSize = 220;
inline constexpr WORD kPrivateSize = 1016;
inline constexpr DWORD kDevmodeSize = kPublicSize + kPrivateSize;  // 1,236
static_assert(kDevmodeSize == kPrinterSectionStart, "the printer section follows the device mode");

// Public part.
inline constexpr DWORD kOffSpecVersion = keyplace::dmSpecVersion.offset;
inline constexpr DWORD kOffDriverVersion = keyplace::dmDriverVersion.offset;
inline constexpr DWORD kOffSize = keyplace::dmSize.offset;
inline constexpr DWORD kOffDriverExtra = keyplace::dmDriverExtra.offset;
inline constexpr DWORD kOffFields = keyplace::dmFields.offset;
inline constexpr DWORD kOffColor = keyplace::dmColor.offset;
inline constexpr DWORD kOffDeviceName = keyplace::dmDeviceName.offset;
inline constexpr DWORD kOffOrientation = keyplace::dmOrientation.offset;
inline constexpr DWORD kOffPaperSize = keyplace::dmPaperSize.offset;
inline constexpr DWORD kOffPaperLength = keyplace::dmPaperLength.offset;
inline constexpr DWORD kOffPaperWidth = keyplace::dmPaperWidth.offset;
inline constexpr DWORD kOffScale = keyplace::dmScale.offset;
inline constexpr DWORD kOffCopies = keyplace::dmCopies.offset;
inline constexpr DWORD kOffDefaultSource = keyplace::dmDefaultSource.offset;
inline constexpr DWORD kOffPrintQuality = keyplace::dmPrintQuality.offset;
inline constexpr DWORD kOffDuplex = keyplace::dmDuplex.offset;
inline constexpr DWORD kOffYResolution = keyplace::dmYResolution.offset;
inline constexpr DWORD kOffTTOption = keyplace::dmTTOption.offset;
inline constexpr DWORD kOffCollate = keyplace::dmCollate.offset;
inline constexpr DWORD kOffFormName = keyplace::dmFormName.offset;
inline constexpr DWORD kOffIcmMethod = keyplace::dmICMMethod.offset;
inline constexpr DWORD kOffIcmIntent = keyplace::dmICMIntent.offset;
inline constexpr DWORD kOffMediaType = keyplace::dmMediaType.offset;
inline constexpr DWORD kOffDitherType = keyplace::dmDitherType.offset;

// Private header: the signature text has no key; the check words and the
// section offsets are the header's own.
inline constexpr DWORD kOffSignatureText = 220;  // "KELP", written, never tested
inline constexpr DWORD kOffJobWeaver = keyplace::kdmJobWeaver.offset;
inline constexpr DWORD kOffIniFileName = keyplace::kdmIniFileName.offset;
inline constexpr DWORD kOffCdcVersionText = keyplace::kdmiCDCVerStr.offset;
inline constexpr DWORD kOffKpjlVersionText = keyplace::kdmiKPJLVerStr.offset;
inline constexpr DWORD kHeaderTextSize = 16;
inline constexpr DWORD kOffKcomMark = keyplace::kdmKcomMark.offset;
inline constexpr DWORD kKcomMarkSize = 8;
inline constexpr DWORD kOffKcomVersion = keyplace::kdmKcomVersion.offset;
inline constexpr DWORD kOffKcomMember = keyplace::kdmKcomMember.offset;
inline constexpr DWORD kOffKcomCaps = keyplace::kdmKcomCaps.offset;
inline constexpr DWORD kKcomBlockSize = 32;
inline constexpr DWORD kOffPrivateSignature = 349;
inline constexpr DWORD kOffPrivateSize = 353;
inline constexpr DWORD kOffPrivateVersion = 357;
// The three section offsets are the settings block's section-start words
// (kSectionStartWord1-3 of common/tables/settings_layout.h).

// Option fields read directly.
inline constexpr DWORD kOffMachineId = keyplace::kdmMachineID.offset;
inline constexpr DWORD kOffUiModeChange = keyplace::kdmUIModeChange.offset;
inline constexpr DWORD kOffNupPostKind = keyplace::kdmNUPPOSTKind.offset;
inline constexpr DWORD kOffQualityFunc = keyplace::kdmQualityFunc168Line.offset;  // u16 bit word
inline constexpr DWORD kOffMachineType = keyplace::kdmMachineTypeColor.offset;    // u8 bit byte
inline constexpr DWORD kOffDriverType = keyplace::kdmDriverType.offset;
inline constexpr DWORD kOffFrontFunc = keyplace::kdmFrontFunc.offset;                         // u32
inline constexpr DWORD kOffHidden2Func = keyplace::kdmHidden2Func0.offset;                    // u32 bit word
inline constexpr DWORD kOffSupportFunc2 = keyplace::kdmSupportFunc2SelectJobComplete.offset;  // u32 bit word
inline constexpr DWORD kOffLockPrnMethod = keyplace::kdmLockPrnMethod.offset;

// The identity test reads up to and including the driver-type byte.
inline constexpr DWORD kIdentityExtent = kOffDriverType + 1;

// Environment bytes: eighteen one-byte fields at the end of the private part,
// kdmVNInstalled to kdmBidiFunc.
inline constexpr DWORD kOffEnvironment = keyplace::kdmVNInstalled.offset;
inline constexpr DWORD kEnvironmentCount = 18;
static_assert(keyplace::kdmBidiFunc.offset == kOffEnvironment + kEnvironmentCount - 1 &&
                  kOffEnvironment + kEnvironmentCount == kDevmodeSize,
              "the environment bytes end the private part");

// Bits of the words read directly.
inline constexpr WORD kQualityTextBitmapSupport = 1u << keyplace::kdmQualityFuncTextBitmapSupport.bit;
inline constexpr DWORD kHidden2Func7 = 1u << keyplace::kdmHidden2Func7.bit;
inline constexpr DWORD kSupportJobComplete = 1u << keyplace::kdmSupportFunc2SelectJobComplete.bit;
inline constexpr DWORD kSupportJobErr = 1u << keyplace::kdmSupportFunc2SelectJobErr.bit;
static_assert(keyplace::kdmQualityFuncTextBitmapSupport.offset == kOffQualityFunc &&
                  keyplace::kdmHidden2Func7.offset == kOffHidden2Func &&
                  keyplace::kdmSupportFunc2SelectJobErr.offset == kOffSupportFunc2,
              "the bits lie in the words read directly");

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

// The public field at `off` of `bytes` bytes lies within what the device mode
// claims as its public part: a field past it counts as absent.
inline bool PublicFieldIn(const BYTE* d, DWORD off, DWORD bytes) {
  return static_cast<DWORD>(Get16(d, kOffSize)) >= off + bytes;
}
// The field mask, 0 when the public part does not reach it.
inline DWORD FieldsOf(const BYTE* d) { return PublicFieldIn(d, kOffFields, 4) ? Get32(d, kOffFields) : 0; }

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
