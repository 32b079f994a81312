// The device-configuration query against the stand-in of the query module: a
// printer whose trays, options, memory and versions come from the simulated
// device, the answers that are refused and rolled back, the versions-only
// query, and what is remembered of a query (printer data or the client-state
// INI) with the document sheet's decisions on it.
#include <gtest/gtest.h>

#include <string>

#include "common/context/driver_context.h"
#include "common/devquery/device_query_state.h"
#include "common/devquery/device_query_values.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/tables/settings_layout.h"
#include "tests/ui64/outside_fixture.h"
#include "ui64/devquery/device_query.h"
#include "ui64/docprops/property_sheets.h"
#include "ui64/exports.h"

namespace kelptest {
namespace {

constexpr char16_t kScript[] = u"C:\\Windows\\system32\\kc4man64.ini";

class DeviceQueryTest : public OutsideTest {
 protected:
  void SetUp() override {
    OutsideTest::SetUp();
    InstallStandin("kc4man64.so", InDriverDir(u"kc4man64.dll"));
    Ini(InDriverDir(u"KC52M312.ini"), u"KELP 4520", u"Models1", u"KELP 3510");
    Ini(InDriverDir(u"KC52M312.ini"), u"KELP 4520", u"Models2", u"KELP 4520");
    // A device with four trays (1, 2, 3 and the manual tray), a duplex unit,
    // the large-capacity tray and a finisher, 256 MB of memory.
    Device(u"Model", u"KELP 4520");
    Device(u"R1", u"3,4,5,1");
    Device(u"R20", u"23,5,22,999");
    Device(u"R21", u"1,4,46,0");
    Device(u"R23", u"0,5,512,8");
    Device(u"R2", u"1,104,132");
    Device(u"R11", u"268435456");
    Device(u"T8", u"V1.20");
    Device(u"J2", u"E2.05");
    Device(u"I258", u"2");
    Device(u"J259", u"OTHER");
    printer_ = AddWith(u"P1", PRINTER_ATTRIBUTE_ENABLE_BIDI);
  }

  static void Device(const std::u16string& key, const std::u16string& value) {
    Ini(kScript, u"Device", key, value);
  }
  DriverContext* Context() {
    DriverContext* c = Build(printer_);
    return c;
  }
  static std::u16string Text(DriverContext* c, WORD id) {
    WCHAR buffer[64] = {};
    OptGetString(c, OptFindKey(c, id), buffer, 64);
    return reinterpret_cast<const char16_t*>(buffer);
  }
  static std::vector<BYTE> PrinterSection(DriverContext* c) {
    return std::vector<BYTE>(c->settings + kPrinterSectionStart, c->settings + kWorkSectionStart);
  }

  HANDLE printer_ = nullptr;
};

TEST_F(DeviceQueryTest, TheDevicesTraysAndOptionsBecomeThePrintersConfiguration) {
  DriverContext* c = Context();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(BidiUpdateQuiet(c), 1);
  EXPECT_EQ(IniText(kScript, u"Asked", u"Opened"), u"P1");
  EXPECT_EQ(IniText(kScript, u"Asked", u"Mode"), u"131356");
  struct Key {
    WORD id;
    UINT64 value;
  } const keys[] = {
      {opt::kdmTrayField0, 1},
      {opt::kdmTrayField1, 1},
      {opt::kdmTrayField2, 1},
      {opt::kdmTrayField27, 1},
      {opt::kdmTrayField3, 0},
      {opt::kdmTray1Paper, 1},
      {opt::kdmTrayOrient0, 0},
      {opt::kdmTray2Paper, 8},
      {opt::kdmTray3Paper, 1},
      {opt::kdmTrayOrient2, 1},
      {opt::kdmTrayOrient27, 1},       // only in the second map
      {opt::kdmTray28PaperManual, 0},  // in neither map
      {opt::kdmTray1Media, 1},
      {opt::kdmTray2Media, 263},
      {opt::kdmTray3Media, 1},
      {opt::kdmTrayLock1, 1},
      {opt::kdmTrayLock0, 0},
      {opt::kdmCoverDefTray, 3},
      {opt::kdmMPDefTray, 4},
      {opt::kdmReverseCoverDefTray, 2},
      {opt::kdmBidiFunc, 0x43},
      {opt::kdmSourceOptionTypeDuplex, 1},
      {opt::kdmSourceOptionTypeLCT1, 1},
      {opt::kdmPrinterMemory, 262144},
      {opt::kdmMemoryType, 0},
      {opt::kdmBiDirect, 1},
  };
  for (const Key& k : keys) EXPECT_EQ(OptGetRaw(c, k.id), k.value) << k.id;
  EXPECT_EQ(Text(c, opt::kdmSystemVersion), u"V1.20");
  EXPECT_EQ(Text(c, opt::kdmEmulationVersion), u"E2.05");
  EXPECT_EQ(Text(c, opt::kdmOther), u"OTHER");
  // Remembered in the printer's data; no client-state section.
  EXPECT_EQ(Data(printer_, u"BidiFlag"), 1u);
  EXPECT_EQ(Data(printer_, u"BidiFunc"), 0x43u);
  EXPECT_FALSE(BidiClientFlagPresent(c));
  EXPECT_EQ(IniText(kScript, u"Asked", u"Closes"), u"2") << "the probe and the query each close";

  // A new context of the printer has the device's configuration from the
  // printer's data, and the applications see it.
  DriverContext* again = Context();
  EXPECT_EQ(OptGetRaw(again, opt::kdmSourceOptionTypeDuplex), 1u);
  EXPECT_EQ(OptGetRaw(again, opt::kdmTrayField27), 1u);
  EXPECT_EQ(OptGetRaw(again, opt::kdmPrinterMemory), 262144u);
  EXPECT_EQ(DeviceCapabilitiesW(u"P1", nullptr, DC_DUPLEX, nullptr, nullptr), 1);
}

TEST_F(DeviceQueryTest, MalformedAndFailingAnswersRollBack) {
  struct Case {
    const char* what;
    std::u16string key, value;
    int result;
  } const cases[] = {
      {"a needed size beyond what is taken", u"Need2", u"10000000", 0},
      {"the channel refused", u"Channel", u"0", 0},
      {"the printer not available", u"Available", u"0", 0},
      {"another model", u"Model", u"KELP 9999", 0},
      {"no module", u"", u"", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DriverContext* c = Context();
    ASSERT_NE(c, nullptr);
    OptSetString(c, OptFindKey(c, opt::kdmSystemVersion), TEXT("OLD"));
    const std::vector<BYTE> before = PrinterSection(c);
    if (k.key.empty())
      DeleteFileW(InDriverDir(u"kc4man64.dll").c_str());
    else
      Device(k.key, k.value);
    EXPECT_EQ(BidiUpdateQuiet(c), k.result);
    EXPECT_EQ(OptGetRaw(c, opt::kdmBiDirect), 0u);
    EXPECT_EQ(Text(c, opt::kdmSystemVersion), u"") << "the versions are cleared";
    std::vector<BYTE> after = PrinterSection(c);
    OptSetString(c, OptFindKey(c, opt::kdmSystemVersion), TEXT("OLD"));
    after = PrinterSection(c);
    EXPECT_TRUE(after == before) << "the printer section is as it was";
    EXPECT_EQ(Data(printer_, u"BidiFlag"), 0u);
    // Put the device back.
    if (k.key.empty())
      InstallStandin("kc4man64.so", InDriverDir(u"kc4man64.dll"));
    else
      WritePrivateProfileStringW(u"Device", k.key.c_str(), nullptr, kScript);
    Device(u"Model", u"KELP 4520");
  }
}

TEST_F(DeviceQueryTest, AnswersThatClaimMoreThanTheyHoldAreBounded) {
  // Four tray codes but two paper entries; a count far beyond the buffer; a
  // version text longer than its field.
  Device(u"R20", u"23,5");
  Device(u"Count2", u"100000");
  Device(u"T8", u"V1.20-0123456789ABCDEF");
  DriverContext* c = Context();
  ASSERT_EQ(BidiUpdateQuiet(c), 1);
  EXPECT_EQ(OptGetRaw(c, opt::kdmTrayField27), 1u) << "every tray of the answer is present";
  EXPECT_EQ(OptGetRaw(c, opt::kdmTray2Paper), 8u);
  EXPECT_EQ(OptGetRaw(c, opt::kdmTrayLock2), 0u) << "no details beyond the shortest array";
  EXPECT_EQ(OptGetRaw(c, opt::kdmSourceOptionTypeDuplex), 1u);
  EXPECT_EQ(Text(c, opt::kdmSystemVersion), u"V1.20-012345678");
  // A memory type that answers without data counts as 1 and ends the items.
  Device(u"NeedI258", u"0");
  OptSetString(c, OptFindKey(c, opt::kdmEmulationVersion), TEXT(""));
  ASSERT_EQ(BidiUpdateQuiet(c), 1);
  EXPECT_EQ(OptGetRaw(c, opt::kdmMemoryType), 1u);
  EXPECT_EQ(Text(c, opt::kdmEmulationVersion), u"");
}

TEST_F(DeviceQueryTest, TheVersionsOnlyQueryRemembersNothing) {
  DriverContext* c = Context();
  OptSetRaw(c, opt::kdmTrayField1, 0);  // the install found tray 2: the answer's trays are not taken
  ASSERT_EQ(BidiQueryDeviceVersions(c, nullptr), 1);
  EXPECT_EQ(IniText(kScript, u"Asked", u"Mode"), u"260");
  EXPECT_EQ(Text(c, opt::kdmSystemVersion), u"V1.20");
  EXPECT_EQ(Text(c, opt::kdmEmulationVersion), u"E2.05");
  EXPECT_EQ(OptGetRaw(c, opt::kdmTrayField1), 0u);
  EXPECT_EQ(Data(printer_, u"BidiFlag"), 0u);
}

TEST_F(DeviceQueryTest, APrinterWithoutTheBidirectionalAttributeIsNotAsked) {
  HANDLE plain = AddWith(u"P2", 0);
  DriverContext* c = Build(plain);
  EXPECT_EQ(BidiUpdateQuiet(c), 0);
  EXPECT_EQ(IniText(kScript, u"Asked", u"Opened"), u"");
}

TEST_F(DeviceQueryTest, ResultsOfAPrinterWhoseDataCannotBeWrittenStayOnTheClient) {
  HANDLE user = OpenUse(u"P1");
  DriverContext* c = Build(user);
  ASSERT_NE(c, nullptr);
  ASSERT_FALSE(BidiRewriteFlag(c));
  ASSERT_EQ(BidiUpdateQuiet(c), 1);
  EXPECT_EQ(Data(printer_, u"BidiFlag"), 0u);
  EXPECT_TRUE(BidiClientFlagSet(c));
  // The device default trays then count as applied: the input trays are left.
  EXPECT_TRUE(BidiDefaultsApplied(c));
  OptSetRaw(c, opt::kdmCoverInputTray, 7);
  BidiApplyDefaultTrays(c);
  EXPECT_EQ(OptGetRaw(c, opt::kdmCoverInputTray), 7u);
  // The next load by someone who may write the printer's data merges them.
  DriverContext* admin = Context();
  EXPECT_EQ(OptGetRaw(admin, opt::kdmSourceOptionTypeDuplex), 1u);
  EXPECT_FALSE(BidiClientFlagPresent(admin));
  ClosePrinter(user);
}

// The client-state INI lies in the data folder, where every user may write.
// Of a section an ordinary user edited, the next context of someone who may
// write the printer's data takes into the printer's configuration only what
// a query writes (installed options, trays, memory), each only with a value a
// query could give: not the job logging, not the setting locks, not a paper
// the printer does not offer.
TEST_F(DeviceQueryTest, OnlyWhatAQueryCouldGiveIsTakenFromTheClientState) {
  HANDLE user = OpenUse(u"P1");
  DriverContext* c = Build(user);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(BidiSaveClientSection(c), 1);
  WCHAR path[MAX_PATH + 1];
  ASSERT_TRUE(BidiClientIniPath(c, path));
  const std::u16string ini = reinterpret_cast<const char16_t*>(path);
  const struct {
    const char16_t* key;
    const char16_t* value;
  } edits[] = {
      {u"kdmLogging", u"1"},
      {u"kdmLockInfoLockInfo", u"1"},
      {u"kdmLock000InfoBitTray", u"1"},
      {u"kdmSourceOptionTypeDuplex", u"1"},  // an installed option: taken
      {u"kdmPrinterMemory", u"524288"},      // taken
      {u"kdmTray2Paper", u"8"},              // a paper the printer offers: taken
      {u"kdmTray1Paper", u"9999"},           // none: left
      {u"kdmMemoryType", u"7"},              // no memory type a query gives: left
  };
  for (const auto& e : edits) Ini(ini, u"P1", e.key, e.value);
  ClosePrinter(user);

  DriverContext* admin = Context();
  ASSERT_NE(admin, nullptr);
  EXPECT_FALSE(BidiClientFlagPresent(admin)) << "the results were taken";
  DriverContext* next = Context();
  for (DriverContext* x : {admin, next}) {
    EXPECT_EQ(OptGetRaw(x, opt::kdmLogging), 0u);
    EXPECT_EQ(OptGetRaw(x, opt::kdmLockInfoLockInfo), 0u);
    EXPECT_EQ(OptGetRaw(x, opt::kdmLock000InfoBitTray), 0u);
    EXPECT_EQ(OptGetRaw(x, opt::kdmSourceOptionTypeDuplex), 1u);
    EXPECT_EQ(OptGetRaw(x, opt::kdmPrinterMemory), 524288u);
    EXPECT_EQ(OptGetRaw(x, opt::kdmTray2Paper), 8u);
    EXPECT_NE(OptGetRaw(x, opt::kdmTray1Paper), 9999u);
    EXPECT_NE(OptGetRaw(x, opt::kdmMemoryType), 7u);
  }
  EXPECT_EQ(Data(printer_, u"Logging"), 0u);
}

// The bounds, key by key: what a query writes and the values it can give.
TEST_F(DeviceQueryTest, TheKeysAndValuesAQueryCanGive) {
  DriverContext* c = Context();
  ASSERT_NE(c, nullptr);
  const struct {
    WORD id;
    UINT64 value;
    BOOL taken;
  } cases[] = {
      {opt::kdmSourceOptionTypeDuplex, 1, TRUE},
      {opt::kdmSourceOptionTypeDuplex, 2, FALSE},
      {opt::kdmTrayField27, 0, TRUE},
      {opt::kdmTrayOrient2, 1, TRUE},
      {opt::kdmTrayLock1, 1, TRUE},
      {opt::kdmTray2Paper, 8, TRUE},
      {opt::kdmTray2Paper, 0, TRUE},
      {opt::kdmTray2Paper, 9999, FALSE},
      {opt::kdmTray2Media, 263, TRUE},
      {opt::kdmTray2Media, 9999, FALSE},
      {opt::kdmCoverDefTray, 3, TRUE},
      {opt::kdmCoverDefTray, 999, FALSE},
      {opt::kdmTrayChapterSep1, 0x3, TRUE},
      {opt::kdmTrayChapterSep1, 0x80000000u, FALSE},
      {opt::kdmPrinterMemory, 262144, TRUE},
      {opt::kdmPrinterMemory, 0x400000, FALSE},
      {opt::kdmMemoryType, 1, TRUE},
      {opt::kdm1StepOptionNum, 1, TRUE},
      {opt::kdm1StepOptionNum, 4, FALSE},
      {opt::kdmLogging, 0, FALSE},
      {opt::kdmLockInfoLockInfo, 0, FALSE},
      {opt::kdmLock000InfoBitTray, 0, FALSE},
      {opt::kdmDllLogCode, 0, FALSE},
      {opt::kdmServerLogCode, 0, FALSE},
  };
  for (const auto& k : cases)
    EXPECT_EQ(BidiIsQueryValue(c, k.id, k.value), k.taken) << k.id << " " << k.value;
}

TEST_F(DeviceQueryTest, TheDeviceDefaultTraysAreCopiedOnce) {
  DriverContext* c = Context();
  EXPECT_FALSE(BidiDefaultsApplied(c));
  OptSetRaw(c, opt::kdmCoverDefTray, 2);
  const UINT64 before = OptGetRaw(c, opt::kdmCoverInputTray);
  BidiApplyDefaultTrays(c);
  BidiMarkDefaultsApplied(c);
  EXPECT_EQ(OptGetRaw(c, opt::kdmCoverInputTray), before) << "no query yet: nothing copied";
  EXPECT_EQ(Data(printer_, u"BidiExFlag"), 0u) << "nor marked";
  ASSERT_EQ(BidiUpdateQuiet(c), 1);
  BidiApplyDefaultTrays(c);
  EXPECT_EQ(OptGetRaw(c, opt::kdmCoverInputTray), 3u);
  EXPECT_EQ(OptGetRaw(c, opt::kdmBackCoverInputTray), 3u);
  EXPECT_EQ(OptGetRaw(c, opt::kdmMPInputTray), 4u);
  EXPECT_EQ(OptGetRaw(c, opt::kdmReverseCoverInputTray), 2u);
  BidiMarkDefaultsApplied(c);
  EXPECT_EQ(Data(printer_, u"BidiExFlag"), 1u);
  OptSetRaw(c, opt::kdmCoverInputTray, 5);
  BidiApplyDefaultTrays(c);
  EXPECT_EQ(OptGetRaw(c, opt::kdmCoverInputTray), 5u);
}

TEST_F(DeviceQueryTest, TheDocumentSheetAsksForAQueryOnlyWhenNoneIsRemembered) {
  DriverContext* c = Context();
  // Nothing remembered: the job module runs the update (event 17).
  EXPECT_EQ(BidiPrepareSheet(c, nullptr), 1);
  EXPECT_EQ(IniText(kScript, u"Asked", u"Binds"), u"2");
  EXPECT_EQ(Data(printer_, u"BidiFlag"), 1u);
  // Remembered: the feature byte comes from the printer's data.
  OptSetRaw(c, opt::kdmBidiFunc, 0);
  EXPECT_EQ(BidiPrepareSheet(c, nullptr), 1);
  EXPECT_EQ(IniText(kScript, u"Asked", u"Binds"), u"2");
  EXPECT_EQ(OptGetRaw(c, opt::kdmBidiFunc), 0x43u);
  // A client-state section whose flag is 0 asks again.
  WCHAR path[MAX_PATH + 1];
  ASSERT_TRUE(BidiClientIniPath(c, path));
  Ini(reinterpret_cast<const char16_t*>(path), u"P1", u"BidiFlag", u"0");
  EXPECT_EQ(BidiPrepareSheet(c, nullptr), 1);
  EXPECT_EQ(IniText(kScript, u"Asked", u"Binds"), u"4");
}

// A property-sheet service that takes every page and notes the results it is
// told.
std::vector<LPARAM> g_told;
LONG_PTR CALLBACK TakePages(HANDLE, UINT function, LPARAM lp1, LPARAM lp2) {
  if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
    if (lp1) DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(lp1));
    return 1;
  }
  if (function == CPSFUNC_SET_RESULT) g_told.push_back(lp2);
  return 1;
}

// The document sheet opens on a printer whose device was queried: the
// device's default trays come into the sheet's settings once, and a cancel
// drops the user's edits but keeps the trays, committed and marked applied.
// The printer sheet asks the job module for an update when it opens and, on
// OK, drops the client-state section once the printer's data may be written.
TEST_F(DeviceQueryTest, TheSheetsTakeTheDevicesDefaultTraysAndItsClientState) {
  {
    DriverContext* c = Context();
    ASSERT_EQ(BidiUpdateQuiet(c), 1);
  }
  ASSERT_EQ(Data(printer_, u"BidiFlag"), 1u);
  std::u16string name = u"P1";
  DOCUMENTPROPERTYHEADER doc{};
  doc.cbSize = sizeof doc;
  doc.hPrinter = printer_;
  doc.pszPrinterName = name.data();
  doc.fMode = DM_PROMPT;
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.hComPropSheet = reinterpret_cast<HANDLE>(1);
  info.pfnComPropSheet = TakePages;
  info.lParamInit = reinterpret_cast<LPARAM>(&doc);
  info.Reason = PROPSHEETUI_REASON_INIT;
  ASSERT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
  auto* ctx = reinterpret_cast<DriverContext*>(info.UserData);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmCoverInputTray), 3u) << "the device's default cover tray";
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmMPInputTray), 4u);
  ASSERT_NE(ctx->work->sheet.backup, nullptr);
  // The user picks another tray, then cancels.
  OptSetRaw(ctx, opt::kdmCoverInputTray, 5);
  g_told.clear();
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  ASSERT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
  EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK)) << "the trays as applied stand as accepted";
  EXPECT_EQ(g_told, (std::vector<LPARAM>{CPSUI_OK}));
  EXPECT_EQ(Data(printer_, u"BidiExFlag"), 1u);
  // Applied once: the next sheet neither copies them again nor keeps a backup.
  info.Reason = PROPSHEETUI_REASON_INIT;
  ASSERT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
  ctx = reinterpret_cast<DriverContext*>(info.UserData);
  EXPECT_EQ(ctx->work->sheet.backup, nullptr);
  info.Reason = PROPSHEETUI_REASON_DESTROY;
  g_told.clear();
  ASSERT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
  EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_CANCEL));
  EXPECT_TRUE(g_told.empty());

  // The printer sheet: the client-state section a client left is loaded and
  // the job module asked (event 17); OK removes the section.
  WCHAR path[MAX_PATH + 1];
  {
    DriverContext* c = Context();
    ASSERT_TRUE(BidiClientIniPath(c, path));
  }
  const std::u16string client = reinterpret_cast<const char16_t*>(path);
  Ini(client, u"P1", u"BidiFlag", u"1");
  const std::u16string asked = IniText(kScript, u"Asked", u"Binds", u"0");
  DevicePropertyHeader dev{sizeof(DevicePropertyHeader), 0, printer_, name.data()};
  PROPSHEETUI_INFO sheet{};
  sheet.cbSize = sizeof sheet;
  sheet.hComPropSheet = reinterpret_cast<HANDLE>(1);
  sheet.pfnComPropSheet = TakePages;
  sheet.lParamInit = reinterpret_cast<LPARAM>(&dev);
  sheet.Reason = PROPSHEETUI_REASON_INIT;
  ASSERT_EQ(DrvDevicePropertySheets(&sheet, 0), 1);
  EXPECT_NE(IniText(kScript, u"Asked", u"Binds", u"0"), asked) << "the job module ran an update";
  reinterpret_cast<DriverContext*>(sheet.UserData)->work->sheet.applied = 1;
  sheet.Reason = PROPSHEETUI_REASON_DESTROY;
  ASSERT_EQ(DrvDevicePropertySheets(&sheet, 0), 1);
  EXPECT_EQ(sheet.Result, static_cast<ULONG_PTR>(CPSUI_OK));
  EXPECT_EQ(IniText(client, u"P1", u"BidiFlag", u"gone"), u"gone");
}

// A cancelled document sheet with the device's default trays due commits the
// settings as they stood at open on every Windows version; a sheet whose
// settings were committed while it was open stands as committed only from
// Windows 2000 on, as before it the trays' branch takes it.
TEST_F(DeviceQueryTest, ACancelledSheetWithTheTraysDueCommitsThemOnEveryWindowsVersion) {
  struct Case {
    const char* what;
    DWORD major;
    LONG committedWhileOpen;
    BYTE coverTrayOut;  // the caller's output device mode: 0xEE untouched
  } const cases[] = {
      {"Windows 2000", 5, 0, 3},
      {"Windows NT 4.0", 4, 0, 3},
      {"Windows 2000, committed while open", 5, 1, 0xEE},
      {"Windows NT 4.0, committed while open", 4, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kelp::sandbox::OsVersion os;
    os.major = c.major;
    os.minor = 0;
    kelp::sandbox::SetOsVersion(os);
    SysResetCachedOsFacts();
    {
      DriverContext* q = Context();
      ASSERT_EQ(BidiUpdateQuiet(q), 1);
    }
    const DWORD notApplied = 0;
    ASSERT_TRUE(BidiWriteExFlag(printer_, notApplied));
    std::u16string name = u"P1";
    std::vector<BYTE> out(1236, 0xEE);
    DOCUMENTPROPERTYHEADER doc{};
    doc.cbSize = sizeof doc;
    doc.hPrinter = printer_;
    doc.pszPrinterName = name.data();
    doc.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
    doc.cbOut = static_cast<DWORD>(out.size());
    doc.fMode = DM_PROMPT | DM_COPY;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.hComPropSheet = reinterpret_cast<HANDLE>(1);
    info.pfnComPropSheet = TakePages;
    info.lParamInit = reinterpret_cast<LPARAM>(&doc);
    info.Reason = PROPSHEETUI_REASON_INIT;
    ASSERT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
    auto* ctx = reinterpret_cast<DriverContext*>(info.UserData);
    ASSERT_NE(ctx, nullptr);
    const WORD offset = static_cast<WORD>(OptFindKey(ctx, opt::kdmCoverInputTray)->offset);
    OptSetRaw(ctx, opt::kdmCoverInputTray, 5);
    ctx->work->commit.applied = c.committedWhileOpen;
    g_told.clear();
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    ASSERT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_OK));
    EXPECT_EQ(out[offset], c.coverTrayOut);
    EXPECT_EQ(Data(printer_, u"BidiExFlag"), 1u) << "the trays are marked applied";
  }
  kelp::sandbox::ResetFacts();
  SysResetCachedOsFacts();
}

}  // namespace
}  // namespace kelptest
