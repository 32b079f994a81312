// The static name tables as the description reader sees them: option, dialog,
// message and button names by their symbolic name, and value names by theirs;
// and whether an option's kind fits the way its key stores its value.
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

// Whether an option node of these kind flags can describe the option with this
// id: a choice, a Boolean or a number needs a key that stores a number or a
// bit; a String fits a key that stores text or a number. Every kind fits an
// id without a stored key, and a node of unknown type alone fits anything.
// Validating a setting stores the description's default through the key, so
// a kind that does not fit (a PickOne over a text field) would have a number
// taken for the address of a text.
bool DescKindFitsKey(uint16_t flags, uint32_t optionId);
