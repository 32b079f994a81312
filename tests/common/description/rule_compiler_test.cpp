// The rule compiler through the description reader: Judge programs, element
// groups and their references, as a description file states them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/description/desc_parse.h"
#include "common/description/desc_symbols.h"
#include "common/description/rule_compiler.h"
#include "common/tables/symbol_tables.h"
#include "tests/support/build_paths.h"

namespace {

struct Parsed {
  DescParseState* state = nullptr;
  explicit Parsed(const std::string& text) {
    state = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
  }
  ~Parsed() { DescFreeParseState(state); }
};

uint16_t Id(const char* name) {
  DescName n{};
  EXPECT_TRUE(DescFindName(name, &n)) << name;
  return n.optionId;
}
uint16_t Sym(const char* name) {
  DescName n{};
  EXPECT_TRUE(DescFindName(name, &n)) << name;
  return n.symbol;
}
uint16_t Val(const char* name) {
  uint16_t v = 0;
  EXPECT_TRUE(DescFindValue(name, &v)) << name;
  return v;
}

// A program as "kind:value ..." text.
std::string ProgramText(const DescJudgeNode* j) {
  std::string s;
  for (uint32_t i = 0; i < j->programSize / sizeof(RuleInstr); ++i) {
    if (i) s += " ";
    s += std::to_string(j->program[i].kind) + ":" + std::to_string(j->program[i].value);
  }
  return s;
}

const DescJudgeNode* FindJudge(const DescParseState* s, int32_t number) {
  for (const DescJudgeNode* j = s->judges; j; j = j->next)
    if (j->number == number) return j;
  return nullptr;
}

std::string Op(int id) { return "1:" + std::to_string(id); }
std::string K(int v) { return "2:" + std::to_string(v); }

TEST(RuleCompiler, JudgeExpressionsCompileLeftToRightOrAreRefused) {
  const std::string color = Op(Id("KPD_dmColor")), duplex = Op(Id("KPD_dmDuplex"));
  struct Case {
    std::string expression;
    std::string program;  // empty: the Judge is refused
  } cases[] = {
      {"KPD_dmColor == 1 && (KPD_dmDuplex == 2)", color + " 2:1 3:1 " + duplex + " 2:2 3:1 3:3 3:10"},
      // No precedence: ((A == 1) && B) == 2.
      {"KPD_dmColor == 1 && KPD_dmDuplex == 2", color + " 2:1 3:1 " + duplex + " 3:3 2:2 3:1 3:10"},
      {"!(KPD_dmColor == 1)", color + " 2:1 3:1 3:5 3:10"},
      {"!KPD_dmColor", color + " 3:5 3:10"},
      {"KPD_dmColor >= KDMJOBWEAVER_JOBWEAVER", color + " " + K(Val("KDMJOBWEAVER_JOBWEAVER")) + " 3:8 3:10"},
      {"KPD_dmColor == 65535", color + " 2:65535 3:1 3:10"},
      {"KPD_dmColor == 1 KPD_dmDuplex", ""},  // two values left
      {"==", ""},
      {"KPD_dmColor && !KPD_dmDuplex", ""},  // `!` emitted before its operand
      {"KPD_dmColor && (!KPD_dmDuplex)", color + " " + duplex + " 3:5 3:3 3:10"},
      {"KPD_dmColor == 65536", ""},  // constants are 16-bit words: refused, not cut
      {"KPD_dmColor == 70000", ""},
      {"(KPD_dmColor == 1", ""},  // bracket never closed
      {"KPD_dmColor == 1)", ""},
      {"NoSuchName == 1", ""},
  };
  for (const Case& c : cases) {
    Parsed p("*Judge 7: " + c.expression + "\n");
    ASSERT_NE(p.state, nullptr);
    const DescJudgeNode* j = FindJudge(p.state, 7);
    if (c.program.empty()) {
      EXPECT_EQ(j, nullptr) << c.expression;
    } else {
      ASSERT_NE(j, nullptr) << c.expression;
      EXPECT_EQ(ProgramText(j), c.program) << c.expression;
    }
  }
}

TEST(RuleCompiler, NamedJudgesAreInlinedOnlyAfterTheirDefinition) {
  Parsed p(
      "*Judge 2: Big && KPD_dmColor\n"
      "*Judge 8=Big: KPD_dmCopies > 3\n"
      "*Judge 9: Big && KPD_dmColor\n"
      "*Judge 0: KPD_dmColor\n"
      "*Judge 10=Broken: KPD_dmColor KPD_dmColor\n"
      "*Judge 11: Broken\n");
  ASSERT_NE(p.state, nullptr);
  EXPECT_EQ(FindJudge(p.state, 2), nullptr);
  ASSERT_NE(FindJudge(p.state, 9), nullptr);
  EXPECT_EQ(ProgramText(FindJudge(p.state, 9)),
            Op(Id("KPD_dmCopies")) + " 2:3 3:6 " + Op(Id("KPD_dmColor")) + " 3:3 3:10");
  EXPECT_EQ(FindJudge(p.state, 0), nullptr);
  EXPECT_EQ(FindJudge(p.state, 10), nullptr);
  EXPECT_EQ(FindJudge(p.state, 11), nullptr);  // its name leads nowhere
}

// Judges that each name the one before twice double their programs: 21 of
// them in about 500 bytes ask for a program of 2^22 records (16 MB). The
// program grows by doubling its room and is kept once, at its own size, so the
// parse takes about twice the programs' size (growing by a fixed step, with
// every old buffer kept, it took gigabytes).
TEST(RuleCompiler, DoublingJudgesCompileInLinearTime) {
  std::string text = "*Judge 1=D1: KPD_dmCopies == 1\n";
  for (int n = 2; n <= 21; ++n) {
    const std::string previous = "D" + std::to_string(n - 1);
    text +=
        "*Judge " + std::to_string(n) + "=D" + std::to_string(n) + ": " + previous + " && " + previous + "\n";
  }
  Parsed p(text);
  ASSERT_NE(p.state, nullptr);
  const DescJudgeNode* last = FindJudge(p.state, 21);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->programSize / sizeof(RuleInstr), 1u << 22);
  uint64_t bytes = 0;
  for (const DescJudgeNode* j = p.state->judges; j; j = j->next) bytes += j->programSize;
  EXPECT_EQ(bytes, (uint64_t{1} << 25) - 16);
  EXPECT_EQ(p.state->programBytes, bytes) << "every Judge's program counts once towards the bound";
}

// The Judge programs of a description may not outgrow what a compiled
// description holds: the program that would pass the bound refuses the whole
// description, with its reason.
TEST(RuleCompiler, ProgramsBeyondTheBlockLimitRefuseTheDescription) {
  for (uint64_t room : {16u, 15u}) {  // "KPD_dmCopies == 1" and its end take 16 bytes
    DescParseState* state = DescCreateParseState();
    ASSERT_NE(state, nullptr);
    state->programBytes = kDescMaxProgramBytes - room;
    DescTextBuffer value;
    ASSERT_TRUE(DescBufferInit(&value));
    const char kExpression[] = "KPD_dmCopies == 1";
    ASSERT_TRUE(DescBufferAssign(&value, kExpression, sizeof kExpression - 1));
    uint32_t bytes = 0;
    const RuleInstr* program = RuleCompileExpr(state, &value, &bytes);
    EXPECT_EQ(program != nullptr, room == 16) << room;
    EXPECT_EQ(state->refusal, room == 16 ? kDescAccepted : kDescRefusedLongRules) << room;
    DescBufferFree(&value);
    DescFreeParseState(state);
  }
  EXPECT_NE(std::string(DescRefusalText(kDescRefusedLongRules)).find("rule programs"), std::string::npos);
}

TEST(RuleCompiler, ProgramCheck) {
  const RuleInstr ok[] = {{1, 8}, {2, 1}, {3, 1}, {3, 10}};
  const RuleInstr notOnly[] = {{1, 8}, {3, 5}, {3, 10}};
  const RuleInstr missing[] = {{1, 8}, {3, 1}, {3, 10}};
  const RuleInstr unknownKind[] = {{1, 8}, {4, 0}, {3, 10}};
  const RuleInstr noEnd[] = {{1, 8}, {2, 1}, {3, 1}};
  EXPECT_TRUE(RuleCheckProgram(ok, 4));
  EXPECT_TRUE(RuleCheckProgram(notOnly, 3));
  EXPECT_FALSE(RuleCheckProgram(missing, 3));
  EXPECT_FALSE(RuleCheckProgram(unknownKind, 3));
  EXPECT_FALSE(RuleCheckProgram(noEnd, 3));
  EXPECT_FALSE(RuleCheckProgram(nullptr, 0));
  // 127 values at once are allowed, 128 are not.
  for (int n : {127, 128}) {
    std::vector<RuleInstr> p(n, RuleInstr{2, 1});
    p.insert(p.end(), n - 1, RuleInstr{3, 4});
    p.push_back({3, 10});
    EXPECT_EQ(RuleCheckProgram(p.data(), static_cast<uint32_t>(p.size())), n == 127) << n;
  }
}

const DescRuleNode* Definition(const DescParseState* s, DescRuleKind kind, int32_t number) {
  for (const DescRuleNode* d = s->definitions[kind]; d; d = d->next)
    if (d->number == number) return d;
  return nullptr;
}

TEST(RuleCompiler, ElementGroupsTakeTheirFieldsAndReferences) {
  Parsed p(
      "*OpenUI *KPD_dmCopies: Numeric\n"
      "*NumericValue Copies: \"1 5 1 999\"\n"
      "*CloseUI: *KPD_dmCopies\n"
      "*Judge 12=Wide: KPD_dmColor == 1\n"
      "*Item 1: { KDMJOBWEAVER_PASSTHROUGH Judge12 Judge 12 NoSuchValue Wide NULL Item3 }\n"
      "*Action 4=Reset: { KPD_dmCopies Default KPD_dmColor 2 NoTarget KDMJOBWEAVER_JOBWEAVER }\n"
      "*Transact 5: { NULL Reset Wide Action4 }\n"
      "*AlertAction 6: { IDCANCELBUTTON Transact5 NoDialog NoItem }\n"
      "*Alert 7: { Wide KPD_ScaleIllegalMessage MB_ICONQUESTION MB_YESNO AlertDialog AlertAction6 "
      "NULL NoMessage Loud MB_FOO Never NULL }\n"
      "*Item 0: { KDMJOBWEAVER_OFF NULL NULL NULL }\n"
      "*Action 8: { KPD_dmColor 1\n");
  ASSERT_NE(p.state, nullptr);

  const DescRuleNode* item = Definition(p.state, kRuleItem, 1);
  ASSERT_NE(item, nullptr);
  const auto* v1 = static_cast<const ValueRule*>(item->first);
  ASSERT_NE(v1, nullptr);
  // `Judge12` is Judge 12; `Judge` alone is none and `12` takes the next place.
  EXPECT_EQ(v1->value, Val("KDMJOBWEAVER_PASSTHROUGH"));
  EXPECT_EQ(v1->disableJudge, 12u);
  EXPECT_EQ(v1->displayJudge, 0u);
  EXPECT_EQ(v1->lockJudge, 0u);  // "12" is no Judge reference
  const ValueRule* v2 = v1->next;
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(v2->value, 0);           // no such value symbol
  EXPECT_EQ(v2->disableJudge, 12u);  // the name Wide
  EXPECT_EQ(v2->displayJudge, 0u);   // NULL
  EXPECT_EQ(v2->lockJudge, 0u);      // a reference of another kind
  EXPECT_EQ(v2->next, nullptr);

  const auto* a = static_cast<const ActionItem*>(Definition(p.state, kRuleAction, 4)->first);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->target, Id("KPD_dmCopies"));
  EXPECT_EQ(a->targetKind, 0);
  EXPECT_EQ(a->value, 5);  // the description default parsed so far
  ASSERT_NE(a->next, nullptr);
  EXPECT_EQ(a->next->target, Id("KPD_dmColor"));
  EXPECT_EQ(a->next->value, 2);
  ASSERT_NE(a->next->next, nullptr);
  EXPECT_EQ(a->next->next->target, 0);
  EXPECT_EQ(a->next->next->value, Val("KDMJOBWEAVER_JOBWEAVER"));

  const auto* t = static_cast<const TransactPair*>(Definition(p.state, kRuleTransact, 5)->first);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->judge, 0u);
  EXPECT_EQ(t->action, 4u);
  ASSERT_NE(t->next, nullptr);
  EXPECT_EQ(t->next->judge, 12u);
  EXPECT_EQ(t->next->action, 4u);

  const auto* b = static_cast<const AlertBranch*>(Definition(p.state, kRuleAlertAction, 6)->first);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->button, static_cast<int16_t>(Sym("IDCANCELBUTTON")));
  EXPECT_EQ(b->transact, 5u);
  EXPECT_EQ(b->dialog, 0);
  EXPECT_EQ(b->control, 0);

  const auto* al = static_cast<const AlertRec*>(Definition(p.state, kRuleAlert, 7)->first);
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->judge, 12u);
  EXPECT_EQ(al->message, static_cast<int16_t>(TblFindMessageByName(nullptr, "KPD_ScaleIllegalMessage")->id));
  EXPECT_EQ(al->icon, 0x20);
  EXPECT_EQ(al->buttons, 4);
  EXPECT_EQ(al->timing, 3);
  EXPECT_EQ(al->alertAction, 6u);
  ASSERT_NE(al->next, nullptr);
  EXPECT_EQ(al->next->message, 0);
  EXPECT_EQ(al->next->icon, -1);
  EXPECT_EQ(al->next->buttons, -1);
  EXPECT_EQ(al->next->timing, -1);

  EXPECT_EQ(Definition(p.state, kRuleItem, 0), nullptr);
  EXPECT_EQ(Definition(p.state, kRuleAction, 8), nullptr);  // its group is never closed
}

}  // namespace

namespace {

// The sample model's rules: every rule statement of the file compiles.
TEST(RuleCompiler, EverySampleRuleStatementCompiles) {
  std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  Parsed p(text);
  ASSERT_NE(p.state, nullptr);
  auto statements = [&](const std::string& keyword) {
    int n = 0;
    for (size_t at = 0; (at = text.find("\n*" + keyword + " ", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  auto count = [](const auto* first) {
    int n = 0;
    for (; first; first = first->next) ++n;
    return n;
  };
  EXPECT_EQ(count(p.state->judges), statements("Judge"));
  const struct {
    DescRuleKind kind;
    const char* keyword;
  } kinds[] = {{kRuleItem, "Item"},
               {kRuleAction, "Action"},
               {kRuleTransact, "Transact"},
               {kRuleAlertAction, "AlertAction"},
               {kRuleAlert, "Alert"}};
  for (const auto& k : kinds) {
    EXPECT_GT(statements(k.keyword), 0) << k.keyword;
    EXPECT_EQ(count(p.state->definitions[k.kind]), statements(k.keyword)) << k.keyword;
  }
  EXPECT_GT(count(p.state->ruleSets), 0);
}

}  // namespace

namespace {

// Dialog and control names of actions and alert branches compile to the
// dialog id and the control id; a control is looked for in the branch's own
// dialog first; unknown names give 0.
TEST(RuleCompiler, DialogAndControlNamesTakeTheirIds) {
  Parsed p(
      "*Action 1: { KPD_IDD_DIALOG_PRINTTYPE 0 }\n"
      "*AlertAction 2: { IDOKBUTTON NULL KPD_IDD_DIALOG_PRINTTYPE KPD_IDC_PRINTTYPE_EDIT_PASSWORD "
      "IDCANCELBUTTON NULL KPD_IDD_BASIC KPD_IDC_BASIC_EDIT_COPIES "
      "IDYESBUTTON NULL KPD_IDD_DIALOG_PASSWORD_INPUT KPD_IDC_PRINTTYPE_EDIT_PASSWORD "
      "IDNOBUTTON NULL KPD_IDD_NOSUCH KPD_IDC_NOSUCH }\n");
  ASSERT_NE(p.state, nullptr);
  const auto* a = static_cast<const ActionItem*>(Definition(p.state, kRuleAction, 1)->first);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->target, 1019);
  EXPECT_EQ(a->targetKind, 1);
  struct Branch {
    int16_t dialog, control;
  } const expected[] = {
      {1019, 2245},  // the job-type dialog's password field
      {1002, 2059},  // the basic page's copies, not the preset page's 2029 that shows the same option
      {4005, 2245},  // not in the named dialog: the first item of that name
      {0, 0},
  };
  const auto* b = static_cast<const AlertBranch*>(Definition(p.state, kRuleAlertAction, 2)->first);
  for (const Branch& e : expected) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->dialog, e.dialog);
    EXPECT_EQ(b->control, e.control);
    b = b->next;
  }
  EXPECT_EQ(b, nullptr);
}

}  // namespace
