/*
 * Checks the settings read from INI-style files, where one file can hold a section per printer and
 * a context heeds only its own printer's section. The tests put files in place, build a context
 * for printer a_ or b_, query it and destroy it at the end. The last test uses no file: it sets
 * option keys directly and checks the custom paper slots and the unit tests on them.
 */
#include <string>

#include "common/derived/custom_paper.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/settingsfiles/user_settings_files.h"
#include "tests/common/assembly/context_fixture.h"

namespace ctxtest {
namespace {

using FilesTest = ContextTest;

std::u16string Str(const WCHAR* s) { return reinterpret_cast<const char16_t*>(s); }

TEST_F(FilesTest, NextUserSettingsFileSkipsTheMachineOnes) {
  PutFile(u"C:\\_kelp\\user0000.kst", "[Office A]\r\nKstMachine=1\r\n");
  PutFile(u"C:\\_kelp\\user0001.kst", "[Office B]\r\nKstMachine=1\r\n");
  PutFile(u"C:\\_kelp\\user0002.kst", "[Office A]\r\nKstMachine=2\r\n");
  DriverContext* ctx = Build(a_);
  WCHAR path[MAX_PATH + 1];
  ASSERT_TRUE(CtxNextUserSettingsFile(ctx, path, MAX_PATH + 1));
  EXPECT_EQ(Str(path), u"C:\\_kelp\\user0001.kst") << "another printer's mark does not count";
  // The path has 21 characters and needs 22 WCHARs with its terminator, so 14 are too few; the
  // call must then leave an empty string.
  WCHAR small[14];
  EXPECT_FALSE(CtxNextUserSettingsFile(ctx, small, 14));
  EXPECT_EQ(small[0], 0) << "a name that does not fit is never cut";
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(FilesTest, ListFileReadOnlyMark) {
  PutFile(u"C:\\lists\\a.lst", "[Office A]\r\nReadonly=1\r\n[Office B]\r\nReadonly=0\r\n");
  DriverContext* a = Build(a_);
  DriverContext* b = Build(b_);
  EXPECT_FALSE(CtxListFileWritable(a, TEXT("C:\\lists\\a.lst")));
  EXPECT_TRUE(CtxListFileWritable(b, TEXT("C:\\lists\\a.lst")));
  EXPECT_TRUE(CtxListFileWritable(a, TEXT("C:\\lists\\missing.lst")));
  CtxReleaseAs(a, kCtxReleaseDestroy);
  CtxReleaseAs(b, kCtxReleaseDestroy);
}

TEST_F(FilesTest, ChapterLimitsFromTheModelIni) {
  DriverContext* ctx = Build(a_);
  // The INI path comes from the context, so the file can only be written after Build, and the
  // limits need an explicit load afterwards.
  std::u16string ini = Str(CtxGetModelIniPath(ctx));
  ASSERT_FALSE(ini.empty());
  PutFile(ini, "[Office A]\r\nwdmChapterMax=12\r\n[Office B]\r\nwdmChapterTrayMax=3\r\n");
  CtxLoadChapterLimits(ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmChapterMax), 12u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmChapterTrayMax), 0u) << "another printer's value";
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(FilesTest, FreeSizeSlotsAndUnits) {
  DriverContext* ctx = Build(a_);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeWidth, 9921);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeLength, 14031);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeTray, 3);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeOrient, 1);
  OptSetRaw(ctx, opt::kdmPrintFreeSizeWidth, 5000);
  // Paper code 256 copies the kdmPaperFreeSize keys and 448 the kdmPrintFreeSize keys into the
  // given slot; 384 leaves slot 0 at zero.
  OptLoadFreeSizeSlot(ctx, 256, 10);
  OptLoadFreeSizeSlot(ctx, 448, 11);
  OptLoadFreeSizeSlot(ctx, 384, 0);
  const CustomPaperSlot* slots = ctx->work->customSizes;
  EXPECT_EQ(slots[10].width, 9921);
  EXPECT_EQ(slots[10].length, 14031);
  EXPECT_EQ(slots[10].tray, 3);
  EXPECT_EQ(slots[10].orientation, 1);
  EXPECT_EQ(slots[11].width, 5000);
  EXPECT_EQ(slots[0].width, 0) << "a stored size is not a free size";

  OptSetRaw(ctx, opt::dmPaperSize, 256);
  OptSetRaw(ctx, opt::kdmDspUnit, 0);
  EXPECT_TRUE(OptIsCustomPaperMm(ctx));
  EXPECT_FALSE(OptIsCustomPaperInch(ctx));
  OptSetRaw(ctx, opt::kdmDspUnit, 1);
  EXPECT_TRUE(OptIsCustomPaperInch(ctx));
  // The unit is still 1 here, so only the change of paper size from 256 to 9 turns the inch answer
  // off.
  OptSetRaw(ctx, opt::dmPaperSize, 9);
  EXPECT_FALSE(OptIsCustomPaperInch(ctx));
  EXPECT_FALSE(OptIsCustomPaperMm(ctx));
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

}  // namespace
}  // namespace ctxtest
