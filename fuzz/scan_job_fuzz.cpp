// Whole scan jobs over a scanner that answers from the input: the first
// bytes choose the settings the profile module hands out (image type, size,
// resolution, feeder, detection, read sizes, an imprint area), the rest are
// the transport module's answers to every request block (states, sense data,
// the count it claims to have moved and the data it writes, never beyond what
// was asked). The job runs its transfers to their end or to a bounded number
// of calls; afterwards every global block the library made must be freed, and
// none freed twice.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_sandbox.h"
#include "scanner/common/scan_sleep.h"
#include "scanner/object/sco_exports.h"
#include "scanner/records/outside_modules.h"
#include "scanner/transport/request_block.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_left = 0;
uint8_t g_settings[24];

uint8_t Take() {
  if (!g_left) return 0;
  --g_left;
  return *g_data++;
}

// One answer: request, adapter, target, sense length, 16 sense bytes, moved
// count (2), data length (1, in units of 16 bytes), data.
DWORD WINAPI FuzzSend(BYTE*, BYTE* b) {
  using namespace scnreq;
  const DWORD asked = GetU32(b, kOffDataLength);
  if (!g_left) {  // out of input: a device that answers nothing more
    b[kOffRequestStatus] = 0xFF;
    return 0;
  }
  b[kOffRequestStatus] = Take();
  b[kOffAdapterStatus] = Take();
  b[kOffTargetStatus] = Take();
  b[kOffSenseLength] = Take();
  for (DWORD i = 0; i < kSenseBytes; ++i) b[kOffSense + i] = Take();
  DWORD moved = Take();
  moved |= DWORD{Take()} << 8;
  PutU32(b, kOffDataLength, moved);
  const DWORD n = 16u * Take();
  BYTE* area = GetAddress(b);
  for (DWORD i = 0; i < n; ++i) {
    const BYTE v = Take();
    if (area && i < asked) area[i] = v;
  }
  return 0;
}

// ---- the profile module, from the settings bytes
DWORD WINAPI Ok0() { return 0; }
DWORD WINAPI Ok1(ULONG_PTR) { return 0; }
DWORD WINAPI Ok2(ULONG_PTR, ULONG_PTR) { return 0; }
DWORD WINAPI Ok3(ULONG_PTR, ULONG_PTR, ULONG_PTR) { return 0; }
DWORD WINAPI Ok4(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR) { return 0; }
DWORD WINAPI OpenProfile(BYTE*, BYTE*, ULONG_PTR) { return 0; }
DWORD WINAPI MakeScan(ScnScanParam* s) {
  const uint8_t* g = g_settings;
  DWORD* w = s->w;
  w[scnscan::kImageType] = g[0] % 9;
  w[scnscan::kXResolution] = w[scnscan::kYResolution] = 10 + g[1] % 60;
  w[scnscan::kWidth] = g[2] % 97;
  w[scnscan::kLength] = g[3] % 61;
  w[scnscan::kFeeder] = g[4] & 1;
  w[scnscan::kSideMode] = (g[4] >> 1) % 3;
  w[scnscan::kBackSide] = (g[4] >> 3) & 1;
  w[scnscan::kDetection] = g[5] % 3;
  w[scnscan::kTransferMode] = g[6] & 1;
  w[scnscan::kReverse] = (g[6] >> 1) & 1;
  w[scnscan::kReadWhole] = g[7] & 1;
  w[scnscan::kReadBudget] = (g[7] >> 1) & 1;
  w[scnscan::kReadAmount] = g[8];
  w[scnscan::kCompression] = g[9] % 5;
  w[scnscan::kByte59] = (g[9] >> 4) & 1;
  w[scnscan::kPreviewPlanes] = g[10] % 4;
  return 0;
}
DWORD WINAPI MakeProcess(ScnProcessParam* p) {
  const uint8_t* g = g_settings;
  for (DWORD side = 0; side < 2; ++side) {
    DWORD* block = p->Side(side);
    block[scnside::kHasAreas] = g[11] & 1;
    block[scnside::kImprintOn] = (g[11] >> 1) & 1;
    block[scnside::kFillMode] = g[12] % 4;
    BYTE* area = ScnImprintArea(block, g[13] % 5);
    ScnPutWord(area, scnarea::kEnabled, g[11] & 4);
    ScnPutWord(area, scnarea::kKind, g[14] % 5);
    std::memset(area + scnarea::kTemplate, 'a' + g[15] % 26, 2 * scnarea::kTextBytes);  // never ended
    area[scnarea::kTemplate + g[16]] = 0;
    ScnPutWord(area, scnarea::kStart, static_cast<DWORD>(static_cast<int8_t>(g[17])) * 1000);
    ScnPutWord(area, scnarea::kStep, g[18]);
  }
  return 0;
}
DWORD WINAPI Certification(char* user, char* password) {
  std::memset(user, 'u', 64);  // not ended: the library ends it
  std::memset(password, 'p', 64);
  return 0;
}
DWORD WINAPI PreviewParam(ScnScanParam* s, ScnProcessParam* p) {
  s->w[scnscan::kImageType] = p->w[scnproc::kType] = 7;
  s->w[scnscan::kWidth] = 40;
  s->w[scnscan::kLength] = 30;
  return 0;
}
DWORD WINAPI CounterResult(BYTE*, DWORD) { return 0; }

// ---- the scan-control library: finishes at once
DWORD WINAPI LibInit(const char*) { return 0; }
DWORD WINAPI LibSide(DWORD*) { return 0; }
DWORD WINAPI LibSetImage(ScnLibImage*, ScnBandInfo*, DWORD, DWORD) { return 0; }
DWORD WINAPI LibExecute(DWORD* progress) {
  *progress = 0;
  return 0x2380;
}
DWORD WINAPI LibGetImage(ScnLibImage*, ScnBandInfo*) { return 0; }

void NoSleep(DWORD) {}

template <typename Fn>
void* P(Fn f) {
  return reinterpret_cast<void*>(f);
}

// Calls an image export until it stops answering continue codes, at most 300 times.
template <typename Call>
void Drive(Call call) {
  for (int n = 0; n < 300; ++n) {
    DWORD progress = 0;
    const auto v = static_cast<INT>(call(&progress));
    if (v >= 0 || v < -5) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kelpfuzz::Sandbox sandbox("kelp-scan-job-fuzz");
  static HMODULE transport = [] {
    ScnSetSleep(&NoSleep);
    kelp::sandbox::RegisterModule(u"KTWnetwork.dll", {{"SendCommand", P(&FuzzSend)}});
    kelp::sandbox::RegisterModule(u"KTWprofile.dll", {{"pfcOpenProfile", P(&OpenProfile)},
                                                      {"pfcCloseProfile", P(&Ok0)},
                                                      {"pfcMakeScanParam", P(&MakeScan)},
                                                      {"pfcMakeProcessParam", P(&MakeProcess)},
                                                      {"pfcChangeModeProfile", P(&Ok1)},
                                                      {"pfcAddModeProfile", P(&Ok3)},
                                                      {"pfcDelModeProfile", P(&Ok1)},
                                                      {"pfcRenameModeProfile", P(&Ok4)},
                                                      {"pfcAddScanArea", P(&Ok2)},
                                                      {"pfcDelScanArea", P(&Ok1)},
                                                      {"pfcRenameScanArea", P(&Ok2)},
                                                      {"pfcGetCertification", P(&Certification)},
                                                      {"pfcMakePreviewParam", P(&PreviewParam)},
                                                      {"pfcSetEndCounterResult", P(&CounterResult)}});
    kelp::sandbox::RegisterModule(u"KTWlibc.dll", {{"libInitControl", P(&LibInit)},
                                                   {"libAdjustLibrary", P(&LibSide)},
                                                   {"libDiscardControl", P(&Ok0)},
                                                   {"libSetImage", P(&LibSetImage)},
                                                   {"libSetMotion", P(&LibSide)},
                                                   {"libExecute", P(&LibExecute)},
                                                   {"libCancel", P(&Ok0)},
                                                   {"libGetImage", P(&LibGetImage)}});
    return LoadLibraryW(TEXT("C:\\Fuzz\\KTWnetwork.dll"));
  }();
  static HMODULE profile = LoadLibraryW(TEXT("C:\\Fuzz\\KTWprofile.dll"));
  if (!transport || !profile || size < sizeof(g_settings)) return 0;
  std::memcpy(g_settings, data, sizeof(g_settings));
  g_data = data + sizeof(g_settings);
  g_left = size - sizeof(g_settings);
  const uint8_t plan = g_settings[20];

  const size_t blocks = kelp::sandbox::LiveGlobalBlocks();
  const size_t unknown = kelp::sandbox::UnknownGlobalFrees();
  BYTE open[608] = {};
  open[4] = g_settings[19] % 3;
  if (scoInitScannerObject("C:\\Fuzz", profile, transport, transport, transport) == 0 &&
      scoOpen(open, 1) == 0 && scoStartJob() == 0) {
    ScnImageFrame frame{};
    HGLOBAL image = nullptr;
    std::vector<BYTE> buffer(1 + (plan >> 2) * 97);
    DWORD written = 0;
    for (int page = 0; page < 3 && g_left; ++page) {
      switch ((plan + page) % 5) {
        case 0:
          Drive([&](DWORD* p) { return scoGetImageSize(&frame, p); });
          Drive([&](DWORD* p) { return scoGetImageDIB(&image, 0, p); });
          break;
        case 1:
          Drive([&](DWORD* p) {
            const DWORD rc = scoGetImageMemory(buffer.data(), &written, static_cast<DWORD>(buffer.size()), p);
            if (written > buffer.size()) __builtin_trap();
            return rc;
          });
          break;
        case 2:
          Drive([&](DWORD* p) { return scoGetImageSize(&frame, p); });
          Drive([&](DWORD* p) { return scoGetImageFile("C:\\Fuzz\\page.img", plan & 1, 0, p); });
          break;
        case 3:
          Drive([&](DWORD* p) { return scoGetImagePreview(&image, 0, p); });
          break;
        default:
          Drive([&](DWORD* p) { return scoGetImageSize(&frame, p); });
          scoStopImageTransfer();
          break;
      }
      if (image) {
        GlobalFree(image);
        image = nullptr;
      }
    }
    scoEndJob();
  }
  scoDiscardScannerObject();
  // Every block of the job freed, and freed once.
  if (kelp::sandbox::LiveGlobalBlocks() != blocks || kelp::sandbox::UnknownGlobalFrees() != unknown)
    __builtin_trap();
  return 0;
}
