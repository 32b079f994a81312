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
#include "tools/kelphost/commands.h"
#include "tools/stream/stream_decoder.h"
#include "tools/stream/stream_render.h"

namespace kelphost {
namespace {

namespace fs = std::filesystem;

std::u16string Wide(const std::string& s) {
  std::u16string w;
  for (unsigned char c : s) w.push_back(c);
  return w;
}

// Where the spool output library writes the stream, in the sandbox.
const char16_t kStreamPath[] = u"C:\\Windows\\Temp\\kelphost.stream";
const char16_t kCallsPath[] = u"C:\\Windows\\Temp\\kelphost.calls";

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
  WritePrivateProfileStringW(u"Output", u"Calls", kCallsPath, ini.c_str());
  DeleteFileW(kStreamPath);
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
  std::vector<std::string> pos;
  std::string out = "print.stream", png;
  kelpplay::PrintOptions print;
  for (size_t i = 0; i < opt.args.size(); ++i) {
    const std::string& a = opt.args[i];
    if (a == "--out" && i + 1 < opt.args.size()) {
      out = opt.args[++i];
    } else if (a == "--png" && i + 1 < opt.args.size()) {
      png = opt.args[++i];
    } else if (a == "--devmode" && i + 1 < opt.args.size()) {
      if (!ReadDevmodeFile(opt.args[++i], &print.devmode)) return 1;
    } else if (a == "--set" && i + 1 < opt.args.size()) {
      std::pair<std::string, long long> s;
      if (!Setting(opt.args[++i], s)) {
        std::fprintf(stderr, "kelphost: --set takes KEY=VALUE\n");
        return 2;
      }
      print.settings.push_back(s);
    } else {
      pos.push_back(a);
    }
  }
  if (pos.size() != 2) {
    std::fprintf(stderr,
                 "usage: kelphost print NAME SCRIPT [--out FILE] [--devmode FILE] [--set KEY=VALUE ...] "
                 "[--png FILE]\n");
    return 2;
  }
  if (!kelp::sandbox::SetRoot(opt.sandbox)) {
    std::fprintf(stderr, "kelphost: cannot use %s as the sandbox\n", opt.sandbox.c_str());
    return 1;
  }
  kelpplay::PageScript script;
  std::string why;
  if (!kelpplay::LoadPageScript(pos[1], script, &why)) {
    std::fprintf(stderr, "kelphost: %s: %s\n", pos[1].c_str(), why.c_str());
    return 1;
  }
  print.printer = Wide(pos[0]);
  if (!PointOutputLibrary(print.printer)) {
    std::fprintf(stderr, "kelphost: printer \"%s\" or its driver is not installed\n", pos[0].c_str());
    return 1;
  }
  kelpplay::PrintReport report = kelpplay::PrintScript(script, print);
  std::printf("printed \"%s\" on %s: %d pages%s, %d drawing calls (%d refused), job %u\n",
              script.document.c_str(), pos[0].c_str(), report.pages,
              report.raster ? (" in " + std::to_string(report.bands) + " bands").c_str() : "",
              report.drawingCalls, report.refusedCalls, report.jobId);
  std::printf("device: %ux%u pixels at %u dpi, %u bits per pixel, %s mode\n", report.gdi.ulHorzRes,
              report.gdi.ulVertRes, report.gdi.ulLogPixelsX, report.gdi.cBitsPixel * report.gdi.cPlanes,
              report.raster ? "raster" : "vector");
  for (const std::string& n : report.notes) std::printf("  %s\n", n.c_str());
  if (!report.ok) std::fprintf(stderr, "kelphost: %s\n", report.error.c_str());
  std::string stream = kelp::sandbox::HostPath(kStreamPath);
  std::error_code ec;
  if (stream.empty() || !fs::exists(stream) ||
      !fs::copy_file(stream, out, fs::copy_options::overwrite_existing, ec)) {
    std::fprintf(stderr, "kelphost: no stream was written\n");
    return 1;
  }
  std::vector<uint8_t> bytes;
  kelpstream::ReadFile(out, bytes);
  std::printf("stream %s: %zu bytes\n", out.c_str(), bytes.size());
  kelpstream::Stream s = kelpstream::DecodeStream(bytes);
  kelpstream::PrintSummary(stdout, s);
  if (!png.empty()) {
    if (!kelpstream::RenderPagePng(s, 0, 100, png, &why)) {
      std::fprintf(stderr, "kelphost: %s\n", why.c_str());
      return 1;
    }
    std::printf("page 1 drawn into %s\n", png.c_str());
  }
  return report.ok ? 0 : 1;
}

int RunDecode(const Options& opt) {
  std::vector<std::string> pos;
  bool records = true;
  for (const std::string& a : opt.args) {
    if (a == "--blocks")
      records = false;
    else
      pos.push_back(a);
  }
  if (pos.size() != 1) {
    std::fprintf(stderr, "usage: kelphost decode FILE [--blocks]\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!kelpstream::ReadFile(pos[0], bytes)) {
    std::fprintf(stderr, "kelphost: cannot read %s\n", pos[0].c_str());
    return 1;
  }
  kelpstream::Stream s = kelpstream::DecodeStream(bytes);
  kelpstream::PrintStream(stdout, s, records);
  kelpstream::PrintSummary(stdout, s);
  size_t problems = s.problems.size();
  for (const auto& page : s.pages) {
    std::vector<kelpstream::Problem> p;
    kelpstream::DecodeDisplayList(page.displayList, p);
    problems += p.size();
  }
  return problems ? 1 : 0;
}

int RunRender(const Options& opt) {
  std::vector<std::string> pos;
  std::string png;
  size_t page = 1;
  double dpi = 100;
  for (size_t i = 0; i < opt.args.size(); ++i) {
    const std::string& a = opt.args[i];
    if (a == "--png" && i + 1 < opt.args.size())
      png = opt.args[++i];
    else if (a == "--page" && i + 1 < opt.args.size())
      page = std::strtoul(opt.args[++i].c_str(), nullptr, 10);
    else if (a == "--dpi" && i + 1 < opt.args.size())
      dpi = std::strtod(opt.args[++i].c_str(), nullptr);
    else
      pos.push_back(a);
  }
  if (pos.size() != 1 || png.empty() || page == 0) {
    std::fprintf(stderr, "usage: kelphost render FILE --png OUT [--page N] [--dpi D]\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!kelpstream::ReadFile(pos[0], bytes)) {
    std::fprintf(stderr, "kelphost: cannot read %s\n", pos[0].c_str());
    return 1;
  }
  std::string why;
  if (!kelpstream::RenderPagePng(kelpstream::DecodeStream(bytes), page - 1, dpi, png, &why)) {
    std::fprintf(stderr, "kelphost: %s\n", why.c_str());
    return 1;
  }
  std::printf("page %zu of %s drawn into %s at %g dpi\n", page, pos[0].c_str(), png.c_str(), dpi);
  return 0;
}

int RunSamplePrint(const Options& opt) {
  // The drawing records of the vector mode are not part of this build yet:
  // the sample is printed in raster mode, where the engine draws each band
  // and the driver sends it as an image, in black and white.
  std::string stream = (fs::path(opt.bin_dir) / ".." / "sample.stream").lexically_normal().string();
  std::string png = (fs::path(opt.bin_dir) / ".." / "sample-page1.png").lexically_normal().string();
  Options print = opt;
  print.args = {"KELP Sample", opt.models_dir + "/SampleDocument.kps",
                "--out",       stream,
                "--png",       png,
                "--set",       "kdmImagePrint=1",
                "--set",       "kdmColorProcess=1",
                "--set",       "dmColor=1"};
  std::printf("printing the sample document on \"KELP Sample\"\n");
  int rc = RunPrint(print);
  std::vector<uint8_t> bytes;
  if (rc == 0 && kelpstream::ReadFile(stream, bytes)) {
    kelpstream::Stream s = kelpstream::DecodeStream(bytes);
    std::printf("job text:\n");
    for (const std::string& text : s.jobTexts) std::printf("%s\n", kelpstream::ShowText(text).c_str());
  }
  return rc;
}

}  // namespace kelphost
