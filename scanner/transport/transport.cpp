/*
 * Builds SCSI-style and vendor requests in one 64-byte block, hands them to the transport module
 * and turns its answer into a status. Init must succeed first, since it supplies the entry point
 * and the sense table. Standard commands go through Prepare and Execute, which reads adapter,
 * target and sense bytes and retries while the device is becoming ready. Vendor commands go
 * through Vendor and ExecuteOnce, which looks at the request status alone. The block and residue_
 * are shared by the requests, so an answer must be read before the next Prepare.
 */
#include "scanner/transport/transport.h"

#include <cstring>

#include "scanner/common/big_endian.h"
#include "scanner/common/global_block.h"
#include "scanner/common/scan_sleep.h"
#include "scanner/common/scan_status.h"

using namespace scnreq;

namespace {

// The transport module's file name, compared without regard to ASCII case.
constexpr char kModuleName[] = "KTWnetwork.dll";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  // The loop stops at the end of the shorter name, so this is true just when both ended together.
  return *a == *b;
}

struct LanguageRow {
  char code[3];
  WORD id;
};
// First match wins; the second Chinese entry is never reached.
constexpr LanguageRow kLanguages[] = {
    {"  ", 0},    {"ja", 0x11}, {"en", 0x09}, {"fr", 0x0C}, {"de", 0x07},   {"it", 0x10},
    {"es", 0x0A}, {"nl", 0x13}, {"no", 0x14}, {"da", 0x06}, {"sv", 0x1D},   {"fi", 0x0B},
    {"pt", 0x16}, {"cs", 0x05}, {"hu", 0x0E}, {"pl", 0x15}, {"zh", 0x0804}, {"zh", 0x0404},
};

// READ and SEND: operation, data type, qualifier in bytes 4-5, 24-bit length.
void DataCdb(BYTE (&cdb)[10], BYTE op, BYTE type, WORD qualifier, DWORD length) {
  // The unset bytes of the command block must be zero, as the caller's array is uninitialised.
  std::memset(cdb, 0, sizeof(cdb));
  cdb[0] = op;
  cdb[2] = type;
  ScnPutBE(cdb + 4, 2, qualifier);
  ScnPutBE(cdb + 6, 3, length);
}

}  // namespace

// A vendor request succeeded only when the module says it is done (1) or
// reports the success state 0xF4; the error state 4 and any state the module
// should not answer with are failures, so that a buffer the device never
// filled does not reach the caller as device data.
DWORD ScnMapVendorStatus(BYTE request_status) {
  switch (request_status) {
    case kReqDone:
    case 0xF4:
      return kScnOk;
    case 0:
      return kScnRequestPending;
    case 2:
      return kScnAborted;
    case 0xE0:
    case 0xF2:
    case 0xF5:
    // MapStatus reads this same state as kScnNoMemory; for a vendor request it is a plain failure.
    case 0xFD:
    case 0xFE:
    case 0xFF:
      return kScnRequestFailed;
    case 0xF0:
      return 0x8FF9;
    case 0xF1:
      return 0x8FF5;
    case 0xF3:
      return 0x8FF7;
    case 0xF6:
      return 0x8FF6;
    case 0xF7:
      return 0x8FF4;
    case 0xFC:
      return 0x8FF8;
    default:
      return kScnRequestFailed;
  }
}

// Maps the state byte that the panel requests find at the start of the sense area. Five states
// count as success; a state outside the list is a failure.
DWORD ScnMapPanelStatus(BYTE state) {
  switch (state) {
    case 0:
    case 5:
    case 6:
    case 8:
    case 10:
      return kScnOk;
    case 1:
      return 0x8894;
    case 2:
      return 0x8891;
    case 3:
      return 0x8892;
    case 4:
      return 0x8890;
    case 7:
      return kScnPanelState7;
    case 9:
      return 0x8FF7;
    default:
      return kScnRequestFailed;
  }
}

BOOL ScnPanelLanguageId(const BYTE code[3], WORD* id) {
  // The three bytes as a NUL-terminated text; a reply without a NUL ends at
  // the third byte.
  char text[4] = {static_cast<char>(code[0]), static_cast<char>(code[1]), static_cast<char>(code[2]), 0};
  // The whole text must match, so "en" needs a zero third byte and "eng" is not found. Two spaces
  // are a known entry with id 0, so the return value, not the id, tells it from an unknown code.
  for (const LanguageRow& row : kLanguages) {
    if (std::strcmp(text, row.code) == 0) {
      *id = row.id;
      return TRUE;
    }
  }
  *id = 0;
  return FALSE;
}

// Ties the object to a loaded transport module. The caller's open block must hold
// kScnOpenBlockSize bytes and is copied, while the sense rows are kept by pointer and must outlive
// the use of this object. Null rows are refused even with a count of 0. A failure before the copy
// leaves the earlier state as it was; a missing entry point leaves send_ null, so later requests
// return kScnMissing.
DWORD ScnTransport::Init(const BYTE* open_block, HMODULE module, DWORD sense_count, const ScnSenseRow* rows) {
  if (!open_block || !module || !rows) return kScnMissing;
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  // A return equal to the buffer size means the path was cut, and the file name at its end could
  // not be compared.
  if (n == 0 || n >= MAX_PATH) return kScnMissing;
  path[n] = 0;
  const char* name = path;
  // Leaves name just after the last backslash, or at the start when the path has none.
  for (const char* p = path; *p; ++p)
    if (*p == '\\') name = p + 1;
  if (!SameName(name, kModuleName)) return kScnNotTransport;
  std::memcpy(open_block_, open_block, kScnOpenBlockSize);
  send_ = GetProcAddressAs<ScnSendCommandFn>(module, "SendCommand");
  if (!send_) return kScnMissing;
  sense_count_ = sense_count;
  sense_rows_ = rows;
  return kScnOk;
}

// After this, Execute and ExecuteOnce return kScnMissing until Init succeeds again. The sleep_
// hook is left as it is.
DWORD ScnTransport::Clear() {
  std::memset(open_block_, 0, sizeof(open_block_));
  std::memset(block_, 0, sizeof(block_));
  send_ = nullptr;
  sense_count_ = 0;
  sense_rows_ = nullptr;
  return kScnOk;
}

// Fills the block for one request without sending it. The command may be at most kCommandBytes
// long, as the sense fields follow it directly. The block stores just the address of data, so the
// buffer has to stay valid until the request has been sent and answered.
void ScnTransport::Prepare(const BYTE* command, BYTE command_length, DWORD direction, DWORD length,
                           void* data) {
  // Clears the status and sense bytes of the previous request, which would otherwise be taken for
  // this one's answer.
  Reset(block_);
  PutU32(block_, kOffDirection, direction);
  PutU32(block_, kOffDataLength, length);
  PutAddress(block_, data);
  block_[kOffCommandLength] = command_length;
  std::memcpy(block_ + kOffCommand, command, command_length);
}

// Does not test send_; Execute and ExecuteOnce do so before calling.
void ScnTransport::SendNow() { send_(open_block_, block_); }

// Works from the outside in: request state, then adapter, then target, then sense data. The done
// and error states share one path, so there the adapter and target bytes decide the result.
DWORD ScnTransport::MapStatus() {
  switch (block_[kOffRequestStatus]) {
    case kReqPending:
      return kScnRequestPending;
    case kReqDone:
    case kReqError: {
      const BYTE adapter = block_[kOffAdapterStatus];
      // An overrun is let through so that the target status and its sense data can still name the
      // condition.
      if (adapter != kAdapterGood && adapter != kAdapterOverrun) return kScnRequestFailed;
      const BYTE target = block_[kOffTargetStatus];
      if (target == kTargetGood) return kScnOk;
      if (target != kTargetCheck) return kScnRequestFailed;
      // The sense length is the module's answer: fixed-format sense data
      // needs all 14 bytes for the information field and ASC/ASCQ.
      if (block_[kOffSenseLength] < kSenseLength) return kScnNoSenseData;
      const BYTE* sense = block_ + kOffSense;
      // Bytes 3 to 6 are the information field. residue_ is written just on this path, so a caller
      // that uses it must clear it beforehand, as Read does.
      residue_ = ScnGetBE(sense + 3, 4);
      return ScnLookupSense(sense_rows_, sense_count_, sense[12], sense[13]);
    }
    case kReqAborted:
      return kScnAborted;
    case 0xF0:
      return 0x8FF9;
    case 0xF1:
      return 0x8FF5;
    case 0xF3:
      return 0x8FF7;
    case 0xF4:
      return kScnOk;
    case 0xF6:
      return 0x8FF6;
    case 0xF7:
      return 0x8FF4;
    case 0xFC:
      return 0x8FF8;
    case 0xFD:
      return kScnNoMemory;
    default:
      return kScnRequestFailed;
  }
}

// Sends the prepared block and repeats it while the mapped status is kScnBecomingReady. There are
// at most kMaxRetries + 1 sends; if the device is still not ready then, that status is returned.
DWORD ScnTransport::Execute() {
  if (!send_) return kScnMissing;
  // Kept because the module answers in the same field with the count it moved; a repeat has to ask
  // for the original length again.
  const DWORD length = GetU32(block_, kOffDataLength);
  SendNow();
  DWORD status = MapStatus();
  for (DWORD retry = 0; status == kScnBecomingReady && retry < kMaxRetries; ++retry) {
    if (sleep_)
      sleep_(kRetryPauseMs);
    else
      ScnSleep(kRetryPauseMs);
    // Just the answer fields are reset. Command, direction and data address are still in the block
    // and are reused.
    block_[kOffRequestStatus] = block_[kOffAdapterStatus] = block_[kOffTargetStatus] = 0;
    PutU32(block_, kOffDataLength, length);
    block_[kOffSenseLength] = kSenseLength;
    std::memset(block_ + kOffSense, 0, kSenseBytes);
    SendNow();
    status = MapStatus();
  }
  return status;
}

// A single send without retry. Sense bytes and residue_ are not evaluated here, so a caller such
// as GetPanelStatus reads the block itself.
DWORD ScnTransport::ExecuteOnce() {
  if (!send_) return kScnMissing;
  SendNow();
  return ScnMapVendorStatus(block_[kOffRequestStatus]);
}

// Builds a six-byte command whose last byte, the control byte, is 0.
DWORD ScnTransport::Simple6(BYTE op, BYTE b1, BYTE b2, BYTE b3, BYTE b4, DWORD direction, DWORD length,
                            void* data) {
  const BYTE cdb[6] = {op, b1, b2, b3, b4, 0};
  Prepare(cdb, 6, direction, length, data);
  return Execute();
}

DWORD ScnTransport::TestUnitReady() { return Simple6(0x00, 0, 0, 0, 0, kDirNone, 0, nullptr); }

DWORD ScnTransport::Inquiry(BYTE evpd, BYTE page, DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  // The length has one byte in the command, and the block gets the same cut value so that both
  // agree: 300 would ask for 44 bytes. The other one-byte lengths below work alike.
  return Simple6(0x12, evpd, page, 0, static_cast<BYTE>(length), kDirIn, length & 0xFF, buffer);
}

DWORD ScnTransport::RequestSense(DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  return Simple6(0x03, 0, 0, 0, static_cast<BYTE>(length), kDirIn, length & 0xFF, buffer);
}

DWORD ScnTransport::ModeSelect(DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  return Simple6(0x15, 0x10, 0, 0, static_cast<BYTE>(length), kDirOut, length & 0xFF, buffer);
}

DWORD ScnTransport::ModeSense(BYTE page, DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  // The mask keeps the six-bit page code and clears the two page-control bits, which asks for
  // current values: 0xC3 becomes page 3.
  return Simple6(0x1A, 0, page & 0x3F, 0, static_cast<BYTE>(length), kDirIn, length & 0xFF, buffer);
}

DWORD ScnTransport::ReserveUnit() { return Simple6(0x16, 0, 0, 0, 0, kDirNone, 0, nullptr); }
DWORD ScnTransport::ReleaseUnit() { return Simple6(0x17, 0, 0, 0, 0, kDirNone, 0, nullptr); }

DWORD ScnTransport::Scan(DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  return Simple6(0x1B, 0, 0, 0, static_cast<BYTE>(length), kDirIn, length & 0xFF, buffer);
}

DWORD ScnTransport::ReceiveDiagnostic(DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  // Here the length takes two bytes, high byte first: 0x1234 goes out as 0x12, 0x34.
  return Simple6(0x1C, 0, 0, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length), kDirIn,
                 length & 0xFFFF, buffer);
}

DWORD ScnTransport::SendDiagnostic(DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  return Simple6(0x1D, 0x04, 0, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length), kDirOut,
                 length & 0xFFFF, buffer);
}

// Shared by SetWindow and GetWindow. The operation code picks the direction: 0x24 sends the
// buffer, another code receives into it. The length is limited to the 24 bits of its field.
DWORD ScnTransport::Window(BYTE op, BYTE single, DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  BYTE cdb[10] = {op};
  cdb[5] = single;
  ScnPutBE(cdb + 6, 3, length);
  Prepare(cdb, 10, op == 0x24 ? kDirOut : kDirIn, length & 0xFFFFFF, buffer);
  return Execute();
}

DWORD ScnTransport::SetWindow(DWORD length, BYTE* buffer) { return Window(0x24, 0, length, buffer); }

DWORD ScnTransport::GetWindow(BYTE single, DWORD length, BYTE* buffer) {
  return Window(0x25, single, length, buffer);
}

DWORD ScnTransport::Send(BYTE type, WORD qualifier, DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  BYTE cdb[10];
  DataCdb(cdb, 0x2A, type, qualifier, length);
  Prepare(cdb, 10, kDirOut, length & 0xFFFFFF, buffer);
  return Execute();
}

DWORD ScnTransport::ObjectPosition(BYTE function, DWORD count) {
  BYTE cdb[10] = {0x31, function};
  ScnPutBE(cdb + 2, 3, count);
  // The command moves no data; count travels inside the command block.
  Prepare(cdb, 10, kDirNone, 0, nullptr);
  return Execute();
}

DWORD ScnTransport::GetBufferStatus(DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  BYTE cdb[10] = {0x34};
  // A 16-bit length in bytes 7 and 8, hence the mask on the next request length.
  ScnPutBE(cdb + 7, 2, length);
  Prepare(cdb, 10, kDirIn, length & 0xFFFF, buffer);
  return Execute();
}

// Reads an amount in pieces of at most kPieceBytes into a new global block. Once *out is set the
// caller owns the handle, whatever status is returned; the earlier returns leave *out untouched,
// so it should be null beforehand. With line_bytes given, the length asked for and reported can
// exceed size.
DWORD ScnTransport::Read(BYTE type, WORD qualifier, DWORD size, DWORD line_bytes, HGLOBAL* out,
                         DWORD* out_length) {
  if (!out || !out_length) return kScnMissing;
  *out_length = 0;
  if (size == 0) return kScnZeroRead;
  unsigned long long total = size;
  if (line_bytes) {
    // Refuses a size that is not a whole number of lines, because the rounding below counts lines.
    if (size % line_bytes) return kScnRequestFailed;
    // Rounds up to a multiple of four lines: 1000 bytes at 100 per line are 10 lines, rounded to
    // 12, so total is 1200.
    const unsigned long long lines = (size / line_bytes + 3) / 4 * 4;
    total = lines * line_bytes;
  }
  // The device's data is written into the block once; what it does not
  // send is cleared (the rest of a piece it answered short, and everything
  // after the last piece), so no byte keeps what the heap held before.
  ScnLockedBlock mem = ScnAllocUnfilled(total);
  if (!mem.handle) return kScnNoMemory;
  *out = mem.handle;
  DWORD status = kScnOk;
  const auto whole = static_cast<DWORD>(total);
  DWORD done = 0;
  while (done < whole) {
    const DWORD piece = whole - done < kPieceBytes ? whole - done : kPieceBytes;
    BYTE cdb[10];
    DataCdb(cdb, 0x28, type, qualifier, piece);
    Prepare(cdb, 10, kDirIn, piece, mem.data + done);
    // MapStatus sets this just from sense data; a value left from an earlier request would distort
    // the count below.
    residue_ = 0;
    status = Execute();
    if (status == kScnOk) {
      // A success counts the whole piece; the bytes the module says it did
      // not move are cleared.
      const DWORD moved = GetU32(block_, kOffDataLength);
      if (moved < piece) std::memset(mem.data + done + moved, 0, piece - moved);
      done += piece;
      *out_length = done;
      continue;
    }
    // For a condition reported through sense data, the residue is what did not arrive: with done
    // 1000, piece 500 and residue 200 the length is 1300. A residue of 500 or more adds nothing.
    if (status == kScnRequestFailed)
      *out_length = 0;
    else  // the residue is the device's word: never more than the piece
      *out_length = done + (residue_ < piece ? piece - residue_ : 0);
    break;
  }
  // A failed request reports length 0, yet the pieces that did arrive stay in the block; clearing
  // starts after them.
  const DWORD kept = status == kScnRequestFailed ? done : *out_length;
  if (kept < whole) std::memset(mem.data + kept, 0, whole - kept);
  GlobalUnlock(mem.handle);
  return status;
}

// ---- vendor requests

DWORD ScnTransport::Vendor(const BYTE* command, BYTE command_length, DWORD direction, DWORD length,
                           void* data) {
  // The lengths of vendor requests are not masked, since their commands carry no length field and
  // the block holds 32 bits.
  Prepare(command, command_length, direction, length, data);
  return ExecuteOnce();
}

DWORD ScnTransport::OpenSession() {
  const BYTE c[] = {0xF0};
  return Vendor(c, 1, kDirVendor, 0, nullptr);
}

DWORD ScnTransport::CloseSession() {
  const BYTE c[] = {0xF1};
  return Vendor(c, 1, kDirVendor, 0, nullptr);
}

// The buffer must hold 168 bytes.
DWORD ScnTransport::ReadDeviceInfo(BYTE* buffer) {
  if (!buffer) return kScnMissing;
  const BYTE c[] = {0xF2};
  return Vendor(c, 1, kDirIn, 168, buffer);
}

DWORD ScnTransport::ReadDeviceTable(BYTE* buffer) {
  if (!buffer) return kScnMissing;
  static constexpr DWORD kIds[8] = {10, 11, 100, 101, 12, 102, 13, 103};
  // Writes an id at the start of eight 24-byte records, 192 bytes in total, before the request
  // goes out; id 100 lands at offset 48. The buffer must have room for the whole table.
  for (DWORD i = 0; i < 8; ++i) PutU32(buffer, 24 * i, kIds[i]);
  // The unused command bytes are zero, so this differs from ReadDeviceInfo just in the command
  // length, 2 instead of 1, and the data length. The second byte must not be dropped as redundant.
  const BYTE c[] = {0xF2, 0x00};
  return Vendor(c, 2, kDirIn, 192, buffer);
}

DWORD ScnTransport::ReadIdentification(DWORD length, BYTE* buffer) {
  if (!buffer) return kScnMissing;
  const BYTE c[] = {0xF6};
  return Vendor(c, 1, kDirIn, length, buffer);
}

DWORD ScnTransport::ReadPanelLanguage(WORD* language) {
  if (!language) return kScnMissing;
  *language = 0;
  // Starts as zeros, so a reply of two letters still ends in a NUL.
  BYTE code[3] = {};
  const BYTE c[] = {0xF7};
  const DWORD status = Vendor(c, 1, kDirIn, 3, code);
  if (status != kScnOk) return status;
  // A request that worked but named an unlisted code gives kScnUnknownLanguage with *language 0.
  return ScnPanelLanguageId(code, language) ? kScnOk : kScnUnknownLanguage;
}

DWORD ScnTransport::ReadVendorWord(BYTE* buffer, BYTE selector) {
  if (!buffer) return kScnMissing;
  const BYTE c[] = {0xF3, selector};
  return Vendor(c, 2, kDirIn, 2, buffer);
}

DWORD ScnTransport::GetPanelStatus() {
  const BYTE c[] = {0xF4};
  const DWORD status = Vendor(c, 1, kDirVendor, 0, nullptr);
  // The sense area holds a panel state just when the target byte is kTargetVendor. With another
  // target or adapter state, the status of the request itself is returned.
  if (status == kScnOk && block_[kOffAdapterStatus] == kAdapterGood &&
      block_[kOffTargetStatus] == kTargetVendor)
    return ScnMapPanelStatus(block_[kOffSense]);
  return status;
}

// Like GetPanelStatus, but the two-byte form of the command also passes a four-byte buffer.
DWORD ScnTransport::GetPanelStatusData(BYTE* buffer) {
  if (!buffer) return kScnMissing;
  const BYTE c[] = {0xF4, 0x00};
  const DWORD status = Vendor(c, 2, kDirVendor, 4, buffer);
  if (status == kScnOk && block_[kOffAdapterStatus] == kAdapterGood &&
      block_[kOffTargetStatus] == kTargetVendor)
    return ScnMapPanelStatus(block_[kOffSense]);
  return status;
}

DWORD ScnTransport::SendF9() {
  const BYTE c[] = {0xF9, 0x00, 0x01};
  return Vendor(c, 3, kDirOut, 0, nullptr);
}

// Reads up to size bytes, advancing by the count the module reports where Read advances by whole
// pieces. The line length parameter is ignored and nothing is rounded. As in Read, the caller owns
// the handle once *out is set, also on failure.
DWORD ScnTransport::ReadStream(BYTE type, WORD qualifier, DWORD size, DWORD, HGLOBAL* out, DWORD* out_length,
                               BOOL wait) {
  if (!out || !out_length) return kScnMissing;
  *out_length = 0;
  if (size == 0) return kScnZeroRead;
  ScnLockedBlock mem = ScnAllocLocked(size);
  if (!mem.handle) return kScnNoMemory;
  *out = mem.handle;
  DWORD status = kScnOk;
  DWORD done = 0;
  while (done < size) {
    // One request reaches at most what the 24-bit length field can say.
    const DWORD want = size - done < 0xFFFFFF ? size - done : 0xFFFFFF;
    BYTE cdb[10];
    DataCdb(cdb, 0x28, type, qualifier, want);
    // The wait flag changes just the direction code here and the status chosen for a pending
    // answer below.
    Prepare(cdb, 10, wait ? kDirInWait : kDirIn, want, mem.data + done);
    status = Execute();
    // The count moved is the module's answer: it may not exceed the request.
    const DWORD moved = GetU32(block_, kOffDataLength);
    if (status == kScnRequestPending) {
      // Pending discards the count of earlier requests too. Without wait the result is kScnOk with
      // length 0, so such a caller must check the length as well as the status.
      done = 0;
      status = wait ? kScnDataNotReady : kScnOk;
      break;
    }
    // A success that moved nothing has to end the loop, because done would not grow and the same
    // request would repeat forever.
    if (status == kScnRequestFailed || moved > want || (status == kScnOk && moved == 0)) {
      // A reply that claims more than was asked, or a success that moves
      // nothing, is a bad answer.
      done = 0;
      status = kScnRequestFailed;
      break;
    }
    // A short success continues after the bytes received: of 100 wanted, 60 moved leads to a
    // request for 40. Another status ends the loop but keeps the bytes counted so far.
    done += moved;
    if (status != kScnOk) break;
  }
  *out_length = done;
  GlobalUnlock(mem.handle);
  return status;
}
