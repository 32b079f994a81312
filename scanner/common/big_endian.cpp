/*
 * Converts between little-endian host values and big-endian fields by copying bytes in reverse
 * order. ScnPutBE and ScnGetBE wrap the two general copies with a four-byte host buffer. A null
 * pointer leaves the destination untouched, and the return value is 0 even then.
 */
#include "scanner/common/big_endian.h"

int ScnPackBigEndian(const void* source, DWORD source_width, void* dest, DWORD dest_width) {
  const auto* s = static_cast<const BYTE*>(source);
  auto* d = static_cast<BYTE*>(dest);
  if (!s || !d) return 0;
  // Value 0x1234 held in four bytes (34 12 00 00) gives the two-byte field 12 34.
  if (source_width >= dest_width) {
    // Byte i of the field (from the end) is byte i of the value (from the low end).
    for (DWORD i = 0; i < dest_width; ++i) d[dest_width - 1 - i] = s[i];
  } else {
    for (DWORD i = 0; i < dest_width; ++i) d[i] = 0;
    for (DWORD i = 0; i < source_width; ++i) d[dest_width - 1 - i] = s[i];
  }
  return 0;
}

int ScnUnpackBigEndian(const void* source, DWORD source_width, void* dest, DWORD dest_width) {
  const auto* s = static_cast<const BYTE*>(source);
  auto* d = static_cast<BYTE*>(dest);
  if (!s || !d) return 0;
  if (source_width >= dest_width) {
    // Reading starts at the field's end, so 00 01 02 into two bytes gives 02 01, the value 0x0102.
    for (DWORD i = 0; i < dest_width; ++i) d[i] = s[source_width - 1 - i];
  } else {
    for (DWORD i = 0; i < dest_width; ++i) d[i] = 0;
    for (DWORD i = 0; i < source_width; ++i) d[i] = s[source_width - 1 - i];
  }
  return 0;
}

void ScnPutBE(BYTE* field, DWORD width, DWORD value) {
  // Shifts build the little-endian order that ScnPackBigEndian expects, whatever the host's own
  // order.
  BYTE host[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                  static_cast<BYTE>(value >> 24)};
  ScnPackBigEndian(host, 4, field, width);
}

DWORD ScnGetBE(const BYTE* field, DWORD width) {
  BYTE host[4] = {};
  ScnUnpackBigEndian(field, width, host, 4);
  return DWORD{host[0]} | DWORD{host[1]} << 8 | DWORD{host[2]} << 16 | DWORD{host[3]} << 24;
}
