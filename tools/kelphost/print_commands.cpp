// Printing on the host: a page script played through a printer's rendering
// library into the spool output library's stream file, and that stream
// decoded block by block and record by record, or drawn as a picture.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"
#include "tools/stream/stream_decoder.h"
#include "tools/stream/stream_render.h"

namespace kelphost {
namespace {

namespace fs = std::filesystem;

// Where the spool output library writes the streams, in the sandbox: each
// job its own, this path with its job number and process id added, so that
// prints of several processes at once on one machine never share a file.
const char16_t kStreamPath[] = u"C:\\Windows\\Temp\\kelphost.stream";
const char16_t kCallsPath[] = u"C:\\Windows\\Temp\\kelphost.calls";

// The stream file of this process's job `job`, as the spool output library
// names it.
std::u16string JobStreamPath(DWORD job) {
  std::string suffix = ".";
  suffix += std::to_string(job);
  suffix += '.';
  suffix += std::to_string(GetCurrentProcessId());
  return kStreamPath + Wide(suffix);
}

constexpr char kRenderUsage[] = "FILE --png OUT [--page N] [--dpi D]";
// Pictures are drawn in bands, so their size is bounded by the page's 40,000
// pixels a side rather than by memory.
constexpr uint64_t kLargestDpi = 4800;

bool PointOutputLibrary(const std::u16string& printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  bool ok = needed && GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed);
  ClosePrinter(h);
  if (!ok) return false;
  std::u16string path = reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDriverPath;
  std::u16string ini = path.substr(0, path.rfind(u'\\') + 1) + u"KC52T205.ini";
  WritePrivateProfileStringW(u"Output", u"Stream", kStreamPath, ini.c_str());
  WritePrivateProfileStringW(u"Output", u"JobStreams", u"1", ini.c_str());
  WritePrivateProfileStringW(u"Output", u"Calls", kCallsPath, ini.c_str());
  // The call log, which nothing here reads, starts anew (a print meanwhile
  // writes on into the log it holds open).
  DeleteFileW(kCallsPath);
  return true;
}

bool Setting(const std::string& text, std::pair<std::string, long long>& out) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str() + eq + 1, &end, 0);
  if (!end || *end) return false;
  out = {text.substr(0, eq), v};
  return true;
}

}  // namespace

int RunPrint(const Options& opt) {
  Arguments a;
  if (!ParseArguments(
          "print", opt.args,
          {{"--out", "--png", "--devmode", "--user"},
           {},
           2,
           2,
           "NAME SCRIPT [--out FILE] [--devmode FILE] [--set KEY=VALUE ...] [--png FILE] [--user NAME]",
           {"--set"}},
          &a))
    return kBadArguments;
  const std::vector<std::string>& pos = a.words;
  const std::string out = a.Flag("--out", "print.stream"), png = a.Flag("--png", "");
  kelpplay::PrintOptions print;
  for (const std::string& set : a.lists["--set"]) {
    std::pair<std::string, long long> s;
    if (!Setting(set, s)) return BadArgument("print: --set takes KEY=VALUE with a whole number, not " + set);
    print.settings.push_back(s);
  }
  const std::string user = a.Flag("--user", "");
  if (a.Has("--user") && user.empty()) return BadArgument("print: --user takes the name of an ordinary user");
  if (a.Has("--devmode") && !ReadDevmodeFile(a.Flag("--devmode", ""), &print.devmode)) return kBadArguments;
  std::string text, why;
  if (!ReadInputFile("print", pos[1], kLargestTextFile, &text)) return kBadArguments;
  kelpplay::PageScript script;
  if (!kelpplay::ParsePageScript(text, script, &why)) return BadArgument("print: " + pos[1] + ": " + why);
  if (!kelp::sandbox::SetRoot(opt.sandbox))
    return Failure("print: cannot use " + opt.sandbox + " as the sandbox");
  print.printer = Wide(pos[0]);
  if (!PointOutputLibrary(print.printer))
    return Failure("print: printer \"" + pos[0] + "\" or its driver is not installed");
  // The job of an ordinary user of that name, who owns it in the queue (the
  // harness's output is set up by the sandbox's administrator first).
  if (!user.empty()) {
    kelp::sandbox::SetUser(Wide(user), false);
    print.user = Wide(user);
  }
  kelpplay::PrintReport report = kelpplay::PrintScript(script, print);
  if (!report.ok && report.pages == 0) return Failure("print: " + report.error);
  std::printf("printed \"%s\" on %s: %d pages%s, %d drawing calls (%d refused), job %u\n",
              script.document.c_str(), pos[0].c_str(), report.pages,
              report.raster ? (" in " + std::to_string(report.bands) + " bands").c_str() : "",
              report.drawingCalls, report.refusedCalls, report.jobId);
  std::printf("device: %ux%u pixels at %u dpi, %u bits per pixel, %s mode\n", report.gdi.ulHorzRes,
              report.gdi.ulVertRes, report.gdi.ulLogPixelsX, report.gdi.cBitsPixel * report.gdi.cPlanes,
              report.raster ? "raster" : "vector");
  for (const std::string& n : report.notes) std::printf("  %s\n", n.c_str());
  const std::u16string jobStream = JobStreamPath(report.jobId);
  const std::string stream = report.jobId ? kelp::sandbox::HostPath(jobStream) : std::string();
  std::error_code ec;
  if (stream.empty() || !fs::exists(stream, ec))
    return Failure("print: " + (report.ok ? "no stream was written to " + out : report.error));
  // The stream leaves the sandbox by a rename where it can (a copy across
  // file systems): the job has left the machine, as the spooler deletes a
  // printed job's spool file, so what it carried for the printer alone (a
  // locked print's password) stays in no file of the sandbox.
  fs::rename(stream, out, ec);
  if (ec) {
    ec.clear();
    if (!fs::copy_file(stream, out, fs::copy_options::overwrite_existing, ec))
      return Failure("print: cannot write " + out + ": " + ec.message());
  }
  DeleteFileW(jobStream.c_str());
  // The summary reads the stream in pieces: a raster page is never held whole.
  if (!kelpstream::SummariseStreamFile(stdout, out, &why)) return Failure("print: " + why);
  if (!report.ok) return Failure("print: " + report.error);
  if (!png.empty()) {
    kelpstream::Stream s;
    if (!kelpstream::ReadStreamFile(out, 1, s, &why)) return Failure("print: " + why);
    if (!kelpstream::RenderPagePng(s, 0, 100, png, &why)) return Failure("print: " + why);
    std::printf("page 1 drawn into %s\n", png.c_str());
  }
  return 0;
}

int RunDecode(const Options& opt) {
  Arguments a;
  if (!ParseArguments("decode", opt.args, {{}, {"--blocks"}, 1, 1, "FILE [--blocks]"}, &a))
    return kBadArguments;
  std::string file;
  if (!ReadInputFile("decode", a.words[0], kLargestInputFile, &file)) return kBadArguments;
  if (file.empty()) return Failure("decode: " + a.words[0] + " is empty: no print stream");
  const std::vector<uint8_t> bytes(file.begin(), file.end());
  file.clear();
  kelpstream::Stream s = kelpstream::DecodeStream(bytes);
  kelpstream::PrintStream(stdout, s, !a.Has("--blocks"));
  kelpstream::PrintSummary(stdout, s);
  size_t problems = s.problems.size();
  for (const auto& page : s.pages) {
    std::vector<kelpstream::Problem> p;
    kelpstream::DecodeDisplayList(page.displayList, p);
    problems += p.size();
  }
  if (problems)
    return Failure("decode: " + a.words[0] + ": " + std::to_string(problems) + " problems (listed above)");
  if (s.blocks.empty()) return Failure("decode: " + a.words[0] + " holds no block of a print stream");
  return 0;
}

int RunRender(const Options& opt) {
  Arguments a;
  if (!ParseArguments("render", opt.args, {{"--png", "--page", "--dpi"}, {}, 1, 1, kRenderUsage}, &a))
    return kBadArguments;
  uint64_t page = 1, dpi = 100;
  if (!a.Has("--png"))
    return BadArgument("render: --png OUT is missing (usage: kelphost render " + std::string(kRenderUsage) +
                       ")");
  if (a.Has("--page") && (!ParseUnsigned(a.Flag("--page", ""), 0xFFFF, &page) || page == 0))
    return BadArgument("render: --page takes a page number from 1, not " + a.Flag("--page", ""));
  if (a.Has("--dpi") && (!ParseUnsigned(a.Flag("--dpi", ""), kLargestDpi, &dpi) || dpi == 0))
    return BadArgument("render: --dpi takes a resolution from 1 to " + std::to_string(kLargestDpi) +
                       ", not " + a.Flag("--dpi", ""));
  const std::string png = a.Flag("--png", "");
  std::error_code ec;
  if (png.empty() || fs::is_directory(png, ec))
    return BadArgument("render: --png takes a file name, not " + png);
  std::string file;
  if (!ReadInputFile("render", a.words[0], kLargestInputFile, &file)) return kBadArguments;
  if (file.empty()) return Failure("render: " + a.words[0] + " is empty: no print stream");
  const std::vector<uint8_t> bytes(file.begin(), file.end());
  file.clear();
  std::string why;
  if (!kelpstream::RenderPagePng(kelpstream::DecodeStream(bytes), page - 1, static_cast<double>(dpi), png,
                                 &why))
    return Failure("render: " + a.words[0] + ": " + why);
  std::printf("page %llu of %s drawn into %s at %llu dpi\n", static_cast<unsigned long long>(page),
              a.words[0].c_str(), png.c_str(), static_cast<unsigned long long>(dpi));
  return 0;
}

int RunSamplePrint(const Options& opt) {
  // The sample document as the printer's defaults print it (vector mode, in
  // colour), then once more in raster mode, where the engine draws each band
  // and the driver sends it as an image: two pictures beside each other.
  // The default sandbox's outputs go to the build folder; a sandbox chosen on
  // the command line keeps its own, so main jobs of several sandboxes run at
  // once never write or read one another's stream.
  const fs::path build =
      opt.sandbox_is_default ? (fs::path(opt.bin_dir) / "..").lexically_normal() : fs::path(opt.sandbox);
  struct Run {
    const char* what;
    const char* stream;
    const char* png;
    std::vector<std::string> settings;
  };
  const Run runs[] = {
      {"as the printer's defaults say", "sample.stream", "sample-page1.png", {}},
      {"in raster mode", "sample-raster.stream", "sample-raster-page1.png", {"--set", "kdmImagePrint=1"}},
  };
  int rc = 0;
  for (const Run& r : runs) {
    const std::string stream = (build / r.stream).string(), png = (build / r.png).string();
    Options print = opt;
    print.args = {"KELP Sample", opt.models_dir + "/SampleDocument.kps", "--out", stream, "--png", png};
    print.args.insert(print.args.end(), r.settings.begin(), r.settings.end());
    std::printf("%sprinting the sample document on \"KELP Sample\" %s\n", &r == runs ? "" : "\n", r.what);
    const int printed = RunPrint(print);
    std::vector<uint8_t> bytes;
    if (printed == 0 && &r == runs && kelpstream::ReadFile(stream, bytes)) {
      kelpstream::Stream s = kelpstream::DecodeStream(bytes);
      std::printf("job text:\n");
      for (const std::string& text : s.jobTexts) std::printf("%s\n", kelpstream::ShowText(text).c_str());
    }
    if (!rc) rc = printed;
  }
  return rc;
}

}  // namespace kelphost
