// The pages of the sample printer's sheets as the host tool draws them: no
// pixel anywhere of the colour that stands for the pictures' transparent
// parts, and the page's background drawn by the theme (a texture whose rows
// change from the top of the page to its bottom), not a flat face colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_tool.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/sandbox_test.h"

namespace {

using Png = testpics::RgbPicture;
using testpics::ReadPng;

constexpr unsigned kKeyColour = 0xCC0033;  // red 0xCC, green 0x00, blue 0x33
constexpr unsigned kFlatFace = 0xF0F0F0;

TEST(PagePicturesRoad, NoKeyColourOnAnyPageAndAThemedBackground) {
  const std::string root = kelptest::MakeTempDir("kelp-pictures-road");
  ASSERT_FALSE(root.empty());
  int status = -1;
  std::string text = kelptest::RunHost(root, "main", &status);
  ASSERT_EQ(status, 0) << text;
  int pages = 0;
  for (const char* sheet : {"", " --printer"}) {
    const std::string dir = root + "/pictures" + (sheet[0] ? "-printer" : "");
    text = kelptest::RunHost(root, std::string("sheet \"KELP Sample\"") + sheet + " --png " + dir, &status);
    ASSERT_EQ(status, 0) << text;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      Png png;
      ASSERT_TRUE(ReadPng(entry.path().string(), &png)) << entry.path();
      ++pages;
      size_t keyed = 0;
      for (unsigned y = 0; y < png.height; ++y)
        for (unsigned x = 0; x < png.width; ++x) keyed += png.At(x, y) == kKeyColour ? 1 : 0;
      EXPECT_EQ(keyed, 0u) << entry.path();
      // The page's corners are its own background: the theme's texture,
      // lighter at the top than at the bottom.
      const unsigned top = png.At(0, 0), bottom = png.At(0, png.height - 1);
      EXPECT_NE(top, kFlatFace) << entry.path();
      EXPECT_NE(top, bottom) << entry.path();
      EXPECT_GT(top & 0xFF, bottom & 0xFF) << entry.path();
    }
  }
  EXPECT_GE(pages, 10);
  kelptest::RemoveTree(root);
}

}  // namespace
