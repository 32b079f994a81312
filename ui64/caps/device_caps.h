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

#include "common/lists/caps_lists.h"
#include "platform/win32.h"

struct DriverContext;

// DrvDeviceCapabilities. The device name is not used.
DWORD UiDeviceCapabilities(HANDLE printer, LPWSTR device, WORD index, void* output, DEVMODEW* devmode);

// The indexes answered from a printer context (install check, context kept
// for reuse in the capabilities table, the caller's device mode merged).
LONG CapsWithContext(HANDLE printer, WORD index, void* output, const DEVMODEW* devmode);

inline constexpr DWORD kCapsPersonalityChars = 32;

// The value lists of a context: common/lists/caps_lists.h.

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
