// The sample document printed in this process through the installed
// printer's rendering library, as an application prints after its print
// dialog: the spool output library pointed at a stream file of the sandbox,
// and the stream the job left there, decoded.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {

// The printer's spool output library writes its stream to `stream` (a path
// of the sandbox).
inline bool PointOutputLibrary(const std::u16string& printer, const std::u16string& stream) {
  HANDLE h = nullptr;
  std::u16string name = printer;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  const bool got = GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed) != FALSE;
  ClosePrinter(h);
  if (!got) return false;
  std::u16string path = reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDriverPath;
  std::u16string ini = path.substr(0, path.rfind(u'\\') + 1) + u"KC52T205.ini";
  return WritePrivateProfileStringW(u"Output", u"Stream", stream.c_str(), ini.c_str()) &&
         WritePrivateProfileStringW(u"Output", u"Calls", u"", ini.c_str());
}

// The sample document printed on `printer` with `devmode` (empty: the
// printer's defaults) into the stream PointOutputLibrary named; false with
// the reason in `why` when no whole stream came out.
inline bool PrintSampleDocument(const std::u16string& printer, const std::vector<BYTE>& devmode,
                                const std::u16string& stream, kelpstream::Stream* out, std::string* why) {
  std::ifstream in(std::filesystem::path(KELP_SOURCE_DIR) / "models" / "SampleDocument.kps");
  std::stringstream text;
  text << in.rdbuf();
  kelpplay::PageScript script;
  if (!kelpplay::ParsePageScript(text.str(), script, why)) return false;
  kelpplay::PrintOptions o;
  o.printer = printer;
  o.devmode = devmode;
  DeleteFileW(stream.c_str());
  const kelpplay::PrintReport report = kelpplay::PrintScript(script, o);
  std::vector<uint8_t> bytes;
  if (!report.ok || !kelpstream::ReadFile(kelp::sandbox::HostPath(stream), bytes)) {
    *why = report.error.empty() ? "no stream" : report.error;
    return false;
  }
  *out = kelpstream::DecodeStream(bytes);
  if (out->jobTexts.empty() || out->pages.empty()) {
    *why = "a stream without job text or pages";
    return false;
  }
  return true;
}

}  // namespace kelptest
