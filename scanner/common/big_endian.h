// Copies between host values and the big-endian fields of scanner commands
// and replies. Widths are in bytes; both return 0.
#pragma once

#include "platform/win32.h"

// Host value `source` (source_width bytes, little-endian in memory) into the
// big-endian field `dest`: the low dest_width bytes when the value is at least
// as wide, else zero-filled in front.
int ScnPackBigEndian(const void* source, DWORD source_width, void* dest, DWORD dest_width);
// Big-endian field `source` into the host value `dest`: the field's last
// dest_width bytes when it is wider, else into the value's low bytes with the
// rest zeroed.
int ScnUnpackBigEndian(const void* source, DWORD source_width, void* dest, DWORD dest_width);

// Convenience forms for the common field widths (1-4 bytes).
void ScnPutBE(BYTE* field, DWORD width, DWORD value);
DWORD ScnGetBE(const BYTE* field, DWORD width);
