// A driver-query session asked for capabilities with caller records from the
// fuzzer, each input from the session as it opened, at the newest level. The
// input is a list of steps, each a selector byte and a 32-bit argument
// (little-endian), and for a setting a second one:
//   0 KELPDrvInit with the argument as the requested level;
//   1 KELPDrvGetCaps of the argument as id: the count with a null buffer,
//     then the elements into a buffer of exactly the room the count asks for;
//   2 the all-capabilities record built, read through and freed (once an
//     input);
//   3 KELPDrvGetCaps(0x80000002) of a record the library never built (the
//     argument as its address's low bits): refused without being read;
//   4 a raw number or bit setting of the session (an option id from the
//     argument) set to the second argument, so that the answers take other
//     paths.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/optionkeys/option_keys.h"
#include "exclude/caps/all_caps.h"
#include "exclude/caps/cap_table.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/query/query_session.h"
#include "fuzz/observe.h"
#include "fuzz/query_fuzz_session.h"

namespace {

// The session of the whole run, put back after every input; the
// all-capabilities record is built once first, so that what it loads is
// there before the session's state is taken.
kelpfuzz::QueryFuzzSession& Session() {
  static kelpfuzz::QueryFuzzSession session("kelp-caps-fuzz", kQryNewestLevel, [](int h) {
    const int record = KELPDrvGetCaps(h, static_cast<int>(kAllCapsBuild), nullptr);
    KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree),
                   reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<unsigned>(record))));
  });
  return session;
}

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void AskCapability(int h, int id) {
  const int count = KELPDrvGetCaps(h, id, nullptr);
  kelpfuzz::ObserveValue(count);
  const DWORD element = QryCapElementBytes(static_cast<DWORD>(id));
  const CapForm form = QryCapForm(static_cast<DWORD>(id));
  if (form == CapForm::kPair16 || form == CapForm::kPair32) {
    std::vector<BYTE> pair(form == CapForm::kPair16 ? 4 : 8);
    kelpfuzz::ObserveValue(KELPDrvGetCaps(h, id, pair.data()));
    kelpfuzz::Observe(pair.data(), pair.size());
    return;
  }
  if (form == CapForm::kValue || count <= 0 || element == 0 || count > 4096) return;
  // Exactly the room the count asks for: a second answer that writes more
  // is an overflow the sanitizer reports.
  std::vector<BYTE> room(static_cast<size_t>(count) * element);
  kelpfuzz::ObserveValue(KELPDrvGetCaps(h, id, room.data()));
  kelpfuzz::Observe(room.data(), room.size());
}

void ReadRecord(int value) {
  if (!value) return;
  auto* r = reinterpret_cast<const AllCapsRecord*>(static_cast<uintptr_t>(static_cast<unsigned>(value)));
  size_t n = 0;
  const AllCapsEntry* entries = QryAllCapsEntries(&n);
  for (size_t i = 0; i < n; ++i) {
    const BYTE* at = reinterpret_cast<const BYTE*>(r) + entries[i].offset;
    INT32 count = 0;
    std::memcpy(&count, at, 4);
    if (entries[i].kind == AllCapsKind::kValue || entries[i].kind == AllCapsKind::kPair16 ||
        entries[i].kind == AllCapsKind::kPair32 || count <= 0)
      continue;
    const BYTE* array = nullptr;
    std::memcpy(&array, at + (entries[i].offset % 8 == 0 ? 8 : 4), sizeof array);
    const size_t bytes = static_cast<size_t>(count) * QryAllCapsElementBytes(entries[i].kind);
    kelpfuzz::ObserveValue(count);
    if (array) kelpfuzz::Observe(array, bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelpfuzz::QueryFuzzSession& session = Session();
  if (size > 4096) return 0;
  const int h = session.handle();
  DriverContext* ctx = session.context();
  int built = 0;
  for (size_t at = 0; at + 5 <= size;) {
    const uint8_t op = data[at] % 5;
    const uint32_t arg = Word(data + at + 1);
    at += 5;
    switch (op) {
      case 0: {
        const KELPDrvInitRecord record = {0, static_cast<INT32>(arg)};
        KELPDrvInit(1, &record);
        break;
      }
      case 1:
        AskCapability(h, static_cast<int>(arg % 3 == 0 ? arg : arg % 300));
        break;
      case 2: {
        // One record per input: each answers every capability, and a second
        // one on the same settings reaches nothing new.
        if (built++) break;
        const int record = KELPDrvGetCaps(h, static_cast<int>(kAllCapsBuild), nullptr);
        ReadRecord(record);
        KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree),
                       reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<unsigned>(record))));
        break;
      }
      case 3: {
        BYTE notARecord[16] = {};
        KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), arg & 1 ? notARecord : notARecord + (arg & 15));
        break;
      }
      case 4: {
        if (at + 4 > size) break;
        const uint32_t value = Word(data + at);
        at += 4;
        // Number and bit keys only: a text or block key's raw store takes an
        // address, which a caller of the option interface never passes.
        OptionKey* key = OptFindKey(ctx, static_cast<WORD>(arg % 1561));
        const UINT64 type = key ? (key->typeCode >> 24) & 0x3F : 0;
        if ((type >= 1 && type <= 6) || (type >= 16 && type <= 47)) OptStoreRaw(ctx, key, value);
        break;
      }
    }
  }
  session.Reset();
  return 0;
}
