// The request block exchanged with the network transport module: a 64-byte
// record with a SCSI-style command descriptor block, the data area, the
// direction and the sense data. Integer fields are little-endian; the command
// block and the sense data are in SCSI (big-endian) order. Only byte copies
// are used, so the block may sit at any address.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win32.h"

namespace scnreq {

constexpr DWORD kSize = 64;
constexpr DWORD kMagic = 0x4B545733;  // "KTW3"
constexpr BYTE kVersion = 3;
constexpr BYTE kSenseLength = 14;

// Field offsets.
constexpr DWORD kOffMagic = 0, kOffSize = 4, kOffVersion = 8, kOffRequestStatus = 9, kOffAdapterStatus = 10,
                kOffTargetStatus = 11, kOffDirection = 12, kOffDataLength = 16, kOffDataAddress = 20,
                kOffCommandLength = 24, kOffCommand = 25, kOffSenseLength = 41, kOffSense = 42,
                kOffReserved = 58, kOffAddressHigh = 60;
constexpr DWORD kCommandBytes = 16, kSenseBytes = 16;

// Directions.
constexpr DWORD kDirNone = 0x41, kDirIn = 0x42, kDirOut = 0x44, kDirVendor = 1, kDirInWait = 0x82;

// Request states written by the transport module.
constexpr BYTE kReqPending = 0, kReqDone = 1, kReqAborted = 2, kReqError = 4;
// Target states.
constexpr BYTE kTargetGood = 0, kTargetCheck = 2, kTargetVendor = 0xF2;
// Adapter states.
constexpr BYTE kAdapterGood = 0, kAdapterOverrun = 0x12;

inline DWORD GetU32(const BYTE* b, DWORD off) {
  return DWORD{b[off]} | DWORD{b[off + 1]} << 8 | DWORD{b[off + 2]} << 16 | DWORD{b[off + 3]} << 24;
}
inline void PutU32(BYTE* b, DWORD off, DWORD v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<BYTE>(v >> (8 * i));
}

// The data address: its low 32 bits travel at offset 20, which is the whole
// address in the 32-bit library. A 64-bit build carries the high half in the
// reserved word at 60 so that no address is ever cut; the 32-bit build
// leaves that word zero.
inline void PutAddress(BYTE* b, const void* p) {
  const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
  PutU32(b, kOffDataAddress, static_cast<DWORD>(v));
  PutU32(b, kOffAddressHigh, sizeof(void*) > 4 ? static_cast<DWORD>(v >> 32) : 0);
}
inline BYTE* GetAddress(const BYTE* b) {
  uint64_t v = GetU32(b, kOffDataAddress);
  if (sizeof(void*) > 4) v |= uint64_t{GetU32(b, kOffAddressHigh)} << 32;
  return reinterpret_cast<BYTE*>(static_cast<uintptr_t>(v));
}

// A fresh block: zeroed with magic, size, version and sense length set.
inline void Reset(BYTE* b) {
  std::memset(b, 0, kSize);
  PutU32(b, kOffMagic, kMagic);
  PutU32(b, kOffSize, kSize);
  b[kOffVersion] = kVersion;
  b[kOffSenseLength] = kSenseLength;
}

}  // namespace scnreq

// The transport module's entry point: open-block copy, request block; its
// result is not used (everything is read from the block).
typedef DWORD(WINAPI* ScnSendCommandFn)(BYTE* open_block, BYTE* request);
