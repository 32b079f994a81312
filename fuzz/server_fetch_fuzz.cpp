// The fetch side of the print-server synchronisation, on a terminal server
// whose printer of the sample model takes its settings from a print server:
// the stand-in of the server-connection module answers from the server's
// folder, and byte 0 of the input says which of its files the rest is:
//   0 the module's answers (the server type and printer name, the entry
//     points that fail and how, the server printer's data values);
//   1 the server's copy of the model INI, whose preset, quality, stamp and
//     custom-size entries name the files the fetch copies;
//   2 the server's client-state INI;
//   3 the server printer's device mode.
// Each input fetches the printer's settings as the install's server module
// does (bit 2 of byte 0: in the basic flow of the builds whose module has
// twelve entry points, else the extended one), asks the server type and
// fetches the server's device mode. The context is put back after each
// input, with the sandbox's files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/install/server_state.h"
#include "common/names/driver_files.h"
#include "common/paths/data_folder.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "fuzz/observe.h"
#include "fuzz/sample_context.h"
#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "ui64/exports.h"
#include "ui64/serversync/server_sync.h"

namespace {

using kelpfuzz::ObserveValue;

constexpr char16_t kServerIni[] = u"C:\\PrintServer\\server.ini";
constexpr char16_t kServerDevmode[] = u"C:\\PrintServer\\devmode.bin";
constexpr char16_t kServerData[] = u"C:\\PrintServer\\root\\_kelp";
constexpr char16_t kModule[] = u"C:\\Windows\\system32\\QMBIDISS.dll";

int WINAPI TerminalServerAnswer() { return 1; }

void Put(const std::u16string& path, const std::string& text) {
  kelpfuzz::PutFile(path, text.data(), text.size());
}

// A terminal server whose machine has the server synchronisation switched
// on and the server-connection module's stand-in in its system folder,
// loaded once for the run (see device_answers); the print server a folder
// with a printer "Office Printer" that holds one preset.
void Prepare() {
  kelp::sandbox::RegisterModule(u"KC10T520.dll", {{"_IsTSE_WMICOM_KELP_Printer_Driver",
                                                   reinterpret_cast<void*>(TerminalServerAnswer)}});
  kelp::sandbox::SetTerminalServer(true);
  SysResetCachedOsFacts();
  HKEY key = nullptr;
  const DWORD one = 1;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ORLIX\\Solvane Printer Driver", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS ||
      RegSetValueExW(key, u"QMBIDI_FLG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) !=
          ERROR_SUCCESS)
    kelpfuzz::SetupFailed("the server synchronisation was not switched on");
  RegCloseKey(key);
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path module = kelp::sandbox::HostPath(kModule);
  fs::create_directories(module.parent_path(), ec);
  fs::copy_file(fs::path(kelptest::BinaryDir()) / "standins" / "QMBIDISS.so", module,
                fs::copy_options::overwrite_existing, ec);
  if (ec || !LoadLibraryW(kModule))
    kelpfuzz::SetupFailed("the server-connection module's stand-in did not load");
  Put(kServerIni, "[Server]\r\nType=18\r\nName=Office Printer\r\n");
  Put(std::u16string(kServerData) + u"\\KC10T731.ini", "[Office Printer]\r\nBidiFlag=1\r\nBidiFunc=3\r\n");
  Put(std::u16string(kServerData) + u"\\P1.ksd", "[Office Printer]\r\n");
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
}

struct Machine {
  std::u16string serverModelIni;
  kelpfuzz::SampleContext sample{"kelp-server-fetch-fuzz", &Prepare, [this](DriverContext* c) { Warm(c); }};

  // The printer's data folder, into which the fetch copies; the server's copy
  // of the model INI (the file of the same name), listing the preset the
  // server holds.
  void Warm(DriverContext* c) {
    if (!CtxCreateDataFolder(c)) kelpfuzz::SetupFailed("no data folder of the printer");
    const std::u16string modelIni = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(c));
    serverModelIni = std::u16string(kServerData) + modelIni.substr(modelIni.rfind(u'\\'));
    Put(serverModelIni,
        "[Office Printer]\r\nCount=1\r\nPresetList0=%SystemDrive%\\_kelp\\P1.ksd\r\nPresetList0Name=Draft\r\n"
        "QualityCount=0\r\n");
    if (SyncServerState(c) != 2)
      kelpfuzz::SetupFailed("the printer does not take its settings from a server");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Machine m;
  if (size < 1) return 0;
  const uint8_t choice = data[0] % 4;
  const bool basic = (data[0] >> 2) & 1;
  ++data, --size;
  const std::u16string files[] = {kServerIni, m.serverModelIni,
                                  std::u16string(kServerData) + u"\\KC10T731.ini", kServerDevmode};
  kelpfuzz::PutFile(files[choice], data, size);
  DriverContext* ctx = m.sample.ctx();
  ObserveValue(basic ? SyncFetchServerSettings(ctx) : SyncFetchServerSettingsEx(ctx));
  ObserveValue(SyncServerState(ctx));
  BYTE type = 0;
  ObserveValue(SyncQueryServerType(m.sample.printer(), CtxGetPrinterName(ctx), &type));
  ObserveValue(type);
  DWORD bytes = 0, serverType = 0;
  if (BYTE* devmode = SyncFetchServerDevmode(ctx, &bytes, &serverType)) {
    kelpfuzz::Observe(devmode, bytes);
    SysFree(devmode);
  }
  ObserveValue(bytes);
  ObserveValue(serverType);
  m.sample.Reset();
  return 0;
}
