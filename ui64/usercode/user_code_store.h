// Where the user-code values are kept: the per-driver INI "KC10T730.ini" of
// the machine data folder, the printer's section ("UserCode", "UserCodeString",
// "UserCodeFIX") and the section "ORLIX UserCode" ("MRUUserCode"); and the
// provider fetch's copies in the context. The INI lies where every user of
// the machine may read it: the codes are kept in the protected form of
// common/paths/ini_code.h, never in the clear.
#pragma once

#include "platform/win32.h"

struct DriverContext;

class UserCodeIni {
 public:
  explicit UserCodeIni(DriverContext* ctx);
  bool Exists() const;
  // The printer's code and the most recent code of any printer; true when
  // not empty (at most eight characters are kept).
  bool ReadCode(WCHAR (&code)[9]) const;
  bool ReadMru(WCHAR (&code)[9]) const;
  void WriteCode(const WCHAR* code) const;
  void WriteMru(const WCHAR* code) const;
  // "UserCode" and "UserCodeFIX" as integers (default 0).
  int ReadFlag(const WCHAR* key) const;
  void WriteFlag(const WCHAR* key, int value) const;

 private:
  WCHAR path_[MAX_PATH + 1];
  const WCHAR* section_;
};

void UcodeRememberOwnCode(DriverContext* ctx);
void UcodeOwnCode(DriverContext* ctx, WCHAR (&code)[9]);
void UcodeSetProviderCode(DriverContext* ctx, const WCHAR* code);
void UcodeProviderCode(DriverContext* ctx, WCHAR (&code)[9]);
