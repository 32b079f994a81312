// The driver constants the device-mode code compares and stamps. They are
// the static constants (never a context's copy): a device mode's identity is
// judged against the driver as built.
#pragma once

#include "platform/win32.h"

namespace dm {

inline constexpr WORD kSpecVersion = 0x0401;           // slot 0
inline constexpr WORD kDriverVersion = 0x0400;         // slot 1
inline constexpr DWORD kPrivateSignature = 0x76697270; // slot 33, the bytes "priv"
inline constexpr DWORD kPrivateVersion = 322;          // slot 35
inline constexpr BYTE kMachineId = 149;                // slot 36
inline constexpr DWORD kDriverType = 1;                // slot 37

}  // namespace dm

namespace dm {

inline constexpr DWORD kDefaultFields = 0x7F03;                   // slot 4
inline constexpr char kModelIniName[] = "KC52M310.ini";           // slot 2
inline constexpr char kCdcVersionText[] = "01.00";                // slot 47
inline constexpr char kKpjlVersionText[] = "01.00";               // slot 48
inline constexpr WCHAR kDriverVersionText[] = TEXT("7.62");       // slot 57
inline constexpr char kCommonMark[] = "KCOMMON";
inline constexpr BYTE kCommonVersion = 5;

}  // namespace dm
