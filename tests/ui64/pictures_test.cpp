// The pictures' library ranges and the colour adjustment of the preview.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/lookup/picture_parts.h"
#include "ui64/resources/pictures.h"

namespace kelptest {
namespace {

TEST(PicturesTest, LibraryOfAPictureId) {
  struct Case {
    LONG id;
    int library;
  };
  for (const Case& c :
       {Case{6228, 0}, Case{6229, 1}, Case{6238, 1}, Case{6239, 0}, Case{5000, -1}, Case{7006, 1},
        Case{7955, 0}, Case{8000, 1}, Case{8213, 1}, Case{10000, 1}, Case{10001, -1}}) {
    EXPECT_EQ(UiResPictureLibrary(c.id), c.library) << c.id;
  }
}

// A value's choice is also the id of the picture its list or control shows:
// no value may take the id of a part of the machine picture (a tray or a
// finisher placed on the machine), or its list shows that part, or nothing,
// in place of the value's own picture; and no two values of one key share a
// picture.
TEST(PicturesTest, NoValueShowsAPartOfTheMachineAsItsPicture) {
  struct Pair {
    const char* key;
    long long value;
    int choice;
    bool landscape;
  };
  static constexpr Pair kPairs[] = {
#define VALUE_MAP(key)
#define PAIR(key, value, choice, symbol) {#key, static_cast<long long>(value), choice, false},
#define HIDDEN(key, value)
#define LANDSCAPE(key) {#key, 0, 0, true},
#define END_VALUE_MAP(key)
#include "common/tables/value_maps.def"
// the row macros are undefined here
#include "common/tables/value_map_rows_end.h"
  };
  std::set<std::pair<std::string, int>> seen;
  std::string landscapeOf;
  for (const Pair& p : kPairs) {
    if (p.landscape) {
      landscapeOf = p.key;  // the landscape choices repeat the stored values
      continue;
    }
    if (landscapeOf != p.key) landscapeOf.clear();
    const PicturePart* part = TblFindPicturePart(static_cast<WORD>(p.choice));
    const bool onTheMachine =
        part && !(part->flags & (kPictureBase | kPictureCentred)) && part->x + part->y > 0;
    EXPECT_FALSE(onTheMachine) << p.key << " " << p.value << ": choice " << p.choice
                               << " is a part of the machine picture";
    EXPECT_TRUE(seen.insert({p.key + landscapeOf, p.choice}).second)
        << p.key << " " << p.value << ": choice " << p.choice << " taken twice";
  }
}

TEST(PicturesTest, ColourAdjustment) {
  struct Case {
    ColourAdjust adjust;
    COLORREF in;
    BOOL grey;
    COLORREF out;
  };
  ColourAdjust contrast = kColourNeutral;
  contrast.contrast = 100;
  ColourAdjust redder = kColourNeutral;
  redder.red = 60;
  ColourAdjust lighter = kColourNeutral;
  lighter.lightness = 100;
  for (const Case& c : {
           Case{kColourNeutral, RGB(12, 200, 99), FALSE, RGB(12, 200, 99)},
           Case{kColourNeutral, RGB(255, 0, 0), TRUE, RGB(76, 76, 76)},
           Case{contrast, RGB(128, 200, 255), FALSE, RGB(128, 228, 255)},
           Case{contrast, RGB(20, 20, 20), FALSE, RGB(0, 0, 0)},
           Case{redder, RGB(250, 10, 10), FALSE, RGB(255, 10, 10)},
           // Lightness 100: k = 75; a grey of 100 becomes 100 x 203 / 128 = 158.
           Case{lighter, RGB(100, 100, 100), FALSE, RGB(158, 158, 158)},
       }) {
    EXPECT_EQ(UiResAdjustColour(c.adjust, c.in, c.grey), c.out) << std::hex << c.in;
  }
}

}  // namespace
}  // namespace kelptest
