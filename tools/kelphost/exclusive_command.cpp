// "kelphost exclusive NAME [--base FILE] LINE...": plays an outside program of
// the constraint interface. Opens a session on the printer, sets a command
// base (the file's text, or the four lines a base needs on the printer's
// default paper), applies each LINE
// ("NAME=VALUE", or a whole "@PJL SET" line) and prints after each the change
// list and, for every variable of the change list and the line's own, the
// words it may take and those that change no other line.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/description/description_cache.h"
#include "common/modules/noninterface_table.h"
#include "common/sys/locks.h"
#include "common/tables/pjl_variables.h"
#include "exclude/constraints/session.h"
#include "exclude/exc_exports.h"
#include "exclude/library_forms.h"
#include "exclude/pjl/command_text.h"
#include "platform/sandbox.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

// The four lines a base needs, on the printer's default paper.
std::string DefaultBase(const std::string& paper) {
  return "@PJL SET APLPAGESIZE = " + paper +
         " \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = " + paper +
         " \r\n@PJL SET TRAY = ALL \r\n";
}

// The paper of the printer's default device mode, as its driver gives it to
// an application (DocumentPropertiesW without an input device mode: a
// default the spooler keeps that is not the driver's own is read by the
// driver), by the job command's name for it (the sample description's
// dmPaperSize values); A4 when there is none or its paper has no such name.
std::string DefaultPaper(const std::string& printer) {
  static constexpr struct {
    short code;
    const char* name;
  } kNames[] = {{1, "LETTER"}, {3, "LEDGER"}, {5, "LEGAL"}, {6, "STATEMENT"}, {7, "EXECUTIVE"}, {8, "A3"},
                {9, "A4"},     {11, "A5"},    {12, "B4"},   {13, "B5"},       {14, "FOLIO"},    {70, "A6"}};
  std::u16string name = Wide(printer);
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return "A4";
  const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
  std::vector<BYTE> out(size >= static_cast<LONG>(sizeof(DEVMODEW)) ? static_cast<size_t>(size) : 0);
  const bool given =
      !out.empty() && DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                          nullptr, DM_OUT_BUFFER) == IDOK;
  ClosePrinter(h);
  if (given)
    for (const auto& n : kNames)
      if (n.code == reinterpret_cast<const DEVMODEW*>(out.data())->dmPaperSize) return n.name;
  return "A4";
}

std::string AsLine(const std::string& arg) {
  if (arg.rfind("@PJL", 0) == 0) return arg + "\r\n";
  const auto eq = arg.find('=');
  if (eq == std::string::npos) return arg + "\r\n";  // let the library refuse it
  return "@PJL SET " + arg.substr(0, eq) + " = " + arg.substr(eq + 1) + " \r\n";
}

// The lines of a block, each without its CR LF, indented.
void PrintBlock(const std::string& block) {
  std::istringstream in(block);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) std::printf("    %s\n", line.c_str());
  }
}

// A NUL-separated word list as one line.
std::string Words(const std::vector<char>& list) {
  std::string out;
  for (size_t i = 0; i < list.size() && list[i];) {
    const std::string w(&list[i]);
    out += (out.empty() ? "" : " ") + w;
    i += w.size() + 1;
  }
  return out.empty() ? "(none)" : out;
}

std::vector<char> Query(HANDLE s, const std::string& name, DWORD flag) {
  DWORD needed = 0;
  ExcGetCommandValue(s, name.c_str(), flag, 0, nullptr, &needed);
  std::vector<char> buf(needed + 1, 0);
  if (ExcGetCommandValue(s, name.c_str(), flag, needed, buf.data(), &needed) != 0) buf.assign(1, 0);
  return buf;
}

std::string NameOf(const std::string& line) {
  std::istringstream in(line);
  std::string at, set, name;
  in >> at >> set >> name;
  return name.substr(0, name.find('='));
}

std::string Fetch(HANDLE s, int (*get)(HANDLE, DWORD, char*, DWORD*)) {
  DWORD needed = 0;
  get(s, 0, nullptr, &needed);
  std::vector<char> buf(needed + 1, 0);
  if (needed == 0 || get(s, needed, buf.data(), &needed) != 0) return "";
  return std::string(buf.data());
}

// The value a "@PJL SET NAME = VALUE" line gives.
std::string ValueOf(const std::string& line) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return "";
  size_t from = line.find_first_not_of(' ', eq + 1), to = line.find_last_not_of(" \r\n");
  return from == std::string::npos || to < from ? "" : line.substr(from, to - from + 1);
}

// The first line of a base that the library's line reader refuses (without
// its line end), or empty when it reads them all.
std::string UnreadLine(const std::string& base) {
  char name[kExcTokenSize], value[kExcTokenSize];
  for (size_t at = 0; at < base.size();) {
    const int used = ExcParseSetLine(base.c_str() + at, name, value);
    if (used == 0) return "";
    if (used < 0) {
      const size_t end = base.find_first_of("\r\n", at);
      return base.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    at += static_cast<size_t>(used);
  }
  return "";
}

// Whether the library took a base or a line, and why not. A base is taken
// unless the answer is negative. A line answered 0 was taken without a
// change list only when it names a job command the base set; 1 comes with a
// change list, which refuses the line when it sets its variable back.
std::string Verdict(HANDLE s, int rc, const std::string& line, const std::string& change, bool base,
                    const std::string& baseText) {
  if (base) {
    if (rc >= 0) return "accepted";
    if (rc == -2) return "refused: the base lacks a line the printer requires, or sets nothing";
    const std::string bad = UnreadLine(baseText);
    return bad.empty() ? "refused: the library could not take the base (" + ErrorText(GetLastError()) + ")"
                       : "refused: not a line \"@PJL SET NAME = VALUE\" the library takes: " + bad;
  }
  const std::string name = NameOf(line);
  if (rc < 0) {
    const DWORD error = GetLastError();
    return error ? "refused: the library could not apply the line (" + ErrorText(error) + ")"
                 : "refused: not a line \"@PJL SET NAME = VALUE\" the library takes";
  }
  if (rc == 1) {
    std::istringstream in(change);
    for (std::string c; std::getline(in, c);)
      if (NameOf(c) == name && ValueOf(c) != ValueOf(line))
        return "refused: the printer's settings set " + name + " back to " + ValueOf(c);
    return "accepted";
  }
  ExcSession* session = ExcLookupSession(s);
  const PjlVariable* job = session ? ExcFindVariable(session, name.c_str(), kPjlJobCommand) : nullptr;
  if (job && ExcIsVariableUpdatable(session, job)) return "accepted";
  if (job) return "refused: the command base does not set " + name + " (or what it depends on)";
  if (session && ExcFindVariable(session, name.c_str(), kPjlJobCommand | kPjlPrinterOption))
    return "refused: " + name + " is a printer option, which a line does not change";
  return "refused: the printer has no variable " + name;
}

// The library's answer to a base or a line, its change list and the words of
// the variables it touched; whether it was taken.
bool Report(HANDLE s, int rc, const std::string& line, bool base) {
  const std::string change = rc == 1 ? Fetch(s, ExcGetCommandChange) : "";
  const std::string verdict = Verdict(s, rc, line, change, base, base ? line : std::string());
  std::printf("  result %d: %s\n", rc, verdict.c_str());
  std::set<std::string> names;
  if (!base && !NameOf(line).empty()) names.insert(NameOf(line));
  if (!change.empty()) {
    std::puts("  change list:");
    PrintBlock(change);
    std::istringstream in(change);
    for (std::string c; std::getline(in, c);)
      if (!NameOf(c).empty()) names.insert(NameOf(c));
  } else {
    std::puts("  change list: (empty)");
  }
  for (const std::string& n : names) {
    std::printf("  %-16s words: %s\n", n.c_str(), Words(Query(s, n, 0)).c_str());
    std::printf("  %-16s without side effects: %s\n", "", Words(Query(s, n, 1)).c_str());
  }
  return verdict == "accepted";
}

}  // namespace

int RunExclusive(const Options& opt) {
  Arguments a;
  if (!ParseArguments("exclusive", opt.args, {{"--base"}, {}, 1, SIZE_MAX, "NAME [--base FILE] LINE..."}, &a))
    return kBadArguments;
  const std::vector<std::string>& args = a.words;
  const std::vector<std::string> lines(args.begin() + 1, args.end());
  std::string base;
  if (a.Has("--base")) {
    if (!ReadInputFile("exclusive", a.Flag("--base", ""), kLargestTextFile, &base)) return kBadArguments;
    if (base.find('\0') != std::string::npos)
      return BadArgument("exclusive: " + a.Flag("--base", "") + " holds a zero byte: no command base");
  }
  if (!kelp::sandbox::SetRoot(opt.sandbox)) {
    std::fprintf(stderr, "kelphost: cannot use %s as the sandbox\n", opt.sandbox.c_str());
    return 1;
  }
  CtxCacheInit();
  SysInitLocks();
  ExcInstallLibraryForms();
  // The constraint interface takes the name in the machine's ANSI code page.
  std::string ansi;
  if (!AnsiName(args[0], &ansi))
    return Failure("exclusive: the printer name \"" + args[0] +
                   "\" has a character that the machine's code page " + std::to_string(GetACP()) +
                   " lacks (the constraint interface takes 8-bit names)");
  if (!a.Has("--base")) base = DefaultBase(DefaultPaper(args[0]));
  int rc = 0;
  HANDLE s = ExcGetExclusive(ansi.c_str());
  if (!s) {
    std::fprintf(stderr, "kelphost: exclusive: no constraint session for \"%s\" (%s)\n", args[0].c_str(),
                 ErrorText(GetLastError()).c_str());
    rc = 1;
  } else {
    std::puts("command base:");
    PrintBlock(base);
    DWORD changeLength = 0;
    SetLastError(0);
    const int r = ExcSetCommandBase(s, base.c_str(), &changeLength);
    int refused = Report(s, r, base, true) ? 0 : 1;
    for (const std::string& arg : lines) {
      const std::string line = AsLine(arg);
      std::printf("update: %s\n", line.substr(0, line.size() - 2).c_str());
      SetLastError(0);
      refused += Report(s, ExcUpdateCommand(s, line.c_str(), &changeLength), line, false) ? 0 : 1;
    }
    std::puts("command base now:");
    PrintBlock(Fetch(s, ExcGetCommandBase));
    ExcFreeExclusive(s);
    if (refused) {
      std::fprintf(stderr, "kelphost: exclusive: %d refused (the \"refused:\" lines above say why)\n",
                   refused);
      rc = 1;
    }
  }
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  return rc;
}

}  // namespace kelphost
