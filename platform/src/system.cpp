// System facts: the Windows folders, version, locale, time, the user's
// profile and known folders, environment variables.
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include "platform/src/security_object.h"

using namespace kelpwin;

namespace {

UINT CopyDir(const std::u16string& dir, LPWSTR buffer, UINT size) {
  if (!buffer || size < dir.size() + 1) return static_cast<UINT>(dir.size() + 1);
  std::memcpy(buffer, dir.data(), (dir.size() + 1) * sizeof(WCHAR));
  return static_cast<UINT>(dir.size());
}

UINT CopyDirA(const std::u16string& dir, LPSTR buffer, UINT size) {
  std::string a = WideToAnsi(dir);
  if (!buffer || size < a.size() + 1) return static_cast<UINT>(a.size() + 1);
  std::memcpy(buffer, a.c_str(), a.size() + 1);
  return static_cast<UINT>(a.size());
}

const std::u16string kWindowsDir = u"C:\\Windows";
const std::u16string kSystemDir = u"C:\\Windows\\system32";

}  // namespace

UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return CopyDir(kWindowsDir, buffer, size); }
UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size) {
  return CopyDir(kWindowsDir, buffer, size);
}
UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) { return CopyDir(kSystemDir, buffer, size); }
UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) { return CopyDirA(kWindowsDir, buffer, size); }
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) { return CopyDirA(kSystemDir, buffer, size); }

// ---- version

namespace {
WORD SuiteMask(const MachineFacts& f) {
  WORD m = f.os.suite_mask;
  if (f.terminal_server)
    m |= VER_SUITE_TERMINAL;
  else
    m &= static_cast<WORD>(~VER_SUITE_TERMINAL);
  return m;
}
}  // namespace

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  MachineFacts f = Facts();
  info->dwMajorVersion = f.os.major;
  info->dwMinorVersion = f.os.minor;
  info->dwBuildNumber = f.os.build;
  info->dwPlatformId = f.os.platform_id;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::memcpy(info->szCSDVersion, f.os.csd.data(), std::min<size_t>(f.os.csd.size(), 127) * sizeof(WCHAR));
  if (size == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
    ex->wServicePackMajor = f.os.sp_major;
    ex->wServicePackMinor = f.os.sp_minor;
    ex->wSuiteMask = SuiteMask(f);
    ex->wProductType = f.os.product_type;
    ex->wReserved = 0;
  }
  return TRUE;
}

namespace {
int BitIndex(DWORD type) {
  for (int i = 0; i < 8; ++i)
    if (type == (1u << i)) return i;
  return -1;
}
BYTE ConditionOf(ULONGLONG mask, DWORD type) {
  int i = BitIndex(type);
  return i < 0 ? 0 : static_cast<BYTE>((mask >> (i * 3)) & 7);
}
bool Compare(uint64_t have, uint64_t want, BYTE cond) {
  switch (cond) {
    case VER_EQUAL:
      return have == want;
    case VER_GREATER:
      return have > want;
    case VER_GREATER_EQUAL:
      return have >= want;
    case VER_LESS:
      return have < want;
    case VER_LESS_EQUAL:
      return have <= want;
    default:
      return false;
  }
}
}  // namespace

// Each type bit keeps its condition in three bits of the mask.
ULONGLONG WINAPI VerSetConditionMask(ULONGLONG mask, DWORD type, BYTE condition) {
  for (int i = 0; i < 8; ++i) {
    if (!(type & (1u << i))) continue;
    mask &= ~(7ULL << (i * 3));
    mask |= static_cast<ULONGLONG>(condition & 7) << (i * 3);
  }
  return mask;
}

// Major, minor and service-pack numbers compare as one version when they
// share a condition; the suite test is VER_AND (all) or VER_OR (any).
BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW want, DWORD type_mask, DWORDLONG cond_mask) {
  if (!want || !type_mask || !cond_mask) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MachineFacts f = Facts();
  bool ok = true;
  const DWORD version_bits =
      VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR;
  if (type_mask & version_bits) {
    BYTE cond = 0;
    uint64_t have = 0, need = 0;
    struct Part {
      DWORD bit;
      uint64_t have, need;
    } parts[] = {{VER_MAJORVERSION, f.os.major, want->dwMajorVersion},
                 {VER_MINORVERSION, f.os.minor, want->dwMinorVersion},
                 {VER_SERVICEPACKMAJOR, f.os.sp_major, want->wServicePackMajor},
                 {VER_SERVICEPACKMINOR, f.os.sp_minor, want->wServicePackMinor}};
    for (const auto& p : parts) {
      have <<= 16;
      need <<= 16;
      if (type_mask & p.bit) {
        if (!cond) cond = ConditionOf(cond_mask, p.bit);
        have |= p.have & 0xFFFF;
        need |= p.need & 0xFFFF;
      }
    }
    ok = ok && Compare(have, need, cond);
  }
  if (type_mask & VER_BUILDNUMBER)
    ok = ok && Compare(f.os.build, want->dwBuildNumber, ConditionOf(cond_mask, VER_BUILDNUMBER));
  if (type_mask & VER_PLATFORMID)
    ok = ok && Compare(f.os.platform_id, want->dwPlatformId, ConditionOf(cond_mask, VER_PLATFORMID));
  if (type_mask & VER_PRODUCT_TYPE)
    ok = ok && Compare(f.os.product_type, want->wProductType, ConditionOf(cond_mask, VER_PRODUCT_TYPE));
  if (type_mask & VER_SUITENAME) {
    WORD have = SuiteMask(f);
    BYTE cond = ConditionOf(cond_mask, VER_SUITENAME);
    ok = ok &&
         (cond == VER_OR ? (have & want->wSuiteMask) != 0 : (have & want->wSuiteMask) == want->wSuiteMask);
  }
  if (!ok) SetLastError(ERROR_OLD_WIN_VERSION);
  return ok ? TRUE : FALSE;
}

// ---- locale

namespace {
struct LocaleRow {
  LANGID lang;
  const char16_t* country_code;
  UINT acp;
  const char16_t* iso_lang;
  const char16_t* iso_country;
  const char16_t* english;
  const char16_t* decimal;
};
const LocaleRow kLocales[] = {
    {0x0409, u"1", 1252, u"en", u"US", u"English", u"."},
    {0x0809, u"44", 1252, u"en", u"GB", u"English", u"."},
    {0x0407, u"49", 1252, u"de", u"DE", u"German", u","},
    {0x040C, u"33", 1252, u"fr", u"FR", u"French", u","},
    {0x0410, u"39", 1252, u"it", u"IT", u"Italian", u","},
    {0x0C0A, u"34", 1252, u"es", u"ES", u"Spanish", u","},
    {0x040A, u"34", 1252, u"es", u"ES", u"Spanish", u","},  // traditional sort
    {0x0413, u"31", 1252, u"nl", u"NL", u"Dutch", u","},
    {0x0416, u"55", 1252, u"pt", u"BR", u"Portuguese", u","},
    {0x080A, u"52", 1252, u"es", u"MX", u"Spanish", u"."},
    {0x1009, u"2", 1252, u"en", u"CA", u"English", u"."},
    {0x0816, u"351", 1252, u"pt", u"PT", u"Portuguese", u","},
    {0x041D, u"46", 1252, u"sv", u"SE", u"Swedish", u","},
    {0x0406, u"45", 1252, u"da", u"DK", u"Danish", u","},
    {0x0414, u"47", 1252, u"nb", u"NO", u"Norwegian", u","},
    {0x040B, u"358", 1252, u"fi", u"FI", u"Finnish", u","},
    {0x0405, u"420", 1250, u"cs", u"CZ", u"Czech", u","},
    {0x0415, u"48", 1250, u"pl", u"PL", u"Polish", u","},
    {0x040E, u"36", 1250, u"hu", u"HU", u"Hungarian", u","},
    {0x0419, u"7", 1251, u"ru", u"RU", u"Russian", u","},
    {0x0411, u"81", 932, u"ja", u"JP", u"Japanese", u"."},
    {0x0404, u"886", 950, u"zh", u"TW", u"Chinese", u"."},
    {0x0804, u"86", 936, u"zh", u"CN", u"Chinese", u"."},
    {0x0412, u"82", 949, u"ko", u"KR", u"Korean", u"."},
};

LCID Resolve(LCID lcid) {
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL)
    return Facts().locale;
  return lcid;
}

const LocaleRow* Find(LCID lcid) {
  for (const auto& row : kLocales)
    if (row.lang == LANGIDFROMLCID(Resolve(lcid))) return &row;
  return nullptr;
}
}  // namespace

namespace kelp::sandbox {
LCID LocaleByName(const std::string& name) {
  for (const auto& row : kLocales)
    if (ToUtf8(row.iso_lang) + "-" + ToUtf8(row.iso_country) == name) return row.lang;
  return 0;
}
std::string LocaleName(LCID lcid) {
  for (const auto& row : kLocales)
    if (row.lang == LANGIDFROMLCID(lcid)) return ToUtf8(row.iso_lang) + "-" + ToUtf8(row.iso_country);
  return std::string();
}
}  // namespace kelp::sandbox

LCID WINAPI GetUserDefaultLCID(void) { return Facts().locale; }
LANGID WINAPI GetUserDefaultLangID(void) { return LANGIDFROMLCID(Facts().locale); }

namespace {
LANGID UiLanguage() {
  const MachineFacts facts = Facts();
  return facts.ui_language ? facts.ui_language : LANGIDFROMLCID(facts.locale);
}
}  // namespace

LANGID WINAPI GetUserDefaultUILanguage(void) { return UiLanguage(); }
LCID WINAPI GetSystemDefaultLCID(void) { return Facts().locale; }
LANGID WINAPI GetSystemDefaultLangID(void) { return LANGIDFROMLCID(Facts().locale); }
LANGID WINAPI GetSystemDefaultUILanguage(void) { return UiLanguage(); }

int WINAPI GetLocaleInfoW(LCID lcid, LCTYPE type, LPWSTR data, int size) {
  const LocaleRow* row = Find(lcid);
  if (!row || size < 0 || (size && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool number = type & LOCALE_RETURN_NUMBER;
  type &= ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
  std::u16string v;
  char16_t hex[8];
  switch (type) {
    case LOCALE_ILANGUAGE: {
      static const char16_t* digits = u"0123456789abcdef";
      for (int k = 0; k < 4; ++k) hex[k] = digits[(row->lang >> (12 - 4 * k)) & 0xF];
      v.assign(hex, 4);
      break;
    }
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
      v = row->country_code;
      break;
    case LOCALE_IDEFAULTANSICODEPAGE:
      v = FromUtf8(std::to_string(row->acp));
      break;
    case LOCALE_SISO639LANGNAME:
      v = row->iso_lang;
      break;
    case LOCALE_SISO3166CTRYNAME:
    case LOCALE_SABBREVCTRYNAME:
      v = row->iso_country;
      break;
    case LOCALE_SENGLANGUAGE:
    case LOCALE_SLANGUAGE:
      v = row->english;
      break;
    case LOCALE_SDECIMAL:
      v = row->decimal;
      break;
    case LOCALE_STHOUSAND:
      v = row->decimal[0] == u',' ? u"." : u",";
      break;
    case LOCALE_IMEASURE:
      v = row->lang == 0x0409 ? u"1" : u"0";
      break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  if (number) {
    DWORD n = static_cast<DWORD>(std::stoul(ToUtf8(v), nullptr, type == LOCALE_ILANGUAGE ? 16 : 10));
    if (size == 0) return 2;
    if (size < 2) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(data, &n, sizeof n);
    return 2;
  }
  if (size == 0) return static_cast<int>(v.size() + 1);
  if (static_cast<size_t>(size) < v.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, v.c_str(), (v.size() + 1) * sizeof(WCHAR));
  return static_cast<int>(v.size() + 1);
}

int WINAPI GetLocaleInfoA(LCID lcid, LCTYPE type, LPSTR data, int size) {
  WCHAR w[128];
  int n = GetLocaleInfoW(lcid, type & ~static_cast<LCTYPE>(LOCALE_RETURN_NUMBER), w, 128);
  if (!n) return 0;
  std::string a = WideToAnsi(std::u16string_view(w, static_cast<size_t>(n)));
  if (size == 0) return static_cast<int>(a.size());
  if (static_cast<size_t>(size) < a.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, a.data(), a.size());
  return static_cast<int>(a.size());
}

// ---- user and folders

// The size is counted in characters with the terminator, in and out.
BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = EffectiveIdentity().user;
  if (!buffer || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *size = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

BOOL WINAPI GetUserProfileDirectoryW(HANDLE token, LPWSTR dir, LPDWORD size) {
  auto t = HandleAs<TokenObject>(token);
  if (!t || !size) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::u16string path = u"C:\\Users\\" + t->identity.user;
  if (t->identity.user == ProcessIdentity().user) path = UserProfileDir();
  if (!dir || *size < path.size() + 1) {
    *size = static_cast<DWORD>(path.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(dir, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  *size = static_cast<DWORD>(path.size() + 1);
  return TRUE;
}

extern "C" {
const GUID FOLDERID_LocalAppDataLow = {
    0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};
const GUID FOLDERID_LocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
const GUID FOLDERID_RoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3E, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
const GUID FOLDERID_ProgramData = {
    0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};
}

HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  std::u16string base = UserProfileDir();
  if (token) {
    if (auto t = HandleAs<TokenObject>(token)) base = u"C:\\Users\\" + t->identity.user;
  } else if (EffectiveIdentity().user != ProcessIdentity().user) {
    // No token: the current user, which is the impersonated one while a
    // thread impersonates.
    base = u"C:\\Users\\" + EffectiveIdentity().user;
  }
  std::u16string p;
  if (std::memcmp(&id, &FOLDERID_LocalAppDataLow, sizeof(GUID)) == 0)
    p = base + u"\\AppData\\LocalLow";
  else if (std::memcmp(&id, &FOLDERID_LocalAppData, sizeof(GUID)) == 0)
    p = base + u"\\AppData\\Local";
  else if (std::memcmp(&id, &FOLDERID_RoamingAppData, sizeof(GUID)) == 0)
    p = base + u"\\AppData\\Roaming";
  else if (std::memcmp(&id, &FOLDERID_ProgramData, sizeof(GUID)) == 0)
    p = u"C:\\ProgramData";
  else
    return E_INVALIDARG;
  if (flags & KF_FLAG_CREATE) CreateDirectoryW(p.c_str(), nullptr);
  auto* out = static_cast<PWSTR>(CoTaskMemAlloc((p.size() + 1) * sizeof(WCHAR)));
  if (!out) return E_OUTOFMEMORY;
  std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(WCHAR));
  *path = out;
  return S_OK;
}

// ---- time

namespace {
constexpr uint64_t kTicksPerDay = 864000000000ULL;

SYSTEMTIME FromTm(const std::tm& tm, int ms) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}
}  // namespace

namespace {
void Now(LPSYSTEMTIME out, bool local) {
  MachineFacts f = Facts();
  if (f.time_fixed) {
    *out = f.time;
    return;
  }
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  std::tm tm;
  time_t t = tv.tv_sec;
  if (local)
    ::localtime_r(&t, &tm);
  else
    ::gmtime_r(&t, &tm);
  *out = FromTm(tm, static_cast<int>(tv.tv_usec / 1000));
}
}  // namespace

// A time a test fixes stands for both the local and the system time.
void WINAPI GetLocalTime(LPSYSTEMTIME out) { Now(out, true); }

void WINAPI GetSystemTime(LPSYSTEMTIME out) { Now(out, false); }

void WINAPI GetSystemTimeAsFileTime(LPFILETIME out) {
  SYSTEMTIME st;
  GetSystemTime(&st);
  SystemTimeToFileTime(&st, out);
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  uint64_t v = (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
  if (v >> 63) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = static_cast<int64_t>(v / kTicksPerDay);
  uint64_t rest = v % kTicksPerDay;
  // Days since 1601-01-01 to a civil date.
  int64_t z = days - 134774 + 719468;  // 1601 -> 1970 -> civil epoch 0000-03-01
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  st->wYear = static_cast<WORD>(y + (m <= 2));
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = static_cast<WORD>(rest / 36000000000ULL);
  st->wMinute = static_cast<WORD>(rest / 600000000ULL % 60);
  st->wSecond = static_cast<WORD>(rest / 10000000ULL % 60);
  st->wMilliseconds = static_cast<WORD>(rest / 10000ULL % 1000);
  return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  if (st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t y = st->wYear - (st->wMonth <= 2);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = st->wMonth > 2 ? st->wMonth - 3 : st->wMonth + 9;
  int64_t doy = (153 * mp + 2) / 5 + st->wDay - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = era * 146097 + doe - 719468 + 134774;
  uint64_t v = static_cast<uint64_t>(days) * kTicksPerDay + st->wHour * 36000000000ULL +
               st->wMinute * 600000000ULL + st->wSecond * 10000000ULL + st->wMilliseconds * 10000ULL;
  ft->dwLowDateTime = static_cast<DWORD>(v);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
  return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* ft, LPFILETIME local) {
  time_t now = ::time(nullptr);
  std::tm tm;
  ::localtime_r(&now, &tm);
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime);
  v += static_cast<int64_t>(tm.tm_gmtoff) * 10000000LL;
  local->dwLowDateTime = static_cast<DWORD>(v);
  local->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(v) >> 32);
  return TRUE;
}

DWORD WINAPI GetTickCount(void) { return TickNow(); }

ULONGLONG WINAPI GetTickCount64(void) { return TickNow(); }

// Sleeps for real; a frozen tick clock moves on by the same amount.
void WINAPI Sleep(DWORD ms) {
  AdvanceFrozenTicks(ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- environment: the process's Windows variables, kept apart from the host's.

namespace {
std::mutex g_env_mutex;
std::map<std::u16string, std::pair<std::u16string, std::u16string>>& Env() {
  static std::map<std::u16string, std::pair<std::u16string, std::u16string>> env = [] {
    std::map<std::u16string, std::pair<std::u16string, std::u16string>> m;
    auto put = [&](std::u16string k, std::u16string v) { m[Upper(k)] = {k, v}; };
    put(u"SystemRoot", u"C:\\Windows");
    put(u"windir", u"C:\\Windows");
    put(u"SystemDrive", u"C:");
    put(u"Path", u"C:\\Windows\\system32;C:\\Windows");
    put(u"TEMP", u"C:\\Windows\\Temp");
    put(u"TMP", u"C:\\Windows\\Temp");
    return m;
  }();
  return env;
}
}  // namespace

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string value;
  {
    std::lock_guard<std::mutex> lock(g_env_mutex);
    std::u16string key = Upper(name);
    if (key == u"USERPROFILE") {
      value = UserProfileDir();  // made with its folders, as a user's profile has them
    } else {
      auto it = Env().find(key);
      if (it == Env().end()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
      }
      value = it->second.second;
    }
  }
  if (!buffer || size < value.size() + 1) return static_cast<DWORD>(value.size() + 1);
  std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(value.size());
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_env_mutex);
  std::u16string key = Upper(name);
  if (!value)
    Env().erase(key);
  else
    Env()[key] = {name, value};
  return TRUE;
}

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }
DWORD WINAPI GetCurrentThreadId(void) { return static_cast<DWORD>(kelpwin::ThreadIdNow()); }
HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }
