// The keyword handlers: option blocks of every kind, value entries, defaults,
// variants and Identity nodes, and lines that do not fit their option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/description/desc_parsed.h"

namespace {

using kelptest::EntryOf;
using kelptest::EntryValues;
using kelptest::ParsedDescription;
using kelptest::SymbolOf;
using kelptest::ValueOf;

// Three values of kdmWmKind (choices 1, 2, 3) and two resolutions (600, 1200)
// serve as values of any option below: a value is named by its symbol alone.
constexpr uint64_t kText = 1, kImage = 2, kBoth = 3;

// One run of kind words and the node flags they must give.
struct KindCase {
  const char* words;
  int flags;  // -1: the OpenUI statement is refused
};

// TypeUnknown adds 0x2000 only after a bar: "Boolean|TypeUnknown" gives 0x0004 + 0x2000 = 0x2004,
// but without the bar the second word is ignored and 0x0004 remains. An unknown or absent word
// falls back to PickOne. A word of 24 characters or more, on either side of the bar, refuses the
// statement.
TEST(OpenUI, KindWordsGiveTheNodeFlags) {
  const KindCase cases[] = {
      {"PickOne", 0x0001},
      {"PickMany", 0x0002},
      {"Boolean", 0x0004},
      {"Numeric", 0x0008},
      {"String", 0x0010},
      {"PickPage", 0x0101},
      {"PickSlot", 0x0201},
      {"FontTbl", 0x0401},
      {"TypeUnknown", 0x2000},
      {"PickOne | TypeUnknown", 0x2001},
      {"Boolean|TypeUnknown", 0x2004},
      {"Boolean TypeUnknown", 0x0004},
      {"Unheard", 0x0001},
      {"", 0x0001},
      {"Identity", 0x1000},
      {"PickOneWithAVeryLongName", -1},
      {"PickOne | TypeUnknownWithAVeryLongName", -1},
      {"PickOneWithAVeryLongNam", 0x0001},  // 23 characters are still read
  };
  for (const KindCase& c : cases) {
    // Each case parses a description of its own, since a second block for the same option would
    // only add another node behind the first.
    ParsedDescription d(std::string("*OpenUI *KPD_kdmWmKind: ") + c.words + "\n*CloseUI: *KPD_kdmWmKind\n");
    DescOptionNode* node = d.Node("KPD_kdmWmKind");
    if (c.flags < 0) {
      EXPECT_EQ(node, nullptr) << c.words;
    } else {
      ASSERT_NE(node, nullptr) << c.words;
      EXPECT_EQ(node->flags, c.flags) << c.words;
      // The id comes from the option's name, so it is the same for all kind words.
      EXPECT_EQ(node->optionId, 117);
    }
  }
}

// Nodes live in one list, and the header slots point into it by option id. Only the first node of
// an option takes the slot, so code that goes through the slot does not see a later definition.
TEST(OpenUI, NodesTakeTheirSlotAndTheFirstKeepsIt) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmWmKind: PickOne\n*CloseUI: *KPD_kdmWmKind\n"
      "*OpenUI *KPD_kdmWmKind: Boolean\n*CloseUI: *KPD_kdmWmKind\n"
      "*OpenUI *KPD_kdmTray1Paper: PickOne\n*CloseUI: *KPD_kdmTray1Paper\n"
      "*OpenUI *KPD_wdmBuiltInFunc: PickOne\n*CloseUI: *KPD_wdmBuiltInFunc\n"
      "*OpenUI *KPD_IDC_BASIC_BMP_PRINTER: PickOne\n*CloseUI: *KPD_IDC_BASIC_BMP_PRINTER\n"
      "*OpenUI *KPD_ConvertDevmode: PickOne\n*CloseUI: *KPD_ConvertDevmode\n"
      "*OpenUI *KPD_NoSuchName: PickOne\n*CloseUI: *KPD_NoSuchName\n"
      "*OpenUI KPD_kdmScaleH: Numeric\n*CloseUI: *KPD_kdmScaleH\n");
  // Eight blocks give six nodes: both of KPD_kdmWmKind count, the unknown name and the option
  // without its star do not.
  ASSERT_EQ(d.NodeCount(), 6);
  DescHeader* h = d.header();
  EXPECT_EQ(*DescHeaderSlot(h, 117), d.Node("KPD_kdmWmKind", 0))
      << "a second definition leaves the slot alone";
  EXPECT_EQ(d.Node("KPD_kdmWmKind", 1)->flags, kDescBoolean);
  EXPECT_EQ(*DescHeaderSlot(h, 10175), d.Node("KPD_kdmTray1Paper"));
  EXPECT_EQ(*DescHeaderSlot(h, 1018), d.Node("KPD_wdmBuiltInFunc"));
  EXPECT_EQ(DescHeaderSlot(h, 1544), nullptr) << "ids above 1543 have no slot";
  EXPECT_NE(d.Node("KPD_IDC_BASIC_BMP_PRINTER"), nullptr) << "reachable through the list";
  // A known name without an option id still gets a node, with id 0.
  EXPECT_EQ(d.Node("KPD_ConvertDevmode")->optionId, 0);
  EXPECT_EQ(d.Node("KPD_kdmScaleH"), nullptr) << "an option word without its star is refused";
}

// An option's kind must fit the way its key stores the value: a choice, a
// Boolean or a number over a text field is refused with a note (validating it
// would store a number where the address of a text belongs), and the lines of
// its block with it; the other options stay.
TEST(OpenUI, KindThatDoesNotFitTheKeysStorageIsRefusedWithANote) {
  struct Case {
    const char* option;  // kdmHFString and kdmUserID hold ANSI text, dmDeviceName UTF-16 text, kdmTime a byte
    const char* words;
    bool taken;
  } cases[] = {
      {"KPD_kdmHFString", "PickOne", false},
      {"KPD_kdmHFString", "PickMany", false},
      {"KPD_kdmHFString", "Boolean", false},
      {"KPD_kdmHFString", "Numeric | TypeUnknown", false},
      {"KPD_kdmHFString", "PickPage", false},
      {"KPD_kdmHFString", "Identity *KPD_kdmWmKind", false},
      {"KPD_kdmHFString", "String", true},
      {"KPD_kdmHFString", "TypeUnknown", true},
      {"KPD_kdmUserID", "String | TypeUnknown", true},
      {"KPD_dmDeviceName", "PickOne", false},
      {"KPD_dmDeviceName", "String | TypeUnknown", true},
      {"KPD_kdmTime", "String | TypeUnknown", true},
      {"KPD_kdmTime", "PickOne", true},
      {"KPD_ConvertDevmode", "PickOne", true},  // no stored key
  };
  for (const Case& c : cases) {
    const std::string name = c.option;
    // The block of KPD_kdmWmKind comes first and is closed, so its entries show whether lines of a
    // refused block end up in the option before it.
    ParsedDescription d(
        "*OpenUI *KPD_kdmWmKind: PickOne\n*KPD_kdmWmKind KDMWMKIND_TEXT: \"T\"\n"
        "*CloseUI: *KPD_kdmWmKind\n"
        "*OpenUI *" +
        name + ": " + c.words + "\n*" + name + " KDMWMKIND_TEXT: \"x\"\n*Default" + name +
        ": KDMWMKIND_TEXT\n*CloseUI: *" + name + "\n");
    ASSERT_NE(d.state(), nullptr);
    EXPECT_EQ(d.Node(c.option) != nullptr, c.taken) << c.option << ": " << c.words;
    // Exactly one entry: neither the value line nor the default line of the tested block may
    // change the earlier option, whether the block was taken or refused.
    EXPECT_EQ(EntryValues(d.Node("KPD_kdmWmKind")), (std::vector<uint64_t>{kText})) << c.option;
    // The refused option has its note (beside the notes of the lines of its
    // block that were left out with it).
    int kindNotes = 0;
    // Counts the notes that name this option together with the kind message; notes about other
    // lines of the block do not match and are not counted.
    for (const DescNote* note = d.state()->notes; note; note = note->next)
      kindNotes += std::string(note->text).find(name + ": the kind does not fit") != std::string::npos;
    EXPECT_EQ(kindNotes, c.taken ? 0 : 1) << c.option << ": " << c.words;
    // The CloseUI must leave no block open in either case, or the statements after it would be
    // read as part of this one.
    EXPECT_EQ(d.state()->openName, nullptr) << c.option;
  }
}

// The refused inner OpenUI leaves the first block open. Value lines are matched by option name, so
// the 600 line is dropped while the KDMWMKIND_TEXT line still reaches the outer block. CloseUI
// ends the open block even though it names the other option, and the 1200 line then stands outside
// any block.
TEST(OpenUI, BlockInsideAnOpenBlockIsRefusedWithItsLines) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmWmKind: PickOne\n"
      "*OpenUI *KPD_kdmDstResolutionW: PickOne\n"
      "*KPD_kdmDstResolutionW KDMDSTRES_600: \"600\"\n"
      "*KPD_kdmWmKind KDMWMKIND_TEXT: \"T\"\n"
      "*CloseUI: *KPD_kdmDstResolutionW\n"
      "*KPD_kdmDstResolutionW KDMDSTRES_1200: \"1200\"\n");
  EXPECT_EQ(d.Node("KPD_kdmDstResolutionW"), nullptr);
  EXPECT_EQ(EntryValues(d.Node("KPD_kdmWmKind")), (std::vector<uint64_t>{kText}));
  EXPECT_EQ(d.state()->openName, nullptr) << "the CloseUI closed the first block";
}

// The repeated lines hit the last entry of the list as well as an earlier one, so a check against
// only one end would fail here. A name that is no value adds no entry, whereas KDMWMKIND_BOTH
// without a text adds one whose command is null.
TEST(ValueLines, FirstDefinitionOfAValueStays) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmWmKind: PickOne\n"
      "*KPD_kdmWmKind KDMWMKIND_TEXT: \"first\"\n"
      "*KPD_kdmWmKind KDMWMKIND_IMAGE: \"image\"\n"
      "*KPD_kdmWmKind KDMWMKIND_IMAGE: \"again\"\n"
      "*KPD_kdmWmKind KDMWMKIND_TEXT: \"again\"\n"
      "*KPD_kdmWmKind NOT_A_VALUE: \"x\"\n"
      "*KPD_kdmWmKind KDMWMKIND_BOTH:\n"
      "*CloseUI: *KPD_kdmWmKind\n");
  DescOptionNode* node = d.Node("KPD_kdmWmKind");
  EXPECT_EQ(EntryValues(node), (std::vector<uint64_t>{kText, kImage, kBoth}));
  EXPECT_STREQ(EntryOf(node, "KDMWMKIND_TEXT")->command, "first");
  EXPECT_STREQ(EntryOf(node, "KDMWMKIND_IMAGE")->command, "image");
  EXPECT_EQ(EntryOf(node, "KDMWMKIND_BOTH")->command, nullptr);
}

// The list adds to the entries already there. KDMWMKIND_IMAGE therefore keeps its first place and
// its text "kept", and the braced "ignored" is lost. UNKNOWN is skipped without ending the list,
// and a braced value needs no space before its quote.
TEST(ValueLines, IdListTakesBareAndBracedValues) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmWmKind: PickOne\n"
      "*KPD_kdmWmKind KDMWMKIND_IMAGE: \"kept\"\n"
      "*KPD_kdmWmKind: IDList { KDMWMKIND_TEXT\n  {KDMWMKIND_IMAGE \"ignored\"} UNKNOWN {KDMDSTRES_600 }\n"
      "  {KDMWMKIND_BOTH\"b\"} }\n"
      "*CloseUI: *KPD_kdmWmKind\n");
  DescOptionNode* node = d.Node("KPD_kdmWmKind");
  // Entries follow the order in which the values were first defined, not their numeric order: 2,
  // 1, 600, 3.
  EXPECT_EQ(EntryValues(node), (std::vector<uint64_t>{kImage, kText, 600, kBoth}));
  EXPECT_STREQ(EntryOf(node, "KDMWMKIND_IMAGE")->command, "kept");
  EXPECT_EQ(EntryOf(node, "KDMDSTRES_600")->command, nullptr);
  EXPECT_STREQ(EntryOf(node, "KDMWMKIND_BOTH")->command, "b");
}

// Lines whose layout does not fit their option are refused: the option's data
// keeps the layout of its kind.
TEST(ValueLines, LinesOfTheWrongKindAreRefused) {
  // What the data pointer of a node refers to depends on the kind of its option. A line that wrote
  // the layout of another kind would make the casts below read foreign fields, so each block mixes
  // fitting lines with lines meant for other kinds.
  ParsedDescription d(
      "*OpenUI *KPD_kdmFuncSelectDuplex: Boolean\n"
      "*KPD_kdmFuncSelectDuplex True: \"on\"\n"
      "*KPD_kdmFuncSelectDuplex: IDList { KDMWMKIND_TEXT }\n"
      "*NumericValue N: 1 \"1 2 3 4\"\n"
      "*StringValue S: 8 ASCII\n"
      "*KPD_kdmFuncSelectDuplex False: \"off\"\n"
      "*KPD_kdmFuncSelectDuplex True: \"ON\"\n"
      "*CloseUI: *KPD_kdmFuncSelectDuplex\n"
      "*OpenUI *dmCopies: Numeric\n*CloseUI: *dmCopies\n"
      "*OpenUI *KPD_dmCopies: Numeric\n"
      "*KPD_dmCopies True: \"on\"\n"
      "*KPD_dmCopies KDMWMKIND_TEXT: \"x\"\n"
      "*NumericValue N: \"1 1 1 999\"\n"
      "*CloseUI: *KPD_dmCopies\n"
      "*OpenUI *KPD_kdmUserCode: String\n"
      "*KPD_kdmUserCode False: \"off\"\n"
      "*NumericValue N: \"1 1 1 999\"\n"
      "*StringValue S: 8 Numeric\n"
      "*CloseUI: *KPD_kdmUserCode\n"
      "*OpenUI *KPD_kdmWmKind: PickOne\n"
      "*NumericValue N: \"1 1 1 999\"\n"
      "*KPD_kdmWmKind True: \"x\"\n"
      "*CloseUI: *KPD_kdmWmKind\n");
  // The Boolean block holds an IDList, a NumericValue and a StringValue line between its own True
  // and False lines; both texts must come through unchanged by them.
  auto* duplex = static_cast<DescBooleanData*>(d.Node("KPD_kdmFuncSelectDuplex")->data);
  ASSERT_NE(duplex, nullptr);
  EXPECT_STREQ(duplex->trueCommand, "ON") << "a later line replaces the text";
  EXPECT_STREQ(duplex->falseCommand, "off");
  auto* copies = static_cast<DescNumericData*>(d.Node("KPD_dmCopies")->data);
  ASSERT_NE(copies, nullptr);
  // The maximum is the fourth number in the quotes, so 999 shows that the NumericValue line was
  // taken after two refused value lines.
  EXPECT_EQ(copies->maximum, 999);
  auto* code = static_cast<DescStringData*>(d.Node("KPD_kdmUserCode")->data);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->lengthLimit, 8);
  EXPECT_EQ(code->charClass, kDescStrNumeric);
  EXPECT_EQ(EntryValues(d.Node("KPD_kdmWmKind")), (std::vector<uint64_t>{}));
  // Refused lines do not even create data: a PickOne option without a single accepted value keeps
  // a null pointer, which readers of the node have to expect.
  EXPECT_EQ(d.Node("KPD_kdmWmKind")->data, nullptr);
}

// A default line may come before the values, so its value is turned into a position only once the
// entries are known. KDMWMKIND_BOTH is the third of the list and gives 2; the word after it is
// ignored.
TEST(Defaults, DefaultLineBecomesThePositionOfItsValue) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmWmKind: PickOne\n*DefaultKPD_kdmWmKind: KDMWMKIND_BOTH extra\n"
      "*KPD_kdmWmKind: IDList { KDMWMKIND_TEXT KDMWMKIND_IMAGE KDMWMKIND_BOTH }\n*CloseUI: *KPD_kdmWmKind\n"
      "*OpenUI *KPD_kdmDstResolutionW: PickOne\n*DefaultKPD_kdmDstResolutionW: KDMWMKIND_TEXT\n"
      "*KPD_kdmDstResolutionW: IDList { KDMDSTRES_600 KDMDSTRES_1200 }\n*CloseUI: *KPD_kdmDstResolutionW\n"
      "*OpenUI *KPD_kdmFuncSelectDuplex: Boolean\n*DefaultKPD_kdmFuncSelectDuplex: True\n"
      "*CloseUI: *KPD_kdmFuncSelectDuplex\n"
      "*OpenUI *KPD_kdmFuncSelectSort: Boolean\n*DefaultKPD_kdmFuncSelectSort: true\n"
      "*CloseUI: *KPD_kdmFuncSelectSort\n"
      "*OpenUI *KPD_kdmUserCode: String\n*DefaultKPD_kdmUserCode: KDMDSTRES_1200\n*CloseUI: "
      "*KPD_kdmUserCode\n"
      "*OpenUI *KPD_kdmNUPType: PickMany\n*DefaultKPD_kdmNUPType: KDMWMKIND_TEXT\n*CloseUI: "
      "*KPD_kdmNUPType\n");
  EXPECT_EQ(d.Node("KPD_kdmWmKind")->defaultIndex, 2);
  EXPECT_EQ(d.Node("KPD_kdmDstResolutionW")->defaultIndex, 0) << "a value without an entry gives the first";
  EXPECT_EQ(static_cast<DescBooleanData*>(d.Node("KPD_kdmFuncSelectDuplex")->data)->defaultValue, 1);
  // The word is compared with its case: "true" is not "True" and leaves the default at 0.
  EXPECT_EQ(static_cast<DescBooleanData*>(d.Node("KPD_kdmFuncSelectSort")->data)->defaultValue, 0);
  // A String option has no entries to point at, so it stores the value itself, 1200, instead of a
  // position.
  EXPECT_EQ(static_cast<DescStringData*>(d.Node("KPD_kdmUserCode")->data)->defaultValue, 1200);
  // With no entries at all the position is 0 as well, so 0 does not prove that an entry exists:
  // data is null here.
  EXPECT_EQ(d.Node("KPD_kdmNUPType")->defaultIndex, 0);
  EXPECT_EQ(d.Node("KPD_kdmNUPType")->data, nullptr);
}

// A number after the option name makes a variant of the option's earlier definition. The variant
// copies that node and shares its values by pointer, while its default and its commands belong to
// the variant alone.
TEST(Variants, ShareTheValuesAndKeepTheirOwnDefaultAndCommands) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmWmKind 2: PickOne\n*CloseUI: *KPD_kdmWmKind\n"
      "*OpenUI *KPD_kdmDstResolutionW: PickOne\n*DefaultKPD_kdmDstResolutionW: KDMDSTRES_1200\n"
      "*OptionCommand C: { \"@PJL SET RESOLUTION = \" \" <0D0A>\" }\n"
      "*KPD_kdmDstResolutionW KDMDSTRES_600: \"600\"\n*KPD_kdmDstResolutionW KDMDSTRES_1200: \"1200\"\n"
      "*CloseUI: *KPD_kdmDstResolutionW\n"
      "*OpenUI *KPD_kdmDstResolutionW 1: Boolean\n*OptionCommand C: { \"<1B>&kR\" }\n"
      "*CloseUI: *KPD_kdmDstResolutionW\n"
      "*OpenUI *KPD_kdmDstResolutionW -3: PickOne\n*DefaultKPD_kdmDstResolutionW: KDMDSTRES_600\n"
      "*CloseUI: *KPD_kdmDstResolutionW\n");
  EXPECT_EQ(d.Node("KPD_kdmWmKind")->subIndex, 0) << "a variant before any definition is an ordinary node";
  // The second argument counts the nodes of that name in list order and is not the variant number:
  // 2 finds the variant whose subIndex is -3.
  DescOptionNode* base = d.Node("KPD_kdmDstResolutionW", 0);
  DescOptionNode* one = d.Node("KPD_kdmDstResolutionW", 1);
  DescOptionNode* minus = d.Node("KPD_kdmDstResolutionW", 2);
  ASSERT_TRUE(base && one && minus);
  EXPECT_EQ(one->subIndex, 1);
  EXPECT_EQ(minus->subIndex, -3);
  EXPECT_EQ(one->flags, kDescPickOne) << "the kind words of a variant are not read";
  // Both nodes point to the same data, so a change made through one is seen through the other, and
  // the data must not be released once per node.
  EXPECT_EQ(one->data, base->data);
  EXPECT_EQ(one->defaultIndex, 1) << "without a default line the variant keeps the copied default";
  EXPECT_EQ(minus->defaultIndex, 0);
  // The default line of variant -3 gave it position 0; the base must still have its own 1, for
  // KDMDSTRES_1200.
  EXPECT_EQ(base->defaultIndex, 1);
  EXPECT_STREQ(base->commands->first, "@PJL SET RESOLUTION = ");
  EXPECT_STREQ(base->commands->second, " \r\n");
  // The variant's OptionCommand has the same name as the base's but must not replace it; the two
  // strings of the base were checked just above.
  EXPECT_STREQ(one->commands->first, "\x1B&kR");
  EXPECT_EQ(one->commands->second, nullptr);
  // Variants do not take over the slot: it leads to the base node.
  EXPECT_EQ(*DescHeaderSlot(d.header(), 38), base);
}

// An Identity is resolved when its statement is read, so the source has to be defined above it.
// KPD_kdmDstResolutionH comes too early and stays without data, even though the source follows
// later in the same text.
TEST(Identity, SharesTheSourceOrHasNothingWithoutOne) {
  ParsedDescription d(
      "*OpenUI *KPD_kdmDstResolutionH: Identity *KPD_kdmDstResolutionW\n*CloseUI: *KPD_kdmDstResolutionH\n"
      "*OpenUI *KPD_kdmDstResolutionW: PickOne\n*DefaultKPD_kdmDstResolutionW: KDMDSTRES_1200\n"
      "*KPD_kdmDstResolutionW: IDList { KDMDSTRES_600 KDMDSTRES_1200 }\n*CloseUI: *KPD_kdmDstResolutionW\n"
      "*OpenUI *KPD_kdmCoverMediaType: Identity*KPD_kdmDstResolutionW\n*CloseUI: *KPD_kdmCoverMediaType\n"
      "*OpenUI *KPD_kdmBackCoverMediaType: Identity *KPD_NoSuchName\n*CloseUI: *KPD_kdmBackCoverMediaType\n");
  DescOptionNode* early = d.Node("KPD_kdmDstResolutionH");
  EXPECT_EQ(early->flags, kDescIdentity);
  EXPECT_EQ(early->data, nullptr);
  // An Identity node uses subIndex for the symbol of its source, not for a variant number, and has
  // it even when the source was not yet defined.
  EXPECT_EQ(early->subIndex, SymbolOf("KPD_kdmDstResolutionW"));
  DescOptionNode* source = d.Node("KPD_kdmDstResolutionW");
  DescOptionNode* cover = d.Node("KPD_kdmCoverMediaType");
  // The source's kind flags are added to the Identity flag, 0x1000 | 0x0001 = 0x1001. The
  // statement is read although no space separates Identity from the star.
  EXPECT_EQ(cover->flags, kDescIdentity | kDescPickOne);
  EXPECT_EQ(cover->data, source->data);
  EXPECT_EQ(cover->defaultIndex, 1) << "the source's default stays without a default line of its own";
  EXPECT_EQ(cover->subIndex, source->symbol);
  EXPECT_EQ(d.Node("KPD_kdmBackCoverMediaType")->flags, kDescIdentity);
  // An unknown source name leaves 0 instead of a symbol, which tells this case from a source that
  // merely comes too late.
  EXPECT_EQ(d.Node("KPD_kdmBackCoverMediaType")->subIndex, 0);
}

// The quoted numbers do not fill the fields in the order of the struct. The first goes to first,
// the next three to defaultValue, minimum and maximum, and the rest to fifth through eighth. The
// number before the quotes is lead, or 0 when absent.
TEST(KindData, NumericAndStringValues) {
  struct {
    const char* line;
    DescNumericData expected;
  } numerics[] = {
      {"1 \"2 3 4 5 6 7 8 9\"", {1, 2, 6, 7, 8, 9, 3, 4, 5}},
      {"\"2 3 -4\"", {0, 2, 0, 0, 0, 0, 3, -4, 0}},
      {"13012 \"1 100 25 400\" trailing", {13012, 1, 0, 0, 0, 0, 100, 25, 400}},
      {"\"1 2 x 4\"", {0, 1, 0, 0, 0, 0, 2, 0, 0}},
  };
  for (auto& n : numerics) {
    // A line full of nines comes first, so a field that the second line leaves out must turn 0 and
    // not keep its 9. In "1 2 x 4" reading stops at x, and the 4 does not reach maximum.
    ParsedDescription d(
        std::string("*OpenUI *KPD_kdmScaleH: Numeric\n*NumericValue Scale: 99 \"9 9 9 9 9 9 9 9\"\n") +
        "*NumericValue Scale: " + n.line + "\n*CloseUI: *KPD_kdmScaleH\n");
    auto* data = static_cast<DescNumericData*>(d.Node("KPD_kdmScaleH")->data);
    ASSERT_NE(data, nullptr);
    const DescNumericData& e = n.expected;
    EXPECT_EQ((std::vector<int>{data->lead, data->first, data->fifth, data->sixth, data->seventh,
                                data->eighth, data->defaultValue, data->minimum, data->maximum}),
              (std::vector<int>{e.lead, e.first, e.fifth, e.sixth, e.seventh, e.eighth, e.defaultValue,
                                e.minimum, e.maximum}))
        << n.line;
  }
  // The bar needs spaces around it here, unlike in the kind words of OpenUI: "ASCII|Password"
  // still gives the ASCII class but loses the display flag. An unknown class word falls back to
  // kDescStrMultiByte, an unknown display word to 0.
  struct {
    const char* line;
    uint16_t length, charClass, display;
  } strings[] = {
      {"8 ASCII | Password", 8, kDescStrAscii, kDescStrPassword},
      {"8 ASCII|Password", 8, kDescStrAscii, 0},
      {"16 Capital | ShowSmall", 16, kDescStrCapital, kDescStrShowSmall},
      {"4 Odd | Unknown", 4, kDescStrMultiByte, 0},
      {"32 Small", 32, kDescStrSmall, 0},
  };
  for (auto& s : strings) {
    // The first StringValue line sets another length, class and display. "32 Small" names no
    // display, so the expected 0 shows that ShowCapital was cleared and not kept.
    ParsedDescription d(
        std::string("*OpenUI *KPD_kdmUserID: String\n*DefaultKPD_kdmUserID: KDMDSTRES_600\n") +
        "*StringValue User: 1 Numeric | ShowCapital\n*StringValue User: " + s.line +
        "\n*CloseUI: *KPD_kdmUserID\n");
    auto* data = static_cast<DescStringData*>(d.Node("KPD_kdmUserID")->data);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lengthLimit, s.length) << s.line;
    EXPECT_EQ(data->charClass, s.charClass) << s.line;
    EXPECT_EQ(data->display, s.display) << s.line;
    // The default comes from its own line ahead of both StringValue lines, so neither of them may
    // rebuild the data from zero.
    EXPECT_EQ(data->defaultValue, 600) << "the default stays";
  }
}

// No block is open at any point, so the value, default, numeric and command lines have no option
// to go to. The stray CloseUI and the unknown keyword must pass without creating a node either.
TEST(Statements, OutsideABlockTheBlockStatementsDoNothing) {
  ParsedDescription d(
      "*KPD_kdmWmKind KDMWMKIND_TEXT: \"x\"\n*DefaultKPD_kdmWmKind: KDMWMKIND_TEXT\n*NumericValue N: \"1\"\n"
      "*OptionCommand C: { \"a\" }\n*CloseUI: *KPD_kdmWmKind\n*UnknownKeyword: 1\n");
  EXPECT_EQ(d.NodeCount(), 0);
}

}  // namespace
