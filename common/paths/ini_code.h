// A user code kept in an INI that every user of the machine may read: written
// protected for the user who wrote it (the system's data protection), as the
// marker "{P}" and the protected blob in hexadecimal, never in the clear. A
// value without the marker is a plain code an installer wrote; it is read as
// it stands. At most eight characters of a code are kept.
#pragma once

#include "platform/win32.h"

constexpr DWORD kPathCodeChars = 9;

// The code under the key; empty (and FALSE) when missing, not the reading
// user's, or damaged.
BOOL PathIniReadCode(const WCHAR* section, const WCHAR* key, const WCHAR* file,
                     WCHAR (&code)[kPathCodeChars]);
// Writes the protected form of the code; an empty code is written empty. When
// the system cannot protect the code the key is written empty and FALSE
// returned: the code is then not kept at all.
BOOL PathIniWriteCode(const WCHAR* section, const WCHAR* key, const WCHAR* code, const WCHAR* file);
