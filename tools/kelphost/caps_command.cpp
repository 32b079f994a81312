// "kelphost caps NAME [INDEX]": what DeviceCapabilitiesW answers for a
// printer, index by index, as an application asks it (the count first, then
// the entries into a buffer of that size). Also the application's view of the
// main job: papers, bins, resolutions, duplex, collate, copies.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

// How an index's answer reads.
enum class Shape { Value, Hex, Words, Points, Dwords, Names64, Names24, Names32, Extent };

// Ties a capability number to the name printed for it and to the shape that tells PrintIndex how
// to read the answer.
struct Index {
  WORD index;
  const char* name;
  Shape shape;
};

// RunCaps looks names and numbers up here and prints all entries in this order. The shape must
// match what the index writes, because EntrySize derives the buffer size from it: too small a
// shape would let the second call write past the buffer.
const Index kIndexes[] = {
    {DC_FIELDS, "DC_FIELDS", Shape::Hex},
    {DC_PAPERS, "DC_PAPERS", Shape::Words},
    {DC_PAPERSIZE, "DC_PAPERSIZE", Shape::Points},
    {DC_MINEXTENT, "DC_MINEXTENT", Shape::Extent},
    {DC_MAXEXTENT, "DC_MAXEXTENT", Shape::Extent},
    {DC_BINS, "DC_BINS", Shape::Words},
    {DC_DUPLEX, "DC_DUPLEX", Shape::Value},
    {DC_SIZE, "DC_SIZE", Shape::Value},
    {DC_EXTRA, "DC_EXTRA", Shape::Value},
    {DC_VERSION, "DC_VERSION", Shape::Hex},
    {DC_DRIVER, "DC_DRIVER", Shape::Hex},
    {DC_BINNAMES, "DC_BINNAMES", Shape::Names24},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS", Shape::Points},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES", Shape::Names64},
    {DC_TRUETYPE, "DC_TRUETYPE", Shape::Hex},
    {DC_PAPERNAMES, "DC_PAPERNAMES", Shape::Names64},
    {DC_ORIENTATION, "DC_ORIENTATION", Shape::Value},
    {DC_COPIES, "DC_COPIES", Shape::Value},
    {DC_BINADJUST, "DC_BINADJUST", Shape::Value},
    {DC_EMF_COMPLIANT, "DC_EMF_COMPLIANT", Shape::Value},
    {DC_DATATYPE_PRODUCED, "DC_DATATYPE_PRODUCED", Shape::Value},
    {DC_COLLATE, "DC_COLLATE", Shape::Value},
    {DC_MANUFACTURER, "DC_MANUFACTURER", Shape::Value},
    {DC_MODEL, "DC_MODEL", Shape::Value},
    {DC_PERSONALITY, "DC_PERSONALITY", Shape::Names32},
    {DC_PRINTRATE, "DC_PRINTRATE", Shape::Value},
    {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT", Shape::Value},
    {DC_PRINTERMEM, "DC_PRINTERMEM", Shape::Value},
    {DC_MEDIAREADY, "DC_MEDIAREADY", Shape::Names64},
    {DC_STAPLE, "DC_STAPLE", Shape::Value},
    {DC_PRINTRATEPPM, "DC_PRINTRATEPPM", Shape::Value},
    {DC_COLORDEVICE, "DC_COLORDEVICE", Shape::Value},
    {DC_NUP, "DC_NUP", Shape::Dwords},
    {DC_MEDIATYPENAMES, "DC_MEDIATYPENAMES", Shape::Names64},
    {DC_MEDIATYPES, "DC_MEDIATYPES", Shape::Dwords},
};

// Bytes one entry takes in the output buffer. 0 marks the shapes whose answer is the return value
// itself (Value and Hex), for which PrintIndex makes no second call.
size_t EntrySize(Shape s) {
  switch (s) {
    case Shape::Words:
      return sizeof(WORD);
    case Shape::Points:
      return 2 * sizeof(LONG);
    case Shape::Dwords:
      return sizeof(DWORD);
    case Shape::Names64:
      return 64 * sizeof(WCHAR);
    case Shape::Names24:
      return 24 * sizeof(WCHAR);
    case Shape::Names32:
      return 32 * sizeof(WCHAR);
    case Shape::Extent:
      return 2 * sizeof(WORD);
    default:
      return 0;
  }
}

// A name entry of `chars` characters (it need not end inside the entry).
std::string Name(const BYTE* entry, size_t chars) {
  // One more character than the entry holds, set to zero, ends a name that fills its entry
  // completely; without it Narrow would read on past the copy.
  std::vector<WCHAR> text(chars + 1, 0);
  std::memcpy(text.data(), entry, chars * sizeof(WCHAR));
  return Narrow(text.data());
}

// One index: the answer as DeviceCapabilitiesW gives it, the entries when it
// lists some.
void PrintIndex(const std::u16string& printer, const Index& x, const DEVMODEW* devmode) {
  // Without an output buffer the call gives the count of entries, or the value itself for an index
  // that lists none.
  const int n = DeviceCapabilitiesW(printer.c_str(), nullptr, x.index, nullptr, devmode);
  std::printf("%3u %-21s", x.index, x.name);
  const size_t size = EntrySize(x.shape);
  // Nothing to fetch: the index failed, has no entries, or lists zero of them. An extent is kept
  // out of the n <= 0 test because its answer is two packed 16-bit numbers, not a count, and can
  // look negative as an int.
  if (n == -1 || size == 0 || (x.shape != Shape::Extent && n <= 0)) {
    // A failed Hex index prints as -1 rather than 0xffffffff, so that failure reads the same for
    // all shapes.
    if (x.shape == Shape::Hex && n != -1)
      std::printf(" 0x%x\n", static_cast<unsigned>(n));
    else
      std::printf(" %d\n", n);
    return;
  }
  const size_t entries = x.shape == Shape::Extent ? 1 : static_cast<size_t>(n);
  // The buffer starts as zeros, so entries the driver leaves unwritten print as 0 or as an empty
  // name. For 3 paper names it holds 3 * 128 + 2 = 386 bytes.
  std::vector<BYTE> out(entries * size + 2, 0);
  const int got =
      DeviceCapabilitiesW(printer.c_str(), nullptr, x.index, reinterpret_cast<LPWSTR>(out.data()), devmode);
  if (x.shape == Shape::Extent) {
    // Values are copied out with memcpy since a byte buffer promises no alignment for wider types.
    WORD w, l;
    std::memcpy(&w, out.data(), 2);
    std::memcpy(&l, out.data() + 2, 2);
    std::printf(" 0x%08x: width %u, length %u (0.1 mm)\n", static_cast<unsigned>(got), w, l);
    return;
  }
  std::printf(" %d:", got);
  // The second answer may differ from the first. Printing stops at the smaller of the two, so a
  // larger answer cannot lead past the buffer: with room for 3 entries and an answer of 5, 3 are
  // shown, and with -1 none.
  const size_t shown = got > 0 ? std::min<size_t>(entries, static_cast<size_t>(got)) : 0;
  for (size_t i = 0; i < shown; ++i) {
    const BYTE* e = out.data() + i * size;
    switch (x.shape) {
      case Shape::Words: {
        WORD v;
        std::memcpy(&v, e, 2);
        std::printf(" %u", v);
        break;
      }
      case Shape::Dwords: {
        DWORD v;
        std::memcpy(&v, e, 4);
        std::printf(" %u", v);
        break;
      }
      case Shape::Points: {
        LONG v[2];
        std::memcpy(v, e, sizeof v);
        std::printf(" %dx%d", v[0], v[1]);
        break;
      }
      default:
        // The three name shapes differ only in length, which comes back from the entry size: 128
        // bytes are 64 characters, 48 are 24, and 64 are 32.
        std::printf(" \"%s\"", Name(e, size / sizeof(WCHAR)).c_str());
        break;
    }
  }
  std::printf("\n");
}

}  // namespace

// Checks the arguments first, then sets the sandbox, then opens the printer, so that a typing
// mistake is reported before the sandbox is touched. With an index it prints one line, otherwise
// index 0 and the whole table. An index the printer does not support prints as -1 and still ends
// with exit code 0.
int RunCaps(const Options& opt) {
  Arguments a;
  if (!ParseArguments("caps", opt.args, {{}, {}, 1, 2, "NAME [INDEX]"}, &a)) return kBadArguments;
  uint64_t want = 0;
  // An index by its number or by its name (DC_ENUMRESOLUTIONS).
  bool named = false;
  // Names must match exactly, capitals included. Only a text that matches no name is tried as a
  // number.
  for (const Index& i : kIndexes)
    if (a.words.size() > 1 && a.words[1] == i.name) {
      want = i.index;
      named = true;
    }
  // The upper bound is that of a WORD, so the cast to WORD further down loses nothing.
  if (a.words.size() > 1 && !named && !ParseUnsigned(a.words[1], 0xFFFF, &want))
    return BadArgument("caps: " + a.words[1] + " is not a capability index (0 to 0xFFFF, or its DC_ name)");
  // The root has to be set before the first printer call, since the printers looked up are those
  // of the sandbox.
  if (!kelp::sandbox::SetRoot(opt.sandbox))
    return Failure("caps: cannot use " + opt.sandbox + " as the sandbox");
  const std::u16string printer = Wide(a.words[0]);
  // Every index answers -1 for a printer that is not there: say so once.
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(printer.c_str())), &h, nullptr))
    return Failure("caps: cannot open printer \"" + a.words[0] + "\" (" + ErrorText(GetLastError()) + ")");
  // The handle only proved that the printer exists; DeviceCapabilitiesW takes the name instead.
  ClosePrinter(h);
  if (a.words.size() > 1) {
    // A number that is in the table gets its name and shape, so asking by number or by name prints
    // the same line.
    for (const Index& x : kIndexes)
      if (x.index == want) {
        PrintIndex(printer, x, nullptr);
        return 0;
      }
    // A number outside the table is still asked, with its bare return value shown; without a known
    // shape no buffer can be sized for it.
    const Index other{static_cast<WORD>(want), "(not a capability)", Shape::Value};
    PrintIndex(printer, other, nullptr);
    return 0;
  }
  std::printf("device capabilities of %s\n", a.words[0].c_str());
  // Index 0 has no entry in the table, so the full listing asks it separately, as a plain value.
  const Index zero{0, "(index 0)", Shape::Value};
  PrintIndex(printer, zero, nullptr);
  for (const Index& x : kIndexes) PrintIndex(printer, x, nullptr);
  return 0;
}

// Unlike RunCaps, this neither sets the sandbox root nor checks that the printer exists; the
// caller must have done so, or the capabilities print as -1. The lines follow the order of the
// list below, not that of the table, and an index missing from the table would be skipped
// silently. The result is that of PrintDefaultDevmode alone.
int RunApplicationView(const std::string& name) {
  const std::u16string printer = Wide(name);
  std::printf("%s as an application sees it (DeviceCapabilitiesW):\n", name.c_str());
  for (WORD index : {DC_PAPERS, DC_PAPERNAMES, DC_PAPERSIZE, DC_BINS, DC_BINNAMES, DC_ENUMRESOLUTIONS,
                     DC_DUPLEX, DC_COLLATE, DC_COPIES, DC_NUP, DC_COLORDEVICE, DC_STAPLE})
    for (const Index& x : kIndexes)
      if (x.index == index) PrintIndex(printer, x, nullptr);
  std::printf("\nits default device mode (DocumentPropertiesW, DM_OUT_BUFFER):\n");
  return PrintDefaultDevmode(name);
}

}  // namespace kelphost
