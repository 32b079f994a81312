// Conversion of a default settings file (its settings under the UI language's
// section, with its [condition] and [disable] rules) into a settings file of
// this printer: the rules are copied over, the settings of the mode's group
// are read from the language section and written under the printer's name,
// and a "Readonly" mark travels with them. The context's settings are the
// same afterwards.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Longest section and "Readonly" value taken over from a default file.
inline constexpr DWORD kSfCopySectionChars = 30720;

// Mode kSfPreset for preset defaults, kSfQuality for quality defaults. Nothing
// changes when the source does not exist or cannot be read whole.
void SetFileCopySections(const WCHAR* target, const WCHAR* source, DWORD mode, DriverContext* ctx);
