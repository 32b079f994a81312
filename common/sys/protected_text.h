// A secret kept in a file that others may read: the system's data protection
// (CryptProtectData) of its UTF-16 text, written as a marker and the
// protected blob in hexadecimal, never in the clear. "{M}" marks a text
// protected for the machine (every user of this machine turns it back, no
// file copied to another machine gives it away), "{P}" one protected for the
// user who wrote it (only that user, on this machine, turns it back). A
// value without a marker is a plain text someone else wrote; it is read as
// it stands.
//
// This file depends on the platform alone: the job-control library of the
// sample install keeps its job items with it too.
#pragma once

#include "platform/win32.h"

enum class SysProtectScope { kMachine, kUser };

// What a stored value holds.
enum class SysProtectedForm {
  kNone,        // nothing: an empty value, or a protected empty text
  kPlain,       // a plain text
  kMachine,     // a text protected for the machine
  kUser,        // a text protected for a user (the reading user)
  kUnreadable,  // a protected text the reading user cannot turn back (another user's), or damaged
};

// Room for the protected form of a text of up to 255 characters.
inline constexpr DWORD kSysProtectedChars = 2049;

// The protected form of the first `textChars` characters of `text` (fewer
// when it ends before) into `out`: empty for an empty text. FALSE, with `out`
// empty, when the system cannot protect the text or `out` cannot hold its
// protected form. Every plain copy made on the way is wiped.
BOOL SysProtectText(const WCHAR* text, DWORD textChars, SysProtectScope scope, WCHAR* out, DWORD outChars);

// The text of a stored value into `out` (at most outChars - 1 characters and
// a terminator): a marked value turned back, a plain value as it stands.
// `out` is empty for kNone and kUnreadable.
SysProtectedForm SysReadProtectedText(const WCHAR* stored, WCHAR* out, DWORD outChars);
