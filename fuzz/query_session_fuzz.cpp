// Driver-query sessions driven through the exports with caller records from
// the fuzzer, each input from the session as it opened. Byte 0 picks the
// call: its low nibble the refresh mode of KELPDrvGetDevmodeEx (8, a merge,
// for most values), its high nibble whether the quality data is saved or put
// back after it. The rest is the caller's
// device mode, handed over in a buffer of the size its header claims (the
// caller's side of the contract), so that any read past that claim is caught.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/devmode/devmode_layout.h"
#include "exclude/kelpdrv_exports.h"
#include "fuzz/observe.h"
#include "fuzz/query_fuzz_session.h"

namespace {

// The session of the whole run at level 16, put back after every input.
kelpfuzz::QueryFuzzSession& Session() {
  static kelpfuzz::QueryFuzzSession session("kelp-query-fuzz", 16, nullptr);
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelpfuzz::QueryFuzzSession& harness = Session();
  if (size < 1 || size > (1u << 16)) return 0;
  const int session = harness.handle();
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
  kelpfuzz::ObserveValue(needed);
  if (needed > 0) {
    std::vector<BYTE> out(static_cast<size_t>(needed));
    kelpfuzz::ObserveValue(KELPDrvGetDevmodeEx(session, mode, out.data(), exact.data()));
    kelpfuzz::Observe(out.data(), out.size());
  }
  if (quality == 1) kelpfuzz::ObserveValue(KELPDrvSaveQualityData(session));
  if (quality == 2) kelpfuzz::ObserveValue(KELPDrvRestoreQualityData(session));
  kelpfuzz::ObserveValue(KELPDrvGetLastError(session));
  harness.Reset();
  return 0;
}
