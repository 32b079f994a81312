// kelphost: plays the printing system for the driver libraries on a sandbox
// folder that stands for a Windows machine.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "platform/sandbox.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace {
// Turns the command line into one call of a kelphost command and makes that call's result the exit
// code. main() reads the leading options into an Options object, fills in the folders that were
// not given, sets the sandbox locale, and only then takes the command word and its arguments.
// Run() matches the word against the known commands and hands the same Options object on, so the
// settings must be complete before it is called. Bad usage ends with a message before any command
// starts, and an exception out of a command becomes a failure line naming that command.
void Usage() {
  std::puts(
      "usage: kelphost [--bin DIR] [--sandbox DIR] [--locale NAME] COMMAND [ARGS]\n"
      "  --bin DIR      the folder of the built libraries (default: the folder of kelphost)\n"
      "  --sandbox DIR  the folder that plays the Windows machine (default: sandbox beside the\n"
      "                 --bin folder, e.g. build/release/sandbox)\n"
      "  --locale NAME  the sandbox machine's locale (default en-US; en-GB, de-DE, fr-FR, ja-JP ...):\n"
      "                 the driver's default paper and unit follow it (Letter under en-US, A4 under en-GB)\n"
      "\n"
      "commands:\n"
      "  main       the main job of tools/run-sample: the default sandbox made anew (another\n"
      "             --sandbox folder is used as it is), the sample printer \"KELP Sample\" and a\n"
      "             connection to it, what an application sees of it, its settings, the sample\n"
      "             document printed as the printer's defaults say (vector mode, colour) into\n"
      "             ../sample.stream and ../sample-page1.png, and in raster mode into\n"
      "             ../sample-raster-page1.png (into the --sandbox folder when one is chosen),\n"
      "             and the published functions of each library\n"
      "  exports    which published functions each built library offers\n"
      "  describe   [FILE] what a model description holds (default: the sample model's), with the\n"
      "             reader's notes on what it left out\n"
      "  sandbox    create the sandbox machine and print its folder\n"
      "  install    NAME [--driver NAME] [--port PORT] [--server \\\\SERVER] [--batch] [--plain-devmode]\n"
      "             install a printer through the spooler, whose events run the driver's install,\n"
      "             and show what it left (--server: a connection; --batch: with the family INI;\n"
      "             --plain-devmode: added with a plain device mode of no driver, as the spooler\n"
      "             then keeps it)\n"
      "  printers   list the printers\n"
      "  show       NAME  show a printer and its driver\n"
      "  rename     NAME NEWNAME  rename a local printer through the spooler (SetPrinterW); the\n"
      "             driver's next context of it (a sheet, a print, its capabilities, the query\n"
      "             library) carries the printer's presets, quality entries, settings files and\n"
      "             user code to the new name\n"
      "  delete     NAME  delete a local printer through the spooler (DeletePrinter, which raises\n"
      "             the printer's delete event: the driver drops what it kept of the printer)\n"
      "  get-data   NAME VALUE  read printer data\n"
      "  set-data   NAME VALUE sz|dword|binary DATA  write printer data (dword: decimal or 0x...;\n"
      "             binary: pairs of hexadecimal digits)\n"
      "  settings   NAME  build a driver context for the printer and show its defaults\n"
      "  caps       NAME [INDEX]  what DeviceCapabilitiesW answers, every index or one (a number or\n"
      "             its DC_ name)\n"
      "  devmode    NAME [--in FILE] [--out FILE]  the device mode DocumentPropertiesW gives (--in:\n"
      "             a device-mode file merged; --out: the result written)\n"
      "  companion  preview|jobweaver on|off  register the maker's preview or job-binding tool\n"
      "             on the machine, or remove it (the driver reads them for its device modes)\n"
      "  sheet      NAME [--printer] [--user NAME] [--script FILE] [--png DIR] [--out FILE]\n"
      "             [--code-page N] [--display-language N] [--print SCRIPT --stream FILE]\n"
      "             [--item-fixture]  open the document sheet (or the printer sheet) headless,\n"
      "             as the administrator or an ordinary user, print its pages, run a script of\n"
      "             user actions, then one line\n"
      "             \"changed: SYMBOL OLD -> NEW\" per option it changed\n"
      "             (--png: draw each page into DIR/page-N.png; --out: write the device mode the\n"
      "             sheet handed back; --code-page: the machine's ANSI code page, e.g. 932\n"
      "             (a Japanese Windows: the sheets' own buttons and titles in Japanese);\n"
      "             --display-language: the printer's display language, 0 Japanese, 1 English ...,\n"
      "             as a language installer leaves it; the document sheet then starts from the\n"
      "             printer's own settings;\n"
      "             --print: then print the page script in the same process with that device\n"
      "             mode, the stream into FILE; --item-fixture: with the test module that adds the\n"
      "             control kinds no page of the sample uses to its Other page)\n"
      "  exclusive  NAME [--base FILE] LINE...  apply PJL lines in a constraint session: the change\n"
      "             list, the words of each variable, and \"accepted\" or \"refused: REASON\"\n"
      "  query      NAME WHAT [--level N] [ARGS]  open a driver-query session (level 0-16) and ask:\n"
      "             devmode [--mode M] [--in FILE] [--out FILE]  the refreshed device mode\n"
      "             caps    the status bitmap, every capability of the level and the record\n"
      "             status  every supported status item\n"
      "             status ID  one status item, word by word\n"
      "             status ID VALUE  set an item: \"accepted\" or \"refused: REASON\"\n"
      "  print      NAME SCRIPT [--out FILE] [--devmode FILE] [--set KEY=VALUE ...] [--png FILE]\n"
      "             [--user NAME]\n"
      "             print a page script (default output print.stream; --devmode: with a device mode\n"
      "             a sheet wrote; --png: page 1 drawn at 100 dpi; --user: as an ordinary user)\n"
      "  decode     FILE [--blocks]  the blocks and records of a print stream\n"
      "  render     FILE --png OUT [--page N] [--dpi D]  draw a page of a print stream (D: 1 to\n"
      "             4800, default 100; at most 40,000 pixels a side)\n"
      "  scan       [--mode MODE] [--area AREA] [--dpi D] [--vendor] --out FILE.bmp [--png FILE.png]\n"
      "             scan a page from the simulated scanner into FILE.bmp (--png: and its picture\n"
      "             into FILE.png, compressed for speed); MODE: Text, Halftone,\n"
      "             Gray, EightColour or Colour (default); AREA: A3, A4 (default), A5, Letter or\n"
      "             WIDTHxLENGTH[+LEFT+TOP] in mm; D: up to 1200 (default: the profile's);\n"
      "             --vendor: the scanner's vendor command set\n"
      "\n"
      "A bad argument gets one line on the error stream and exit code 2; a command that fails\n"
      "says why in one line and exits with 1.");
}

// Cuts the path at its last forward slash: "build/release/bin/kelphost" gives "build/release/bin".
// A bare "kelphost", as typed when the shell finds it on the search path, has no slash and gives
// ".", the current folder.
std::string ExeDir(const char* argv0) {
  std::string p = argv0;
  auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}
// Compares whole, case-sensitive names one after another, and the first match returns. The result
// goes straight back through main() as the exit code, so 0 has to mean success for each command.
int Run(const std::string& command, kelphost::Options& opt) {
  // Checked before any step runs, so a stray word after "main" is refused before a printer is
  // installed.
  if ((command == "main" || command == "exports") && !opt.args.empty())
    return kelphost::BadArgument(command + " takes no arguments");
  if (command == "main") {
    // The first step that fails gives the exit code; the steps after it
    // still run where they can.
    int rc = kelphost::RunSampleInstall(opt);
    // The install is the one step whose failure ends the sequence at once, since the steps after
    // it work on the printer it sets up.
    if (rc != 0) return rc;
    std::puts("");
    rc = kelphost::RunApplicationView("KELP Sample");
    std::puts("");
    // A copy carries the printer name for RunSettings, which leaves opt.args empty for the print
    // and export steps that still use opt.
    kelphost::Options settings = opt;
    settings.args = {"KELP Sample"};
    // The three commands run here, while the array is being filled, and not in the loop below. A
    // braced list is evaluated from left to right, so they run in the order written, and each
    // comma expression prints its blank line before its command starts. Turning this into a
    // function call's arguments would lose that order.
    const int steps[] = {kelphost::RunSettings(settings), (std::puts(""), kelphost::RunSamplePrint(opt)),
                         (std::puts(""), kelphost::RunExports(opt))};
    // Only picks the exit code. With rc 0 and steps {0, 1, 2} it returns 1; if the application
    // view already gave a nonzero rc, that one stays.
    for (int step : steps)
      if (rc == 0) rc = step;
    return rc;
  }
  if (command == "exports") return kelphost::RunExports(opt);
  // These commands share one function, which gets the name as well to tell them apart. The
  // comparison is by content, because command is a std::string.
  for (const char* c : {"sandbox", "install", "printers", "show", "get-data", "set-data", "rename", "delete"})
    if (command == c) return kelphost::RunPrinterCommand(command, opt);
  if (command == "describe") return kelphost::RunDescribe(opt);
  if (command == "settings") return kelphost::RunSettings(opt);
  if (command == "exclusive") return kelphost::RunExclusive(opt);
  if (command == "query") return kelphost::RunQuery(opt);
  if (command == "scan") return kelphost::RunScan(opt);
  if (command == "caps") return kelphost::RunCaps(opt);
  if (command == "devmode") return kelphost::RunDevmode(opt);
  if (command == "sheet") return kelphost::RunSheet(opt);
  if (command == "companion") return kelphost::RunCompanion(opt);
  if (command == "print") return kelphost::RunPrint(opt);
  if (command == "decode") return kelphost::RunDecode(opt);
  if (command == "render") return kelphost::RunRender(opt);
  // Reached only when no name above matched, so a new command has to be tested before this line.
  return kelphost::BadArgument("unknown command " + command + " (kelphost --help lists them)");
}

}  // namespace

int main(int argc, char** argv) {
  kelphost::Options opt;
  // Set before the options are read, so that --bin can replace it.
  opt.bin_dir = ExeDir(argv[0]);
  int i = 1;
  // Options of kelphost itself stand before the command: the first word without "--" ends the
  // loop. In "kelphost --locale de-DE sheet NAME --png DIR" the loop takes --locale, while --png
  // is left for the sheet command.
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    const bool locale = std::strcmp(argv[i], "--locale") == 0;
    const bool valued =
        locale || std::strcmp(argv[i], "--bin") == 0 || std::strcmp(argv[i], "--sandbox") == 0;
    // Guards each argv[++i] below: for an option in last place that would read argv[argc], a null
    // pointer, into a string. An empty value is refused too; an empty --sandbox would otherwise
    // look like one not given when the default is filled in.
    if (valued && (i + 1 >= argc || !argv[i + 1][0]))
      return kelphost::BadArgument(std::string(argv[i]) +
                                   (locale ? " needs a locale name" : " needs a folder"));
    if (std::strcmp(argv[i], "--bin") == 0) {
      opt.bin_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--sandbox") == 0) {
      opt.sandbox = argv[++i];
      // Marks the folder as the user's choice; by the usage text, "main" makes only the default
      // sandbox anew and uses a chosen one as it is.
      opt.sandbox_is_default = false;
    } else if (locale) {
      opt.locale = argv[++i];
      // An unknown name is refused here, so the lookup repeated after the loop does not fail for a
      // name given by the user.
      if (!kelp::sandbox::LocaleByName(opt.locale))
        return kelphost::BadArgument("--locale: no locale " + opt.locale + " (en-US, en-GB, de-DE ...)");
    } else if (std::strcmp(argv[i], "--help") == 0) {
      // Ends at once with success, whatever follows. Options before it have already been checked,
      // so a bad one ahead of --help is reported instead.
      Usage();
      return 0;
    } else {
      return kelphost::BadArgument(std::string("unknown option ") + argv[i] +
                                   " (kelphost --help lists them)");
    }
  }
  // Done after the loop so that the default follows --bin wherever it stood: "--bin
  // build/release/bin" gives "build/release/bin/../sandbox", which is build/release/sandbox.
  if (opt.sandbox.empty()) opt.sandbox = opt.bin_dir + "/../sandbox";
  kelp::sandbox::SetUserLocale(kelp::sandbox::LocaleByName(opt.locale));
  // The two literals are joined at compile time, so KELP_SOURCE_DIR must be a string literal. The
  // models folder is therefore fixed by the build and does not move with --bin.
  opt.models_dir = KELP_SOURCE_DIR "/models";
  // Only options, or nothing at all, were given. The help goes to standard output and the
  // complaint to the error stream, so redirecting one keeps the other visible.
  if (i >= argc) {
    Usage();
    std::fputs("kelphost: no command given (kelphost --help lists them)\n", stderr);
    return kelphost::kBadArguments;
  }
  // Steps past the command word, so args holds only what follows it: "rename A B" gives the
  // command "rename" and the args "A" and "B". The string lives outside the try block because both
  // handlers name it.
  const std::string command = argv[i++];
  for (; i < argc; ++i) opt.args.push_back(argv[i]);
  // Whatever a command meets, it ends with one line and an exit code, never
  // with an abort.
  try {
    return Run(command, opt);
  } catch (const std::exception& e) {
    return kelphost::Failure(command + ": " + e.what());
  } catch (...) {
    // Takes whatever is thrown that does not derive from std::exception; it has no what() to
    // quote, so the line carries a fixed text.
    return kelphost::Failure(command + ": an unexpected failure");
  }
}
