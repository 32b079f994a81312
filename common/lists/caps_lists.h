// The value lists of a context that the device capabilities and the query
// library's capability answers share: papers, paper names and sizes, bins and
// bin names, resolutions and the media ready in the trays.
//
// A list answer is the number of entries, the same with and without an output
// buffer; the entries are written only when a buffer is given. -1 is the
// answer to every failure.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Entry sizes in the output buffer.
inline constexpr DWORD kCapsPaperNameChars = 64;
inline constexpr DWORD kCapsBinNameChars = 24;
inline constexpr DWORD kCapsMediaNameChars = 64;

// `key` is the option whose values are listed (dmPaperSize, 8, for the papers).
LONG CapsPaperCodes(DriverContext* ctx, void* output, WORD key);  // 16-bit paper codes
LONG CapsPaperNames(DriverContext* ctx, void* output, WORD key);  // 64 characters each
LONG CapsPaperSizes(DriverContext* ctx, void* output, WORD key);  // {width, length} in 0.1 mm
LONG CapsBinCodes(DriverContext* ctx, void* output);              // 16-bit bin codes
LONG CapsBinNames(DriverContext* ctx, void* output);              // 24 characters each
LONG CapsResolutions(DriverContext* ctx, void* output);           // {x, y} dots per inch
LONG CapsMediaReady(DriverContext* ctx, void* output);            // 64 characters each
