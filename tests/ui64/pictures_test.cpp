// The pictures' library ranges and the colour adjustment of the preview.
#include <gtest/gtest.h>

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
