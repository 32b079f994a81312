// Whole INI sections and single values moved between the driver's files at
// install time. Passwords and network keys never travel this way: a key that
// names one is left out of every copied section.
#pragma once

#include "platform/win32.h"

// Longest section text the install copies.
inline constexpr DWORD kInstSectionChars = 30720;
inline constexpr DWORD kInstLongSectionChars = 61440;

// Section `from` of `source` replaces section `to` of `target`. FALSE (target
// unchanged) when the source has no such section, it is empty or longer than
// `chars`, or the write fails.
BOOL InstCopySection(const WCHAR* source, const WCHAR* from, const WCHAR* target, const WCHAR* to,
                     DWORD chars);
// The value of `key` in `section` copied from `source` to `target`; an absent
// value is written empty unless `onlyWhenPresent`.
BOOL InstCopyValue(const WCHAR* source, const WCHAR* target, const WCHAR* section, const WCHAR* key,
                   BOOL onlyWhenPresent);
// The same into a batch of writes to the target (written by the caller):
// TRUE when a value was added.
class SysIniBatch;
BOOL InstCopyValueInto(const WCHAR* source, SysIniBatch* target, const WCHAR* section, const WCHAR* key,
                       BOOL onlyWhenPresent);
// The key names a password or a network key.
BOOL InstIsSecretKey(const WCHAR* key, DWORD length);
