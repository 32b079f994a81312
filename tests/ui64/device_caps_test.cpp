// Device capabilities of the sample model through DeviceCapabilitiesW as an
// application asks them: every index with its answer (the -1 ones too), the
// lists counted the same with and without a buffer, the values that the
// rules or the printer's data and default device mode decide.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_layout.h"
#include "common/lookup/sheet_tables.h"
#include "common/modules/module_handlers.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_eval.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/sample_driver.h"
#include "tests/ui64/ui_fixture.h"
#include "ui64/caps/device_caps.h"

namespace kelptest {
namespace {

class DeviceCapsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Add(u"P1");
  }
  int Caps(WORD index, void* out = nullptr, const DEVMODEW* dm = nullptr, const char16_t* printer = u"P1") {
    return DeviceCapabilitiesW(printer, nullptr, index, static_cast<LPWSTR>(out), dm);
  }
  // A list answer: the count without a buffer, then the entries.
  template <typename T>
  std::vector<T> List(WORD index, size_t perEntry = 1, const char16_t* printer = u"P1") {
    const int n = Caps(index, nullptr, nullptr, printer);
    if (n <= 0) return {};
    std::vector<T> out(static_cast<size_t>(n) * perEntry);
    EXPECT_EQ(Caps(index, out.data(), nullptr, printer), n) << index;
    return out;
  }
  void SetData(const std::u16string& printer, const std::u16string& name, const void* data, DWORD size,
               DWORD type = REG_BINARY) {
    HANDLE h = OpenUse(printer, PRINTER_ALL_ACCESS);
    std::u16string n = name;
    EXPECT_EQ(SetPrinterDataW(h, n.data(), type, static_cast<LPBYTE>(const_cast<void*>(data)), size), 0u);
    ClosePrinter(h);
  }
  // Replaces the printer's default device mode.
  void SetDefault(const std::u16string& printer, const Devmode& d) {
    HANDLE h = OpenUse(printer, PRINTER_ALL_ACCESS);
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
    auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    Devmode copy = d;
    i2->pDevMode = Dm(copy);
    ASSERT_TRUE(SetPrinterW(h, 2, info.data(), 0));
    ClosePrinter(h);
  }
};

// Every index of the public contract against the sample printer.
TEST_F(DeviceCapsTest, EveryIndexOnTheSampleModel) {
  const std::map<WORD, int> single = {
      {0, -1},
      {DC_MINEXTENT, (1480 << 16) | 900},
      {DC_MAXEXTENT, (6000 << 16) | 3050},
      {DC_DUPLEX, 1},  // the install wrote the printer's "Duplex" value
      {DC_SIZE, 220},
      {DC_EXTRA, 1016},
      {DC_VERSION, 0x401},
      {DC_DRIVER, 0x400},
      {DC_FILEDEPENDENCIES, 0},
      {DC_TRUETYPE, DCTT_BITMAP},
      {DC_ORIENTATION, 90},
      {DC_COPIES, 999},
      {DC_BINADJUST, -1},
      {DC_EMF_COMPLIANT, -1},
      {DC_DATATYPE_PRODUCED, -1},
      {DC_COLLATE, 1},  // the family's standard hard disk: sorting can be chosen
      {DC_MANUFACTURER, -1},
      {DC_MODEL, -1},
      {DC_PERSONALITY, 1},
      {DC_PRINTRATE, 0},
      {DC_PRINTRATEUNIT, PRINTRATEUNIT_PPM},
      {DC_PRINTERMEM, -1},
      {DC_MEDIAREADY, 1},  // the trays the install found present hold one paper
      {DC_STAPLE, 0},      // no finisher: the staple option is hidden
      {DC_PRINTRATEPPM, 0},
      {DC_COLORDEVICE, 1},
      {DC_NUP, 5},
      {DC_MEDIATYPENAMES, -1},
      {DC_MEDIATYPES, -1},
      {36, -1},
      {0xFFFF, -1},
  };
  for (const auto& [index, answer] : single) EXPECT_EQ(Caps(index), answer) << index;

  // The sample's papers, the custom size and the ten stored custom sizes.
  const std::vector<WORD> papers = {8,  9,  11, 70,  12,  13,  1,   5,   3,   6,   7,   14,  93,  43, 20,
                                    37, 27, 28, 256, 384, 385, 386, 387, 388, 389, 390, 391, 392, 393};
  EXPECT_EQ(List<WORD>(DC_PAPERS), papers);
  const auto sizes = List<LONG>(DC_PAPERSIZE, 2);
  ASSERT_EQ(sizes.size(), 2 * papers.size());
  EXPECT_EQ(sizes[0], 2970);  // A3
  EXPECT_EQ(sizes[1], 4200);
  EXPECT_EQ(sizes[2], 2100);  // A4
  EXPECT_EQ(sizes[3], 2970);
  // The custom size: the free-size slot (9,921 x 14,031 dots at 1,200 dpi)
  // in tenths of a millimetre, the smallest that reaches it.
  EXPECT_EQ(sizes[36], 2100);
  EXPECT_EQ(sizes[37], 2970);
  // The first stored size: its entry's size (a list the model INI does not
  // hold is the factory's, A4 without a driver INI that names sizes).
  EXPECT_EQ(sizes[38], 2100);
  EXPECT_EQ(sizes[39], 2970);
  EXPECT_EQ(List<WCHAR>(DC_PAPERNAMES, 64).size(), 64 * papers.size());  // names: the resource library's
  // Trays 3, 4 and the large-capacity tray need units the printer lacks.
  EXPECT_EQ(List<WORD>(DC_BINS), (std::vector<WORD>{7, 1, 3, 4}));
  EXPECT_EQ(List<WCHAR>(DC_BINNAMES, 24).size(), 4u * 24);
  EXPECT_EQ(List<LONG>(DC_ENUMRESOLUTIONS, 2), (std::vector<LONG>{600, 600, 1200, 1200}));
  EXPECT_EQ(List<DWORD>(DC_NUP), (std::vector<DWORD>{1, 2, 4, 9, 16}));
  WORD extent[2] = {};
  EXPECT_EQ(Caps(DC_MINEXTENT, extent), (1480 << 16) | 900);
  EXPECT_EQ(extent[0], 900);
  EXPECT_EQ(extent[1], 1480);
  WCHAR personality[32];
  std::memset(personality, 0xFF, sizeof personality);
  EXPECT_EQ(Caps(DC_PERSONALITY, personality), 1);
  EXPECT_EQ(std::u16string(personality), u"KELP");
  EXPECT_EQ(personality[31], 0);
  EXPECT_GT(Caps(DC_FIELDS), 0);
  InstallHardDisk(u"P1");
  EXPECT_EQ(Caps(DC_COLLATE), 1);
}

TEST_F(DeviceCapsTest, ResolutionLookups) {
  EXPECT_EQ(CapsResolutionByDpi(600, 600), 3);
  EXPECT_EQ(CapsResolutionByDpi(600, 0), 0);
  EXPECT_EQ(CapsResolutionByDpi(150, 300), 0);
  EXPECT_EQ(CapsResolutionByXDpiAfter(600, 3), 17);
  EXPECT_EQ(CapsResolutionByXDpiAfter(600, 99), 0);
}

// A module that answers events 30 and 33 brings the disabled bins and
// resolutions back.
int AnswerAll(DriverContext*, DWORD event, void*, void*) { return event == 30 || event == 33 ? 1 : 0; }
UcfModule g_module{0, nullptr, nullptr, nullptr, AnswerAll};
const UcfModule* OneModule(int* count) {
  *count = 1;
  return &g_module;
}

TEST_F(DeviceCapsTest, ModulesKeepDisabledBins) {
  CtxSeams().modules.table = OneModule;
  EXPECT_EQ(List<WORD>(DC_BINS).size(), 7u);
  EXPECT_EQ(Caps(DC_BINNAMES), 7);
}

// The install wrote the printer's "Duplex" value; without one the answer is
// unknown (-1).
TEST_F(DeviceCapsTest, DuplexFromPrinterData) {
  EXPECT_EQ(Caps(DC_DUPLEX), 1);
  {
    HANDLE h = OpenUse(u"P1", PRINTER_ALL_ACCESS);
    std::u16string value = u"Duplex";
    EXPECT_EQ(DeletePrinterDataW(h, value.data()), static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  EXPECT_EQ(Caps(DC_DUPLEX), -1);
  const DWORD off = 0, on = 1;
  SetData(u"P1", u"Duplex", &on, 4, REG_DWORD);
  EXPECT_EQ(Caps(DC_DUPLEX), 1);
  SetData(u"P1", u"Duplex", &off, 4, REG_DWORD);
  EXPECT_EQ(Caps(DC_DUPLEX), 0);
  const BYTE lockDuplex = 0x20;  // the packed lock byte
  SetData(u"P1", u"kdmLock000InfoBit", &lockDuplex, 1);
  EXPECT_EQ(Caps(DC_DUPLEX), 1);
}

// The N-up counts under the N-up lock come from the printer's default device
// mode; the count is the same with and without a buffer, and the one-up
// count stands alone when the locked kind cannot be known.
TEST_F(DeviceCapsTest, NupUnderItsLock) {
  const Devmode base = Document(u"P1");
  struct Case {
    const char* what;
    BYTE lock;
    int kind;  // kdmNUPPOSTKind of the default device mode; -1: a foreign one
    std::vector<DWORD> values;
  } cases[] = {{"no lock", 0, 2, {1, 2, 4, 9, 16}},
               {"lock freed", 0x18, 2, {1, 2, 4, 9, 16}},
               {"locked to 4-up", 0x08, 2, {1, 4}},
               {"locked to 1-up", 0x08, 0, {1}},
               {"locked, foreign default", 0x08, -1, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devmode d = base;
    if (c.kind >= 0)
      d[dm::kOffNupPostKind] = static_cast<BYTE>(c.kind);
    else
      dm::Put32(d.data(), dm::kOffPrivateSignature, 0x1234);
    SetDefault(u"P1", d);
    SetData(u"P1", u"kdmLock000InfoBit", &c.lock, 1);
    EXPECT_EQ(List<DWORD>(DC_NUP), c.values);
  }
}

// Colour: a monochrome machine, colour locked to monochrome, a foreign
// default device mode (no answer).
TEST_F(DeviceCapsTest, ColorDevice) {
  const Devmode base = Document(u"P1");
  struct Case {
    const char* what;
    bool colorMachine;
    BYTE lock;
    short color;
    bool foreign;
    int answer;
  } cases[] = {{"colour", true, 0, 2, false, 1},
               {"monochrome machine", false, 0, 2, false, 0},
               {"colour locked to monochrome", true, 1, 1, false, 0},
               {"colour lock set, colour chosen", true, 1, 2, false, 1},
               {"foreign default", true, 0, 2, true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Devmode d = base;
    d[dm::kOffMachineType] = static_cast<BYTE>((d[dm::kOffMachineType] & ~1) | (c.colorMachine ? 1 : 0));
    std::memcpy(d.data() + dm::kOffColor, &c.color, 2);
    if (c.foreign) dm::Put32(d.data(), dm::kOffPrivateSignature, 0x1234);
    SetDefault(u"P1", d);
    SetData(u"P1", u"kdmLock001InfoBit", &c.lock, 1);
    EXPECT_EQ(Caps(DC_COLORDEVICE), c.answer);
  }
}

// Pages per minute from the driver INI's section of the driver name.
TEST_F(DeviceCapsTest, PagesPerMinute) {
  HANDLE h = OpenUse(u"P1");
  WCHAR ini[kPathChars] = {};
  SysGetDriverIniPath(h, ini, nullptr);
  ClosePrinter(h);
  ASSERT_NE(ini[0], 0);
  PutFile(ini, "[KELP 4520]\r\nPPM=35\r\n");
  EXPECT_EQ(Caps(DC_PRINTRATE), 35);
  EXPECT_EQ(Caps(DC_PRINTRATEPPM), 35);
}

// A paper the rules disable is missing from the papers, their names and sizes
// alike; a model whose resolution is numeric, or given as resolution codes,
// lists its resolutions from those.
TEST_F(DeviceCapsTest, DescriptionVariants) {
  InstallVariantDriver(
      u"KELP Variant", u"KC52V311.KDS",
      {{"*% ----------------------------------------------------------------------\n*% Actions",
        "*Item 12=PaperValues: {\n  DMPAPER_A6 DuplexOff NULL NULL\n}\n\n"
        "*% ----------------------------------------------------------------------\n*% Actions"},
       {"KPD_dmPaperSize NULL NULL NULL MediaAlert", "KPD_dmPaperSize NULL NULL PaperValues MediaAlert"},
       {"*OpenUI *KPD_kdmDstResolutionW: PickOne\n*DefaultKPD_kdmDstResolutionW: KDMDSTRES_600\n"
        "*OptionCommand Resolution: { \"@PJL SET DSTRESOLUTIONW = \" \" <0D0A>\" }\n"
        "*KPD_kdmDstResolutionW KDMDSTRES_600: \"600\"\n"
        "*KPD_kdmDstResolutionW KDMDSTRES_1200: \"1200\"\n*CloseUI: *KPD_kdmDstResolutionW",
        "*OpenUI *KPD_kdmDstResolutionW: Numeric\n*NumericValue Resolution: 1 \"1 600 300 1200 1 0\"\n"
        "*CloseUI: *KPD_kdmDstResolutionW\n"
        "*OpenUI *KPD_kdmDstResolutionBoth: PickOne\n*DefaultKPD_kdmDstResolutionBoth: "
        "KDMDSTRESOLUTIONBOTH_3\n"
        "*KPD_kdmDstResolutionBoth KDMDSTRESOLUTIONBOTH_3: \"600\"\n"
        "*KPD_kdmDstResolutionBoth KDMDSTRESOLUTIONBOTH_17: \"600\"\n"
        "*KPD_kdmDstResolutionBoth KDMDSTRESOLUTIONBOTH_4: \"1200\"\n*CloseUI: *KPD_kdmDstResolutionBoth"},
       {"  KPD_kdmDstResolutionW NULL NULL ResolutionValues ResolutionAlert ResolutionFollows NULL NULL\n",
        ""}});
  Add(u"V1", u"KELP Variant");
  const auto papers = List<WORD>(DC_PAPERS, 1, u"V1");
  EXPECT_EQ(papers.size(), 28u);
  EXPECT_EQ(std::count(papers.begin(), papers.end(), 70), 0);  // A6
  EXPECT_EQ(Caps(DC_PAPERSIZE, nullptr, nullptr, u"V1"), 28);
  EXPECT_EQ(Caps(DC_PAPERNAMES, nullptr, nullptr, u"V1"), 28);
  EXPECT_EQ(List<LONG>(DC_ENUMRESOLUTIONS, 2, u"V1"), (std::vector<LONG>{600, 600, 1200, 1200}));
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// A resource library that names every string by its id, and one stored
// custom size.
void NameById(DriverContext*, UINT id, WCHAR* buffer, DWORD capacity, BOOL) {
  const std::string text = "S" + std::to_string(id);
  for (DWORD i = 0; i < capacity && i <= text.size(); ++i) buffer[i] = i < text.size() ? text[i] : 0;
}

// Names come from the user-interface resource library by the value's
// choice; the trays' papers once each, a stored custom size by its own name.
TEST_F(DeviceCapsTest, NamesAndMediaReady) {
  CtxSeams().sheets.loadString = NameById;
  {  // a custom size the user stored in the model INI
    HANDLE h = OpenUse(u"P1");
    WCHAR ini[kPathChars] = {};
    ASSERT_TRUE(SysBuildModelIniPath(ini, nullptr, 0, h));
    ClosePrinter(h);
    SysIniWriteString(u"FreeSize0us", u"wdmFreeSizeName", u"Own size", ini);
  }
  const auto names = List<WCHAR>(DC_PAPERNAMES, 64);
  ASSERT_EQ(names.size(), 29u * 64);
  EXPECT_EQ(std::u16string(&names[64]), u"S7009");          // A4, the second paper
  EXPECT_EQ(std::u16string(&names[19 * 64]), u"Own size");  // the first stored size, paper 384
  const auto bins = List<WCHAR>(DC_BINNAMES, 24);
  ASSERT_EQ(bins.size(), 4u * 24);
  EXPECT_EQ(bins[0], u'S');

  HANDLE h = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  DriverContext* c = Build(h);
  ASSERT_NE(c, nullptr);
  const struct {
    WORD tray;
    DWORD paper;
  } trays[] = {{0, 9}, {1, 9}, {2, 8}, {3, 384}};
  for (const auto& t : trays) {
    OptSetRaw(c, static_cast<WORD>(opt::kdmTrayField0 + t.tray), 1);
    OptSetRaw(c, static_cast<WORD>(opt::kdmTray1Paper + t.tray), t.paper);
  }
  ASSERT_TRUE(StoreSavePrinterSection(h, c));
  ClosePrinter(h);
  CtxCacheExpire(TRUE);
  // The four trays' three papers, then the paper of the tray the install
  // found present beside them.
  const auto media = List<WCHAR>(DC_MEDIAREADY, 64);
  ASSERT_EQ(media.size(), 4u * 64);
  EXPECT_EQ(media[0], u'S');
  EXPECT_EQ(media[64], u'S');
  EXPECT_EQ(std::u16string(&media[128]), u"Own size");
  EXPECT_EQ(media[192], u'S');
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// The job module of a table whose job module leaves event 30 unanswered.
int JobEventKeepingNothing(DriverContext* ctx, DWORD event, void* params, void* privateBlock) {
  if (event == kEventKeepDisabledResolutions) return 0;
  return UcfModuleTable(nullptr)[kUcfJob].event(ctx, event, params, privateBlock);
}
const UcfModule* TableWithoutEvent30(int* count) {
  static std::array<UcfModule, kUcfModuleCount> t = [] {
    std::array<UcfModule, kUcfModuleCount> copy{};
    std::memcpy(copy.data(), UcfModuleTable(nullptr), sizeof(UcfModule) * kUcfModuleCount);
    copy[kUcfJob].event = JobEventKeepingNothing;
    return copy;
  }();
  if (count) *count = kUcfModuleCount;
  return t.data();
}

// A resolution that the model's rules disable stays in the list: the job
// module answers event 30. Without that answer the list drops it.
TEST_F(DeviceCapsTest, ResolutionsTheRulesDisableStayListed) {
  ASSERT_TRUE(InstallVariantSampleDriver(u"KELP Rules", u"KC52RULE.KDS", ResolutionNeedsHardDiskEdits()));
  Add(u"R1", u"KELP Rules");
  // No hard disk: the rules disable 1,200 dpi.
  {
    HANDLE h = OpenUse(u"R1");
    DriverContext* c = Build(h);
    const DescOptionNode* node = DescFindOptionNode(opt::kdmDstResolutionW, c);
    OptionKey* key = OptFindKey(c, opt::kdmDstResolutionW);
    ASSERT_TRUE(node && key);
    EXPECT_NE(RuleIsValueDisabled(node, static_cast<WORD>(OptMapValueToChoice(c, key, 1200)), c), 0);
    EXPECT_EQ(RuleIsValueDisabled(node, static_cast<WORD>(OptMapValueToChoice(c, key, 600)), c), 0);
    ClosePrinter(h);
  }
  CtxCacheExpire(TRUE);
  EXPECT_EQ(List<LONG>(DC_ENUMRESOLUTIONS, 2, u"R1"), (std::vector<LONG>{600, 600, 1200, 1200}));
  CtxSeams().modules.table = TableWithoutEvent30;
  CtxCacheExpire(TRUE);
  EXPECT_EQ(List<LONG>(DC_ENUMRESOLUTIONS, 2, u"R1"), (std::vector<LONG>{600, 600}));
  CtxSeams().modules.table = UcfModuleTable;
  CtxCacheExpire(TRUE);
}

}  // namespace
}  // namespace kelptest
