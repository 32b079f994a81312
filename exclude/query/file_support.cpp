// File names and paths a caller passes in 8-bit text, and the user items of
// the job-control plug-in.
#include <cstring>

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_support.h"

namespace {

// Checks and splits file names given in the system's ANSI code page, probes whether a file can be
// created, and loads the plug-in's user items into the options. The scans step over double-byte
// characters whole, because a trail byte may have the value of a backslash or a refused character.
// The characters listed here are refused in names and paths alike.
constexpr char kRefused[] = "/:;,*?\"<>|";

bool ToWide(const char* text, WCHAR* wide, int capacity) {
  if (!text || !text[0]) return false;
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, capacity);
  // The count includes the terminator, so 1 would be an empty text; 0 means that the conversion
  // failed or the text did not fit.
  return n > 1;
}

bool ToAnsi(const WCHAR* text, char* out, int capacity) {
  out[0] = 0;
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, capacity, nullptr, nullptr);
  // The conversion may leave no terminator when the text does not fit, so one is forced.
  out[capacity - 1] = 0;
  return n > 0;
}

bool Exists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Creates the file as new and deletes it again; a file that appeared
// meanwhile is left alone and counts as creatable.
bool ProbeCreate(const WCHAR* path, DWORD* error) {
  HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return *error == ERROR_FILE_EXISTS || *error == ERROR_ALREADY_EXISTS;
  }
  CloseHandle(h);
  DeleteFileW(path);
  return true;
}

}  // namespace

int QryIsValidFileName(const char* text, int allowBackslash) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // A double-byte character is skipped whole; a lead byte before the
    // terminator ends the text.
    if (IsDBCSLeadByte(c)) {
      if (!p[1]) break;
      ++p;
      continue;
    }
    if (std::strchr(kRefused, c)) return 0;
    if (c == '\\' && !allowBackslash) return 0;
  }
  return 1;
}

int QryIsValidFileNamePart(const char* text) { return QryIsValidFileName(text, 0); }

int QryIsValidFilePath(const char* text) {
  if (!text) return 0;
  const auto c = static_cast<unsigned char>(text[0]);
  // A drive prefix is stepped over because the colon is refused elsewhere: "C:\out\a.prn" is
  // checked from its first backslash on.
  if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && text[1] == ':') text += 2;
  return QryIsValidFileName(text, 1);
}

// Returns a pointer into text, not a copy: the whole text without a backslash, an empty string
// when it ends in one.
const char* QryFileNamePart(const char* text) {
  if (!text) return nullptr;
  const char* part = text;
  for (const char* p = text; *p; ++p) {
    if (IsDBCSLeadByte(static_cast<unsigned char>(*p))) {
      if (!p[1]) break;
      ++p;
      continue;
    }
    if (*p == '\\') part = p + 1;
  }
  return part;
}

const char* QryFileExtension(const char* text, int* length) {
  if (length) *length = 0;
  if (!text) return nullptr;
  const char* name = QryFileNamePart(text);
  if (name == text) return text;
  // Searched in the name part, so a dot in a folder is not taken. "C:\out\a.tar.gz" gives "gz"
  // with length 2.
  const char* dot = std::strrchr(name, '.');
  if (!dot) return text;
  if (length) *length = static_cast<int>(std::strlen(dot + 1));
  return dot + 1;
}

int QryEnsureFileCreatable(const char* path, char* fullPath) {
  WCHAR wide[MAX_PATH + 1] = {};
  if (!ToWide(path, wide, MAX_PATH + 1)) return 0;
  wide[MAX_PATH] = 0;
  // An existing file counts as creatable and is not opened.
  bool ok = Exists(wide);
  if (!ok) {
    DWORD error = 0;
    ok = ProbeCreate(wide, &error);
    if (!ok && (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND)) {
      // One missing folder level is made for the probe and removed again.
      WCHAR folder[MAX_PATH + 1] = {};
      lstrcpynW(folder, wide, MAX_PATH + 1);
      WCHAR* cut = nullptr;
      for (WCHAR* p = folder; *p; ++p)
        if (*p == '\\') cut = p;
      // A cut at the first character means that the parent is the root, which is not a folder to
      // create.
      if (cut && cut != folder) {
        *cut = 0;
        // Fails when the folder already exists, so only a folder made here is removed.
        if (CreateDirectoryW(folder, nullptr)) {
          ok = ProbeCreate(wide, &error);
          RemoveDirectoryW(folder);
        }
      }
    }
  }
  if (ok && fullPath) {
    WCHAR full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameW(wide, MAX_PATH, full, nullptr);
    // fullPath needs room for MAX_PATH bytes. If the full path cannot be given it becomes empty,
    // while the result still says creatable.
    if (n == 0 || n >= MAX_PATH || !ToAnsi(full, fullPath, MAX_PATH)) fullPath[0] = 0;
  }
  return ok ? 1 : 0;
}

int QryGetShortPath(const char* path, char* out) {
  if (!path || !out) return 0;
  // On Windows NT the path is used as it stands.
  const size_t n = std::strlen(path);
  // The terminator must fit as well, so the longest path taken is MAX_PATH - 1 bytes.
  if (n >= MAX_PATH) return 0;
  std::memcpy(out, path, n + 1);
  return 1;
}

// --- User items of the job-control plug-in -----------------------------------------

void QryLoadUserInfoOptions(DriverContext* ctx, DWORD mask) {
  if (!ctx || !ctx->settings || !ctx->printer) return;
  static const struct {
    DWORD kind;
    DWORD bit;
    WORD option;
    int bytes;  // 0: a number
  } kItems[] = {
      {1, 0x1, opt::kdmUserCode, 9},
      {2, 0x2, opt::kdmOwnerName, 17},
      {3, 0x4, opt::kdmJOBPassword, 9},
      {4, 0x8, opt::kdmUserID, 9},
      {5, 0x10, opt::kdmDocumentName, 17},
      {6, 0x20, opt::kdmTelNo, 65},
      {7, 0x40, opt::kdmTelLine, 0},
      {8, 0x80, opt::kdmStoredPassword, 9},
      {9, 0x800, opt::wdmAuthenticationUserName, 129},
  };
  for (const auto& item : kItems) {
    // The refresh's mask 0x389F lacks 0x20 and 0x40, so the two telephone items are left out
    // there.
    if (!(mask & item.bit)) continue;
    WCHAR value[130] = {};
    // An item that cannot be read leaves its option unchanged.
    if (!JobCtlReadUserValue(ctx->printer, item.kind, 1, value)) continue;
    value[129] = 0;
    if (item.bytes == 0) {
      LONG n = 0;
      // Stops at the first non-digit or after nine significant digits, so the number stays within
      // 999999999 and fits a LONG. "123456789012" gives 123456789.
      for (const WCHAR* p = value; *p >= '0' && *p <= '9' && n < 100000000; ++p) n = n * 10 + (*p - '0');
      OptSetRaw(ctx, item.option, static_cast<UINT64>(n));
      continue;
    }
    char ansi[130] = {};
    // The limit is in ANSI bytes with the terminator: 9 leaves room for eight single-byte
    // characters or four double-byte ones. Converting back gives OptSetString the text as that
    // limit left it.
    ToAnsi(value, ansi, item.bytes);
    WCHAR back[130] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 130);
    if (OptionKey* key = OptFindKey(ctx, item.option)) OptSetString(ctx, key, back);
  }
}
