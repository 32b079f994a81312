// A constraint session driven through the exports with PJL text from the
// fuzzer: the input up to the first NUL is the command base, each later
// NUL-separated piece a line to apply; after each, the change list, the base
// and the words of the line's variable are read back.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/description/description_cache.h"
#include "common/modules/noninterface_table.h"
#include "common/sys/locks.h"
#include "exclude/exc_exports.h"
#include "exclude/library_forms.h"
#include "fuzz/fuzz_sandbox.h"
#include "platform/sandbox.h"

namespace {

HANDLE OpenSession(const kelpfuzz::Sandbox& box) {
  if (box.root.empty()) return nullptr;
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::copy_file(fs::path(KELP_SOURCE_DIR) / "models" / "KC52M311.KDS", dir / "KC52M311.KDS",
                fs::copy_options::overwrite_existing, ec);
  kelp::sandbox::DriverSetup driver;
  driver.name = u"KELP 4520";
  driver.data_file = u"KC52M311.KDS";
  kelp::sandbox::PrinterSetup printer;
  printer.name = u"Office";
  printer.driver = driver.name;
  if (ec || !kelp::sandbox::InstallDriver(driver) || !kelp::sandbox::InstallPrinter(printer)) return nullptr;
  CtxCacheInit();
  SysInitLocks();
  ExcInstallLibraryForms();
  return ExcGetExclusive("Office");
}

void Drain(HANDLE s, int (*get)(HANDLE, DWORD, char*, DWORD*)) {
  DWORD n = 0;
  get(s, 0, nullptr, &n);
  std::vector<char> buf(n + 1);
  get(s, n, buf.data(), &n);
}

// The name of a line, as far as it reads, for the value queries.
std::string NameOf(const std::string& line) {
  size_t p = line.find("SET");
  if (p == std::string::npos) return line.substr(0, 32);
  p += 3;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  size_t e = p;
  while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != '\r' && line[e] != '\n') ++e;
  return line.substr(p, e - p);
}

// The machine and the session of the whole run, freed at its end.
struct Harness {
  kelpfuzz::Sandbox box{"/tmp/kelp-exc-fuzz-XXXXXX"};
  HANDLE session = OpenSession(box);
  ~Harness() {
    ExcFreeExclusive(session);
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Harness harness;
  HANDLE session = harness.session;
  if (!session || size > (1u << 20)) return 0;
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  DWORD n = 0;
  if (ExcSetCommandBase(session, pieces[0].c_str(), &n) == 1) Drain(session, ExcGetCommandChange);
  for (size_t i = 1; i < pieces.size() && i < 16; ++i) {
    ExcUpdateCommand(session, pieces[i].c_str(), &n);
    Drain(session, ExcGetCommandChange);
    Drain(session, ExcGetCommandBase);
    const std::string name = NameOf(pieces[i]);
    char words[4096];
    for (DWORD flag : {0u, 1u}) ExcGetCommandValue(session, name.c_str(), flag, sizeof(words), words, &n);
    ExcGetPrinterOption(session, name.c_str(), sizeof(words), words, &n);
    ExcGetPrinterValue(session, name.c_str(), sizeof(words), words, &n);
  }
  return 0;
}
