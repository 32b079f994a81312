// The picture drawer on the system's own drawing: a picture's key pixels
// show the backdrop (a colour, or what is drawn below), copy, AND and
// merge-paint combine it with what lies below, a picture of 4 bits takes the
// colour of its first pixel as its key, a deeper picture has its key pixels
// transparent too; the pictures read from outside are checked before use.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui64/memory_surface.h"
#include "ui64/resources/dib_view.h"
#include "ui64/resources/picture_drawer.h"
#include "ui64/resources/pictures.h"

namespace kelptest {
namespace {

constexpr COLORREF kKey = kPictureKeyColour;
constexpr COLORREF kBelow = RGB(10, 20, 30);
constexpr COLORREF kBackdrop = RGB(200, 220, 240);

void Put32(std::vector<BYTE>& b, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
void Put16(std::vector<BYTE>& b, size_t at, DWORD v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

// A packed DIB, bottom-up, of pixels given from the top: palette indexes for
// 4 or 8 bits, colours for 24.
std::vector<BYTE> Dib(int depth, const std::vector<std::vector<DWORD>>& rows,
                      const std::vector<COLORREF>& table) {
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  const size_t stride = ((static_cast<size_t>(w) * depth + 31) / 32) * 4;
  std::vector<BYTE> b(40 + table.size() * 4 + stride * h, 0);
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<DWORD>(w));
  Put32(b, 8, static_cast<DWORD>(h));
  Put16(b, 12, 1);
  Put16(b, 14, static_cast<DWORD>(depth));
  Put32(b, 32, static_cast<DWORD>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    b[40 + 4 * i] = GetBValue(table[i]);
    b[40 + 4 * i + 1] = GetGValue(table[i]);
    b[40 + 4 * i + 2] = GetRValue(table[i]);
  }
  BYTE* bits = b.data() + 40 + table.size() * 4;
  for (int y = 0; y < h; ++y) {
    BYTE* line = bits + stride * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const DWORD v = rows[y][x];
      if (depth == 8) line[x] = static_cast<BYTE>(v);
      if (depth == 4) line[x / 2] |= static_cast<BYTE>(x % 2 ? v : v << 4);
      if (depth == 24) {
        line[3 * x] = GetBValue(v);
        line[3 * x + 1] = GetGValue(v);
        line[3 * x + 2] = GetRValue(v);
      }
    }
  }
  return b;
}

// A surface of 8 x 8 pixels filled with a colour.
class Surface : public MemorySurface {
 public:
  explicit Surface(COLORREF fill) : MemorySurface(8, 8, fill) {}
};

// 4 x 2 pixels: key, red, key, green over blue, key, white, black.
const std::vector<COLORREF> kTable = {kKey,           RGB(255, 0, 0),     RGB(0, 160, 0),
                                      RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
const std::vector<std::vector<DWORD>> kIndexes = {{0, 1, 0, 2}, {3, 0, 4, 5}};

COLORREF PictureAt(int x, int y) { return kTable[kIndexes[y][x]]; }

TEST(PictureDrawerTest, EachCombineModeOverWhatLiesBelow) {
  const std::vector<BYTE> bytes = Dib(8, kIndexes, kTable);
  UiDib dib;
  ASSERT_TRUE(UiResParseDib(bytes.data(), bytes.size(), &dib));
  UiPictureRef picture = UiResPictureFromDib(dib);
  ASSERT_NE(picture, nullptr);
  UiBackdrop colour;
  colour.colour = kBackdrop;
  UiBackdrop below;
  below.kind = UiBackdrop::Destination;
  const struct {
    const char* name;
    DWORD flags;
    UiBackdrop backdrop;
    COLORREF (*expect)(COLORREF picture);
  } cases[] = {
      {"transparent on a colour", 0, colour, [](COLORREF p) { return p == kKey ? kBackdrop : p; }},
      {"transparent over what is drawn", kPictureOverDrawn, below,
       [](COLORREF p) { return p == kKey ? kBelow : p; }},
      {"opaque", kPictureOpaque, colour, [](COLORREF p) { return p; }},
      {"AND", kPictureAnd, colour, [](COLORREF p) { return p & kBelow; }},
      {"merge-paint", kPictureMergePaint, colour, [](COLORREF p) { return (~p | kBelow) & 0xFFFFFF; }},
  };
  for (const auto& c : cases) {
    Surface s(kBelow);
    const RECT to{2, 3, 6, 5};
    ASSERT_TRUE(UiResComposePicture(s.dc(), to, RECT{0, 0, 8, 8}, *picture, nullptr, c.flags, c.backdrop))
        << c.name;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
        const COLORREF want = inside ? c.expect(PictureAt(x - to.left, y - to.top)) : kBelow;
        EXPECT_EQ(s.At(x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(PictureDrawerTest, OnlyTheClipIsTouchedAndAStretchedPictureKeepsItsKey) {
  const std::vector<BYTE> bytes = Dib(8, kIndexes, kTable);
  UiDib dib;
  ASSERT_TRUE(UiResParseDib(bytes.data(), bytes.size(), &dib));
  UiPictureRef picture = UiResPictureFromDib(dib);
  ASSERT_NE(picture, nullptr);
  Surface s(kBelow);
  UiBackdrop colour;
  colour.colour = kBackdrop;
  // Twice the size, cut to the left half.
  ASSERT_TRUE(UiResComposePicture(s.dc(), RECT{0, 0, 8, 4}, RECT{0, 0, 4, 8}, *picture, nullptr, 0, colour));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const COLORREF want =
          x < 4 && y < 4 ? (PictureAt(x / 2, y / 2) == kKey ? kBackdrop : PictureAt(x / 2, y / 2)) : kBelow;
      EXPECT_EQ(s.At(x, y), want) << x << "," << y;
    }
}

// A kept picture is one bitmap for every sheet of the process: two sheets'
// threads drawing it at once both draw it whole, each from its first
// drawing, which makes the picture's mask (a fresh picture on each round).
TEST(PictureDrawerTest, OnePictureDrawnOnTwoThreadsAtOnce) {
  const std::vector<BYTE> bytes = Dib(8, kIndexes, kTable);
  UiDib dib;
  ASSERT_TRUE(UiResParseDib(bytes.data(), bytes.size(), &dib));
  UiBackdrop colour;
  colour.colour = kBackdrop;
  constexpr int kRounds = 200, kDraws = 4;
  std::atomic<int> failed{0}, wrong{0};
  for (int round = 0; round < kRounds; ++round) {
    UiPictureRef picture = UiResPictureFromDib(dib);
    ASSERT_NE(picture, nullptr);
    std::atomic<int> ready{0};
    auto draw = [&] {
      Surface s(kBelow);
      ready.fetch_add(1);
      while (ready.load() < 2) {
      }
      for (int i = 0; i < kDraws; ++i) {
        if (!UiResComposePicture(s.dc(), RECT{2, 3, 6, 5}, RECT{0, 0, 8, 8}, *picture, nullptr, 0, colour))
          failed.fetch_add(1);
        else if (s.At(3, 3) != PictureAt(1, 0) || s.At(2, 3) != kBackdrop)
          wrong.fetch_add(1);
      }
    };
    std::thread a(draw), b(draw);
    a.join();
    b.join();
    EXPECT_NE(picture->mask, nullptr);
  }
  EXPECT_EQ(failed.load(), 0) << "drawings that failed of " << 2 * kRounds * kDraws;
  EXPECT_EQ(wrong.load(), 0);
}

TEST(PictureDrawerTest, KeysOfFourBitAndDeepPictures) {
  // 4 bits: the first pixel of the rows (bottom left) is blue, so blue is
  // the key and the default key colour is an ordinary colour.
  const std::vector<COLORREF> table = {kKey, RGB(255, 0, 0), RGB(0, 0, 255)};
  const std::vector<BYTE> four = Dib(4, {{0, 1, 2, 1}, {2, 0, 1, 2}}, table);
  UiDib dib;
  ASSERT_TRUE(UiResParseDib(four.data(), four.size(), &dib));
  UiPictureRef picture = UiResPictureFromDib(dib);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->key, RGB(0, 0, 255));
  UiBackdrop colour;
  colour.colour = kBackdrop;
  {
    Surface s(kBelow);
    ASSERT_TRUE(
        UiResComposePicture(s.dc(), RECT{0, 0, 4, 2}, RECT{0, 0, 8, 8}, *picture, nullptr, 0, colour));
    EXPECT_EQ(s.At(0, 0), kKey);
    EXPECT_EQ(s.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(s.At(2, 0), kBackdrop);
    EXPECT_EQ(s.At(0, 1), kBackdrop);
  }
  // 24 bits: its pixels of the key colour are transparent as well.
  const std::vector<BYTE> deep = Dib(24, {{kKey, RGB(1, 2, 3)}, {RGB(250, 0, 50), kKey}}, {});
  ASSERT_TRUE(UiResParseDib(deep.data(), deep.size(), &dib));
  picture = UiResPictureFromDib(dib);
  ASSERT_NE(picture, nullptr);
  Surface s(kBelow);
  ASSERT_TRUE(UiResComposePicture(s.dc(), RECT{0, 0, 2, 2}, RECT{0, 0, 8, 8}, *picture, nullptr, 0, colour));
  EXPECT_EQ(s.At(0, 0), kBackdrop);
  EXPECT_EQ(s.At(1, 0), RGB(1, 2, 3));
  EXPECT_EQ(s.At(0, 1), RGB(250, 0, 50));
  EXPECT_EQ(s.At(1, 1), kBackdrop);
}

TEST(PictureDrawerTest, WhereAPictureLands) {
  const RECT area{10, 20, 50, 40};  // 40 x 20
  const struct {
    LONG x, y;
    SIZE size;
    DWORD flags;
    RECT want;
  } cases[] = {
      {0, 0, {8, 6}, 0, {10, 20, 18, 26}},
      {20, 10, {8, 6}, kPictureCentred, {26, 27, 34, 33}},
      {40, 20, {8, 6}, kPictureRightX | kPictureBottomY, {42, 34, 50, 40}},
      {0, 0, {8, 6}, kPictureStretched, {10, 20, 50, 40}},
      {0, 0, {8, 6}, kPictureScaledToFit | kPictureCentred, {26, 27, 34, 33}},    // small enough: as it is
      {0, 0, {80, 20}, kPictureScaledToFit | kPictureCentred, {10, 25, 50, 35}},  // halved
      {0, 0, {20, 40}, kPictureScaledToFit, {10, 20, 20, 40}},
  };
  for (const auto& c : cases) {
    const RECT r = UiResPictureLanding(area, c.x, c.y, c.size, c.flags);
    EXPECT_TRUE(EqualRect(&r, &c.want))
        << c.flags << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(PictureDrawerTest, DamagedPicturesAreRefused) {
  const std::vector<BYTE> good = Dib(8, kIndexes, kTable);
  UiDib dib;
  ASSERT_TRUE(UiResParseDib(good.data(), good.size(), &dib));
  EXPECT_EQ(dib.width, 4);
  EXPECT_EQ(dib.height, 2);
  EXPECT_EQ(dib.colourCount, kTable.size());
  EXPECT_EQ(UiResDibPixelColour(dib, 3, 0), RGB(0, 160, 0));
  EXPECT_EQ(UiResDibPixelColour(dib, 4, 0), CLR_INVALID);
  const struct {
    const char* name;
    size_t at;
    DWORD value;
    int width;  // 4 or 2 bytes
  } damages[] = {
      {"header size 12", 0, 12, 4},
      {"header longer than the data", 0, 4000, 4},
      {"no width", 4, 0, 4},
      {"wider than any picture", 4, 5000, 4},
      {"taller than the rows given", 8, 3, 4},
      {"two planes", 12, 2, 2},
      {"3 bits a pixel", 14, 3, 2},
      {"an unknown compression", 16, 9, 4},
      {"run-length coding of 8 bits on 8 bits, with no size", 16, BI_RLE8, 4},
      {"a colour table longer than 256 entries", 32, 300, 4},
  };
  for (const auto& d : damages) {
    std::vector<BYTE> bad = good;
    if (d.width == 4)
      Put32(bad, d.at, d.value);
    else
      Put16(bad, d.at, d.value);
    EXPECT_FALSE(UiResParseDib(bad.data(), bad.size(), &dib)) << d.name;
  }
  for (size_t cut : {size_t{0}, size_t{39}, good.size() - 1})
    EXPECT_FALSE(UiResParseDib(good.data(), cut, &dib)) << cut;
  // A file's pixels start where its header says, inside the file.
  std::vector<BYTE> file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  file.insert(file.end(), good.begin(), good.end());
  Put32(file, 10, static_cast<DWORD>(14 + 40 + kTable.size() * 4));
  EXPECT_TRUE(UiResParseBmpFile(file.data(), file.size(), &dib));
  Put32(file, 10, static_cast<DWORD>(file.size()));
  EXPECT_FALSE(UiResParseBmpFile(file.data(), file.size(), &dib));
  Put32(file, 10, 20);  // inside the headers
  EXPECT_FALSE(UiResParseBmpFile(file.data(), file.size(), &dib));
}

}  // namespace
}  // namespace kelptest
