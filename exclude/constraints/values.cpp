// Value words and numbers of the constraint interface, and the value queries:
// the words a variable may take, what the printer side holds, and the
// watermark commands of the stored watermarks.
#include "exclude/constraints/values.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/selectable_values.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/cond_list.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/pjl_variables.h"
#include "common/valuemap/option_choices.h"
#include "exclude/constraints/session.h"
#include "exclude/pjl/command_text.h"

namespace {

// A null variable, a missing list and a list without records all count as 0, so loops bounded by
// this count never reach Record for them.
UINT ValueCount(const PjlVariable* v) {
  const PjlValueList* list = v ? TblPjlValuesOf(*v) : nullptr;
  return list && list->records ? static_cast<UINT>(list->count) : 0;
}
// Dereferences without a test: k must be below ValueCount(v), which also rules out a null variable
// or list.
const PjlValue* Record(const PjlVariable* v, UINT k) { return &TblPjlValuesOf(*v)->records[k]; }

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would turn it
// negative.
INT32 Clamp32(INT64 v) {
  if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFF - 1) return -0x7FFFFFFF - 1;
  return static_cast<INT32>(v);
}

// Writes `s` with its NUL when it fits; the needed size (0 for no text).
UINT Put(const char* s, UINT size, char* dest) {
  if (!s) return 0;
  const size_t n = std::strlen(s);
  // Keeps the size with its NUL within 31 bits, since the appending code carries it as an INT32.
  if (n >= 0x7FFFFFFF) return 0;
  // A buffer that is too small stays untouched rather than getting a cut text; "abc" needs 4
  // bytes, and the caller learns that from the result.
  if (dest && size >= n + 1) std::memcpy(dest, s, n + 1);
  return static_cast<UINT>(n + 1);
}
UINT PutNumber(INT64 v, UINT size, char* dest) {
  // The longest 64-bit decimal has 20 characters with its sign, so 24 bytes hold any value and the
  // NUL.
  char digits[24];
  std::snprintf(digits, sizeof(digits), "%lld", static_cast<long long>(v));
  return Put(digits, size, dest);
}

// The node's data has a layout that depends on its kind, so the kind is tested before the cast; a
// node of another kind gives null, which callers must handle.
const DescNumericData* NumericData(const DescOptionNode* node) {
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescNumeric) return nullptr;
  return static_cast<const DescNumericData*>(DescNodeData(node));
}
const DescBooleanData* BooleanData(const DescOptionNode* node) {
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescBoolean) return nullptr;
  return static_cast<const DescBooleanData*>(DescNodeData(node));
}
const DescValueEntry* FirstEntry(const DescOptionNode* node) {
  if (!node || !DescIsPickKind(DescNodeFlags(node))) return nullptr;
  return static_cast<const DescValueEntry*>(DescNodeData(node));
}

// Fields of the compiled description's records, which may lie at any byte.
const OptionCommandPair* Commands(const DescOptionNode* n) {
  return DescField<const OptionCommandPair*>(n, offsetof(DescOptionNode, commands));
}
const char* CommandFirst(const OptionCommandPair* c) {
  return c ? DescField<const char*>(c, offsetof(OptionCommandPair, first)) : nullptr;
}
const char* CommandSecond(const OptionCommandPair* c) {
  return c ? DescField<const char*>(c, offsetof(OptionCommandPair, second)) : nullptr;
}
const char* EntryText(const DescValueEntry* e) {
  return DescField<const char*>(e, offsetof(DescValueEntry, command));
}
const char* TrueText(const DescBooleanData* b) {
  return DescField<const char*>(b, offsetof(DescBooleanData, trueCommand));
}
const char* FalseText(const DescBooleanData* b) {
  return DescField<const char*>(b, offsetof(DescBooleanData, falseCommand));
}
INT64 NumMinimum(const DescNumericData* d) {
  return DescField<int32_t>(d, offsetof(DescNumericData, minimum));
}
INT64 NumMaximum(const DescNumericData* d) {
  return DescField<int32_t>(d, offsetof(DescNumericData, maximum));
}
// A 16-bit field, unlike the 32-bit limits above; ListNumericRange writes it as the third number
// of its answer.
INT64 NumThird(const DescNumericData* d) { return DescField<int16_t>(d, offsetof(DescNumericData, sixth)); }
// Multiplier and divisor are widened to 64 bits so that the scaling products are not computed in
// 32. Formatting multiplies by the multiplier and divides by the divisor; parsing does the
// reverse.
INT64 NumMultiplier(const DescNumericData* d) {
  return DescField<int16_t>(d, offsetof(DescNumericData, seventh));
}
INT64 NumDivisor(const DescNumericData* d) {
  return DescField<int16_t>(d, offsetof(DescNumericData, eighth));
}

// Decides whether a number is also scaled by the destination resolution; an id without a key
// counts as no length.
bool IsLengthKey(const DriverContext* ctx, WORD id) {
  const OptionKey* key = OptFindKey(ctx, id);
  return key && key->specialCode == 2;
}
INT64 DestinationResolution(const DriverContext* ctx) {
  return static_cast<INT64>(OptGetRaw(ctx, opt::kdmDstResolutionW));
}

// A dependents or linked list that disagrees with what the session recorded.
bool Disagrees(const ExcSession* session, const CondTerm* list) {
  // Settings the session has not touched, or whose id lies beyond its slots, cannot disagree, and
  // an empty list agrees. The bound is tested before the id is used to look into the session.
  for (const CondTerm* t = list; t; t = t->next)
    if (t->optionId < session->slotCount && ExcIsTouched(session, t->optionId) &&
        ExcRecorded(session, t->optionId) != static_cast<INT32>(t->value))
      return true;
  return false;
}

// Appends what `format(size, dest)` writes, growing the text to fit.
template <typename Format>
int AppendFormatted(ExcText* text, Format format) {
  // The formatter runs twice, first without a buffer to measure and then into the reserved space,
  // so it must give the same result both times. A size of 0 returns -1, which callers cannot tell
  // from a lack of memory.
  const UINT needed = format(0, nullptr);
  if (needed == 0 || needed > 0x7FFFFFF0 || ExcTextReserve(text, static_cast<INT32>(needed)) != 0) return -1;
  if (format(needed, text->bytes + text->length) != needed) return -1;
  // The NUL is written but not counted, so the next append overwrites it: "150" needs 4 bytes and
  // adds 3 to the length.
  text->length += static_cast<INT32>(needed - 1);
  return 0;
}

// A word of a list answer, with its NUL counted.
int AppendWord(ExcText* text, const char* word) {
  // A record without a word is skipped as a success, so it neither ends the query nor leaves an
  // empty string in the list.
  if (!word) return 0;
  if (ExcTextAppend(text, word) != 0 || ExcTextAppendChar(text, 0) != 0) return -1;
  return 0;
}

// The buffer protocol: the needed size always out; 1 when the buffer is too
// small (nothing copied); 0 when copied or when there is nothing.
int Deliver(const ExcText& text, DWORD size, char* buffer, DWORD* out) {
  // The length includes the NULs between the words of a list, which is why the copy goes by length
  // and not by string.
  const DWORD needed = static_cast<DWORD>(text.length);
  if (out) *out = needed;
  if (needed == 0) return 0;
  if (!buffer || size < needed) return 1;
  std::memcpy(buffer, text.bytes, needed);
  return 0;
}

// Text that may go between double quotes into a command line: no quote, no
// line break, no other control character.
bool IsSafeQuotedText(const char* s) {
  for (; *s; ++s) {
    // As unsigned, bytes from 0x80 up pass as ordinary characters; a signed char would make them
    // negative and fail them as control characters.
    const unsigned char c = static_cast<unsigned char>(*s);
    if (c < 0x20 || c == 0x7F || c == '"') return false;
  }
  return true;
}

// The flags must equal the feed direction exactly; a variable with further bits set is not taken
// for it.
bool IsFeedPseudoVariable(const PjlVariable* v) { return v->optionId == 0 && v->flags == kPjlFeedDirection; }

}  // namespace

// --- Nodes -------------------------------------------------------------------------

const DescOptionNode* ExcFindOptionNode(const DriverContext* ctx, DWORD optionId, DWORD subId) {
  if (!ctx || !ctx->description || optionId == 0) return nullptr;
  const DescOptionNode* first = nullptr;
  const DescOptionNode* lastSub = nullptr;
  // Picks in order of preference: the first node with the asked sub index that has command text,
  // then the last node with that sub index, then the option's first node. With nodes for sub 0 and
  // sub 1, asking for sub 2 gives the first of them.
  for (const DescOptionNode* n = ctx->description->header.firstNode; n; n = DescNodeNext(n)) {
    if (DescNodeOptionId(n) != optionId) continue;
    if (!first) first = n;
    // The cast to WORD stops sign extension: a sub index of -1 compares as 65535, not as
    // 0xFFFFFFFF.
    if (static_cast<DWORD>(static_cast<WORD>(DescNodeSubIndex(n))) != subId) continue;
    const OptionCommandPair* c = Commands(n);
    if (c && (CommandFirst(c) || CommandSecond(c))) return n;
    lastSub = n;
  }
  return lastSub ? lastSub : first;
}

// Gives an empty string instead of null because ExcBuildWaterMarkEntry makes a string_view of it,
// which must not be built from a null pointer.
const char* ExcNodeCommandBefore(const DescOptionNode* node) {
  const char* s = node ? CommandFirst(Commands(node)) : nullptr;
  return s ? s : "";
}
const char* ExcNodeCommandAfter(const DescOptionNode* node) {
  const char* s = node ? CommandSecond(Commands(node)) : nullptr;
  return s ? s : "";
}

// --- Decimal text ------------------------------------------------------------------

bool ExcParseDecimal(const char* text, INT64* out) {
  *out = 0;
  // The result is already 0 here, and callers that ignore the return value count on that for bad
  // text.
  if (!text) return false;
  const char* p = text;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  INT64 v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Tested after each digit, so the number cannot grow far enough to overflow 64 bits. The bound
    // lets 2147483648 through for the sake of the negative limit.
    if (v > 0x80000000LL) return false;
  }
  if (*p) return false;
  v = negative ? -v : v;
  // With the sign applied, "-2147483648" is accepted and "2147483648" is refused.
  if (v > 0x7FFFFFFF) return false;
  *out = v;
  return true;
}

// --- List and descriptor values ----------------------------------------------------

INT32 ExcWordToValue(const PjlVariable* variable, const char* word) {
  // The comparison is case-sensitive and the first match wins. An unknown word gives 0, the same
  // as a word whose driver value is 0.
  for (UINT k = 0; k < ValueCount(variable); ++k)
    if (Record(variable, k)->word && word && std::strcmp(Record(variable, k)->word, word) == 0)
      return Record(variable, k)->driverValue;
  return 0;
}

// Reverses the scaling of ExcNumberToText. With scaleA 300 and scaleB 1200, "150" becomes 150 *
// 1200 / 300 = 600.
INT32 ExcTextToNumber(const PjlVariable* variable, const char* text) {
  INT64 n = 0;
  ExcParseDecimal(text, &n);  // text that is no number counts as 0
  const PjlNumeric* d = variable ? TblPjlNumericOf(*variable) : nullptr;
  // A zero in either scale means the number is taken unscaled, which also keeps the division below
  // from dividing by zero.
  if (!d || d->scaleA == 0 || d->scaleB == 0) return Clamp32(n);
  return Clamp32(n * d->scaleB / d->scaleA);
}

INT32 ExcParseValue(DriverContext*, const PjlVariable* variable, const char* text) {
  if (!variable) return 0;
  if (variable->kind == kPjlEnumerated || variable->kind == kPjlTwoState)
    return ExcWordToValue(variable, text);
  if (variable->kind == kPjlNumeric) return ExcTextToNumber(variable, text);
  return 0;
}

// Finds the record for a driver value and writes its word or its name. The index is set as soon as
// a record matches, so it can be valid while the result is 0 because that record has no text.
UINT ExcFindValueRecordText(const ExcSession* session, const PjlVariable* variable, INT32 value, UINT size,
                            char* dest, bool wantName, int* index) {
  if (index) *index = -1;
  if (!variable) return 0;
  if (session && Disagrees(session, variable->dependents)) return 0;
  // The record whose linked settings agree with the session; when the rules
  // changed a linked setting so that none agrees, the record of the value
  // alone, so that the line still tells the value the driver keeps.
  for (int pass = session ? 0 : 1; pass < 2; ++pass) {
    for (UINT k = 0; k < ValueCount(variable); ++k) {
      const PjlValue* p = Record(variable, k);
      // A record with the default flag matches any value, so the order of the records matters: a
      // default placed before the exact record is taken first.
      if (p->driverValue != value && !(p->flags & kPjlValueDefault)) continue;
      // The first pass runs only with a session, so the pointer is not null here.
      if (pass == 0 && Disagrees(session, p->linked)) continue;
      if (index) *index = static_cast<int>(k);
      return Put(wantName ? p->name : p->word, size, dest);
    }
  }
  return 0;
}

// The product is 64 bits wide and the division drops the fraction: with scaleA 300 and scaleB
// 1200, both 600 and 601 give "150".
UINT ExcNumberToText(const PjlVariable* variable, INT32 value, UINT size, char* dest,
                     const ExcSession* session) {
  if (!variable) return 0;
  if (session && Disagrees(session, variable->dependents)) return 0;
  const PjlNumeric* d = TblPjlNumericOf(*variable);
  INT64 v = value;
  if (d && d->scaleA != 0 && d->scaleB != 0) v = v * d->scaleA / d->scaleB;
  return PutNumber(v, size, dest);
}

// The counterpart of ExcParseValue, choosing by the same kinds. A null session turns off the tests
// of dependents and linked settings, so the text depends on the value alone.
UINT ExcFormatValue(const PjlVariable* variable, INT32 value, UINT size, char* dest,
                    const ExcSession* session) {
  if (!variable) return 0;
  if (variable->kind == kPjlEnumerated || variable->kind == kPjlTwoState)
    return ExcFindValueRecordText(session, variable, value, size, dest, false, nullptr);
  if (variable->kind == kPjlNumeric) return ExcNumberToText(variable, value, size, dest, session);
  return 0;
}

// --- Description values ------------------------------------------------------------

INT32 ExcParseNodeValue(DriverContext* ctx, const DescOptionNode* node, UINT64 kind, const char* text) {
  if (!node || !text) return 0;
  switch (kind) {
    case kPjlEnumerated:
      for (const DescValueEntry* e = FirstEntry(node); e; e = DescEntryNext(e))
        if (EntryText(e) && std::strcmp(EntryText(e), text) == 0) return DescEntryValueId(e);
      return 0;
    case kPjlTwoState: {
      // Just the exact true text gives 1; the false text and any unknown text both give 0.
      const DescBooleanData* b = BooleanData(node);
      return b && TrueText(b) && std::strcmp(TrueText(b), text) == 0 ? 1 : 0;
    }
    case kPjlNumeric: {
      INT64 n = 0;
      ExcParseDecimal(text, &n);  // text that is no number counts as 0
      const DescNumericData* d = NumericData(node);
      // Zero leaves before the scaling, because the last step would otherwise turn it into 1.
      if (!d || n == 0) return Clamp32(n);
      const INT64 mult = NumMultiplier(d), div = NumDivisor(d);
      INT64 r;
      if (IsLengthKey(ctx, DescNodeOptionId(node))) {
        const INT64 res = DestinationResolution(ctx);
        // Without a usable multiplier or resolution the number passes unscaled instead of dividing
        // by zero.
        if (mult == 0 || res == 0) return Clamp32(n);
        // With multiplier and divisor 1 and a resolution of 600, "300" becomes 300 * 1200 / 600 =
        // 600; ExcFormatNodeValue turns 600 back into 300.
        r = n * div * 1200 / (mult * res);
      } else {
        if (mult == 0) return Clamp32(n);
        r = n * div / mult;
      }
      // A number that was not 0 must not become 0 through the division: 5 with multiplier 10 and
      // divisor 1 gives 0 and is raised to 1.
      return Clamp32(r == 0 ? 1 : r);
    }
    default:
      return 0;  // string values are not numbers
  }
}

UINT ExcFormatNodeValue(DriverContext* ctx, const DescOptionNode* node, INT64 value, UINT64 kind, UINT size,
                        char* dest) {
  if (!node) return 0;
  switch (kind) {
    case kPjlEnumerated:
      // Ids are compared as 16 bits, so the upper part of the value is ignored.
      for (const DescValueEntry* e = FirstEntry(node); e; e = DescEntryNext(e))
        if (DescEntryValueId(e) == static_cast<WORD>(value)) return Put(EntryText(e), size, dest);
      return 0;
    case kPjlTwoState: {
      const DescBooleanData* b = BooleanData(node);
      return b ? Put(value ? TrueText(b) : FalseText(b), size, dest) : 0;
    }
    case kPjlNumeric: {
      const DescNumericData* d = NumericData(node);
      if (!d) return PutNumber(0, size, dest);
      if (value == 0) return PutNumber(0, size, dest);
      const INT64 mult = NumMultiplier(d), div = NumDivisor(d);
      INT64 r = value;
      if (IsLengthKey(ctx, DescNodeOptionId(node))) {
        const INT64 res = DestinationResolution(ctx);
        // A zero divisor leaves the value as it is.
        if (div != 0) r = value * mult * res / (div * 1200);
      } else if (div != 0) {
        r = value * mult / div;
      }
      return PutNumber(r == 0 ? 1 : r, size, dest);
    }
    // The value argument plays no part for strings: the text is read from the settings through the
    // option's key, and the result carries its own double quotes.
    case kPjlString: {
      const OptionKey* key = OptFindKey(ctx, DescNodeOptionId(node));
      if (!key) return 0;
      WCHAR wide[272] = {};
      OptGetString(ctx, key, wide, 272);
      // The conversion below is told to run up to the NUL, so one is forced into the last place in
      // case the text fills the array.
      wide[271] = 0;
      char ansi[548] = {};
      const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, sizeof(ansi) - 1, nullptr, nullptr);
      // The count includes the NUL, so 1 means an empty text and 0 a failed conversion.
      if (n <= 1 || !IsSafeQuotedText(ansi)) return 0;  // empty, or text that would break the line
      const UINT len = static_cast<UINT>(std::strlen(ansi));
      if (dest && size >= len + 3) {
        dest[0] = '"';
        std::memcpy(dest + 1, ansi, len);
        dest[len + 1] = '"';
        dest[len + 2] = 0;
      }
      // Two quotes and the NUL are added: a text of 5 characters needs 8 bytes.
      return len + 3;
    }
    default:
      return 0;
  }
}

// --- Appending to a text -----------------------------------------------------------

int ExcAppendNodeValue(ExcText* text, DriverContext* ctx, const DescOptionNode* node, INT64 value,
                       UINT64 kind) {
  return AppendFormatted(
      text, [&](UINT size, char* dest) { return ExcFormatNodeValue(ctx, node, value, kind, size, dest); });
}

int ExcAppendVariableName(ExcText* text, const ExcSession* session, const PjlVariable* variable,
                          INT32 value) {
  // A variable without a name of its own takes the name from the record that matches the value, so
  // the same variable can appear under different names.
  if (variable->name) return ExcTextAppend(text, variable->name);
  return AppendFormatted(text, [&](UINT size, char* dest) {
    return ExcFindValueRecordText(session, variable, value, size, dest, true, nullptr);
  });
}

int ExcAppendEnumWord(ExcText* text, const ExcSession* session, const PjlVariable* variable, INT32 value) {
  return AppendFormatted(text, [&](UINT size, char* dest) {
    return ExcFindValueRecordText(session, variable, value, size, dest, false, nullptr);
  });
}

// Goes through ExcFormatValue, so the variable's kind decides the form: for an enumerated variable
// this appends a word, not digits.
int ExcAppendNumber(ExcText* text, const ExcSession* session, const PjlVariable* variable, INT32 value) {
  return AppendFormatted(
      text, [&](UINT size, char* dest) { return ExcFormatValue(variable, value, size, dest, session); });
}

// --- Value queries -----------------------------------------------------------------

namespace {

// Takes the words from the description's node, the three feed words or the value list, in that
// order of precedence. Flag 1 narrows the answer to what the session's other settings still allow.
int ListEnumValues(ExcText* t, ExcSession* s, const PjlVariable* v, const char* name, DWORD flag) {
  DriverContext* ctx = s->context;
  if (v->flags & kPjlFromDescription) {
    const DescOptionNode* node = ExcFindOptionNode(ctx, static_cast<DWORD>(v->optionId), v->subId);
    for (const DescValueEntry* e = FirstEntry(node); e; e = DescEntryNext(e)) {
      if (!EntryText(e)) continue;
      if (flag == 1 && !ExcIsValueIndependent(s, v, nullptr, DescEntryValueId(e), EntryText(e))) continue;
      if (AppendWord(t, EntryText(e)) != 0) return -1;
    }
    return 0;
  }
  if (IsFeedPseudoVariable(v)) {
    for (int d = 0; d < 3; ++d)
      if ((flag != 1 || ExcTestForceFeed(s, d)) && AppendWord(t, TblGetPjlFeedWord(d)) != 0) return -1;
    return 0;
  }
  for (UINT k = 0; k < ValueCount(v); ++k) {
    const PjlValue* p = Record(v, k);
    const bool alias = (p->flags & kPjlValueAlias) != 0;
    // When the variable has no name, its records carry the names, and just those with the asked
    // name belong to this query.
    if (!v->name && !(p->name && std::strcmp(p->name, name) == 0)) continue;
    // With flag 1 an alias is dropped if it has no condition, while one with a condition goes on
    // to the independence test. Without flag 1 aliases are left out altogether.
    bool take;
    if (flag == 1)
      take = !(alias && !p->condition) && ExcIsValueIndependent(s, v, p, p->driverValue, p->word);
    else if (!v->name)
      take = !alias && ValIsValueDescribed(ctx, v, p);
    else
      // A value's condition names the printer's installed options by their
      // own ids, as the availability tests read it (the mapped ids would read
      // the device mode's copies of them, which nothing keeps).
      take = !alias && (!(v->access & kPjlPrinterOption) || RuleEvalCondList(ctx, p->condition)) &&
             ValIsValueDescribed(ctx, v, p);
    if (take && AppendWord(t, p->word) != 0) return -1;
  }
  return 0;
}

int ListWordValues(ExcText* t, ExcSession* s, const PjlVariable* v, const char* name, DWORD flag) {
  if (v->flags & kPjlFromDescription) {
    const DescOptionNode* node = ExcFindOptionNode(s->context, static_cast<DWORD>(v->optionId), v->subId);
    const DescBooleanData* b = BooleanData(node);
    if (!b) return 0;
    // The order matters: the index is also the driver value handed to the independence test, 0 for
    // the false word and 1 for the true word.
    const char* words[2] = {FalseText(b), TrueText(b)};
    for (int i = 0; i < 2; ++i)
      if (words[i] && (flag == 0 || ExcIsValueIndependent(s, v, nullptr, i, words[i])) &&
          AppendWord(t, words[i]) != 0)
        return -1;
    return 0;
  }
  // Unlike ListEnumValues, this makes no test for aliases or for the description, so such records
  // are listed too.
  for (UINT k = 0; k < ValueCount(v); ++k) {
    const PjlValue* p = Record(v, k);
    if (!v->name && !(p->name && std::strcmp(p->name, name) == 0)) continue;
    if (flag == 1 && !ExcIsValueIndependent(s, v, p, p->driverValue, p->word)) continue;
    if (AppendWord(t, p->word) != 0) return -1;
  }
  return 0;
}

// The number is appended while the argument is evaluated, so the NUL here lands right behind it.
// When nothing was appended no NUL follows, since an empty string would read as the end of the
// list.
int AppendCounted(ExcText* t, int appended) {
  if (appended != 0) return 0;  // nothing for this number
  return ExcTextAppendChar(t, 0);
}

// Answers with three strings: minimum, maximum and a third number. Flag 1 first tests the list's
// condition, even for a variable from the description, and passes both limits through
// ExcResolveNumericValue.
int ListNumericRange(ExcText* t, ExcSession* s, const PjlVariable* v, DWORD flag) {
  DriverContext* ctx = s->context;
  const PjlNumeric* d = TblPjlNumericOf(*v);
  if (flag == 1 && d && d->condition && !RuleEvalCondList(ctx, d->condition)) return 0;
  if (v->flags & kPjlFromDescription) {
    const DescOptionNode* node = ExcFindOptionNode(ctx, static_cast<DWORD>(v->optionId), v->subId);
    const DescNumericData* n = NumericData(node);
    if (!n) return 0;
    INT32 lo = static_cast<INT32>(NumMinimum(n)), hi = static_cast<INT32>(NumMaximum(n));
    if (flag == 1) {
      lo = ExcResolveNumericValue(ctx, v, lo);
      hi = ExcResolveNumericValue(ctx, v, hi);
    }
    // The third number is not resolved as the limits are, but it gets the same scaling when
    // written.
    for (INT64 x : {static_cast<INT64>(lo), static_cast<INT64>(hi), static_cast<INT64>(NumThird(n))})
      if (AppendCounted(t, ExcAppendNodeValue(t, ctx, node, x, kPjlNumeric)) != 0) return -1;
    return 0;
  }
  if (!d) return 0;
  INT32 lo = static_cast<INT32>(d->minimum), hi = static_cast<INT32>(d->maximum);
  if (flag == 1) {
    lo = ExcResolveNumericValue(ctx, v, lo);
    hi = ExcResolveNumericValue(ctx, v, hi);
  }
  // The value list has no third number, so the maximum is repeated to keep the answer at three:
  // limits 1 and 999, unscaled, give 1, 999, 999.
  for (INT32 x : {lo, hi, hi})
    if (AppendCounted(t, AppendFormatted(t, [&](UINT size, char* dest) {
                        // No session is passed, so disagreeing dependents cannot suppress a limit.
                        return ExcNumberToText(v, x, size, dest, nullptr);
                      })) != 0)
      return -1;
  return 0;
}

}  // namespace

int ExcQueryCommandValue(ExcSession* session, const char* name, DWORD flag, DWORD size, char* buffer,
                         DWORD* out) {
  if (!session || !session->context) return -1;
  if (out) *out = 0;
  const PjlVariable* v = ExcFindVariable(session, name, kPjlJobCommand);
  // An unknown name, or with flag 1 a variable that cannot be updated, is an empty answer with
  // size 0 and not an error.
  if (!v || (flag == 1 && !ExcIsVariableUpdatable(session, v))) return 0;
  ExcText t{};
  if (ExcTextInit(&t) != 0) return -1;
  // From here on errors are carried in rc instead of returned, so that the text is freed at the
  // single exit.
  int rc = 0;
  switch (v->kind) {
    case kPjlEnumerated:
      rc = ListEnumValues(&t, session, v, name, flag);
      break;
    case kPjlTwoState:
      rc = ListWordValues(&t, session, v, name, flag);
      break;
    case kPjlNumeric:
      rc = ListNumericRange(&t, session, v, flag);
      break;
    default:
      break;
  }
  // A second NUL ends the list: ON and OFF take 3 + 4 + 1 = 8 bytes. An empty list gets none, so
  // its size stays 0.
  if (rc == 0 && t.length > 0) rc = ExcTextAppendChar(&t, 0);
  if (rc == 0) rc = Deliver(t, size, buffer, out);
  ExcTextFree(&t);
  return rc;
}

// Lists the words of the records that can be selected on this printer, in the same doubly
// terminated form as ExcQueryCommandValue.
int ExcQueryPrinterOption(ExcSession* session, const char* name, DWORD size, char* buffer, DWORD* out) {
  if (!session || !session->context) return -1;
  if (out) *out = 0;
  const PjlVariable* v = ExcFindVariable(session, name, kPjlPrinterOption);
  if (!v || ValueCount(v) == 0) return 0;
  ExcText t{};
  if (ExcTextInit(&t) != 0) return -1;
  int rc = 0;
  for (UINT k = 0; k < ValueCount(v) && rc == 0; ++k) {
    const PjlValue* p = Record(v, k);
    if (!v->name && !(p->name && std::strcmp(p->name, name) == 0)) continue;
    if (ExcIsValueSelectable(session->context, v, p)) rc = AppendWord(&t, p->word);
  }
  if (rc == 0 && t.length > 0) rc = ExcTextAppendChar(&t, 0);
  if (rc == 0) rc = Deliver(t, size, buffer, out);
  ExcTextFree(&t);
  return rc;
}

// Answers with one current value, not a list, so a single NUL ends it. The dependents are
// evaluated here as a condition on the settings, not compared with what the session recorded.
int ExcQueryPrinterValue(ExcSession* session, const char* name, DWORD size, char* buffer, DWORD* out) {
  if (!session || !session->context) return -1;
  if (out) *out = 0;
  DriverContext* ctx = session->context;
  const PjlVariable* v = ExcFindVariable(session, name, kPjlPrinterValue);
  if (!v || !RuleEvalCondList(ctx, v->dependents)) return 0;
  const WORD option = static_cast<WORD>(v->optionId);
  UINT needed = 0;
  // Used once to measure and once to write, so no setting may change between the two calls.
  auto format = [&](UINT sz, char* dest) -> UINT {
    if (v->flags & kPjlFromDescription) {
      const DescOptionNode* node = ExcFindOptionNode(ctx, option, v->subId);
      return ExcFormatNodeValue(ctx, node, static_cast<INT64>(OptGet(ctx, option)), v->kind, sz, dest);
    }
    return ExcFormatValue(v, static_cast<INT32>(static_cast<UINT32>(OptGetRaw(ctx, option))), sz, dest,
                          nullptr);
  };
  needed = format(0, nullptr);
  if (out) *out = needed;
  if (needed == 0) return 0;
  // Follows the protocol of Deliver, but the value is written straight into the caller's buffer
  // without a text in between.
  if (!buffer || size < needed) return 1;
  format(size, buffer);
  return 0;
}

int ExcBuildWaterMarkEntry(ExcText* text, DriverContext* ctx, DWORD selector) {
  const INT32 start = text->length;
  const UINT count = ExcGetWaterMarkOrderCount();
  for (UINT i = 0; i < count; ++i) {
    const PjlWatermarkEntry* e = TblGetPjlWaterMarkOrder(i);
    // A row is used when it names this selector or has a bit of 0xF0 set: 0x10 is used for
    // selector 0 and for selector 1 alike.
    if (e->appliesTo != selector && !(e->appliesTo & 0xF0)) continue;
    INT64 value = 0;
    if (e->format == kPjlWmFixedLine) {
      ExcEmitSetLine(text, ExcGetWaterMarkWord(0), ExcGetWaterMarkWord(1));
    } else {
      const DescOptionNode* node = ExcFindOptionNode(ctx, e->optionId, 0);
      // Leaving the row here also passes over the skip at the end of the loop, so the rows that
      // follow are still looked at.
      if (!node) continue;
      const INT32 mark = text->length;
      std::string_view before = ExcNodeCommandBefore(node);
      std::string_view after = ExcNodeCommandAfter(node);
      const bool quoted = e->format == kPjlString;
      // A string value brings its own quotes, so the ones next to it in the command texts are
      // removed. TEXT=" and " around "Draft" would otherwise give doubled quotes.
      if (quoted && !before.empty() && before.back() == '"') before.remove_suffix(1);
      if (quoted && !after.empty() && after.front() == '"') after.remove_prefix(1);
      value = static_cast<INT64>(OptGet(ctx, static_cast<WORD>(e->optionId)));
      bool ok = true;
      // Appended by character because a view with its last quote removed no longer ends at a NUL.
      for (char c : before) ok = ok && ExcTextAppendChar(text, c) == 0;
      ok = ok && ExcAppendNodeValue(text, ctx, node, value, e->format) == 0;
      for (char c : after) ok = ok && ExcTextAppendChar(text, c) == 0;
      if (!ok) {
        // Takes back whatever part of the line was already appended, so that a value without text
        // leaves no half command behind.
        text->length = mark;
        if (text->bytes) text->bytes[mark] = 0;
        continue;
      }
    }
    // Jumps over the next rows: a skip of 2 at row 4 continues with row 7, as the loop adds its
    // own step. The page row with a value other than 0 keeps the rows after it; a fixed line has
    // value 0 and so skips.
    if (e->skip != 0 && !(e->optionId == opt::wdmWmPage && value != 0)) i += e->skip;
  }
  // Closes this watermark's commands as one string of the list; a watermark that wrote nothing
  // adds no empty string.
  if (text->length > start) return ExcTextAppendChar(text, 0);
  return 0;
}

int ExcQueryWaterMarkList(ExcSession* session, DWORD selector, DWORD size, char* buffer, DWORD* out) {
  if (!session || !session->context) return -1;
  if (out) *out = 0;
  DriverContext* ctx = session->context;
  ExcText t{};
  if (ExcTextInit(&t) != 0) return -1;
  int rc = 0;
  {
    ExcSettingsSnapshot keep(ctx);  // the stamps load into the settings; all of it goes back
    // Without a snapshot the settings could not be put back, so no stamp is loaded at all.
    if (!keep.ok()) rc = -1;
    const int count = rc == 0 ? ListGetStampCount(ctx) : 0;
    for (int i = 0; i < count && rc == 0; ++i) {
      ListLoadStamp(ctx, i);
      // Must be read after the load, since each stamp replaces the settings of the one before it.
      const UINT64 kind = OptGetRaw(ctx, opt::kdmWmKind);
      // Selector 0 takes stamps of kind 1, and any other selector those of kind 2; other kinds are
      // left out.
      if ((kind == 1 && selector == 0) || (kind == 2 && selector != 0))
        rc = ExcBuildWaterMarkEntry(&t, ctx, selector);
    }
  }
  if (rc == 0 && t.length > 0) rc = ExcTextAppendChar(&t, 0);
  if (rc == 0) rc = Deliver(t, size, buffer, out);
  ExcTextFree(&t);
  return rc;
}
