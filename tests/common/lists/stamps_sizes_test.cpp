// Stamps and custom paper sizes as stored lists of the model INI: their counts,
// the delete that moves later stamps down, the custom-size slots of a context
// filled once and kept across contexts, the factory sizes of the driver INI,
// and both lists carried through a settings file to another printer.
#include <gtest/gtest.h>

#include "common/derived/custom_paper.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/settings_file.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/install_fixture.h"

namespace {

using kelptest::N;
using kelptest::W;

class StampsSizesTest : public kelptest::InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    printer_ = AddPrinter(u"Office A");
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
    CtxCreateDataFolder(ctx_);
  }
  std::string Text(WORD id) {
    WCHAR buffer[600] = {};
    OptGetString(ctx_, OptFindKey(ctx_, id), buffer, 600);
    return N(buffer);
  }
  void SetText(DriverContext* c, WORD id, const char16_t* text) {
    OptSetString(c, OptFindKey(c, id), W(text));
  }
  void SaveStampText(int n, const char16_t* text) {
    OptSetRaw(ctx_, opt::kdmWmKind, 1);
    SetText(ctx_, opt::wdmWmChar, text);
    SetText(ctx_, opt::wdmWmCharName, text);
    ListSaveStamp(ctx_, n);
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(StampsSizesTest, TheStampCountFollowsSavesPastItsEndButNotTheScratchEntry) {
  ListSetStampCount(ctx_, 2);
  SaveStampText(3, u"LATE");
  EXPECT_EQ(ListGetStampCount(ctx_), 4);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmWmID), 3u);
  SaveStampText(kListScratchStamp, u"SCRATCH");
  EXPECT_EQ(ListGetStampCount(ctx_), 4);
  EXPECT_EQ(Ini(u"Stamp256us", u"wdmWmChar", kModelIni), "SCRATCH");
  // A damaged count reads as none.
  PutIni(u"us", u"StampCount", u"-7", kModelIni);
  EXPECT_EQ(ListGetStampCount(ctx_), 0);
}

TEST_F(StampsSizesTest, DeletingAStampMovesTheLaterOnesDownAndKeepsTheSettings) {
  ListSetStampCount(ctx_, 0);
  SaveStampText(0, u"ALPHA");
  SaveStampText(1, u"BRAVO");
  SaveStampText(2, u"CHARLIE");
  SetText(ctx_, opt::wdmWmChar, u"IN USE");
  ListDeleteStamp(ctx_, 1);
  EXPECT_EQ(ListGetStampCount(ctx_), 2);
  EXPECT_EQ(Text(opt::wdmWmChar), "IN USE");
  EXPECT_EQ(Ini(u"Stamp0us", u"wdmWmChar", kModelIni), "ALPHA");
  EXPECT_EQ(Ini(u"Stamp1us", u"wdmWmChar", kModelIni), "CHARLIE");
  EXPECT_EQ(Ini(u"Stamp1us", u"kdmWmID", kModelIni), "1");
  // The highest section stays behind the count.
  EXPECT_EQ(Ini(u"Stamp2us", u"wdmWmChar", kModelIni), "CHARLIE");
  // Outside the list nothing happens.
  ListDeleteStamp(ctx_, 2);
  ListDeleteStamp(ctx_, -1);
  EXPECT_EQ(ListGetStampCount(ctx_), 2);
  ListLoadStamp(ctx_, 1);
  EXPECT_EQ(Text(opt::wdmWmChar), "CHARLIE");
}

TEST_F(StampsSizesTest, ACustomSizeIsFoundAgainByANewContextWhoseSlotsAreFilledOnce) {
  SetText(ctx_, opt::wdmFreeSizeName, u"A4 wide");
  OptSet(ctx_, opt::wdmFreeSizeWidth, 9921);
  OptSet(ctx_, opt::wdmFreeSizeLength, 14031);
  OptSetRaw(ctx_, opt::wdmFreeSizeTray, 3);
  OptSetRaw(ctx_, opt::wdmFreeSizeOrient, 2);
  ListSaveCustomSize(ctx_, 4);
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmFreeSize5Width), 9921u);
  EXPECT_EQ(Ini(u"FreeSize4us", u"KstVersion", kModelIni), "322");

  DriverContext* other = Build(printer_);
  ASSERT_NE(other, nullptr);
  ListLoadAllCustomSizes(other);
  const CustomPaperSlot& slot = other->work->customSizes[4];
  EXPECT_EQ(N(slot.name), "A4 wide");
  EXPECT_EQ(slot.width, 9921);
  EXPECT_EQ(slot.length, 14031);
  EXPECT_EQ(slot.tray, 3);
  EXPECT_EQ(slot.orientation, 2);
  EXPECT_EQ(OptGetRaw(other, opt::wdmFreeSize5Length), 14031u);
  EXPECT_EQ(OptGetRaw(other, opt::wdmFreeSize5Tray), 3u);
  // The model INI is read once per context.
  PutIni(u"FreeSize4us", u"wdmFreeSizeWidth", u"5000", kModelIni);
  ListLoadAllCustomSizes(other);
  EXPECT_EQ(other->work->customSizes[4].width, 9921);
  // The lookups of the paper code take the stored size.
  ListLoadCustomSizeOfCode(other, static_cast<WORD>(kPaperStoredFirst + 4));
  EXPECT_EQ(OptGetRaw(other, opt::wdmFreeSizeWidth), 5000u);
}

TEST_F(StampsSizesTest, FactorySizesComeFromTheDriverIniOrTheirDefaults) {
  ListImportCustomSizes(ctx_);
  EXPECT_EQ(ctx_->work->customSizes[0].width, 6000);
  EXPECT_EQ(ctx_->work->customSizes[0].length, 9600);
  EXPECT_EQ(ListGetDriverCustomSizeCount(ctx_), 10);
  // A size the driver INI does not give is A4 portrait, tray 4, orientation 1.
  const std::u16string driverIni = DriverFile(u"KC52M312.ini");
  SysIniWriteString(TEXT("FreeSize9us"), nullptr, nullptr, W(driverIni));
  PutIni(u"us", u"FreeSizeCount", u"9", driverIni);
  ListImportCustomSizes(ctx_);
  const CustomPaperSlot& s = ctx_->work->customSizes[9];
  EXPECT_EQ(s.width, kListFactoryWidth);
  EXPECT_EQ(s.length, kListFactoryLength);
  EXPECT_EQ(s.tray, kListFactoryTray);
  EXPECT_EQ(s.orientation, kListFactoryOrient);
  EXPECT_EQ(ListGetDriverCustomSizeCount(ctx_), 0);
}

// An entry the model INI does not hold (the sizes of a language the list was
// never stored in) loads as the factory entry, not as one of no size and no
// tray.
TEST_F(StampsSizesTest, AnEntryTheModelIniLacksLoadsAsTheFactoryEntry) {
  SysIniWriteString(TEXT("FreeSize7us"), nullptr, nullptr, W(kModelIni));
  ListLoadCustomSize(ctx_, 7);
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmFreeSizeWidth), static_cast<UINT64>(kListFactoryWidth));
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmFreeSizeLength), static_cast<UINT64>(kListFactoryLength));
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmFreeSizeTray), static_cast<UINT64>(kListFactoryTray));
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmFreeSizeOrient), static_cast<UINT64>(kListFactoryOrient));
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmFreeSize8Tray), static_cast<UINT64>(kListFactoryTray));
  // A stored entry loads as stored.
  OptSetRaw(ctx_, opt::wdmFreeSizeTray, 3);
  ListSaveCustomSize(ctx_, 7);
  OptSetRaw(ctx_, opt::wdmFreeSizeTray, 0);
  ListLoadCustomSize(ctx_, 7);
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmFreeSizeTray), 3u);
}

TEST_F(StampsSizesTest, ASettingsFileCarriesTheSizeAndStampItsSettingsSelect) {
  SetText(ctx_, opt::wdmFreeSizeName, u"Poster");
  OptSet(ctx_, opt::wdmFreeSizeWidth, 10000);
  OptSet(ctx_, opt::wdmFreeSizeLength, 20000);
  ListSaveCustomSize(ctx_, 1);
  ListSetStampCount(ctx_, 0);
  SaveStampText(0, u"TOP SECRET");
  OptSetRaw(ctx_, opt::dmPaperSize, kPaperStoredFirst + 1);
  OptSetRaw(ctx_, opt::kdmFuncSelectWaterMark, 1);
  OptSetRaw(ctx_, opt::kdmWmID, 0);
  SetText(ctx_, opt::wdmWmChar, u"changed in use");
  ASSERT_TRUE(SetFileSave(TEXT("C:\\poster.kst"), 0, ctx_));
  const std::string file = FileText(u"C:\\poster.kst");
  EXPECT_NE(file.find("wdmSrcFreeSizeName=Poster"), std::string::npos);
  EXPECT_NE(file.find("wdmSrcFreeSizeWidth=10000"), std::string::npos);
  EXPECT_NE(file.find("wdmWmChar=TOP SECRET"), std::string::npos);
  // The settings in use are as before the save.
  EXPECT_EQ(Text(opt::wdmWmChar), "changed in use");

  // Another printer with other lists loads it: the size goes into its slot,
  // the stamp becomes a new last stamp.
  HANDLE second = AddPrinter(u"Office B");
  DriverContext* b = Build(second);
  ASSERT_NE(b, nullptr);
  PutIni(u"FreeSize1us", u"wdmFreeSizeName", u"old", kModelIni);
  ListSetStampCount(b, 0);
  ASSERT_TRUE(SetFileLoad(TEXT("C:\\poster.kst"), 0, b));
  EXPECT_EQ(Ini(u"FreeSize1us", u"wdmFreeSizeName", kModelIni), "Poster");
  EXPECT_EQ(Ini(u"FreeSize1us", u"wdmFreeSizeLength", kModelIni), "20000");
  EXPECT_EQ(ListGetStampCount(b), 1);
  EXPECT_EQ(Ini(u"Stamp0us", u"wdmWmChar", kModelIni), "TOP SECRET");
}

}  // namespace
