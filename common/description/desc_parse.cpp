#include "common/description/desc_parse.h"

#include <cstring>

#include "common/description/desc_dispatch.h"
#include "common/text/text_convert.h"

DescParseState* DescParseReader(DescReader* reader) {
  DescStatement st;
  if (!DescStatementInit(&st)) return nullptr;
  DescParseState* state = DescCreateParseState();
  int status = state ? kDescStatusRead : kDescStatusNoMemory;
  while (status == kDescStatusRead || status == kDescStatusMalformed) {
    status = DescReadStatement(&st, reader);
    if (status == kDescStatusRead) status = DescDispatchStatement(state, &st);
  }
  DescStatementFree(&st);
  if (status != kDescStatusEnd) {
    DescFreeParseState(state);
    return nullptr;
  }
  DescClearRuleNames(state);
  return state;
}

DescParseState* DescParseFile(LPCWSTR path) {
  DescReader reader;
  if (!DescReaderOpenFile(&reader, path)) return nullptr;
  DescParseState* state = DescParseReader(&reader);
  DescReaderClose(&reader);
  return state;
}

DescParseState* DescParseBuffer(const void* bytes, uint32_t size) {
  DescReader reader;
  DescReaderOpenMemory(&reader, bytes, size);
  return DescParseReader(&reader);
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
