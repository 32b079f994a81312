/*
 * Checks picture lookups against literal ids: first a control's own picture text, then the picture
 * for a control, flags and value, where an unmatched control or value gives 0.
 */
#include <gtest/gtest.h>

#include "common/lookup/picture_text.h"

namespace {

TEST(PictureText, ControlsAndValuePictures) {
  EXPECT_EQ(LkpPictureTextId(2003), 13187);
  EXPECT_EQ(LkpPictureTextId(2803), 13196);
  // -1 and 0 are distinct answers, so a test for one misses the other.
  EXPECT_EQ(LkpPictureTextId(3115), -1);
  EXPECT_EQ(LkpPictureTextId(2004), 0);
  struct Case {
    WORD control;
    DWORD flags, value;
    WORD picture;
  } const cases[] = {
      {2937, 0, 13137, 7447},   {2937, 0x4, 13137, 7451},
      {2937, 0x8, 13140, 7452}, {2937, 0x3, 13139, 7445},  // the disabled bits alone keep the plain picture
      {2937, 0, 13141, 0},      {2936, 0, 13137, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LkpControlValueResourceFor(c.control, c.flags, c.value), c.picture)
        << c.value << "/" << c.flags;
  EXPECT_EQ(LkpControlValueTipFor(2937, 13137), 0);
}

}  // namespace
