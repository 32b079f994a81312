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
// a sheet as either user, a print, another printer's data copied over a
// printer's, an identity removed or replaced) that looks at every printer after every
// step on a copy of the machine, so that looking changes nothing of the
// walk. KELP_WALK_STEPS sets its length (short by default) and
// KELP_WALK_SEED its seed; a failure prints both and the steps so far.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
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

  // This process on the machine at `root`, which another process made and
  // ends (a child process of a test).
  static bool Join(const std::string& root) {
    if (!kelp::sandbox::SetRoot(root)) return false;
    kelp::sandbox::ResetFacts();
    kelp::sandbox::SetUserLocale(kelptest::kSandboxLocale);
    CtxCacheInit();
    SysInitLocks();
    SysResetCachedOsFacts();
    CtxSeams() = CtxDefaultSeams();
    kelp::sandbox::SetTickCount(100000);
    return true;
  }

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

  // The printer data of `from` copied over `to`'s, every value, as a tool
  // that copies or migrates printers does.
  static bool CopyData(const std::u16string& from, const std::u16string& to) {
    std::u16string n = to;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(n.data(), &h, &all)) return false;
    bool ok = true;
    for (const kelp::sandbox::PrinterDataSetup& v : kelp::sandbox::PrinterData(from)) {
      std::string bytes = v.bytes;
      ok = SetPrinterDataExW(h, v.key.c_str(), v.name.c_str(), v.type, reinterpret_cast<LPBYTE>(bytes.data()),
                             static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS &&
           ok;
    }
    ClosePrinter(h);
    Later();
    return ok;
  }

  // The printer's identity value removed (`with` empty) or replaced, as a
  // reset, a restore without it or a tool leaves its printer data.
  static bool SetIdentity(const std::u16string& printer, const std::u16string& with) {
    std::u16string n = printer, value = u"KELPPrinterId", data = with;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(n.data(), &h, &all)) return false;
    const DWORD rc = with.empty()
                         ? DeletePrinterDataW(h, value.data())
                         : SetPrinterDataW(h, value.data(), REG_SZ, reinterpret_cast<LPBYTE>(data.data()),
                                           static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
    ClosePrinter(h);
    Later();
    return rc == ERROR_SUCCESS;
  }

  static std::u16string Identity(const std::u16string& printer) {
    for (const kelp::sandbox::PrinterDataSetup& v : kelp::sandbox::PrinterData(printer))
      if (v.name == u"KELPPrinterId" && v.bytes.size() >= 2) {
        std::u16string id(v.bytes.size() / 2, u'\0');
        std::memcpy(id.data(), v.bytes.data(), id.size() * 2);
        while (!id.empty() && id.back() == u'\0') id.pop_back();
        return id;
      }
    return u"";
  }

  // A user's own value, of 30,720 characters, in the printer's section of
  // the client-state INI (a file every user may write).
  static void OversizeClientState(const std::u16string& printer) {
    AsUser(true);
    const std::u16string section = Section(printer), big(30720, u'x');
    EXPECT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Notes", big.c_str(), kClientIni));
    AsUser(false);
  }

  // The preset list gone from the printer's section of the model INI, as a
  // start that found no section of the printer's left it (a bare section).
  static void DropPresetList(const std::u16string& printer) {
    const std::u16string section = Section(printer);
    constexpr char16_t kModelIni[] = u"C:\\_kelp\\KC52M310.ini";
    EXPECT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Count", nullptr, kModelIni));
    for (int n = 0; n < 24; ++n)
      for (const char* field : {"", "Name", "Comment"}) {
        const std::u16string key = u"PresetList" + Wide(std::to_string(n) + field);
        WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, kModelIni);
      }
  }

  // Every file of the data folder writable again.
  static void AllWritable() {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(kelp::sandbox::HostPath(u"C:\\_kelp"), ec)) {
      if (!e.is_regular_file(ec)) continue;
      std::u16string path =
          u"C:\\_kelp\\" + Wide(fs::relative(e.path(), kelp::sandbox::HostPath(u"C:\\_kelp")).string());
      for (char16_t& c : path)
        if (c == u'/') c = u'\\';
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }

  // The printer is served (its sheet and a print), and shows none of any
  // other printer's own presets, codes or client state (`own`: the name it
  // was set up under, "" for one of none of its own).
  static void ShowsNoneOfOthers(const std::u16string& printer, const std::u16string& own) {
    SCOPED_TRACE("while another printer's sections hold its name: " + Narrow(printer));
    Own mine;
    for (const Own& o : SetUp())
      if (o.name == own) mine = o;
    const std::string presets = DocumentSheet(printer, "page 2\nshow\ncancel\n");
    for (const Own& o : SetUp())
      if (o.name != own) {
        EXPECT_EQ(presets.find(o.preset), std::string::npos) << presets;
      }
    const std::string code = Print(printer).first;
    EXPECT_TRUE(code.empty() || code == "@PJL SET USERCODE = \"" + mine.code + "\"") << code;
    WCHAR value[32] = {};
    GetPrivateProfileStringW(Section(printer).c_str(), u"BidiFunc", u"", value, 32, kClientIni);
    EXPECT_TRUE(Narrow(value).empty() || Narrow(value) == mine.client)
        << "its client state: " << Narrow(value);
  }

  // The printer's state as an earlier build left it: no identity in its
  // printer data, its sections under the earlier form of its name (brackets
  // as commas) and none carrying an identity.
  static bool AsEarlierBuild(const std::u16string& printer) {
    const std::u16string id = Identity(printer);
    if (id.empty() || !SetIdentity(printer, u"")) return false;
    std::u16string earlier = printer;
    for (char16_t& c : earlier)
      if (c == u'[' || c == u']') c = u',';
    const std::u16string from = u"[" + Section(printer) + u"]", to = u"[" + earlier + u"]",
                         line = u"PrinterId=" + id + u"\r\n";
    auto utf16 = [](const std::u16string& t) {
      return std::string(reinterpret_cast<const char*>(t.data()), t.size() * 2);
    };
    auto replaceAll = [](std::string& text, const std::string& a, const std::string& b) {
      for (size_t at = text.find(a); at != std::string::npos; at = text.find(a, at + b.size()))
        text.replace(at, a.size(), b);
    };
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(kelp::sandbox::HostPath(u"C:\\"), ec)) {
      if (!e.is_regular_file(ec) || e.file_size(ec) > (1u << 20)) continue;
      std::string text = kelptest::FileBytes(e.path());
      const std::string before = text;
      for (bool wide : {false, true}) {
        replaceAll(text, wide ? utf16(from) : Narrow(from), wide ? utf16(to) : Narrow(to));
        replaceAll(text, wide ? utf16(line) : Narrow(line), "");
      }
      if (text != before) std::ofstream(e.path(), std::ios::binary) << text;
    }
    return true;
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

  // Every set of sections set aside (",parked,ID") belongs to a printer of
  // the machine: none is left for an identity no printer carries.
  static void CheckNoStrayParked(const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<std::string> live;
    for (const std::u16string& p : kelp::sandbox::Printers()) live.push_back(Narrow(Identity(p)));
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(kelp::sandbox::HostPath(u"C:\\"), ec)) {
      if (!e.is_regular_file(ec) || e.file_size(ec) > (1u << 22)) continue;
      std::string text = kelptest::FileBytes(e.path());
      if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        std::string narrow;
        for (size_t i = 2; i + 1 < text.size(); i += 2) narrow += text[i + 1] ? '?' : text[i];
        text = narrow;
      }
      for (size_t at = text.find("[,parked,"); at != std::string::npos; at = text.find("[,parked,", at + 1)) {
        const size_t end = text.find(']', at);
        const std::string id = text.substr(at + 9, end == std::string::npos ? 0 : end - at - 9);
        EXPECT_NE(std::find(live.begin(), live.end(), id), live.end())
            << e.path().filename() << " keeps a set of sections for " << id << ", which no printer carries";
      }
    }
  }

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
  // kCopyData: `name`'s printer data copied over `to`'s; kSetIdentity:
  // `name`'s identity replaced by `to` (removed when empty); kSetCode: `name`
  // given user code `to` by the administrator; kOversize: a user's oversize
  // client state for `name`; kEarlier: `name`'s state made an earlier
  // build's; kNoPresetList: `name`'s preset list gone from its section;
  // kReadOnlyIni: the data folder's file `name` made read-only; kWritable:
  // every file of the data folder writable again; kShowsNoneOfOthers:
  // `name`'s sheet and job show no other printer's own preset or code (`to`:
  // the name it was set up under).
  enum Kind {
    kRename,
    kAdd,
    kMeet,
    kDelete,
    kCopyData,
    kSetIdentity,
    kSetCode,
    kOversize,
    kEarlier,
    kNoPresetList,
    kReadOnlyIni,
    kWritable,
    kShowsNoneOfOthers
  } kind;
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
  // Each first meeting by every road in turn, not one road per order.
  bool everyRoad = false;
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
      {"another printer's data copied over a printer's, then the copy given a code of its own",
       {{Step::kCopyData, kSample, u"KELP Two"}, {Step::kSetCode, u"KELP Two", u"55550005"}},
       {s[0],
        [&] {
          Own o = s[1];
          o.code = "55550005";
          o.client = "";  // the printer sheet's OK starts its client state anew
          return o;
        }(),
        s[2]},
       {0, 1}},

      {"another printer's data copied over a printer's, met first",
       {{Step::kCopyData, u"KELP Three", u"KELP Two"}},
       {s[0], s[1], s[2]},
       {1},
       true},

      {"another printer's data copied over one renamed to a deleted printer's name",
       {{Step::kDelete, kSample},
        {Step::kRename, u"KELP Three", kSample},
        {Step::kMeet, kSample, u"", Road::kPrint, false},
        {Step::kCopyData, u"KELP Two", kSample}},
       {s[1], named(s[2], kSample)},
       {1},
       true},

      {"a printer's identity gone from its printer data",
       {{Step::kSetIdentity, u"KELP Two", u""}},
       {s[0], s[1], s[2]},
       {1},
       true},

      {"a printer's identity replaced in its printer data",
       {{Step::kSetIdentity, u"KELP Two", u"0123456789ABCDEF0123456789ABCDEF"}},
       {s[0], s[1], s[2]},
       {1},
       true},

      {"a printer deleted, a new one under its name",
       {{Step::kDelete, u"KELP Two"}, {Step::kAdd, u"KELP Two"}},
       {s[0], s[2], named(fresh, u"KELP Two")},
       {0, 2}},

      {"a user's oversize client state, the printer renamed and a new one under its name",
       {{Step::kOversize, kSample}, {Step::kRename, kSample, u"KELP Old"}, {Step::kAdd, kSample}},
       {named(s[0], u"KELP Old"), s[1], s[2], named(fresh, kSample)},
       {0, 3}},

      {"the per-driver INI read-only, a printer renamed and another given its name, then writable again",
       {{Step::kReadOnlyIni, u"KC10T730.ini"},
        {Step::kRename, kSample, u"KELP Old"},
        {Step::kRename, u"KELP Two", kSample},
        {Step::kShowsNoneOfOthers, kSample, u"KELP Two"},
        {Step::kMeet, u"KELP Old", u"", Road::kDocumentSheet, true},
        {Step::kShowsNoneOfOthers, kSample, u"KELP Two"},
        {Step::kWritable}},
       {named(s[0], u"KELP Old"), named(s[1], kSample), s[2]},
       {0, 1},
       true},

      {"a settings file read-only, a printer renamed and another given its name, then writable again",
       {{Step::kReadOnlyIni, u"user0000.kst"},
        {Step::kRename, kSample, u"KELP Old"},
        {Step::kRename, u"KELP Two", kSample},
        {Step::kShowsNoneOfOthers, kSample, u"KELP Two"},
        {Step::kMeet, u"KELP Old", u"", Road::kDocumentSheet, true},
        {Step::kShowsNoneOfOthers, kSample, u"KELP Two"},
        {Step::kWritable}},
       {named(s[0], u"KELP Old"), named(s[1], kSample), s[2]},
       {0, 1},
       true},

      {"a printer left with no preset list, then renamed",
       {{Step::kNoPresetList, kSample}, {Step::kRename, kSample, u"KELP Old"}},
       {[&] {
          Own o = named(s[0], u"KELP Old");
          o.preset = "";  // the installed presets again, its code and client state kept
          return o;
        }(),
        s[1], s[2]},
       {0},
       true},

      {"an earlier build's printer with brackets in its name, no identity yet",
       {{Step::kRename, u"KELP Three", u"KELP [3]"},
        {Step::kMeet, u"KELP [3]", u"", Road::kPrinterSheet, false},
        {Step::kEarlier, u"KELP [3]"}},
       {s[0], s[1], named(s[2], u"KELP [3]")},
       {2},
       true},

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
  int road_ = 0;  // the road of a history met by every road in turn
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
          case Step::kDelete:
            ASSERT_TRUE(Machine::Delete(step.name)) << Narrow(step.name);
            break;
          case Step::kCopyData:
            ASSERT_TRUE(Machine::CopyData(step.name, step.to));
            break;
          case Step::kSetIdentity:
            ASSERT_TRUE(Machine::SetIdentity(step.name, step.to));
            break;
          case Step::kSetCode:  // on a printer whose code is on
            Machine::PrinterSheet(step.name,
                                  "page 2\nclick 2371\ntype 2375 " + Narrow(step.to) + "\nok\nclick 6\nok\n");
            break;
          case Step::kOversize:
            Machine::OversizeClientState(step.name);
            break;
          case Step::kReadOnlyIni:
            ASSERT_TRUE(SetFileAttributesW((u"C:\\_kelp\\" + step.name).c_str(), FILE_ATTRIBUTE_READONLY));
            break;
          case Step::kWritable:
            Machine::AllWritable();
            break;
          case Step::kShowsNoneOfOthers:
            Machine::ShowsNoneOfOthers(step.name, step.to);
            break;
          case Step::kEarlier:
            ASSERT_TRUE(Machine::AsEarlierBuild(step.name));
            break;
          case Step::kNoPresetList:
            Machine::DropPresetList(step.name);
            break;
        }
      }
      for (size_t place = 0; place < order.size(); ++place) {
        const size_t turn =
            h.everyRoad ? static_cast<size_t>(road_)
                        : static_cast<size_t>(run) * 3 + place + static_cast<size_t>(std::get<0>(GetParam()));
        const Road road = kRoads[turn % std::size(kRoads)];
        const Own& o = h.end[order[place]];
        trace << " " << Narrow(o.name) << " (" << RoadName(road) << (user ? ", user" : "") << ")";
        machine_.Meet(road, o.name, user);
      }
      SCOPED_TRACE(trace.str());
      for (const Own& o : h.end) Machine::Check(o, "after the first starts");
      Machine::CheckNoStrayParked(trace.str());
      if (HasFailure()) return;
    }
    if (h.everyRoad && ++road_ < static_cast<int>(std::size(kRoads))) continue;
    road_ = 0;
    if (!std::next_permutation(order.begin(), order.end())) break;
  } while (true);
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
  // For each printer: renamed, or given another's data, since a start of
  // the administrator's that could tell where its sections stand. A copy
  // over a printer renamed since, or a rename of one given another's data
  // since, leaves nothing that ties it to its sections (its identity and
  // name mark are the other printer's, its sections stand under a name it
  // no longer has): the walk takes neither step. Nor does it remove or
  // replace the identity of a printer whose name mark may lead elsewhere
  // (its sections moved after a rename by a start other than the
  // administrator's first sheet, which records the mark): then its identity
  // is all that leads to them.
  struct Since {
    bool renamed = false, copied = false;
    bool markAway = false;  // its sections may stand where its name mark does not lead
    bool started = true;    // a start since its last rename
  };
  std::vector<Since> since(printers.size());
  auto started = [&](size_t which, bool user, bool sheet) {
    Since& p = since[which];
    if (!p.started && !user && sheet) p.markAway = false;
    p.started = true;
    if (!user) p.renamed = false;
  };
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
    static constexpr int kOperations[] = {0, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7};
    switch (kOperations[pick(std::size(kOperations))]) {
      case 0: {  // add, under a name no printer has
        std::u16string name = anyName();
        if (taken(name, nullptr)) name = u"KELP New " + Wide(std::to_string(++made));
        log << n << ": add " << Narrow(name) << "\n";
        ASSERT_TRUE(Machine::Add(name)) << log.str();
        printers.push_back(Own{name, "", "", ""});
        since.emplace_back();
        break;
      }
      case 1: {  // rename, to a name no other printer has
        const std::u16string to = anyName();
        if (taken(to, &o) || since[which].copied) continue;
        log << n << ": rename " << Narrow(o.name) << " to " << Narrow(to) << "\n";
        ASSERT_EQ(Machine::Rename(o.name, to), 0u) << log.str();
        freed.push_back(o.name);
        o.name = to;
        since[which].renamed = true;
        since[which].markAway = true;
        since[which].started = false;
        break;
      }
      case 2:  // delete, while others are left
        if (printers.size() < 2) continue;
        log << n << ": delete " << Narrow(o.name) << "\n";
        ASSERT_TRUE(Machine::Delete(o.name)) << log.str();
        freed.push_back(o.name);
        printers.erase(printers.begin() + static_cast<std::ptrdiff_t>(which));
        since.erase(since.begin() + static_cast<std::ptrdiff_t>(which));
        break;
      case 3: {  // a sheet of either kind
        const bool printerSheet = pick(2) == 1;
        log << n << ": " << (printerSheet ? "printer" : "document") << " sheet of " << Narrow(o.name)
            << (user ? " as a user" : "") << "\n";
        machine.Meet(printerSheet ? Road::kPrinterSheet : Road::kDocumentSheet, o.name, user);
        started(which, user, true);
        if (!user && printerSheet) since[which].copied = false;
        break;
      }
      case 4:  // a print
        log << n << ": print on " << Narrow(o.name) << (user ? " as a user" : "") << "\n";
        machine.Meet(Road::kPrint, o.name, user);
        started(which, user, false);
        break;
      case 5:  // a printer added earlier gets its own preset, code and state
        if (!o.preset.empty()) continue;
        o.preset = "Mine " + std::to_string(n);
        o.code = std::to_string(40000000 + n);
        o.client = std::to_string(40 + n % 50);
        log << n << ": " << Narrow(o.name) << " gets " << o.preset << ", code " << o.code << "\n";
        Machine::MakeOwn(o);
        started(which, false, true);
        since[which].copied = false;
        break;
      case 6: {  // another printer's data copied over this one's: each keeps its own
        const size_t from = pick(printers.size());
        if (from == which || since[which].renamed) continue;
        log << n << ": data of " << Narrow(printers[from].name) << " copied over " << Narrow(o.name)
            << "'s\n";
        ASSERT_TRUE(Machine::CopyData(printers[from].name, o.name)) << log.str();
        since[which].copied = true;
        break;
      }
      case 7: {  // its identity gone or replaced
        if (since[which].markAway) continue;
        const std::u16string with =
            pick(2) ? u"" : u"00000000000000000000000000" + Wide(std::to_string(100000 + n));
        log << n << ": identity of " << Narrow(o.name) << (with.empty() ? " removed" : " replaced") << "\n";
        ASSERT_TRUE(Machine::SetIdentity(o.name, with)) << log.str();
        break;
      }
    }
    // Every printer looked at on a copy of the machine as it now stands.
    const std::string copy = kelptest::MakeTempDir("kelp-walk-look");
    ASSERT_TRUE(CopyMachine(machine.root(), copy));
    CtxCacheExpire(TRUE);
    ASSERT_TRUE(kelp::sandbox::SetRoot(copy));
    for (const Own& p : printers) Machine::Check(p, log.str());
    Machine::CheckNoStrayParked(log.str());
    CtxCacheExpire(TRUE);
    ASSERT_TRUE(kelp::sandbox::SetRoot(machine.root()));
    Machine::Later();
    kelptest::RemoveTree(copy);
  }
  EXPECT_FALSE(::testing::Test::HasFailure()) << log.str();
}

// ---- renames while programs use the printers

// Contexts of the printers named `names` built by name, as programs build
// them (document properties without a window, device capabilities, the query
// library), until `done`; each one built counts in `built`.
void BuildContextsUntil(const std::atomic<bool>& done, std::atomic<int>& built, unsigned seed,
                        const std::vector<std::u16string>& names) {
  std::mt19937 random(seed);
  while (!done.load()) {
    std::u16string name = names[random() % names.size()], port = u"LPT1:";
    switch (random() % 4) {
      case 0: {
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.data(), &h, nullptr)) break;
        const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
        if (size > 0) {
          std::vector<BYTE> devmode(static_cast<size_t>(size));
          if (DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<PDEVMODEW>(devmode.data()),
                                  nullptr, DM_OUT_BUFFER) == IDOK)
            ++built;
        }
        ClosePrinter(h);
        break;
      }
      case 1:
        if (DeviceCapabilitiesW(name.c_str(), port.c_str(), DC_PAPERS, nullptr, nullptr) > 0) ++built;
        break;
      case 3: {
        // A program that keeps its handle while the printer may be renamed,
        // and asks twice (the second time from the context cache).
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.data(), &h, nullptr)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 8));
        for (int n = 0; n < 2; ++n) {
          const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
          if (size <= 0) break;
          std::vector<BYTE> devmode(static_cast<size_t>(size));
          if (DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<PDEVMODEW>(devmode.data()),
                                  nullptr, DM_OUT_BUFFER) == IDOK)
            ++built;
        }
        ClosePrinter(h);
        break;
      }
      case 2: {
        HMODULE library = LoadLibraryW(kQueryLibrary);
        if (!library) break;
        auto enable = reinterpret_cast<int(WINAPI*)(const char*)>(
            reinterpret_cast<void*>(GetProcAddress(library, "KELPDrvEnable")));
        auto disable = reinterpret_cast<int(WINAPI*)(int)>(
            reinterpret_cast<void*>(GetProcAddress(library, "KELPDrvDisable")));
        char ansi[64] = {};
        WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
        if (const int session = enable && disable ? enable(ansi) : 0) {
          ++built;
          disable(session);
        }
        FreeLibrary(library);
        break;
      }
    }
  }
}

std::vector<std::u16string> RenamedNames() {
  const std::vector<Own> printers = Machine::SetUp();
  return {printers[0].name, printers[1].name, printers[2].name, u"KELP Spare"};
}

// What a child process of ContextsDuringRenamesLoseAndDoubleNothing runs (it
// is skipped otherwise): threads build contexts on the machine at
// KELP_RENAME_CHILD until the file KELP_RENAME_CHILD_STOP is there.
TEST(PrinterRenameThreads, ChildProcessBuildsContexts) {
  const char* root = std::getenv("KELP_RENAME_CHILD");
  const char* stop = std::getenv("KELP_RENAME_CHILD_STOP");
  if (!root || !*root || !stop || !*stop) GTEST_SKIP() << "a child process of the renames test";
  ASSERT_TRUE(Machine::Join(root));
  const unsigned seed = static_cast<unsigned>(EnvNumber("KELP_RENAME_CHILD_SEED", 0));
  std::ofstream(std::string(stop) + ".ready" + std::to_string(seed)) << "";
  std::atomic<bool> done{false};
  std::atomic<int> built{0};
  std::vector<std::thread> threads;
  for (unsigned n = 0; n < 8; ++n)
    threads.emplace_back([&, n] { BuildContextsUntil(done, built, seed * 10 + n, RenamedNames()); });
  while (!fs::exists(stop)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  done = true;
  for (std::thread& t : threads) t.join();
  EXPECT_GT(built.load(), 0);
}

// Two processes of eight threads each, and four threads of this one, build
// contexts of the three printers by name while this one renames them round a
// cycle and back. Afterwards every printer keeps all and only its own.
// KELP_RENAME_ROUNDS sets how many cycles (short by default).
TEST(PrinterRenameThreads, ContextsDuringRenamesLoseAndDoubleNothing) {
  const int rounds = EnvNumber("KELP_RENAME_ROUNDS", 2);
  Machine machine;
  ASSERT_TRUE(machine.Start());
  const std::vector<Own> printers = Machine::SetUp();
  const std::vector<std::u16string> names = RenamedNames();
  const std::u16string a = names[0], b = names[1], c = names[2], spare = names[3];
  // A full turn (A to the spare name, C to A's, B to C's, A to B's) and back.
  const std::vector<std::pair<std::u16string, std::u16string>> turn = {
      {a, spare}, {c, a}, {b, c}, {spare, b}, {b, spare}, {c, b}, {a, c}, {spare, a}};
  const std::string stop = kelptest::MakeTempDir("kelp-renames-stop") + "/stop";
  std::vector<pid_t> children;
  for (int n = 1; n <= 2; ++n) {
    std::vector<std::string> env = {"KELP_RENAME_CHILD=" + machine.root(), "KELP_RENAME_CHILD_STOP=" + stop,
                                    "KELP_RENAME_CHILD_SEED=" + std::to_string(n)};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "KELP_RENAME_CHILD", 17) != 0) env.emplace_back(*e);
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string(),
                filter = "--gtest_filter=PrinterRenameThreads.ChildProcessBuildsContexts";
    argv = {self.data(), filter.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    children.push_back(pid);
  }
  for (int n = 1; n <= 2; ++n)
    for (int waited = 0; waited < 6000 && !fs::exists(stop + ".ready" + std::to_string(n)); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::atomic<bool> done{false};
  std::atomic<int> built{0};
  std::vector<std::thread> threads;
  for (unsigned n = 0; n < 4; ++n)
    threads.emplace_back([&, n] { BuildContextsUntil(done, built, 86 + n, names); });
  for (int round = 0; round < rounds; ++round)
    for (const auto& [from, to] : turn) {
      EXPECT_EQ(kelptest::RenamePrinter(from, to), 0u) << Narrow(from) << " -> " << Narrow(to);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  done = true;
  for (std::thread& t : threads) t.join();
  std::ofstream(stop) << "";
  for (pid_t pid : children) {
    int status = -1;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a child process failed: " << status;
  }
  kelptest::RemoveTree(fs::path(stop).parent_path().string());
  EXPECT_GT(built.load(), 0);
  CtxCacheExpire(TRUE);
  Machine::Later();
  for (const Own& o : printers) Machine::Check(o, "after the renames");
  Machine::CheckNoStrayParked("after the renames");
}

}  // namespace
