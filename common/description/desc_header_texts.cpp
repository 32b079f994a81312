// The texts of the header: the file version and the two library names.
#include <cstring>

#include "common/description/desc_keywords.h"
#include "common/description/desc_scan.h"
#include "common/text/text_convert.h"

// `*FileVersion: text`: the raw value, at most 14 characters.
int DescHandleFileVersion(DescParseState* state, DescStatement* st) {
  WCHAR* version = state->header->version;
  std::memset(version, 0, sizeof state->header->version);
  StrAnsiToWide(version, st->value.bytes, 15);
  return 1;
}

// `*UIResDLLName: "file"`
int DescHandleUIResDLLName(DescParseState* state, DescStatement* st) {
  WCHAR* name = DescScanWideString(&st->value, &state->arena);
  if (!name) return 0;
  state->header->uiResDllName = name;
  return 1;
}

// `*ExcDepDLLName: "file"`
int DescHandleExcDepDLLName(DescParseState* state, DescStatement* st) {
  WCHAR* name = DescScanWideString(&st->value, &state->arena);
  if (!name) return 0;
  state->header->excDepDllName = name;
  return 1;
}
