// Status items driven through the dispatchers with caller records from the
// fuzzer. Byte 0 picks the call: bit 0 a set (else a get), bit 1 the set's
// probe mode, bit 2 a changed bitmap, bits 4-7 the API level (6 + n, at most
// 16). Byte 1 picks the item (ids 1-79 and 257-269, a few ids without a
// row). The rest is the caller's record, in a buffer of exactly its size so
// that any read or write past it is caught; a get asks for the revision in
// its first word.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/library_forms.h"
#include "exclude/status/status_session.h"
#include "fuzz/fuzz_sandbox.h"
#include "platform/sandbox.h"

namespace {

int OpenSession(const kelpfuzz::Sandbox& box) {
  if (box.root.empty()) return 0;
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const char* file : {"KC52M311.KDS", "KC52M312.ini"})
    fs::copy_file(fs::path(KELP_SOURCE_DIR) / "models" / file, dir / file,
                  fs::copy_options::overwrite_existing, ec);
  kelp::sandbox::DriverSetup driver;
  driver.name = u"KELP 4520";
  driver.data_file = u"KC52M311.KDS";
  kelp::sandbox::PrinterSetup printer;
  printer.name = u"Office";
  printer.driver = driver.name;
  if (ec || !kelp::sandbox::InstallDriver(driver) || !kelp::sandbox::InstallPrinter(printer)) return 0;
  CtxCacheInit();
  SysInitLocks();
  ExcInstallLibraryForms();
  return KELPDrvEnable("Office");
}

struct Harness {
  kelpfuzz::Sandbox box{"kelp-status-fuzz"};
  int session = OpenSession(box);
  ~Harness() {
    KELPDrvDisable(session);
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
  }
};

DWORD ItemOf(uint8_t b) {
  if (b < 79) return b + 1u;
  if (b < 79 + 13) return 257u + (b - 79u);
  return b;  // ids without a row (92-255)
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  const int session = harness.session;
  if (!session || size < 2 || size > 4096) return 0;
  const uint8_t op = data[0];
  const KELPDrvInitRecord level = {0, static_cast<INT32>(6 + (op >> 4) > 16 ? 16 : 6 + (op >> 4))};
  KELPDrvInit(1, &level);
  const DWORD id = ItemOf(data[1]);
  const size_t bytes = size - 2;
  BYTE* record = bytes ? new BYTE[bytes] : nullptr;
  if (bytes) std::memcpy(record, data + 2, bytes);
  if (op & 1) {
    BYTE* changed = (op & 4) ? new BYTE[64] : nullptr;
    QrySetStatusSized(session, id, record, static_cast<DWORD>(bytes), changed, (op & 2) ? 2 : 1);
    delete[] changed;
  } else {
    DWORD revision = 1;
    if (bytes >= 4) std::memcpy(&revision, record, 4);
    QryGetStatusSized(session, id, record, static_cast<DWORD>(bytes), revision);
    QryGetStatusSized(session, id, nullptr, 0, revision);
  }
  KELPDrvGetLastError(session);
  delete[] record;
  return 0;
}
