/*
 * Maps between language indexes, two-letter codes, Windows language ids and file names by
 * searching one constant table. The public functions reduce their input to a code, an index or an
 * id pair and take the first row that matches. Code and file-name lookups fall back to the default
 * language, while id lookups report kLangIndexNone, so a caller can tell that nothing matched.
 * Returned codes point into the table and must not be freed.
 */
#include "common/text/ui_language.h"

namespace {
// Rows are found by their index value, not by position: 15 stands after 18. The null code in the
// last row ends every search, so it must stay last.
const LanguageRecord kLanguages[] = {
    {0, 0x11, 0, 9, TEXT("jp")},  {1, 0x09, 0, 1, TEXT("us")},          {2, 0x05, 0, 1, TEXT("cz")},
    {3, 0x06, 0, 1, TEXT("dn")},  {4, 0x07, 0, 1, TEXT("gm")},          {5, 0x0A, 0, 1, TEXT("sp")},
    {6, 0x0C, 0, 1, TEXT("fr")},  {7, 0x10, 0, 1, TEXT("it")},          {8, 0x0E, 0, 1, TEXT("hn")},
    {9, 0x13, 0, 1, TEXT("dt")},  {10, 0x14, 0, 1, TEXT("nw")},         {11, 0x15, 0, 1, TEXT("pl")},
    {12, 0x16, 0, 1, TEXT("pr")}, {13, 0x0B, 0, 1, TEXT("fn")},         {14, 0x1D, 0, 1, TEXT("sw")},
    {16, 0x04, 2, 9, TEXT("cs")}, {17, 0x04, 1, 9, TEXT("ct")},         {18, 0x12, 0, 9, TEXT("kr")},
    {15, 0x19, 0, 9, TEXT("ru")}, {0xFFFF, 0xFFFF, 0xFFFF, 0, nullptr},
};

WCHAR Lower(WCHAR c) { return c >= 'A' && c <= 'Z' ? static_cast<WCHAR>(c - 'A' + 'a') : c; }

// The row of a two-letter code (the first two characters of `code` compared
// case-insensitively, the code ending after them).
const LanguageRecord* FindCode(const WCHAR* code, size_t length) {
  if (!code || length != 2) return nullptr;
  for (const LanguageRecord* r = kLanguages; r->code; ++r)
    if (Lower(code[0]) == r->code[0] && Lower(code[1]) == r->code[1]) return r;
  return nullptr;
}

size_t Length(const WCHAR* s) {
  size_t n = 0;
  while (s && s[n]) ++n;
  return n;
}

const LanguageRecord* FindIndex(uint32_t index) {
  for (const LanguageRecord* r = kLanguages; r->code; ++r)
    if (r->index == index) return r;
  return nullptr;
}

const LanguageRecord* FromFileName(const WCHAR* fileName) {
  size_t n = Length(fileName);
  size_t dot = n;
  while (dot > 0 && fileName[dot - 1] != '.') --dot;
  // For "abus.dll" dot is 5, one past the last dot, and the code is read from position 2: "us".
  // The check also keeps dot - 3 from going below zero.
  if (dot < 3) return nullptr;  // no dot, or fewer than two characters before it
  return FindCode(fileName + dot - 3, 2);
}

// Callers use the result without a null test, so kLangIndexDefault must remain the index of a
// table row.
const LanguageRecord* Default() { return FindIndex(kLangIndexDefault); }
}  // namespace

const LanguageRecord* TblGetLanguageTable() { return kLanguages; }

const WCHAR* StrLangCodeFromFileName(const WCHAR* fileName) {
  const LanguageRecord* r = FromFileName(fileName);
  return (r ? r : Default())->code;
}

uint16_t StrLangIndexFromFileName(const WCHAR* fileName) {
  const LanguageRecord* r = FromFileName(fileName);
  return r ? r->index : kLangIndexDefault;
}

const WCHAR* StrFindLangCode(const WCHAR* code) {
  const LanguageRecord* r = FindCode(code, Length(code));
  return (r ? r : Default())->code;
}

uint16_t StrFindLangIndexByCode(const WCHAR* code) {
  const LanguageRecord* r = FindCode(code, Length(code));
  return r ? r->index : kLangIndexDefault;
}

const WCHAR* StrGetLangCode(uint32_t index) {
  const LanguageRecord* r = FindIndex(index);
  return (r ? r : Default())->code;
}

bool StrIsKnownLangIndex(uint32_t index) { return FindIndex(index) != nullptr; }

// A sub id of 0 on either side matches any. Primary 0x04 has two rows, so sub 1 gives 17, sub 2
// gives 16, sub 0 gives the earlier row, 16, and sub 3 gives kLangIndexNone.
uint16_t StrLangIndexFromLangId(uint16_t primary, uint16_t sub) {
  for (const LanguageRecord* r = kLanguages; r->code; ++r)
    if (r->primary == primary && (sub == 0 || r->sub == 0 || r->sub == sub)) return r->index;
  return kLangIndexNone;
}

// The low ten bits are the primary id and the next six the sub id; higher bits are dropped. 0x0804
// splits into 4 and 2, which gives index 16.
uint16_t StrLangIndexFromLcid(LCID lcid) {
  return StrLangIndexFromLangId(static_cast<uint16_t>(lcid & 0x3FF),
                                static_cast<uint16_t>((lcid & 0xFFFF) >> 10));
}

uint16_t StrGetLangIdOfIndex(uint32_t index, uint16_t* sub) {
  // Only the low byte of the index counts here, unlike in StrGetLangCode: 0x0110 is looked up as
  // 16. An unknown index yields 0 for both ids.
  const LanguageRecord* r = FindIndex(index & 0xFF);
  if (sub) *sub = r ? r->sub : 0;
  return r ? static_cast<uint16_t>(r->primary & 0xFF) : 0;
}

uint16_t StrGetPrimaryLangId(uint32_t index) { return StrGetLangIdOfIndex(index, nullptr); }
