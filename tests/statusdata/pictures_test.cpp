// Status pictures: placements chosen for the top codes and options, the
// drawing order with masks, the list records, and the bitmap resources.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "statusdata/status_errors.h"
#include "statusdata/status_pictures.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::StatusLibraryTest;

// Builds printer-information records from status codes and option numbers, asks the exported calls
// for the picture list they lead to, and compares that list as text. A list is a root with one
// element, which in turn holds the placements in drawing order; it goes back through the dispose
// call. Further tests check which lists and names are refused, and that the pictures named in the
// tables can be loaded as bitmaps.
KELP_API LPVOID WINAPI PatCreateBitmapInfo(DWORD, LPVOID, BYTE);
KELP_API BOOL WINAPI PatDisposeBitmapInfo(LPVOID);
KELP_API HBITMAP WINAPI PatLoadBitmap(LPCSTR);
KELP_API LPVOID WINAPI PatLoadDIBitmap(LPCSTR);

namespace {
// Flattens a list into "name@x,y:operation " per placement, so a whole drawing order compares as
// one string. A list without placements gives an empty string, and every entry, the last included,
// ends in a space.
std::string Describe(const PatBitmapInfo* list) {
  std::string out;
  EXPECT_EQ(list->kind, kBitmapList);
  EXPECT_EQ(list->count, 1u);
  auto* single = static_cast<const PatBitmapInfo*>(list->elements);
  EXPECT_EQ(single->kind, kBitmapSingle);
  EXPECT_EQ(single->element_size, 48u);
  auto* p = static_cast<const Placement*>(single->elements);
  for (uint32_t i = 0; i < single->count; ++i) {
    const char* rop = p[i].rop == kRopCopy  ? "copy"
                      : p[i].rop == kRopAnd ? "and"
                      : p[i].rop == kRopOr  ? "or"
                                            : "?";
    out += std::string(p[i].name) + "@" + std::to_string(p[i].x) + "," + std::to_string(p[i].y) + ":" + rop +
           " ";
  }
  return out;
}
}  // namespace

TEST_F(StatusLibraryTest, PicturesForCodesAndOptions) {
  // The base is copied first. Each mark then comes as a pair at one position: its "_B" mask with
  // "and", which clears the spot, then the picture with "or", which paints into it. Bit 31 of the
  // kind can change the outcome: code 40722 gives BM_CAUTION for 1 and BM_SERVICE for 0x80000001.
  struct Case {
    DWORD kind;
    std::vector<uint32_t> codes;
    std::vector<uint16_t> options;
    std::string expected;
  } cases[] = {
      {1, {10001}, {}, "BM_BASE@0,0:copy "},
      {1, {static_cast<uint32_t>(-254)}, {}, "BM_BASE@0,0:copy BM_POWEROFF_B@0,0:and BM_POWEROFF@0,0:or "},
      {1, {40722}, {}, "BM_BASE@0,0:copy BM_CAUTION_B@0,0:and BM_CAUTION@0,0:or "},
      {0x80000001, {40722}, {}, "BM_BASE@0,0:copy BM_SERVICE_B@0,0:and BM_SERVICE@0,0:or "},
      {1,
       {40340},
       {33, 102},
       "BM_BASE@0,0:copy BM_BANK_2_B@0,0:and BM_BANK_2@0,0:or BM_FIN1B_B@0,0:and BM_FIN1B@0,0:or "
       "BM_POINT_5_B@56,36:and BM_POINT_5@56,36:or "},
      {1,
       {46412},
       {101},
       "BM_BASE@0,0:copy BM_BANK_1_B@0,0:and BM_BANK_1@0,0:or BM_POINT_3_B@147,136:and "
       "BM_POINT_3@147,136:or "},
      // The finisher's caution record leaves out the table; its mark is on layer 248.
      {1, {30744}, {33}, "BM_BASE@0,0:copy BM_FIN1A_B@0,0:and BM_FIN1A@0,0:or "},
      {0x80000001,
       {30744},
       {33},
       "BM_BASE@0,0:copy BM_FIN1A_B@0,0:and BM_FIN1A@0,0:or BM_CAUTION_B@0,0:and BM_CAUTION@0,0:or "},
      {0x8000, {40722}, {}, ""},
  };
  for (const Case& c : cases) {
    PrnInfoEx* rec = Printer({}, {});
    for (uint32_t code : c.codes) ResInfoAddEngineStatus(rec, code, "");
    for (uint16_t o : c.options) ResInfoAddDeviceItem(rec, o);
    // Kind 0x8000 needs a different container value, 2 where the others take 1. That call still
    // succeeds and returns a list, one with no placements.
    auto* info =
        static_cast<PatBitmapInfo*>(PatCreateBitmapInfo(c.kind, Container(rec, c.kind == 0x8000 ? 2 : 1), 3));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(Describe(info), c.expected) << c.kind;
    EXPECT_TRUE(PatDisposeBitmapInfo(info));
  }
  // The last argument must be 3 here; the same kind of container with 2 is refused.
  EXPECT_EQ(PatCreateBitmapInfo(1, Container(Printer({10001})), 2), nullptr);
  EXPECT_EQ(GetLastError(), kErrParam);
}

TEST(BitmapInfo, DisposeRefusesMixedListsWhole) {
  Placements one(1);
  std::strcpy(one[0].name, "BM_BASE");
  PatBitmapInfo* info = ResMakeBitmapInfo(one);
  ASSERT_NE(info, nullptr);
  // A list whose element has another kind is refused before anything is freed.
  auto* single = static_cast<PatBitmapInfo*>(info->elements);
  // Only the inner element is altered, so the outer kind still looks right and the refusal must
  // come from checking the element too.
  single->kind = 0x11;
  EXPECT_FALSE(PatDisposeBitmapInfo(info));
  EXPECT_EQ(GetLastError(), kErrParam);
  single->kind = kBitmapSingle;
  EXPECT_TRUE(PatDisposeBitmapInfo(info)) << "still whole, so it can be handed back";
  EXPECT_FALSE(PatDisposeBitmapInfo(nullptr));

  Placements longname(1);
  // The same 30-character name is refused on layer 2 and accepted on layer 3, so the limit on
  // names depends on the layer.
  std::memset(longname[0].name, 'A', 30);
  longname[0].layer = 2;
  Placements out;
  EXPECT_FALSE(ResComposeLayers(longname, out));
  longname[0].layer = 3;
  EXPECT_TRUE(ResComposeLayers(longname, out));
}

TEST_F(StatusLibraryTest, EveryPictureAndMaskIsAResource) {
  size_t n = 0;
  const PictureSet* sets = PictureSets(n);
  // These two names are entered by hand, so their resources are checked whether or not a mark in
  // the tables names them. The set drops repeats, which is why 34 counts distinct pictures.
  std::set<std::string> names{"BM_FIN1B", "BM_FIN2B"};
  for (size_t s = 0; s < n; ++s)
    for (size_t r = 0; r < sets[s].count; ++r)
      for (const auto& m : sets[s].records[r].marks)
        if (m.name) names.insert(m.name);
  EXPECT_EQ(names.size(), 34u);
  for (const std::string& name : names) {
    for (const std::string& res : {name, name + "_B"}) {
      // The base is drawn with a plain copy and needs no mask.
      if (res == "BM_BASE_B") continue;
      auto* dib = static_cast<const BITMAPINFOHEADER*>(PatLoadDIBitmap(res.c_str()));
      ASSERT_NE(dib, nullptr) << res;
      EXPECT_EQ(dib->biSize, 40u);
      // Masks have 1 bit per pixel and pictures 4. The underscore matters in the test: BM_FIN1B
      // ends in "1B" and counts as a picture, while BM_FIN1B_B is its mask.
      EXPECT_EQ(dib->biBitCount, res.size() > 2 && res.substr(res.size() - 2) == "_B" ? 1 : 4) << res;
      HBITMAP bm = PatLoadBitmap(res.c_str());
      ASSERT_NE(bm, nullptr) << res;
      BITMAP info{};
      EXPECT_EQ(GetObjectW(bm, sizeof info, &info), static_cast<int>(sizeof info));
      EXPECT_EQ(info.bmWidth, dib->biWidth);
      // The loaded handle belongs to the caller and would leak if it were not deleted on each
      // pass.
      DeleteObject(bm);
    }
  }
  EXPECT_EQ(PatLoadBitmap("BM_MISSING"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(PatLoadDIBitmap(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), kErrParam);
}
