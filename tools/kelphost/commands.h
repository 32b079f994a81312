// Commands of the command-line host.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace kelphost {

struct Options {
  std::string bin_dir;             // folder of the built libraries
  std::vector<std::string> args;   // the command's own arguments
  std::string sandbox;             // folder that plays the Windows machine
  bool sandbox_is_default = true;  // not chosen on the command line
  std::string models_dir;          // the sample model family's files
  std::string locale = "en-US";    // the sandbox machine's locale
};

// UTF-16 text for the console, as UTF-8; empty for null.
std::string Narrow(const WCHAR* text);
std::string Narrow(const std::u16string& text);
// A name as the user typed it on the command line (UTF-8), as the system's
// UTF-16 text: how every command takes a printer's or a user's name. Bytes
// that are no UTF-8 become U+FFFD, as the system's conversion makes them.
std::u16string Wide(const std::string& typed);
// Whether the typed text is UTF-8 throughout.
bool IsUtf8(const std::string& typed);
// The typed name in the machine's ANSI code page, as a program of the query
// library's 8-bit interfaces passes it; false when a character of it has no
// form there.
bool AnsiName(const std::string& typed, std::string* ansi);

int RunExports(const Options& opt);
// The published functions of a deliverable ("kelpui" ...), none for another name.
const std::vector<const char*>* PublishedNames(const std::string& library);
int RunDescribe(const Options& opt);
// sandbox, install, printers, show, get-data, set-data
int RunPrinterCommand(const std::string& command, const Options& opt);
int RunSampleInstall(Options opt);
// settings NAME: the defaults a driver context of the printer starts from
int RunSettings(const Options& opt);
// exclusive NAME [--base FILE] LINE...: PJL lines applied in a constraint session
int RunExclusive(const Options& opt);
// scan [--mode M] [--area A] --out FILE: one page from the simulated scanner
int RunScan(const Options& opt);
// caps NAME [INDEX]: DeviceCapabilitiesW, every index or one
int RunCaps(const Options& opt);
// devmode NAME [--in FILE] [--out FILE]: DocumentPropertiesW's device mode
int RunDevmode(const Options& opt);
// companion preview|jobweaver on|off: the maker's companion tools registered
// on the machine, or not
int RunCompanion(const Options& opt);
// sheet NAME [--printer] [--script FILE] [--png DIR] [--out FILE]: a property
// sheet of the printer opened headless, its pages printed (and drawn), a
// script run, the options it changed, the device mode it handed back
int RunSheet(const Options& opt);
// The main job's application view of a printer: capabilities and the
// default device mode.
int RunApplicationView(const std::string& name);
int PrintDefaultDevmode(const std::string& name);
// The public fields of a device mode and whose private part it carries.
void PrintDevmodeFields(const std::vector<BYTE>& bytes);
// A device-mode file that holds what its header claims; false (with a line on
// the error stream) otherwise.
bool ReadDevmodeFile(const std::string& path, std::vector<BYTE>* bytes);
// Writes the device mode as far as its header claims (a line on the error
// stream when it cannot be written).
bool WriteDevmodeFile(const std::string& path, const std::vector<BYTE>& bytes);
// query NAME WHAT [ARGS]: a driver-query session on the printer and one of
// its questions (tools/kelphost/query_command.h)
int RunQuery(const Options& opt);
// The install road of a printer the spooler just added (its entry points ran
// the install): the default device mode, an entry point's install check, and
// what the install left behind.
int RunInstallRoad(const std::string& printerName);
// print NAME SCRIPT [--out FILE] [--devmode FILE] [--set KEY=VALUE ...]
// [--png FILE]: a page
// script printed on the printer; decode FILE: the stream's blocks and records;
// render FILE --png OUT [--page N] [--dpi D]: a page of the stream drawn
int RunPrint(const Options& opt);
int RunDecode(const Options& opt);
int RunRender(const Options& opt);
// The main job's printing: the sample document on "KELP Sample", its stream
// file, the stream's summary and page 1 drawn.
int RunSamplePrint(const Options& opt);

}  // namespace kelphost
