// Host-side control of the Win32 layer: what a test or the host tool sets
// about the machine that the sandbox folder plays. Not part of win32.h and
// never included by product code.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"

#define KELP_SANDBOX_API __attribute__((visibility("default")))

namespace kelp::sandbox {

// The folder that plays the Windows machine. Drive C: is <root>/C; the layer's
// own stores (registry hives, attributes, security records, printers, locks)
// live in <root>/.kelp. SetRoot creates the machine skeleton: C:\Windows,
// C:\Windows\system32 (with spool\drivers\x64\3), C:\Users\<user> with
// AppData\Local, AppData\LocalLow and AppData\Roaming. Child processes find the
// root in the environment variable KELP_SANDBOX_ROOT, which SetRoot sets.
KELP_SANDBOX_API bool SetRoot(const std::string& host_folder);
KELP_SANDBOX_API std::string Root();
// The host path that a Windows path names (case-insensitive lookup of every
// existing component); empty when the path cannot be mapped.
KELP_SANDBOX_API std::string HostPath(const std::u16string& windows_path);
// All facts back to their defaults; the root stays.
KELP_SANDBOX_API void ResetFacts();
// Files of the sandbox were written by other means than the layer (a test or
// harness putting a machine's files back): the layer's kept readings of its
// stores (printers, printer data, registry) are checked against the files
// again before they are given out.
KELP_SANDBOX_API void NoteFilesChangedOutside();

// Tick clock: frozen at a value a test sets, or the real one.
KELP_SANDBOX_API void SetTickCount(DWORD ms);
KELP_SANDBOX_API void AdvanceTickCount(DWORD ms);
KELP_SANDBOX_API void UseRealTickCount();
// Local time as GetLocalTime reports it: fixed, or the real one.
KELP_SANDBOX_API void SetLocalTime(const SYSTEMTIME& time);
KELP_SANDBOX_API void UseRealLocalTime();

// The ANSI code page (1252 by default); false for a code page the layer lacks.
KELP_SANDBOX_API bool SetAnsiCodePage(UINT code_page);

struct OsVersion {
  DWORD major = 10, minor = 0, build = 19045;
  DWORD platform_id = 2;  // VER_PLATFORM_WIN32_NT
  WORD sp_major = 0, sp_minor = 0;
  WORD suite_mask = 0x100;  // VER_SUITE_SINGLEUSERTS
  BYTE product_type = 1;    // VER_NT_WORKSTATION
  std::u16string csd;       // service-pack text
};
KELP_SANDBOX_API void SetOsVersion(const OsVersion& version);
// Terminal-server mode adds VER_SUITE_TERMINAL to the suite mask.
KELP_SANDBOX_API void SetTerminalServer(bool on);
// The display: 32 bits per pixel (the default) or 8, a 256-colour display
// whose colours go through a palette (GetDeviceCaps reports RC_PALETTE and
// GetNearestColor maps to the 20 static colours and the realised palette).
KELP_SANDBOX_API void SetDisplayBits(int bits);
// Visual styles: whether a theme is active (IsThemeActive; on by default),
// and the version DllGetVersion of the common controls reports (6.10 by
// default; 5.82 draws no themed page).
KELP_SANDBOX_API void SetVisualStyles(bool on);
KELP_SANDBOX_API void SetCommonControlsVersion(DWORD major, DWORD minor);
// The machine's locale (user and system alike; en-US, 0x0409, until set):
// what GetUserDefaultLCID, GetLocaleInfoW and the default languages report.
// The driver derives the default paper and unit from it, so a test or the host
// tool states it rather than taking the default.
KELP_SANDBOX_API void SetUserLocale(LCID lcid);
KELP_SANDBOX_API LCID UserLocale();
// Windows' display language, apart from the locale (a language id such as
// 0x0411 for Japanese; 0, the default, follows the locale): what
// GetUserDefaultUILanguage reports, the language resources are found in
// first and the one the system's own windows (the property sheets' buttons
// and titles) speak.
KELP_SANDBOX_API void SetUiLanguage(LANGID language);
// A locale of the layer's table by its name ("en-US", "en-GB", "de-DE" ...);
// 0 for a name the layer lacks. LocaleName gives the name of one ("" if none).
KELP_SANDBOX_API LCID LocaleByName(const std::string& name);
KELP_SANDBOX_API std::string LocaleName(LCID lcid);

// The process's own identity (its token): user name, membership in
// BUILTIN\Administrators and the user's SID ("S-1-..."; empty: one the
// sandbox derives from the name, so that two accounts of one name can be told
// apart only by giving them SIDs). Default: "KelpUser", administrator.
KELP_SANDBOX_API void SetUser(const std::u16string& name, bool administrator, const std::string& sid = "");
// The calling thread impersonates another identity (as ImpersonatePrinterClient
// would make it), or stops.
KELP_SANDBOX_API void ImpersonateOnThread(const std::u16string& name, bool administrator,
                                          const std::string& sid = "");
KELP_SANDBOX_API void StopImpersonationOnThread();
// The client that ImpersonatePrinterClient switches to (default: the process user).
KELP_SANDBOX_API void SetPrinterClient(const std::u16string& name, bool administrator,
                                       const std::string& sid = "");
// The Windows path GetModuleFileNameW(NULL) reports.
KELP_SANDBOX_API void SetProcessImagePath(const std::u16string& windows_path);

// Allocation failure: after `after` more successful allocations, the next
// `count` allocations of the global/local heap fail (count -1: all of them).
KELP_SANDBOX_API void FailAllocations(int after, int count = 1);
KELP_SANDBOX_API void StopFailingAllocations();
// Blocks of the global/local heap that are allocated and not yet freed.
KELP_SANDBOX_API size_t LiveGlobalBlocks();
// GlobalFree/LocalFree calls that named no live block (a block freed twice
// shows here), since the process started.
KELP_SANDBOX_API size_t UnknownGlobalFrees();

// Call failure: the named Win32 function (for example "GetPrinterDataW") fails
// with `error` after `after` more successful calls, `count` times (-1: always).
KELP_SANDBOX_API void FailCall(const std::string& function, DWORD error, int after = 0, int count = -1);
// Clears the failures and the hooks below.
KELP_SANDBOX_API void ClearCallFailures();
// Runs `hook` on the calling thread just before each call of the named Win32
// function of the layer (one that can be told to fail) until it answers true,
// as another program acting between two calls would. A null hook removes it.
KELP_SANDBOX_API void BeforeCall(const std::string& function, std::function<bool()> hook);

// The lines written with OutputDebugString (the most recent 256), and their
// removal. ResetFacts removes them too.
KELP_SANDBOX_API std::vector<std::u16string> DebugOutput();
KELP_SANDBOX_API void ClearDebugOutput();

// Blocks of the global/local heap as they are freed: `watch` sees each
// block's bytes just before GlobalFree releases them (null stops watching).
// It runs under the heap's lock: it must not use the global/local heap.
KELP_SANDBOX_API void WatchFreedBlocks(std::function<void(const void* data, size_t size)> watch);

// Security recorded by SetFileSecurityW / SetNamedSecurityInfoW / CreateDirectoryW
// for a path, and by CreateMutexW for a named object, as text:
// "O:<sid>G:<sid>D:(A;<flags hex>;<mask hex>;<sid>)..." with SIDs in S-1-... form;
// empty when nothing was recorded.
KELP_SANDBOX_API std::string RecordedSecurity(const std::u16string& windows_path);
KELP_SANDBOX_API std::string RecordedObjectSecurity(const std::u16string& object_name);

// In-process modules: LoadLibraryW of a path whose file name (or, when the
// registered name is a full path, whose whole path) matches gives this table
// of exports. DllMain is called when the table has it.
using ProcTable = std::map<std::string, void*>;
KELP_SANDBOX_API void RegisterModule(const std::u16string& name, const ProcTable& procs);
KELP_SANDBOX_API void UnregisterModule(const std::u16string& name);

// ---- the print spooler

// The folder of the installed drivers' files: C:\Windows\system32\spool\drivers\x64\3.
KELP_SANDBOX_API std::u16string DriverDirectory();

// A printer driver; its files are named relative to the driver directory
// (the files themselves are copied there by the caller).
struct DriverSetup {
  std::u16string name;
  std::u16string driver_file = u"kelpgr.dll";  // the rendering library
  std::u16string config_file = u"kelpui.dll";  // the user-interface library
  std::u16string data_file;                    // the model description
  std::u16string help_file;
  std::vector<std::u16string> dependent_files;
  std::u16string monitor;
  std::u16string default_datatype = u"RAW";
  DWORD version = 3;
};
KELP_SANDBOX_API bool InstallDriver(const DriverSetup& driver);

// A value of a printer's data, under the key "PrinterDriverData" unless named.
struct PrinterDataSetup {
  std::u16string name;
  DWORD type = 3;  // REG_BINARY
  std::string bytes;
  std::u16string key = u"PrinterDriverData";
};

// A printer. With a server name ("\\SERVER") it is a connection to that
// server's printer, named "\\SERVER\<name>". Installing a printer of a name
// that exists replaces it, its printer data and jobs included.
struct PrinterSetup {
  std::u16string name;
  std::u16string server;
  std::u16string driver;
  std::u16string port = u"LPT1:";
  std::u16string share, comment, location;
  DWORD attributes = 0x40;             // PRINTER_ATTRIBUTE_LOCAL (a connection gets _NETWORK)
  std::string devmode;                 // the default device mode, as bytes
  std::vector<PrinterDataSetup> data;  // its printer data
};
KELP_SANDBOX_API bool InstallPrinter(const PrinterSetup& printer);
// Every value of a printer's data, under every key (none for a printer that
// is missing).
KELP_SANDBOX_API std::vector<PrinterDataSetup> PrinterData(const std::u16string& name);
KELP_SANDBOX_API bool RemovePrinter(const std::u16string& name);
KELP_SANDBOX_API std::vector<std::u16string> Printers();
// The spooler's conversion of a device mode by a printer's driver: the
// DrvConvertDevMode call of its user-interface library, as the spooler makes
// it for a new printer's default device mode (CDM_DRIVER_DEFAULT; AddPrinterW
// runs it) and for a device mode of another driver version reaching the
// printer (CDM_CONVERT). The driver's answer and last error; FALSE with
// ERROR_PROC_NOT_FOUND when the library lacks the entry point.
KELP_SANDBOX_API BOOL ConvertDevMode(const std::u16string& printer, const DEVMODEW* in, DEVMODEW* out,
                                     LONG* size, DWORD mode);
// A job in a printer's queue; its id for GetJobW (0 when the printer is missing).
KELP_SANDBOX_API DWORD AddPrintJob(const std::u16string& printer, const std::u16string& document,
                                   const std::u16string& user, DWORD pages);

}  // namespace kelp::sandbox
