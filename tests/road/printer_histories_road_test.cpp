// Three printers of the sample model, each with a preset of its own, its user
// code (set by the administrator on its printer sheet) and its client state,
// through histories of renames in which names are used again: whichever road
// meets each printer first afterwards (its document sheet, its printer sheet,
// a print, device capabilities, the query library), as the administrator or
// as a user who may not manage the printer, every printer lists exactly its
// own presets, applies its own preset's settings, its jobs carry exactly its
// own code and its client state is its own.
//
// Then a seeded random walk over the same operations (add, rename, delete,
// a sheet as either user, a print) that looks at every printer after every
// step on a copy of the machine, so that looking changes nothing of the
// walk. KELP_WALK_STEPS sets its length (short by default) and
// KELP_WALK_SEED its seed; a failure prints both and the steps so far.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/printer_roads.h"
#include "tests/support/sample_machine.h"
#include "tests/support/sample_print.h"
#include "tests/support/sandbox_test.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kSample[] = u"KELP Sample";
constexpr char16_t kClientIni[] = u"C:\\_kelp\\KC10T731.ini";
constexpr char16_t kStream[] = u"C:\\Windows\\Temp\\histories.stream";
constexpr char kDefaults[] = "Standard|Double-sided|Handout";
// Where the set-up machine keeps the query library, as another program has it.
constexpr char16_t kQueryLibrary[] = u"C:\\Windows\\system32\\kelpexc.dll";

std::string Narrow(const std::u16string& s) { return kelptest::NarrowName(s); }
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A machine's folder copied, its large files (the driver's libraries, which
// nothing writes) linked instead of copied; false when it could not be.
bool CopyMachine(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    const fs::path target = to / e.path().filename();
    if (e.is_directory(ec)) {
      fs::create_directory(target, e.path(), ec);
      if (ec || !CopyMachine(e.path(), target)) return false;
      continue;
    }
    if (e.file_size(ec) > (1u << 20)) fs::create_hard_link(e.path(), target, ec);
    if (ec || !fs::exists(target)) {
      ec.clear();
      fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::last_write_time(target, fs::last_write_time(e.path(), ec), ec);
    }
    if (ec) return false;
  }
  return !ec;
}

// What a printer holds of its own: its preset's name ("" for a printer that
// kept the installed ones only), its user code ("" for none) and its client
// state ("" for none).
struct Own {
  std::u16string name;
  std::string preset, code, client;
};

// The roads that meet a printer, and who goes them.
enum class Road { kDocumentSheet, kPrinterSheet, kPrint, kCapabilities, kQuery };
constexpr Road kRoads[] = {Road::kDocumentSheet, Road::kPrinterSheet, Road::kPrint, Road::kCapabilities,
                           Road::kQuery};
const char* RoadName(Road r) {
  switch (r) {
    case Road::kDocumentSheet:
      return "document sheet";
    case Road::kPrinterSheet:
      return "printer sheet";
    case Road::kPrint:
      return "print";
    case Road::kCapabilities:
      return "device capabilities";
    case Road::kQuery:
      return "query library";
  }
  return "?";
}

// The sandbox machine in this process: the main job's machine with the
// sample printer and two more, each set up with its own preset, code and
// client state once per process and copied for every case.
class Machine {
 public:
  ~Machine() { End(); }

  // A fresh copy of the set-up machine; false (with the test failed) when it
  // could not be made.
  bool Start() {
    End();
    const std::string store = Template();
    if (store.empty()) return false;
    root_ = kelptest::MakeTempDir("kelp-histories-case");
    if (root_.empty()) return false;
    {
      kelptest::kept_machine::Lock shared(store + ".lock", LOCK_SH);
      if (!CopyMachine(fs::path(store) / "machine", root_)) return false;
    }
    return Enter(root_);
  }
  void End() {
    if (!root_.empty()) kelptest::EndSampleMachine(root_);
    root_.clear();
  }
  const std::string& root() const { return root_; }

  // The printers and what each holds, as set up.
  static std::vector<Own> SetUp() {
    return {{kSample, "Mine A", "11110001", "11"},
            {u"KELP Two", "Mine B", "22220002", "22"},
            {u"KELP Three", "Mine C", "33330003", "33"}};
  }

  // ---- the machine's operations

  static void AsUser(bool user) {
    if (user)
      kelp::sandbox::SetUser(u"bob", false);
    else
      kelp::sandbox::SetUser(u"KelpUser", true);
  }

  static DWORD Rename(const std::u16string& from, const std::u16string& to) {
    return kelptest::RenamePrinter(from, to);
  }

  // A printer of the sample driver added through the spooler (its install
  // runs as the spooler runs it).
  static bool Add(const std::u16string& printer) {
    HANDLE h = kelptest::AddPrinterThroughSpooler(printer, DriverOfAny());
    if (h) ClosePrinter(h);
    Later();
    return h != nullptr;
  }

  // The driver of the machine's printers (the sample's).
  static std::u16string DriverOfAny() {
    const std::vector<std::u16string> printers = kelp::sandbox::Printers();
    if (printers.empty()) return u"";
    std::u16string name = printers.front();
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) return u"";
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    std::u16string driver;
    if (GetPrinterW(h, 2, info.data(), needed, &needed))
      driver = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDriverName;
    ClosePrinter(h);
    return driver;
  }

  static bool Delete(const std::u16string& printer) {
    std::u16string n = printer;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(n.data(), &h, &all)) return false;
    const BOOL ok = DeletePrinter(h);
    ClosePrinter(h);
    Later();
    return ok != FALSE;
  }

  static std::string DocumentSheet(const std::u16string& printer, const std::string& script,
                                   std::vector<BYTE>* out = nullptr) {
    return kelptest::PresetChooserSheet(printer, script, out);
  }
  static void PrinterSheet(const std::u16string& printer, const std::string& script) {
    kelptest::ShowPrinterSheet(printer, script);
  }

  // A page printed with `devmode` (empty: the printer's defaults): the job
  // text's user-code line ("" when there is none) and whether the job is
  // two-sided.
  static std::pair<std::string, bool> Print(const std::u16string& printer,
                                            const std::vector<BYTE>& devmode = {}) {
    const kelptest::PrintedJob job = kelptest::PrintOnePageJob(printer, devmode, kStream);
    EXPECT_TRUE(job.printed) << Narrow(printer) << ": " << job.why;
    Later();
    std::string code;
    bool duplex = false;
    for (std::string line : job.lines) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line.rfind("@PJL SET USERCODE", 0) == 0) code = line;
      if (line == "@PJL SET DUPLEX = ON") duplex = true;
    }
    return {code, duplex};
  }

  void Meet(Road road, const std::u16string& printer, bool user) {
    AsUser(user);
    switch (road) {
      case Road::kDocumentSheet:
        DocumentSheet(printer, "cancel\n");
        break;
      case Road::kPrinterSheet:
        PrinterSheet(printer, "cancel\n");
        break;
      case Road::kPrint:
        Print(printer);
        break;
      case Road::kCapabilities: {
        std::u16string name = printer, port = u"LPT1:";
        EXPECT_GT(DeviceCapabilitiesW(name.c_str(), port.c_str(), DC_PAPERS, nullptr, nullptr), 0)
            << Narrow(printer);
        Later();
        break;
      }
      case Road::kQuery: {
        // The query library as another program loads it.
        HMODULE library = LoadLibraryW(kQueryLibrary);
        EXPECT_NE(library, nullptr);
        if (!library) break;
        auto proc = [library](const char* name) {
          return reinterpret_cast<void*>(GetProcAddress(library, name));
        };
        auto enable = reinterpret_cast<int(WINAPI*)(const char*)>(proc("KELPDrvEnable"));
        auto devmode = reinterpret_cast<int(WINAPI*)(int, int, void*)>(proc("KELPDrvGetDevmode"));
        auto disable = reinterpret_cast<int(WINAPI*)(int)>(proc("KELPDrvDisable"));
        char ansi[512] = {};
        WideCharToMultiByte(CP_ACP, 0, printer.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
        const int session = enable && devmode && disable ? enable(ansi) : 0;
        EXPECT_NE(session, 0) << Narrow(printer);
        if (session) {
          EXPECT_GT(devmode(session, 2, nullptr), 0) << Narrow(printer);
          disable(session);
        }
        FreeLibrary(library);
        Later();
        break;
      }
    }
    AsUser(false);
  }

  // Gives a printer its own preset, code and client state.
  static void MakeOwn(const Own& o) {
    DocumentSheet(o.name, "page 2\nclick 2086\npage 1\nclick 2038\ntype 2452 " + o.preset + "\nok\n");
    PrinterSheet(o.name, "page 2\nclick 2368\nclick 2371\ntype 2375 " + o.code + "\nok\nclick 6\nok\n");
    const std::u16string section = Section(o.name), value = Wide(o.client);
    WritePrivateProfileStringW(section.c_str(), u"BidiFunc", value.c_str(), kClientIni);
  }

  // The printer shows and carries exactly what is its own (seen by the
  // administrator).
  static void Check(const Own& o, const std::string& what) {
    SCOPED_TRACE(what + ": " + Narrow(o.name));
    std::vector<BYTE> devmode;
    const std::string mine = o.preset.empty() ? kDefaults : std::string(kDefaults) + "|" + o.preset;
    const std::string script = o.preset.empty() ? "page 2\nshow\nok\n" : "page 2\nshow\npick 2078 3\nok\n";
    EXPECT_EQ(DocumentSheet(o.name, script, &devmode), mine);
    const auto [code, duplex] = Print(o.name, devmode);
    EXPECT_EQ(code, o.code.empty() ? "" : "@PJL SET USERCODE = \"" + o.code + "\"");
    EXPECT_EQ(duplex, !o.preset.empty()) << "the preset's own settings";
    WCHAR value[32] = {};
    GetPrivateProfileStringW(Section(o.name).c_str(), u"BidiFunc", u"", value, 32, kClientIni);
    EXPECT_EQ(Narrow(value), o.client) << "its client state";
  }

  static void Later() { kelptest::LetContextsGo(); }

  // A printer name's section in the machine's INI files (the names these
  // tests give: brackets and blanks at the ends are the only marks).
  static std::u16string Section(const std::u16string& name) {
    size_t first = 0, last = name.size();
    while (first < last && name[first] == u' ') ++first;
    while (last > first && name[last - 1] == u' ') --last;
    std::u16string out;
    for (size_t i = 0; i < name.size(); ++i) {
      const char16_t c = name[i];
      out += c == u'['                                 ? u",("
             : c == u']'                               ? u",)"
             : (c == u' ' && (i < first || i >= last)) ? u",_"
                                                       : std::u16string(1, c);
    }
    return out;
  }

 private:
  static bool Enter(const std::string& root) {
    if (!kelp::sandbox::SetRoot(root)) return false;
    kelp::sandbox::ResetFacts();
    kelp::sandbox::SetUserLocale(kelptest::kSandboxLocale);
    CtxCacheInit();
    SysInitLocks();
    SysResetCachedOsFacts();
    CtxSeams() = CtxDefaultSeams();
    kelp::sandbox::SetTickCount(100000);
    return kelptest::PointSampleOutput(kSample, kStream);
  }

  // The set-up machine: made once for each state of the build (as the road
  // fixtures keep the main job's machine) and kept in the build tree; the
  // folder it is kept in.
  static std::string Template() {
    namespace kept = kelptest::kept_machine;
    const fs::path store = kept::Store("printer histories set-up");
    const std::string inputs = kept::Inputs("main") + "set-up 3\n";
    std::error_code ec;
    fs::create_directories(store.parent_path(), ec);
    const fs::path lockFile = store.string() + ".lock";
    auto kept_ = [&] {
      return fs::exists(store / "done", ec) && kelptest::FileBytes(store / "inputs") == inputs;
    };
    {
      kept::Lock shared(lockFile, LOCK_SH);
      if (kept_()) return store.string();
    }
    kept::Lock alone(lockFile, LOCK_EX);
    if (kept_()) return store.string();
    fs::remove_all(store, ec);
    fs::create_directories(store / "machine", ec);
    std::string root = kelptest::StartSampleMachine("kelp-histories");
    if (root.empty()) return std::string();
    bool ok = kelptest::PointSampleOutput(kSample, kStream);
    fs::copy_file(fs::path(kelptest::BinaryDir()) / "bin" / "kelpexc.so",
                  kelp::sandbox::HostPath(u"C:\\Windows\\system32") + "/kelpexc.dll", ec);
    ok = ok && !ec;
    const std::vector<Own> printers = SetUp();
    for (size_t i = 1; ok && i < printers.size(); ++i) ok = Add(printers[i].name);
    for (const Own& o : printers)
      if (ok) MakeOwn(o);
    CtxCacheExpire(TRUE);
    // What the main job printed is no part of the machine.
    for (const char* file :
         {"sample.stream", "sample-raster.stream", "sample-page1.png", "sample-raster-page1.png"})
      fs::remove(fs::path(root) / file, ec);
    ok = ok && kept::CopyTree(root, store / "machine");
    kelptest::EndSampleMachine(root);
    if (!ok) {
      fs::remove_all(store, ec);
      ADD_FAILURE() << "the set-up machine could not be made";
      return std::string();
    }
    std::ofstream(store / "inputs", std::ios::binary) << inputs;
    std::ofstream(store / "done") << "";
    return store.string();
  }

  std::string root_;
};

// ---- the table of histories

// A step of a history: a rename, a printer added, or a road that meets a
// printer as part of the history (before the first openers).
struct Step {
  enum Kind { kRename, kAdd, kMeet } kind;
  std::u16string name, to;
  Road road = Road::kDocumentSheet;
  bool user = false;
};

struct History {
  const char* what;
  std::vector<Step> steps;
  // The printers at the end, each with what is its own, in the set-up's
  // order (the first three) and then those added.
  std::vector<Own> end;
  // Those the history touched, met first in every order (the others are
  // met when every printer is looked at).
  std::vector<size_t> met;
};

std::vector<History> Histories() {
  const std::vector<Own> s = Machine::SetUp();
  auto named = [](Own o, const std::u16string& name) {
    o.name = name;
    return o;
  };
  const Own fresh{u"", "", "", ""};
  return {
      {"a chain: A to a new name, then B to A's",
       {{Step::kRename, kSample, u"KELP Old"}, {Step::kRename, u"KELP Two", kSample}},
       {named(s[0], u"KELP Old"), named(s[1], kSample), s[2]},
       {0, 1}},

      {"a chain of three: A to a new name, B to A's, C to B's",
       {{Step::kRename, kSample, u"KELP Four"},
        {Step::kRename, u"KELP Two", kSample},
        {Step::kRename, u"KELP Three", u"KELP Two"}},
       {named(s[0], u"KELP Four"), named(s[1], kSample), named(s[2], u"KELP Two")},
       {0, 1, 2}},

      {"a swap through a third name",
       {{Step::kRename, kSample, u"KELP Swap"},
        {Step::kRename, u"KELP Two", kSample},
        {Step::kRename, u"KELP Swap", u"KELP Two"}},
       {named(s[0], u"KELP Two"), named(s[1], kSample), s[2]},
       {0, 1}},

      {"a name used again: A renamed with a user's document sheet since, a new printer under A's name, "
       "renamed",
       {{Step::kRename, kSample, u"KELP Old"},
        {Step::kMeet, u"KELP Old", u"", Road::kDocumentSheet, true},
        {Step::kAdd, kSample},
        {Step::kRename, kSample, u"KELP Four"}},
       {named(s[0], u"KELP Old"), s[1], s[2], named(fresh, u"KELP Four")},
       {0, 3}},

      {"a new printer under the name of one renamed that no start could record",
       {{Step::kRename, kSample, u"KELP Old"},
        {Step::kMeet, u"KELP Old", u"", Road::kDocumentSheet, true},
        {Step::kAdd, kSample}},
       {named(s[0], u"KELP Old"), s[1], s[2], named(fresh, kSample)},
       {0, 3}},

      {"back to its old name after a user's sheet, the name it had taken by another",
       {{Step::kRename, kSample, u"KELP Away"},
        {Step::kMeet, u"KELP Away", u"", Road::kDocumentSheet, true},
        {Step::kRename, u"KELP Away", kSample},
        {Step::kRename, u"KELP Two", u"KELP Away"}},
       {s[0], named(s[1], u"KELP Away"), s[2]},
       {0, 1}},

      {"case only, then the other case taken by another",
       {{Step::kRename, kSample, u"kelp sample"},
        {Step::kRename, u"kelp sample", u"KELP Old"},
        {Step::kRename, u"KELP Two", u"KELP SAMPLE"}},
       {named(s[0], u"KELP Old"), named(s[1], u"KELP SAMPLE"), s[2]},
       {0, 1}},

      {"case only beyond ASCII, the settings files' sections too",
       {{Step::kRename, kSample, u"Caf\u00e9 Sample"},
        {Step::kRename, u"Caf\u00e9 Sample", u"CAF\u00c9 SAMPLE"}},
       {named(s[0], u"CAF\u00c9 SAMPLE"), s[1], s[2]},
       {0, 1}},
      {"names an earlier build mapped alike",
       {{Step::kRename, kSample, u"Q["},
        {Step::kRename, u"KELP Two", u"Q]"},
        {Step::kRename, u"KELP Three", u"Q "}},
       {named(s[0], u"Q["), named(s[1], u"Q]"), named(s[2], u"Q ")},
       {0, 1, 2}},
  };
}

class PrinterHistories : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  void TearDown() override { machine_.End(); }
  Machine machine_;
};

// Each history, then every order in which the printers it touched are met
// first, by the administrator (one case) or by a user (the other), over every
// road (the roads turn with the order and the place).
TEST_P(PrinterHistories, EveryPrinterKeepsAllAndOnlyItsOwn) {
  const History h = Histories()[static_cast<size_t>(std::get<0>(GetParam()))];
  const bool user = std::get<1>(GetParam());
  SCOPED_TRACE(h.what);
  std::vector<size_t> order = h.met;
  int run = user ? 1 : 0;
  do {
    {
      ++run;
      std::ostringstream trace;
      trace << "first met:";
      ASSERT_TRUE(machine_.Start());
      for (const Step& step : h.steps) {
        switch (step.kind) {
          case Step::kRename:
            ASSERT_EQ(Machine::Rename(step.name, step.to), 0u)
                << Narrow(step.name) << " -> " << Narrow(step.to);
            break;
          case Step::kAdd:
            ASSERT_TRUE(Machine::Add(step.name));
            break;
          case Step::kMeet:
            machine_.Meet(step.road, step.name, step.user);
            break;
        }
      }
      for (size_t place = 0; place < order.size(); ++place) {
        const Road road =
            kRoads[(static_cast<size_t>(run) * 3 + place + static_cast<size_t>(std::get<0>(GetParam()))) %
                   std::size(kRoads)];
        const Own& o = h.end[order[place]];
        trace << " " << Narrow(o.name) << " (" << RoadName(road) << (user ? ", user" : "") << ")";
        machine_.Meet(road, o.name, user);
      }
      SCOPED_TRACE(trace.str());
      for (const Own& o : h.end) Machine::Check(o, "after the first starts");
      if (HasFailure()) return;
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(Table, PrinterHistories,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(Histories().size())),
                                            ::testing::Bool()));

// ---- the random walk

int EnvNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

TEST(PrinterWalk, EveryPrinterKeepsItsOwnAfterEveryStep) {
  const int steps = EnvNumber("KELP_WALK_STEPS", 8);
  const unsigned seed = static_cast<unsigned>(EnvNumber("KELP_WALK_SEED", 81));
  std::mt19937 random(seed);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const std::vector<std::u16string> names = {kSample,     u"KELP Two", u"KELP Three", u"KELP Old",
                                             u"kelp two", u"Q[",       u"Q]",         u"Q "};
  Machine machine;
  ASSERT_TRUE(machine.Start());
  std::vector<Own> printers = Machine::SetUp();
  std::ostringstream log;
  log << "seed " << seed << " (KELP_WALK_SEED), " << steps << " steps (KELP_WALK_STEPS):\n";
  int made = 0;
  // Names printers gave up: a rename or an add takes one of them half the
  // time, so that names are used again.
  std::vector<std::u16string> freed;
  auto anyName = [&]() {
    return !freed.empty() && pick(2) ? freed[pick(freed.size())] : names[pick(names.size())];
  };
  auto taken = [&](const std::u16string& name, const Own* except) {
    for (const Own& p : printers)
      if (&p != except && lstrcmpiW(p.name.c_str(), name.c_str()) == 0) return true;
    return false;
  };
  for (int n = 0; n < steps && !::testing::Test::HasFailure(); ++n) {
    const size_t which = pick(printers.size());
    Own& o = printers[which];
    const bool user = pick(2) == 1;
    // Renames are the most of it.
    static constexpr int kOperations[] = {0, 1, 1, 1, 1, 2, 3, 4, 5};
    switch (kOperations[pick(std::size(kOperations))]) {
      case 0: {  // add, under a name no printer has
        std::u16string name = anyName();
        if (taken(name, nullptr)) name = u"KELP New " + Wide(std::to_string(++made));
        log << n << ": add " << Narrow(name) << "\n";
        ASSERT_TRUE(Machine::Add(name)) << log.str();
        printers.push_back(Own{name, "", "", ""});
        break;
      }
      case 1: {  // rename, to a name no other printer has
        const std::u16string to = anyName();
        if (taken(to, &o)) continue;
        log << n << ": rename " << Narrow(o.name) << " to " << Narrow(to) << "\n";
        ASSERT_EQ(Machine::Rename(o.name, to), 0u) << log.str();
        freed.push_back(o.name);
        o.name = to;
        break;
      }
      case 2:  // delete, while others are left
        if (printers.size() < 2) continue;
        log << n << ": delete " << Narrow(o.name) << "\n";
        ASSERT_TRUE(Machine::Delete(o.name)) << log.str();
        freed.push_back(o.name);
        printers.erase(printers.begin() + static_cast<std::ptrdiff_t>(which));
        break;
      case 3: {  // a sheet of either kind
        const bool printerSheet = pick(2) == 1;
        log << n << ": " << (printerSheet ? "printer" : "document") << " sheet of " << Narrow(o.name)
            << (user ? " as a user" : "") << "\n";
        machine.Meet(printerSheet ? Road::kPrinterSheet : Road::kDocumentSheet, o.name, user);
        break;
      }
      case 4:  // a print
        log << n << ": print on " << Narrow(o.name) << (user ? " as a user" : "") << "\n";
        machine.Meet(Road::kPrint, o.name, user);
        break;
      case 5:  // a printer added earlier gets its own preset, code and state
        if (!o.preset.empty()) continue;
        o.preset = "Mine " + std::to_string(n);
        o.code = std::to_string(40000000 + n);
        o.client = std::to_string(40 + n % 50);
        log << n << ": " << Narrow(o.name) << " gets " << o.preset << ", code " << o.code << "\n";
        Machine::MakeOwn(o);
        break;
    }
    // Every printer looked at on a copy of the machine as it now stands.
    const std::string copy = kelptest::MakeTempDir("kelp-walk-look");
    ASSERT_TRUE(CopyMachine(machine.root(), copy));
    CtxCacheExpire(TRUE);
    ASSERT_TRUE(kelp::sandbox::SetRoot(copy));
    for (const Own& p : printers) Machine::Check(p, log.str());
    CtxCacheExpire(TRUE);
    ASSERT_TRUE(kelp::sandbox::SetRoot(machine.root()));
    Machine::Later();
    kelptest::RemoveTree(copy);
  }
  EXPECT_FALSE(::testing::Test::HasFailure()) << log.str();
}

}  // namespace
