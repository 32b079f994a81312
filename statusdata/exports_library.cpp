// Exports about the library itself: the locale of its texts, the peripheral
// profiles, the palette and its version.
#include <cctype>
#include <cstring>

#include "statusdata/library_state.h"
#include "statusdata/status_errors.h"

using namespace quodat;

namespace {

// Answers calls about the library rather than about a printer, each ending in Finish, which sets
// the last error and the BOOL. PatSetLocale looks a name up in kLocales and changes the language
// shared by the whole process; an unknown name leaves the language as it was. The other calls fill
// caller memory: the profile takes a separate size argument, while the version record carries its
// size in its own first DWORD.
struct LocaleRow {
  const char* name;
  LANGID lang;
};
constexpr LocaleRow kLocales[] = {
    {"JP", 0x0411}, {"EN", 0x0409}, {"DE", 0x0407}, {"FR", 0x040C},    {"IT", 0x0410}, {"ES", 0x040A},
    {"NL", 0x0413}, {"SV", 0x041D}, {"DA", 0x0406}, {"NO", 0x0414},    {"CS", 0x0405}, {"HU", 0x040E},
    {"PT", 0x0416}, {"PL", 0x0415}, {"FI", 0x040B}, {"ZH_TW", 0x0404},
};

}  // namespace

KELP_API BOOL WINAPI PatSetLocale(LPCSTR name) {
  if (!name) return Finish(kErrParam);
  char upper[10] = {};
  // At most 9 characters are taken, so the buffer stays terminated. A longer name cannot match by
  // being cut, as the longest table name has 5.
  for (int i = 0; i < 9 && name[i]; ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  for (const LocaleRow& row : kLocales)
    if (std::strcmp(upper, row.name) == 0) {
      SelectLanguage(row.lang);
      return Finish(kOk);
    }
  return Finish(kErrLocale);
}

KELP_API BOOL WINAPI PatGetPeripheralProfile(DWORD kind, LPVOID record, LPDWORD size) {
  if (!size || !record) return Finish(kErrParam);
  // The size is checked before the kind, so a short buffer learns the needed 20 bytes even for an
  // unknown kind.
  if (*size < 20) {
    *size = 20;
    return Finish(kErrBuffer);
  }
  if (!KnownKind(kind)) return Finish(kErrParam);
  // Kind 0x8000 gives 64 and 0 in the third and fourth words, kind 1 gives 3 and 2, the other
  // known kinds 3 and 0.
  const DWORD words[5] = {0x20000, 1, (kind & 0xFFFF) == 0x8000 ? 64u : 3u, (kind & 0xFFFF) == 1 ? 2u : 0u,
                          0};
  std::memcpy(record, words, sizeof words);
  *size = 20;
  return Finish(kOk);
}

KELP_API BOOL WINAPI PatGetPalette(LPVOID palette, LPDWORD size) {
  if (!size || (*size && !palette)) return Finish(kErrParam);
  return Finish(kErrNoPalette);  // the built-in palette table is empty
}

KELP_API BOOL WINAPI PatGetDllVersion(LPVOID record) {
  if (!record) return Finish(kErrParam);
  DWORD words[8];
  // Just the size word is read until it has proved that the record holds all 32 bytes.
  std::memcpy(words, record, 4);
  if (words[0] < 32) return Finish(kErrParam);
  std::memset(words + 1, 0, 28);
  std::memcpy(record, words, sizeof words);
  char path[MAX_PATH] = {};
  DWORD got = GetModuleFileNameA(ModuleHandle, path, MAX_PATH);
  // Cleared so that the check below reports errors of the version calls alone.
  SetLastError(0);
  if (got) {
    DWORD handle = 0;
    DWORD need = GetFileVersionInfoSizeA(path, &handle);
    static thread_local BYTE block[4096];
    if (need && need <= sizeof block && GetFileVersionInfoA(path, 0, sizeof block, block)) {
      VS_FIXEDFILEINFO* fixed = nullptr;
      UINT len = 0;
      if (VerQueryValueA(block, "\\", reinterpret_cast<LPVOID*>(&fixed), &len) && fixed &&
          len >= sizeof *fixed) {
        DWORD ms = fixed->dwFileVersionMS, ls = fixed->dwFileVersionLS;
        words[1] = (HIWORD(ms) & 0xFF) << 24 | (LOWORD(ms) & 0xFF) << 16 | (HIWORD(ls) & 0xFF) << 8 |
                   (LOWORD(ls) & 0xFF);
      }
    }
  }
  DWORD err = GetLastError();
  if (err) return Finish(err);
  words[2] = 0x2000100;
  words[3] = 0x3060000;
  std::memcpy(record, words, sizeof words);
  return Finish(kOk);
}
