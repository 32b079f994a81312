// Contexts built the whole way for printers of the sample model installed in
// the sandbox: the compiled description they share, the default settings built
// from the description or taken from the printer's default device mode, and the
// environment bytes that describe the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/conditions/condition_keys.h"
#include "common/context/driver_context.h"
#include "common/derived/paper_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/description/description_cache.h"
#include "common/description/rule_compiler.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/environment_bytes.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/sample_driver.h"

namespace {

class SamplePrinterTest : public kelptest::SampleDriverTest {
 protected:
  void TearDown() override {
    for (HANDLE h : open_) ClosePrinter(h);
    SampleDriverTest::TearDown();
  }

  HANDLE Install(const std::u16string& name, const std::string& devmode = {},
                 const std::u16string& server = {}, const std::u16string& driver = {}) {
    kelp::sandbox::PrinterSetup p;
    p.name = name;
    p.server = server;
    p.driver = driver.empty() ? driver_ : driver;
    p.devmode = devmode;
    EXPECT_TRUE(kelp::sandbox::InstallPrinter(p));
    std::u16string full = server.empty() ? name : server + u"\\" + name;
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(full.data()), &h, nullptr));
    if (h) open_.push_back(h);
    return h;
  }

  static DriverContext* Build(HANDLE printer, WORD flags = 0) {
    return CtxBuild(printer, printer, flags, kCtxKindUi, 0, nullptr);
  }
  static void Destroy(DriverContext* ctx) { CtxReleaseAs(ctx, kCtxReleaseDestroy); }

  static std::string DevmodeBytes(const DriverContext* ctx) {
    return std::string(reinterpret_cast<const char*>(ctx->settings), dm::kDevmodeSize);
  }
  static std::string Text(const BYTE* p, size_t max) {
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), max));
  }

  std::vector<HANDLE> open_;
};

TEST_F(SamplePrinterTest, TwoContextsShareOneCompiledDescription) {
  HANDLE a = Install(u"Office A");
  HANDLE b = Install(u"Office B");
  DriverContext* first = Build(a);
  DriverContext* second = Build(b);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->work->missingSteps & (kCtxMissingDescription | kCtxMissingDefaults), 0u);
  ASSERT_NE(first->description, nullptr);
  EXPECT_EQ(first->description, second->description) << "one image per data file and process";
  const std::u16string dataFile = kelp::sandbox::DriverDirectory() + u"\\" + kelptest::kSampleDataFile;
  EXPECT_EQ(DescCacheFind(reinterpret_cast<LPCWSTR>(dataFile.c_str())), first->description);
  // The cache file beside the data file holds the block for other processes.
  EXPECT_TRUE(Exists(kelp::sandbox::DriverDirectory() + u"\\KC52M311.BCS"));
  Destroy(first);
  Destroy(second);

  // A context built after the first ones are gone still gets the same block:
  // contexts never free the description.
  DriverContext* third = Build(a);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->description, DescCacheFind(reinterpret_cast<LPCWSTR>(dataFile.c_str())));
  Destroy(third);
}

TEST_F(SamplePrinterTest, NoContextWithoutADescription) {
  kelp::sandbox::DriverSetup bare;
  bare.name = u"KELP no model";
  ASSERT_TRUE(kelp::sandbox::InstallDriver(bare));
  HANDLE none = Install(u"No model", {}, {}, bare.name);
  EXPECT_EQ(Build(none), nullptr);

  // A data file that is not there gives none either.
  kelp::sandbox::DriverSetup missing;
  missing.name = u"KELP missing model";
  missing.data_file = u"MISSING.KDS";
  ASSERT_TRUE(kelp::sandbox::InstallDriver(missing));
  EXPECT_EQ(Build(Install(u"Missing model", {}, {}, missing.name)), nullptr);

  // Settings modes 4-255 need no description.
  DriverContext* tables = Build(none, 4);
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->description, nullptr);
  EXPECT_EQ(tables->settings, nullptr);
  Destroy(tables);
}

TEST_F(SamplePrinterTest, DefaultsComeFromTheDescription) {
  DriverContext* ctx = Build(Install(u"Office A"));
  ASSERT_NE(ctx, nullptr);
  const BYTE* d = ctx->settings;
  // The private part identifies this driver and points at the context's sections.
  EXPECT_EQ(dm::Get16(d, dm::kOffSize), dm::kPublicSize);
  EXPECT_EQ(dm::Get16(d, dm::kOffDriverExtra), dm::kPrivateSize);
  EXPECT_EQ(DmIsPrivateValidIn(d, dm::kDevmodeSize), 1);
  EXPECT_EQ(Text(d + dm::kOffKcomMark, 8), "KCOMMON");
  EXPECT_FALSE(Text(d + dm::kOffIniFileName, 16).empty());

  // Options described by the sample take its defaults.
  struct Case {
    WORD id;
    UINT64 raw;
  };
  const Case cases[] = {
      {opt::dmPaperSize, 9},    // DMPAPER_A4
      {opt::dmOrientation, 1},  // DMORIENT_PORTRAIT
      {opt::dmCopies, 1},       // the NumericValue default
      {opt::kdmFuncSelectDuplex, 0},
      // The colour planes: all four printed.
      {opt::kdmPlaneUseCMYKCyan, 1},
      {opt::kdmPlaneUseCMYKMagenta, 1},
      {opt::kdmPlaneUseCMYKYellow, 1},
      {opt::kdmPlaneUseCMYKBlack, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(OptGetRaw(ctx, c.id), c.raw) << "option " << c.id;

  // Every option the description gives a default holds it, in the choice domain.
  int compared = 0;
  for (UINT i = 0; i < ctx->keys->count; ++i) {
    const WORD id = static_cast<WORD>(ctx->keys->keys[i].id);
    const DescOptionNode* node = DescFindOptionNode(id, ctx);
    if (!node || id == opt::kdmPresetNo) continue;
    const WORD kind = DescGetOptionType(id, ctx);
    if (kind == kDescPickMany || kind == kDescString) continue;
    ++compared;
    EXPECT_EQ(static_cast<LONG>(OptGet(ctx, id)), DescGetDefaultValue(id, ctx)) << "option " << id;
  }
  EXPECT_GT(compared, 20);

  WCHAR version[16] = {};
  OptGetString(ctx, OptFindKey(ctx, opt::wdmDriverVersion), version, 16);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(version)), u"7.62");
  Destroy(ctx);
}

TEST_F(SamplePrinterTest, EnvironmentBytesDescribeTheMachine) {
  // The job-binding companion tool is registered, the preview tool is not.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\ORLIX\\ToolBlend\\JobWeaver"), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, TEXT("INSTALL_COUNT"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            ERROR_SUCCESS);
  RegCloseKey(key);

  struct Case {
    const char* what;
    std::u16string server;
    bool administrator;
    BYTE serverClient, admin;
  };
  const Case cases[] = {
      {"local printer, administrator", u"", true, 0, 1},
      {"connection, plain user", u"\\\\PRINTSRV", false, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kelp::sandbox::SetUser(u"KelpUser", c.administrator);
    DriverContext* ctx = Build(Install(u"Printer " + std::u16string(1, u'A' + n++), {}, c.server));
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::CallSrc), 1);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::OSKind), 2);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::BatchInst), 1);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::ServerClientMode), c.serverClient);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::Admin), c.admin);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::JWInstalled), 1);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::VNInstalled), 0);
    Destroy(ctx);
  }
}

// The printer's default device mode is taken whole when it is this driver's
// own (any settings mode). One that is not (another model, another private
// size, cut short) gives only the public fields it names (its copies), over
// the driver's own defaults (the machine's language, not its private part's).
TEST_F(SamplePrinterTest, ThePrintersDefaultDevmodeIsTakenWhenItIsThisDriversOwn) {
  DriverContext* source = Build(Install(u"Source"));
  ASSERT_NE(source, nullptr);
  OptSetRaw(source, opt::dmCopies, 7);
  OptSetRaw(source, opt::kdmLanguageID, 4);
  const std::string own = DevmodeBytes(source);
  Destroy(source);

  auto with = [&](DWORD offset, BYTE value) {
    std::string d = own;
    d[offset] = static_cast<char>(value);
    return d;
  };
  struct Case {
    const char* what;
    std::string devmode;
    WORD mode;
    UINT64 copies;
    UINT64 language;
  };
  const Case cases[] = {
      {"this driver's current device mode", own, 0, 7, 4},
      {"taken in settings mode 3 as well", own, 3, 7, 4},
      {"another model", with(dm::kOffMachineId, static_cast<BYTE>(own[dm::kOffMachineId] + 1)), 0, 7, 1},
      {"another private size", with(dm::kOffDriverExtra, 0), 0, 7, 1},
      {"cut short", own.substr(0, 600), 0, 7, 1},
      {"none", std::string(), 0, 1, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverContext* ctx = Build(Install(u"Printer " + std::u16string(1, u'A' + n++), c.devmode), c.mode);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(OptGetRaw(ctx, opt::dmCopies), c.copies);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmLanguageID), c.language);
    // Whatever was taken, the sections are the context's own.
    EXPECT_EQ(DmIsPrivateValidIn(ctx->settings, dm::kDevmodeSize), 1);
    Destroy(ctx);
  }
}

// The options the description does not decide take the driver's own values
// from the validation pass that ends the defaults.
TEST_F(SamplePrinterTest, DefaultsTakeTheDriversOwnValuesWhereTheDescriptionIsSilent) {
  DriverContext* ctx = Build(Install(u"Office A"));
  ASSERT_NE(ctx, nullptr);
  struct Case {
    WORD id;
    UINT64 raw;
  } const cases[] = {
      {opt::kdmMachineID, 149},
      {opt::kdmKELPVer, 16},
      {opt::kdmSkipCount, 2},
      {opt::kdmPrintSpeed, 3},
      {opt::kdmPaperFitType, 1027},
      {opt::kdmActionStoredPrn, 1},  // a bit: on
      {opt::kdmSmoothing, 1},
      {opt::kdmChapterMediaType, 1},
      {opt::kdmGammaK, 5},
      {opt::kdmSeparationSheetCycle, 1},
      {opt::kdmCopyProtectDensity, 3},
      {opt::kdmTonerSaveDensityType, 1},
      {opt::kdmSpoolType, 1},
      {opt::kdmFuncSelectPoster, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OptGetRaw(ctx, c.id), c.raw) << "option " << c.id;
  EXPECT_EQ(ctx->settings[dm::kOffMachineId], 149);
  Destroy(ctx);
}

// A device mode of this driver whose option values are damaged: the merge
// takes its private part and its validation pass repairs each value, by the
// description where it decides and by the driver's reset rows elsewhere.
TEST_F(SamplePrinterTest, MergeRepairsDamagedValuesOfAnIncomingDevmode) {
  HANDLE printer = Install(u"Office A");
  DriverContext* source = Build(printer);
  ASSERT_NE(source, nullptr);
  const struct Damage {
    WORD id;
    DWORD stored;
    DWORD repaired;
  } damage[] = {
      {opt::kdmScaleH, 450, 100},          // beyond the description's range: its default
      {opt::kdmPunchType, 4242, 3},        // no value of the option: its default (left two holes)
      {opt::kdmOutPaperSize, 9999, 1024},  // the same, in the stored domain
      {opt::kdmMarginOdd, 3000, 0},        // beyond the range
      {opt::kdmSkipCount, 9, 2},           // the driver's own values
      {opt::kdmFuncSelectPoster, 1, 0},
      {opt::kdmKELPVer, 3, 16},
      {opt::kdmSmoothing, 77, 1},  // not in its value set
      {opt::kdmGammaC, 12, 5},     // out of 1-9
      {opt::kdmGammaM, 7, 7},      // a valid gamma is kept at a merge
      {opt::kdmSeparationSheetCycle, 50, 50},
      {opt::kdmFuncSelectStaple, 1, 1},  // valid as it stands
  };
  for (const Damage& d : damage) OptSetRaw(source, d.id, d.stored);
  const std::string incoming = DevmodeBytes(source);
  Destroy(source);

  DriverContext* ctx = Build(printer);
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(DmMergeIncoming(ctx, reinterpret_cast<const DEVMODEW*>(incoming.data()), kDmMergeInput), 1);
  for (const Damage& d : damage) EXPECT_EQ(OptGetRaw(ctx, d.id), d.repaired) << "option " << d.id;
  EXPECT_EQ(DmIsPrivateValidIn(ctx->settings, dm::kDevmodeSize), 1);
  Destroy(ctx);
}

}  // namespace

// The rule evaluator of a real context answers the built-in conditions from
// its settings, and the conditions' option cache points into the context's
// own key table.
TEST_F(SamplePrinterTest, ConditionsAreComputedFromTheContextsSettings) {
  DriverContext* ctx = Build(Install(u"Office C"));
  ASSERT_NE(ctx, nullptr);
  const DWORD paper = static_cast<DWORD>(OptGetOutputPaperSize(ctx));
  // KPD_SameSizeTray1 == 1, as a rule program.
  const std::vector<uint16_t> program{kRuleOpOption,   821,     kRuleOpConstant, 1,
                                      kRuleOpOperator, kRuleEq, kRuleOpOperator, kRuleEnd};
  OptSetRaw(ctx, opt::kdmTray1Paper, paper + 1);
  EXPECT_EQ(RuleEvalProgram(program.data(), ctx), 0);
  OptSetRaw(ctx, opt::kdmTray1Paper, paper);
  EXPECT_EQ(RuleEvalProgram(program.data(), ctx), 1);
  OptionKey* slot = ctx->work->condKeys[kCkTray1Paper];
  ASSERT_NE(slot, nullptr);
  EXPECT_GE(slot, ctx->keys->keys);
  EXPECT_LT(slot, ctx->keys->keys + ctx->keys->count);
  Destroy(ctx);
}
