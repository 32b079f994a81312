// The colour-management service on the sandbox. A profile is checked as an
// ICC profile (the header's size within the data, the "acsp" signature) and
// keeps its class and colour space; a transform goes from the logical colour
// space (sRGB) to the colour space of its destination profile, which is RGB,
// CMYK or grey. The translations are the plain device formulas, not a colour
// engine: enough for a driver to make, use and delete transforms.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi_engine.h"
#include "platform/src/internal.h"
#include "platform/win32.h"

namespace {

// The colour spaces a profile may have here. The one taken from the destination profile decides
// which formula and which output type TranslateColors uses.
enum class Space { Rgb, Cmyk, Gray };

// All that is kept of an opened profile is its colour space; the profile's bytes are not needed
// after ReadHeader.
struct Profile {
  Space space = Space::Rgb;
};
struct Transform {
  // Stays RGB when CreateColorTransformW gets no destination profile.
  Space target = Space::Rgb;
};

// One lock covers both maps and the counter. The counter is shared, so a profile and a transform
// never have the same handle and one passed for the other is simply not found.
struct Registry {
  std::mutex lock;
  std::map<uintptr_t, Profile> profiles;
  std::map<uintptr_t, Transform> transforms;
  uintptr_t next = 0x7C10;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// ICC profiles store their numbers with the high byte first, whatever the machine's own order.
DWORD BigEndian(const BYTE* p) {
  return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

// Reads the profile's own size at offset 0, the colour space at 16 and the signature at 36. The
// size check on the first line makes these reads stay inside the data. A space other than the
// three, such as Lab, is refused, and out is then left alone.
bool ReadHeader(const BYTE* data, DWORD size, Profile& out) {
  constexpr DWORD kHeader = 128;
  if (!data || size < kHeader) return false;
  DWORD declared = BigEndian(data);
  if (declared < kHeader || declared > size) return false;
  if (std::memcmp(data + 36, "acsp", 4) != 0) return false;
  if (std::memcmp(data + 16, "RGB ", 4) == 0)
    out.space = Space::Rgb;
  else if (std::memcmp(data + 16, "CMYK", 4) == 0)
    out.space = Space::Cmyk;
  else if (std::memcmp(data + 16, "GRAY", 4) == 0)
    out.space = Space::Gray;
  else
    return false;
  return true;
}

// Brings a colour to the range 0 to 1; a grey one becomes three equal channels. TranslateColors
// admits only the two types handled here, which is why it can ignore the result.
bool ReadRgb(const COLOR& c, COLORTYPE type, double rgb[3]) {
  switch (type) {
    case COLOR_RGB:
      rgb[0] = c.rgb.red / 65535.0, rgb[1] = c.rgb.green / 65535.0, rgb[2] = c.rgb.blue / 65535.0;
      return true;
    case COLOR_GRAY:
      rgb[0] = rgb[1] = rgb[2] = c.gray.gray / 65535.0;
      return true;
    default:
      return false;
  }
}

// Clamps before scaling, so the cast cannot overflow, and rounds: 0.5 gives 32768 and 1.0 gives
// 65535.
WORD Word(double v) { return static_cast<WORD>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); }

}  // namespace

using namespace kelpwin;

HPROFILE WINAPI OpenColorProfileW(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD, DWORD) {
  if (Injected("OpenColorProfileW")) return nullptr;
  if (!pProfile || (dwDesiredAccess != PROFILE_READ && dwDesiredAccess != PROFILE_READWRITE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Profile p;
  if (pProfile->dwType == PROFILE_MEMBUFFER) {
    if (!ReadHeader(static_cast<const BYTE*>(pProfile->pProfileData), pProfile->cbDataSize, p)) {
      SetLastError(ERROR_INVALID_PROFILE);
      return nullptr;
    }
  } else if (pProfile->dwType == PROFILE_FILENAME) {
    HANDLE f = CreateFileW(static_cast<LPCWSTR>(pProfile->pProfileData), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The last error is left as CreateFileW set it.
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    BYTE data[4096];
    DWORD got = 0;
    BOOL read = ReadFile(f, data, sizeof data, &got, nullptr);
    // Closed before the result is looked at, so that the failure path does not leak the handle.
    CloseHandle(f);
    if (!read || !ReadHeader(data, got, p)) {
      SetLastError(ERROR_INVALID_PROFILE);
      return nullptr;
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Registry& r = Reg();
  // Taken only now, so no file is read while other threads wait for the registry.
  std::lock_guard<std::mutex> g(r.lock);
  uintptr_t h = r.next += 4;
  r.profiles[h] = p;
  return reinterpret_cast<HPROFILE>(h);
}

BOOL WINAPI CloseColorProfile(HPROFILE hProfile) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.profiles.erase(reinterpret_cast<uintptr_t>(hProfile))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HTRANSFORM WINAPI CreateColorTransformW(LPLOGCOLORSPACEW pLogColorSpace, HPROFILE hDestProfile,
                                        HPROFILE hTargetProfile, DWORD dwFlags) {
  if (Injected("CreateColorTransformW")) return nullptr;
  // The mode is in the low word of the flags; the high bits are not examined.
  if (!pLogColorSpace || (dwFlags & 0xFFFF) > BEST_MODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  Transform t;
  if (hDestProfile) {
    auto it = r.profiles.find(reinterpret_cast<uintptr_t>(hDestProfile));
    if (it == r.profiles.end()) {
      SetLastError(ERROR_INVALID_PROFILE);
      return nullptr;
    }
    // The colour space is copied, not linked, so the profile may be closed while the transform is
    // still in use.
    t.target = it->second.space;
  }
  // The target profile only has to be open; it does not change the translation.
  if (hTargetProfile && !r.profiles.count(reinterpret_cast<uintptr_t>(hTargetProfile))) {
    SetLastError(ERROR_INVALID_PROFILE);
    return nullptr;
  }
  uintptr_t h = r.next += 4;
  r.transforms[h] = t;
  return reinterpret_cast<HTRANSFORM>(h);
}

BOOL WINAPI DeleteColorTransform(HTRANSFORM hxform) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.transforms.erase(reinterpret_cast<uintptr_t>(hxform))) {
    SetLastError(ERROR_INVALID_TRANSFORM);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI TranslateColors(HTRANSFORM hColorTransform, PCOLOR paInputColors, DWORD nColors,
                            COLORTYPE ctInput, PCOLOR paOutputColors, COLORTYPE ctOutput) {
  Transform t;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.transforms.find(reinterpret_cast<uintptr_t>(hColorTransform));
    if (it == r.transforms.end()) {
      SetLastError(ERROR_INVALID_TRANSFORM);
      return FALSE;
    }
    // Works on a copy once the lock is released, so a long run blocks nobody and deleting the
    // transform meanwhile does not disturb it.
    t = it->second;
  }
  // Null arrays are accepted when there are no colours to translate.
  if ((nColors && (!paInputColors || !paOutputColors)) || (ctInput != COLOR_RGB && ctInput != COLOR_GRAY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COLORTYPE wanted = t.target == Space::Cmyk   ? COLOR_CMYK
                           : t.target == Space::Gray ? COLOR_GRAY
                                                     : COLOR_RGB;
  // The caller must name the type that fits the transform's destination; no further conversion is
  // made.
  if (ctOutput != wanted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (DWORD i = 0; i < nColors; ++i) {
    double c[3];
    ReadRgb(paInputColors[i], ctInput, c);
    // Each colour is read completely before its result is stored, so input and output may be the
    // same array.
    COLOR out{};
    if (t.target == Space::Rgb) {
      out.rgb = RGBCOLOR{Word(c[0]), Word(c[1]), Word(c[2])};
    } else if (t.target == Space::Gray) {
      // The weights add up to 1, so white stays 65535, while pure red becomes 19595.
      out.gray.gray = Word(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
    } else {
      // Black is what the brightest channel lacks, and the other inks are scaled to the rest. For
      // (0.5, 0.25, 0) k and d are both 0.5, giving 0, 0.5, 1 and 0.5. For pure black d would be
      // 0, so 1 is used and only the black ink remains.
      double k = 1.0 - std::max({c[0], c[1], c[2]});
      double d = k < 1.0 ? 1.0 - k : 1.0;
      out.cmyk =
          CMYKCOLOR{Word((1 - c[0] - k) / d), Word((1 - c[1] - k) / d), Word((1 - c[2] - k) / d), Word(k)};
    }
    paOutputColors[i] = out;
  }
  return TRUE;
}

namespace kelp::gdi {

// Counts the profiles opened and not yet closed. Transforms made from them are counted apart and
// do not keep a profile in the table.
size_t LiveColorProfiles() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  return r.profiles.size();
}

size_t LiveColorTransforms() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  return r.transforms.size();
}

}  // namespace kelp::gdi
