// Status items driven through the dispatchers with caller records from the
// fuzzer. Byte 0 picks the call: bit 0 a set (else a get), bit 1 the set's
// probe mode, bit 2 a changed bitmap, bits 4-7 the API level (6 + n, at most
// 16). Byte 1 picks the item (ids 1-79 and 257-269, a few ids without a
// row). The rest is the caller's record, in a buffer of exactly its size so
// that any read or write past it is caught; a get asks for the revision in
// its first word.
#include <cstdint>
#include <cstring>
#include <vector>

#include "exclude/kelpdrv_exports.h"
#include "exclude/status/status_session.h"
#include "fuzz/observe.h"
#include "fuzz/query_fuzz_session.h"

namespace {

// The session of the whole run, put back after every input.
kelpfuzz::QueryFuzzSession& Session() {
  static kelpfuzz::QueryFuzzSession session("kelp-status-fuzz", kQryNewestLevel, nullptr);
  return session;
}

DWORD ItemOf(uint8_t b) {
  if (b < 79) return b + 1u;
  if (b < 79 + 13) return 257u + (b - 79u);
  return b;  // ids without a row (92-255)
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelpfuzz::QueryFuzzSession& harness = Session();
  if (size < 2 || size > 4096) return 0;
  const int session = harness.handle();
  const uint8_t op = data[0];
  const KELPDrvInitRecord level = {0, static_cast<INT32>(6 + (op >> 4) > 16 ? 16 : 6 + (op >> 4))};
  KELPDrvInit(1, &level);
  const DWORD id = ItemOf(data[1]);
  const size_t bytes = size - 2;
  BYTE* record = bytes ? new BYTE[bytes] : nullptr;
  if (bytes) std::memcpy(record, data + 2, bytes);
  if (op & 1) {
    BYTE* changed = (op & 4) ? new BYTE[64]() : nullptr;
    kelpfuzz::ObserveValue(
        QrySetStatusSized(session, id, record, static_cast<DWORD>(bytes), changed, (op & 2) ? 2 : 1));
    if (changed) kelpfuzz::Observe(changed, 64);
    delete[] changed;
  } else {
    DWORD revision = 1;
    if (bytes >= 4) std::memcpy(&revision, record, 4);
    kelpfuzz::ObserveValue(QryGetStatusSized(session, id, record, static_cast<DWORD>(bytes), revision));
    kelpfuzz::ObserveValue(QryGetStatusSized(session, id, nullptr, 0, revision));
  }
  if (record) kelpfuzz::Observe(record, bytes);
  kelpfuzz::ObserveValue(KELPDrvGetLastError(session));
  delete[] record;
  harness.Reset();
  return 0;
}
