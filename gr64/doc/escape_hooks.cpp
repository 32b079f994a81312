// Printer escapes, colour transforms and the dither colour. The escapes answer
// the standard queries, take the copy count and raw pass-through data, and
// hand the job strings, the settings path and the job texts into the PDEV's
// driver context. Every size an escape reads or writes is checked against the
// buffer it came with.
#include <cstring>
#include <string>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "gr64/doc/escapes.h"
#include "gr64/jobcmd/job_text_table.h"
#include "gr64/pdev/pdev_record.h"

namespace {

constexpr int kHighestCopies = 999;
constexpr char kTechnology[] = "KELP";
constexpr char kGraphicsCore[] = "PIXBASE.LIB MASTER 1.66.05";

// The job strings that arrive as 8-bit text, by escape.
struct JobStringEscape {
  ULONG escape;
  WORD option;
};
constexpr JobStringEscape kJobStrings[] = {
    {111, opt::kdmUserCode},
    {112, opt::kdmOwnerName},
    {113, opt::kdmJOBPassword},
    {114, opt::kdmUserID},
    {115, opt::kdmDocumentName},
    {116, opt::kdmTelNo},
    {118, opt::kdmStoredPassword},
    {123, opt::wdmAuthenticationUserName},
    {124, opt::wdmAuthenticationNetworkKey},
    {125, opt::wdmAuthenticationPassword},
};

// The 8-bit text of an escape's input: up to its first zero, never beyond
// the input's size. False when it holds a control character (a job string
// ends up in a command line of the job).
bool InputText(ULONG cjIn, const void* pvIn, std::string& text) {
  text.clear();
  if (!pvIn) return true;
  const auto* p = static_cast<const char*>(pvIn);
  for (ULONG i = 0; i < cjIn && p[i]; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == 0x7F) return false;
    text.push_back(p[i]);
  }
  return true;
}

ULONG StoreJobString(PdevRecord* p, WORD option, ULONG cjIn, const void* pvIn) {
  std::string text;
  if (!InputText(cjIn, pvIn, text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  OptionKey* key = OptFindKey(p->ctx, option);
  if (!key) return 0;
  OptStoreRaw(p->ctx, key, reinterpret_cast<UINT_PTR>(text.c_str()));
  return 1;
}

// A small value read back: written as u16 when an output is given; an output
// too small for it fails.
ULONG WriteWord(UINT64 value, ULONG cjOut, void* pvOut) {
  if (!pvOut) return 1;
  if (cjOut < sizeof(WORD)) return 0;
  const WORD w = static_cast<WORD>(value);
  std::memcpy(pvOut, &w, sizeof w);
  return 1;
}

ULONG WriteText(const char* text, size_t n, ULONG cjOut, void* pvOut) {
  if (!pvOut || cjOut < n + 1) return 0;
  std::memcpy(pvOut, text, n);
  static_cast<char*>(pvOut)[n] = 0;
  return 1;
}

LONG ReadDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  LONG v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (v < 100000000) v = v * 10 + (text[i] - '0');
  return negative ? -v : v;
}

bool IsSeparator(WCHAR c) { return c == '\\' || c == '/'; }

}  // namespace

BOOL DrawEscapeSupported(const PdevRecord* p, ULONG escape) {
  switch (escape) {
    case QUERYESCSUPPORT:
    case SETCOPYCOUNT:
    case GETTECHNOLOGY:
    case GETDEVICEUNITS:
    case 140:
    case 141:
      return TRUE;
    case PASSTHROUGH:
      return p && p->passThrough ? TRUE : FALSE;
    default:
      return escape >= 111 && escape <= 126 ? TRUE : FALSE;
  }
}

BOOL EscSetSettingsPath(DriverContext* ctx, const WCHAR* text, size_t chars) {
  if (!ctx || !ctx->work) return FALSE;
  WCHAR* current = ctx->work->modelIniPath;
  std::u16string given(reinterpret_cast<const char16_t*>(text), chars);
  // The folder of the settings file in use: the new file must lie in it.
  size_t folderEnd = 0;
  for (size_t i = 0; i < static_cast<size_t>(kPathChars) && current[i]; ++i)
    if (IsSeparator(current[i])) folderEnd = i + 1;
  if (folderEnd == 0) return FALSE;
  std::u16string folder(reinterpret_cast<const char16_t*>(current), folderEnd);
  std::u16string name = given;
  size_t lastSeparator = std::u16string::npos;
  for (size_t i = 0; i < given.size(); ++i)
    if (IsSeparator(given[i])) lastSeparator = i;
  if (lastSeparator != std::u16string::npos) {
    // A full path names the same folder (in any letter case).
    if (lastSeparator + 1 != folder.size()) return FALSE;
    for (size_t i = 0; i < folder.size(); ++i) {
      char16_t a = given[i], b = folder[i];
      if (a >= 'a' && a <= 'z') a = static_cast<char16_t>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char16_t>(b - 32);
      if (IsSeparator(a) && IsSeparator(b)) continue;
      if (a != b) return FALSE;
    }
    name = given.substr(lastSeparator + 1);
  }
  // A bare file name: no drive, no stream, no parent folder, no control
  // character.
  if (name.empty() || name == u"." || name == u"..") return FALSE;
  for (char16_t c : name)
    if (c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return FALSE;
  std::u16string path = folder + name;
  if (path.size() > static_cast<size_t>(kPathChars - 2)) return FALSE;
  std::memcpy(current, path.data(), path.size() * sizeof(WCHAR));
  current[path.size()] = 0;
  return TRUE;
}

ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PdevRecord* p = PdevOfSurface(pso);
  if (!p) return 0;
  if (!pvIn) cjIn = 0;
  if (!DrawEscapeSupported(p, iEsc)) return 0;
  switch (iEsc) {
    case QUERYESCSUPPORT: {
      if (cjIn < sizeof(WORD)) return 0;
      WORD asked = 0;
      std::memcpy(&asked, pvIn, sizeof asked);
      if (!DrawEscapeSupported(p, asked)) return 0;
      return asked == SETCOPYCOUNT ? kHighestCopies : 1;
    }
    case SETCOPYCOUNT: {
      if (cjIn < sizeof(INT32)) return static_cast<ULONG>(-1);
      INT32 copies = 0;
      std::memcpy(&copies, pvIn, sizeof copies);
      if (copies > kHighestCopies - 1) copies = kHighestCopies;
      if (copies < 1) copies = 1;
      p->copies = static_cast<SHORT>(copies);
      OptSetRaw(p->ctx, opt::dmCopies, static_cast<UINT64>(copies));
      if (pvOut && cjOut >= sizeof copies) std::memcpy(pvOut, &copies, sizeof copies);
      return 1;
    }
    case PASSTHROUGH: {
      if (cjIn < sizeof(WORD)) return static_cast<ULONG>(-1);
      WORD count = 0;
      std::memcpy(&count, pvIn, sizeof count);
      if (static_cast<ULONG>(count) > cjIn - sizeof(WORD)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<ULONG>(-1);
      }
      if (!(p->state & kPdevDocStarted) ||
          !OutPassThrough(&p->out, static_cast<BYTE*>(pvIn) + sizeof(WORD), count))
        return static_cast<ULONG>(-1);
      return count;
    }
    case GETTECHNOLOGY:
      return WriteText(kTechnology, sizeof kTechnology - 1, cjOut, pvOut);
    case GETDEVICEUNITS: {
      INT32 units[4] = {p->printableDots[0], p->printableDots[1], 0, 0};
      if (p->state & kPdevPageOpen) {
        units[2] = p->printableOffset[0];
        units[3] = p->printableOffset[1];
      }
      if (!pvOut || cjOut < sizeof units) return 0;
      std::memcpy(pvOut, units, sizeof units);
      return 1;
    }
    case 117: {
      std::string text;
      if (!InputText(cjIn, pvIn, text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      OptSetRaw(p->ctx, opt::kdmTelLine, static_cast<UINT64>(static_cast<BYTE>(ReadDecimal(text))));
      return 1;
    }
    case 119:
      return WriteWord(OptGetRaw(p->ctx, opt::dmDefaultSource), cjOut, pvOut);
    case 120:
      return WriteWord(OptGetRaw(p->ctx, opt::kdmPrnMethod), cjOut, pvOut);
    case 126:
      return WriteWord(OptGetRaw(p->ctx, opt::kdmAPIUseFlag), cjOut, pvOut);
    case 121: {
      // A settings file of the folder in use; anything that would point the
      // driver's settings elsewhere is refused.
      const auto* text = static_cast<const WCHAR*>(pvIn);
      size_t chars = 0;
      while (chars < cjIn / sizeof(WCHAR) && chars < static_cast<size_t>(kPathChars - 2)) {
        WCHAR c;
        std::memcpy(&c, text + chars, sizeof c);
        if (!c) break;
        ++chars;
      }
      if (!chars) return 0;
      std::u16string copy(chars, u'\0');
      std::memcpy(copy.data(), text, chars * sizeof(WCHAR));
      if (!EscSetSettingsPath(p->ctx, reinterpret_cast<const WCHAR*>(copy.c_str()), chars)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      return 1;
    }
    case 122:
      if (!pvIn) return 1;
      JobCmdCopyStringTable(pvIn, cjIn);
      return 1;
    case 140:
      return WriteText(kGraphicsCore, sizeof kGraphicsCore - 1, cjOut, pvOut);
    case 141: {
      const WCHAR* name =
          p->ctx && p->ctx->constants ? p->ctx->constants->slot[kDcSpoolLibrary].text : nullptr;
      if (!name || !pvOut) return 0;
      // Measured first: a buffer too small for the name gets nothing.
      int n = WideCharToMultiByte(932, 0, name, -1, nullptr, 0, nullptr, nullptr);
      if (n <= 0 || static_cast<ULONG>(n) > cjOut) return 0;
      n = WideCharToMultiByte(932, 0, name, -1, static_cast<char*>(pvOut), n, nullptr, nullptr);
      return n > 0 ? 1 : 0;
    }
    default:
      break;
  }
  for (const JobStringEscape& j : kJobStrings)
    if (j.escape == iEsc) return StoreJobString(p, j.option, cjIn, pvIn);
  return 0;
}

ULONG APIENTRY DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW pLogColorSpace, PVOID, ULONG,
                                           PVOID pvDestProfile, ULONG cjDestProfile, PVOID, ULONG, DWORD) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (!p) return nullptr;
  // One transform and one profile at a time: a new one replaces the old.
  EscReleaseColorTransform(p);
  PROFILE profile{PROFILE_MEMBUFFER, pvDestProfile, cjDestProfile};
  p->colorProfile = pvDestProfile && cjDestProfile
                        ? OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING)
                        : nullptr;
  if (!p->colorProfile) return nullptr;
  p->colorTransform = CreateColorTransformW(pLogColorSpace, p->colorProfile, nullptr, BEST_MODE);
  if (!p->colorTransform) {
    CloseColorProfile(p->colorProfile);
    p->colorProfile = nullptr;
  }
  return p->colorTransform;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE) {
  PdevRecord* p = PdevOfHandle(dhpdev);
  if (!p) return FALSE;
  EscReleaseColorTransform(p);
  return TRUE;
}

void EscReleaseColorTransform(PdevRecord* p) {
  if (p->colorTransform) DeleteColorTransform(p->colorTransform);
  if (p->colorProfile) CloseColorProfile(p->colorProfile);
  p->colorTransform = nullptr;
  p->colorProfile = nullptr;
}
