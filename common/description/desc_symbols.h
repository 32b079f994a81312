// The static name tables as the description reader sees them: option, dialog,
// message and button names by their symbolic name, and value names by theirs.
// Lookups are exact and case-sensitive.
#pragma once

#include <cstdint>

struct DescName {
  uint16_t optionId;  // 0 for names that are no option key (dialogs, pseudo options)
  uint16_t symbol;
};

// A name of the name table.
bool DescFindName(const char* name, DescName* out);
// The number of a value name: the value-symbol table first, then the
// resource-symbol table.
bool DescFindValue(const char* name, uint16_t* number);
