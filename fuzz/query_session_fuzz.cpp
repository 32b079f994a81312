// Driver-query sessions driven through the exports with caller records from
// the fuzzer. Byte 0 picks the call: its low nibble the refresh mode of
// KELPDrvGetDevmodeEx (8, a merge, for most values), its high nibble whether
// the quality data is saved or put back after it. The rest is the caller's
// device mode, handed over in a buffer of the size its header claims (the
// caller's side of the contract), so that any read past that claim is caught.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/description/description_cache.h"
#include "common/devmode/devmode_layout.h"
#include "common/sys/locks.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/library_forms.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/query_fuzz_session.h"
#include "platform/sandbox.h"

namespace {

int OpenSession(const kelpfuzz::Sandbox& box) {
  const int handle = kelpfuzz::OpenQuerySession(box);
  const KELPDrvInitRecord record = {0, 16};
  KELPDrvInit(1, &record);
  return handle;
}

// The machine and the session of the whole run, freed at its end.
struct Harness {
  kelpfuzz::Sandbox box{"kelp-query-fuzz"};
  int session = OpenSession(box);
  ~Harness() {
    KELPDrvDisable(session);
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  const int session = harness.session;
  if (!session || size < 1 || size > (1u << 16)) return 0;
  static const int kModes[16] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 1, 2, 4, 0x18, 0x74, 0};
  const int mode = kModes[data[0] & 0xF];
  const int quality = data[0] >> 4;
  std::vector<BYTE> record(data + 1, data + size);
  // The header, padded to its size field's end, and then the whole claim.
  if (record.size() < dm::kOffDriverExtra + 2) record.resize(dm::kOffDriverExtra + 2);
  const size_t claimed = static_cast<size_t>(dm::Get16(record.data(), dm::kOffSize)) +
                         dm::Get16(record.data(), dm::kOffDriverExtra);
  if (record.size() < claimed) record.resize(claimed);
  std::vector<BYTE> exact(record.begin(), record.end());
  const int needed = KELPDrvGetDevmodeEx(session, mode, nullptr, exact.data());
  if (needed > 0) {
    std::vector<BYTE> out(static_cast<size_t>(needed));
    KELPDrvGetDevmodeEx(session, mode, out.data(), exact.data());
  }
  if (quality == 1) KELPDrvSaveQualityData(session);
  if (quality == 2) KELPDrvRestoreQualityData(session);
  KELPDrvGetLastError(session);
  return 0;
}
