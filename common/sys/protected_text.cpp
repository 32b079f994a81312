/*
 * Turns a short text into a marked hexadecimal form of its CryptProtectData blob and back. Writing
 * copies the text to a local buffer, protects it, wipes the copy and spells the blob as hex after
 * a three-character mark. Reading looks at the mark first: without one the value is copied
 * through, with one the digits go to Unprotect, which rebuilds the bytes and has the system open
 * them. Both directions empty a usable output buffer before other work, so a later failure leaves
 * no stale text.
 */
#include "common/sys/protected_text.h"

#include <cstring>

namespace {

constexpr int kMarkChars = 3;
constexpr WCHAR kMachineMark = u'M', kUserMark = u'P';
constexpr WCHAR kHexDigits[] = TEXT("0123456789ABCDEF");
// The longest blob turned back: what kSysProtectedChars holds.
constexpr DWORD kBlobBytes = (kSysProtectedChars - 1) / 2;
// The longest text protected, terminator included.
constexpr DWORD kTextChars = 256;

// A fill the compiler may not drop (this file links into modules that have
// no other part of the driver).
void Wipe(void* block, size_t bytes) {
  volatile BYTE* p = static_cast<volatile BYTE*>(block);
  for (size_t i = 0; i < bytes; ++i) p[i] = 0;
}

int Hex(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The text of a protected blob in hex; false (and `out` empty) when it is
// not the reading user's or damaged.
bool Unprotect(const WCHAR* hex, WCHAR* out, DWORD outChars) {
  out[0] = 0;
  BYTE bytes[kBlobBytes];
  DWORD n = 0;
  for (const WCHAR* p = hex; p[0] && n < sizeof(bytes); p += 2) {
    // A missing second digit counts as invalid, so the step of two never passes the terminator.
    // "4F" gives 4 * 16 + 15 = 79.
    const int hi = Hex(p[0]), lo = p[1] ? Hex(p[1]) : -1;
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = static_cast<BYTE>(hi * 16 + lo);
  }
  DATA_BLOB in{n, bytes}, plain{0, nullptr};
  if (!n || !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &plain))
    return false;
  const DWORD chars = plain.cbData / sizeof(WCHAR);
  DWORD i = 0;
  for (; i < chars && i + 1 < outChars; ++i) {
    WCHAR c;
    std::memcpy(&c, plain.pbData + i * sizeof(WCHAR), sizeof(WCHAR));
    if (!c) break;
    out[i] = c;
  }
  out[i] = 0;
  // The system's buffer holds the clear text, so it is wiped before LocalFree hands the memory
  // back.
  Wipe(plain.pbData, plain.cbData);
  LocalFree(plain.pbData);
  return true;
}

}  // namespace

BOOL SysProtectText(const WCHAR* text, DWORD textChars, SysProtectScope scope, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return FALSE;
  out[0] = 0;
  WCHAR plain[kTextChars] = {};
  DWORD chars = 0;
  for (; text && chars < textChars && chars + 1 < kTextChars && text[chars]; ++chars)
    plain[chars] = text[chars];
  if (!chars) return TRUE;
  // The terminator is not part of the blob; Unprotect writes its own.
  DATA_BLOB in{chars * static_cast<DWORD>(sizeof(WCHAR)), reinterpret_cast<BYTE*>(plain)}, blob{0, nullptr};
  const DWORD flags =
      CRYPTPROTECT_UI_FORBIDDEN | (scope == SysProtectScope::kMachine ? CRYPTPROTECT_LOCAL_MACHINE : 0);
  const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, flags, &blob);
  Wipe(plain, sizeof(plain));
  if (!ok) return FALSE;
  // Strictly less leaves room for the terminator: with outChars 2049, a 1022-byte blob needs 3 +
  // 2044 = 2047 characters and fits, while 1023 bytes need 2049 and do not.
  const BOOL fits = kMarkChars + 2 * blob.cbData < outChars;
  if (fits) {
    out[0] = u'{';
    out[1] = scope == SysProtectScope::kMachine ? kMachineMark : kUserMark;
    out[2] = u'}';
    for (DWORD i = 0; i < blob.cbData; ++i) {
      out[kMarkChars + 2 * i] = kHexDigits[blob.pbData[i] >> 4];
      out[kMarkChars + 2 * i + 1] = kHexDigits[blob.pbData[i] & 15];
    }
    out[kMarkChars + 2 * blob.cbData] = 0;
  }
  LocalFree(blob.pbData);
  return fits;
}

SysProtectedForm SysReadProtectedText(const WCHAR* stored, WCHAR* out, DWORD outChars) {
  if (!out || outChars == 0) return SysProtectedForm::kNone;
  out[0] = 0;
  if (!stored || !stored[0]) return SysProtectedForm::kNone;
  const bool marked =
      stored[0] == u'{' && (stored[1] == kMachineMark || stored[1] == kUserMark) && stored[2] == u'}';
  if (!marked) {
    DWORD i = 0;
    for (; stored[i] && i + 1 < outChars; ++i) out[i] = stored[i];
    out[i] = 0;
    return out[0] ? SysProtectedForm::kPlain : SysProtectedForm::kNone;
  }
  // The mark letter plays no part in opening the blob; it only selects the form reported below.
  if (!Unprotect(stored + kMarkChars, out, outChars)) return SysProtectedForm::kUnreadable;
  if (!out[0]) return SysProtectedForm::kNone;
  return stored[1] == kUserMark ? SysProtectedForm::kUser : SysProtectedForm::kMachine;
}
