// The small tables of the dialogs: owner-drawn sizes, picture placement, the
// hit areas of the machine picture and the installable options.
#include <gtest/gtest.h>

#include <set>

#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/lookup/control_sizes.h"
#include "common/lookup/hit_areas.h"
#include "common/lookup/installable_options.h"
#include "common/lookup/picture_parts.h"
#include "common/lookup/picture_text.h"
#include "common/tables/dialog_table.h"
#include "common/tables/option_ids.h"
#include "common/tables/static_key_table.h"
#include "common/tables/table_root.h"
#include "common/valuemap/choice_mapping.h"

namespace {

// Scans the items of all kDialogCount dialogs and stops at the first match. The size test uses it
// to prove that a row belongs to a control that some dialog contains.
bool IsControl(WORD id) {
  const DialogDesc* d = TblRecords<DialogDesc>(TblDialogTable());
  for (UINT i = 0; i < kDialogCount; ++i)
    for (SHORT j = 0; j < d[i].itemCount; ++j)
      if (d[i].items[j].controlId == id) return true;
  return false;
}

TEST(ControlSizes, RowsOfTheOwnerDrawnControls) {
  std::set<WORD> seen;
  int rows = 0;
  // Control id 0 ends the table, which is why looking up 0 further down must give null and not the
  // terminator row.
  for (const ControlSizeRow* r = TblGetControlSizeTable(); r->controlId != 0; ++r, ++rows) {
    EXPECT_TRUE(seen.insert(r->controlId).second) << r->controlId << " once";
    EXPECT_TRUE(IsControl(r->controlId)) << r->controlId;
    // Zero is allowed, since 1121 and 1137 have rows of 0 by 0. Such a row is not the same as
    // having no row, as with 2016.
    EXPECT_GE(r->width, 0);
    EXPECT_GE(r->height, 0);
  }
  EXPECT_EQ(rows, 131);
  struct Size {
    WORD control;
    SHORT width, height;
  } const named[] = {{2001, 108, 107}, {2139, 108, 107}, {2085, 77, 78}, {2466, 77, 78}, {2087, 91, 51},
                     {2467, 91, 51},   {2100, 49, 42},   {2477, 49, 42}, {2134, 42, 42}, {2457, 42, 42},
                     {1121, 0, 0},     {1137, 0, 0},     {2017, 16, 14}, {2025, 16, 16}};
  for (const Size& s : named) {
    const ControlSizeRow* r = TblFindControlSize(s.control);
    ASSERT_NE(r, nullptr) << s.control;
    EXPECT_EQ(r->width, s.width) << s.control;
    EXPECT_EQ(r->height, s.height) << s.control;
  }
  EXPECT_EQ(TblFindControlSize(2016), nullptr) << "a label is not measured";
  EXPECT_EQ(TblFindControlSize(0), nullptr);
}

TEST(PictureParts, PlacementOfTheLibrarysPictures) {
  std::set<WORD> seen;
  for (const PicturePart* r = TblGetPictureTable(); r->pictureId != 0; ++r) {
    EXPECT_TRUE(seen.insert(r->pictureId).second) << r->pictureId;
    EXPECT_GT(r->width, 0);
    EXPECT_GT(r->height, 0);
    EXPECT_EQ(r->backgroundId, 0);
  }
  const PicturePart* machine = TblFindPicturePart(6001);
  ASSERT_NE(machine, nullptr);
  // The flags must equal kPictureBase exactly, with no other bit set.
  EXPECT_EQ(machine->flags, static_cast<DWORD>(kPictureBase));
  EXPECT_EQ(machine->width, 108);
  EXPECT_EQ(machine->height, 91);
  // The tray and option pictures lie on the machine picture.
  for (WORD id : {6004, 6005, 6229, 6601, 6602, 6603, 6604, 6605}) {
    const PicturePart* p = TblFindPicturePart(id);
    ASSERT_NE(p, nullptr) << id;
    // Position plus size must stay within the machine picture: at a width of 108, a part at x 100
    // may be at most 8 wide.
    EXPECT_LE(p->x + p->width, machine->width) << id;
    EXPECT_LE(p->y + p->height, machine->height) << id;
  }
  EXPECT_EQ(TblFindPicturePart(6999), nullptr);
  EXPECT_EQ(TblFindPicturePart(0), nullptr);
}

TEST(HitAreas, TraysOfTheMachinePicture) {
  struct Set {
    const HotArea* areas;
    WORD option;
  } const sets[] = {{TblGetHitAreasA(), opt::dmDefaultSource}, {TblGetHitAreasB(), opt::kdmOutputTrayID}};
  for (const Set& s : sets) {
    int rows = 0;
    std::set<WORD> values;
    // The map lists the choices of one tray option and ends at choice 0, so each set of areas is
    // compared with the choices of its own option.
    const ValuePair* map = VmapStaticValueMap(s.option);
    ASSERT_NE(map, nullptr);
    for (const HotArea* a = s.areas; a->value != 0; ++a, ++rows) {
      EXPECT_TRUE(values.insert(a->value).second) << a->value;
      EXPECT_TRUE(a->left < a->right && a->top < a->bottom) << a->value;
      // The limits are the size of machine picture 6001, 108 by 91, repeated as literals, so a new
      // picture size has to be carried over here. Right and bottom may equal the limits, which
      // lets an area reach the edge.
      EXPECT_TRUE(a->left >= 0 && a->top >= 0 && a->right <= 108 && a->bottom <= 91) << a->value;
      // A condition of 0 is accepted as no condition; otherwise the id must be a valid static key.
      EXPECT_TRUE(a->conditionOption == 0 || TblStaticKeyIdValid(a->conditionOption)) << a->value;
      bool choice = false;
      for (const ValuePair* p = map; p->choice != 0; ++p) choice |= p->choice == a->value;
      EXPECT_TRUE(choice) << a->value << " selects a choice of the tray option";
    }
    EXPECT_GT(rows, 0);
  }
}

TEST(InstallableOptions, RowsKeepTheEquipmentConsistent) {
  const InstallableOptionRow* rows = TblGetInstallableOptionTable(149);
  EXPECT_EQ(rows, TblGetInstallableOptionTable(0)) << "the machine id is not looked at";
  const WORD order[] = {272, 148, 146, 145, 365, 273, 274,   364,   389, 390,  391,
                        412, 441, 442, 867, 619, 825, 13074, 13032, 824, 13033};
  int n = 0;
  for (const InstallableOptionRow* r = rows; r->stringId != 0; ++r, ++n) {
    // Stops before order[n] would be read past its 21 entries if the table grows; a shorter table
    // is caught by the count after the loop.
    ASSERT_LT(n, 21);
    EXPECT_EQ(r->stringId, order[n]);
    EXPECT_TRUE(TblStaticKeyIdValid(r->optionId)) << r->stringId;
    EXPECT_EQ(r->blocking, nullptr) << r->stringId;
    EXPECT_EQ(r->repaint, 1u) << r->stringId;
    // Either list may be null, hence the test of p before its optionId; a list that is present
    // ends at optionId 0.
    for (const OptionValue* p = r->onList; p && p->optionId; ++p)
      EXPECT_TRUE(TblStaticKeyIdValid(p->optionId));
    for (const OptionValue* p = r->offList; p && p->optionId; ++p)
      EXPECT_TRUE(TblStaticKeyIdValid(p->optionId));
  }
  EXPECT_EQ(n, 21);
  auto row = [&](WORD id) {
    for (const InstallableOptionRow* r = rows; r->stringId != 0; ++r)
      if (r->stringId == id) return r;
    // The cast gives both returns the same pointer type, which the deduced return type of the
    // lambda requires.
    return static_cast<const InstallableOptionRow*>(nullptr);
  };
  // The finisher 389 turns the duplex unit on and every other finisher off.
  const InstallableOptionRow* fin = row(389);
  ASSERT_TRUE(fin && fin->onList);
  EXPECT_EQ(fin->optionId, opt::kdmOutputOptionTypeFin2000NA);
  EXPECT_EQ(fin->onList[0].optionId, opt::kdmOutputOptionTypeMailbox2);
  EXPECT_EQ(fin->onList[1].optionId, opt::kdmSourceOptionTypeDuplex);
  EXPECT_EQ(fin->onList[1].value, 1);
  int off = 0;
  // Starts after the mailbox and duplex entries checked above, so the nine counted here are the
  // options set to 0.
  for (const OptionValue* p = fin->onList + 2; p->optionId; ++p, ++off) EXPECT_EQ(p->value, 0);
  EXPECT_EQ(off, 9);
  // The one-step feeder needs its count; the CF unit needs the memory row.
  EXPECT_EQ(row(365)->secondOptionId, opt::kdm1StepOptionNum);
  EXPECT_EQ(row(365)->rebuildTrays, 1u);
  ASSERT_NE(row(441)->requirements, nullptr);
  // A requirement names another row by that row's string id, here 619, which is also in the order
  // array above. The list ends at mark 0.
  EXPECT_EQ(row(441)->requirements[0].rowStringId, 619);
  EXPECT_EQ(row(441)->requirements[1].mark, 0);
  EXPECT_EQ(row(619)->offList[0].value, 619);
}

TEST(PictureText, ByDialogItem) {
  DriverContext ctx{};
  ContextWorkArea work{};
  ctx.work = &work;
  DialogItem item{};
  item.controlId = 2003;
  work.pictureTextId = 99;
  CtxSelectPictureText(&ctx, &item);
  EXPECT_EQ(work.pictureTextId, 13187);
  item.controlId = 2038;
  CtxSelectPictureText(&ctx, &item);
  EXPECT_EQ(work.pictureTextId, -1);
  item.controlId = 2016;
  CtxSelectPictureText(&ctx, &item);
  EXPECT_EQ(work.pictureTextId, 0);
  // The field already holds 0 from the previous call, so 99 is put back; otherwise a call that did
  // nothing for a null item would pass.
  work.pictureTextId = 99;
  CtxSelectPictureText(&ctx, nullptr);
  EXPECT_EQ(work.pictureTextId, 0);
  item.controlId = 2937;
  EXPECT_EQ(TblControlValueResource(&item, 13138), 7446);
  // With the same control and value, the number in the enable-state bits picks the resource: 7446
  // for 0 and 7450 for 1.
  item.state = 1 << kItemEnableStateShift;
  EXPECT_EQ(TblControlValueResource(&item, 13138), 7450);
  EXPECT_EQ(TblControlValueTip(&item, 13138), 0);
  EXPECT_EQ(TblControlValueResource(nullptr, 13138), 0);
}

}  // namespace
