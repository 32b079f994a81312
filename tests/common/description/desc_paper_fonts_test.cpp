// Paper geometry, tray papers, fonts and font substitution pairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/description/desc_parsed.h"

namespace {

using kelptest::EntryOf;
using kelptest::ParsedDescription;
using kelptest::SymbolOf;

// A PickPage option whose values stand for papers (any value name serves).
const std::string kPaperBlock =
    "*OpenUI *KPD_dmPaperSize: PickPage\n"
    "*KPD_dmPaperSize KDMWMKIND_TEXT: \"A4\"\n"
    "*KPD_dmPaperSize KDMWMKIND_IMAGE: \"A3\"\n";

// Flattens the page records of one entry into rows of ten numbers, in list order, so that a single
// comparison checks both the contents and the order. A null entry gives an empty result, just as
// an entry without records does, so callers assert the entry first.
std::vector<std::vector<int>> Pages(const DescPageEntry* e) {
  std::vector<std::vector<int>> out;
  for (const PageValueRec* r = e ? e->pages : nullptr; r; r = r->next)
    out.push_back({r->resolution, r->orientation, r->conditionSymbol, r->conditionValue, r->x, r->y, r->width,
                   r->height, r->paperWidth, r->paperHeight});
  return out;
}

// Ten PageValue lines go in and the first five survive. The other five each break one thing: a
// resolution of 0, an unknown orientation word, an unknown condition option, a value the option
// does not list, and a value name that does not exist.
TEST(Paper, PageValuesInFileOrderAndTheirParts) {
  ParsedDescription d(
      kPaperBlock +
      "*PageValue Area KDMWMKIND_TEXT: 600 KDMDSTRES_600 *KPD_kdmExtPrintArea KDMWMKIND_BOTH "
      "\"47 47 4867 6922 4961 7016\"\n"
      "*PageValue Area KDMWMKIND_TEXT: 600 KDMDSTRES_1200 \"99 99 4763 6818 4961 7016\"\n"
      "*PageValue Area KDMWMKIND_TEXT: KDMDSTRES_1200 KDMDSTRES_600\"1 2 3\"\n"
      "*PageValue Area KDMWMKIND_TEXT: 1200 KDMDSTRES_600 *KPD_kdmFuncSelectDuplex True \"-1 2\"\n"
      "*PageValue Area KDMWMKIND_TEXT: 1200 KDMDSTRES_600 *KPD_kdmFuncSelectDuplex Off \"\"\n"
      "*PageValue Area KDMWMKIND_TEXT: 0 KDMDSTRES_600 \"1 1 1 1 1 1\"\n"
      "*PageValue Area KDMWMKIND_TEXT: 300 NOT_A_VALUE \"1 1 1 1 1 1\"\n"
      "*PageValue Area KDMWMKIND_TEXT: 300 KDMDSTRES_600 *KPD_NoSuchName KDMWMKIND_TEXT \"1\"\n"
      "*PageValue Area KDMWMKIND_BOTH: 300 KDMDSTRES_600 \"1 1 1 1 1 1\"\n"
      "*PageValue Area NOT_A_VALUE: 300 KDMDSTRES_600 \"1 1 1 1 1 1\"\n"
      "*PageMMValue Size KDMWMKIND_TEXT: \"2100 2970\"\n"
      "*PageMMValue Size KDMWMKIND_IMAGE: \"2970\"\n"
      "*PageMMValue Size KDMWMKIND_BOTH: \"1 2\"\n"
      "*CloseUI: *KPD_dmPaperSize\n");
  DescOptionNode* paper = d.Node("KPD_dmPaperSize");
  // The cast holds because the entries of a PickPage option are page entries. EntryOf gives null
  // for a value that is not listed, hence the assertion before any use.
  auto* a4 = reinterpret_cast<DescPageEntry*>(EntryOf(paper, "KDMWMKIND_TEXT"));
  auto* a3 = reinterpret_cast<DescPageEntry*>(EntryOf(paper, "KDMWMKIND_IMAGE"));
  ASSERT_TRUE(a4 && a3);
  // The symbols are looked up by name, so the expected rows do not depend on how the name table is
  // numbered.
  int extArea = SymbolOf("KPD_kdmExtPrintArea");
  int duplex = SymbolOf("KPD_kdmFuncSelectDuplex");
  // Each row is resolution, orientation, condition symbol and condition value, then the six quoted
  // numbers. Numbers left out stay 0: "-1 2" sets only x and y, and an empty string still makes a
  // record, with all six at 0. A line without a condition has 0 for both condition columns.
  EXPECT_EQ(Pages(a4), (std::vector<std::vector<int>>{
                           {600, 600, extArea, 3, 47, 47, 4867, 6922, 4961, 7016},
                           {600, 1200, 0, 0, 99, 99, 4763, 6818, 4961, 7016},
                           {1200, 600, 0, 0, 1, 2, 3, 0, 0, 0},  // resolution named by a value symbol
                           {1200, 600, duplex, 1, -1, 2, 0, 0, 0, 0},
                           {1200, 600, duplex, 0, 0, 0, 0, 0, 0, 0},
                       }));
  EXPECT_EQ(a4->paperWidth, 2100);
  EXPECT_EQ(a4->paperHeight, 2970);
  EXPECT_EQ(a3->paperWidth, 2970);
  EXPECT_EQ(a3->paperHeight, 0) << "the second number only when the first is not followed by the quote";
  // A PageMMValue line fills in the paper size of the entry and adds no page record.
  EXPECT_TRUE(Pages(a3).empty());
}

// The geometry, tray and font pair lines name a value that does exist here, so it is the kind of
// the option, PickOne, that makes them have no effect.
TEST(Paper, GeometryOnlyOnPickPageValues) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmWmKind: PickOne\n*KPD_kdmWmKind KDMWMKIND_TEXT: \"x\"\n"
      "*PageValue Area KDMWMKIND_TEXT: 600 KDMDSTRES_600 \"1 1 1 1 1 1\"\n"
      "*PageMMValue Size KDMWMKIND_TEXT: \"2100 2970\"\n"
      "*SlotPaper Papers KDMWMKIND_TEXT: { KDMWMKIND_TEXT }\n"
      "*TTFS Pairs KDMWMKIND_TEXT: IDList { {\"a\" \"b\"} }\n"
      "*CloseUI: *KPD_kdmWmKind\n");
  DescOptionNode* node = d.Node("KPD_kdmWmKind");
  ASSERT_NE(node, nullptr);
  DescValueEntry* e = EntryOf(node, "KDMWMKIND_TEXT");
  ASSERT_NE(e, nullptr);
  // No second entry was added for the same value, and the command below is still the one from the
  // value's own line.
  EXPECT_EQ(e->next, nullptr);
  EXPECT_STREQ(e->command, "x");
}

TEST(Slots, PapersOfEachSlot) {
  // The first list runs over a line end and has its closing brace right against the last word;
  // both are accepted.
  ParsedDescription d(
      "*OpenUI *KPD_dmDefaultSource: PickSlot\n"
      "*KPD_dmDefaultSource KDMWMKIND_TEXT: \"TRAY1\"\n*KPD_dmDefaultSource KDMWMKIND_IMAGE: \"TRAY2\"\n"
      "*KPD_dmDefaultSource KDMWMKIND_BOTH: \"BYPASS\"\n"
      "*SlotPaper Papers KDMWMKIND_TEXT: { KDMDSTRES_600 KDMDSTRES_1200\n KDMWMKIND_TEXT}\n"
      "*SlotPaper Papers KDMWMKIND_IMAGE: { KDMDSTRES_600 NO_SUCH_PAPER }\n"
      "*SlotPaper Papers KDMWMKIND_BOTH: { }\n"
      "*CloseUI: *KPD_dmDefaultSource\n");
  DescOptionNode* source = d.Node("KPD_dmDefaultSource");
  auto* tray1 = reinterpret_cast<DescSlotEntry*>(EntryOf(source, "KDMWMKIND_TEXT"));
  auto* tray2 = reinterpret_cast<DescSlotEntry*>(EntryOf(source, "KDMWMKIND_IMAGE"));
  auto* bypass = reinterpret_cast<DescSlotEntry*>(EntryOf(source, "KDMWMKIND_BOTH"));
  ASSERT_TRUE(tray1 && tray2 && bypass);
  // This must stop the test on a mismatch, because the next line reads three papers from the
  // array.
  ASSERT_EQ(tray1->count, 3);
  EXPECT_EQ((std::vector<int>(tray1->papers, tray1->papers + 3)), (std::vector<int>{600, 1200, 1}));
  // KDMDSTRES_600 comes before the unknown word and is valid, yet it is not kept either.
  EXPECT_EQ(tray2->count, 0) << "a word that names no value drops the line";
  EXPECT_EQ(tray2->papers, nullptr);
  EXPECT_EQ(bypass->count, 0);
}

TEST(Fonts, ListsStopAtTheFirstGroupWithoutAName) {
  // Roman has no number and gets 0. The group { 4 } has no name, so Late after it is never taken.
  ParsedDescription d(
      "*DeviceFonts Resident: IDList { {\"Courier\" 1} {\"Roman\"}\n {\"Sans\" 3}{ 4 } {\"Late\" 5} }\n"
      "*FontCartridge Card: IDList {\n  {\"Barcode\" 101}\n}\n"
      "*FontCartridge Card: List { {\"Wrong\" 1} }\n"
      "*DeviceFonts Resident: IDList\n");
  DescHeader* h = d.header();
  // Still three after the last statement, which has no braces and neither adds to the list nor
  // clears it.
  ASSERT_EQ(h->deviceFontCount, 3u);
  const char* names[] = {"Courier", "Roman", "Sans"};
  int numbers[] = {1, 0, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(h->deviceFonts[i]->name, names[i]);
    EXPECT_EQ(h->deviceFonts[i]->number, numbers[i]);
  }
  // The second FontCartridge statement says List instead of IDList, so Wrong is not added.
  ASSERT_EQ(h->fontCartridgeCount, 1u);
  EXPECT_STREQ(h->fontCartridges[0]->name, "Barcode");
  EXPECT_EQ(h->fontCartridges[0]->number, 101);
}

TEST(Fonts, SubstitutionPairsOfAFontTableValue) {
  // The pair "x" "y" is complete but follows the broken group Half, so it is lost too.
  ParsedDescription d(
      "*OpenUI *KPD_kdmTTFont: FontTbl\n*KPD_kdmTTFont KDMWMKIND_TEXT: \"SUBSTITUTE\"\n"
      "*KPD_kdmTTFont KDMWMKIND_IMAGE: \"DOWNLOAD\"\n"
      "*TTFS Pairs KDMWMKIND_TEXT: IDList { {\"Arial\" \"Sans\"} {\"Times\" \"Roman\"} {\"Half\" } {\"x\" "
      "\"y\"} }\n"
      "*TTFS Pairs KDMWMKIND_IMAGE: IDList { }\n"
      "*CloseUI: *KPD_kdmTTFont\n");
  DescOptionNode* node = d.Node("KPD_kdmTTFont");
  auto* sub = reinterpret_cast<DescFontTableEntry*>(EntryOf(node, "KDMWMKIND_TEXT"));
  auto* down = reinterpret_cast<DescFontTableEntry*>(EntryOf(node, "KDMWMKIND_IMAGE"));
  ASSERT_TRUE(sub && down);
  ASSERT_EQ(sub->count, 2) << "a group without both names ends the list";
  // The two name arrays run in parallel: one index gives both halves of a pair. Index 1 is the
  // last pair kept.
  EXPECT_STREQ(sub->firstNames[1], "Times");
  EXPECT_STREQ(sub->secondNames[1], "Roman");
  EXPECT_EQ(down->count, 0);
}

TEST(HeaderTexts, VersionAndLibraryNames) {
  ParsedDescription d(
      "*FileVersion: 7.62.0001.ABCDEFGHIJ\n*UIResDLLName: \"KC52R1US.DLL\"\n*ExcDepDLLName: \"first.dll\"\n"
      "*ExcDepDLLName: \"second.dll\"\n*UIResDLLName: nothing\n");
  DescHeader* h = d.header();
  // The 20 characters of the version text are cut to the first 14.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(h->version)), u"7.62.0001.ABCD");
  // The later UIResDLLName line has no quoted text and leaves the earlier name in place.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(h->uiResDllName)), u"KC52R1US.DLL");
  // When a statement is repeated with a valid value, the last one wins.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(h->excDepDllName)), u"second.dll");
}

}  // namespace
