// The sample model family's description, read whole: every statement is taken,
// the counts of what it holds, and the references inside it all resolve.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "common/description/desc_dispatch.h"
#include "tests/common/description/desc_parsed.h"
#include "tests/support/build_paths.h"

namespace {

using kelptest::CommandList;
using kelptest::EntryOf;
using kelptest::EntryValues;
using kelptest::ParsedDescription;
using kelptest::SymbolOf;
using kelptest::ValueOf;

// The lambda runs on the first call only, so the tests share one copy of the text and the returned
// reference stays valid until the program ends. Binary mode keeps the line ends as stored, so byte
// positions in a failure message match the file. If the file cannot be opened the result is an
// empty string, not an error here; the exact counts in the tests then fail.
const std::string& SampleText() {
  static const std::string text = [] {
    std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

TEST(SampleDescription, EveryStatementIsTaken) {
  const std::string& text = SampleText();
  DescReader reader;
  // The length goes in explicitly, so the end of the text does not depend on a terminating zero.
  DescReaderOpenMemory(&reader, text.data(), static_cast<uint32_t>(text.size()));
  DescStatement st;
  ASSERT_TRUE(DescStatementInit(&st));
  DescParseState* state = DescCreateParseState();
  int statements = 0;
  std::string refused;
  // The status is fetched in the condition, so the end status leaves the loop before the statement
  // is counted or dispatched. A status that is neither end nor read means malformed input and
  // stops the test, with the reader's position as the hint where to look.
  for (int status; (status = DescReadStatement(&st, &reader)) != kDescStatusEnd;) {
    ASSERT_EQ(status, kDescStatusRead) << "malformed before byte " << (reader.next - reader.base);
    ++statements;
    // A refused statement is collected and the loop goes on, so one run names all the refused
    // statements instead of stopping at the first.
    if (DescDispatchStatement(state, &st) != kDescStatusRead)
      refused += std::string(st.keyword.bytes) + " " + st.option.bytes + " " + st.qualifier.bytes + "\n";
  }
  EXPECT_EQ(refused, "");
  // The exact count catches a reader that ends early or skips statements, which an empty list of
  // refusals would not show.
  EXPECT_EQ(statements, 1949);
  DescFreeParseState(state);
  DescStatementFree(&st);
}

// The description is parsed once for the whole suite and the tests share the result through a
// static pointer. They must only read it: a change made by one test would be seen by those that
// run after it.
class Sample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample_ = new ParsedDescription(SampleText()); }
  static void TearDownTestSuite() { delete sample_; }
  static ParsedDescription* sample_;
};
ParsedDescription* Sample::sample_ = nullptr;

TEST_F(Sample, HeaderAndCounts) {
  DescParseState* s = sample_->state();
  DescHeader* h = s->header;
  // The cast to char16_t allows a comparison with u"" literals whatever the width of wchar_t on
  // the platform. It relies on the stored text being 16-bit units ended by a zero.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(h->version)), u"7.62");
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(h->uiResDllName)), u"KC52R1US.DLL");
  EXPECT_EQ(sample_->NodeCount(), 460);
  // A generic lambda, because the lists have different node types and share only a next member. An
  // empty list counts as 0.
  auto count = [](auto* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
  };
  EXPECT_EQ(count(s->commandStrings), 23);
  EXPECT_EQ(count(s->judges), 186);
  // Definitions are kept in one list per rule kind, indexed by the kind, so each kind is counted
  // separately.
  EXPECT_EQ(count(s->definitions[kRuleItem]), 24);
  EXPECT_EQ(count(s->definitions[kRuleAction]), 66);
  EXPECT_EQ(count(s->definitions[kRuleTransact]), 56);
  EXPECT_EQ(count(s->definitions[kRuleAlertAction]), 4);
  EXPECT_EQ(count(s->definitions[kRuleAlert]), 10);
  EXPECT_EQ(count(s->ruleSets), 308);
  EXPECT_EQ(h->deviceFontCount, 10u);
  EXPECT_EQ(h->fontCartridgeCount, 3u);
}

TEST_F(Sample, PapersTraysAndFonts) {
  DescOptionNode* paper = sample_->Node("KPD_dmPaperSize");
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->flags, kDescPickPage);
  EXPECT_EQ(EntryValues(paper).size(), 29u);  // with the ten stored custom sizes
  // defaultIndex is a position in the entry list, not a paper value, so it has to go through the
  // values before it can be compared with DMPAPER_A4.
  EXPECT_EQ(EntryValues(paper)[paper->defaultIndex], ValueOf("DMPAPER_A4"));
  int records = 0, conditional = 0;
  // The node's data is untyped; the entry type follows from the kDescPickPage flag checked above.
  // The link sits in the base part and points to a base, so the cast back to DescPageEntry needs
  // base to be its first member.
  for (auto* e = static_cast<DescPageEntry*>(paper->data); e;
       e = reinterpret_cast<DescPageEntry*>(e->base.next)) {
    for (PageValueRec* r = e->pages; r; r = r->next) {
      ++records;
      // The comparison adds 1 for a record with a condition and 0 for one whose condition symbol
      // is 0.
      conditional += r->conditionSymbol != 0;
      EXPECT_TRUE(r->resolution == 600 || r->resolution == 1200);
      EXPECT_TRUE(r->orientation == ValueOf("DMORIENT_PORTRAIT") ||
                  r->orientation == ValueOf("DMORIENT_LANDSCAPE"));
      // Offset plus extent may reach the paper's edge but not pass it, in either direction.
      EXPECT_LE(r->x + r->width, r->paperWidth);
      EXPECT_LE(r->y + r->height, r->paperHeight);
    }
  }
  EXPECT_EQ(records, 70);
  EXPECT_EQ(conditional, 8);
  auto* a4 = reinterpret_cast<DescPageEntry*>(EntryOf(paper, "DMPAPER_A4"));
  // Sizes are in tenths of a millimetre: A4 is 210 by 297 mm, hence 2100 by 2970.
  EXPECT_EQ(a4->paperWidth, 2100);
  EXPECT_EQ(a4->paperHeight, 2970);

  DescOptionNode* source = sample_->Node("KPD_dmDefaultSource");
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(EntryValues(source).size(), 7u);
  auto* lct = reinterpret_cast<DescSlotEntry*>(EntryOf(source, "DMBIN_LCT"));
  // Fatal on purpose, since papers[0] is read next and needs a filled list.
  ASSERT_EQ(lct->count, 2);
  EXPECT_EQ(lct->papers[0], ValueOf("DMPAPER_A4"));
  // Manual feed lists 29 papers, the same number as the paper size option has entries.
  EXPECT_EQ(reinterpret_cast<DescSlotEntry*>(EntryOf(source, "DMBIN_MANUAL"))->count, 29);

  auto* substitute =
      reinterpret_cast<DescFontTableEntry*>(EntryOf(sample_->Node("KPD_kdmTTFont"), "KDMTTFONT_SUBSTITUTE"));
  ASSERT_NE(substitute, nullptr);
  EXPECT_EQ(substitute->count, 6);
  EXPECT_STREQ(substitute->secondNames[4], "Courier");
}

TEST_F(Sample, EveryKindOfOption) {
  // The set holds whole flag values, so a combination such as kDescBoolean with kDescTypeUnknown
  // must occur as such; a plain kDescBoolean node does not satisfy it.
  std::set<int> kinds;
  for (DescOptionNode* n = sample_->header()->firstNode; n; n = n->next) kinds.insert(n->flags);
  for (int kind :
       std::initializer_list<int>{kDescPickOne, kDescPickMany | kDescTypeUnknown, kDescBoolean, kDescNumeric,
                                  kDescString, kDescPickPage, kDescPickSlot, kDescFontTbl,
                                  kDescIdentity | kDescPickOne, kDescBoolean | kDescTypeUnknown})
    EXPECT_TRUE(kinds.count(kind)) << std::hex << kind;
}

TEST_F(Sample, VariantsAndIdentityNodes) {
  DescOptionNode* orientation = sample_->Node("KPD_dmOrientation");
  DescOptionNode* page = sample_->Node("KPD_dmOrientation", 1);
  ASSERT_TRUE(orientation && page);
  EXPECT_EQ(page->subIndex, 1);
  // Both variants point to the same entry list and differ in their commands. A change to the
  // entries through one node therefore shows in the other.
  EXPECT_EQ(page->data, orientation->data);
  EXPECT_STREQ(page->commands->first, "\x1B&kO");
  DescOptionNode* cover = sample_->Node("KPD_kdmCoverMediaType");
  EXPECT_EQ(cover->flags, kDescIdentity | kDescPickOne);
  // An identity node has no list of its own but points to that of the option it mirrors.
  EXPECT_EQ(cover->data, sample_->Node("KPD_kdmMediaType")->data);
  EXPECT_EQ(sample_->Node("KPD_kdmDstResolutionH")->data, sample_->Node("KPD_kdmDstResolutionW")->data);
}

// Everything the file refers to is defined in it: the options of the command
// groups and of the rule sets, the command strings, and the rules named by
// the rule sets and the templates.
TEST_F(Sample, ReferencesResolve) {
  DescParseState* s = sample_->state();
  // The numbers are gathered before anything is checked, so a reference may point to a definition
  // that stands later in its list.
  std::set<int> strings, judges, transacts, items, alerts;
  for (DescCommandString* c = s->commandStrings; c; c = c->next) strings.insert(c->number);
  for (DescJudgeNode* j = s->judges; j; j = j->next) judges.insert(j->number);
  for (DescRuleNode* n = s->definitions[kRuleTransact]; n; n = n->next) transacts.insert(n->number);
  for (DescRuleNode* n = s->definitions[kRuleItem]; n; n = n->next) items.insert(n->number);
  for (DescRuleNode* n = s->definitions[kRuleAlert]; n; n = n->next) alerts.insert(n->number);

  // An identity node matches on its symbol alone, whatever sub index is asked for; other nodes
  // must match both.
  auto hasNode = [&](int16_t symbol, int16_t sub) {
    for (DescOptionNode* n = s->header->firstNode; n; n = n->next)
      if (n->symbol == symbol && (n->subIndex == sub || (n->flags & kDescIdentity))) return true;
    return false;
  };
  // A std::function rather than auto, because the lambda calls itself for nested commands. It must
  // return void for the fatal assertion inside it.
  std::function<void(const CmdItem*)> walk = [&](const CmdItem* items) {
    for (const CmdItem* i = items; i; i = i->next) {
      // For this kind of item string.length carries the number of a command string, not a length.
      if (i->kind == kCmdStringType) {
        EXPECT_TRUE(strings.count(static_cast<int>(i->string.length))) << i->string.length;
      }
      if (i->kind == kCmdGroupType) {
        EXPECT_TRUE(hasNode(i->group.symbol, i->group.subIndex)) << i->group.symbol;
      }
      if (i->kind == kCmdCommand) {
        // A failure here returns from this call of walk only; the outer calls carry on with their
        // own items.
        ASSERT_NE(i->nested, nullptr);
        // Condition 0 means that no judge is named, so there is nothing to resolve.
        if (i->nested->condition) {
          EXPECT_TRUE(judges.count(static_cast<int>(i->nested->condition)));
        }
        walk(i->nested->thenItems);
        // Both branches are walked whatever the condition. A missing else branch is a null list,
        // which ends the loop at once.
        walk(i->nested->elseItems);
      }
    }
  };
  DescHeader* h = s->header;
  for (CmdTemplate* t : {h->jobStart, h->pageStart, h->pageEnd, h->jobEnd, h->docReset}) {
    ASSERT_NE(t, nullptr);
    walk(t->thenItems);
  }
  // The page start is command string 20 followed by the orientation group with sub index 1, the
  // variant whose command is checked in VariantsAndIdentityNodes.
  EXPECT_EQ(CommandList(h->pageStart->thenItems),
            "S20 G" + std::to_string(SymbolOf("KPD_dmOrientation")) + ".1");

  for (RuleSet* r = s->ruleSets; r; r = r->next) {
    // Besides the options, the pseudo options of the device-mode migration and
    // of the settings-file conditions have rule sets.
    EXPECT_TRUE(hasNode(r->symbol, 0) || r->symbol == SymbolOf("KPD_ConvertDevmode") ||
                r->symbol == SymbolOf("KPD_ConditionOption"))
        << r->symbol;
    // A reference of 0 means none and is skipped, here and for the transacts, item and alert
    // below. The casts match the int keys of the sets.
    for (uint64_t j : {r->disableJudge, r->displayJudge, r->lockJudge})
      if (j) {
        EXPECT_TRUE(judges.count(static_cast<int>(j))) << r->symbol;
      }
    for (uint64_t t : {r->transact1, r->transact2})
      if (t) {
        EXPECT_TRUE(transacts.count(static_cast<int>(t))) << r->symbol;
      }
    if (r->item) {
      EXPECT_TRUE(items.count(static_cast<int>(r->item))) << r->symbol;
    }
    if (r->alert) {
      EXPECT_TRUE(alerts.count(static_cast<int>(r->alert))) << r->symbol;
    }
  }
}

TEST_F(Sample, DefaultsOfThePickOptions) {
  struct {
    const char* option;
    const char* value;
  } defaults[] = {
      {"KPD_dmOrientation", "DMORIENT_PORTRAIT"},      {"KPD_dmDefaultSource", "DMBIN_AUTO"},
      {"KPD_kdmMediaType", "KDMMEDIATYPE_PLAIN"},      {"KPD_kdmStapleType", "KDMSTAPLETYPE_34"},
      {"KPD_kdmPunchType", "KDMPUNCHTYPE_3"},          {"KPD_kdmDstResolutionW", "KDMDSTRES_600"},
      {"KPD_kdmTTFont", "KDMTTFONT_SUBSTITUTE"},       {"KPD_kdmTray3Paper", "KDMTRAY3PAPER_A3"},
      {"KPD_kdmCoverMediaType", "KDMMEDIATYPE_PLAIN"},
  };
  // The option's stored default is an index, so each row compares the value found at that index
  // with the named one. The cover media row names a KDMMEDIATYPE value because that option shares
  // the media type's entries.
  for (auto& d : defaults) {
    DescOptionNode* node = sample_->Node(d.option);
    ASSERT_NE(node, nullptr) << d.option;
    std::vector<uint64_t> values = EntryValues(node);
    // Fatal, because the index is used on the vector in the next line and an option without
    // entries would be read out of range.
    ASSERT_LT(node->defaultIndex, values.size()) << d.option;
    EXPECT_EQ(values[node->defaultIndex], ValueOf(d.value)) << d.option;
  }
}

}  // namespace
