// The host's printers: create a sandbox machine, install a printer with the
// built driver and the sample model's files, list printers, show one, and
// read and write its printer data and rename it through the spooler calls.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"
#include "tools/kelphost/sandbox_files.h"

namespace kelphost {
namespace {

namespace fs = std::filesystem;

const std::initializer_list<const char*> kModelModules = {KELP_MODEL_MODULES};

// A field of the spooler's records for the console; "(none)" for null.
std::string OrNone(LPCWSTR w) { return w ? Narrow(w) : std::string("(none)"); }

bool OpenSandbox(const Options& opt) {
  if (!kelp::sandbox::SetRoot(opt.sandbox)) {
    std::fprintf(stderr, "kelphost: cannot use %s as the sandbox\n", opt.sandbox.c_str());
    return false;
  }
  return true;
}

HANDLE Open(const std::string& name, ACCESS_MASK access) {
  std::u16string n = Wide(name);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE h = nullptr;
  if (!OpenPrinterW(n.data(), &h, &defaults)) {
    std::fprintf(stderr, "kelphost: cannot open printer \"%s\" (%s)\n", name.c_str(),
                 ErrorText(GetLastError()).c_str());
    return nullptr;
  }
  return h;
}

template <class F>
std::vector<BYTE> Query(F call) {
  DWORD needed = 0;
  call(nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  if (!needed || !call(buf.data(), needed, &needed)) buf.clear();
  return buf;
}

const char kDriverName[] = "KELP Sample Driver";
const char kPrinterName[] = "KELP Sample";
const char kServerName[] = "\\\\PRINTSRV";

// Copies the built driver libraries under their Windows names and every file
// of the model folder into the driver directory; the description file is the
// driver's data file, the rest are its dependent files.
bool InstallDriverFiles(const Options& opt, const std::string& driver_name) {
  fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const char* lib : {"kelpui", "kelpgr"}) {
    fs::path from = fs::path(opt.bin_dir) / (std::string(lib) + ".so");
    if (!PutSandboxFile(from, dir / (std::string(lib) + ".dll"), ec)) {
      std::fprintf(stderr, "kelphost: cannot copy %s (%s)\n", from.c_str(), ec.message().c_str());
      return false;
    }
  }
  // The model family's outside modules built from source (the user-interface
  // resource libraries) go beside the driver under their Windows names.
  std::vector<std::u16string> built;
  for (const char* lib : kModelModules) {
    fs::path from = fs::path(opt.bin_dir) / (std::string(lib) + ".so");
    if (!PutSandboxFile(from, dir / (std::string(lib) + ".DLL"), ec)) {
      std::fprintf(stderr, "kelphost: cannot copy %s (%s)\n", from.c_str(), ec.message().c_str());
      return false;
    }
    built.push_back(Wide(lib) + u".DLL");
  }
  // The printing system's common property-sheet service, whose stand-in the
  // sandbox keeps in its system folder.
  fs::path service = fs::path(opt.bin_dir) / ".." / "standins" / "compstui.so";
  if (fs::exists(service, ec))
    PutSandboxFile(service, kelp::sandbox::HostPath(u"C:\\Windows\\system32") + "/compstui.dll", ec);
  // The model's spool output library: the stand-in of the maker's module.
  fs::path spool = fs::path(opt.bin_dir) / ".." / "standins" / "KC52T205.so";
  if (PutSandboxFile(spool, dir / "KC52T205.DLL", ec)) built.push_back(u"KC52T205.DLL");
  // The job-control library, which keeps the job texts a sheet writes (user
  // id, passwords ...) in the memory of the process until the job is printed.
  // It stays loaded once loaded: a new copy takes the name of the old one
  // rather than writing over the file the process has mapped.
  fs::path jobStore = fs::path(opt.bin_dir) / ".." / "standins" / "job_store" / "ORXJC64.so";
  if (PutSandboxFile(jobStore, dir / "ORXJC64.DLL", ec)) built.push_back(u"ORXJC64.DLL");
  std::u16string name = Wide(driver_name), data;
  std::u16string dependent;  // a list of names, each ended by a zero
  std::vector<fs::path> models;
  for (const auto& e : fs::directory_iterator(opt.models_dir, ec))
    if (e.is_regular_file()) models.push_back(e.path());
  std::sort(models.begin(), models.end());
  for (const auto& m : models) {
    PutSandboxFile(m, dir / m.filename(), ec);
    std::string ext = m.extension().string();
    for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".KDS")
      data = Wide(m.filename().string());
    else
      dependent += Wide(m.filename().string()) + u'\0';
  }
  // Added as a driver installer adds it; a driver of that name already there
  // is replaced, and the spooler upgrades each of its printers.
  std::u16string driverFile = u"kelpgr.dll", configFile = u"kelpui.dll", raw = u"RAW";
  for (const std::u16string& b : built) dependent += b + u'\0';
  dependent += u'\0';
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pDriverPath = driverFile.data();
  info.pDataFile = data.data();
  info.pConfigFile = configFile.data();
  info.pDependentFiles = dependent.size() > 1 ? dependent.data() : nullptr;
  info.pDefaultDataType = raw.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) {
    std::fprintf(stderr, "kelphost: cannot add driver \"%s\" (%s)\n", driver_name.c_str(),
                 ErrorText(GetLastError()).c_str());
    return false;
  }
  return true;
}

// The family INI of the sample (models/KELP.ini) as an administrator puts it
// into the system directory, its section named after the printer.
bool PlaceFamilyIni(const Options& opt, const std::string& name) {
  std::FILE* in = std::fopen((fs::path(opt.models_dir) / "KELP.ini").c_str(), "rb");
  if (!in) return false;
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  // The family INI is text of the machine's code page, as its section names.
  std::string section;
  if (!AnsiName(name, &section)) return false;
  const std::string sample = "[KELP Sample]";
  if (auto at = text.find(sample); at != std::string::npos)
    text.replace(at, sample.size(), "[" + section + "]");
  fs::path target = fs::path(kelp::sandbox::HostPath(u"C:\\Windows\\system32")) / "KELP.ini";
  std::FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) return false;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return true;
}

// A local printer is added through the spooler, which asks the driver for its
// default device mode and raises its initialise event; with `plain` it is
// added with a plain device mode of its own (no driver part, no field named),
// as a program that knows no driver adds one, and the spooler keeps that. A
// connection to a printer of a print server (the sandbox plays the server
// too) raises the add-connection event.
int Install(const Options& opt, const std::string& name, const std::string& driver, const std::string& port,
            const std::string& server, bool batch = false, bool plain = false) {
  if (!InstallDriverFiles(opt, driver)) return 1;
  if (batch && !PlaceFamilyIni(opt, name)) {
    std::fprintf(stderr,
                 "kelphost: cannot place the family INI (its section names the printer in code page %u)\n",
                 GetACP());
    return 1;
  }
  if (server.empty()) {
    std::u16string n = Wide(name), d = Wide(driver), pt = Wide(port), proc = u"winprint", type = u"RAW";
    PRINTER_INFO_2W info{};
    info.pPrinterName = n.data();
    info.pDriverName = d.data();
    info.pPortName = pt.data();
    info.pPrintProcessor = proc.data();
    info.pDatatype = type.data();
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmSpecVersion = DM_SPECVERSION;
    lstrcpynW(devmode.dmDeviceName, n.c_str(), CCHDEVICENAME);
    if (plain) info.pDevMode = &devmode;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!h) {
      std::fprintf(stderr, "kelphost: cannot add printer \"%s\" (%s)\n", name.c_str(),
                   ErrorText(GetLastError()).c_str());
      return 1;
    }
    ClosePrinter(h);
  } else {
    std::u16string full = Wide(server) + u"\\" + Wide(name);
    if (!AddPrinterConnectionW(full.data())) {
      std::fprintf(stderr, "kelphost: cannot connect to \"%s\\%s\" (%s)\n", server.c_str(), name.c_str(),
                   ErrorText(GetLastError()).c_str());
      return 1;
    }
  }
  std::printf("installed %s%s%s with driver \"%s\" on %s\n", server.c_str(), server.empty() ? "" : "\\",
              name.c_str(), driver.c_str(), port.c_str());
  return RunInstallRoad(server.empty() ? name : server + "\\" + name);
}

int Show(const std::string& name) {
  HANDLE h = Open(name, PRINTER_ACCESS_USE);
  if (!h) return 1;
  auto info = Query([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(h, 2, b, n, need); });
  auto driver =
      Query([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverW(h, nullptr, 3, b, n, need); });
  if (info.empty() || driver.empty()) {
    std::fprintf(stderr, "kelphost: cannot read printer \"%s\" (%s)\n", name.c_str(),
                 ErrorText(GetLastError()).c_str());
    ClosePrinter(h);
    return 1;
  }
  const auto* i2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(driver.data());
  std::printf("printer %s\n  server:      %s\n  driver:      %s\n  port:        %s\n  attributes:  0x%x\n",
              OrNone(i2->pPrinterName).c_str(), OrNone(i2->pServerName).c_str(),
              OrNone(i2->pDriverName).c_str(), OrNone(i2->pPortName).c_str(), i2->Attributes);
  std::printf("  driver file: %s\n  ui file:     %s\n  data file:   %s\n", OrNone(d3->pDriverPath).c_str(),
              OrNone(d3->pConfigFile).c_str(), OrNone(d3->pDataFile).c_str());
  for (LPCWSTR f = d3->pDependentFiles; f && *f; f += lstrlenW(f) + 1)
    std::printf("  depends on:  %s\n", OrNone(f).c_str());
  ClosePrinter(h);
  return 0;
}

int List() {
  auto names = kelp::sandbox::Printers();
  for (const auto& n : names) {
    HANDLE h = Open(Narrow(n), PRINTER_ACCESS_USE);
    if (!h) continue;
    auto info = Query([&](LPBYTE b, DWORD s, LPDWORD need) { return GetPrinterW(h, 2, b, s, need); });
    if (!info.empty()) {
      const auto* i2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
      std::printf("%-32s %-24s %s%s\n", OrNone(i2->pPrinterName).c_str(), OrNone(i2->pDriverName).c_str(),
                  OrNone(i2->pPortName).c_str(), i2->pServerName ? "  (connection)" : "");
    }
    ClosePrinter(h);
  }
  if (names.empty()) std::puts("no printers");
  return 0;
}

int GetData(const std::string& printer, const std::string& value) {
  HANDLE h = Open(printer, PRINTER_ACCESS_USE);
  if (!h) return 1;
  std::u16string v = Wide(value);
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataW(h, v.data(), &type, nullptr, 0, &needed);
  std::vector<BYTE> data(needed);
  if (rc == ERROR_MORE_DATA) rc = GetPrinterDataW(h, v.data(), &type, data.data(), needed, &needed);
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "kelphost: %s: no value \"%s\" (%s)\n", printer.c_str(), value.c_str(),
                 ErrorText(rc).c_str());
    return 1;
  }
  if (type == REG_SZ) {
    std::u16string s(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    std::printf("REG_SZ %s\n", Narrow(s).c_str());
  } else if (type == REG_DWORD && data.size() == 4) {
    DWORD d;
    std::memcpy(&d, data.data(), 4);
    std::printf("REG_DWORD %u\n", d);
  } else {
    std::printf("REG_BINARY");
    for (BYTE b : data) std::printf(" %02x", b);
    std::printf("\n");
  }
  return 0;
}

// The bytes and type of a value as set-data states them; false (after one
// line on the error stream) when the data does not fit its type.
bool ValueOf(const std::string& type, const std::string& text, DWORD* t, std::vector<BYTE>* data) {
  if (type == "sz") {
    std::u16string w = Wide(text);
    data->assign(reinterpret_cast<const BYTE*>(w.c_str()),
                 reinterpret_cast<const BYTE*>(w.c_str() + w.size() + 1));
    *t = REG_SZ;
    return true;
  }
  if (type == "dword") {
    uint64_t d = 0;
    if (!ParseUnsigned(text, 0xFFFFFFFFu, &d))
      return BadArgument("set-data: \"" + text + "\" is no 32-bit number (decimal, or hexadecimal after 0x)"),
             false;
    const DWORD v = static_cast<DWORD>(d);
    data->assign(reinterpret_cast<const BYTE*>(&v), reinterpret_cast<const BYTE*>(&v) + 4);
    *t = REG_DWORD;
    return true;
  }
  if (type == "binary") {
    if (!ParseHexBytes(text, data))
      return BadArgument("set-data: \"" + text + "\" is no run of bytes as pairs of hexadecimal digits"),
             false;
    *t = REG_BINARY;
    return true;
  }
  return BadArgument("set-data: the type must be sz, dword or binary, not \"" + type + "\""), false;
}

int SetData(const std::string& printer, const std::string& value, DWORD t, std::vector<BYTE> data) {
  HANDLE h = Open(printer, PRINTER_ALL_ACCESS);
  if (!h) return 1;
  std::u16string v = Wide(value);
  DWORD rc = SetPrinterDataW(h, v.data(), t, data.data(), static_cast<DWORD>(data.size()));
  ClosePrinter(h);
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "kelphost: cannot write \"%s\" (%s)\n", value.c_str(), ErrorText(rc).c_str());
    return 1;
  }
  return 0;
}

// Renames a printer as a user does in the printer's properties: the spooler's
// SetPrinterW at level 2 with the new name. The driver is not told; it finds
// the new name at its next call (whatever makes a context of the printer
// carries the printer's own presets, quality entries and settings files to
// it).
int Rename(const std::string& printer, const std::string& newName) {
  HANDLE h = Open(printer, PRINTER_ALL_ACCESS);
  if (!h) return 1;
  auto info = Query([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(h, 2, b, n, need); });
  BOOL ok = FALSE;
  if (!info.empty()) {
    auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    std::u16string name = Wide(newName);
    i2->pPrinterName = name.data();
    ok = SetPrinterW(h, 2, info.data(), 0);
  }
  const DWORD error = GetLastError();
  ClosePrinter(h);
  if (!ok) {
    std::fprintf(stderr, "kelphost: cannot rename \"%s\" to \"%s\" (%s)\n", printer.c_str(), newName.c_str(),
                 ErrorText(error).c_str());
    return 1;
  }
  std::printf("renamed \"%s\" to \"%s\"\n", printer.c_str(), newName.c_str());
  return 0;
}

// Deletes a local printer through the spooler (DeletePrinter), which raises
// the printer's delete event first, as a user deletes it in the printers
// folder; a connection is removed with its own call and is refused here.
int Delete(const std::string& printer) {
  HANDLE h = Open(printer, PRINTER_ALL_ACCESS);
  if (!h) return 1;
  const BOOL ok = DeletePrinter(h);
  const DWORD error = GetLastError();
  ClosePrinter(h);
  if (!ok) {
    std::fprintf(stderr, "kelphost: cannot delete \"%s\" (%s)\n", printer.c_str(), ErrorText(error).c_str());
    return 1;
  }
  std::printf("deleted \"%s\"\n", printer.c_str());
  return 0;
}

}  // namespace

int RunPrinterCommand(const std::string& command, const Options& opt) {
  ArgumentRules rules;
  if (command == "install")
    rules = {{"--driver", "--port", "--server"},
             {"--batch", "--plain-devmode"},
             1,
             1,
             "NAME [--driver NAME] [--port PORT] [--server \\\\SERVER] [--batch] [--plain-devmode]"};
  else if (command == "show")
    rules = {{}, {}, 1, 1, "NAME"};
  else if (command == "get-data")
    rules = {{}, {}, 2, 2, "NAME VALUE"};
  else if (command == "set-data")
    rules = {{}, {}, 4, 4, "NAME VALUE sz|dword|binary DATA"};
  else if (command == "rename")
    rules = {{}, {}, 2, 2, "NAME NEWNAME"};
  else if (command == "delete")
    rules = {{}, {}, 1, 1, "NAME"};
  Arguments a;
  if (!ParseArguments(command, opt.args, rules, &a)) return kBadArguments;
  const std::vector<std::string>& pos = a.words;
  DWORD type = 0;
  std::vector<BYTE> data;
  if (command == "set-data" && !ValueOf(pos[2], pos[3], &type, &data)) return kBadArguments;
  const std::string server = a.Flag("--server", "");
  if (!server.empty() && (server.size() < 3 || server.compare(0, 2, "\\\\") != 0))
    return BadArgument("install: --server takes a server name as \\\\SERVER, not \"" + server + "\"");
  if (!server.empty() && a.Has("--plain-devmode"))
    return BadArgument("install: --plain-devmode is for a local printer (a connection takes the server's)");
  // A name a printer is given is taken as UTF-8 text, as every command reads it.
  if (command == "install" || command == "rename")
    for (const std::string& name : {pos.front(), pos.back()})
      if (!IsUtf8(name))
        return BadArgument(command + ": \"" + name + "\" is not UTF-8 text, which a name is read as");

  if (!OpenSandbox(opt)) return 1;
  if (command == "sandbox") {
    std::printf("sandbox %s\n", kelp::sandbox::Root().c_str());
    return 0;
  }
  if (command == "install")
    return Install(opt, pos[0], a.Flag("--driver", kDriverName), a.Flag("--port", "LPT1:"), server,
                   a.Has("--batch"), a.Has("--plain-devmode"));
  if (command == "printers") return List();
  if (command == "show") return Show(pos[0]);
  if (command == "get-data") return GetData(pos[0], pos[1]);
  if (command == "rename") return Rename(pos[0], pos[1]);
  if (command == "delete") return Delete(pos[0]);
  return SetData(pos[0], pos[1], type, std::move(data));
}

// The main job: the sample printer and a connection to it on a print server,
// shown as the spooler reports them. The build's own sandbox is made anew
// each time; a sandbox folder named with --sandbox is the user's and is kept:
// what it lacks of the two is installed, what it has is used as it is.
int RunSampleInstall(Options opt) {
  std::error_code ec;
  if (opt.sandbox_is_default) fs::remove_all(opt.sandbox, ec);
  if (!OpenSandbox(opt)) return 1;
  std::printf("sandbox %s (%s)\n", kelp::sandbox::Root().c_str(),
              opt.sandbox_is_default ? "the build's own, made anew for the main job"
                                     : "kept as it is: what the main job needs is added where it is missing");
  std::printf("machine locale %s (--locale): the driver's default paper follows it\n", opt.locale.c_str());
  const std::u16string local = Wide(kPrinterName),
                       connection = Wide(std::string(kServerName) + "\\" + kPrinterName);
  const std::vector<std::u16string> there = kelp::sandbox::Printers();
  auto has = [&](const std::u16string& name) {
    for (const std::u16string& n : there)
      if (lstrcmpiW(reinterpret_cast<LPCWSTR>(n.c_str()), reinterpret_cast<LPCWSTR>(name.c_str())) == 0)
        return true;
    return false;
  };
  for (const bool server : {false, true}) {
    const std::string shown = server ? std::string(kServerName) + "\\" + kPrinterName : kPrinterName;
    if (has(server ? connection : local)) {
      std::printf("\"%s\" is already installed: used as it is\n", shown.c_str());
    } else if (Install(opt, kPrinterName, kDriverName, "IP_192.168.0.20", server ? kServerName : "") != 0) {
      return 1;
    }
  }
  std::puts("");
  List();
  std::puts("");
  return Show(kPrinterName);
}

}  // namespace kelphost
