// Where the printer's user code is kept between contexts: the per-driver INI
// "KC10T730.ini" of the machine data folder, in the printer's section
// ("UserCode": the use flag, "UserCodeString": the code, "UserCodeFIX": the
// fixed flag) and in the section "ORLIX UserCode" ("MRUUserCode": the most
// recent code of any printer). The INI lies where every user of the machine
// may read it: the codes are kept in the protected form of
// common/paths/ini_code.h, for the user who wrote them, never in the clear.
#pragma once

#include "common/paths/ini_code.h"
#include "platform/win32.h"

struct DriverContext;

// The file's name in the machine data folder (the installer's values live there too).
inline constexpr WCHAR kPathUserIni[] = TEXT("KC10T730.ini");

class PathUserCodeIni {
 public:
  explicit PathUserCodeIni(DriverContext* ctx);
  bool Exists() const;
  // The printer's code and the most recent code of any printer; true when
  // not empty (at most eight characters are kept; empty when missing, not
  // the reading user's or damaged).
  bool ReadCode(WCHAR (&code)[kPathCodeChars]) const;
  // The printer's code and the form it was found in.
  PathCodeForm ReadCodeForm(WCHAR (&code)[kPathCodeChars]) const;
  bool ReadMru(WCHAR (&code)[kPathCodeChars]) const;
  // False when the code could not be stored protected (it is then not kept).
  bool WriteCode(const WCHAR* code) const;
  bool WriteMru(const WCHAR* code) const;
  // "UserCode" and "UserCodeFIX" as integers (default 0).
  int ReadFlag(const WCHAR* key) const;
  void WriteFlag(const WCHAR* key, int value) const;

 private:
  WCHAR path_[MAX_PATH + 1];
  const WCHAR* section_;
};

inline constexpr WCHAR kPathUserCodeFlag[] = TEXT("UserCode");
inline constexpr WCHAR kPathUserCodeFixed[] = TEXT("UserCodeFIX");
