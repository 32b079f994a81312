// Stand-in of the maker's network transport module. SendCommand carries a
// request block to a simulated scanner on the same machine: it checks the
// block, carries out the SCSI-style command against the simulated device and
// writes the request, adapter and target states, the sense data and the
// count of bytes moved back into the block. A test can queue answers that
// replace the scanner's own (failures, bad states, odd sense data) through
// the KtwSim... exports (network_transport_sim.h).
#include <cstring>
#include <deque>
#include <vector>

#include "scanner/transport/request_block.h"
#include "standins/network_transport/network_transport_sim.h"

#define KTW_EXPORT extern "C" __attribute__((visibility("default")))

using namespace scnreq;

namespace {

struct Sim {
  std::deque<KtwSimAnswer> queue;
  std::vector<std::vector<BYTE>> log;
  BYTE window[256] = {};
  DWORD window_length = 0;
  BYTE mode[64] = {};
  char language[3] = {'e', 'n', 0};
  char identification[128] = "KELP network scanner";
  bool session = false;
};

Sim& S() {
  static Sim sim;
  return sim;
}

void SetSense(BYTE* b, BYTE asc, BYTE ascq, DWORD info) {
  BYTE* s = b + kOffSense;
  std::memset(s, 0, kSenseBytes);
  s[0] = 0x70;
  s[2] = 0x05;
  s[3] = static_cast<BYTE>(info >> 24);
  s[4] = static_cast<BYTE>(info >> 16);
  s[5] = static_cast<BYTE>(info >> 8);
  s[6] = static_cast<BYTE>(info);
  s[7] = 6;
  s[12] = asc;
  s[13] = ascq;
  b[kOffSenseLength] = kSenseLength;
}

void Good(BYTE* b) {
  b[kOffRequestStatus] = kReqDone;
  b[kOffAdapterStatus] = kAdapterGood;
  b[kOffTargetStatus] = kTargetGood;
}

void Check(BYTE* b, BYTE asc, BYTE ascq, DWORD info = 0) {
  b[kOffRequestStatus] = kReqError;
  b[kOffAdapterStatus] = kAdapterGood;
  b[kOffTargetStatus] = kTargetCheck;
  SetSense(b, asc, ascq, info);
}

DWORD Be(const BYTE* p, int n) {
  DWORD v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Moves `n` bytes of `src` to the caller's data area (within what it asked).
DWORD Give(BYTE* b, const void* src, DWORD n) {
  const DWORD asked = GetU32(b, kOffDataLength);
  BYTE* data = GetAddress(b);
  if (n > asked) n = asked;
  if (data && n) std::memcpy(data, src, n);
  PutU32(b, kOffDataLength, n);
  return n;
}

// The simulated scanner.
void Run(BYTE* b) {
  Sim& sim = S();
  const BYTE* c = b + kOffCommand;
  const BYTE clen = b[kOffCommandLength];
  const DWORD asked = GetU32(b, kOffDataLength);
  BYTE* data = GetAddress(b);
  Good(b);
  switch (c[0]) {
    case 0x00:  // test unit ready
    case 0x16:  // reserve unit
    case 0x17:  // release unit
    case 0x1B:  // scan
    case 0x1D:  // send diagnostic
    case 0x31:  // object position
      PutU32(b, kOffDataLength, c[0] == 0x1B || c[0] == 0x1D ? asked : 0);
      return;
    case 0x12: {  // inquiry
      BYTE inq[36] = {0x06, 0, 2, 2, 31};
      std::memcpy(inq + 8, "KELP    ", 8);
      std::memcpy(inq + 16, "NetScan 4520    ", 16);
      std::memcpy(inq + 32, "1.00", 4);
      Give(b, inq, sizeof(inq));
      return;
    }
    case 0x03: {  // request sense
      BYTE sense[18] = {0x70};
      Give(b, sense, sizeof(sense));
      return;
    }
    case 0x15:  // mode select
      if (data) std::memcpy(sim.mode, data, asked < sizeof(sim.mode) ? asked : sizeof(sim.mode));
      return;
    case 0x1A:  // mode sense
      Give(b, sim.mode, sizeof(sim.mode));
      return;
    case 0x1C: {  // receive diagnostic
      BYTE diag[16] = {0};
      Give(b, diag, sizeof(diag));
      return;
    }
    case 0x24:  // set window
      if (Be(c + 6, 3) > sizeof(sim.window)) {
        Check(b, 0x26, 0);
        return;
      }
      sim.window_length = Be(c + 6, 3);
      if (data) std::memcpy(sim.window, data, sim.window_length);
      return;
    case 0x25:  // get window
      Give(b, sim.window, sim.window_length);
      return;
    case 0x28: {  // read: a ramp of bytes, the position within the request
      const DWORD n = clen == 10 ? Be(c + 6, 3) : 0;
      const DWORD give = n < asked ? n : asked;
      if (data)
        for (DWORD i = 0; i < give; ++i) data[i] = static_cast<BYTE>(i);
      PutU32(b, kOffDataLength, give);
      return;
    }
    case 0x2A:  // send
      return;
    case 0x34: {  // get buffer status
      BYTE st[12] = {0, 10};
      Give(b, st, sizeof(st));
      return;
    }
    case 0xF0:
      sim.session = true;
      return;
    case 0xF1:
      sim.session = false;
      return;
    case 0xF2: {  // device information (F2) or device table (F2 00)
      BYTE info[192] = {};
      if (clen >= 2) {
        if (data) std::memcpy(info, data, asked < sizeof(info) ? asked : sizeof(info));
        for (int i = 0; i < 8; ++i) info[24 * i + 4] = 0x58, info[24 * i + 5] = 0x02;  // 600 dpi
      } else {
        std::memcpy(info + 48, "1.00", 4);
      }
      Give(b, info, clen >= 2 ? 192 : 168);
      return;
    }
    case 0xF3: {
      BYTE word[2] = {0, static_cast<BYTE>(clen >= 2 ? c[1] : 0)};
      Give(b, word, 2);
      return;
    }
    case 0xF4: {  // panel status: state in sense byte 0
      BYTE st[4] = {1, 2, 3, 4};
      if (clen >= 2) Give(b, st, 4);
      b[kOffTargetStatus] = kTargetVendor;
      std::memset(b + kOffSense, 0, kSenseBytes);
      b[kOffSense] = 0;
      return;
    }
    case 0xF6:
      Give(b, sim.identification, sizeof(sim.identification));
      return;
    case 0xF7:
      Give(b, sim.language, 3);
      return;
    case 0xF9:
      return;
    default:
      Check(b, 0x20, 0);  // invalid operation code
      return;
  }
}

}  // namespace

KTW_EXPORT DWORD WINAPI SendCommand(BYTE* open_block, BYTE* request) {
  if (!request) return 1;
  Sim& sim = S();
  sim.log.emplace_back(request, request + kSize);
  if (!open_block || GetU32(request, kOffMagic) != kMagic || GetU32(request, kOffSize) != kSize ||
      request[kOffVersion] != kVersion || request[kOffCommandLength] == 0 ||
      request[kOffCommandLength] > kCommandBytes) {
    request[kOffRequestStatus] = 0xE0;  // refused: not a request block
    return 1;
  }
  if (sim.queue.empty()) {
    Run(request);
    return 0;
  }
  KtwSimAnswer& a = sim.queue.front();
  const DWORD asked = GetU32(request, kOffDataLength);
  if (a.run_command) Run(request);
  request[kOffRequestStatus] = a.request_status;
  request[kOffAdapterStatus] = a.adapter_status;
  request[kOffTargetStatus] = a.target_status;
  SetSense(request, a.asc, a.ascq, a.information);
  request[kOffSense] = a.sense0;
  request[kOffSenseLength] = a.sense_length;
  PutU32(
      request, kOffDataLength,
      a.moved < 0 ? (a.run_command ? GetU32(request, kOffDataLength) : asked) : static_cast<DWORD>(a.moved));
  if (a.repeat <= 1)
    sim.queue.pop_front();
  else
    --a.repeat;
  return 0;
}

KTW_EXPORT void WINAPI KtwSimReset() {
  Sim& sim = S();
  sim.queue.clear();
  sim.log.clear();
  sim.window_length = 0;
  sim.session = false;
  std::memcpy(sim.language, "en", 3);
  std::strcpy(sim.identification, "KELP network scanner");
}

KTW_EXPORT void WINAPI KtwSimQueue(const KtwSimAnswer* answer) {
  if (answer) S().queue.push_back(*answer);
}

KTW_EXPORT DWORD WINAPI KtwSimCount() { return static_cast<DWORD>(S().log.size()); }

KTW_EXPORT BOOL WINAPI KtwSimRequest(DWORD index, BYTE* block) {
  if (!block || index >= S().log.size()) return FALSE;
  std::memcpy(block, S().log[index].data(), kSize);
  return TRUE;
}

KTW_EXPORT void WINAPI KtwSimSetLanguage(const char* code) {
  if (code) std::memcpy(S().language, code, 3);
}

KTW_EXPORT void WINAPI KtwSimSetIdentification(const char* text) {
  if (!text) return;
  std::strncpy(S().identification, text, sizeof(S().identification) - 1);
}
