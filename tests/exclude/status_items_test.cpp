// Status items through KELPDrvGetStatus / KELPDrvSetStatus on a session of
// the sample printer: the table of items (get; set with a good value, a
// value the rules lock or forbid, a short record, revisions), the
// changed-items bitmap, the roll back of a set that fails after its apply,
// and two sessions on one printer.
#include "common/paths/data_folder.h"
#include "tests/exclude/status_items_fixture.h"
#include "tests/support/freed_secrets.h"

namespace kelptest {
namespace {

// One item of the table: the record field the value lives in, a value the
// model allows and one its rules forbid.
struct ItemCase {
  DWORD id;
  UINT offset;  // 4: u32 value; 8: i16 per-object value
  DWORD good;
  DWORD forbidden;
  WORD option;  // the option the good value lands in
};

void PutValue(Record& r, const ItemCase& c, DWORD v) {
  if (c.offset == 8)
    Put16(r, 8, static_cast<SHORT>(v));
  else
    Put32(r, c.offset, v);
}

TEST_F(StatusItemsTest, ItemTable) {
  DescribeColourOptions();
  const int h = Enable();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  const ItemCase cases[] = {
      {2, 4, 1, 2, opt::dmDefaultSource}, {3, 4, 2, 4, opt::kdmMediaType},
      {5, 4, 1, 3, opt::dmColor},         {6, 4, 2, 3, opt::dmOrientation},
      {9, 4, 5, 0, opt::dmCopies},        {27, 4, 1, 2, opt::kdmExtPrintArea},
      {39, 8, 3, 256, opt::kdmColorMode}, {40, 8, 30, 51, opt::kdmBrightness},
      {38, 4, 1, 2, opt::kdmAdjustMode},  {257, 4, 2, 3, opt::kdmAdjustObject},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.id));
    // Get: the option's value.
    LONG got = 0;
    Record now = GetRecord(h, c.id, 1, &got);
    ASSERT_EQ(got, 32);
    EXPECT_EQ(Get32(now, 0), 1u);
    const DWORD before = static_cast<DWORD>(OptGetRaw(ctx, c.option));
    EXPECT_EQ(c.offset == 8 ? static_cast<DWORD>(Get16(now, 8)) : Get32(now, 4), before);

    // A value the rules forbid, a value of a locked option, a short record:
    // refused with their codes, nothing changed.
    auto refused = [&](Record r, LONG code, const char* what) {
      SCOPED_TRACE(what);
      const std::vector<BYTE> block = Block(h);
      BYTE changed[64];
      std::memset(changed, 0xFF, sizeof(changed));
      EXPECT_EQ(Set(h, c.id, r, changed), -1);
      EXPECT_EQ(KELPDrvGetLastError(h), code);
      EXPECT_TRUE(Block(h) == block);
      EXPECT_TRUE(Marked(changed).empty());
    };
    Record bad = MakeRecord(1, 0);
    PutValue(bad, c, c.forbidden);
    refused(bad, kStatErrRules, "forbidden");
    Record good = MakeRecord(1, 0);
    PutValue(good, c, c.good);
    {
      // The option locked by its rules: its rule node says disabled (here the
      // node of the staple switch, which the sample model disables).
      auto findNode = StatServices().findNode;
      static WORD lockedOption;
      lockedOption = c.option;
      StatServices().findNode = [](DriverContext* x, WORD option) -> const DescOptionNode* {
        return DescFindOptionNode(option == lockedOption ? WORD{opt::kdmFuncSelectStaple} : option, x);
      };
      // Items that need their option usable stop there (2), the others at
      // the rule test (7).
      refused(good, c.id == 5 || c.id == 39 ? kStatErrUnsupported : kStatErrRules, "locked");
      StatServices().findNode = findNode;
    }
    Record shortRecord = good;
    shortRecord.resize(16);
    refused(shortRecord, kStatErrNoRecord, "short record");

    // A newer revision only probed: the item's revision, nothing changed.
    Record newer = good;
    Put32(newer, 0, 2);
    const std::vector<BYTE> block = Block(h);
    EXPECT_EQ(Set(h, c.id, newer, nullptr, kStatModeProbe), 1);
    EXPECT_TRUE(Block(h) == block);
    // Applied in the item's layout: the item's revision back.
    EXPECT_EQ(Set(h, c.id, newer), 1);
    EXPECT_EQ(OptGetRaw(ctx, c.option), c.good);
    // The good value with the item's revision: 0, and the get reads it back.
    PutValue(good, c, before);
    EXPECT_EQ(Set(h, c.id, good), 0) << KELPDrvGetLastError(h);
    PutValue(good, c, c.good);
    EXPECT_EQ(Set(h, c.id, good), 0) << KELPDrvGetLastError(h);
    now = GetRecord(h, c.id, 1, &got);
    EXPECT_EQ(c.offset == 8 ? static_cast<DWORD>(Get16(now, 8)) : Get32(now, 4), c.good);
    // The settings no longer match a stored preset (the signed byte -1).
    EXPECT_EQ(static_cast<signed char>(OptGetRaw(ctx, opt::kdmPresetNo)), -1);
    // A get of revision 0 reads the first layout and names the item's revision.
    Record zero = GetRecord(h, c.id, 0, &got);
    EXPECT_EQ(got, 32);
    EXPECT_EQ(Get32(zero, 0), 1u);
    // A get in a newer revision than the item's is refused.
    EXPECT_EQ(KELPDrvGetStatus(h, static_cast<int>(c.id), now.data(), 2), -1);
    EXPECT_EQ(KELPDrvGetLastError(h), kStatErrRevision);
  }
}

TEST_F(StatusItemsTest, ItemsWithoutHandlersAndUnsupportedIds) {
  const int h = Enable();
  ASSERT_NE(h, 0);
  Record r = MakeRecord(1, 1);
  // Supported without handlers: set fails with 100, get leaves the last error.
  for (int id : {36, 258, 261}) {
    EXPECT_EQ(KELPDrvSetStatus(h, id, r.data(), nullptr, 1), -1);
    EXPECT_EQ(KELPDrvGetLastError(h), kStatErrGeneral);
    QrySetLastError(h, 0);
    EXPECT_EQ(KELPDrvGetStatus(h, id, r.data(), 1), -1);
    EXPECT_EQ(KELPDrvGetLastError(h), 0);
  }
  // Never supported (disabled rows, 263 with handlers but off the fixed list).
  for (int id : {37, 44, 263, 80, 0}) {
    EXPECT_EQ(KELPDrvSetStatus(h, id, r.data(), nullptr, 1), -1);
    EXPECT_EQ(KELPDrvGetLastError(h), kStatErrUnsupported);
  }
  // No record; handle 0.
  EXPECT_EQ(KELPDrvSetStatus(h, 3, nullptr, nullptr, 1), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), kStatErrNoRecord);
  EXPECT_EQ(KELPDrvSetStatus(0, 3, r.data(), nullptr, 1), -1);
  // A size-only get and a revision-0 get (the item's revision written back).
  EXPECT_EQ(KELPDrvGetStatus(h, 3, nullptr, 1), 32);
  Put32(r, 0, 0);
  EXPECT_EQ(KELPDrvGetStatus(h, 3, r.data(), 0), 32);
  EXPECT_EQ(Get32(r, 0), 1u);
  // An item above the current level has no row: error 100.
  KELPDrvInitRecord low = {0, 5};
  KELPDrvInit(1, &low);
  EXPECT_EQ(KELPDrvGetStatus(h, 257, r.data(), 1), -1);
}

TEST_F(StatusItemsTest, ColourItems) {
  DescribeColourOptions();
  const int h = Enable();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  // Brightness while adjusting the image object lands in the image's option.
  OptSetRaw(ctx, opt::kdmAdjustMode, 1);
  OptSetRaw(ctx, opt::kdmAdjustObject, 2);
  StoreSaveDocumentSections(nullptr, ctx);
  const UINT64 page = OptGetRaw(ctx, opt::kdmBrightness);
  Record r = MakeRecord(1, 0);
  Put16(r, 8, 40);
  ASSERT_EQ(Set(h, 40, r), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmBrightnessImage), 40u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmBrightness), page);
  Record g = GetRecord(h, 40);
  EXPECT_EQ(Get16(g, 8), static_cast<SHORT>(page));
  EXPECT_EQ(Get16(g, 14), 40);
  // Colour balance per object, read back page values then text, line, image.
  Record b = MakeRecord(1, 0);
  Put16(b, 8, 10);
  Put16(b, 10, 20);
  Put16(b, 12, 30);
  ASSERT_EQ(Set(h, 43, b), 0) << KELPDrvGetLastError(h);
  g = GetRecord(h, 43);
  EXPECT_EQ(Get16(g, 26), 10);
  EXPECT_EQ(Get16(g, 28), 20);
  EXPECT_EQ(Get16(g, 30), 30);
  // The printer's colour mode (255): offered by capability 61, refused for the
  // text object, taken for the image.
  Caps()[61] = 2;
  Record mode = MakeRecord(1, 0);
  Put16(mode, 8, 255);
  EXPECT_EQ(Set(h, 39, mode), 0) << KELPDrvGetLastError(h);
  OptSetRaw(ctx, opt::kdmAdjustObject, 0);
  StoreSaveDocumentSections(nullptr, ctx);
  EXPECT_EQ(Set(h, 39, mode), -1);
  // Colour planes: all four off is refused, three of four taken.
  Record planes = MakeRecord(1, 0);
  EXPECT_EQ(Set(h, 35, planes), -1);
  Put32(planes, 4, 1);
  Put32(planes, 8, 1);
  Put32(planes, 12, 1);
  EXPECT_EQ(Set(h, 35, planes), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmPlaneUseCMYKBlack), 0u);
  // Colour matching mode: needs its capability, matching off, and a value
  // below 200 + the profiles of the model.
  Record cm = MakeRecord(1, 0);
  Put16(cm, 8, 1);
  OptSetRaw(ctx, opt::kdmAdjustMode, 0);
  StoreSaveDocumentSections(nullptr, ctx);
  EXPECT_EQ(Set(h, 269, cm), -1);  // no capability 281
  Caps()[281] = 1;
  EXPECT_EQ(Set(h, 269, cm), 0) << KELPDrvGetLastError(h);
  Put16(cm, 8, 200);  // no profile in the list
  EXPECT_EQ(Set(h, 269, cm), -1);
  OptSetRaw(ctx, opt::kdmColorMatching, 1);
  StoreSaveDocumentSections(nullptr, ctx);
  Put16(cm, 8, 2);
  EXPECT_EQ(Set(h, 269, cm), -1);
  // Toner save: kind 0 refuses; with capability 275 = 1 only the value in force.
  Record ts = MakeRecord(1, 1);
  Put32(ts, 28, 1);
  Caps()[274] = 0;
  EXPECT_EQ(Set(h, 264, ts), -1);
  Caps()[274] = 1;
  Caps()[275] = 1;
  EXPECT_EQ(Set(h, 264, ts), -1);  // 1 is not the value in force (0)
  Put32(ts, 4, static_cast<DWORD>(OptGetRaw(ctx, opt::kdmTonerSave)));
  EXPECT_EQ(Set(h, 264, ts), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectTonerSave), 1u);
  // Colour items under a user macro other than the user balance: error 1000.
  Caps()[270] = 1;
  OptSetRaw(ctx, opt::kdmUseUserMacro, 1);
  OptSetRaw(ctx, opt::kdmUserPrintMacro, 33);
  StoreSaveDocumentSections(nullptr, ctx);
  EXPECT_EQ(Set(h, 40, r), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), kStatErrUserMacro);
}

TEST_F(StatusItemsTest, ChangedBitmapMarksItemsTheRulesMoved) {
  const int h = Enable();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  BYTE changed[64];
  // A set that moves nothing else: an all-zero bitmap.
  Record r = MakeRecord(1, 2);
  std::memset(changed, 0xFF, sizeof(changed));
  ASSERT_EQ(Set(h, 6, r, changed), 0) << KELPDrvGetLastError(h);
  EXPECT_TRUE(Marked(changed).empty());
  // A single-sided media type sends the paper to the bypass tray: the tray
  // item (2) is marked, the media item itself is not.
  ASSERT_NE(OptGetRaw(ctx, opt::dmDefaultSource), 4u);
  r = MakeRecord(1, 2);  // a transparency
  std::memset(changed, 0xFF, sizeof(changed));
  ASSERT_EQ(Set(h, 3, r, changed), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(OptGetRaw(ctx, opt::dmDefaultSource), 4u);
  EXPECT_EQ(Marked(changed), std::vector<DWORD>{2});
  // Below level 6 the bitmap is 32 bytes: the bytes after it stay untouched.
  KELPDrvInitRecord low = {0, 5};
  KELPDrvInit(1, &low);
  r = MakeRecord(1, 1);
  std::memset(changed, 0xAB, sizeof(changed));
  ASSERT_EQ(Set(h, 6, r, changed), 0) << KELPDrvGetLastError(h);
  EXPECT_EQ(changed[31], 0);
  EXPECT_EQ(changed[32], 0xAB);
}

TEST_F(StatusItemsTest, FailedCheckRollsBackEverySection) {
  DescribeColourOptions();
  const int h = Enable();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  // The follow-up's device-mode merge turns the value back and touches the
  // printer and work sections: the check then fails.
  StatServices().mergeDevmode = [](DriverContext* x) {
    OptSetRaw(x, opt::dmOrientation, 1);
    OptSetRaw(x, opt::kdmActionProof, 0);
    OptSetRaw(x, opt::kdmMachineTypeColor, 7);  // printer section
    OptSetRaw(x, opt::wdmUIStart, 1);           // work section
  };
  OptSetRaw(ctx, opt::dmOrientation, 1);
  const std::vector<BYTE> block = Block(h);
  Record r = MakeRecord(1, 2);
  BYTE changed[64];
  std::memset(changed, 0xFF, sizeof(changed));
  EXPECT_EQ(Set(h, 6, r, changed), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), kStatErrRules);
  EXPECT_TRUE(Block(h) == block);
  EXPECT_TRUE(Marked(changed).empty());
  // An action item stores the packed action field in the model INI at its
  // apply; when its check fails the field is stored again as it was.
  const std::u16string ini = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(ctx));
  const std::string iniBefore = FileText(ini);
  r = MakeRecord(1, 1);
  EXPECT_EQ(Set(h, 30, r, changed), -1);
  EXPECT_TRUE(Block(h) == block);
  EXPECT_EQ(FileText(ini), iniBefore);
  // Without the merge turning it back the same set succeeds and is stored.
  StatServices().mergeDevmode = nullptr;
  EXPECT_EQ(Set(h, 30, r, changed), 0) << KELPDrvGetLastError(h);
  EXPECT_NE(FileText(ini), iniBefore);
}

// The file another printer of the model writes its section into while a set
// runs (the merge of the set's follow-up writes it).
std::u16string& SharedQualityFile() {
  static std::u16string file;
  return file;
}
void AnotherPrinterWrites(DriverContext* x) {
  OptSetRaw(x, opt::kdmUserPrintMacro, 33);
  WritePrivateProfileStringW(Wide(u"Branch"), Wide(u"wdmUserSetName"), Wide(u"Theirs"),
                             Wide(SharedQualityFile().c_str()));
}

// The user-balance macro (item 262 with the switch on and user macro 160)
// saves the settings as quality entry 128 at its apply. When its check then
// fails, the set answers -1 and the entry's section and name are as they
// were; when it succeeds they hold the new settings. The entry's file is
// shared by every printer of the model: what another printer wrote into it
// while the set ran stays, whether the file was there before or not.
TEST_F(StatusItemsTest, AFailedUserBalanceSetLeavesQualityEntry128AsItWas) {
  DescribeWith(
      "*OpenUI *KPD_kdmUserPrintMacro: Numeric\n*NumericValue UserMacro: 1 \"1 32 32 160 1 0\"\n"
      "*CloseUI: *KPD_kdmUserPrintMacro\n");
  const int h = Enable();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  const std::u16string ini = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(ctx));
  const std::u16string section = reinterpret_cast<const char16_t*>(CtxGetPrinterSection(ctx));
  WritePrivateProfileStringW(Wide(section.c_str()), TEXT("QualityList128"), TEXT("KC52U128.ksq"),
                             Wide(ini.c_str()));
  WritePrivateProfileStringW(Wide(section.c_str()), TEXT("QualityList128Name"), TEXT("Before"),
                             Wide(ini.c_str()));
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(SysGetDataFolder(folder, MAX_PATH, ctx));
  const std::u16string file = std::u16string(reinterpret_cast<const char16_t*>(folder)) + u"\\KC52U128.ksq";
  PutFile(file, "[Office]\r\nKstVersion=1\r\n");
  const std::string fileBefore = FileText(file);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmUserSetName), TEXT("After"));
  StoreSaveDocumentSections(nullptr, ctx);

  Record r = MakeRecord(1, 0);
  Put32(r, 12, 160);
  Put32(r, kStatSwitchOffset, 1);
  StatServices().mergeDevmode = [](DriverContext* x) { OptSetRaw(x, opt::kdmUserPrintMacro, 33); };
  auto entryName = [&] {
    WCHAR name[32] = {};
    GetPrivateProfileStringW(Wide(section.c_str()), TEXT("QualityList128Name"), TEXT("(none)"), name, 32,
                             Wide(ini.c_str()));
    return std::u16string(reinterpret_cast<const char16_t*>(name));
  };
  EXPECT_EQ(Set(h, 262, r), -1);
  EXPECT_EQ(FileText(file), fileBefore);
  EXPECT_EQ(entryName(), u"Before");

  // Another printer's section written meanwhile stays; this printer's
  // section is as it was, once with the file there before, once without.
  SharedQualityFile() = file;
  StatServices().mergeDevmode = AnotherPrinterWrites;
  auto theirs = [&] {
    WCHAR text[32] = {};
    GetPrivateProfileStringW(Wide(u"Branch"), Wide(u"wdmUserSetName"), Wide(u"(none)"), text, 32,
                             Wide(file.c_str()));
    return std::u16string(reinterpret_cast<const char16_t*>(text));
  };
  EXPECT_EQ(Set(h, 262, r), -1);
  EXPECT_EQ(theirs(), u"Theirs");
  EXPECT_EQ(FileText(file).rfind(fileBefore, 0), 0u) << FileText(file);
  DeleteFileW(Wide(file.c_str()));
  EXPECT_EQ(Set(h, 262, r), -1);
  EXPECT_EQ(theirs(), u"Theirs");
  EXPECT_EQ(FileText(file).find("[Office]"), std::string::npos) << FileText(file);
  EXPECT_EQ(entryName(), u"Before");
  PutFile(file, "[Office]\r\nKstVersion=1\r\n");

  StatServices().mergeDevmode = nullptr;
  ASSERT_EQ(Set(h, 262, r), 0) << KELPDrvGetLastError(h);
  EXPECT_NE(FileText(file), fileBefore);
  EXPECT_EQ(entryName(), u"After");
}

// The login password and a job password in a session's settings: the
// roll-back copy of a failed set, the quality snapshot and the session's
// teardown free blocks that held them, each wiped first.
TEST_F(StatusItemsTest, NoFreedCopyOfTheSettingsKeepsAPassword) {
  DescribeColourOptions();
  const int h = Enable();
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmAuthenticationPassword), TEXT("LoginPw8812"));
  OptSetString(ctx, OptFindKey(ctx, opt::kdmJOBPassword), TEXT("Job4417"));
  FreedSecretWatch watch({"LoginPw8812", "Job4417"});
  StatServices().mergeDevmode = [](DriverContext* x) { OptSetRaw(x, opt::dmOrientation, 1); };
  OptSetRaw(ctx, opt::dmOrientation, 1);
  Record r = MakeRecord(1, 2);
  EXPECT_EQ(Set(h, 6, r), -1);
  EXPECT_EQ(watch.found(), 0) << "the roll-back copy";
  EXPECT_EQ(KELPDrvSaveQualityData(h), 1);
  EXPECT_EQ(KELPDrvRestoreQualityData(h), 1);
  KELPDrvDisable(h);
  handles_.clear();
  EXPECT_EQ(watch.found(), 0) << "the quality snapshot and the session's context";
}

TEST_F(StatusItemsTest, TwoSessionsOnOnePrinter) {
  const int a = Enable();
  const int b = Enable();
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  ASSERT_NE(Ctx(a), Ctx(b));
  const UINT64 before = OptGetRaw(Ctx(b), opt::dmOrientation);
  Record r = MakeRecord(1, before == 1 ? 2 : 1);
  ASSERT_EQ(Set(a, 6, r), 0) << KELPDrvGetLastError(a);
  // The other session keeps its own settings and its own last error.
  EXPECT_EQ(Get32(GetRecord(b, 6), 4), before);
  EXPECT_EQ(Get32(GetRecord(a, 6), 4), Get32(r, 4));
  Record bad = MakeRecord(1, 9);
  EXPECT_EQ(Set(b, 6, bad), -1);
  EXPECT_EQ(KELPDrvGetLastError(b), kStatErrRules);
  EXPECT_EQ(KELPDrvGetLastError(a), 0);
  // Closing one leaves the other usable.
  KELPDrvDisable(a);
  handles_.erase(handles_.begin());
  EXPECT_EQ(KELPDrvGetStatus(a, 6, r.data(), 1), -1);
  EXPECT_EQ(KELPDrvGetStatus(b, 6, r.data(), 1), 32);
}

}  // namespace
}  // namespace kelptest
