/*
 * Keeps short user codes in an INI, passing them through the protected-text functions on the way
 * in and out. Reading reports which form was found, while the shorter read function only tells
 * whether a code came out.
 */
#include "common/paths/ini_code.h"

#include "common/paths/ini_profile.h"
#include "common/sys/memory.h"
#include "common/sys/protected_text.h"

PathCodeForm PathIniReadCodeForm(const WCHAR* section, const WCHAR* key, const WCHAR* file,
                                 WCHAR (&code)[kPathCodeChars]) {
  code[0] = 0;
  if (!file || !file[0]) return PathCodeForm::kNone;
  WCHAR text[kSysProtectedChars] = {};
  SysIniReadString(section, key, TEXT(""), text, kSysProtectedChars, file);
  const SysProtectedForm form = SysReadProtectedText(text, code, kPathCodeChars);
  // The raw value may be a plain code, so it is wiped from the stack once it has been read.
  SysWipe(text, sizeof(text));
  switch (form) {
    case SysProtectedForm::kPlain:
      return PathCodeForm::kPlain;
    case SysProtectedForm::kMachine:
      return PathCodeForm::kMachine;
    case SysProtectedForm::kUser:
      return PathCodeForm::kUser;
    case SysProtectedForm::kUnreadable:
      return PathCodeForm::kUnreadable;
    case SysProtectedForm::kNone:
      break;
  }
  return PathCodeForm::kNone;
}

BOOL PathIniReadCode(const WCHAR* section, const WCHAR* key, const WCHAR* file,
                     WCHAR (&code)[kPathCodeChars]) {
  PathIniReadCodeForm(section, key, file, code);
  return code[0] != 0;
}

BOOL PathIniWriteCode(const WCHAR* section, const WCHAR* key, const WCHAR* code, const WCHAR* file) {
  if (!file || !file[0]) return FALSE;
  WCHAR stored[kSysProtectedChars];
  const BOOL ok =
      SysProtectText(code, kPathCodeChars - 1, SysProtectScope::kMachine, stored, kSysProtectedChars);
  // The write stands before `ok` so that it runs even when protection failed and the key's earlier
  // value is replaced.
  return SysIniWriteString(section, key, stored, file) && ok;
}
