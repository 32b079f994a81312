#include "ui64/usercode/user_code_store.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"

namespace {

constexpr WCHAR kCodeKey[] = TEXT("UserCodeString");
constexpr WCHAR kMruSection[] = TEXT("ORLIX UserCode");
constexpr WCHAR kMruKey[] = TEXT("MRUUserCode");
// Room for a protected code: the system's blob of a short text, in hex.
constexpr DWORD kTextChars = 2049;
// A code this driver writes is protected for the user who wrote it: the
// marker, then the protected blob in hexadecimal. A value without the
// marker is a plain code an installer wrote; it is read as it stands.
constexpr WCHAR kProtectedMark[] = TEXT("{P}");
constexpr int kMarkChars = 3;

// Clears a buffer that held a code (not left out by the optimiser).
void Wipe(void* data, size_t size) {
  volatile BYTE* p = static_cast<volatile BYTE*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

int Hex(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The code of a protected value; empty when it is not the user's or damaged.
void Unprotect(const WCHAR* hex, WCHAR (&code)[9]) {
  code[0] = 0;
  BYTE bytes[(kTextChars - 1) / 2];
  DWORD n = 0;
  for (const WCHAR* p = hex; p[0] && p[1] && n < sizeof(bytes); p += 2) {
    const int hi = Hex(p[0]), lo = Hex(p[1]);
    if (hi < 0 || lo < 0) return;
    bytes[n++] = static_cast<BYTE>(hi * 16 + lo);
  }
  DATA_BLOB in{n, bytes}, out{0, nullptr};
  if (!n || !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return;
  const DWORD chars = out.cbData / sizeof(WCHAR);
  DWORD i = 0;
  for (; i < chars && i < 8; ++i) {
    WCHAR c;
    std::memcpy(&c, out.pbData + i * sizeof(WCHAR), sizeof(WCHAR));
    if (!c) break;
    code[i] = c;
  }
  code[i] = 0;
  Wipe(out.pbData, out.cbData);
  LocalFree(out.pbData);
}

bool ReadText(const WCHAR* section, const WCHAR* key, const WCHAR* path, WCHAR (&code)[9]) {
  WCHAR text[kTextChars] = {};
  code[0] = 0;
  if (!path[0]) return false;
  SysIniReadString(section, key, TEXT(""), text, kTextChars, path);
  if (text[0] == u'{' && text[1] == u'P' && text[2] == u'}')
    Unprotect(text + kMarkChars, code);
  else
    lstrcpynW(code, text, 9);
  Wipe(text, sizeof(text));
  return code[0] != 0;
}

// The protected form of a code (empty for an empty code, or when the
// system cannot protect it: the code is then not written at all).
void Protect(const WCHAR* code, WCHAR (&out)[kTextChars]) {
  out[0] = 0;
  WCHAR plain[9] = {};
  lstrcpynW(plain, code ? code : TEXT(""), 9);
  const DWORD chars = static_cast<DWORD>(lstrlenW(plain));
  if (!chars) return;
  DATA_BLOB in{chars * static_cast<DWORD>(sizeof(WCHAR)), reinterpret_cast<BYTE*>(plain)}, blob{0, nullptr};
  const BOOL ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob);
  Wipe(plain, sizeof(plain));
  if (!ok) return;
  if (kMarkChars + 2 * blob.cbData < kTextChars) {
    lstrcpyW(out, kProtectedMark);
    for (DWORD i = 0; i < blob.cbData; ++i) {
      out[kMarkChars + 2 * i] = TEXT("0123456789ABCDEF")[blob.pbData[i] >> 4];
      out[kMarkChars + 2 * i + 1] = TEXT("0123456789ABCDEF")[blob.pbData[i] & 15];
    }
    out[kMarkChars + 2 * blob.cbData] = 0;
  }
  LocalFree(blob.pbData);
}

}  // namespace

UserCodeIni::UserCodeIni(DriverContext* ctx) : path_{}, section_(CtxGetPrinterName(ctx)) {
  SysJoinDataFolder(path_, MAX_PATH + 1, kInstUserIni, ctx);
}

bool UserCodeIni::Exists() const { return path_[0] && GetFileAttributesW(path_) != INVALID_FILE_ATTRIBUTES; }

bool UserCodeIni::ReadCode(WCHAR (&code)[9]) const { return ReadText(section_, kCodeKey, path_, code); }
bool UserCodeIni::ReadMru(WCHAR (&code)[9]) const { return ReadText(kMruSection, kMruKey, path_, code); }

void UserCodeIni::WriteCode(const WCHAR* code) const {
  if (!path_[0]) return;
  WCHAR stored[kTextChars];
  Protect(code, stored);
  SysIniWriteString(section_, kCodeKey, stored, path_);
}
void UserCodeIni::WriteMru(const WCHAR* code) const {
  if (!path_[0]) return;
  WCHAR stored[kTextChars];
  Protect(code, stored);
  SysIniWriteString(kMruSection, kMruKey, stored, path_);
}

int UserCodeIni::ReadFlag(const WCHAR* key) const {
  return path_[0] ? static_cast<int>(SysIniReadInt(section_, key, 0, path_)) : 0;
}
void UserCodeIni::WriteFlag(const WCHAR* key, int value) const {
  WCHAR text[16];
  wsprintfW(text, TEXT("%d"), value);
  if (path_[0]) SysIniWriteString(section_, key, text, path_);
}

void UcodeRememberOwnCode(DriverContext* ctx) {
  ctx->work->userCode.ownCode[0] = 0;
  if (OptionKey* k = OptFindKey(ctx, opt::kdmLogCode)) OptGetString(ctx, k, ctx->work->userCode.ownCode, 9);
}
void UcodeOwnCode(DriverContext* ctx, WCHAR (&code)[9]) { lstrcpynW(code, ctx->work->userCode.ownCode, 9); }
void UcodeSetProviderCode(DriverContext* ctx, const WCHAR* code) {
  lstrcpynW(ctx->work->userCode.providerCode, code, 9);
}
void UcodeProviderCode(DriverContext* ctx, WCHAR (&code)[9]) {
  lstrcpynW(code, ctx->work->userCode.providerCode, 9);
}
