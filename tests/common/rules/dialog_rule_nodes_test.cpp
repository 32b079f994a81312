// Every dialog finds its own rule node: the number in the dialog table is the
// number the NAME table gives the dialog's name, no option answers to it, and
// a model description that gives a dialog rules has them found by that number.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/context/dialog_records.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/control_state.h"
#include "common/tables/dialog_table.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"
#include "tests/support/rule_context.h"

namespace {

const DialogDesc* Dialogs(size_t* count) {
  const TableDescriptor* t = TblGetRoot()->dialogs;
  *count = static_cast<size_t>(t->count);
  return TblRecords<DialogDesc>(t);
}

TEST(DialogRuleNodes, EveryDialogsNodeIsItsNameSymbol) {
  size_t count = 0;
  const DialogDesc* dialogs = Dialogs(&count);
  ASSERT_EQ(count, kDialogCount);
  std::set<WORD> nodes;
  for (size_t i = 0; i < count; ++i) {
    const DialogDesc& d = dialogs[i];
    SCOPED_TRACE(d.name);
    ASSERT_NE(d.ruleNode, 0);
    EXPECT_TRUE(nodes.insert(d.ruleNode).second) << "two dialogs share node " << d.ruleNode;
    const NameRecord* byName = TblFindNameByText(nullptr, d.name);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->symbol, d.ruleNode);
    EXPECT_EQ(byName->optionId, 0) << "a dialog is no option";
    EXPECT_EQ(TblFindNameBySymbol(nullptr, d.ruleNode), byName);
  }
  // No other name (an option, an item, a button) answers to a dialog's number.
  const TableDescriptor* names = TblNameTable();
  const NameRecord* r = TblRecords<NameRecord>(names);
  for (size_t i = 0; i < static_cast<size_t>(names->count); ++i) {
    if (!nodes.count(r[i].symbol)) continue;
    const DialogDesc* owner = nullptr;
    for (size_t j = 0; j < count; ++j)
      if (dialogs[j].ruleNode == r[i].symbol) owner = &dialogs[j];
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(r[i].name, owner->name) << "symbol " << r[i].symbol;
  }
  kelptest::OptionContext ctx;
  for (WORD node : nodes) EXPECT_EQ(OptFindKeyBySymbol(ctx.get(), node), nullptr) << "node " << node;
}

// A description that gives every dialog a rule node whose disable judge holds:
// each dialog's lookup by its own number finds its node and its rules.
TEST(DialogRuleNodes, ADialogsRulesAreFoundByItsNode) {
  size_t count = 0;
  const DialogDesc* dialogs = Dialogs(&count);
  std::string text = "*Judge 1=Always: 1 == 1\n";
  std::string exclusive = "*Exclusive: {\n";
  for (size_t i = 0; i < count; ++i) {
    const std::string name = dialogs[i].name;
    text += "*OpenUI *" + name + ": Boolean\n*CloseUI: *" + name + "\n";
    exclusive += "  " + name + " Always NULL NULL NULL NULL NULL NULL\n";
  }
  text += exclusive + "}\n";
  kelptest::RuleContext ctx(text);
  ASSERT_NE(ctx.description(), nullptr);
  for (size_t i = 0; i < count; ++i) {
    const DialogDesc& d = dialogs[i];
    SCOPED_TRACE(d.name);
    const DescOptionNode* node = OptGetDescNode(ctx.get(), d.ruleNode);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(DescNodeRuleSet(node), nullptr);
    EXPECT_EQ(DescFindExclusive(d.ruleNode, ctx.get()), DescNodeRuleSet(node));
    EXPECT_NE(OptIsOptionDisabled(ctx.get(), d.ruleNode), 0);
  }
}

}  // namespace
