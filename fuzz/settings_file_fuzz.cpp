// Settings files over any bytes: the in-memory INI engine (section search,
// cursor lookups, section rewrite) and the settings-file reader of a context
// in every list mode must never read or write out of bounds. The first byte
// of the input chooses the mode (one per input, so that each runs fast); the
// rest is the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/paths/ini_text.h"
#include "common/settingsfiles/settings_file.h"
#include "fuzz/fuzz_sandbox.h"
#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/option_context.h"

namespace {

std::string Root() {
  static kelpfuzz::Sandbox sandbox("kelp-settings-fuzz");
  return sandbox.root;
}

// A context with the key table; its section is "P" and its language 0, as
// the seeds' headers say.
kelptest::OptionContext& Context() {
  static kelptest::OptionContext ctx;
  static const bool named = [] {
    std::memcpy(ctx.work()->printerName, u"P", sizeof(u"P"));
    return true;
  }();
  (void)named;
  return ctx;
}

void Put(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream(Root() + "/C/" + name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Root().empty() || size == 0) return 0;
  // The first byte: the list mode of the read (bits 0-2) and whether the two
  // range reads follow (bit 3); the rest is the file.
  const uint8_t choice = data[0];
  ++data, --size;
  Put("f.kst", data, size);
  const LPCWSTR file = TEXT("C:\\f.kst");

  // The engine: every section and a few keys, looked up with one cursor.
  if (char* text = SetFileReadWhole(file)) {
    for (const WCHAR* name : {TEXT("P"), TEXT("p"), TEXT("KELPPrnSection"), TEXT("")}) {
      const char* section = SetFileFindSection(name, text);
      DWORD cursor = static_cast<DWORD>(size);  // any cursor is checked
      WCHAR out[32];
      for (const WCHAR* key :
           {TEXT("KstVersion"), TEXT("dmCopies"), TEXT("a"), TEXT("="), TEXT("KstMachine")}) {
        SetFileGetValue(key, TEXT("d"), out, 32, section, &cursor);
        SetFileGetValue(key, TEXT("default"), out, 3, section, &cursor);
        SetFileGetInt(key, -1, section, &cursor);
      }
    }
    DWORD extent = 0;
    SetFileLocateSection("P", text, static_cast<DWORD>(std::strlen(text)), &extent);
    SetFileFreeText(text);
  }
  // The rewrite of one section of that file.
  Put("w.kst", data, size);
  SetFileWriteSection(Context(), TEXT("C:\\w.kst"), TEXT("P"), "[P]\r\nk=v\r\n", 10);

  // The reader of a context in the chosen mode; the settings are reset afterwards.
  static const DWORD kModes[] = {
      static_cast<DWORD>(kSfRead), kSfRead | kSfPreset,           kSfRead | kSfQuality, kSfRead | kSfStamp,
      kSfRead | kSfCustomSize,     kSfRead | kSfSourceCustomSize, kSfRead | kSfAllKeys, kSfRead | kSfInstall};
  kelptest::OptionContext& ctx = Context();
  SetFileTransferItems(file, kModes[choice & 7], ctx);
  if (choice & 8) {
    SetFileTransferRange(file, kSfRead, ctx, 10001, 10434);
    SetFileTransferItemRange(file, kSfRead, ctx, TEXT("P"), 1453, 1543);
  }
  std::memset(ctx.settings(), 0, kSettingsBlockSize);
  kelptest::WriteSectionStarts(ctx.settings());
  return 0;
}
