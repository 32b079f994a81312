// Parsing a whole model description into a parse state, and the quick probe of
// its FileVersion.
#pragma once

#include <cstdint>

#include "common/description/desc_parse_state.h"
#include "common/description/desc_reader.h"
#include "platform/win32.h"

// Parses the statements of a description from an open reader (which the
// caller closes). Null when memory runs out, a statement is longer than
// kDescMaxStatementBytes or the rule programs outgrow a compiled description;
// `refusal` (when given) then says which (kDescAccepted otherwise). The caller
// frees the result with DescFreeParseState.
DescParseState* DescParseReader(DescReader* reader, int* refusal = nullptr);
// The same over statements held in memory.
DescParseState* DescParseBuffer(const void* bytes, uint32_t size, int* refusal = nullptr);
// A whole model description held in memory: the same, and refused as well when
// it states neither an option nor a FileVersion (as an empty file is: comments
// only, text in another encoding, scrambled bytes).
DescParseState* DescParseWhole(const void* bytes, uint32_t size, int* refusal = nullptr);
// The description file at `path`, as DescParseWhole; refused when the file
// cannot be read or is empty.
DescParseState* DescParseFile(LPCWSTR path, int* refusal = nullptr);
// Why a description was refused, in a line ("" for kDescAccepted).
const char* DescRefusalText(int refusal);

// Copies the raw value of the first FileVersion statement, converted to UTF-16
// (at most 14 characters and a NUL), into `version` (16 units). 1 when the
// statement was found; 0, with `version` left as it was, when the file cannot
// be read or has none.
int DescProbeFileVersion(LPCWSTR path, WCHAR* version);
int DescProbeBufferVersion(const void* bytes, uint32_t size, WCHAR* version);

// A new UTF-16 copy of the data file path of the printer's driver (freed with
// GlobalFree), or null.
WCHAR* DescGetDataFileName(HANDLE printer);
