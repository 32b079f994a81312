// The settings engine on contexts of the sample printer: the constraint
// resolver's pass, the public fields and the options kept in step both ways,
// the common section's requests and capability block.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/context/driver_context.h"
#include "common/devmode/common_section.h"
#include "common/devmode/constraint_resolver.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/paper_sync.h"
#include "common/devmode/public_fields.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_transacts.h"
#include "common/storage/sheet_commit.h"
#include "common/valuemap/option_choices.h"
#include "platform/sandbox.h"
#include "tests/support/option_context.h"
#include "tests/support/settings_engine_fixture.h"

namespace {

using namespace dm;

using SettingsEngineTest = kelptest::SettingsEngineTest;

// --- The resolver ----------------------------------------------------------------

TEST_F(SettingsEngineTest, ResolverFallsBackBeyondTheDotLimitInOnePass) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  // A3 zoomed to 200 per cent at 1200 dpi: 39,686 dots long, beyond the
  // 30,708 of the load-share modes above 2.
  for (auto [id, v] : std::initializer_list<std::pair<WORD, DWORD>>{{opt::dmPaperSize, 8},
                                                                    {opt::kdmOutPaperSize, 1024},
                                                                    {opt::dmPrintQuality, 1200},
                                                                    {opt::kdmDstResolutionW, 1200},
                                                                    {opt::kdmDstResolutionH, 1200},
                                                                    {opt::kdmLoadShare, 16},
                                                                    {opt::kdmFuncSelectScale, 1},
                                                                    {opt::kdmScaleType, 1},
                                                                    {opt::kdmScaleH, 200}})
    OptSetRaw(ctx, id, v);
  Put32(ctx->settings, kOffFields, Fields(ctx) & ~kFieldPrintQuality);
  // A twin context runs the same steps by hand, with the transacts once.
  DriverContext* twin = Open();
  ASSERT_TRUE(twin);
  std::memcpy(twin->settings, ctx->settings, kSettingsBlockSize);

  EXPECT_EQ(RuleResolveConstraints(ctx), 0);
  EXPECT_EQ(Raw(ctx, opt::dmPrintQuality), 600u);
  EXPECT_EQ(Raw(ctx, opt::dmYResolution), 600u);
  EXPECT_EQ(Raw(ctx, opt::kdmDstResolutionW), 600u);
  EXPECT_EQ(Raw(ctx, opt::kdmDstResolutionH), 600u);
  EXPECT_NE(Fields(ctx) & kFieldPrintQuality, 0u);
  // The paper items at the new resolution: A3 at 600 dpi.
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperLengthDot), 9921u);
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperWidthDot), 7016u);
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperPrnLengthDot), 9921u - 2 * 99);
  EXPECT_EQ(Raw(ctx, opt::kdmDstPaperLengthDot), 9921u);
  EXPECT_EQ(Raw(ctx, opt::kdmDstPaperLengthMM), 4200u);

  OptSetRaw(twin, opt::dmPrintQuality, 600);
  OptSetRaw(twin, opt::dmFields, Raw(twin, opt::dmFields) | kFieldPrintQuality);
  DmSyncResolutionFromQuality(twin->settings, twin);
  DmApplyPaperSize(8, opt::dmPaperSize, twin, twin->settings);
  DmApplyOutPaperSize(1024, opt::kdmOutPaperSize, twin, twin->settings);
  RuleRunAllOptionTransacts(twin);
  EXPECT_EQ(std::memcmp(ctx->settings, twin->settings, kDevmodeSize), 0)
      << "one pass of every first transact";

  // A page that fits keeps its resolution.
  OptSetRaw(ctx, opt::kdmFuncSelectScale, 0);
  OptSetRaw(ctx, opt::dmPrintQuality, 1200);
  RuleResolveConstraints(ctx);
  EXPECT_EQ(Raw(ctx, opt::dmPrintQuality), 1200u);
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperLengthDot), 19843u);
}

// --- Public fields and options, both ways -------------------------------------------

// The duplex mapping itself, on a context without a description (whose
// validation pass then keeps every value): dmDuplex into the duplex options
// and back.
TEST(OptionSync, DuplexRoundTrips) {
  kelptest::OptionContext oc;
  DriverContext* ctx = oc.get();
  struct Case {
    SHORT duplex, orientation;
    DWORD onBefore, typeBefore;
    DWORD on, type;
  };
  const Case cases[] = {
      {2, 1, 0, 0, 1, 3},                          // portrait, off: the short edge
      {3, 1, 0, 0, 1, 1},                          // portrait, the long edge
      {2, 2, 0, 0, 1, 1},                          // landscape: dmDuplex 2 binds the long edge
      {2, 2, 1, 18, 1, 17},                        // 18 binds no long edge: list 9, so 17
      {3, 1, 1, 21, 1, 20},                        // 21: list 10, so 20
      {2, 1, 1, 17, 1, 19},                        // 17 in portrait on the short edge: list 11, so 19
      {2, 1, 1, 20, 1, 22},                        // list 12, so 22
      {2, 1, 1, 1, 1, 3},   {3, 2, 1, 19, 1, 19},  // already a short-edge type in landscape
      {1, 1, 1, 3, 0, 3},                          // simplex turns the function off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.duplex << "/" << c.orientation << "/" << c.typeBefore);
    OptSetRaw(ctx, opt::kdmFuncSelectDuplex, c.onBefore);
    OptSetRaw(ctx, opt::kdmDuplexType, c.typeBefore);
    OptSetRaw(ctx, opt::dmOrientation, static_cast<WORD>(c.orientation));
    OptSetRaw(ctx, opt::dmDuplex, static_cast<WORD>(c.duplex));
    OptSetRaw(ctx, opt::dmFields, kFieldDuplex | kFieldOrientation);
    const std::vector<BYTE> in(ctx->settings, ctx->settings + kDevmodeSize);
    DmApplyPublicToOptions(ctx->settings, in.data(), ctx);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectDuplex), c.on);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmDuplexType), c.type);
    // And back: the public field from the options.
    OptSetRaw(ctx, opt::dmDuplex, 0);
    DmSetDuplexFromOptions(ctx->settings, ctx);
    EXPECT_EQ(static_cast<SHORT>(OptGetRaw(ctx, opt::dmDuplex)), c.duplex);
  }
  // With the custom function kept apart, simplex leaves the function alone.
  OptSetRaw(ctx, opt::wdmCustomFunc0, 1);
  OptSetRaw(ctx, opt::kdmFuncSelectDuplex, 1);
  OptSetRaw(ctx, opt::dmDuplex, 1);
  const std::vector<BYTE> in(ctx->settings, ctx->settings + kDevmodeSize);
  DmApplyPublicToOptions(ctx->settings, in.data(), ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectDuplex), 1u);
  DmSetDuplexFromOptions(ctx->settings, ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::dmDuplex), 1u) << "dmDuplex left as it is";
}

TEST_F(SettingsEngineTest, PaperOrientationResolutionCopiesAndCollateRoundTrips) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  OptSetRaw(ctx, opt::kdmPrinterMemory, 256);  // sorting selectable

  // Paper: A3 in, the paper items out, the extent back in the public fields.
  Merge(ctx, Incoming(ctx, kFieldPaperSize, [](BYTE* d) { Put16(d, kOffPaperSize, 8); }));
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperLengthDot), 9921u);
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperWidthDot), 7016u);
  DmSyncPublicFromOptions(ctx->settings, ctx, 2);
  EXPECT_EQ(Field(ctx, kOffPaperSize), 8);
  EXPECT_EQ(Field(ctx, kOffPaperLength), 4200);
  EXPECT_EQ(Field(ctx, kOffPaperWidth), 2970);
  EXPECT_NE(Fields(ctx) & kFieldPaperSize, 0u);
  EXPECT_EQ(Fields(ctx) & (kFieldPaperLength | kFieldPaperWidth), 0u);

  // Orientation: landscape turns the items and the extent; portrait turns them back.
  Merge(ctx, Incoming(ctx, kFieldOrientation, [](BYTE* d) { Put16(d, kOffOrientation, 2); }));
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperLengthDot), 7016u);
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperWidthDot), 9921u);
  DmSyncPublicFromOptions(ctx->settings, ctx, 2);
  EXPECT_EQ(Field(ctx, kOffOrientation), 2);
  Merge(ctx, Incoming(ctx, kFieldOrientation, [](BYTE* d) { Put16(d, kOffOrientation, 1); }));
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperLengthDot), 9921u);

  // Resolution: the print quality becomes the destination resolution, and a
  // destination resolution becomes the print quality.
  Merge(ctx, Incoming(ctx, kFieldPrintQuality, [](BYTE* d) { Put16(d, kOffPrintQuality, 1200); }));
  EXPECT_EQ(Raw(ctx, opt::kdmDstResolutionW), 1200u);
  EXPECT_EQ(Raw(ctx, opt::kdmDstResolutionH), 1200u);
  EXPECT_EQ(Raw(ctx, opt::kdmSrcPaperLengthDot), 19843u) << "the paper items follow the resolution";
  OptSetRaw(ctx, opt::kdmDstResolutionW, 600);
  DmSyncPublicFromOptions(ctx->settings, ctx, 2);
  EXPECT_EQ(Field(ctx, kOffPrintQuality), 600);
  EXPECT_EQ(Field(ctx, kOffYResolution), 600);

  // Copies: a count in range is kept, one beyond it becomes the default.
  Merge(ctx, Incoming(ctx, kFieldCopies, [](BYTE* d) { Put16(d, kOffCopies, 5); }));
  DmSyncPublicFromOptions(ctx->settings, ctx, 2);
  EXPECT_EQ(Field(ctx, kOffCopies), 5);
  Merge(ctx, Incoming(ctx, kFieldCopies, [](BYTE* d) { Put16(d, kOffCopies, 1200); }));
  EXPECT_EQ(Field(ctx, kOffCopies), 1);

  // Collate: the sort function goes out as dmCollate and comes back in.
  for (const DWORD sort : {1u, 0u}) {
    SCOPED_TRACE(sort);
    OptSetRaw(ctx, opt::kdmFuncSelectSort, sort);
    std::vector<BYTE> out(kDevmodeSize);
    SheetCommitState& c = ctx->work->commit;
    c.callerMode = DM_COPY;
    c.output = reinterpret_cast<DEVMODEW*>(out.data());
    c.outputSize = out.size();
    ASSERT_EQ(StoreUpdateCallerDevmode(ctx), 1);
    EXPECT_NE(Get32(out.data(), kOffFields) & kFieldCollate, 0u);
    EXPECT_EQ(Get16(out.data(), kOffCollate), sort);
    Put16(ctx->settings, kOffCollate, 7);
    Merge(ctx, out);
    EXPECT_EQ(Field(ctx, kOffCollate), static_cast<SHORT>(sort));
  }
}

TEST_F(SettingsEngineTest, CustomPaperBeyondThePublicFields) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  // A custom slot longer than the public fields can say: the dot items are
  // still computed, the public extent is cleared.
  ctx->work->customSizes[10] = CustomPaperSlot{{}, 100000, 160000, 1, 0};
  OptSetRaw(ctx, opt::kdmPaperFreeSizeWidth, 100000);
  OptSetRaw(ctx, opt::kdmPaperFreeSizeLength, 160000);
  OptSetRaw(ctx, opt::kdmDspUnit, 0);
  DmApplyPaperSize(256, opt::dmPaperSize, ctx, ctx->settings);
  // The length is held to the largest custom length of the driver first.
  EXPECT_EQ(Raw(ctx, opt::kdmFuncSelectFreeShortOver), 0u);
  EXPECT_LE(Raw(ctx, opt::kdmSrcPaperLengthDot), 28346u * 600 / 1200 + 1);
  EXPECT_NE(Fields(ctx) & (kFieldPaperLength | kFieldPaperWidth), 0u);
  // Following the page, the destination items are copies of the source items.
  OptSetRaw(ctx, opt::dmPaperSize, 256);
  DmApplyOutPaperSize(1024, opt::kdmOutPaperSize, ctx, ctx->settings);
  for (WORD i = 0; i < 6; ++i)
    EXPECT_EQ(Raw(ctx, static_cast<WORD>(opt::kdmDstPaperLengthDot + i)),
              Raw(ctx, static_cast<WORD>(opt::kdmSrcPaperLengthDot + i)))
        << i;
  EXPECT_EQ(DmApplyUserPaperTray(ctx, 9, 0), 0) << "A4 has no tray of its own";
  EXPECT_EQ(DmApplyUserPaperTray(ctx, 256, 1), 1);
}

// The stored lists of the model INI reach the synchronisation: the stamp in
// use is loaded again when a merge applies the public fields, a stored custom
// size is found by its paper code, and its slot becomes the current custom
// size.
TEST_F(SettingsEngineTest, StoredStampsAndSizesReachTheSynchronisation) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  auto text = [](DriverContext* c, WORD id) {
    WCHAR buffer[64] = {};
    OptGetString(c, OptFindKey(c, id), buffer, 64);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
  };
  OptSetRaw(ctx, opt::kdmWmKind, 1);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmWmChar), TEXT("DRAFT"));
  ListSaveStamp(ctx, 2);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmWmChar), TEXT("EDITED"));
  OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 0);
  Merge(ctx, Incoming(ctx, 0));
  EXPECT_EQ(text(ctx, opt::wdmWmChar), u"EDITED") << "no watermark: nothing to load";
  OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 1);
  Merge(ctx, Incoming(ctx, 0));
  EXPECT_EQ(text(ctx, opt::wdmWmChar), u"DRAFT");

  OptSetString(ctx, OptFindKey(ctx, opt::wdmFreeSizeName), TEXT("Banner"));
  OptSet(ctx, opt::wdmFreeSizeWidth, 9921);
  OptSet(ctx, opt::wdmFreeSizeLength, 28062);
  ListSaveCustomSize(ctx, 3);
  DriverContext* other = Open();
  ASSERT_TRUE(other);
  const auto stored = DmSyncSeamsInUse().storedCustomSize;
  ASSERT_NE(stored, nullptr);
  DWORD width = 0, length = 0;
  ASSERT_TRUE(stored(other, 387, &width, &length));
  EXPECT_EQ(width, 9921u);
  EXPECT_EQ(length, 28062u);
  EXPECT_FALSE(stored(other, 256, &width, &length)) << "the free size is no stored size";
  DmLoadCustomPaperSlot(other, 387);
  EXPECT_EQ(text(other, opt::wdmFreeSizeName), u"Banner");
  EXPECT_EQ(Raw(other, opt::wdmFreeSizeLength), 28062u);
}

// --- The common section ------------------------------------------------------------

TEST_F(SettingsEngineTest, CommonSectionRequests) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  OptSetRaw(ctx, opt::kdmSourceOptionTypeDuplex, 1);
  OptSetRaw(ctx, opt::kdmPrinterMemory, 256);
  auto member = [&](std::vector<BYTE> bytes) {
    std::vector<BYTE> d(ctx->settings, ctx->settings + kDevmodeSize);
    bytes.resize(kKcomBlockSize);
    std::memcpy(d.data() + kOffKcomMember, bytes.data(), kKcomBlockSize);
    ctx->work->mergeFlags = 0;
    EXPECT_EQ(DmApplyCommonSection(ctx, d.data()), 1);
    return d;
  };
  auto raw = [&](const std::vector<BYTE>& d, WORD id) {
    std::vector<BYTE> keep(ctx->settings, ctx->settings + kDevmodeSize);
    std::memcpy(ctx->settings, d.data(), kDevmodeSize);
    const DWORD v = Raw(ctx, id);
    std::memcpy(ctx->settings, keep.data(), kDevmodeSize);
    return v;
  };
  const std::vector<BYTE> before(ctx->settings, ctx->settings + kDevmodeSize);

  // Not present: nothing changes, the merge is not marked.
  const std::vector<BYTE> absent = member({0, 0, 3, 2});
  EXPECT_EQ(std::memcmp(absent.data(), before.data(), kOffKcomMember), 0);
  EXPECT_EQ(
      std::memcmp(absent.data() + kOffKcomCaps, before.data() + kOffKcomCaps, kDevmodeSize - kOffKcomCaps),
      0);
  EXPECT_EQ(ctx->work->mergeFlags & kDmMergeCommonApplied, 0u);

  // {0, 1, 3, 2, 0, 2}: duplex on with type 2, sort on with 1 and collate,
  // staple 34; then the transacts of the items set: the staple's turns
  // stapling off again on a printer without a finisher, the duplex type's
  // (the sample's BookletFollows) keeps the short edge, no booklet. The
  // context's own device mode is left as it was.
  const std::vector<BYTE> d = member({0, 1, 3, 2, 0, 2});
  EXPECT_NE(ctx->work->mergeFlags & kDmMergeCommonApplied, 0u);
  EXPECT_EQ(raw(d, opt::kdmFuncSelectDuplex), 1u);
  EXPECT_EQ(raw(d, opt::kdmDuplexType), 2u) << "BookletFollows ran";
  EXPECT_EQ(raw(d, opt::kdmFuncSelectSort), 1u);
  EXPECT_EQ(raw(d, opt::kdmSortType), 1u);
  EXPECT_EQ(raw(d, opt::dmCollate), 1u);
  EXPECT_EQ(raw(d, opt::kdmStapleType), 34u);
  EXPECT_EQ(raw(d, opt::kdmFuncSelectStaple), 0u) << "StapleFollows ran";
  EXPECT_EQ(Get16(d.data(), kOffDuplex), DMDUP_VERTICAL) << "dmDuplex from the options: short edge, portrait";
  EXPECT_EQ(std::memcmp(ctx->settings, before.data(), kDevmodeSize), 0);

  // Scale words, output tray 14 without a finisher, a paper code without a size.
  std::vector<BYTE> scale = member({0, 1, 0, 0, 0, 0, 14, 0, 0, 0, 0x03, 0x40, 0, 16});
  EXPECT_EQ(raw(scale, opt::kdmScaleH), 75u);
  EXPECT_EQ(raw(scale, opt::kdmFuncSelectScale), 1u);
  EXPECT_EQ(raw(scale, opt::kdmOutputTrayID), 2u) << "the standard bin (UPPER)";
  EXPECT_EQ(static_cast<SHORT>(raw(scale, opt::kdmOutPaperSize)), -1);
  scale = member({0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 250, 0, 4, 1});
  EXPECT_EQ(raw(scale, opt::kdmScaleH), 250u);
  EXPECT_EQ(raw(scale, opt::kdmDstResolutionW), 600u);
  EXPECT_EQ(raw(scale, opt::kdmNUPType), 33u);
  EXPECT_EQ(raw(scale, opt::kdmOutPaperSize), 8u);

  // Through a merge: the all-ones paper is replaced by the description default.
  std::vector<BYTE> in(ctx->settings, ctx->settings + kDevmodeSize);
  const BYTE paper16[] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
  std::memcpy(in.data() + kOffKcomMember, paper16, sizeof(paper16));
  Merge(ctx, in);
  EXPECT_EQ(Raw(ctx, opt::kdmOutPaperSize), 1024u);

  // Reset to defaults.
  OptSetRaw(ctx, opt::dmCopies, 9);
  const std::vector<BYTE> reset = member({2, 1});
  EXPECT_EQ(raw(reset, opt::dmCopies), 1u);
  EXPECT_EQ(Raw(ctx, opt::dmCopies), 1u);
}

TEST_F(SettingsEngineTest, CapabilityBlockOfTheSelectableChoices) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> config;
    BYTE caps[18];
  };
  // Only what the model offers is marked: not the output sizes A6 and
  // Statement (bytes 13 and 14), nor the staple positions 50 and 49 (byte 6).
  const Case cases[] = {
      {"nothing installed",
       {{opt::kdmSourceOptionTypeDuplex, 0}, {opt::kdmOutputOptionTypeHDD, 0}},
       {0, 0, 0, 3, 0, 0, 0, 0x02, 0, 0, 0x06, 1, 0x3F, 0xB7, 0x09, 0, 0, 1}},
      {"finisher 2000 NA, 256 MB, duplex unit",
       {{opt::kdmOutputOptionTypeFin2000NA, 1},
        {opt::kdmPrinterMemory, 256},
        {opt::kdmSourceOptionTypeDuplex, 1}},
       {0, 7, 0x07, 3, 0x07, 0xC3, 0x01, 0x02, 0x60, 0, 0x06, 1, 0x3F, 0xB7, 0x09, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [id, v] : c.config) OptSetRaw(ctx, id, v);
    ctx->settings[kOffKcomMember + 1] = 1;  // a request that must not leave
    ASSERT_EQ(DmBuildCommonCapsBlock(ctx), 1);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(ctx->settings[kOffKcomCaps + i], c.caps[i]) << "byte " << i;
    for (DWORD i = 0; i < kKcomBlockSize; ++i) EXPECT_EQ(ctx->settings[kOffKcomMember + i], 0) << i;
  }
  // A device mode the driver handed out merges back without any effect.
  ctx->work->mergeFlags = 0;
  Merge(ctx, std::vector<BYTE>(ctx->settings, ctx->settings + kDevmodeSize));
  EXPECT_EQ(ctx->work->mergeFlags & kDmMergeCommonApplied, 0u);
  // No memory for a list: the blocks are not written.
  ctx->settings[kOffKcomCaps] = 0x55;
  kelp::sandbox::FailAllocations(0);
  EXPECT_EQ(DmBuildCommonCapsBlock(ctx), 0);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(ctx->settings[kOffKcomCaps], 0x55);
}

}  // namespace
