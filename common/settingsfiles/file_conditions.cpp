/*
 * Answers from a settings file's own ini entries whether the file applies to the current driver
 * and printer. The condition check walks the numbered keys, converts each text to bytes and passes
 * it to the expression evaluator, which cuts it into tokens and asks the rule set's disable judge
 * about them. The other tests read a single integer, some after the engine has chosen the section
 * for a mode. No state is kept here between calls.
 */
#include "common/settingsfiles/file_conditions.h"

#include <cstring>

#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/file_names.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_eval.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/text/text_convert.h"

namespace {

constexpr DWORD kTokenBytes = MAX_PATH;  // a token of at most 259 bytes and its terminator
constexpr INT kFlagMissing = 0x7FFF;

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool TokenEnd(char c) { return c == 0 || Blank(c) || c == '|' || c == '&'; }

enum class Connector { kAnd, kOr, kNone };

// One token and the connector after it, from *at on; *at moves past both. A
// token longer than the buffer is cut (its tail is passed over).
struct Token {
  bool negated = false;
  char name[kTokenBytes] = {};
  Connector next = Connector::kNone;
};
void NextToken(const char*& at, Token* t) {
  while (Blank(*at)) ++at;
  // The '!' must touch its name: a blank ends a token, so "! A" gives an empty name, which ends
  // the evaluation.
  t->negated = *at == '!';
  if (t->negated) ++at;
  DWORD n = 0;
  // Characters past the 259th are stepped over but not stored, so that *at still reaches the
  // connector; n + 1 keeps room for the terminator.
  for (; !TokenEnd(*at); ++at)
    if (n + 1 < kTokenBytes) t->name[n++] = *at;
  t->name[n] = 0;
  while (Blank(*at)) ++at;
  // Without a connector the expression is over: of "A B" only A is evaluated.
  t->next = Connector::kNone;
  if (*at == '&' || *at == '|') {
    t->next = *at == '&' ? Connector::kAnd : Connector::kOr;
    ++at;
  }
}

bool TokenValue(const Token& t, const RuleSet* rules, DriverContext* ctx) {
  const SymbolRecord* r = TblFindSymbolByName(ctx, t.name);
  if (!r) return false;
  // The unknown name has already returned, so negation applies only to a real judge result.
  const bool held = RuleEvalDisableJudge(rules, r->choice, ctx) != 0;
  return t.negated ? !held : held;
}

// Key "ConditionOption" c "_" d.
void ConditionKey(WCHAR (&key)[24], int c, int d) {
  static constexpr WCHAR kPrefix[] = TEXT("ConditionOption");
  // 15 characters without the terminator. Both numbers must be 0-9, as each becomes one digit: 2
  // and 1 give "ConditionOption2_1".
  const DWORD n = sizeof(kPrefix) / sizeof(WCHAR) - 1;
  std::memcpy(key, kPrefix, n * sizeof(WCHAR));
  key[n] = static_cast<WCHAR>('0' + c);
  key[n + 1] = '_';
  key[n + 2] = static_cast<WCHAR>('0' + d);
  key[n + 3] = 0;
}

bool HasExtension(const WCHAR* path, const char* want) {
  DWORD length = 0;
  const WCHAR* ext = StrFindExtension(path, &length);
  // Equal lengths keep the loop inside both texts. Only the path's letters are folded, so `want`
  // must be lower case.
  if (!ext || length != std::strlen(want)) return false;
  for (DWORD i = 0; i < length; ++i) {
    WCHAR c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<WCHAR>(c - 'A' + 'a');
    if (c != static_cast<WCHAR>(want[i])) return false;
  }
  return true;
}

}  // namespace

BOOL SetFileEvalExpression(const char* expression, const RuleSet* rules, DriverContext* ctx) {
  if (!expression) return TRUE;
  bool result = true;
  // Starting as true with "and" makes the first token decide the result by itself.
  Connector before = Connector::kAnd;
  const char* at = expression;
  for (;;) {
    Token t;
    NextToken(at, &t);
    // An empty name ends the loop with the result so far, so an empty expression is true and "A |"
    // is worth A.
    if (!t.name[0]) break;
    // "true or ..." stays true: the token is passed over.
    if (!(result && before == Connector::kOr)) result = TokenValue(t, rules, ctx);
    if (!result && t.next == Connector::kAnd) return FALSE;
    if (t.next == Connector::kNone) break;
    before = t.next;
  }
  return result ? TRUE : FALSE;
}

BOOL SetFileEvalCondition(const WCHAR* path, DriverContext* ctx) {
  if (!path || !ctx) return TRUE;
  const NameRecord* name = TblFindNameByText(ctx, kSfConditionOptionName);
  const RuleSet* rules = name ? DescFindExclusive(name->symbol, ctx) : nullptr;
  if (!rules) return TRUE;
  WCHAR wide[kSfConditionChars + 1];
  char expression[kSfConditionBytes];
  bool result = true;
  for (int c = 0; c <= 9; ++c) {
    for (int d = 0; d <= 9; ++d) {
      WCHAR key[24];
      ConditionKey(key, c, d);
      // Cleared for each key, so that a read that leaves the buffer alone cannot repeat the
      // previous alternative.
      wide[0] = 0;
      SysIniReadString(kSfConditionSection, key, TEXT(""), wide, kSfConditionChars + 1, path);
      // The first absent or empty key closes the group, so with 0_1 missing 0_2 is not looked at.
      // Here `result` is false only if this group's earlier alternatives all failed; at d = 0 it
      // is still true from the group before.
      if (!wide[0]) {
        if (!result) return FALSE;
        break;  // the group ends; a group without alternatives counts as true
      }
      StrWideToAnsi(expression, wide, static_cast<int>(kSfConditionBytes));
      result = SetFileEvalExpression(expression, rules, ctx) != FALSE;
      if (result) break;
    }
    if (!result) return FALSE;
  }
  return TRUE;
}

BOOL SetFileIsEnabledForDriver(const WCHAR* path, DriverContext* ctx) {
  if (!path || !ctx) return TRUE;
  const WCHAR* driver = CtxGetDriverName(ctx);
  if (!driver || !driver[0]) return TRUE;
  return SysIniReadInt(kSfDisableSection, driver, 0, path) == 0 ? TRUE : FALSE;
}

BOOL SetFileIsAllowedKind(const WCHAR* path, DriverContext* ctx) {
  if (!ctx) return FALSE;
  // Tested before the path, so with the function off even a null path is accepted.
  if (OptGetRaw(ctx, opt::kdmFunc2SelectTintBlockUI) == 0) return TRUE;
  if (!path) return FALSE;
  DWORD mode = 0;
  if (HasExtension(path, "ksr"))
    mode = kSfWrite | kSfConvert;  // the printer-name section
  else if (HasExtension(path, "ksd"))
    mode = kSfRead | kSfConvert;  // the UI-language section
  else
    return FALSE;
  WCHAR section[MAX_PATH + 1];
  if (!SetFileChooseSection(mode, ctx, section)) return FALSE;
  const WCHAR* keyName = OptGetKeyName(ctx, opt::kdmFuncSelectWaterMark);
  if (!keyName || !keyName[0]) return FALSE;
  return SysIniReadInt(section, keyName, 0, path) == 0 ? TRUE : FALSE;
}

BOOL SetFileIsConverted(const WCHAR* path, DriverContext* ctx) {
  if (!path || !ctx) return FALSE;
  WCHAR section[MAX_PATH + 1];
  if (!SetFileChooseSection(kSfWrite | kSfConvert, ctx, section)) return FALSE;
  // The version number itself is not judged; a value other than the default kSfMissing is enough.
  return static_cast<INT>(SysIniReadInt(section, kSfKeyVersion, kSfMissing, path)) != kSfMissing ? TRUE
                                                                                                 : FALSE;
}

BOOL SetFileIniFlagSet(const WCHAR* path, const WCHAR* section, const WCHAR* key) {
  const INT value = static_cast<INT>(SysIniReadInt(section, key, kFlagMissing, path));
  return value != 0 && value != kFlagMissing ? TRUE : FALSE;
}

BOOL SetFileAcceptForInstall(const WCHAR*, DriverContext*) { return TRUE; }
