// The vendor device: every job inside a vendor session, the device description
// from vendor commands, stream reads, document-size codes and certification of
// the user before a job.
#include <cstring>

#include "scanner/common/big_endian.h"
#include "scanner/common/global_block.h"
#include "scanner/common/line_geometry.h"
#include "scanner/common/scan_status.h"
#include "scanner/common/secure_wipe.h"
#include "scanner/devices/device.h"

using namespace scnscan;

namespace {

// Codes below 0x80 with a size are the landscape forms, so 0x05 is 2970 by 2100 and 0x85 is 2100
// by 2970. Codes 0x00 and 0x80 are in the table with a zero size.
struct DocSize {
  BYTE code;
  WORD width, length;  // tenths of a millimetre
};
// Codes from 0x80 up are the portrait forms.
constexpr DocSize kDocSizes[] = {
    {0x00, 0, 0},       {0x05, 2970, 2100}, {0x06, 2100, 1480}, {0x0E, 2570, 1820}, {0x0F, 1820, 1280},
    {0x26, 2794, 2159}, {0x2C, 2159, 1397}, {0x2D, 2667, 1841}, {0x43, 2670, 1950}, {0x80, 0, 0},
    {0x84, 2970, 4200}, {0x85, 2100, 2970}, {0x86, 1480, 2100}, {0x8D, 2570, 3640}, {0x8E, 1820, 2570},
    {0x8F, 1280, 1820}, {0xA0, 2794, 4318}, {0xA3, 2540, 3556}, {0xA4, 2159, 3556}, {0xA5, 2159, 3302},
    {0xA6, 2159, 2794}, {0xA8, 2095, 3302}, {0xA9, 2032, 3302}, {0xAB, 2032, 2540}, {0xAC, 1397, 2159},
    {0xAD, 1841, 2667}, {0xB1, 2794, 3810}, {0xC2, 2670, 3900}, {0xC3, 1950, 2670},
};
static_assert(sizeof(kDocSizes) / sizeof(kDocSizes[0]) == 29, "29 document sizes");

// No width in kDocSizes exceeds this, which keeps the unsigned subtraction in DocSizeToPixels from
// wrapping; a wider table entry would break that.
constexpr DWORD kFeederWidth = 2970;  // the feeder's width in tenths of a millimetre
constexpr DWORD kCertBytes = 64;
constexpr WORD kLangChinese = 0x04;

// Shared by every vendor device in the process: each ReadDeviceInfo that gets past its first
// command reads into it again.
BYTE g_device_table[kScnDeviceTableBytes];

// Copies a text of at most 63 characters into the 64-byte buffer.
void CopyText(BYTE* to, const char* text) {
  // Clearing all 64 bytes first pads the text with zeros, guarantees a final zero byte and leaves
  // nothing of a longer earlier text behind.
  std::memset(to, 0, kCertBytes);
  for (DWORD i = 0; i + 1 < kCertBytes && text[i]; ++i) to[i] = static_cast<BYTE>(text[i]);
}

}  // namespace

BYTE* ScnDeviceTable() { return g_device_table; }

// A code with a zero size still returns TRUE, so callers must check the sizes too. For an unknown
// code the outputs are not written.
BOOL ScnDocSizeOf(BYTE code, DWORD* width, DWORD* length) {
  for (const DocSize& d : kDocSizes) {
    if (d.code != code) continue;
    *width = d.width;
    *length = d.length;
    return TRUE;
  }
  return FALSE;
}

DWORD ScnVendorDevice::Init(const BYTE* open_block, HMODULE transport) {
  session_ = waiting_ = mode_ = ended_ = 0;
  return MakeTransport(open_block, transport, ScnVendorSenseTable());
}

// The session is closed first, while the transport is still there to carry the command.
DWORD ScnVendorDevice::Terminate() {
  if (session_ && transport_) transport_->CloseSession();
  session_ = 0;
  return ScnDevice::Terminate();
}

// The flags are cleared even if the close fails. mode_ is deliberately not touched here: EndJob
// and Position look at it after the session has gone.
DWORD ScnVendorDevice::CloseSessionNow() {
  const DWORD rc = transport_ ? transport_->CloseSession() : kScnMissing;
  session_ = 0;
  waiting_ = 0;
  return rc;
}

// Uses the stored parameters, so they must be set first. With 5000 bytes a line and the full
// budget of 16777215 the result is 3355 lines; a line longer than the budget gives 0 lines with
// kScnOk.
DWORD ScnVendorDevice::GetLinesPerRead(DWORD budget, DWORD* lines) {
  if (!lines) return kScnMissing;
  const DWORD line = ScnBytesPerLine(params_.w[kWidth], ScnDeviceBits(params_.w[kImageType]), 8, TRUE);
  if (line == 0) return kScnZeroLine;
  if (budget > kVendorReadBudget) budget = kVendorReadBudget;
  *lines = budget / line;
  return kScnOk;
}

// TEST UNIT READY is sent only inside a session; outside one the panel status answers instead.
DWORD ScnVendorDevice::TestReady() {
  if (!transport_) return kScnMissing;
  return session_ ? transport_->TestUnitReady() : transport_->GetPanelStatus();
}

DWORD ScnVendorDevice::ReadDeviceInfo(BYTE* record) {
  if (!record || !transport_) return kScnMissing;
  if (DWORD rc = transport_->ReadDeviceInfo(record)) return rc;
  const DWORD rc = transport_->ReadDeviceTable(g_device_table);
  // The record takes only the first six entries of the table. The copy is made whatever the table
  // read returned, and the caller still gets that result.
  std::memcpy(record + scninfo::kDeviceEntries, g_device_table, 6 * kScnDeviceEntryBytes);
  return rc;
}

DWORD ScnVendorDevice::ReadIdentification(DWORD length, BYTE* buffer) {
  if (!buffer || !transport_) return kScnMissing;
  return transport_->ReadIdentification(length, buffer);
}

DWORD ScnVendorDevice::ReadVendorWord(BYTE* buffer, BYTE selector) {
  if (!buffer || !transport_) return kScnMissing;
  return transport_->ReadVendorWord(buffer, selector);
}

DWORD ScnVendorDevice::GetPanelStatusData(BYTE* buffer) {
  if (!buffer || !transport_) return kScnMissing;
  return transport_->GetPanelStatusData(buffer);
}

// Works inside a job or outside one: without a session it opens its own and closes it again before
// decoding, on failure too.
DWORD ScnVendorDevice::ReadSwitchState(DWORD* words) {
  if (!words || !transport_) return kScnMissing;
  const bool opened_here = !session_;
  if (opened_here) {
    if (DWORD rc = transport_->OpenSession()) return rc;
    session_ = 1;
  }
  HGLOBAL h = nullptr;
  DWORD got = 0;
  DWORD rc = transport_->ReadStream(0x86, 0, 1, 0, &h, &got, FALSE);
  if (rc == kScnEndOfData) rc = kScnOk;
  BYTE b = 0;
  if (rc == kScnOk && got) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    if (p) b = p[0];
    GlobalUnlock(h);
  }
  ScnFreeHandle(&h);
  if (opened_here) CloseSessionNow();
  if (rc) return rc;
  // Bits 0 and 3 are inverted, the others are taken as they are: 0x13 gives 0, 1, 0, 1, 1. If no
  // byte came, b is 0 and the words are 1, 0, 0, 1, 0.
  words[0] = (b & 1) ? 0 : 1;
  words[1] = (b >> 1) & 1;
  words[2] = (b >> 2) & 1;
  words[3] = (b & 8) ? 0 : 1;
  words[4] = (b >> 4) & 1;
  words[5] = 0xFFFFFFFF;
  return kScnOk;
}

DWORD ScnVendorDevice::BeginJob() {
  if (!transport_) return kScnMissing;
  if (!session_) {
    if (DWORD rc = transport_->OpenSession()) return rc;
  }
  // Set before the next commands so that the state matches the device if one of them fails and the
  // session has to be closed.
  session_ = 1;
  BYTE sense[14] = {};
  DWORD rc = transport_->RequestSense(sizeof(sense), sense);
  if (rc == kScnOk) rc = transport_->ReserveUnit();
  if (rc) {
    CloseSessionNow();
    return rc;
  }
  // Flags left from the previous job would otherwise change how reads, WaitReady and EndJob behave
  // in this one.
  waiting_ = mode_ = ended_ = 0;
  return kScnOk;
}

DWORD ScnVendorDevice::EndJob() {
  if (!session_) {
    // WaitReady may have closed the session already. The set mode_ then lets the job end without a
    // command, and clearing it makes a repeated call return kScnNoSession.
    if (mode_ == 0 || waiting_) return kScnNoSession;
    mode_ = 0;
    return kScnOk;
  }
  const DWORD rc = transport_ ? transport_->ReleaseUnit() : kScnMissing;
  CloseSessionNow();
  return rc;
}

DWORD ScnVendorDevice::SetTransferMode(DWORD mode) {
  if (!session_) return kScnOk;
  const BYTE data[6] = {static_cast<BYTE>(mode ? 1 : 0)};
  if (DWORD rc = SendPage(0x2B, data)) return rc;
  // Stored only once the device has accepted the page. A nonzero mode makes the following reads
  // pass the wait flag until data arrives.
  waiting_ = mode_ = mode;
  return kScnOk;
}

DWORD ScnVendorDevice::SetFeederMode(const DWORD* f) {
  if (!f) return kScnMissing;
  if (!session_) return kScnNoSession;
  BYTE data[6] = {};
  // With f[0] zero the page stays all zero. For f[0]=1, f[1]=2, f[3]=1 and f[6]=0 the two bytes
  // are 16 and 12.
  if (f[0]) {
    data[0] = f[1] == 2 ? 16 : 1;
    data[1] = static_cast<BYTE>((f[3] ? 4 : 0) + (f[6] == 0 ? 8 : 0));
  }
  if (DWORD rc = SendPage(0x26, data)) return rc;
  std::memcpy(params_.w + kFeeder, f, kFeederWords * sizeof(DWORD));
  return kScnOk;
}

DWORD ScnVendorDevice::Position(DWORD operation) {
  if (session_) return ScnDevice::Position(operation);
  // Without a session nothing is sent; success here means WaitReady closed the session of a job
  // whose mode_ is still set.
  return mode_ == 0 || waiting_ ? kScnNoSession : kScnOk;
}

DWORD ScnVendorDevice::SetScanParams(const ScnScanParam* p) {
  if (!p) return kScnMissing;
  if (!session_) return kScnNoSession;
  const BYTE page03[6] = {static_cast<BYTE>(p->w[kPage03]), 0, 0, 1};
  const BYTE page20[6] = {static_cast<BYTE>(p->w[kPage20] == 0 ? 1 : 0)};
  const BYTE page2e[6] = {static_cast<BYTE>(p->w[kPreview] == 1 ? 1 : 0)};
  if (DWORD rc = SendPage(0x03, page03)) return rc;
  if (DWORD rc = SendPage(0x20, page20)) return rc;
  if (DWORD rc = SendPage(0x2E, page2e)) return rc;
  // Replaces the whole block, including feeder words stored by an earlier SetFeederMode. If a page
  // fails, params_ keeps its old contents although earlier pages may have reached the device.
  params_ = *p;
  return kScnOk;
}

DWORD ScnVendorDevice::SetWindow(const ScnScanParam* p) {
  if (!p) return kScnMissing;
  if (!session_) return kScnNoSession;
  BYTE list[328];
  // BuildWindow fills the standard list; the lines below overwrite the bytes that differ for this
  // device, so they must come after it.
  BuildWindow(*p, list);
  const DWORD type = p->w[kImageType];
  const bool bits = type == kScnTypeBiLevel || type == kScnTypeHalftone || type == kScnTypeColourBits ||
                    type == kScnTypeColourHalftone;
  ScnPutBE(list + 22, 4, p->w[kWidthBeforeRounding]);
  if (bits) {
    list[40] = p->w[kCompressOn] ? 3 : 0;
    list[41] = 0;
  } else {
    list[40] = p->w[kCompression] ? 4 : 0;
    // Compression 2 gives 2, 4 gives 3, and other values give 0.
    list[41] = p->w[kCompression] == 2 ? 2 : p->w[kCompression] == 4 ? 3 : 0;
  }
  list[50] = static_cast<BYTE>(list[50] | p->w[kByte50Bits]);
  list[59] = p->w[kByte59] == 1 ? 1 : 0;
  // Colour at 1 bit is always sent as planes; multi-level colour only when uncompressed and with
  // both other words as tested.
  const bool planes =
      type == kScnTypeColourBits || type == kScnTypeColourHalftone ||
      (type == kScnTypeColour && p->w[kCompression] == 0 && p->w[kByte59] == 0 && p->w[kPreviewPlanes] == 3);
  list[60] = planes ? 1 : 0;
  list[61] = list[62] = 0;
  std::memset(list + 72, 0, 128);
  if (DWORD rc = transport_->SetWindow(sizeof(list), list)) return rc;
  // Only the window words are taken over, and only after the device accepted the list. A later
  // failure of SendF9 leaves them stored.
  std::memcpy(params_.w + kWindowFirst, p->w + kWindowFirst, kWindowWords * sizeof(DWORD));
  if (type == kScnTypeColour && !planes) return transport_->SendF9();
  return kScnOk;
}

DWORD ScnVendorDevice::ReadImageData(DWORD size, DWORD line_bytes, HGLOBAL* out, DWORD* out_length) {
  if (!out || !out_length) return kScnMissing;
  if (!session_) return kScnNoSession;
  if (size == 0) return kScnZeroRead;
  const DWORD rc = transport_->ReadStream(0, 0, size, line_bytes, out, out_length, waiting_ ? TRUE : FALSE);
  // Keeps WaitReady from taking its early exit once the job has ended.
  if (rc == kScnJobEnded) ended_ = 1;
  // Data arrived: the device no longer waits for its first data.
  if (rc == kScnOk || rc == kScnEndOfData || rc == kScnEndOfMedium) waiting_ = 0;
  return rc;
}

DWORD ScnVendorDevice::WaitReady() {
  // Still waiting for first data: the session is closed instead of polling. waiting_ becomes 0 and
  // mode_ stays, which is the state in which Position and EndJob succeed without a session.
  if (waiting_ && !ended_) {
    CloseSessionNow();
    return kScnOk;
  }
  return ScnDevice::WaitReady();
}

DWORD ScnVendorDevice::DocSizeToPixels(BYTE code, ScnImageFrame* f) const {
  DWORD width = 0, length = 0;
  if (!ScnDocSizeOf(code, &width, &length) || width == 0 || length == 0) return kScnSizeUnknown;
  // 254 tenths of a millimetre make an inch, and the products are 64 bits wide. Code 0x85 at 300
  // dpi gives 300 * 2100 / 254 = 2480 by 3507 pixels, rounded down; with the feeder word at 1,
  // left is 870 * 300 / 254 = 1027.
  const unsigned long long xres = params_.w[kXResolution], yres = params_.w[kYResolution];
  f->width = static_cast<DWORD>(xres * width / 254);
  f->length = static_cast<DWORD>(yres * length / 254);
  f->left = params_.w[kFeeder] == 1 ? static_cast<DWORD>((kFeederWidth - width) * xres / 254) : 0;
  f->reserved3 = f->reserved5 = f->reserved7 = 0;
  return kScnOk;
}

DWORD ScnVendorDevice::ReadImageSize(ScnImageFrame* f) {
  if (!f) return kScnMissing;
  if (!session_) return kScnNoSession;
  HGLOBAL h = nullptr;
  DWORD got = 0;
  DWORD rc = transport_->ReadStream(0x81, 0, 18, 0, &h, &got, waiting_ ? TRUE : FALSE);
  if (rc == kScnJobEnded) ended_ = 1;
  if (rc == kScnOk) {
    waiting_ = 0;
    BYTE code = 0;
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    // A reply too short to hold byte 8 leaves code 0, which has no size and ends as
    // kScnSizeUnknown.
    if (p && got > 8) code = p[8];
    GlobalUnlock(h);
    rc = DocSizeToPixels(code, f);
    last_size_word_ = f->reserved0;
  }
  ScnFreeHandle(&h);
  return rc;
}

DWORD ScnVendorDevice::ReadBufferInfo(ScnImageFrame* f) {
  if (!f) return kScnMissing;
  f->reserved0 = last_size_word_;
  return kScnOk;
}

DWORD ScnVendorDevice::CheckPanelLanguage(const char* text) {
  if (!text) return kScnMissing;
  WORD panel = 0;
  const DWORD rc = transport_ ? transport_->ReadPanelLanguage(&panel) : kScnMissing;
  // An unknown panel language counts as a mismatch even for plain ASCII text, since the text is
  // not looked at yet.
  if (rc == kScnUnknownLanguage) return kScnLanguageMismatch;
  if (rc) return rc;
  const LANGID system = GetSystemDefaultLangID();
  const bool chinese = PRIMARYLANGID(panel) == kLangChinese;
  // Chinese needs the full identifier to match, because 0x0804 and 0x0404 share the primary
  // language 0x04. Otherwise the system's primary language is compared, so system 0x0409 matches
  // panel 0x09.
  const bool same = chinese ? system == panel : PRIMARYLANGID(system) == panel;
  if (same) return kScnOk;
  for (const char* p = text; *p; ++p)
    if (static_cast<BYTE>(*p) >= 0x80) return kScnLanguageMismatch;
  return kScnOk;
}

DWORD ScnVendorDevice::Certify(const char* user, const char* password) {
  if (!user || !password) return kScnMissing;
  if (!session_) return kScnNoSession;
  ScnLockedBlock buf = ScnAllocLocked(kCertBytes);
  if (!buf.handle) return kScnNoMemory;
  CopyText(buf.data, user);
  // An empty user name is sent as a single zero byte.
  DWORD rc = transport_->Send(0x87, 0, user[0] ? kCertBytes : 1, buf.data);
  if (rc == kScnOk) {
    rc = CheckPanelLanguage(password);
    if (rc == kScnOk) {
      // The password lives in the buffer only for the SEND that needs it.
      CopyText(buf.data, password);
      rc = transport_->Send(0x88, 0, kCertBytes, buf.data);
    } else if (rc == kScnLanguageMismatch) {
      // The panel cannot show the password's characters: the device gets the
      // user name alone and decides.
      rc = kScnOk;
    }
  }
  // Reached on every path after the allocation, and must come before the free, which gives up the
  // memory holding the name or password.
  ScnWipe(buf.data, kCertBytes);
  ScnFreeHandle(&buf.handle);
  return rc;
}
