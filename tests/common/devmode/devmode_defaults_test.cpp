// The default settings block: from the printer's default device mode or from
// the description's defaults.
#include "common/devmode/devmode_defaults.h"
#include "devmode_fixture.h"

#include <cstring>
#include <memory>

namespace {

using namespace devmode_test;

constexpr int kMarker = 600;
constexpr BYTE kPrinterMarker = 0x5A;

class DevmodeDefaults : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    // Stand-in key table: device-mode keys, the preset key, font-table
    // keys, a printer-section key and two work keys (one before position 722).
    W().sections = {{36, 1},    {37, 1},    {115, 1}, {600, 1},  {10004, 2},
                    {10009, 2}, {10010, 2}, {700, 3}, {1159, 3}, {1250, 3}};
    W().defaults = {{36, 1}, {37, 121}, {600, 7}, {10004, 5}, {10009, 5}, {10010, 8}, {700, 4}, {1159, 6}};
  }
  static std::vector<BYTE> PrinterDefault(DWORD version) {
    auto d = OwnDevmode();
    d[kMarker] = kPrinterMarker;
    dm::Put32(d.data(), 357, version);
    dm::Put16(d.data(), 363, 0xFFFF);  // stored offsets are never trusted
    return d;
  }
  struct Built {
    SettingsBlockPtr block;
    BYTE* operator->() { return block.get(); }
    BYTE& operator[](int i) { return block.get()[i]; }
  };
  Built Build(UINT mode) {
    BYTE* const before = ctx_.settings;
    Built b{SettingsBlockPtr(DmBuildDefault(&ctx_, mode))};
    EXPECT_EQ(ctx_.settings, before) << "the context's own block is put back";
    return b;
  }
};

TEST_F(DevmodeDefaults, FromTheDescription) {
  auto b = Build(0);
  ASSERT_TRUE(b.block);
  EXPECT_EQ(W().choices[37], 2u) << "preset value 121 is preset 2";
  EXPECT_EQ(W().options[600], 7u);
  EXPECT_EQ(W().options[10010], 8u);
  EXPECT_EQ(W().options.count(10004) + W().options.count(10009), 0u) << "font-table keys keep 0";
  EXPECT_EQ(W().options[1159], 6u);
  EXPECT_EQ(W().strings[1250], u"7.62");
  EXPECT_EQ(W().strings[115], u"Arial");
  EXPECT_EQ(W().strings[525], u"Arial");
  EXPECT_EQ(W().options[169], 4u) << "the printer's help-file value wins over the driver's help file";
  EXPECT_EQ(W().options[170], 4u);
  EXPECT_TRUE(Ran("check public"));
  EXPECT_TRUE(Ran("sync paper 1"));
  EXPECT_EQ(dm::Get32(b.block.get(), 349), 0x76697270u);
  EXPECT_EQ(dm::Get32(b.block.get(), 357), 322u);
  EXPECT_EQ(dm::Get16(b.block.get(), 365), 6500u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[228]), "KC52M310.ini");
}

TEST_F(DevmodeDefaults, EnvironmentBytes) {
  W().options[10002] = 1;  // user codes in use
  W().remote = 1;
  W().companions = true;
  auto b = Build(0);
  // VN CallSrc OSKind Batch Log BiDir NoPerm UIMode BidiSup Server FIX Get JW Prop DLL TSE Admin BidiFunc
  const BYTE expected[18] = {1, 1, 2, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(b[1218 + i], expected[i]) << "environment byte " << 1218 + i;
}

TEST_F(DevmodeDefaults, PrinterDefaultByModeAndVersion) {
  struct Case {
    const char* what;
    UINT mode;
    DWORD version;
    bool differentModel;
    bool taken;
    bool descriptionDefaults;
    WORD publicSize = 220;
  } const cases[] = {
      {"mode 0, current version: taken", 0, 322, false, true, false},
      {"mode 0, older version of the model: taken unchanged", 0, 321, false, true, false},
      {"mode 1, current version: taken", 1, 322, false, true, false},
      {"mode 3, current version: description first, then the printer's", 3, 322, false, true, true},
      {"mode 3, older version: ignored", 3, 321, false, false, true},
      {"mode 0, another model: ignored", 0, 322, true, false, true},
      {"mode 0, a public part of 212 bytes: ignored", 0, 322, false, false, true, 212},
  };
  for (const Case& c : cases) {
    SetUp();
    W().printerDefault = PrinterDefault(c.version);
    if (c.differentModel) W().printerDefault[368] = 150;
    dm::Put16(W().printerDefault.data(), 68, c.publicSize);
    auto b = Build(c.mode);
    EXPECT_EQ(b[kMarker], c.taken ? kPrinterMarker : 0) << c.what;
    EXPECT_EQ(dm::Get16(b.block.get(), 363), 1236u) << c.what << ": section offsets rewritten";
    if (c.taken && !c.descriptionDefaults) {
      EXPECT_EQ(dm::Get32(b.block.get(), 357), c.version) << c.what;
    }
    EXPECT_EQ(W().choices.count(37), c.descriptionDefaults ? 1u : 0u) << c.what;
    EXPECT_EQ(W().options[1159], 6u) << c.what << ": the work section is always from the description";
    if (!c.descriptionDefaults) {
      EXPECT_EQ(W().options.count(700), 0u) << c.what << ": a work key before position 722 is not visited";
      EXPECT_EQ(Ran("sync paper 1"), c.mode == 1) << c.what;
    }
    TearDown();
  }
}

TEST_F(DevmodeDefaults, TakePrinterDefaultRefusesWhatDoesNotFit) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<BYTE>&);
  } const cases[] = {
      {"public size 212", [](std::vector<BYTE>& d) { dm::Put16(d.data(), 68, 212); }},
      {"private size 1,024", [](std::vector<BYTE>& d) { dm::Put16(d.data(), 70, 1024); }},
      {"driver version 0", [](std::vector<BYTE>& d) { dm::Put16(d.data(), 66, 0); }},
      {"older version", [](std::vector<BYTE>& d) { dm::Put32(d.data(), 357, 321); }},
      {"the spooler holds fewer bytes than it claims", [](std::vector<BYTE>& d) { d.resize(1000); }},
  };
  for (const Case& c : cases) {
    SetUp();
    W().printerDefault = PrinterDefault(322);
    c.damage(W().printerDefault);
    DmTakePrinterDefault(&ctx_);
    EXPECT_EQ(Dm()[kMarker], 0) << c.what;
    TearDown();
  }
  SetUp();
  W().printerDefault = PrinterDefault(322);
  DmTakePrinterDefault(&ctx_);
  EXPECT_EQ(Dm()[kMarker], kPrinterMarker);
  EXPECT_EQ(dm::Get16(Dm(), 363), 1236u);
}

TEST_F(DevmodeDefaults, NullContext) { EXPECT_EQ(DmBuildDefault(nullptr, 0), nullptr); }

}  // namespace
