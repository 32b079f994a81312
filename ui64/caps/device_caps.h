// Device capabilities: what DeviceCapabilities tells applications about a
// printer of this driver. Constant answers come from the driver constants;
// the value lists come from the model description's values that the rules
// allow now in a context of the printer; duplex, colour, N-up and the page
// rate from the printer's data, default device mode and the driver INI.
//
// A list answer is the number of entries, the same with and without an output
// buffer; the entries are written only when a buffer is given. -1 is the
// answer to an index not answered and to every failure.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// DrvDeviceCapabilities. The device name is not used.
DWORD UiDeviceCapabilities(HANDLE printer, LPWSTR device, WORD index, void* output, DEVMODEW* devmode);

// The indexes answered from a printer context (install check, context kept
// for reuse in the capabilities table, the caller's device mode merged).
LONG CapsWithContext(HANDLE printer, WORD index, void* output, const DEVMODEW* devmode);

// Entry sizes in the output buffer.
inline constexpr DWORD kCapsPaperNameChars = 64;
inline constexpr DWORD kCapsBinNameChars = 24;
inline constexpr DWORD kCapsMediaNameChars = 64;
inline constexpr DWORD kCapsPersonalityChars = 32;

// The value lists of a context. `key` is the option whose values are listed
// (dmPaperSize, 8, for the papers).
LONG CapsPaperCodes(DriverContext* ctx, void* output, WORD key);  // 16-bit paper codes
LONG CapsPaperNames(DriverContext* ctx, void* output, WORD key);  // 64 characters each
LONG CapsPaperSizes(DriverContext* ctx, void* output, WORD key);  // {width, length} in 0.1 mm
LONG CapsBinCodes(DriverContext* ctx, void* output);              // 16-bit bin codes
LONG CapsBinNames(DriverContext* ctx, void* output);              // 24 characters each
LONG CapsResolutions(DriverContext* ctx, void* output);           // {x, y} dots per inch
LONG CapsMediaReady(DriverContext* ctx, void* output);            // 64 characters each

// The answers without a context.
LONG CapsExtent(void* output, WORD index);  // DC_MINEXTENT / DC_MAXEXTENT: length << 16 | width
LONG CapsNup(HANDLE printer, BYTE lockBits, void* output);
LONG CapsDuplex(HANDLE printer);
LONG CapsColorDevice(HANDLE printer);
LONG CapsPagesPerMinute(HANDLE printer);
// 0 for a monochrome machine or colour locked to monochrome, else 1; the
// device mode is the driver's (1,236 bytes).
int CapsIsColorDevice(BYTE lockBits, const BYTE* devmode);

// Facts other areas ask (whether a duplex unit is installed:
// common/devmode/device_resolutions.h).
DWORD CapsLandscapeAngle(const DriverContext* ctx);
DWORD CapsMinWidth(const DriverContext* ctx);  // 1/1200 inch
DWORD CapsMaxWidth(const DriverContext* ctx);
DWORD CapsMinLength(const DriverContext* ctx);
DWORD CapsMaxLength(const DriverContext* ctx);
