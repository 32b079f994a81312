/*
 * Checks which characters are accepted for each input kind, with eight-bit text allowed or not.
 */
#include <gtest/gtest.h>

#include "common/derived/input_char.h"

namespace {

// Kind 1 refuses the quote in both modes, and the colon only without eight-bit text; kind 2 takes
// both. Codes 0x7F to 0xFF need the eight-bit flag, and 0x100 fails even with it.
TEST(InputChar, ByKindAndRange) {
  struct Case {
    unsigned ch;
    int kind;
    bool eightBit;
    bool ok;
  } const cases[] = {
      {0x08, 1, false, true},  {0x08, 2, false, true},   {0x08, 3, false, false},  // backspace
      {'a', 1, false, true},   {' ', 1, false, true},    {'~', 1, false, true},   {0x7F, 1, false, false},
      {0x7F, 1, true, true},   {0xE9, 1, false, false},  {0xE9, 1, true, true},   {0xFF, 2, true, true},
      {0x100, 2, true, false}, {0x3042, 1, true, false}, {'"', 1, false, false},  {'"', 1, true, false},
      {'"', 2, false, true},   {':', 1, false, false},   {':', 1, true, true},    {':', 2, false, true},
      {0x0D, 1, true, false},  {0x1F, 2, true, false},   {0x00, 2, false, false}, {'a', 0, true, false},
      {'a', 3, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DerIsValidInputCharWith(static_cast<WCHAR>(c.ch), c.kind, c.eightBit) != FALSE, c.ok)
        << std::hex << c.ch << " kind " << c.kind << (c.eightBit ? " 8-bit" : "");
  }
}

}  // namespace
