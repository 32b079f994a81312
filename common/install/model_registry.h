// The model registry "orxdb.ini" of the system directory: for each entry name
// that the driver INI gives the printer's driver (section "Models", or the
// numbered sections "Models1", "Models2", ...), the status monitor's loader
// library, the status-data library and their version.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WCHAR kInstModelRegistry[] = TEXT("orxdb.ini");

// The entry name of the single "Models" section for the driver (leading
// blanks skipped), or null; valid until the next call with the context.
const WCHAR* InstGetModelsEntry(DriverContext* ctx);
// Writes the registry entries; FALSE when the driver has no entry.
BOOL InstWriteModelRegistry(DriverContext* ctx);
// Rewrites them when any value differs from what the driver's files say;
// TRUE when they were rewritten.
BOOL InstUpdateModelRegistry(DriverContext* ctx);
