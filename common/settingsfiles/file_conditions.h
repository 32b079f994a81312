// The rules a default settings file carries about where it applies: the
// [condition] expressions over the model description, the [disable] list of
// drivers, the kind of file a printer with the tint-block function takes, and
// the small reads around them. Settings files come from outside: every read
// is bounded and a file that cannot be read counts as carrying no rule.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct RuleSet;

// Section and key names of the rules.
inline constexpr WCHAR kSfConditionSection[] = TEXT("condition");
inline constexpr WCHAR kSfDisableSection[] = TEXT("disable");
inline constexpr WCHAR kSfKeyReadonly[] = TEXT("Readonly");
// The description's pseudo option whose values are the condition tokens.
inline constexpr char kSfConditionOptionName[] = "KPD_ConditionOption";
// Longest expression read from a file and the buffer it is read into.
inline constexpr DWORD kSfConditionChars = MAX_PATH;
inline constexpr DWORD kSfConditionBytes = 3072;

// One expression: tokens joined by '|' and '&', each optionally negated by
// '!', taken strictly from left to right ("A | B & C" is "(A | B) & C"). A
// token is true when the disable judge of its value of the pseudo option
// holds; a name that is no value symbol is false (negated or not). Null or
// empty: true. `rules` is the pseudo option's rule set in the description
// (its Exclusive entry, whose per-value judges stand for the tokens).
BOOL SetFileEvalExpression(const char* expression, const RuleSet* rules, DriverContext* ctx);

// The conditions of the file hold: groups "ConditionOption<c>_<d>" (c and d
// 0-9) of section "condition" combined by "and", the alternatives of a group
// by "or"; a missing group counts as true. TRUE when the name table or the
// description has no pseudo option.
BOOL SetFileEvalCondition(const WCHAR* path, DriverContext* ctx);
// Key <driver name> of section "disable" is 0 or absent.
BOOL SetFileIsEnabledForDriver(const WCHAR* path, DriverContext* ctx);
// With kdmFunc2SelectTintBlockUI off every file; otherwise a "ksr" file (its
// printer-name section) or a "ksd" file (its UI-language section) whose
// kdmFuncSelectWaterMark is 0 or absent; no other kind.
BOOL SetFileIsAllowedKind(const WCHAR* path, DriverContext* ctx);
// The file's printer-name section holds "KstVersion": it already is a
// settings file of this printer.
BOOL SetFileIsConverted(const WCHAR* path, DriverContext* ctx);
// The key's integer value (0x7FFF when missing) is neither 0 nor 0x7FFF.
BOOL SetFileIniFlagSet(const WCHAR* path, const WCHAR* section, const WCHAR* key);
// The per-file acceptance test of the install steps: every file.
BOOL SetFileAcceptForInstall(const WCHAR* path, DriverContext* ctx);
