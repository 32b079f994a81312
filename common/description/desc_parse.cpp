#include "common/description/desc_parse.h"

#include <cstring>

#include "common/description/desc_dispatch.h"
#include "common/text/text_convert.h"

DescParseState* DescParseReader(DescReader* reader, int* refusal) {
  int why = kDescAccepted;
  DescStatement st;
  DescParseState* state = DescStatementInit(&st) ? DescCreateParseState() : nullptr;
  int status = state ? kDescStatusRead : kDescStatusNoMemory;
  while (status == kDescStatusRead || status == kDescStatusMalformed) {
    status = DescReadStatement(&st, reader);
    if (status == kDescStatusRead) status = DescDispatchStatement(state, &st);
    if (state && state->refusal) status = kDescStatusEnd;  // a handler refused the whole description
  }
  DescStatementFree(&st);
  if (state && state->refusal)
    why = state->refusal;
  else if (status == kDescStatusTooLong)
    why = kDescRefusedLongStatement;
  else if (status != kDescStatusEnd)
    why = kDescRefusedNoMemory;
  if (refusal) *refusal = why;
  if (why != kDescAccepted) {
    DescFreeParseState(state);
    return nullptr;
  }
  DescClearRuleNames(state);
  return state;
}

DescParseState* DescParseBuffer(const void* bytes, uint32_t size, int* refusal) {
  DescReader reader;
  DescReaderOpenMemory(&reader, bytes, size);
  return DescParseReader(&reader, refusal);
}

DescParseState* DescParseWhole(const void* bytes, uint32_t size, int* refusal) {
  DescParseState* state = DescParseBuffer(bytes, size, refusal);
  if (state && !state->header->firstNode && !state->header->version[0]) {
    DescFreeParseState(state);
    if (refusal) *refusal = kDescRefusedNothing;
    return nullptr;
  }
  return state;
}

DescParseState* DescParseFile(LPCWSTR path, int* refusal) {
  DescReader reader;
  if (!DescReaderOpenFile(&reader, path)) {
    if (refusal) *refusal = kDescRefusedUnreadable;
    return nullptr;
  }
  DescParseState* state = DescParseWhole(reader.base, reader.left, refusal);
  DescReaderClose(&reader);
  return state;
}

const char* DescRefusalText(int refusal) {
  switch (refusal) {
    case kDescAccepted:
      return "";
    case kDescRefusedUnreadable:
      return "the file cannot be read or is empty";
    case kDescRefusedNoMemory:
      return "memory ran out";
    case kDescRefusedNothing:
      return "it states no option and no FileVersion: not a model description";
    case kDescRefusedLongStatement:
      return "a statement is longer than 1 MB";
    case kDescRefusedLongRules:
      return "its rule programs grow beyond what a compiled description holds (Judges copy the Judges "
             "they name)";
    default:
      return "refused";
  }
}

namespace {
int ProbeReader(DescReader* reader, WCHAR* version) {
  DescStatement st;
  if (!DescStatementInit(&st)) return 0;
  int found = 0;
  for (int status = kDescStatusMalformed;
       !found && (status == kDescStatusRead || status == kDescStatusMalformed);) {
    status = DescReadStatement(&st, reader);
    if (status == kDescStatusRead && std::strcmp(st.keyword.bytes, "FileVersion") == 0) {
      StrAnsiToWide(version, st.value.bytes, 15);
      found = 1;
    }
  }
  DescStatementFree(&st);
  return found;
}
}  // namespace

int DescProbeFileVersion(LPCWSTR path, WCHAR* version) {
  DescReader reader;
  if (!DescReaderOpenFile(&reader, path)) return 0;
  int found = ProbeReader(&reader, version);
  DescReaderClose(&reader);
  return found;
}

int DescProbeBufferVersion(const void* bytes, uint32_t size, WCHAR* version) {
  DescReader reader;
  DescReaderOpenMemory(&reader, bytes, size);
  return ProbeReader(&reader, version);
}
