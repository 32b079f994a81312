// kelphost: plays the printing system for the driver libraries on a sandbox
// folder that stands for a Windows machine.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace {
void Usage() {
  std::puts(
      "usage: kelphost [--bin DIR] COMMAND [ARGS]\n"
      "commands:\n"
      "  exports    which published functions each built library offers\n"
      "  describe   [FILE] what a model description holds (default: the sample model's)\n"
      "  sandbox    create the sandbox machine (--sandbox DIR, default: the build's sandbox)\n"
      "  install    NAME [--driver NAME] [--port PORT] [--server \\\\SERVER] [--batch]\n"
      "             install a printer through the spooler, whose events run the driver's install,\n"
      "             and show what it left (--batch: with the sample family INI)\n"
      "  printers   list the printers\n"
      "  show       NAME show a printer and its driver\n"
      "  get-data   NAME VALUE read printer data\n"
      "  set-data   NAME VALUE sz|dword|binary DATA write printer data\n"
      "  settings   NAME build a driver context for the printer and show its defaults\n"
      "  exclusive  NAME [--base FILE] LINE... apply PJL lines in a constraint session and show\n"
      "             the change list and the words of each variable it touched\n"
      "  query      NAME WHAT [--level N] [ARGS] open a driver-query session on the printer and ask:\n"
      "             devmode [--mode M] [--in FILE] [--out FILE] the refreshed device mode\n"
      "             caps  the status bitmap, every capability of the level and the all-capabilities record\n"
      "  scan       [--mode MODE] [--area AREA] --out FILE.bmp scan a page (and FILE.png)\n"
      "  caps       NAME [INDEX] what DeviceCapabilitiesW answers, every index or one (a number or DC_ "
      "name)\n"
      "  devmode    NAME [--in FILE] [--out FILE] the device mode DocumentPropertiesW gives\n"
      "  sheet      NAME [--printer] [--script FILE] [--png DIR] [--out FILE] open the document sheet\n"
      "             (or the printer sheet) headless, print its pages, run a script of user actions,\n"
      "             tell the options it changed (--png: draw each page into DIR; --out: write the\n"
      "             device mode it handed back)\n"
      "  print      NAME SCRIPT [--out FILE] [--devmode FILE] [--set KEY=VALUE ...] [--png FILE]\n"
      "             print a page script (--devmode: with a device mode a sheet wrote)\n"
      "  decode     FILE [--blocks] the blocks and records of a print stream\n"
      "  render     FILE --png OUT [--page N] [--dpi D] draw a page of a print stream\n"
      "  main       the main job (what the README's first command runs)");
}

std::string ExeDir(const char* argv0) {
  std::string p = argv0;
  auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}
}  // namespace

int main(int argc, char** argv) {
  kelphost::Options opt;
  opt.bin_dir = ExeDir(argv[0]);
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const bool valued = std::strcmp(argv[i], "--bin") == 0 || std::strcmp(argv[i], "--sandbox") == 0;
    if (valued && (i + 1 >= argc || !argv[i + 1][0]))
      return kelphost::BadArgument(std::string(argv[i]) + " needs a folder");
    if (std::strcmp(argv[i], "--bin") == 0) {
      opt.bin_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--sandbox") == 0) {
      opt.sandbox = argv[++i];
      opt.sandbox_is_default = false;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    } else {
      return kelphost::BadArgument(std::string("unknown option ") + argv[i] +
                                   " (kelphost --help lists them)");
    }
  }
  if (opt.sandbox.empty()) opt.sandbox = opt.bin_dir + "/../sandbox";
  opt.models_dir = KELP_SOURCE_DIR "/models";
  std::string command = i < argc ? argv[i++] : "main";
  for (; i < argc; ++i) opt.args.push_back(argv[i]);

  if ((command == "main" || command == "exports") && !opt.args.empty())
    return kelphost::BadArgument(command + " takes no arguments");
  if (command == "main") {
    int rc = kelphost::RunSampleInstall(opt);
    std::puts("");
    if (rc == 0) rc |= kelphost::RunApplicationView("KELP Sample");
    std::puts("");
    kelphost::Options settings = opt;
    settings.args = {"KELP Sample"};
    rc |= kelphost::RunSettings(settings);
    std::puts("");
    rc |= kelphost::RunSamplePrint(opt);
    std::puts("");
    return kelphost::RunExports(opt) | rc;
  }
  if (command == "exports") return kelphost::RunExports(opt);
  for (const char* c : {"sandbox", "install", "printers", "show", "get-data", "set-data"})
    if (command == c) return kelphost::RunPrinterCommand(command, opt);
  if (command == "describe") return kelphost::RunDescribe(opt);
  if (command == "settings") return kelphost::RunSettings(opt);
  if (command == "exclusive") return kelphost::RunExclusive(opt);
  if (command == "query") return kelphost::RunQuery(opt);
  if (command == "scan") return kelphost::RunScan(opt);
  if (command == "caps") return kelphost::RunCaps(opt);
  if (command == "devmode") return kelphost::RunDevmode(opt);
  if (command == "sheet") return kelphost::RunSheet(opt);
  if (command == "print") return kelphost::RunPrint(opt);
  if (command == "decode") return kelphost::RunDecode(opt);
  if (command == "render") return kelphost::RunRender(opt);
  return kelphost::BadArgument("unknown command " + command + " (kelphost --help lists them)");
}
