// Device modes of other public sizes: the current 220-byte record, the older
// 212-byte one and the 188-byte one of NT 3.51. The version a size implies,
// the copy between differently sized device modes, and the core of the
// spooler's conversion request.
//
// Buffers from outside keep to what they hold: the sized forms never read or
// write beyond the sizes given; the bare-pointer forms take each record's own
// dmSize + dmDriverExtra as its extent (the Windows contract).
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Conversion modes of the spooler's request.
inline constexpr DWORD kCdmConvert = 0x1;        // into the caller's shape
inline constexpr DWORD kCdmConvert351 = 0x2;     // into the NT 3.51 shape
inline constexpr DWORD kCdmDriverDefault = 0x4;  // the printer's default settings
// Sizes the NT 3.51 and the default answers need (public + private).
inline constexpr LONG kCdm351Size = 188 + 1016;
inline constexpr LONG kCdmDefaultSize = 220 + 1016;

// The dmSpecVersion a device mode's public size implies; 0 for a null device mode.
WORD DmGetSpecVersion(const DEVMODEW* devmode);

// Copies `src` into `dst` keeping dst's shape: as many public bytes as the
// smaller dmSize, dst's own size fields and the version its size implies, then
// as many private bytes as the smaller dmDriverExtra (the section offsets
// rewritten when that is a whole private part). Only current and NT 3.51
// sources are copied. Bytes copied (public + private), or -1.
int DmCopyConverted(const DEVMODEW* src, DEVMODEW* dst);
int DmCopyConvertedIn(const BYTE* src, SIZE_T srcSize, BYTE* dst, SIZE_T dstSize);

// Writes the device mode `src` into the caller's buffer `dst` of `dstSize`
// bytes, shaped like the caller's own device mode `reference` (or unchanged
// without one). 1 when copied, 0 when nothing could be copied or `dst` is too
// small for what would be written, -1 for a null `dst`.
int DmCopyShaped(const DEVMODEW* src, const DEVMODEW* reference, DEVMODEW* dst, SIZE_T dstSize,
                 DriverContext* ctx);

// The conversion request: 1 done, 0 failed (last error set), 2 the caller
// completes it itself (the printer's default settings are wanted). `needed`
// holds the output buffer's size on entry and the size used or needed on
// return.
int DmConvert(const WCHAR* printerName, const DEVMODEW* input, DEVMODEW* output, LONG* needed, DWORD mode);
