// Reading the compiled description: nodes, kinds, defaults, values, paper
// geometry, fonts and Exclusive entries.
#include <gtest/gtest.h>

#include <string>

#include "common/description/desc_lookups.h"
#include "common/description/desc_symbols.h"
#include "common/devmode/paper_extents.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_nodes.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/desc_test_files.h"
#include "tests/support/rule_context.h"

namespace {

using kelptest::RuleContext;

uint16_t Val(const char* name) {
  uint16_t n = 0;
  EXPECT_TRUE(DescFindValue(name, &n)) << name;
  return n;
}
uint16_t Sym(const char* name) {
  DescName n{};
  EXPECT_TRUE(DescFindName(name, &n)) << name;
  return n.symbol;
}

std::u16string Text(const WCHAR* w) { return std::u16string(reinterpret_cast<const char16_t*>(w)); }

TEST(DescLookups, NodesKindsDefaultsAndValues) {
  RuleContext ctx(kDescFixture);
  ASSERT_NE(ctx.description(), nullptr);
  EXPECT_EQ(DescFindOptionNode(0, ctx), nullptr);
  const DescOptionNode* paper = DescFindOptionNode(opt::dmPaperSize, ctx);
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(DescLookupNodeBySymbol(Sym("KPD_dmPaperSize"), ctx), paper);
  EXPECT_EQ(OptGetDescNode(ctx, Sym("KPD_dmPaperSize")), paper);
  // The duplex option has a variant: the slot holds the first node.
  const DescOptionNode* duplex = DescFindOptionNode(opt::dmDuplex, ctx);
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(DescNodeSubIndex(duplex), 0);

  const struct {
    WORD id;
    WORD type;
    LONG count;
    LONG defaultValue;
  } rows[] = {
      {opt::dmPaperSize, kDescPickPage, 2, Val("KDMJOBWEAVER_PASSTHROUGH")},
      {opt::dmDefaultSource, kDescPickSlot, 2, 0},  // no Default line: the first entry
      {opt::dmDuplex, kDescPickOne, 3, Val("KDMJOBWEAVER_OFF")},
      {opt::dmCollate, kDescBoolean, 0, 1},
      {opt::dmScale, kDescNumeric, 0, 100},
      {opt::kdmUserCode, kDescString, 0, Val("KDMJOBWEAVER_JWPASS")},
      {opt::dmTTOption, kDescFontTbl, 1, 0},
      {opt::dmColor, 0, -1, 0},  // no node
  };
  for (const auto& r : rows) {
    EXPECT_EQ(DescGetOptionType(r.id, ctx), r.type) << r.id;
    EXPECT_EQ(DescCountValues(r.id, ctx), r.count) << r.id;
    if (r.id != opt::dmDefaultSource) {
      EXPECT_EQ(DescGetDefaultValue(r.id, ctx), r.defaultValue) << r.id;
    }
  }
  EXPECT_EQ(DescGetOptionTypeWord(opt::dmCopies, ctx) & kDescIdentity, kDescIdentity);
  EXPECT_EQ(DescGetOptionType(opt::dmCopies, ctx), kDescNumeric);

  WORD defaultIndex = 99;
  auto* first = static_cast<const DescValueEntry*>(DescGetValueList(opt::dmDuplex, ctx, &defaultIndex));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(defaultIndex, 0);
  const BYTE* rule = nullptr;
  EXPECT_EQ(OptGetEntryValueId(duplex, first, &rule), Val("KDMJOBWEAVER_OFF"));
  EXPECT_EQ(rule, nullptr);  // the duplex rules have no per-value rule for it
  const DescValueEntry* second = OptNextValueEntry(duplex, first);
  EXPECT_EQ(OptGetEntryValueId(duplex, second, nullptr), Val("KDMJOBWEAVER_PASSTHROUGH"));
  // Non-Pick nodes have no entries to walk.
  const DescOptionNode* collate = DescFindOptionNode(opt::dmCollate, ctx);
  EXPECT_EQ(OptNextValueEntry(collate, static_cast<const DescValueEntry*>(DescNodeData(collate))), nullptr);
  const DescOptionNode* code = DescFindOptionNode(opt::kdmUserCode, ctx);
  EXPECT_EQ(OptGetEntryValueId(code, static_cast<const DescValueEntry*>(DescNodeData(code)), nullptr),
            Val("KDMJOBWEAVER_JWPASS"));
  // The paper node's per-value rule comes with its entry (none for value id 0).
  auto* paperFirst = static_cast<const DescValueEntry*>(DescNodeData(paper));
  ASSERT_EQ(Val("KDMJOBWEAVER_OFF"), 0);
  EXPECT_EQ(OptGetEntryValueId(paper, OptNextValueEntry(paper, paperFirst), &rule),
            Val("KDMJOBWEAVER_PASSTHROUGH"));
  EXPECT_NE(rule, nullptr);
  OptGetEntryValueId(paper, paperFirst, &rule);
  EXPECT_EQ(rule, nullptr);

  EXPECT_EQ(Text(DescGetUiResDllName(ctx)), u"KELPRES.DLL");
  EXPECT_NE(DescFindExclusive(Sym("KPD_dmCopies"), ctx), nullptr);
  EXPECT_EQ(DescFindExclusive(Sym("KPD_dmCollate"), ctx), nullptr);
  EXPECT_EQ(DescFindExclusive(Sym("KPD_dmPaperSize"), ctx), DescNodeRuleSet(paper));

  // Without a description every answer is empty.
  RuleContext none("");
  none.get()->description = nullptr;
  EXPECT_EQ(DescFindOptionNode(opt::dmPaperSize, none), nullptr);
  EXPECT_EQ(DescCountValues(opt::dmPaperSize, none), -1);
  EXPECT_EQ(DescGetDefaultValue(opt::dmDuplex, none), 0);
  EXPECT_EQ(DescGetUiResDllName(none), nullptr);
}

TEST(DescLookups, CheckedNodeSkipsVariantsWhoseJudgeHolds) {
  // Two blocks of one option; the first is disabled while the condition holds.
  const std::string text =
      "*OpenUI *KPD_kdmPaperFreeSizeWidth: Numeric\n"
      "*NumericValue Width: 1 \"1 9921 4250 14412 1 0\"\n"
      "*CloseUI: *KPD_kdmPaperFreeSizeWidth\n"
      "*OpenUI *KPD_kdmPaperFreeSizeWidth: Numeric\n"
      "*NumericValue Width: 1 \"1 5000 4250 14412 1 0\"\n"
      "*CloseUI: *KPD_kdmPaperFreeSizeWidth\n"
      "*Judge 1: KPD_wdmInputFreeSizeType == 1\n"
      "*Exclusive: { KPD_kdmPaperFreeSizeWidth Judge1 NULL NULL NULL NULL NULL NULL }\n";
  RuleContext ctx(text);
  ASSERT_NE(ctx.description(), nullptr);
  const DescOptionNode* slot = DescFindOptionNode(opt::kdmPaperFreeSizeWidth, ctx);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(DescFindOptionNodeChecked(opt::kdmPaperFreeSizeWidth, ctx, 0), slot);
  EXPECT_EQ(DescFindOptionNodeChecked(opt::kdmPaperFreeSizeWidth, ctx, kDescCheckDisable), slot);  // type 0
  // Both nodes carry the rule set: with the type at 1 neither is allowed.
  OptSetRaw(ctx, opt::wdmInputFreeSizeType, 3);
  EXPECT_EQ(DescFindOptionNodeVariant(opt::kdmPaperFreeSizeWidth, ctx), nullptr);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmInputFreeSizeType), 3u);  // put back
  EXPECT_EQ(DescFindOptionNodeVariant(opt::dmPaperSize, ctx), nullptr);
}

TEST(DescLookups, ImageableAreaAndPaperExtents) {
  RuleContext ctx(kDescFixture);
  const WORD a4 = Val("KDMJOBWEAVER_OFF"), letter = Val("KDMJOBWEAVER_PASSTHROUGH");
  RECT area{};
  DescExtent extent{};
  OptSet(ctx, opt::kdmDstResolutionW, 600);
  OptSet(ctx, opt::dmOrientation, Val("KDMJOBWEAVER_OFF"));
  // The 600 record is for this orientation.
  ASSERT_EQ(DescGetImageableArea(ctx, &area, &extent, a4), 1);
  EXPECT_EQ(area.left, 100);
  EXPECT_EQ(area.top, 100);
  EXPECT_EQ(area.right, 4860);
  EXPECT_EQ(area.bottom, 6914);
  EXPECT_EQ(extent.width, 4960);
  EXPECT_EQ(extent.height, 7014);
  // Another orientation: the record turned by 90 degrees.
  OptSet(ctx, opt::dmOrientation, Val("KDMJOBWEAVER_PASSTHROUGH"));
  ASSERT_EQ(DescGetImageableArea(ctx, &area, &extent, a4), 1);
  EXPECT_EQ(area.left, 100);
  EXPECT_EQ(area.right, 6914);
  EXPECT_EQ(extent.width, 7014);
  EXPECT_EQ(extent.height, 4960);
  // The 1200 record holds only while its condition (dmColor) does: not here.
  OptSet(ctx, opt::kdmDstResolutionW, 1200);
  OptSet(ctx, opt::dmOrientation, Val("KDMJOBWEAVER_OFF"));
  EXPECT_EQ(DescGetImageableArea(ctx, &area, &extent, a4), 0);
  EXPECT_EQ(DescGetImageableArea(ctx, &area, &extent, letter), 0);  // no records
}

TEST(DescLookups, PaperExtents) {
  RuleContext ctx;  // the sample: A4 is 2100 x 2970
  DescExtent extent{};
  OptSet(ctx, opt::dmPaperSize, Val("DMPAPER_A4"));
  ASSERT_EQ(DescGetPaperExtent(ctx, &extent, 0), 1);
  EXPECT_EQ(extent.width, 2100);
  EXPECT_EQ(extent.height, 2970);
  OptSetRaw(ctx, opt::dmOrientation, 2);  // landscape: swapped
  ASSERT_EQ(DescGetCurrentPaperExtent(ctx, &extent), 1);
  EXPECT_EQ(extent.width, 2970);
  // The output paper follows the page (1024) or names its own paper code.
  OptSetRaw(ctx, opt::dmOrientation, 1);
  OptSetRaw(ctx, opt::kdmOutPaperSize, 1024);
  ASSERT_EQ(DescGetOutPaperExtent(ctx, &extent), 1);
  EXPECT_EQ(extent.height, 2970);
  OptSetRaw(ctx, opt::kdmOutPaperSize, 8);  // A3
  ASSERT_EQ(DescGetOutPaperExtent(ctx, &extent), 1);
  EXPECT_EQ(extent.width, 2970);
  EXPECT_EQ(extent.height, 4200);
  EXPECT_EQ(OptGetRaw(ctx, opt::dmPaperSize), 9u);
  // A custom paper code takes the device mode's own size, turned in landscape.
  OptSetRaw(ctx, opt::dmPaperSize, 256);
  OptSetRaw(ctx, opt::dmPaperWidth, 1000);
  OptSetRaw(ctx, opt::dmPaperLength, 1500);
  OptSetRaw(ctx, opt::dmOrientation, 2);
  ASSERT_EQ(DescGetCurrentPaperExtent(ctx, &extent), 1);
  EXPECT_EQ(extent.width, 1500);
  EXPECT_EQ(extent.height, 1000);
  // The print free size comes from its slot, in 1/1200 inch.
  ctx.work()->customSizes[11].width = 1200;
  ctx.work()->customSizes[11].length = 2400;
  ASSERT_EQ(DescGetCustomOutPaperExtent(ctx, &extent, 448), 1);
  EXPECT_EQ(extent.width, 254);
  EXPECT_EQ(extent.height, 508);
}

TEST(DescLookups, PaperBySizeToleranceIsOneSided) {
  RuleContext ctx;  // the sample: A4 is 2100 x 2970
  const struct {
    LONG width, height;
    BOOL tolerant;
    WORD expected;
  } rows[] = {
      {2100, 2970, FALSE, 9}, {2117, 2987, TRUE, 9},  {2118, 2970, TRUE, 0},
      {2099, 2970, TRUE, 0},  {2970, 2100, FALSE, 9}, {2101, 2970, FALSE, 0},
  };
  for (const auto& r : rows)
    EXPECT_EQ(DescFindPaperBySize(ctx, r.width, r.height, r.tolerant), r.expected)
        << r.width << "x" << r.height << " " << r.tolerant;
  // A paper that the output size does not allow is passed over: the sample
  // without A4 among the output sizes.
  std::string text = kelptest::SampleDescriptionText();
  const std::string a4 = "*KPD_kdmOutPaperSize KDMOUTPAPERSIZE_A4: \"A4\"\n";
  const size_t at = text.find(a4);
  ASSERT_NE(at, std::string::npos);
  text.erase(at, a4.size());
  RuleContext noA4(text);
  EXPECT_EQ(DescFindPaperBySize(noA4, 2100, 2970, FALSE), 0);
  EXPECT_EQ(DescFindPaperBySize(noA4, 2970, 4200, FALSE), 8) << "A3 still found";
}

TEST(DescLookups, FontLists) {
  RuleContext ctx(kDescFixture);
  DWORD count = 99;
  DescFontRecord* fonts = DescGetDeviceFontList(ctx, &count);
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(fonts[0].id, 1);
  EXPECT_EQ(Text(fonts[1].name), u"Letter Gothic");
  GlobalFree(fonts);
  DescFontRecord* carts = DescGetFontCartridgeList(ctx, &count);
  ASSERT_NE(carts, nullptr);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(carts[0].id, 7);
  GlobalFree(carts);
  DescFontPair* pairs = DescGetFontTablePairs(ctx, &count);
  ASSERT_NE(pairs, nullptr);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(Text(pairs[1].first), u"Times New Roman");
  EXPECT_EQ(Text(pairs[1].second), u"Times");
  GlobalFree(pairs);

  RuleContext bare("*FileVersion: 1.00\n");
  count = 5;
  EXPECT_EQ(DescGetDeviceFontList(bare, &count), nullptr);
  EXPECT_EQ(count, 0u);
  count = 5;
  EXPECT_EQ(DescGetFontTablePairs(bare, &count), nullptr);
  EXPECT_EQ(count, 5u);
}

}  // namespace
