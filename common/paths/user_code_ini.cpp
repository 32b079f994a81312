/*
 * Keeps a printer's user code and flags in one INI file, under a section named after the printer,
 * and the most recent code in a shared section. The constructor settles path and section; the
 * other methods test them before touching the file, so a missing path or name reads as empty or 0
 * and writes nothing.
 */
#include "common/paths/user_code_ini.h"

#include "common/paths/ini_profile.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"

namespace {

constexpr WCHAR kCodeKey[] = TEXT("UserCodeString");
constexpr WCHAR kMruSection[] = TEXT("ORLIX UserCode");
constexpr WCHAR kMruKey[] = TEXT("MRUUserCode");

}  // namespace

// `section_` holds the pointer it is given, not a copy, so the name must outlive this object.
PathUserCodeIni::PathUserCodeIni(DriverContext* ctx) : path_{}, section_(CtxGetPrinterName(ctx)) {
  SysJoinDataFolder(path_, MAX_PATH + 1, kPathUserIni, ctx);
}

bool PathUserCodeIni::Exists() const {
  return path_[0] && GetFileAttributesW(path_) != INVALID_FILE_ATTRIBUTES;
}

bool PathUserCodeIni::ReadCode(WCHAR (&code)[kPathCodeChars]) const {
  // Emptied first, so the caller has a terminated text even when nothing is read.
  code[0] = 0;
  return path_[0] && section_ && PathIniReadCode(section_, kCodeKey, path_, code);
}
PathCodeForm PathUserCodeIni::ReadCodeForm(WCHAR (&code)[kPathCodeChars]) const {
  code[0] = 0;
  return path_[0] && section_ ? PathIniReadCodeForm(section_, kCodeKey, path_, code) : PathCodeForm::kNone;
}
bool PathUserCodeIni::ReadMru(WCHAR (&code)[kPathCodeChars]) const {
  code[0] = 0;
  return path_[0] && PathIniReadCode(kMruSection, kMruKey, path_, code);
}

bool PathUserCodeIni::WriteCode(const WCHAR* code) const {
  return path_[0] && section_ && PathIniWriteCode(section_, kCodeKey, code, path_);
}
bool PathUserCodeIni::WriteMru(const WCHAR* code) const {
  return path_[0] && PathIniWriteCode(kMruSection, kMruKey, code, path_);
}

int PathUserCodeIni::ReadFlag(const WCHAR* key) const {
  return path_[0] && section_ ? static_cast<int>(SysIniReadInt(section_, key, 0, path_)) : 0;
}
void PathUserCodeIni::WriteFlag(const WCHAR* key, int value) const {
  // The longest value, "-2147483648", takes 12 characters with its terminator.
  WCHAR text[16];
  wsprintfW(text, TEXT("%d"), value);
  if (path_[0] && section_) SysIniWriteString(section_, key, text, path_);
}
