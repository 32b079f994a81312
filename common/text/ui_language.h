// The user-interface languages: a fixed table of languages, each with a
// two-letter code (part of file names and INI section names) and a Windows
// language id, and the lookups over it.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct LanguageRecord {
  uint16_t index;      // value of kdmLanguageID / kdmDspLanguageID
  uint16_t primary;    // primary language id (low 10 bits of a LANGID)
  uint16_t sub;        // sub-language id; 0 stands for any
  uint16_t langClass;  // 9 for the Japanese, East Asian and Russian rows, 1 for the others
  const WCHAR* code;   // two letters
};

constexpr uint16_t kLangIndexDefault = 1;  // "us"
constexpr uint16_t kLangIndexNone = 0xFFFF;

// 19 records and an end record {0xFFFF, 0xFFFF, 0xFFFF, 0, null}.
const LanguageRecord* TblGetLanguageTable();

// The code formed by the two characters just before the last "." of a file
// name (case-insensitive), as the table's copy; "us" when not found.
const WCHAR* StrLangCodeFromFileName(const WCHAR* fileName);
// Its index; 1 when not found.
uint16_t StrLangIndexFromFileName(const WCHAR* fileName);
// The table's copy of a code (case-insensitive); "us" when not found.
const WCHAR* StrFindLangCode(const WCHAR* code);
// The index of a code; 1 when not found or null.
uint16_t StrFindLangIndexByCode(const WCHAR* code);
// The code of an index; "us" when not found.
const WCHAR* StrGetLangCode(uint32_t index);
bool StrIsKnownLangIndex(uint32_t index);
// The index of the first row whose primary id equals `primary` and whose
// sub-language fits `sub` (a row without a sub-language fits any); 0xFFFF when
// none.
uint16_t StrLangIndexFromLangId(uint16_t primary, uint16_t sub);
// The same for the low 16 bits of a locale id: primary bits 0-9, sub 10-15.
uint16_t StrLangIndexFromLcid(LCID lcid);
// The same for the user's default locale.
uint16_t StrGetUserDefaultLangIndex();
// The low byte of the primary id of the row whose index equals the low byte of
// `index`, and the row's sub-language (0 when it has none) into `sub`; 0 when
// the index is not in the table.
uint16_t StrGetLangIdOfIndex(uint32_t index, uint16_t* sub);
uint16_t StrGetPrimaryLangId(uint32_t index);

struct DriverContext;
// The code of the user-interface language of a context (its kdmLanguageID).
const WCHAR* StrGetUiLangCode(const DriverContext* context);
