// Command strings and command groups, and the rule statements as the reader
// keeps them for the rule compiler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/description/desc_parsed.h"

namespace {

using kelptest::CommandList;
using kelptest::ParsedDescription;
using kelptest::SymbolOf;
using kelptest::TemplateText;

// Two Judges with names, for the conditions of the templates.
const std::string kJudges =
    "*Judge 4=DuplexOn: KPD_kdmFuncSelectDuplex == 1\n"
    "*Judge 7=ColorModel: KPD_kdmMachineTypeColor == 1\n";

// Builds the text that TemplateText gives for an option command: the option's symbol number, a dot
// and the number after the name, 0 when the statement has none. Looking the symbol up keeps the
// expectations free of fixed symbol numbers.
std::string G(const char* option, int sub = 0) {
  return "G" + std::to_string(SymbolOf(option)) + "." + std::to_string(sub);
}

// A text needs a non-empty quoted string to be kept, so numbers 5 and 6 leave no node. The number
// may be negative, and a word that is no number, as x7, counts as 0 while its text stays.
TEST(CommandStrings, NumberedTextsInFileOrder) {
  ParsedDescription d(
      "*CommandString 1: \"<1B>%%-12345X@PJL <0D0A>\"\n*CommandString 20: \"<1B>&kB\"\n"
      "*CommandString -3: \"neg\"\n*CommandString 5: missing\n*CommandString 6: \"\"\n*CommandString x7: "
      "\"x\"\n");
  std::vector<std::pair<int, std::string>> got;
  for (DescCommandString* c = d.state()->commandStrings; c; c = c->next) {
    got.emplace_back(c->number, c->text);
    // The stored size includes the terminating zero: "neg" has size 4.
    EXPECT_EQ(c->size, std::string(c->text).size() + 1);
  }
  // Hex in angle brackets has become bytes, <0D0A> giving two of them, and the doubled percent
  // sign has become a single one.
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                     {1, "\x1B%-12345X@PJL \r\n"}, {20, "\x1B&kB"}, {-3, "neg"}, {0, "x"}}));
}

// The items stand between the braces of one JobStart group. In the expected text C is a template
// with its condition's Judge number, 0 for none, S a numbered string, F the FontType item and G an
// option command. A second pair of parentheses is the else branch.
struct GroupCase {
  const char* name;
  std::string items;
  std::string expected;  // the JobStart template as text, "-" for none
};

class CommandGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(CommandGroups, ItemsAndTemplates) {
  // The Judges come first because a condition name is looked up while the group is being read; a
  // name defined further down would not be found.
  ParsedDescription d(kJudges + "*CommandGroup Job: JobStart {" + GetParam().items + "}\n");
  EXPECT_EQ(TemplateText(d.header()->jobStart), GetParam().expected);
}

// An ElseIf becomes a template inside the else branch of the one before it. In ElseAndElseIf,
// DuplexOn gives C4(S3), its ElseIf on ColorModel adds (C7(S4)...), and Judge9 with the last Else
// closes it as (C9(S5)(S6)). Judge9 is defined nowhere: the number is taken from the word itself,
// while an unknown name such as Nobody gives condition 0.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandGroups,
    ::testing::Values(
        GroupCase{"Strings", "\n Type : StringType 1\n Type : StringType 20 Type : FontType\n",
                  "C0(S1 S20 F)"},
        GroupCase{"OptionCommands",
                  " Type : GroupType *KPD_dmOrientation\n Type : GroupType *KPD_dmOrientation 1",
                  "C0(" + G("KPD_dmOrientation") + " " + G("KPD_dmOrientation", 1) + ")"},
        GroupCase{"StringZeroIsDropped", " Type : StringType 0 Type : StringType 2 ", "C0(S2)"},
        // The colon must stand apart: here it ends the word and the skip runs
        // on to the colon of the next item, so the first item is lost.
        GroupCase{"ColonTrap", " Type: StringType 3\n Type : StringType 2\n Type : StringType 4 ",
                  "C0(S2 S4)"},
        GroupCase{"UnknownOptionDropsTheRestOfItsLine",
                  " Type : GroupType *KPD_NoSuchName 2 Type : StringType 9\n Type : StringType 3\n",
                  "C0(S3)"},
        GroupCase{"UnknownItemWordEndsTheList", " Type : StringType 1 Else : StringType 2 ", "C0(S1)"},
        GroupCase{"ConditionByNameOrNumber",
                  " Command : DuplexOn { Type : StringType 5 }\n Command : Judge7 {Type : StringType 6}\n"
                  " Command : NULL { Type : StringType 7 } Command : Nobody { Type : StringType 8 } ",
                  "C0(C4(S5) C7(S6) C0(S7) C0(S8))"},
        GroupCase{"ElseAndElseIf",
                  " Command : ColorModel { Type : StringType 1 } Else { Type : StringType 2 }\n"
                  " Command : DuplexOn { Type : StringType 3 } ElseIf: ColorModel { Type : StringType 4 }"
                  " ElseIf : Judge9 { Type : StringType 5 } Else { Type : StringType 6 }\n"
                  " Type : StringType 7",
                  "C0(C7(S1)(S2) C4(S3)(C7(S4)(C9(S5)(S6))) S7)"},
        GroupCase{
            "NestedCommands",
            " Command : ColorModel {\n  Command : DuplexOn { Type : FontType }\n  Type : StringType 2\n }",
            "C0(C7(C4(F) S2))"},
        GroupCase{"ElseOnlyAfterACondition",
                  " Command : NULL { Type : StringType 1 } Else { Type : StringType 2 }", "C0(C0(S1))"},
        GroupCase{"CommandWithoutBlockIsDropped", " Command : DuplexOn Type : StringType 3 ", "C0(S3)"},
        GroupCase{"EmptyNestedTemplate", " Command : DuplexOn { } Type : StringType 1 ", "C0(- S1)"},
        GroupCase{"EmptyGroupHasNoTemplate", " ", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second JobStart replaces the first, so S2 is expected and not S1. PageHeader reaches none of
// the five fields, and the last PageEnd has no braces, so the S5 of the earlier one must survive
// it.
TEST(CommandGroupsHeader, EachGroupHasItsFieldAndTheLaterWins) {
  ParsedDescription d(
      "*CommandGroup A: JobStart { Type : StringType 1 }\n*CommandGroup A: JobStart { Type : StringType 2 }\n"
      "*CommandGroup A: JobEnd { Type : StringType 3 }\n*CommandGroup A: PageStart { Type : StringType 4 }\n"
      "*CommandGroup A: PageEnd { Type : StringType 5 }\n*CommandGroup A: DocReset { Type : StringType 6 }\n"
      "*CommandGroup A: PageHeader { Type : StringType 7 }\n*CommandGroup A: PageEnd Type : StringType 8\n");
  DescHeader* h = d.header();
  EXPECT_EQ(TemplateText(h->jobStart) + TemplateText(h->jobEnd) + TemplateText(h->pageStart) +
                TemplateText(h->pageEnd) + TemplateText(h->docReset),
            "C0(S2)C0(S3)C0(S4)C0(S5)C0(S6)");
}

// The limit on depth lies somewhere between the two inputs: 40 nested blocks are accepted and a
// chain of 100 ElseIf is refused. A change of the limit has to stay within that range or change
// this test.
TEST(CommandGroupsHeader, NestingIsBounded) {
  std::string deep = "*CommandGroup A: JobStart {";
  for (int i = 0; i < 40; ++i) deep += " Command : Judge1 {";
  deep += " Type : FontType";
  for (int i = 0; i < 40; ++i) deep += " }";
  ParsedDescription ok(deep + " }\n");
  EXPECT_NE(ok.header()->jobStart, nullptr);

  // An ElseIf chain nests templates without nesting braces.
  std::string chain = "*CommandGroup A: JobStart { Command : Judge1 { Type : FontType }";
  // Every link goes into the else branch of the link before, so the templates end up about 100
  // deep although the braces never go deeper than two.
  for (int i = 0; i < 100; ++i) chain += " ElseIf: Judge2 { Type : FontType }";
  ParsedDescription refused(chain + " }\n*CommandGroup A: JobEnd { Type : FontType }\n");
  // The whole statement is dropped, not cut off at the limit: the field stays null even though its
  // first Command was well formed.
  EXPECT_EQ(refused.header()->jobStart, nullptr);
  EXPECT_NE(refused.header()->jobEnd, nullptr) << "parsing goes on after the refused statement";
}

// A definition needs a number other than 0 and a body of the right form. Judge 0, the empty Judge
// 4, Item 2 without braces and Item 0 are refused, yet an empty pair of braces is enough for Alert
// 2.
TEST(Rules, NumberedDefinitionsAndTheirNames) {
  ParsedDescription d(
      "*Judge 3=Big: KPD_dmCopies > 3\n*Judge 0=Zero: 1\n*Judge 4: \n*Judge 5=Other: 1 == 1\n"
      "*Item 1=Values: { A NULL NULL NULL }\n*Item 2: no braces\n*Item 0: { }\n"
      "*Action 1: { KPD_dmCopies 1 }\n*Action 2=SetTwo: { KPD_dmCopies 2 }\n"
      "*Transact 1=T: { Big SetTwo }\n*AlertAction 1: { IDOKBUTTON NULL NULL NULL }\n*Alert 2=Al: { }\n"
      "*CommandGroup A: JobStart { Command : Big { Type : FontType } Command : Zero { Type : FontType } }\n");
  DescParseState* s = d.state();
  std::vector<int> judges;
  for (DescJudgeNode* j = s->judges; j; j = j->next) judges.push_back(j->number);
  EXPECT_EQ(judges, (std::vector<int>{3, 5}));
  // Collects the numbers of one kind in list order, which the comparisons below expect to be file
  // order.
  auto numbers = [&](DescRuleKind kind) {
    std::vector<int> out;
    for (DescRuleNode* n = s->definitions[kind]; n; n = n->next) out.push_back(n->number);
    return out;
  };
  EXPECT_EQ(numbers(kRuleItem), (std::vector<int>{1}));
  EXPECT_EQ(numbers(kRuleAction), (std::vector<int>{1, 2}));
  EXPECT_EQ(numbers(kRuleTransact), (std::vector<int>{1}));
  EXPECT_EQ(numbers(kRuleAlertAction), (std::vector<int>{1}));
  EXPECT_EQ(numbers(kRuleAlert), (std::vector<int>{2}));
  // Names resolve while the file is read; a refused Judge's name was never registered.
  EXPECT_EQ(TemplateText(d.header()->jobStart), "C0(C3(F) C0(F))");
  for (DescRuleName* n : s->ruleNames) EXPECT_EQ(n, nullptr) << "the names are gone after the parse";
}

// An entry is eight words: the option, two Judges, an Item, an Alert, two Transacts and the lock
// Judge. A reference is a defined name or a kind word with its number, so Judge2 and Transact7
// work without a definition.
TEST(Rules, ExclusiveEntriesBecomeRuleSets) {
  ParsedDescription d(
      "*Judge 1=Off: KPD_kdmFuncSelectDuplex == 0\n*Transact 6=Follow: { Off Action1 }\n"
      "*Item 2=Vals: { X NULL NULL NULL }\n*Alert 9=Warn: { }\n"
      "*Exclusive: { KPD_kdmFuncSelectDuplex Off Judge2 Vals Warn Follow Transact7 Judge3\n"
      "  KPD_NoSuchName Item2 NULL NULL NULL NULL NULL NULL\n  KPD_dmCopies Judge1 }\n"
      "*Exclusive: { KPD_ConvertDevmode NULL NULL NULL NULL Transact6 NULL NULL }\n"
      "*Exclusive: KPD_dmColor Judge1 NULL NULL NULL NULL NULL NULL\n");
  std::vector<std::vector<int>> sets;
  // The fields are listed in the order of the words of an entry, so each row below can be read
  // against its entry in the text.
  for (RuleSet* r = d.state()->ruleSets; r; r = r->next)
    sets.push_back({r->symbol, int(r->disableJudge), int(r->displayJudge), int(r->item), int(r->alert),
                    int(r->transact1), int(r->transact2), int(r->lockJudge)});
  // The entry of KPD_dmCopies ends after two words and its other fields are 0. The second
  // statement adds to the list instead of replacing it, and the third adds nothing because it has
  // no braces.
  EXPECT_EQ(sets, (std::vector<std::vector<int>>{
                      {SymbolOf("KPD_kdmFuncSelectDuplex"), 1, 2, 2, 9, 6, 7, 3},
                      {0, 0, 0, 0, 0, 0, 0, 0},  // unknown option; an Item where a Judge is wanted is none
                      {SymbolOf("KPD_dmCopies"), 1, 0, 0, 0, 0, 0, 0},
                      {SymbolOf("KPD_ConvertDevmode"), 0, 0, 0, 0, 6, 0, 0},
                  }));
  EXPECT_EQ(d.header()->firstRuleSet, nullptr) << "the header gets its rule sets when the image is built";
}

}  // namespace
