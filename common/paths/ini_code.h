// A user code kept in an INI that every user of the machine may read: written
// protected for the machine (the system's data protection with the
// local-machine scope: every user of this machine reads it, no file copied to
// another machine gives it away), as the marker "{M}" and the protected blob
// in hexadecimal, never in the clear. Earlier builds protected a code for the
// user who wrote it (marker "{P}"): such a code is read by that user alone. A
// value without a marker is a plain code an installer wrote; it is read as it
// stands. At most eight characters of a code are kept. The protection is
// SysProtectText's (common/sys/protected_text.h).
#pragma once

#include "platform/win32.h"

constexpr DWORD kPathCodeChars = 9;

// What a read found under the key.
enum class PathCodeForm {
  kNone,        // no code
  kPlain,       // a plain code
  kMachine,     // a code protected for the machine
  kUser,        // a code protected for the reading user (an earlier build's form)
  kUnreadable,  // a protected code the reading user cannot read (another user's), or damaged
};

// The code under the key and its form; the code is empty for kNone and
// kUnreadable.
PathCodeForm PathIniReadCodeForm(const WCHAR* section, const WCHAR* key, const WCHAR* file,
                                 WCHAR (&code)[kPathCodeChars]);
// The code under the key; empty (and FALSE) when missing, not the reading
// user's, or damaged.
BOOL PathIniReadCode(const WCHAR* section, const WCHAR* key, const WCHAR* file,
                     WCHAR (&code)[kPathCodeChars]);
// Writes the machine's protected form of the code; an empty code is written
// empty. When the system cannot protect the code the key is written empty and
// FALSE returned: the code is then not kept at all.
BOOL PathIniWriteCode(const WCHAR* section, const WCHAR* key, const WCHAR* code, const WCHAR* file);
