// Replies of the network transport module from outside: a module registered
// under the transport's file name answers every request block with the next
// record of the input (states, sense data, the count it claims to have moved
// and the data it writes into the caller's area, never beyond what was asked).
// Every command of the transport runs over these answers, each picked by one
// byte of the input before its answers (byte 0 also chooses the sense
// table); every block they hand back is freed.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_sandbox.h"
#include "scanner/transport/transport.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_left = 0;

uint8_t Take() {
  if (!g_left) return 0;
  --g_left;
  return *g_data++;
}

// One answer record: request, adapter, target, sense length, 16 sense bytes,
// moved count (4), data length (2), data.
DWORD WINAPI FuzzSend(BYTE*, BYTE* b) {
  using namespace scnreq;
  const DWORD asked = GetU32(b, kOffDataLength);
  b[kOffRequestStatus] = Take();
  b[kOffAdapterStatus] = Take();
  b[kOffTargetStatus] = Take();
  b[kOffSenseLength] = Take();
  for (DWORD i = 0; i < kSenseBytes; ++i) b[kOffSense + i] = Take();
  DWORD moved = 0;
  for (int i = 0; i < 4; ++i) moved |= DWORD{Take()} << (8 * i);
  PutU32(b, kOffDataLength, moved);
  DWORD n = Take();
  n |= DWORD{Take()} << 8;
  BYTE* area = GetAddress(b);
  for (DWORD i = 0; i < n; ++i) {
    const BYTE v = Take();
    if (area && i < asked) area[i] = v;
  }
  return 0;
}

void NoSleep(DWORD) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kelpfuzz::Sandbox sandbox("kelp-scanner-reply-fuzz");
  static HMODULE module = [] {
    kelp::sandbox::RegisterModule(u"KTWnetwork.dll", {{"SendCommand", reinterpret_cast<void*>(&FuzzSend)}});
    return LoadLibraryW(TEXT("C:\\Scan\\KTWnetwork.dll"));
  }();
  if (!module || size < 1) return 0;
  const uint8_t choice = data[0];
  g_data = data + 1;
  g_left = size - 1;

  BYTE open[kScnOpenBlockSize] = {};
  const ScnSenseTable sense = (choice & 0x80) ? ScnVendorSenseTable() : ScnStandardSenseTable();
  ScnTransport t;
  if (t.Init(open, module, sense.count, sense.rows) != 0) return 0;
  t.SetSleep(&NoSleep);

  BYTE buf[256];
  WORD lang = 0;
  HGLOBAL h = nullptr;
  DWORD got = 0;
  // Several commands per input, each picked by the next byte, until the input
  // is used up. Every command of the transport is reachable; the lengths
  // asked for stay within the caller's buffer.
  for (int round = 0; round < 8 && g_left; ++round) {
    const uint8_t pick = Take();
    const DWORD length = 1 + (pick >> 5) * 36;  // 1 .. 253, within buf
    switch ((pick + choice) % 26) {
      case 0:
        t.Inquiry(pick & 1, pick >> 1, sizeof(buf), buf);
        break;
      case 1:
        t.TestUnitReady();
        break;
      case 2:
        t.Read(0, 0, 1000 + (choice & 0x3F) * 700, (choice & 1) ? 100 : 0, &h, &got);
        if (h && got > GlobalSize(h)) __builtin_trap();
        GlobalFree(h);
        h = nullptr;
        break;
      case 3:
        t.ReadStream(0, 0, 5000, 0, &h, &got, choice & 2);
        if (h && got > GlobalSize(h)) __builtin_trap();
        GlobalFree(h);
        h = nullptr;
        break;
      case 4:
        t.GetPanelStatus();
        break;
      case 5:
        t.GetPanelStatusData(buf);
        break;
      case 6:
        t.ReadPanelLanguage(&lang);
        break;
      case 7:
        t.ReadDeviceTable(buf);
        break;
      case 8:
        t.RequestSense(length, buf);
        break;
      case 9:
        t.ModeSelect(length, buf);
        break;
      case 10:
        t.ModeSense(pick & 0x3F, length, buf);
        break;
      case 11:
        t.ReserveUnit();
        break;
      case 12:
        t.ReleaseUnit();
        break;
      case 13:
        t.Scan(length, buf);
        break;
      case 14:
        t.ReceiveDiagnostic(length, buf);
        break;
      case 15:
        t.SendDiagnostic(length, buf);
        break;
      case 16:
        t.SetWindow(length, buf);
        break;
      case 17:
        t.GetWindow(pick & 1, length, buf);
        break;
      case 18:
        t.Send(pick & 3, pick >> 2, length, buf);
        break;
      case 19:
        t.ObjectPosition(pick & 3, pick >> 2);
        break;
      case 20:
        t.GetBufferStatus(length, buf);
        break;
      case 21:
        t.Clear();
        break;
      case 22:
        t.OpenSession();
        t.CloseSession();
        break;
      case 23:
        t.ReadDeviceInfo(buf);
        break;
      case 24:
        t.ReadIdentification(length, buf);
        break;
      default:
        t.ReadVendorWord(buf, pick);
        t.SendF9();
        break;
    }
  }
  return 0;
}
