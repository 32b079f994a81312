// Character classes of the description text. Only these sets matter to the
// reader and its value scanners.
#pragma once

#include <array>
#include <cstdint>

enum : uint8_t {
  kDescBlank = 0x01,       // space, tab
  kDescLineEnd = 0x02,     // CR, LF
  kDescKeyword = 0x04,     // letters, digits and / @ [ \ ] ^ _ `
  kDescOption = 0x08,      // printable ASCII but : and /
  kDescTerminator = 0x10,  // ends a word of a value
  kDescDigit = 0x20,
  kDescHexDigit = 0x40,
};

namespace desc_detail {
constexpr std::array<uint8_t, 256> DescMakeClassTable() {
  std::array<uint8_t, 256> t{};
  t[' '] |= kDescBlank;
  t['\t'] |= kDescBlank;
  t['\r'] |= kDescLineEnd;
  t['\n'] |= kDescLineEnd;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kDescKeyword;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kDescKeyword;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kDescKeyword | kDescDigit | kDescHexDigit;
  for (int c = 'a'; c <= 'f'; ++c) t[c] |= kDescHexDigit;
  for (int c = 'A'; c <= 'F'; ++c) t[c] |= kDescHexDigit;
  for (char c : {'/', '@', '[', '\\', ']', '^', '_', '`'}) t[static_cast<uint8_t>(c)] |= kDescKeyword;
  for (int c = 0x21; c <= 0x7E; ++c)
    if (c != ':' && c != '/') t[c] |= kDescOption;
  t[0] |= kDescTerminator;
  for (char c : {' ', '\t', '\r', '\n', '"', '#', '$', '%', '&', '\'', '(', ')', '*',
                 ',', '.',  '/',  ':',  ';', '<', '=', '>', '?', '{',  '|', '}'})
    t[static_cast<uint8_t>(c)] |= kDescTerminator;
  return t;
}
inline constexpr std::array<uint8_t, 256> kClassTable = DescMakeClassTable();
}  // namespace desc_detail

inline bool DescIsClass(uint8_t c, uint8_t cls) { return (desc_detail::kClassTable[c] & cls) != 0; }
inline bool DescIsBlank(uint8_t c) { return DescIsClass(c, kDescBlank); }
inline bool DescIsLineEnd(uint8_t c) { return DescIsClass(c, kDescLineEnd); }
inline bool DescIsSpace(uint8_t c) { return DescIsClass(c, kDescBlank | kDescLineEnd); }
inline bool DescIsDigit(uint8_t c) { return DescIsClass(c, kDescDigit); }
