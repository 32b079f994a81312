// A printer's sections found by its identity as a context of it is built:
// two printers of the sample model, "Office" and "Lab", each with its own
// identity, on a machine whose model INI and client-state INI sections come
// from the input, built one after the other (each context's build first puts
// the printer's sections under its name). What must hold, whatever the files
// say:
//   - nothing of one printer is read as another's: once a context of a
//     printer is built, the model INI's section under its name carries its
//     own identity (as its own, or as that of its unfinished move), unless
//     the context was built from the defaults, reading none of the sections,
//     because another printer's under its name could not be set aside;
//   - nothing is refused that could be served: a context is refused only
//     when another printer's identity stands in the way (the section under
//     the printer's name carries another identity, or another printer's
//     unfinished move comes from it), and then with ERROR_SHARING_VIOLATION;
//   - nothing of the other printer is lost: a section that carried its
//     identity in either INI before is still somewhere after (a move's
//     identity counts in the model INI while the section has none of its
//     own, as the step reads it).
//
// Byte 0: bits 0-1 Office's name mark (0 and 3 its name; 1 "Lab": renamed
// from there before a start could record the name; 2 none), bit 2 Lab's
// context first,
// bit 3 contexts with their settings (read from the sections the step put in
// place; else contexts without settings, which run the same step for less).
// The rest is the model INI's sections (after the machine's own, without the
// two printers'), then after a zero byte the client-state INI; "$O" and "$L"
// in them stand for the two identities. The machine's files are put back
// after each input.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/description_cache.h"
#include "common/install/install_markers.h"
#include "common/names/driver_files.h"
#include "common/sys/locks.h"
#include "common/sys/path_join.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/machine_checkpoint.h"
#include "fuzz/observe.h"
#include "fuzz/sample_context.h"
#include "fuzz/sample_machine.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

using Wide = std::u16string;

constexpr char16_t kOffice[] = u"Office";
constexpr char16_t kLab[] = u"Lab";
constexpr char16_t kIdValue[] = u"KELPPrinterId";
constexpr char16_t kMarkValue[] = u"KELPPrinterName";
constexpr char kOfficeId[] = "0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F01";
constexpr char kLabId[] = "1A1A1A1A1A1A1A1A1A1A1A1A1A1A1A02";
// The settings mode of a context that holds no settings.
constexpr WORD kNoSettings = 4;

const WCHAR* W(const Wide& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }
WCHAR* W(char16_t* s) { return reinterpret_cast<WCHAR*>(s); }

bool SetText(HANDLE printer, const char16_t* name, const Wide& value) {
  return SetPrinterDataW(printer, const_cast<WCHAR*>(W(Wide(name))), REG_SZ,
                         reinterpret_cast<BYTE*>(const_cast<char16_t*>(value.c_str())),
                         static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

Wide GetText(HANDLE printer, const char16_t* name) {
  char16_t buffer[300] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<WCHAR*>(W(Wide(name))), &type, reinterpret_cast<BYTE*>(buffer),
                      sizeof buffer - sizeof(char16_t), &needed) != ERROR_SUCCESS ||
      type != REG_SZ)
    return Wide();
  return Wide(buffer);
}

// A key of an INI section ("" when none).
Wide IniValue(const Wide& file, const Wide& section, const char16_t* key) {
  char16_t value[300] = {};
  GetPrivateProfileStringW(W(section), W(Wide(key)), W(Wide()), W(value), 300, W(file));
  return Wide(value);
}

bool SameText(const Wide& a, const Wide& b) { return !a.empty() && lstrcmpiW(W(a), W(b)) == 0; }

// The names of the file's sections.
std::vector<Wide> Sections(const Wide& file) {
  std::vector<char16_t> names(1 << 16);
  const DWORD got =
      GetPrivateProfileSectionNamesW(W(names.data()), static_cast<DWORD>(names.size()), W(file));
  // A section whose name is empty ("[]") stands in the list as an empty
  // name, which looks like the list's end: the names go on to `got`.
  std::vector<Wide> out;
  for (DWORD at = 0; at < got;) {
    Wide name(names.data() + at);
    at += static_cast<DWORD>(name.size()) + 1;
    if (!name.empty()) out.push_back(std::move(name));
  }
  return out;
}

// Whether a section of the file carries the identity: as its own, or, in
// the model INI, as the identity of a move into it (which a section has only
// while the move is unfinished, before it has an identity of its own: a
// "MovingId" beside a "PrinterId" is no printer's).
bool Carries(const Wide& file, const Wide& id, bool moves) {
  if (id.empty()) return false;
  for (const Wide& s : Sections(file)) {
    const Wide own = IniValue(file, s, u"PrinterId");
    if (SameText(own, id) || (moves && own.empty() && SameText(IniValue(file, s, u"MovingId"), id)))
      return true;
  }
  return false;
}

// Whether another identity than `id` stands in the way of the printer's
// name `name` in the model INI: the section under the name carries it, or a
// section that carries it has an unfinished move from the name.
bool OtherClaims(const Wide& model, const Wide& name, const Wide& id) {
  for (const Wide& s : Sections(model)) {
    const Wide own = IniValue(model, s, u"PrinterId");
    const Wide moving = IniValue(model, s, u"MovingId");
    const bool other = (!own.empty() && !SameText(own, id)) || (!moving.empty() && !SameText(moving, id));
    if (!other) continue;
    if (SameText(s, name) || SameText(IniValue(model, s, u"CarryFrom"), name)) return true;
  }
  return false;
}

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "printer_sections: %s\n", what);
  std::abort();
}

Wide Ascii(const char* s) { return Wide(s, s + std::strlen(s)); }
std::string Narrow(const Wide& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

struct Machine {
  kelpfuzz::Sandbox box{"kelp-printer-sections-fuzz"};
  HANDLE office = nullptr, lab = nullptr;
  Wide model, client;
  std::string modelBase;  // the model INI as set up, without the two printers' sections
  kelpfuzz::MachineCheckpoint files;

  Machine() {
    kelpfuzz::InstallSamplePrinter(box, kOffice);
    kelp::sandbox::PrinterSetup p;
    p.name = kLab;
    p.driver = kelpfuzz::kSampleDriver;
    if (!kelp::sandbox::InstallPrinter(p)) kelpfuzz::SetupFailed("the second printer was not installed");
    CtxSeams() = CtxDefaultSeams();
    CtxCacheInit();
    SysInitLocks();
    // As an administrator: a start that may write the printers' data.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<WCHAR*>(W(Wide(kOffice))), &office, &all) ||
        !OpenPrinterW(const_cast<WCHAR*>(W(Wide(kLab))), &lab, &all))
      kelpfuzz::SetupFailed("the printers did not open");
    // Each printer as the driver's install leaves it: its identity and name
    // mark, the machine's data folder, its sections made by a first context.
    if (!SetText(office, kIdValue, Ascii(kOfficeId)) || !SetText(lab, kIdValue, Ascii(kLabId)) ||
        !SetText(office, kMarkValue, kOffice) || !SetText(lab, kMarkValue, kLab))
      kelpfuzz::SetupFailed("the printers' identities were not written");
    if (DriverContext* ctx = CtxCreate(office, office, 0)) {
      model = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(ctx));
      WCHAR path[MAX_PATH + 1] = {};
      SysJoinDataFolder(path, MAX_PATH + 1, kInstClientStateIni, ctx);
      client = reinterpret_cast<const char16_t*>(path);
      CtxDestroy(ctx, true);
    }
    std::error_code ec;
    for (const Wide& file : {model, client})
      if (!file.empty())
        std::filesystem::create_directories(
            std::filesystem::path(kelp::sandbox::HostPath(file)).parent_path(), ec);
    // A settings file in the data folder that the lists an input writes
    // may name ("PresetList0=sections.ksp"), with a section under each name
    // the seeds use: the step moves a printer's section in it with the rest.
    const std::string lists = "[Office]\r\nA=1\r\n[Lab]\r\nB=2\r\n[Old Office]\r\nC=3\r\n";
    kelpfuzz::PutFile(Folder(model) + u"\\sections.ksp", lists.data(), lists.size());
    for (HANDLE h : {office, lab}) {
      DriverContext* ctx = CtxCreate(h, h, 0);
      if (!ctx) kelpfuzz::SetupFailed("no context of a printer");
      CtxDestroy(ctx, true);
    }
    if (model.empty() || client.empty()) kelpfuzz::SetupFailed("no model INI or client-state INI");
    if (!SameText(IniValue(model, kOffice, u"PrinterId"), Ascii(kOfficeId)))
      kelpfuzz::SetupFailed("the first context did not settle the printer's sections");
    // The machine's own sections stay; the printers' come from the inputs.
    for (const char16_t* name : {kOffice, kLab})
      WritePrivateProfileStringW(W(Wide(name)), nullptr, nullptr, W(model));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, W(model));
    modelBase = Read(model);
    files.Take(box.root);
  }

  static Wide Folder(const Wide& windowsPath) { return windowsPath.substr(0, windowsPath.rfind(u'\\')); }
  static std::string Read(const Wide& windowsPath) {
    std::string bytes;
    if (std::FILE* f = std::fopen(kelp::sandbox::HostPath(windowsPath).c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
      std::fclose(f);
    }
    return bytes;
  }
  // A new file in the place of the old one, as the layer's writers put it:
  // the profile functions know a file by its inode, size and time, and two
  // inputs of one size written within a tick of the clock would look alike.
  static void Write(const Wide& windowsPath, const std::string& bytes) {
    const Wide fresh = windowsPath + u".new";
    kelpfuzz::PutFile(fresh, bytes.data(), bytes.size());
    std::rename(kelp::sandbox::HostPath(fresh).c_str(), kelp::sandbox::HostPath(windowsPath).c_str());
  }
};

// The input's text with the identities put in, in the file's own form
// (UTF-16 after a mark of it, the bytes as they are else). Zero bytes are
// left out: a key line that begins with one ends a section's text as the
// profile functions hand it over (an empty entry ends the list), so a move
// of such a section keeps only its lines before it.
std::string WithIds(const uint8_t* data, size_t size, const std::string& like) {
  std::string out;
  out.reserve(size + 64);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '$' && i + 1 < size && (data[i + 1] == 'O' || data[i + 1] == 'L')) {
      out += data[i + 1] == 'O' ? kOfficeId : kLabId;
      ++i;
    } else if (data[i] != 0) {
      out += static_cast<char>(data[i]);
    }
  }
  if (like.size() < 2 || static_cast<uint8_t>(like[0]) != 0xFF || static_cast<uint8_t>(like[1]) != 0xFE)
    return out;
  std::string wide;
  for (char c : out) wide += {c, '\0'};
  return wide;
}

// One printer's context built, and what must hold of it.
void Build(const Machine& m, HANDLE printer, const Wide& name, HANDLE other, bool settings) {
  const Wide id = GetText(printer, kIdValue);
  const Wide otherId = GetText(other, kIdValue);
  const bool claimed = OtherClaims(m.model, name, id);
  const bool otherInModel = Carries(m.model, otherId, true),
             otherInClient = Carries(m.client, otherId, false);
  SetLastError(0);
  DriverContext* ctx = CtxCreateEx(printer, printer, settings ? 0 : kNoSettings, 0);
  const DWORD error = GetLastError();
  kelpfuzz::ObserveValue(ctx != nullptr);
  // Built from the defaults: the name's sections are another printer's that
  // could not be set aside (a settings file its lists name cannot be
  // rewritten), and the context reads none of them.
  const bool foreign = ctx && ctx->work && ctx->work->install.sectionsCarried == kInstBuildForeign;
  if (ctx && foreign) {
    CtxDestroy(ctx, true);
  } else if (ctx) {
    CtxDestroy(ctx, true);
    const Wide now = GetText(printer, kIdValue);
    // Its own once settled, or still under the key of its move while the
    // move is unfinished (a step that could not finish is finished later).
    Wide there = IniValue(m.model, name, u"PrinterId");
    if (there.empty()) there = IniValue(m.model, name, u"MovingId");
    if (now.empty() || !SameText(there, now)) {
      std::fprintf(stderr, "printer_sections: %s has identity \"%s\", its section \"%s\"\n",
                   Narrow(name).c_str(), Narrow(now).c_str(), Narrow(there).c_str());
      Broken("a printer's context was built on a section that is not its own");
    }
  } else if (!claimed) {
    Broken("a printer's context was refused though no other printer's section stood in the way");
  } else if (error != ERROR_SHARING_VIOLATION) {
    Broken("a printer's context was refused with another error than ERROR_SHARING_VIOLATION");
  }
  if ((otherInModel && !Carries(m.model, otherId, true)) ||
      (otherInClient && !Carries(m.client, otherId, false)))
    Broken("the other printer's section was lost");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  if (size < 1) return 0;
  const uint8_t how = data[0];
  const uint8_t* text = data + 1;
  const size_t length = size - 1;
  const auto* split = static_cast<const uint8_t*>(std::memchr(text, 0, length));
  const size_t modelLength = split ? static_cast<size_t>(split - text) : length;
  Machine::Write(m.model, m.modelBase + WithIds(text, modelLength, m.modelBase));
  if (split) Machine::Write(m.client, WithIds(split + 1, length - modelLength - 1, std::string()));
  if ((how & 3) == 1) SetText(m.office, kMarkValue, kLab);
  if ((how & 3) == 2) DeletePrinterDataW(m.office, const_cast<WCHAR*>(W(Wide(kMarkValue))));
  const bool settings = (how & 8) != 0;
  if (how & 4) {
    Build(m, m.lab, kLab, m.office, settings);
    Build(m, m.office, kOffice, m.lab, settings);
  } else {
    Build(m, m.office, kOffice, m.lab, settings);
    Build(m, m.lab, kLab, m.office, settings);
  }
  m.files.Restore();
  return 0;
}
