// Parsing a whole model description into a parse state, and the quick probe of
// its FileVersion.
#pragma once

#include <cstdint>

#include "common/description/desc_parse_state.h"
#include "common/description/desc_reader.h"
#include "platform/win32.h"

// Parses the description file at `path`. Null when the file cannot be read or
// memory runs out; the caller frees the result with DescFreeParseState.
DescParseState* DescParseFile(LPCWSTR path);
// The same over a description held in memory.
DescParseState* DescParseBuffer(const void* bytes, uint32_t size);
// The same over an open reader (which the caller closes).
DescParseState* DescParseReader(DescReader* reader);

// Copies the raw value of the first FileVersion statement, converted to UTF-16
// (at most 14 characters and a NUL), into `version` (16 units). 1 when the
// statement was found; 0, with `version` left as it was, when the file cannot
// be read or has none.
int DescProbeFileVersion(LPCWSTR path, WCHAR* version);
int DescProbeBufferVersion(const void* bytes, uint32_t size, WCHAR* version);

// A new UTF-16 copy of the data file path of the printer's driver (freed with
// GlobalFree), or null.
WCHAR* DescGetDataFileName(HANDLE printer);
