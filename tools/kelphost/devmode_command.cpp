// "kelphost devmode NAME [--in FILE] [--out FILE]": the device mode an
// application gets from DocumentPropertiesW for a printer: the size query
// first, then the output buffer, with a device mode read from a file merged
// into it when one is given.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_version.h"
#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

// Asks a printer for its device mode through DocumentPropertiesW, prints the public fields and
// saves the bytes when an output file is named. RunDevmode checks the arguments, sets the sandbox
// root, reads the optional input and passes it to Query, whose output goes to PrintDevmodeFields
// and then to the file. PrintDefaultDevmode takes the same path with no input and no file.
// ReadDevmodeFile and WriteDevmodeFile both measure a device mode by the extent its header claims.
constexpr size_t kLargestDevmodeFile = 0x10000;

// The size query, then the output (merged with `in` when given). 0 on success.
int Query(const std::string& name, const std::vector<BYTE>* in, std::vector<BYTE>& out) {
  std::u16string n = Wide(name);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(n.data(), &h, &defaults)) {
    std::fprintf(stderr, "kelphost: cannot open printer \"%s\" (%s)\n", name.c_str(),
                 ErrorText(GetLastError()).c_str());
    return 1;
  }
  const LONG size = DocumentPropertiesW(nullptr, h, n.data(), nullptr, nullptr, 0);
  std::printf("  size query (fMode 0): %d\n", size);
  // Stays 1 unless the second call answers IDOK, so both failure branches fall through to
  // ClosePrinter with the right result.
  int rc = 1;
  if (size > 0) {
    out.assign(static_cast<size_t>(size), 0);
    // DocumentPropertiesW takes a non-const input pointer, so it gets a copy and the caller's
    // bytes stay as they were.
    std::vector<BYTE> input = in ? *in : std::vector<BYTE>();
    // The pointer alone decides the merge: with input the mode is 2 | 8 = 10, without it 2.
    const DWORD mode = DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0);
    const LONG r = DocumentPropertiesW(nullptr, h, n.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                       in ? reinterpret_cast<DEVMODEW*>(input.data()) : nullptr, mode);
    std::printf("  %s: %d%s\n", in ? "DM_OUT_BUFFER | DM_IN_BUFFER" : "DM_OUT_BUFFER", r,
                r == IDOK ? " (IDOK)" : "");
    if (r == IDOK) {
      const size_t whole = dm::ClaimedExtent(out.data());
      // The size query may ask for more room than the device mode fills: if the header claims 720
      // bytes of a 1000-byte buffer, 720 are kept. A claim beyond the buffer leaves the size
      // alone, as growing it would only add zeros.
      if (whole <= out.size()) out.resize(whole);
      rc = 0;
    } else {
      Failure("devmode: DocumentPropertiesW refused the device mode of \"" + name + "\" (" +
              ErrorText(GetLastError()) + ")");
    }
  } else {
    Failure("devmode: DocumentPropertiesW gave no size for \"" + name + "\" (" + ErrorText(GetLastError()) +
            ")");
  }
  ClosePrinter(h);
  return rc;
}

}  // namespace

// The public fields and whose private part it carries.
void PrintDevmodeFields(const std::vector<BYTE>& bytes) {
  // The copy below reads a full DEVMODEW, so a shorter buffer is reported by its size and goes no
  // further.
  if (bytes.size() < sizeof(DEVMODEW)) {
    std::printf("  (%zu bytes: shorter than a device mode)\n", bytes.size());
    return;
  }
  DEVMODEW d;
  std::memcpy(&d, bytes.data(), sizeof d);
  // A form name that fills all CCHFORMNAME characters has no terminator of its own; the added zero
  // ends it for Narrow.
  std::vector<WCHAR> form(d.dmFormName, d.dmFormName + CCHFORMNAME);
  form.push_back(0);
  std::printf("  dmSize %u, dmDriverExtra %u, dmSpecVersion 0x%x, dmDriverVersion 0x%x, dmFields 0x%08x\n",
              d.dmSize, d.dmDriverExtra, d.dmSpecVersion, d.dmDriverVersion, d.dmFields);
  std::printf("  orientation %d, paper %d (%d x %d), scale %d, copies %d, source %d, quality %d\n",
              d.dmOrientation, d.dmPaperSize, d.dmPaperWidth, d.dmPaperLength, d.dmScale, d.dmCopies,
              d.dmDefaultSource, d.dmPrintQuality);
  std::printf("  color %d, duplex %d, y resolution %d, TrueType %d, collate %d, form \"%s\"\n", d.dmColor,
              d.dmDuplex, d.dmYResolution, d.dmTTOption, d.dmCollate, Narrow(form.data()).c_str());
  const SIZE_T held = bytes.size();
  // The stricter test comes first: the same-model branch, which prints the version class, is
  // reached only when the private part is not fully valid. Both tests get the byte count held, not
  // just the header's word.
  if (DmIsPrivateValidIn(bytes.data(), held))
    std::printf("  private part: this driver's, current version\n");
  else if (DmIsPrivateSameModelIn(bytes.data(), held))
    std::printf("  private part: this driver's model, version class %d\n",
                DmCheckPrivateVersion(bytes.data()));
  else
    std::printf("  private part: none of this driver's\n");
}

// Fills the buffer and returns true only if the file holds at least what its header claims: a
// claim of 720 bytes in a 700-byte file is refused, while extra bytes at the end pass and stay in
// the buffer.
bool ReadDevmodeFile(const std::string& path, std::vector<BYTE>* in) {
  std::string bytes;
  if (!ReadInputFile("", path, kLargestDevmodeFile, &bytes)) return false;
  in->assign(bytes.begin(), bytes.end());
  // The application's side of the contract: the buffer holds what its
  // header claims.
  if (in->size() < dm::kOffFields || dm::ClaimedExtent(in->data()) > in->size()) {
    std::fprintf(stderr, "kelphost: %s is not a device mode (%zu bytes, not what its header claims)\n",
                 path.c_str(), in->size());
    return false;
  }
  return true;
}

bool WriteDevmodeFile(const std::string& path, const std::vector<BYTE>& bytes) {
  // Zero marks a buffer too short for its header to be measured, and the test below refuses it.
  // Otherwise just the claimed bytes are written, without anything that follows them.
  const size_t whole = bytes.size() >= dm::kOffFields ? dm::ClaimedExtent(bytes.data()) : 0;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (whole == 0 || whole > bytes.size() ||
      !f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(whole))) {
    std::fprintf(stderr, "kelphost: cannot write the device mode to %s\n", path.c_str());
    return false;
  }
  std::printf("device mode written to %s (%zu bytes)\n", path.c_str(), whole);
  return true;
}

int PrintDefaultDevmode(const std::string& name) {
  std::vector<BYTE> out;
  if (Query(name, nullptr, out) != 0) return 1;
  PrintDevmodeFields(out);
  return 0;
}

int RunDevmode(const Options& opt) {
  Arguments a;
  if (!ParseArguments("devmode", opt.args, {{"--in", "--out"}, {}, 1, 1, "NAME [--in FILE] [--out FILE]"},
                      &a))
    return kBadArguments;
  const std::string inFile = a.Flag("--in", ""), outFile = a.Flag("--out", "");
  std::error_code ec;
  // With the error code argument, a path that does not exist yet gives false instead of throwing,
  // so a new output file is accepted.
  for (const std::string& f : {inFile, outFile})
    if (!f.empty() && std::filesystem::is_directory(f, ec))
      return BadArgument("devmode: " + f + " is a folder, not a file");
  if (!kelp::sandbox::SetRoot(opt.sandbox)) return BadArgument("devmode: no sandbox at " + opt.sandbox);
  const std::vector<std::string>& pos = a.words;
  std::vector<BYTE> in;
  if (!inFile.empty()) {
    if (!ReadDevmodeFile(inFile, &in)) return kBadArguments;
    std::printf("input %s:\n", inFile.c_str());
    PrintDevmodeFields(in);
  }
  std::printf("device mode of %s:\n", pos[0].c_str());
  std::vector<BYTE> out;
  // A null pointer, not an empty vector, tells Query that there is no input to merge.
  if (Query(pos[0], inFile.empty() ? nullptr : &in, out) != 0) return 1;
  PrintDevmodeFields(out);
  if (!outFile.empty()) {
    // Opened only after Query succeeds, so a refused device mode leaves an earlier output file
    // untouched.
    std::ofstream f(outFile, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers it too.
    if (!f) {
      std::fprintf(stderr, "kelphost: cannot write %s\n", outFile.c_str());
      return 1;
    }
    std::printf("written to %s (%zu bytes)\n", outFile.c_str(), out.size());
  }
  return 0;
}

}  // namespace kelphost
