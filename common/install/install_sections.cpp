/*
 * Moves whole INI sections and single values from one file to another and drops each entry whose
 * key names a password or network key. A section is filtered inside its own buffer and replaces
 * the target's section in one write. The single-value functions share one lookup and differ only
 * in writing at once or adding to the caller's batch.
 */
#include "common/install/install_sections.h"

#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/paths/ini_profile.h"
#include "common/sys/ini_write_lock.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"

namespace {

constexpr const WCHAR* kSecretKeys[] = {
    TEXT("kdmJOBPassword"),
    TEXT("kdmStoredPassword"),
    TEXT("kdmSavePrintPassword"),
    TEXT("kdmPrintAndSavePassword"),
    TEXT("wdmAuthenticationPassword"),
    TEXT("wdmAuthenticationNetworkKey"),
    TEXT("wdmChkAuthenticationPassword"),
    TEXT("wdmChkAuthenticationNetworkKey"),
    TEXT("SetAuthenticationNetworkKey"),
};

WCHAR Lower(WCHAR c) { return c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c - 'A' + 'a') : c; }

}  // namespace

// Compares whole names, ignoring ASCII case. `length` bounds the key, so it can point into a
// section text without a null behind it. "KDMJOBPASSWORD" matches; "kdmJOBPassword2" does not, as
// the listed name ends one character earlier.
BOOL InstIsSecretKey(const WCHAR* key, DWORD length) {
  if (!key) return FALSE;
  for (const WCHAR* secret : kSecretKeys) {
    DWORD i = 0;
    while (i < length && secret[i] && Lower(secret[i]) == Lower(key[i])) ++i;
    if (i == length && !secret[i]) return TRUE;
  }
  return FALSE;
}

BOOL InstCopySection(const WCHAR* source, const WCHAR* from, const WCHAR* target, const WCHAR* to,
                     DWORD chars) {
  if (!source || !target || !source[0] || !target[0] || chars < 2) return FALSE;
  WCHAR fromName[MAX_PATH + 1], toName[MAX_PATH + 1];
  if (!PathIniSectionName(fromName, from) || !PathIniSectionName(toName, to)) return FALSE;
  auto* text = static_cast<WCHAR*>(SysAllocZero((chars + 1) * sizeof(WCHAR)));
  if (!text) return FALSE;
  // A buffer that is too small makes Windows return chars - 2, so with 30720 characters an answer
  // of 30718 counts as cut short and 30717 is the longest accepted.
  const DWORD got = GetPrivateProfileSectionW(fromName, text, chars, source);
  // Nothing there, or cut short: the target keeps its section.
  BOOL ok = got > 0 && got < chars - 2;
  if (ok) {
    // The entries are "key=value" strings one after another; secrets are dropped.
    DWORD out = 0;
    // Compacts in place, which works because `out` never passes `at`. In "a=1",
    // "kdmJOBPassword=x", "b=2" the last entry starts at 21 and moves to 4.
    for (DWORD at = 0; at < got && text[at];) {
      DWORD end = at;
      while (end < got && text[end]) ++end;
      DWORD keyLength = 0;
      while (at + keyLength < end && text[at + keyLength] != TEXT('=')) ++keyLength;
      if (!InstIsSecretKey(text + at, keyLength)) {
        for (DWORD i = at; i <= end && i < got; ++i) text[out++] = text[i];
        if (end >= got) text[out++] = 0;
      }
      at = end + 1;
    }
    // The second null in a row ends the list for the section write.
    text[out] = 0;
    SysIniWriteScope lock;
    // When only secret keys were found, `out` is 0 and the target keeps its old section instead of
    // getting an empty one.
    ok = out > 0 && lock.held() && WritePrivateProfileSectionW(toName, text, target);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, target);
  }
  SysFree(text);
  return ok;
}

namespace {

// The value of `key` that a copy would carry over; false for a secret key, a
// missing argument, or (with `onlyWhenPresent`) an empty value.
bool ValueToCopy(const WCHAR* source, const WCHAR* section, const WCHAR* key, BOOL onlyWhenPresent,
                 WCHAR* value) {
  if (!source || !section || !key) return false;
  if (InstIsSecretKey(key, SysTextLength(key))) return false;
  InstIniReadText(section, key, value, kPathBuffer, source);
  return !(onlyWhenPresent && !value[0]);
}

}  // namespace

BOOL InstCopyValue(const WCHAR* source, const WCHAR* target, const WCHAR* section, const WCHAR* key,
                   BOOL onlyWhenPresent) {
  WCHAR value[kPathBuffer] = {};
  if (!target || !ValueToCopy(source, section, key, onlyWhenPresent, value)) return FALSE;
  return SysIniWriteString(section, key, value, target);
}

BOOL InstCopyValueInto(const WCHAR* source, SysIniBatch* target, const WCHAR* section, const WCHAR* key,
                       BOOL onlyWhenPresent) {
  WCHAR value[kPathBuffer] = {};
  if (!target || !ValueToCopy(source, section, key, onlyWhenPresent, value)) return FALSE;
  return target->Add(section, key, value) ? TRUE : FALSE;
}
