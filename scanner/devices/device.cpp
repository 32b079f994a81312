// The standard device: SCSI scanner commands over the command transport.
#include <cstring>
#include <new>

#include "scanner/common/big_endian.h"
#include "scanner/common/global_block.h"
#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_sleep.h"
#include "scanner/common/scan_status.h"
#include "scanner/devices/device.h"

using namespace scnscan;

namespace {

constexpr DWORD kWindowBytes = 328;
constexpr DWORD kStandardInquiry = 36, kPageC0Bytes = 16, kPageF0Bytes = 18;

// A code outside the listed ones gives 0 and so sets no bits in the window byte.
DWORD Byte50Code(DWORD code) { return code == 1 ? 0x10 : code == 2 ? 0x30 : 0; }
DWORD Byte53Code(DWORD code) { return code == 1 ? 0x80 : code == 2 ? 0x81 : code == 3 ? 0x82 : 0; }

void PutWordBE(BYTE* list, DWORD offset, DWORD width, DWORD value) { ScnPutBE(list + offset, width, value); }

}  // namespace

// Releases the transport if the owner did not call Terminate; after an earlier Terminate this does
// nothing.
ScnDevice::~ScnDevice() { ScnDevice::Terminate(); }

DWORD ScnDevice::MakeTransport(const BYTE* open_block, HMODULE module, const ScnSenseTable& table) {
  if (!open_block || !module) return kScnMissing;
  auto* t = new (std::nothrow) ScnTransport();
  if (!t) return kScnNoMemory;
  // The new transport must initialise before the old one is deleted, so a failure leaves the
  // device with its former transport and connection value.
  if (DWORD rc = t->Init(open_block, module, table.count, table.rows)) {
    delete t;
    return rc;
  }
  delete transport_;
  transport_ = t;
  std::memcpy(&connection_, open_block + 4, 4);
  return kScnOk;
}

DWORD ScnDevice::Init(const BYTE* open_block, HMODULE transport) {
  return MakeTransport(open_block, transport, ScnStandardSenseTable());
}

DWORD ScnDevice::Terminate() {
  // Clearing the pointer makes a repeated call harmless and lets later commands answer kScnMissing
  // instead of using a deleted object.
  if (transport_) {
    transport_->Clear();
    delete transport_;
    transport_ = nullptr;
  }
  return kScnOk;
}

DWORD ScnDevice::GetLinesPerRead(DWORD budget, DWORD* lines) {
  if (!lines) return kScnMissing;
  // Rounding down to whole bytes drops a partial last byte: 100 pixels at 1 bit count as 12 bytes.
  const DWORD line = ScnBytesPerLine(params_.w[kWidth], ScnDeviceBits(params_.w[kImageType]), 8, TRUE);
  if (line == 0) return kScnZeroLine;
  // The cap applies only to connection values 0 and 1. The line count is then cut to a multiple of
  // four: 65536 / 2550 = 25 gives 24, and a budget below four lines gives 0 with kScnOk.
  if (budget > kStandardReadBudget && connection_ <= 1) budget = kStandardReadBudget;
  *lines = budget / line / 4 * 4;
  return kScnOk;
}

DWORD ScnDevice::TestReady() { return transport_ ? transport_->TestUnitReady() : kScnMissing; }

DWORD ScnDevice::ReadDeviceInfo(BYTE* record) {
  if (!record || !transport_) return kScnMissing;
  BYTE inq[kStandardInquiry] = {};
  // The record is filled after each of three inquiries, so a failure at a later one leaves the
  // earlier fields written.
  if (DWORD rc = transport_->Inquiry(0, 0, sizeof(inq), inq)) return rc;
  // The inquiry texts have fixed widths and no terminator, so each copy is followed by a zero
  // byte; the record needs room for that extra byte.
  std::memcpy(record + scninfo::kVendor, inq + 8, 8);
  record[scninfo::kVendor + 8] = 0;
  std::memcpy(record + scninfo::kProduct, inq + 16, 16);
  record[scninfo::kProduct + 16] = 0;
  std::memcpy(record + scninfo::kRevision, inq + 32, 4);
  record[scninfo::kRevision + 4] = 0;

  BYTE c0[kPageC0Bytes] = {};
  if (DWORD rc = transport_->Inquiry(1, 0xC0, sizeof(c0), c0)) return rc;
  static constexpr DWORD kMethod[] = {0, 1, 2, 4, 4};
  // The range test keeps the device's byte inside the table: 3 and 4 both give 4, and anything
  // above 4 gives 0.
  ScnPutWord(record, 80, c0[4] < 5 ? kMethod[c0[4]] : 0);
  ScnPutWord(record, 84, c0[5]);
  ScnPutWord(record, scninfo::kFlags, (c0[6] & 1) ? 7 : 0);
  // This word is written only when the bit is set; otherwise it keeps what the caller's record
  // held.
  if (c0[6] & 2) ScnPutWord(record, 92, 1);
  ScnPutWord(record, 96, c0[7]);
  ScnPutWord(record, 100, ScnGetBE(c0 + 8, 2));
  ScnPutWord(record, 104, c0[10]);
  ScnPutWord(record, 108, c0[11]);
  ScnPutWord(record, 112, c0[12]);
  ScnPutWord(record, 120, ScnGetBE(c0 + 14, 2));

  BYTE f0[kPageF0Bytes] = {};
  if (DWORD rc = transport_->Inquiry(1, 0xF0, sizeof(f0), f0)) return rc;
  // One byte carries two values: 0x42 gives 4 here and 2 in the next word.
  ScnPutWord(record, 132, f0[9] >> 4);
  ScnPutWord(record, 136, f0[9] & 0x0F);
  // Start offsets of two-byte fields. They skip byte 9, which was split above, and the last pair
  // ends exactly at the 18 bytes requested.
  static constexpr BYTE kPairs[] = {5, 7, 10, 12, 14, 16};
  for (DWORD i = 0; i < 6; ++i) ScnPutWord(record, 140 + 4 * i, ScnGetBE(f0 + kPairs[i], 2));
  return kScnOk;
}

// Reports success without touching the buffer, so the caller must not expect data from it.
DWORD ScnDevice::ReadIdentification(DWORD, BYTE*) { return kScnOk; }
DWORD ScnDevice::ReadVendorWord(BYTE*, BYTE) { return kScnNotSupported; }
DWORD ScnDevice::GetPanelStatusData(BYTE*) { return kScnNotSupported; }
DWORD ScnDevice::Certify(const char*, const char*) { return kScnOk; }

// Reads a short reply into a caller's buffer of at least `length` bytes. The transport hands back
// a global block, which is copied and then freed here whatever the result.
DWORD ScnDevice::ReadSmall(BYTE type, DWORD length, BYTE* buffer) {
  if (!transport_) return kScnMissing;
  // Zeroing first means that a short or absent reply reads as zero bytes rather than stale data.
  std::memset(buffer, 0, length);
  HGLOBAL h = nullptr;
  DWORD got = 0;
  DWORD rc = transport_->Read(type, 0, length, 0, &h, &got);
  // End of data is accepted, since a reply shorter than asked for is still usable.
  if (rc == kScnEndOfData) rc = kScnOk;
  if (rc == kScnOk && h) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    if (p) std::memcpy(buffer, p, got < length ? got : length);
    GlobalUnlock(h);
  }
  ScnFreeHandle(&h);
  return rc;
}

DWORD ScnDevice::ReadSwitchState(DWORD* words) {
  if (!words) return kScnMissing;
  BYTE b = 0;
  if (DWORD rc = ReadSmall(0x86, 1, &b)) return rc;
  // Bit 0 is inverted while the other two are taken as they are: 0x02 gives 1, 1, 0. The caller
  // must supply six words.
  words[0] = (b & 1) ? 0 : 1;
  words[1] = (b >> 1) & 1;
  words[2] = (b >> 2) & 1;
  words[3] = words[4] = words[5] = 0xFFFFFFFF;  // the standard device does not report these
  return kScnOk;
}

DWORD ScnDevice::ReadDataStatus(DWORD* words) {
  if (!words) return kScnMissing;
  BYTE b = 0;
  if (DWORD rc = ReadSmall(0x95, 1, &b)) return rc;
  words[0] = b & 1;
  words[1] = (b >> 1) & 1;
  return kScnOk;
}

DWORD ScnDevice::BeginJob() { return transport_ ? transport_->ReserveUnit() : kScnMissing; }
DWORD ScnDevice::EndJob() { return transport_ ? transport_->ReleaseUnit() : kScnMissing; }

DWORD ScnDevice::SendPage(BYTE page, const BYTE data[6]) {
  if (!transport_) return kScnMissing;
  // Four zero header bytes, then the page code and its length 6; the six data bytes fill the list
  // to 12.
  BYTE list[12] = {0, 0, 0, 0, page, 6};
  std::memcpy(list + 6, data, 6);
  return transport_->ModeSelect(sizeof(list), list);
}

DWORD ScnDevice::SetTransferMode(DWORD mode) {
  // Any non-zero mode is sent as 3, but the caller's own value is stored, and CheckWaiting acts
  // only on a stored 1.
  const BYTE data[6] = {0, static_cast<BYTE>(mode ? 3 : 0)};
  if (DWORD rc = SendPage(0x2B, data)) return rc;
  params_.w[kTransferMode] = mode;
  return kScnOk;
}

DWORD ScnDevice::SetFeederMode(const DWORD* f) {
  if (!f) return kScnMissing;
  BYTE data[6] = {};
  // With the first word zero the page goes out all zero and the other words have no effect on it.
  if (f[0]) {
    switch (f[1]) {
      case 0:
        data[0] = f[2] ? 4 : 1;
        break;
      case 1:
        data[0] = 2;
        break;
      case 2:
        data[0] = f[2] ? 8 : 16;
        break;
      default:
        data[0] = 1;
        break;
    }
    // The two options add up: words 1, 0, 0, 1, 1 give data bytes 0x01 and 0x14.
    data[1] = static_cast<BYTE>((f[3] ? 4 : 0) + (f[4] == 1 ? 0x10 : 0));
  }
  if (DWORD rc = SendPage(0x26, data)) return rc;
  // Stored only once the device has accepted the page; ReadImageSize later uses the first of these
  // words to choose how it treats the length.
  std::memcpy(params_.w + kFeeder, f, kFeederWords * sizeof(DWORD));
  return kScnOk;
}

DWORD ScnDevice::Position(DWORD operation) {
  if (!transport_) return kScnMissing;
  return transport_->ObjectPosition(static_cast<BYTE>(operation == 0 ? 0 : operation == 1 ? 1 : 2), 0);
}

DWORD ScnDevice::SetScanParams(const ScnScanParam* p) {
  if (!p) return kScnMissing;
  const BYTE page03[6] = {static_cast<BYTE>(p->w[kPage03]), 0, 0, 1};
  // The sense is inverted here: a zero parameter sends 1 and any other value sends 0.
  const BYTE page20[6] = {static_cast<BYTE>(p->w[kPage20] == 0 ? 1 : 0)};
  const BYTE page25[6] = {static_cast<BYTE>(p->w[kPage25])};
  if (DWORD rc = SendPage(0x03, page03)) return rc;
  if (DWORD rc = SendPage(0x20, page20)) return rc;
  if (DWORD rc = SendPage(0x25, page25)) return rc;
  // Reached only when all three pages were accepted; after a failure the earlier pages stay sent
  // but the stored set is unchanged. The copy replaces the whole set, including the transfer mode
  // and feeder words stored by their own setters.
  params_ = *p;
  return kScnOk;
}

void ScnDevice::BuildWindow(const ScnScanParam& p, BYTE list[kWindowBytes]) const {
  std::memset(list, 0, kWindowBytes);
  const DWORD type = p.w[kImageType];
  // The length of what follows the 8-byte header: 328 - 8 = 320. Bytes not set below stay zero
  // from the memset.
  PutWordBE(list, 6, 2, 320);
  PutWordBE(list, 10, 2, p.w[kXResolution]);
  PutWordBE(list, 12, 2, p.w[kYResolution]);
  PutWordBE(list, 14, 4, p.w[kLeft]);
  PutWordBE(list, 18, 4, p.w[kTop]);
  PutWordBE(list, 22, 4, p.w[kWidth]);
  PutWordBE(list, 26, 4, p.w[kLength]);
  list[30] = static_cast<BYTE>(p.w[kBrightness]);
  list[31] = static_cast<BYTE>(p.w[kThreshold]);
  list[32] = static_cast<BYTE>(p.w[kContrast]);
  list[33] = static_cast<BYTE>(ScnImageComposition(type));
  list[34] = static_cast<BYTE>(ScnDeviceBits(type));
  // The value 99 selects a fixed pair of bytes; any other value is sent as the code itself beside
  // the marker 0x02.
  if (p.w[kHalftone] == 99) {
    list[35] = 0x03;
    list[36] = 0x01;
  } else {
    list[35] = 0x02;
    list[36] = static_cast<BYTE>(p.w[kHalftone]);
  }
  const bool reverse = p.w[kReverse] != 0;
  list[37] = 3;
  // The high bit means opposite things by type: the types up to kScnTypeHalftone set it when not
  // reversed, the two colour types below when reversed. Other types keep 3 and show reversal in
  // byte 50 if at all.
  if (type <= kScnTypeHalftone) list[37] = reverse ? 3 : 0x83;
  if (type == kScnTypeColourBits || type == kScnTypeColourHalftone) list[37] = reverse ? 0x83 : 3;
  list[39] = p.w[kBitOrder] ? 0x83 : 0x03;
  BYTE b50 = 0;
  if (type == kScnTypeGray && !reverse) b50 = 0x80;
  if ((type == kScnTypeColour5 || type == kScnTypeColour) && reverse) b50 = 0x80;
  // The value 4 is left out for types up to kScnTypeGray; other values are merged with the
  // reversal bit.
  if (!(p.w[kByte50Bits] == 4 && type <= kScnTypeGray)) b50 |= static_cast<BYTE>(p.w[kByte50Bits]);
  b50 |= static_cast<BYTE>(Byte50Code(p.w[kByte50Code]));
  list[50] = b50;
  list[53] = static_cast<BYTE>(Byte53Code(p.w[kByte53Code]) | (p.w[kByte53Flag] ? 0x40 : 0));
  list[56] = static_cast<BYTE>(p.w[kByte56]);
  list[58] = static_cast<BYTE>(p.w[kByte58]);
  list[59] = static_cast<BYTE>(p.w[kByte59]);
  list[61] = static_cast<BYTE>(p.w[kByte61]);
  list[62] = static_cast<BYTE>(p.w[kByte62]);
  // Four area records of 32 bytes start at offset 72, so the second begins at 104 and the last
  // ends at byte 199, inside the list.
  for (DWORD i = 0; i < 4; ++i) {
    const DWORD* a = p.w + kAreas + kAreaWords * i;
    BYTE* r = list + 72 + 32 * i;
    r[0] = static_cast<BYTE>(a[0]);
    for (DWORD k = 0; k < 4; ++k) PutWordBE(r, 2 + 4 * k, 4, a[2 + k]);
    // The last term is inverted: a zero word sets 0x08, so an area with all these words zero still
    // sends 0x08.
    r[18] = static_cast<BYTE>((a[9] ? 0x80 : 0) + (a[8] ? 0x40 : 0) + (a[10] == 0 ? 0x08 : 0));
    r[20] = static_cast<BYTE>(a[11]);
    r[22] = static_cast<BYTE>(ScnImageComposition(a[12]));
    // The same choice as for bytes 35 and 36, but with the two bytes in the opposite order.
    if (a[13] == 99) {
      r[23] = 0x01;
      r[24] = 0x03;
    } else {
      r[23] = static_cast<BYTE>(a[13]);
      r[24] = 0x02;
    }
  }
}

DWORD ScnDevice::SetWindow(const ScnScanParam* p) {
  if (!p) return kScnMissing;
  if (!transport_) return kScnMissing;
  BYTE list[kWindowBytes];
  BuildWindow(*p, list);
  if (DWORD rc = transport_->SetWindow(kWindowBytes, list)) return rc;
  // Only the window's range of words is kept, and only after the device took the window; stored
  // words outside it do not change.
  std::memcpy(params_.w + kWindowFirst, p->w + kWindowFirst, kWindowWords * sizeof(DWORD));
  return kScnOk;
}

DWORD ScnDevice::CheckWaiting() {
  // The stored mode 1 means that data must still be waited for. It is cleared when the status read
  // fails or data is ready, so later calls pass straight through; it stays set while the caller
  // has to ask again.
  if (params_.w[kTransferMode] != 1) return kScnOk;
  DWORD status[2] = {};
  if (DWORD rc = ReadDataStatus(status)) {
    params_.w[kTransferMode] = 0;
    return rc;
  }
  // The end flag is tested before the ready flag, so a reply with both set ends the job.
  if (status[1]) return kScnJobEnded;
  if (!status[0]) {
    // One short pause per call paces a caller that polls on kScnDataNotReady.
    ScnSleep(100);
    return kScnDataNotReady;
  }
  params_.w[kTransferMode] = 0;
  return kScnOk;
}

DWORD ScnDevice::ReadImageData(DWORD size, DWORD line_bytes, HGLOBAL* out, DWORD* out_length) {
  if (!out || !out_length) return kScnMissing;
  // The length is zeroed first so that a return while waiting reports no data. The wait also comes
  // before the size check, so a zero size can still give a waiting status.
  if (params_.w[kTransferMode] == 1) {
    *out_length = 0;
    if (DWORD rc = CheckWaiting()) return rc;
  }
  if (size == 0) return kScnZeroRead;
  if (!transport_) return kScnMissing;
  return transport_->Read(0, 0, size, line_bytes, out, out_length);
}

DWORD ScnDevice::WaitReady() {
  DWORD rc = TestReady();
  // Not-ready answers are retried with a pause, and only then are sequence errors retried at once.
  // A not-ready answer during the second loop ends it and is returned.
  for (DWORD i = 0; rc == kScnNotReady && i < kNotReadyRetries; ++i) {
    ScnSleep(kNotReadyPauseMs);
    rc = TestReady();
  }
  for (DWORD i = 0; rc == kScnSequenceError && i < kSequenceRetries; ++i) rc = TestReady();
  return rc;
}

DWORD ScnDevice::ReadImageSize(ScnImageFrame* f) {
  if (!f) return kScnMissing;
  if (DWORD rc = CheckWaiting()) return rc;
  BYTE reply[12];
  if (DWORD rc = ReadSmall(0x81, sizeof(reply), reply)) return rc;
  f->left = ScnGetBE(reply, 4);
  f->width = ScnGetBE(reply + 4, 4);
  f->reserved3 = f->reserved7 = 0;
  // Without the feeder the reply also supplies the length. With it, length and reserved5 are left
  // alone here; ReadBufferInfo fills those two.
  if (params_.w[kFeeder] == 0) {
    f->length = ScnGetBE(reply + 8, 4);
    f->reserved5 = 0;
    return f->width ? kScnOk : kScnSizeUnknown;
  }
  if (f->width) return kScnOk;
  // A zero width with the feeder is ambiguous, so the switch state decides: first word zero means
  // no paper, otherwise the size is unknown. The array has six words because ReadSwitchState
  // writes that many.
  DWORD sw[6] = {};
  if (DWORD rc = ReadSwitchState(sw)) return rc;
  return sw[0] ? kScnSizeUnknown : kScnNoPaper;
}

DWORD ScnDevice::ReadBufferInfo(ScnImageFrame* f) {
  if (!f) return kScnMissing;
  BYTE reply[4];
  if (DWORD rc = ReadSmall(0x84, sizeof(reply), reply)) return rc;
  f->length = ScnGetBE(reply, 4);
  f->reserved5 = 0;
  return kScnOk;
}
