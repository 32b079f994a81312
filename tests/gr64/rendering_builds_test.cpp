// The rendering library's own builds of the context and device-mode services:
// its contexts share the static dialog table, its merge leaves out what the
// user interface reads, its defaults keep a taken printer default whole, and
// its settings load never writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/description/rule_compiler.h"
#include "common/devmode/common_section.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/paper_extents.h"
#include "common/devmode/paper_sync.h"
#include "common/lists/presets.h"
#include "common/lists/quality_macro.h"
#include "common/modules/judge_hooks.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/table_root.h"
#include "gr64/context/rendering_builds.h"
#include "tests/support/sample_driver.h"

namespace kelptest {
namespace {

struct Counts {
  int commonSection = 0, companion = 0, userCodes = 0, jobItems = 0;
  int clientPending = 0, clientLoaded = 0, clientCleared = 0, mayWrite = 0;
};
Counts& Seen() {
  static Counts c;
  return c;
}

class RenderingBuildsTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    Seen() = Counts();
    GrInstallRenderingSeams();
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, nullptr));
    ctx_ = CtxCreate(printer_, printer_, kCtxKindRenderingRequest);
    ASSERT_NE(ctx_, nullptr);
  }
  void TearDown() override {
    if (ctx_) CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ClosePrinter(printer_);
    DmSeams() = DmDefaultSeams();
    ListLibraryValues() = ListLibraryForms{};
    RuleSeamsInUse() = RuleDefaultSeams();
    DmCommonSectionSeamsInUse() = DmDefaultCommonSectionSeams();
    StoreGetHooks() = StoreDefaultHooks();
    DescLibraryValues() = DescLibraryForms{};
    SampleDriverTest::TearDown();
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(RenderingBuildsTest, ContextsShareTheLibrarysDialogTable) {
  EXPECT_EQ(static_cast<const void*>(ctx_->dialogs), static_cast<const void*>(TblGetRoot()->dialogs));
  EXPECT_EQ(ctx_->work->kind, kCtxKindRendering);
  // Released to the cache and destroyed: the shared table is not freed.
  DriverContext* other = CtxCreate(printer_, printer_, kCtxKindRenderingRequest);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->dialogs, ctx_->dialogs);
  CtxReleaseAs(other, kCtxReleaseDestroy);
  EXPECT_NE(TblGetRoot()->dialogs, nullptr);
}

TEST_F(RenderingBuildsTest, TheMergeLeavesOutWhatTheUserInterfaceReads) {
  DevmodeSeams& s = DmSeams();
  // A common section that asks for a refresh from the device: the refresh
  // shows that the section was applied.
  DmCommonSectionSeamsInUse().refreshFromDevice = [](DriverContext*) {
    ++Seen().commonSection;
    return 1;
  };
  s.companionInstalled = [](DriverContext*, int) -> BOOL {
    ++Seen().companion;
    return TRUE;
  };
  s.userCodeSetFlags = [](DriverContext*) { ++Seen().userCodes; };
  s.jobCtlReadMasked = [](DriverContext*, DWORD) { ++Seen().jobItems; };
  std::vector<BYTE> incoming(ctx_->settings, ctx_->settings + dm::kDevmodeSize);
  DmSetEnv(incoming.data(), DmEnv::JWInstalled, 0);
  incoming[dm::kOffKcomMember] = kCommonRefreshFromDevice;
  incoming[dm::kOffKcomMember + 1] = 1;
  const DWORD flags = kDmMergeInput | kDmMergeStartDoc | kDmMergePrompt;

  struct Case {
    const char* what;
    bool rendering;
    int calls;
    BYTE installedMark;
  } cases[] = {{"rendering build", true, 0, 0}, {"every step", false, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen() = Counts();
    int result = c.rendering
                     ? DmMergeIncomingFrom(ctx_, incoming.data(), incoming.size(), flags)
                     : DmMergeBytesWith(ctx_, incoming.data(), incoming.size(), flags, DmMergeSteps{});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Seen().commonSection, c.calls);
    EXPECT_EQ(Seen().userCodes, c.calls);
    EXPECT_EQ(Seen().jobItems, c.calls);
    EXPECT_EQ(Seen().companion > 0, c.calls > 0);
    // The incoming device mode's installation mark stands in the rendering
    // build; every step reads it again.
    EXPECT_EQ(DmGetEnv(ctx_->settings, DmEnv::JWInstalled), c.installedMark);
  }
}

TEST_F(RenderingBuildsTest, ATakenPrinterDefaultKeepsItsWorkSection) {
  static std::vector<BYTE> printerDefault;
  printerDefault.assign(ctx_->settings, ctx_->settings + dm::kDevmodeSize);
  DmSeams().loadPrinterDefaultDevmode = [](DriverContext*, BYTE* out) -> BOOL {
    std::memcpy(out, printerDefault.data(), printerDefault.size());
    return TRUE;
  };
  auto versionOf = [this](BYTE* block) {
    BYTE* own = ctx_->settings;
    ctx_->settings = block;
    WCHAR text[64] = {};
    OptGetString(ctx_, OptFindKey(ctx_, opt::wdmDriverVersion), text, 64);
    ctx_->settings = own;
    GlobalFree(block);
    return std::u16string(text);
  };
  // The rendering build takes the device mode and leaves the work section
  // as it is; the common build resets it and sets the driver version.
  BYTE* rendering = DmBuildDefault(ctx_, 0);
  ASSERT_NE(rendering, nullptr);
  EXPECT_EQ(std::memcmp(rendering, printerDefault.data(), dm::kPublicSize), 0);
  EXPECT_EQ(versionOf(rendering), u"");
  BYTE* common = DmBuildDefaultWith(ctx_, 0, true);
  ASSERT_NE(common, nullptr);
  EXPECT_NE(versionOf(common), u"");
}

TEST_F(RenderingBuildsTest, LoadingTheSettingsNeverWritesThePrinter) {
  // A printer-section key the client's results change.
  OptionKey* key = nullptr;
  for (WORD i = 0; i < ctx_->keys->count && !key; ++i) {
    OptionKey& k = ctx_->keys->keys[i];
    if (TblKeySection(k.typeCode) == kSectionPrinter && k.storageKind == 1 && k.valueName &&
        TblValueType(k.typeCode) == kVtU8)
      key = &k;
  }
  ASSERT_NE(key, nullptr);
  static WORD id;
  id = static_cast<WORD>(key->id);
  StoreHooks& hooks = StoreGetHooks();
  hooks.clientResultsPending = [](DriverContext*) -> BOOL {
    ++Seen().clientPending;
    return TRUE;
  };
  hooks.loadClientResults = [](DriverContext* ctx) {
    ++Seen().clientLoaded;
    OptSetRaw(ctx, id, OptGetRaw(ctx, id) ^ 1);
  };
  hooks.mayWritePrinterData = [](DriverContext*) -> BOOL {
    ++Seen().mayWrite;
    return TRUE;
  };
  hooks.clearClientResults = [](DriverContext*) { ++Seen().clientCleared; };
  auto stored = [&] {
    BYTE value[64] = {};
    DWORD type = 0, got = 0;
    DWORD rc =
        GetPrinterDataW(printer_, const_cast<LPWSTR>(key->valueName), &type, value, sizeof value, &got);
    return std::to_string(rc) + ":" + std::string(reinterpret_cast<char*>(value), got);
  };
  const std::string before = stored();
  const UINT64 value = OptGetRaw(ctx_, id);
  EXPECT_EQ(StoreLoadSettings(ctx_), 1);
  EXPECT_EQ(Seen().clientLoaded, 1);
  EXPECT_NE(OptGetRaw(ctx_, id), value) << "the results are read into the settings";
  EXPECT_EQ(Seen().mayWrite, 0);
  EXPECT_EQ(Seen().clientCleared, 0) << "the results stay waiting";
  EXPECT_EQ(stored(), before);
  // A context of settings mode 1 does not look for them.
  ctx_->work->settingsMode = 1;
  Seen() = Counts();
  EXPECT_EQ(StoreLoadSettings(ctx_), 1);
  EXPECT_EQ(Seen().clientPending, 0);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// The rendering library's paper steps: a custom page size turns with the
// device mode's orientation, the output paper that follows the page takes
// the page's items, and a merge takes explicit extents with a custom code
// too, turned for landscape, while the free size keeps its upright extents.
TEST_F(RenderingBuildsTest, CustomSizesTurnWithTheOrientation) {
  DriverContext* c = ctx_;
  OptSetRaw(c, opt::kdmPaperFreeSizeLength, 13200);  // 11 x 8.5 in
  OptSetRaw(c, opt::kdmPaperFreeSizeWidth, 10200);
  OptSetRaw(c, opt::kdmDstResolutionW, 600);
  for (const SHORT orientation : {SHORT{1}, SHORT{2}}) {
    SCOPED_TRACE(orientation);
    OptSetRaw(c, opt::dmOrientation, static_cast<UINT64>(orientation));
    DmApplyPaperSize(256, opt::dmPaperSize, c, c->settings);
    const UINT64 width = OptGetRaw(c, opt::kdmSrcPaperWidthDot),
                 length = OptGetRaw(c, opt::kdmSrcPaperLengthDot);
    EXPECT_EQ(orientation == 2 ? width : length, 6600u);
    EXPECT_EQ(orientation == 2 ? length : width, 5100u);
    // The output paper that follows the page takes the page's items.
    DmApplyOutPaperSize(1024, opt::kdmOutPaperSize, c, c->settings);
    EXPECT_EQ(OptGetRaw(c, opt::kdmDstPaperWidthDot), width);
    EXPECT_EQ(OptGetRaw(c, opt::kdmDstPaperLengthDot), length);
  }
}

TEST_F(RenderingBuildsTest, AMergeTakesCustomExtentsTurnedForLandscape) {
  struct Case {
    const char* what;
    DWORD fields;
    SHORT code;
    SHORT wantCode;
  } cases[] = {
      {"extents without a paper code: the custom size", DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION, 9,
       256},
      {"extents with a stored custom code", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION,
       384, 384},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<BYTE> in(ctx_->settings, ctx_->settings + dm::kDevmodeSize);
    dm::Put32(in.data(), dm::kOffFields, k.fields);
    dm::Put16(in.data(), dm::kOffPaperSize, static_cast<WORD>(k.code));
    dm::Put16(in.data(), dm::kOffPaperLength, 2794);
    dm::Put16(in.data(), dm::kOffPaperWidth, 2159);
    dm::Put16(in.data(), dm::kOffOrientation, 2);
    ASSERT_EQ(DmMergeIncomingFrom(ctx_, in.data(), in.size(), kDmMergeInput | kDmMergeStartDoc), 1);
    EXPECT_EQ(static_cast<SHORT>(OptGetRaw(ctx_, opt::dmPaperSize)), k.wantCode);
    EXPECT_EQ(OptGetRaw(ctx_, opt::dmOrientation), 2u);
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmPaperFreeSizeLength), 13200u) << "the free size stays upright";
    EXPECT_EQ(OptGetRaw(ctx_, opt::kdmPaperFreeSizeWidth), 10200u);
  }
}

// The turning of a custom size's extent. The common build turns every page
// in landscape and never an output size; the rendering library's turns a
// landscape page only when its size comes from a custom-size entry (the free
// size the device mode chose, or the size kept for over-long paper), not the
// device mode's own width and length, and an output size when its own entry
// is landscape.
TEST_F(RenderingBuildsTest, CustomSizeExtentsTurnByTheirEntry) {
  OptSetRaw(ctx_, opt::kdmPaperFreeSizeWidth, 10200);  // 1/1200 inch: 215.9 x 279.4 mm
  OptSetRaw(ctx_, opt::kdmPaperFreeSizeLength, 13200);
  struct Case {
    const char* what;
    BOOL current;
    DWORD fields;
    WORD paperSize;
    UINT64 overLong, orientation;
    SHORT entryOrientation;
    bool commonTurns, renderingTurns;
  } const cases[] = {
      {"the free size the device mode chose, landscape", TRUE, DM_PAPERSIZE, 384, 0, 2, 0, true, true},
      {"the size kept for over-long paper, landscape", TRUE, 0, 256, 1, 2, 0, true, true},
      {"the device mode's own width and length, landscape", TRUE, 0, 256, 0, 2, 0, true, false},
      {"the device mode's own width and length, portrait", TRUE, 0, 256, 0, 1, 0, false, false},
      {"an output size whose entry is landscape", FALSE, 0, 256, 0, 1, 2, false, true},
      {"an output size whose entry is upright, on a landscape page", FALSE, 0, 256, 0, 2, 1, false, false},
  };
  for (const Case& c : cases) {
    for (const bool rendering : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (rendering ? ", rendering library" : ", common build"));
      DmSeams().customExtentTurnsByEntry = rendering;
      OptSetRaw(ctx_, opt::dmFields, c.fields);
      OptSetRaw(ctx_, opt::dmPaperSize, c.paperSize);
      OptSetRaw(ctx_, opt::kdmFuncSelectFreeShortOver, c.overLong);
      OptSetRaw(ctx_, opt::dmOrientation, c.orientation);
      OptSetRaw(ctx_, opt::dmPaperWidth, 2100);
      OptSetRaw(ctx_, opt::dmPaperLength, 2970);
      CustomPaperSlot& printFree = ctx_->work->customSizes[11];
      printFree.width = 10200;
      printFree.length = 13200;
      printFree.orientation = c.entryOrientation;
      DescExtent e{};
      ASSERT_EQ(DescGetCustomSizeExtent(ctx_, &e, c.current ? 256 : 448, c.current), 1);
      ASSERT_GT(e.width, 0);
      ASSERT_NE(e.width, e.height);
      EXPECT_EQ(e.width > e.height, rendering ? c.renderingTurns : c.commonTurns)
          << e.width << " x " << e.height;
    }
  }
}

// The rendering library's type word of a node is its low byte: the kind
// without its flags; the kind that decides a node's layout stays whole.
TEST_F(RenderingBuildsTest, TheTypeWordOfANodeIsItsLowByte) {
  EXPECT_EQ(DescGetOptionTypeWord(opt::wdmChapterPrint, ctx_), kDescPickOne) << "PickOne without its flags";
  EXPECT_EQ(DescGetOptionTypeWord(opt::dmPaperSize, ctx_), kDescPickOne) << "PickPage's low byte";
  EXPECT_EQ(DescGetOptionType(opt::dmPaperSize, ctx_), kDescPickPage);
  EXPECT_EQ(DescGetOptionTypeWord(0, ctx_), 0) << "no node";
  DescLibraryValues() = DescLibraryForms{};
  EXPECT_EQ(DescGetOptionTypeWord(opt::wdmChapterPrint, ctx_), kDescPickOne | kDescTypeUnknown);
  EXPECT_EQ(DescGetOptionTypeWord(opt::dmPaperSize, ctx_), kDescPickPage);
}

// Without a file dialog the colour-matching profile check holds for any path.
TEST_F(RenderingBuildsTest, TheProfileCheckHoldsForAnyPath) {
  const RuleInstr program[] = {{kRuleOpOption, 1294}, {kRuleOpOperator, kRuleEnd}};
  EXPECT_EQ(RuleEvalProgram(program, ctx_), 1);
  EXPECT_EQ(UcfJudgeHook(ctx_, 1294), 0) << "no profile file";
}

// The user print macro loads its quality entry; the rendering library reads
// no quality name after it, the common build does.
TEST_F(RenderingBuildsTest, TheUserMacroLoadsNoQualityName) {
  OptSetRaw(ctx_, opt::kdmUseUserMacro, 1);
  OptSetRaw(ctx_, opt::kdmUserPrintMacro, 32);
  ctx_->work->mergeFlags |= kDmMergeNameQuality;
  OptionKey* name = OptFindKey(ctx_, opt::wdmUserSetName);
  ASSERT_NE(name, nullptr);
  for (const bool rendering : {true, false}) {
    SCOPED_TRACE(rendering);
    ListLibraryValues().userMacroWithoutName = rendering;
    OptSetString(ctx_, name, TEXT("Mine"));
    ListApplyQualityMacro(ctx_);
    WCHAR text[32] = {};
    OptGetString(ctx_, name, text, 32);
    EXPECT_EQ(text[0] == 'M', rendering) << "the entry has no name";
  }
}

}  // namespace
}  // namespace kelptest
