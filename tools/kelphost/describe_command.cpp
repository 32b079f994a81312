// "kelphost describe [FILE]": reads a model description (the sample model's
// by default) and prints what it holds: the options with their kinds, defaults
// and values, the papers and tray papers, the command groups and strings, the
// fonts, and how many rules of each kind it states.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/description/desc_parse.h"
#include "common/tables/symbol_tables.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

// A symbol the name table does not know is shown by its number, such as #12, so the listing never
// breaks off there.
std::string NameOf(int16_t symbol) {
  const NameRecord* r = TblFindNameBySymbol(nullptr, static_cast<WORD>(symbol));
  return r ? r->name : std::string("#").append(std::to_string(symbol));
}

// The table is searched by option and the low 16 bits of the value; without a match the whole
// value is printed as a number.
std::string ValueName(uint16_t optionId, uint64_t value) {
  const SymbolRecord* r = TblFindSymbolByChoice(nullptr, optionId, static_cast<WORD>(value));
  return r ? r->name : std::to_string(value);
}

// Printer command text with control bytes as <hex>, as the description writes them.
std::string Shown(const char* text) {
  // A missing command prints as a bare dash, so it can be told apart from an empty one, which
  // prints as two quotes.
  if (!text) return "-";
  std::string s = "\"";
  // Bytes are read as unsigned, or those from 0x80 up could turn negative and be taken for control
  // bytes. They pass through unchanged, while 0x1B becomes <1B>.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20 || *p == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", *p);
      // The characters that have a meaning in this notation get a % in front, so a literal <
      // cannot be mistaken for the start of a hex byte.
      s += hex;
    } else if (*p == '"' || *p == '%' || *p == '<') {
      s += '%';
      s += static_cast<char>(*p);
    } else {
      s += static_cast<char>(*p);
    }
  }
  return s + "\"";
}

std::string KindName(uint16_t flags) {
  std::string s;
  switch (DescLayoutKind(flags)) {
    case kDescPickOne:
      s = "PickOne";
      break;
    case kDescPickMany:
      s = "PickMany";
      break;
    case kDescBoolean:
      s = "Boolean";
      break;
    case kDescNumeric:
      s = "Numeric";
      break;
    case kDescString:
      s = "String";
      break;
    case kDescPickPage:
      s = "PickPage";
      break;
    case kDescPickSlot:
      s = "PickSlot";
      break;
    case kDescFontTbl:
      s = "FontTbl";
      break;
    case 0:
      break;
    default:
      s = "kind 0x" + std::to_string(DescLayoutKind(flags));
  }
  if (flags & kDescIdentity) s = "Identity " + s;
  // A kind of 0 leaves the text empty, and then TypeUnknown stands alone without the separator.
  if (flags & kDescTypeUnknown) s += s.empty() ? "TypeUnknown" : " | TypeUnknown";
  return s;
}

// Prints what an option can be set to, in the layout its kind gives to node->data: a list of
// entries for the pick kinds, one record for the others. The casts trust the flags, so the kind
// must be tested before the data is touched. `shared` is set for Identity nodes and variants; for
// pick kinds their list is not printed again.
void PrintValues(const DescOptionNode* node, bool shared) {
  uint16_t kind = DescLayoutKind(node->flags);
  if (DescIsPickKind(node->flags)) {
    if (shared) {
      std::printf("    values of its source\n");
      return;
    }
    for (auto* e = static_cast<const DescValueEntry*>(node->data); e; e = e->next) {
      std::printf("    %-32s %s", ValueName(node->optionId, e->value).c_str(), Shown(e->command).c_str());
      if (kind == kDescPickPage) {
        // Page, slot and font table entries are reached through the same list as plain values, so
        // each must begin with the fields of DescValueEntry; the kind tells which larger type it
        // is.
        auto* page = reinterpret_cast<const DescPageEntry*>(e);
        int areas = 0, conditional = 0;
        // Each area adds 1 to the conditional count when it has a condition symbol: areas with
        // symbols 0, 5 and 7 print as 3 areas, 2 conditional.
        for (const PageValueRec* r = page->pages; r; r = r->next, ++areas)
          conditional += r->conditionSymbol != 0;
        std::printf("  %d x %d (0.1 mm), %d printable areas (%d conditional)", page->paperWidth,
                    page->paperHeight, areas, conditional);
      } else if (kind == kDescPickSlot) {
        auto* slot = reinterpret_cast<const DescSlotEntry*>(e);
        std::printf("  %d papers:", slot->count);
        // A slot's papers are looked up as choices of option id 8, not of the slot's own option.
        for (int i = 0; i < slot->count; ++i) std::printf(" %s", ValueName(8, slot->papers[i]).c_str());
      } else if (kind == kDescFontTbl) {
        auto* fonts = reinterpret_cast<const DescFontTableEntry*>(e);
        for (int i = 0; i < fonts->count; ++i)
          std::printf("%s%s -> %s", i ? ", " : "  ", fonts->firstNames[i], fonts->secondNames[i]);
      }
      std::printf("\n");
    }
  } else if (kind == kDescBoolean && node->data && !(node->flags & kDescTypeUnknown)) {
    auto* b = static_cast<const DescBooleanData*>(node->data);
    std::printf("    True %s, False %s\n", Shown(b->trueCommand).c_str(), Shown(b->falseCommand).c_str());
  } else if (kind == kDescNumeric && node->data) {
    auto* n = static_cast<const DescNumericData*>(node->data);
    std::printf("    %d to %d\n", n->minimum, n->maximum);
  } else if (kind == kDescString && node->data) {
    auto* s = static_cast<const DescStringData*>(node->data);
    std::printf("    up to %d characters, class %d, display 0x%x\n", s->lengthLimit, s->charClass,
                s->display);
  }
}

// Gives the default as text, or a dash when the node has no data or is of a kind not handled here.
std::string DefaultText(const DescOptionNode* node) {
  uint16_t kind = DescLayoutKind(node->flags);
  if (node->flags & kDescPickOne) {
    const auto* e = static_cast<const DescValueEntry*>(node->data);
    // The default is a position in the value list counted from 0: an index of 2 follows `next`
    // twice. An index past the end leaves e null and gives a dash.
    for (int i = 0; e && i < node->defaultIndex; ++i) e = e->next;
    return e ? ValueName(node->optionId, e->value) : "-";
  }
  if (kind == kDescBoolean && node->data)
    return static_cast<const DescBooleanData*>(node->data)->defaultValue ? "True" : "False";
  if (kind == kDescNumeric && node->data)
    return std::to_string(static_cast<const DescNumericData*>(node->data)->defaultValue);
  return "-";
}

// Declared ahead because templates and items call each other: a command item holds a template,
// whose branches are again lists of items.
void PrintItems(const CmdItem* items, int depth);

void PrintTemplate(const CmdTemplate* t, int depth) {
  if (!t) return;
  PrintItems(t->thenItems, depth);
  if (t->elseItems) {
    // "else" stands one level further out than the items of both branches, in line with the "when
    // Judge" line above them: at depth 2 the items are indented by 4 spaces and "else" by 2.
    std::printf("%*selse\n", depth * 2 - 2, "");
    PrintItems(t->elseItems, depth);
  }
}

// Prints a list of items at two spaces per level and goes down into nested templates. The depth of
// recursion is that of the nesting in the description.
void PrintItems(const CmdItem* items, int depth) {
  for (const CmdItem* i = items; i; i = i->next) {
    std::printf("%*s", depth * 2, "");
    switch (i->kind) {
      case kCmdStringType:
        std::printf("command string %llu\n", static_cast<unsigned long long>(i->string.length));
        break;
      case kCmdGroupType:
        std::printf("option %s", NameOf(i->group.symbol).c_str());
        if (i->group.subIndex) std::printf(" variant %d", i->group.subIndex);
        std::printf("\n");
        break;
      case kCmdFontType:
        std::printf("device font ids\n");
        break;
      case kCmdCommand:
        // Without a nested template, or with a condition of 0, the command applies
        // unconditionally. PrintTemplate accepts the null template that the first case passes on.
        if (i->nested && i->nested->condition)
          std::printf("when Judge %llu\n", static_cast<unsigned long long>(i->nested->condition));
        else
          std::printf("always\n");
        PrintTemplate(i->nested, depth + 1);
        break;
    }
  }
}

int Count(const DescRuleNode* n) {
  int c = 0;
  for (; n; n = n->next) ++c;
  return c;
}
}  // namespace

// Reads and parses the whole description, then prints it section by section from the parse state.
// A file that cannot be read ends with exit code 2, one the parser refuses with 1.
int RunDescribe(const Options& opt) {
  Arguments a;
  if (!ParseArguments("describe", opt.args, {{}, {}, 0, 1, "[FILE]"}, &a)) return kBadArguments;
  std::string path = a.words.empty() ? std::string(KELP_SOURCE_DIR) + "/models/KC52M311.KDS" : a.words[0];
  std::string text;
  // ReadInputFile has already printed the reason, so only the exit code is left to return.
  if (!ReadInputFile("describe", path, kLargestInputFile, &text)) return kBadArguments;
  // The parser takes a 32-bit length; this check keeps the cast below from cutting the size short.
  if (text.size() > UINT32_MAX) return BadArgument("describe: " + path + " is larger than 4 GB");
  int refusal = kDescAccepted;
  DescParseState* state = DescParseWhole(text.data(), static_cast<uint32_t>(text.size()), &refusal);
  // No state comes back for a refused file, so there is nothing to free on this way out. An empty
  // file gets its own wording instead of the text for the refusal code.
  if (!state) {
    std::fprintf(stderr, "kelphost: describe: %s is refused: %s\n", path.c_str(),
                 text.empty() ? "the file is empty" : DescRefusalText(refusal));
    return 1;
  }
  // The header and the lists printed below are reached through the state, so it must stay alive
  // until the last line is out.
  const DescHeader* h = state->header;
  std::printf("%s\n  version %s, resource library %s, query-library dependency %s\n", path.c_str(),
              Narrow(h->version).c_str(), Narrow(h->uiResDllName).c_str(), Narrow(h->excDepDllName).c_str());

  // Nodes are counted in a pass of their own because the totals are printed ahead of the list. An
  // Identity node is never counted as a variant, since its subIndex holds the symbol of another
  // option: one plain node, one with subIndex 2 and one Identity node give 3 options, 1 variant, 1
  // Identity.
  int nodes = 0, variants = 0, identities = 0;
  for (const DescOptionNode* n = h->firstNode; n; n = n->next) {
    ++nodes;
    bool identity = n->flags & kDescIdentity;
    identities += identity;
    variants += !identity && n->subIndex != 0;
  }
  std::printf("\noptions: %d (%d variants, %d Identity)\n", nodes, variants, identities);
  for (const DescOptionNode* n = h->firstNode; n; n = n->next) {
    bool identity = n->flags & kDescIdentity;
    std::printf("  %s", NameOf(n->symbol).c_str());
    if (identity)
      std::printf(" = %s", NameOf(n->subIndex).c_str());
    else if (n->subIndex)
      std::printf(" variant %d", n->subIndex);
    std::printf("  (id %u) %s, default %s\n", n->optionId, KindName(n->flags).c_str(),
                DefaultText(n).c_str());
    if (n->commands)
      std::printf("    command %s ... %s\n", Shown(n->commands->first).c_str(),
                  Shown(n->commands->second).c_str());
    // Identity nodes and variants take their pick values from a source option, so PrintValues only
    // says so for them.
    PrintValues(n, identity || n->subIndex != 0);
  }

  int strings = 0;
  for (const DescCommandString* c = state->commandStrings; c; c = c->next) ++strings;
  std::printf("\ncommand strings: %d\n", strings);
  for (const DescCommandString* c = state->commandStrings; c; c = c->next)
    std::printf("  %3d %s\n", c->number, Shown(c->text).c_str());
  // The groups are listed in this fixed order. One the description does not state is null; it
  // prints ": none", and PrintTemplate then returns at once.
  const std::pair<const char*, const CmdTemplate*> groups[] = {{"JobStart", h->jobStart},
                                                               {"PageStart", h->pageStart},
                                                               {"PageEnd", h->pageEnd},
                                                               {"JobEnd", h->jobEnd},
                                                               {"DocReset", h->docReset}};
  for (const auto& g : groups) {
    std::printf("\ncommand group %s%s\n", g.first, g.second ? "" : ": none");
    PrintTemplate(g.second, 1);
  }

  // Fonts and cartridges are arrays of pointers with a separate count, unlike the linked lists
  // elsewhere in the state.
  std::printf("\ndevice fonts: %u\n", h->deviceFontCount);
  for (uint32_t i = 0; i < h->deviceFontCount; ++i)
    std::printf("  %3d %s\n", h->deviceFonts[i]->number, h->deviceFonts[i]->name);
  std::printf("font cartridges: %u\n", h->fontCartridgeCount);
  for (uint32_t i = 0; i < h->fontCartridgeCount; ++i)
    std::printf("  %3d %s\n", h->fontCartridges[i]->number, h->fontCartridges[i]->name);

  // Judges and rule sets are lists of other types than DescRuleNode, so Count cannot take them and
  // they are counted here.
  int judges = 0, ruleSets = 0;
  for (const DescJudgeNode* j = state->judges; j; j = j->next) ++judges;
  for (const RuleSet* r = state->ruleSets; r; r = r->next) ++ruleSets;
  std::printf(
      "\nrules: %d Judge, %d Item, %d Action, %d Transact, %d AlertAction, %d Alert, %d Exclusive entries\n",
      judges, Count(state->definitions[kRuleItem]), Count(state->definitions[kRuleAction]),
      Count(state->definitions[kRuleTransact]), Count(state->definitions[kRuleAlertAction]),
      Count(state->definitions[kRuleAlert]), ruleSets);
  // Notes exist for a description that was accepted but not taken over in full; without them the
  // section is left out.
  if (state->notes) {
    int notes = 0;
    for (const DescNote* n = state->notes; n; n = n->next) ++notes;
    std::printf("\nthe reader's notes (%d): what it left out\n", notes);
    for (const DescNote* n = state->notes; n; n = n->next) std::printf("  %s\n", n->text);
  }
  // Releases what DescParseWhole returned; neither h nor a list reached from the state may be used
  // after this.
  DescFreeParseState(state);
  return 0;
}

}  // namespace kelphost
