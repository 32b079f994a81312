// The dispatch of "kelphost query" and its device-mode question.
#include "tools/kelphost/query_command.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/description/description_cache.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/locks.h"
#include "common/tables/option_ids.h"
#include "exclude/caps/all_caps.h"
#include "exclude/caps/cap_table.h"
#include "exclude/kelpdrv_exports.h"
#include "exclude/library_forms.h"
#include "exclude/query/query_session.h"
#include "platform/sandbox.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

// Declared ahead because the table below takes its address. The body sits in a later unnamed
// namespace block, which in one source file is the same namespace, so both name one function.
int CheckDevmodeArguments(const Arguments& a);

// One row per question.
const QueryQuestion kQuestions[] = {
    {"devmode",
     {{"--mode", "--in", "--out"}, {}, 0, 0, "[--mode M] [--in FILE] [--out FILE]"},
     QueryDevmode,
     CheckDevmodeArguments},
    {"status",
     {{"--revision"},
      {},
      0,
      2,
      "[ID [VALUE [--revision R] [--word OFFSET=VALUE ...] [--text OFFSET=TEXT ...]]]",
      {"--word", "--text"}},
     QueryStatus,
     CheckStatusArguments},
    {"caps", {{}, {}, 0, 0, ""}, QueryCaps},
};

const QueryQuestion* FindQuestion(const std::string& what) {
  for (const QueryQuestion& q : kQuestions)
    if (what == q.what) return &q;
  return nullptr;
}

std::string Known() {
  std::string out;
  for (const QueryQuestion& q : kQuestions) out += (out.empty() ? "" : ", ") + std::string(q.what);
  return out;
}

// Goes through the error_code overload, so a missing or unreadable path answers false instead of
// throwing; the empty path of an absent flag is false as well.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

// Runs in three stages: the arguments are checked, then the sandbox and the driver's shared state
// are set up, then the session is opened, used and closed. A bad question, flag or level therefore
// returns before the sandbox is touched. After CtxCacheInit no return statement stands until the
// end, so a session that fails to open still reaches the teardown.
int RunQuery(const Options& opt) {
  if (opt.args.size() < 2)
    return BadArgument("query: NAME WHAT [--level N] [ARGS] expected (WHAT: " + Known() + ")");
  const std::string printer = opt.args[0];
  const QueryQuestion* q = FindQuestion(opt.args[1]);
  if (!q) return BadArgument("query: unknown question " + opt.args[1] + " (" + Known() + ")");
  ArgumentRules rules = q->rules;
  rules.valued.push_back("--level");
  const std::string command = "query " + std::string(q->what);
  Arguments a;
  if (!ParseArguments(command, std::vector<std::string>(opt.args.begin() + 2, opt.args.end()), rules, &a))
    return kBadArguments;
  uint64_t level = 0;
  // Whether the flag was given is asked apart from its value: level stays 0 without it, and
  // --level 0 must stay different from no --level, which selects kQryNewestLevel below.
  if (a.Has("--level") && !ParseUnsigned(a.Flag("--level", ""), 16, &level))
    return BadArgument(command + ": --level takes a level 0-16");
  if (q->check)
    if (const int bad = q->check(a)) return bad;
  if (!kelp::sandbox::SetRoot(opt.sandbox))
    return Failure(command + ": cannot use " + opt.sandbox + " as the sandbox");
  // The driver-query interface takes the name in the machine's ANSI code page.
  std::string ansi;
  if (!AnsiName(printer, &ansi))
    return Failure(command + ": the printer name \"" + printer +
                   "\" has a character that the machine's code page " + std::to_string(GetACP()) +
                   " lacks (the driver-query interface takes 8-bit names)");
  CtxCacheInit();
  SysInitLocks();
  ExcInstallLibraryForms();
  // Stays 1 when no session opens; otherwise the question's own exit code replaces it.
  int rc = 1;
  const int version = KELPDrvCheckAPIVer(ansi.c_str());
  const int handle = KELPDrvEnable(ansi.c_str());
  if (!handle) {
    std::fprintf(stderr, "kelphost: %s: no driver-query session for \"%s\" (%s)\n", command.c_str(),
                 printer.c_str(), ErrorText(GetLastError()).c_str());
  } else {
    // As a program of this interface's version would: the level it knows,
    // or the one asked for.
    const KELPDrvInitRecord record = {0, a.Has("--level") ? static_cast<INT32>(level) : kQryNewestLevel};
    KELPDrvInit(1, &record);
    std::printf("session on %s: API version %d, level %d\n", printer.c_str(), version, QryCurrentLevel());
    rc = q->run(handle, printer, a);
    KELPDrvDisable(handle);
  }
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  return rc;
}

// --- devmode -----------------------------------------------------------------------------

namespace {

// Reads the --in file only to see that it can be used and drops the bytes; QueryDevmode reads it
// again once the session is open. That way a bad file, mode or output folder ends the command
// before the driver is involved.
int CheckDevmodeArguments(const Arguments& a) {
  uint64_t mode = 0;
  if (a.Has("--mode") && !ParseUnsigned(a.Flag("--mode", ""), 0x7FFFFFFF, &mode))
    return BadArgument("query devmode: --mode takes a number from 0 to 0x7FFFFFFF, not " +
                       a.Flag("--mode", ""));
  if (IsFolder(a.Flag("--out", "")))
    return BadArgument("query devmode: " + a.Flag("--out", "") + " is a folder, not a file");
  std::vector<BYTE> in;
  if (a.Has("--in") && !ReadDevmodeFile(a.Flag("--in", ""), &in)) return kBadArguments;
  return 0;
}

}  // namespace

// Calls the driver twice: a null output buffer yields the size, then a buffer of that size takes
// the device mode. The mode is the one from --mode, else merge with an input file, else stored.
// Both calls use the same entry, mode and input, so that their answers can be compared.
int QueryDevmode(int handle, const std::string&, const Arguments& a) {
  uint64_t mode = kKelpDrvModeStored;
  const std::string inFile = a.Flag("--in", ""), outFile = a.Flag("--out", "");
  // The result can go unread: CheckDevmodeArguments has already accepted this text with the same
  // bound, which also keeps the value within int.
  if (a.Has("--mode")) ParseUnsigned(a.Flag("--mode", ""), 0x7FFFFFFF, &mode);
  std::vector<BYTE> in;
  if (!inFile.empty()) {
    if (!ReadDevmodeFile(inFile, &in)) return kBadArguments;
    if (!a.Has("--mode")) mode = kKelpDrvModeMerge;
  }
  const int m = static_cast<int>(mode);
  const int size =
      in.empty() ? KELPDrvGetDevmode(handle, m, nullptr) : KELPDrvGetDevmodeEx(handle, m, nullptr, in.data());
  std::printf("mode 0x%x: size %d, last error %d\n", m, size, KELPDrvGetLastError(handle));
  // Must come before the allocation: a negative size cast to size_t would ask for a huge buffer.
  if (size <= 0)
    return Failure("query devmode: no device mode for mode " + std::to_string(m) + " (size " +
                   std::to_string(size) + ", last error " + std::to_string(KELPDrvGetLastError(handle)) +
                   ")");
  std::vector<BYTE> out(static_cast<size_t>(size), 0);
  const int again = in.empty() ? KELPDrvGetDevmode(handle, m, out.data())
                               : KELPDrvGetDevmodeEx(handle, m, out.data(), in.data());
  // A different answer means the buffer, sized by the first call, may not match what the second
  // one wrote, so no fields are printed and no file is written.
  if (again != size)
    return Failure("query devmode: the device mode's second call answered " + std::to_string(again) +
                   ", not " + std::to_string(size));
  PrintDevmodeFields(out);
  DriverContext* ctx = QryContextOf(handle);
  static const WORD kShown[] = {opt::kdmMachineID,    opt::kdmDstResolutionBoth, opt::kdmColorMode,
                                opt::kdmBrightness,   opt::kdmDuplexType,        opt::kdmStapleType,
                                opt::kdmPunchType,    opt::kdmFoldType,          opt::kdmMediaType,
                                opt::kdmUseUserMacro, opt::kdmUserPrintMacro,    opt::kdmOSKind,
                                opt::kdmShiftDir,     opt::kdmShiftMarginX};
  std::printf("  options:");
  int n = 0;
  for (WORD id : kShown) {
    const std::string name = Narrow(OptGetKeyName(ctx, id));
    // A new line starts at n = 0, 4, 8 and 12, so the 14 ids make rows of 4, 4, 4 and 2. An id
    // without a key name is shown by number, and that temporary string lives until printf returns.
    std::printf("%s%s %llu", n++ % 4 ? ", " : "\n    ",
                name.empty() ? ("option " + std::to_string(id)).c_str() : name.c_str(),
                static_cast<unsigned long long>(OptGetRaw(ctx, id)));
  }
  std::printf("\n");
  if (!outFile.empty()) {
    std::ofstream f(outFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) {
      std::fprintf(stderr, "kelphost: cannot write %s\n", outFile.c_str());
      return 1;
    }
    std::printf("written to %s (%zu bytes)\n", outFile.c_str(), out.size());
  }
  return 0;
}

// --- caps --------------------------------------------------------------------------------

namespace {

// A slot filled to its last byte has no terminator, so the length bound ends the loop: the four
// bytes "ABCD" give all four letters, while "A4" followed by two zeros gives just "A4".
std::string SlotText(const char* slot, DWORD bytes) {
  std::string s;
  for (DWORD i = 0; i < bytes && slot[i]; ++i) s.push_back(slot[i]);
  return "\"" + s + "\"";
}

// One capability: its answer and, for lists, names and pairs, the elements.
void PrintCapability(int h, DWORD id) {
  const LONG r = KELPDrvGetCaps(h, static_cast<int>(id), nullptr);
  std::printf("  %-7u", id);
  const CapForm form = QryCapForm(id);
  if (form == CapForm::kValue) {
    std::printf("%d\n", static_cast<int>(r));
    return;
  }
  // Low half first: 0x0B9A0834 prints 2100 x 2970. The mask after the shift removes the sign bits
  // a negative answer would bring in.
  if (form == CapForm::kPair16) {
    std::printf("%d x %d\n", static_cast<int>(r & 0xFFFF), static_cast<int>((r >> 16) & 0xFFFF));
    return;
  }
  // Two full 32-bit numbers do not fit in the return value, so they come through the buffer; it
  // starts at zero in case the call writes nothing.
  if (form == CapForm::kPair32) {
    INT32 pair[2] = {};
    KELPDrvGetCaps(h, static_cast<int>(id), pair);
    std::printf("%d x %d\n", pair[0], pair[1]);
    return;
  }
  // An empty list or a negative answer is printed as it is; letting it through would turn a
  // negative count into a huge allocation.
  if (r <= 0) {
    std::printf("%d\n", static_cast<int>(r));
    return;
  }
  const DWORD element = QryCapElementBytes(id);
  std::vector<char> buffer(static_cast<size_t>(r) * element, 0);
  const LONG n = KELPDrvGetCaps(h, static_cast<int>(id), buffer.data());
  std::printf("%d:", static_cast<int>(n));
  // Bounded by both counts because the buffer holds r elements: with r = 3 and n = 5, the line
  // says 5 but lists three.
  for (LONG i = 0; i < n && i < r; ++i) {
    const char* at = buffer.data() + static_cast<size_t>(i) * element;
    if (form == CapForm::kNames) {
      std::printf(" %s", SlotText(at, element).c_str());
    } else if (form == CapForm::kPairList) {
      const auto* p = reinterpret_cast<const INT32*>(at);
      std::printf(" %dx%d", p[0], p[1]);
    } else {
      std::printf(" %u", *reinterpret_cast<const DWORD*>(at));
    }
  }
  std::puts("");
}

int QueryCapsOf(int h) {
  const int level = QryCurrentLevel();
  const LONG size = KELPDrvGetCaps(h, 0, nullptr);
  std::vector<BYTE> bits(static_cast<size_t>(size > 0 ? size : 0), 0);
  if (size > 0) KELPDrvGetCaps(h, 0, bits.data());
  std::printf("status items supported (%d-byte bitmap):", static_cast<int>(size));
  for (DWORD id = 1; id <= static_cast<DWORD>(size) * 8; ++id)
    if (QryBitTest(bits.data(), id)) std::printf(" %u", id);
  std::puts("\ncapabilities (id, answer):");
  // An id must pass both tests, being in the supported set and existing at the session's level;
  // the one printed after the loop skips both.
  for (DWORD id = 1; id <= kQryCapLastHigh; ++id)
    if (QryIsSupported(kQryCapabilities, id) && QryCapIdExistsAt(id, level)) PrintCapability(h, id);
  PrintCapability(h, kQryCapAllLevelsId);
  const int record = KELPDrvGetCaps(h, static_cast<int>(kAllCapsBuild), nullptr);
  if (!record) {
    std::printf("all-capabilities record: not built (last error %d)\n", KELPDrvGetLastError(h));
    return 1;
  }
  // The int carries a 32-bit address. Going through unsigned first keeps it from being
  // sign-extended where pointers are wider: 0x80001000 stays that and does not become
  // 0xFFFFFFFF80001000.
  auto* r = reinterpret_cast<AllCapsRecord*>(static_cast<uintptr_t>(static_cast<unsigned>(record)));
  size_t count = 0, filled = 0;
  const AllCapsEntry* entries = QryAllCapsEntries(&count);
  for (size_t i = 0; i < count; ++i) {
    INT32 v = 0;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(r) + entries[i].offset, sizeof v);
    if (v) ++filled;
  }
  std::printf("all-capabilities record at 0x%08x: %zu of %zu entries nonzero\n",
              static_cast<unsigned>(record), filled, count);
  // Hands the record back to the driver, so r must not be read after this.
  KELPDrvGetCaps(h, static_cast<int>(kAllCapsFree), r);
  return 0;
}

}  // namespace

int QueryCaps(int handle, const std::string&, const Arguments&) { return QueryCapsOf(handle); }

}  // namespace kelphost
