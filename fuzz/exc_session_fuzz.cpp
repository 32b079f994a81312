// A constraint session driven through the exports with PJL text from the
// fuzzer, each input from the session as it opened: the input up to the first NUL is the command base, each
// later NUL-separated piece a line to apply; after each, the change list, the base and the words of the
// line's variable are read back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/description/description_cache.h"
#include "common/modules/noninterface_table.h"
#include "common/sys/locks.h"
#include "exclude/constraints/session.h"
#include "exclude/exc_exports.h"
#include "exclude/library_forms.h"
#include "fuzz/block_checkpoint.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/machine_checkpoint.h"
#include "fuzz/observe.h"
#include "fuzz/sample_machine.h"
#include "platform/sandbox.h"

namespace {

HANDLE OpenSession(const kelpfuzz::Sandbox& box) {
  kelpfuzz::InstallSamplePrinter(box, u"Office");
  CtxCacheInit();
  SysInitLocks();
  ExcInstallLibraryForms();
  HANDLE session = ExcGetExclusive("Office");
  if (!session) kelpfuzz::SetupFailed("no constraint session of the sample printer");
  return session;
}

void Drain(HANDLE s, int (*get)(HANDLE, DWORD, char*, DWORD*)) {
  DWORD n = 0;
  get(s, 0, nullptr, &n);
  std::vector<char> buf(n + 1);
  kelpfuzz::ObserveValue(get(s, n, buf.data(), &n));
  kelpfuzz::Observe(buf.data(), n < buf.size() ? n : buf.size());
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

// The machine and the session of the whole run, freed at its end. The
// session keeps one context: each time it starts afresh (every command base,
// and the end of every input) the context is put back as it stood after
// set-up, with the sandbox's files, instead of being opened again; an input
// that changed what memory the context holds has it opened again.
struct Harness {
  kelpfuzz::Sandbox box{"kelp-exc-fuzz"};
  HANDLE session = OpenSession(box);
  ExcSession* s = ExcLookupSession(session);
  kelpfuzz::MachineCheckpoint machine;
  kelpfuzz::BlockCheckpoint memory;
  size_t restored = 0, reopened = 0;
  Harness() {
    // The context as a reset opens it (without the first open's refresh).
    if (!s || ExcResetSession(s, 1) != 0 || !s->context)
      kelpfuzz::SetupFailed("the constraint session was not reset");
    machine.Take(box.root);
    Take();
  }
  ~Harness() {
    ExcReopenContextSeam() = nullptr;
    ExcFreeExclusive(session);
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
    std::fprintf(stderr, "fuzz harness: the session was put back %zu times and opened again %zu times\n",
                 restored, reopened);
  }
  void Take() { memory.Take({s}, {s->context->description}); }
};

Harness& TheHarness() {
  static Harness harness;
  return harness;
}

int PutBack(ExcSession* s) {
  Harness& h = TheHarness();
  h.machine.Restore();
  if (s == h.s && h.memory.Restore()) {
    ++h.restored;
    return 0;
  }
  ++h.reopened;
  const int result = ExcOpenSessionContext(s, 0);
  h.machine.Restore();
  if (result == 0 && s == h.s) h.Take();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& harness = TheHarness();
  ExcReopenContextSeam() = PutBack;
  HANDLE session = harness.session;
  if (size > (1u << 20)) return 0;
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  DWORD n = 0;
  const int based = ExcSetCommandBase(session, pieces[0].c_str(), &n);
  kelpfuzz::ObserveValue(based);
  if (based == 1) Drain(session, ExcGetCommandChange);
  for (size_t i = 1; i < pieces.size() && i < 16; ++i) {
    kelpfuzz::ObserveValue(ExcUpdateCommand(session, pieces[i].c_str(), &n));
    Drain(session, ExcGetCommandChange);
    Drain(session, ExcGetCommandBase);
    const std::string name = NameOf(pieces[i]);
    char words[4096];
    auto answer = [&](int result) {
      kelpfuzz::ObserveValue(result);
      if (result == 0) kelpfuzz::Observe(words, n < sizeof(words) ? n : sizeof(words));
    };
    for (DWORD flag : {0u, 1u})
      answer(ExcGetCommandValue(session, name.c_str(), flag, sizeof(words), words, &n));
    answer(ExcGetPrinterOption(session, name.c_str(), sizeof(words), words, &n));
    answer(ExcGetPrinterValue(session, name.c_str(), sizeof(words), words, &n));
  }
  ExcResetSession(harness.s, 1);
  return 0;
}
