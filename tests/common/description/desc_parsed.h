// A parsed description for tests (header only: only the description tests
// link the reader), and helpers that find its nodes and values
// by their symbolic names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/description/desc_parse.h"
#include "common/description/desc_symbols.h"

namespace kelptest {

class ParsedDescription {
 public:
  explicit ParsedDescription(const std::string& text);
  ~ParsedDescription();
  ParsedDescription(const ParsedDescription&) = delete;
  ParsedDescription& operator=(const ParsedDescription&) = delete;

  DescParseState* state() const { return state_; }
  DescHeader* header() const { return state_->header; }
  // The nth node (0: the first) of the option with that name, or null.
  DescOptionNode* Node(const char* optionName, int nth = 0) const;
  int NodeCount() const;

 private:
  DescParseState* state_;
};

// The symbol number of a name of the name table (0 when unknown).
inline int16_t SymbolOf(const char* name);
// The number of a value name (0 when unknown).
inline uint16_t ValueOf(const char* name);
// The value numbers of a Pick-kind node's entries, in list order.
inline std::vector<uint64_t> EntryValues(const DescOptionNode* node);
// The entry of a Pick-kind node for a value name.
inline DescValueEntry* EntryOf(const DescOptionNode* node, const char* valueName);
// The items of a command list as text: "S3" a command string, "G<symbol>.<n>"
// an option command, "F" the font list, "C<judge>(then|else)" a nested template.
inline std::string CommandList(const CmdItem* items);
inline std::string TemplateText(const CmdTemplate* t);

inline ParsedDescription::ParsedDescription(const std::string& text)
    : state_(DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()))) {
  EXPECT_NE(state_, nullptr) << "the description could not be parsed";
}

inline ParsedDescription::~ParsedDescription() { DescFreeParseState(state_); }

inline DescOptionNode* ParsedDescription::Node(const char* optionName, int nth) const {
  if (!state_) return nullptr;
  int16_t symbol = SymbolOf(optionName);
  for (DescOptionNode* n = state_->header->firstNode; n; n = n->next)
    if (n->symbol == symbol && nth-- == 0) return n;
  return nullptr;
}

inline int ParsedDescription::NodeCount() const {
  int count = 0;
  for (DescOptionNode* n = state_ ? state_->header->firstNode : nullptr; n; n = n->next) ++count;
  return count;
}

inline int16_t SymbolOf(const char* name) {
  DescName n{};
  return DescFindName(name, &n) ? static_cast<int16_t>(n.symbol) : 0;
}

inline uint16_t ValueOf(const char* name) {
  uint16_t number = 0;
  DescFindValue(name, &number);
  return number;
}

inline std::vector<uint64_t> EntryValues(const DescOptionNode* node) {
  std::vector<uint64_t> values;
  if (node && DescIsPickKind(node->flags))
    for (auto* e = static_cast<const DescValueEntry*>(node->data); e; e = e->next) values.push_back(e->value);
  return values;
}

inline DescValueEntry* EntryOf(const DescOptionNode* node, const char* valueName) {
  if (!node || !DescIsPickKind(node->flags)) return nullptr;
  for (auto* e = static_cast<DescValueEntry*>(node->data); e; e = e->next)
    if (e->value == ValueOf(valueName)) return e;
  return nullptr;
}

inline std::string CommandList(const CmdItem* items) {
  std::string s;
  for (const CmdItem* i = items; i; i = i->next) {
    if (!s.empty()) s += " ";
    switch (i->kind) {
      case kCmdStringType:
        s += "S" + std::to_string(i->string.length);
        break;
      case kCmdGroupType:
        s += "G" + std::to_string(i->group.symbol) + "." + std::to_string(i->group.subIndex);
        break;
      case kCmdFontType:
        s += "F";
        break;
      case kCmdCommand:
        s += TemplateText(i->nested);
        break;
      default:
        s += "?";
    }
  }
  return s;
}

inline std::string TemplateText(const CmdTemplate* t) {
  if (!t) return "-";
  std::string s = "C" + std::to_string(t->condition) + "(" + CommandList(t->thenItems) + ")";
  if (t->elseItems) s += "(" + CommandList(t->elseItems) + ")";
  return s;
}

}  // namespace kelptest
