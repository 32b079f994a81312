// The sample printer of a road suite's machine (tests/support/sample_machine.h)
// printing in this process: its spool output library pointed at a stream file
// of the sandbox, the sample document (or a page) printed with a device mode
// and its stream decoded, and a context of the printer that reads the options
// of a device mode.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {

// The spool output library of `printer`'s driver writes its stream to
// `stream` (a sandbox path) from now on, each job's over the last (not each
// into a file of its own, as the host tool's prints have it).
inline bool PointSampleOutput(const std::u16string& printer, const std::u16string& stream) {
  HANDLE h = nullptr;
  std::u16string name = printer;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  const BOOL ok = GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed);
  ClosePrinter(h);
  if (!ok) return false;
  std::u16string path = reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDriverPath;
  std::u16string ini = path.substr(0, path.rfind(u'\\') + 1) + u"KC52T205.ini";
  return WritePrivateProfileStringW(u"Output", u"Stream", stream.c_str(), ini.c_str()) &&
         WritePrivateProfileStringW(u"Output", u"JobStreams", u"0", ini.c_str()) &&
         WritePrivateProfileStringW(u"Output", u"Calls", u"", ini.c_str());
}

// A page script printed on `printer` with `devmode` (empty: the printer's
// defaults) into the stream file `stream`, decoded; false with the reason
// when no stream with a job text came out. Without `documentEvents` the
// user-interface library is not asked at the document's start.
inline bool PrintPageScript(const std::u16string& printer, const std::vector<BYTE>& devmode,
                            const std::u16string& stream, const std::string& text,
                            kelpstream::Stream* decoded, std::string* why, bool documentEvents = true) {
  kelpplay::PageScript script;
  if (!kelpplay::ParsePageScript(text, script, why)) return false;
  kelpplay::PrintOptions o;
  o.printer = printer;
  o.devmode = devmode;
  o.documentEvents = documentEvents;
  DeleteFileW(stream.c_str());
  const kelpplay::PrintReport report = kelpplay::PrintScript(script, o);
  std::vector<uint8_t> bytes;
  if (!report.ok || !kelpstream::ReadFile(kelp::sandbox::HostPath(stream), bytes)) {
    *why = report.error.empty() ? "no stream" : report.error;
    return false;
  }
  *decoded = kelpstream::DecodeStream(bytes);
  if (decoded->jobTexts.empty()) {
    *why = "a stream without job text";
    return false;
  }
  return true;
}

// The sample document printed on `printer` with `devmode` (empty: the
// printer's defaults) into the stream file `stream`, decoded; false with the
// reason when no whole stream (job text and pages) came out.
inline bool PrintSampleDocument(const std::u16string& printer, const std::vector<BYTE>& devmode,
                                const std::u16string& stream, kelpstream::Stream* decoded, std::string* why) {
  std::ifstream in(std::filesystem::path(SourceDir()) / "models" / "SampleDocument.kps");
  std::stringstream text;
  text << in.rdbuf();
  if (!PrintPageScript(printer, devmode, stream, text.str(), decoded, why)) return false;
  if (decoded->pages.empty()) {
    *why = "a stream without pages";
    return false;
  }
  return true;
}

// The lines of a job text, without its date and time lines.
inline std::vector<std::string> JobTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("@PJL SET DATE", 0) == 0 || line.rfind("@PJL SET TIME", 0) == 0) continue;
    lines.push_back(line);
  }
  return lines;
}

// The job of a device mode: a page of one line printed (as PrintPageScript
// prints it), every job text of its stream and the first one's lines
// (JobTextLines), or why none came out.
struct PrintedJob {
  bool printed = false;
  std::string why;
  std::vector<std::string> texts;
  std::vector<std::string> lines;
};
inline PrintedJob PrintOnePageJob(const std::u16string& printer, const std::vector<BYTE>& devmode,
                                  const std::u16string& stream, bool documentEvents = true) {
  PrintedJob job;
  kelpstream::Stream s;
  if (!PrintPageScript(printer, devmode, stream, "document \"One page\"\npage\n", &s, &job.why,
                       documentEvents))
    return job;
  job.printed = true;
  job.texts = s.jobTexts;
  job.lines = JobTextLines(s.jobTexts[0]);
  return job;
}

// A context of the printer, for the tables and the description.
struct SamplePrinterContext {
  HANDLE printer = nullptr;
  DriverContext* ctx = nullptr;
  explicit SamplePrinterContext(const char16_t* name) {
    std::u16string n = name;
    OpenPrinterW(n.data(), &printer, nullptr);
    ctx = printer ? CtxBuild(printer, printer, 0, kCtxKindUi, 0, nullptr) : nullptr;
  }
  ~SamplePrinterContext() {
    if (ctx) CtxReleaseAs(ctx, kCtxReleaseDestroy);
    if (printer) ClosePrinter(printer);
  }
  SamplePrinterContext(const SamplePrinterContext&) = delete;
  SamplePrinterContext& operator=(const SamplePrinterContext&) = delete;
  // Runs `f` with the bytes of a device mode of this driver in the
  // context's settings, and puts the settings back.
  template <typename F>
  auto With(const std::vector<BYTE>& devmode, F&& f) {
    std::vector<BYTE> keep(ctx->settings, ctx->settings + devmode.size());
    std::memcpy(ctx->settings, devmode.data(), devmode.size());
    auto result = f();
    std::memcpy(ctx->settings, keep.data(), keep.size());
    return result;
  }
  // The option's value (its choice) in a device mode of this driver.
  UINT64 Choice(const std::vector<BYTE>& devmode, WORD option) {
    return With(devmode, [&] { return OptGet(ctx, option); });
  }
};

}  // namespace kelptest
