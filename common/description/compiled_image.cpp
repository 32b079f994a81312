// Building the compiled description from a parse state. The layout is run
// twice over the same records: once to measure (nothing is written), once to
// write into a block of exactly the measured size.
#include "common/description/compiled_image.h"

#include <map>
#include <new>
#include <vector>

#include "common/description/desc_derived.h"
#include "common/description/rule_compiler.h"

static_assert(kDescMaxProgramBytes == kDescMaxBlockSize - kDescHeaderSize,
              "the Judge programs of a description fit behind the header of its block");

namespace {

// Packs a position into the tagged form, with 0 kept as the mark of no reference. Position 15952,
// the first behind the header, becomes 255233.
uint64_t Tag(uint64_t position) { return position ? position * 16 + 1 : 0; }

// Bytes a text takes with its NUL, rounded up to a multiple of 8: length 7 gives 8, length 8 gives
// 16, and an empty text still takes 8.
uint64_t TextSize(const char* text) { return (std::strlen(text) + 8) / 8 * 8; }

uint64_t WideLength(const WCHAR* text) {
  uint64_t n = 0;
  while (text[n]) ++n;
  return n;
}

// The same rounding for 2-byte characters and their terminator: 3 characters take 8 bytes, 4 take
// 16.
uint64_t WideSize(const WCHAR* text) { return (2 * WideLength(text) + 9) / 8 * 8; }

// Where every numbered definition, command string and RuleSet landed.
struct Placement {
  // Judges, definitions, command strings and RuleSets are entered with emplace, so the first one
  // under a key wins and later duplicates cannot be looked up.
  std::map<int32_t, uint64_t> judges;                               // number -> tagged position
  std::map<int32_t, uint64_t> definitions[kRuleKindCount];          // number -> tagged first element
  std::map<int32_t, std::pair<uint64_t, uint64_t>> commandStrings;  // number -> {position, length}
  std::map<int16_t, uint64_t> ruleSets;                             // symbol -> plain position
  std::map<int16_t, uint64_t> sharedData;                           // sharing key -> data position
};

// Lays out the block in one walk that is the same with or without a block. No step that takes
// space may depend on block_, or the measured size and the written positions would drift apart.
class Writer {
 public:
  Writer(BYTE* block, DescParseState* state) : block_(block), state_(state) {}

  // Runs the whole layout; the end position is the block size.
  uint64_t Run() {
    // Starting behind the header keeps 0 free to mean no record. The order of the three steps
    // matters: nodes look up RuleSets, and templates look up Judge programs, both placed by the
    // first step.
    pos_ = kDescHeaderSize;
    WriteRuleRecords();
    WriteNodes();
    WriteHeaderData();
    return pos_;
  }

 private:
  uint64_t Take(uint64_t bytes) {
    uint64_t at = pos_;
    pos_ += bytes;
    return at;
  }
  // Writes as many bytes as T has, so the argument's type must match the width of the field; an
  // int passed for an 8-byte reference would fill only half of it.
  template <typename T>
  void Put(uint64_t at, size_t offset, T v) {
    if (block_) DescSetField(block_ + at, offset, v);
  }
  void PutBytes(uint64_t at, const void* bytes, size_t n) {
    if (block_ && n) std::memcpy(block_ + at, bytes, n);
  }

  // Returns the position of the placed text, or 0 for null. Only the characters are copied; the
  // NUL is a zero already in the block.
  uint64_t Text(const char* text) {
    if (!text) return 0;
    uint64_t at = Take(TextSize(text));
    PutBytes(at, text, std::strlen(text));
    return at;
  }
  uint64_t Wide(const WCHAR* text) {
    if (!text) return 0;
    uint64_t at = Take(WideSize(text));
    PutBytes(at, text, 2 * WideLength(text));
    return at;
  }

  // Looks up the low 16 bits of the number. Number 0, an unknown number and a Judge without a
  // program give 0, which reads as no reference.
  uint64_t JudgeRef(uint64_t number) {
    auto it = place_.judges.find(static_cast<int32_t>(number & 0xFFFF));
    return number && it != place_.judges.end() ? it->second : 0;
  }
  uint64_t DefinitionRef(DescRuleKind kind, uint64_t number) {
    auto& m = place_.definitions[kind];
    auto it = m.find(static_cast<int32_t>(number & 0xFFFF));
    return number && it != m.end() ? it->second : 0;
  }

  // Region 1: Judge programs, the element lists, the RuleSets.
  void WriteRuleRecords() {
    // Programs come first because the records below look them up by number. Their size is not
    // rounded, so what follows may start off an 8-byte boundary.
    for (const DescJudgeNode* j = state_->judges; j; j = j->next) {
      if (!j->program) continue;
      uint64_t at = Take(j->programSize);
      PutBytes(at, j->program, j->programSize);
      place_.judges.emplace(j->number, Tag(at));
    }
    // Targets come before the kinds that refer to them: TransactPair points at actions,
    // AlertBranch at transacts, AlertRec at alert branches. A kind moved ahead of its target would
    // find nothing and store 0.
    static const DescRuleKind kOrder[] = {kRuleItem, kRuleAction, kRuleTransact, kRuleAlertAction,
                                          kRuleAlert};
    for (DescRuleKind kind : kOrder)
      for (const DescRuleNode* d = state_->definitions[kind]; d; d = d->next)
        place_.definitions[kind].emplace(d->number, WriteElements(kind, d->first));

    // RuleSets are placed front to back, so each link is filled in once the next one has a
    // position. These links are plain, while the judge and definition references beside them are
    // tagged.
    uint64_t previous = 0;
    for (const RuleSet* r = state_->ruleSets; r; r = r->next) {
      uint64_t at = Take(kDescRuleSetSize);
      if (previous) Put<uint64_t>(previous, 0, at);
      previous = at;
      Put(at, 8, JudgeRef(r->disableJudge));
      Put(at, 16, JudgeRef(r->displayJudge));
      Put(at, 24, DefinitionRef(kRuleItem, r->item));
      Put(at, 32, DefinitionRef(kRuleAlert, r->alert));
      Put(at, 40, DefinitionRef(kRuleTransact, r->transact1));
      Put(at, 48, DefinitionRef(kRuleTransact, r->transact2));
      Put(at, 56, JudgeRef(r->lockJudge));
      Put(at, 64, r->symbol);
      // A node gets the first RuleSet of its symbol; a later one with the same symbol is still
      // written and linked into the chain.
      place_.ruleSets.emplace(r->symbol, at);
      if (r == state_->ruleSets) firstRuleSet_ = at;
    }
  }

  // The elements of one definition, consecutive; the tagged position of the first.
  uint64_t WriteElements(DescRuleKind kind, const void* first) {
    uint64_t head = 0;
    uint64_t previous = 0;
    // Reads the link from the first bytes of the element, so each rule record type must keep its
    // next pointer as its first member.
    for (const void* e = first; e; e = *static_cast<void* const*>(e)) {
      uint64_t at = 0;
      switch (kind) {
        case kRuleItem: {
          const auto* r = static_cast<const ValueRule*>(e);
          at = Take(kDescValueRuleSize);
          Put(at, 8, JudgeRef(r->disableJudge));
          Put(at, 16, JudgeRef(r->displayJudge));
          Put(at, 24, JudgeRef(r->lockJudge));
          Put(at, 32, r->value);
          break;
        }
        case kRuleAction: {
          const auto* r = static_cast<const ActionItem*>(e);
          at = Take(kDescActionItemSize);
          Put(at, 8, r->target);
          Put(at, 10, r->targetKind);
          Put(at, 16, r->value);
          break;
        }
        case kRuleTransact: {
          const auto* r = static_cast<const TransactPair*>(e);
          at = Take(kDescTransactPairSize);
          Put(at, 8, JudgeRef(r->judge));
          Put(at, 16, DefinitionRef(kRuleAction, r->action));
          break;
        }
        case kRuleAlertAction: {
          const auto* r = static_cast<const AlertBranch*>(e);
          at = Take(kDescAlertBranchSize);
          Put(at, 8, r->button);
          Put(at, 16, DefinitionRef(kRuleTransact, r->transact));
          Put(at, 24, r->dialog);
          Put(at, 26, r->control);
          break;
        }
        default: {
          const auto* r = static_cast<const AlertRec*>(e);
          at = Take(kDescAlertRecSize);
          Put(at, 8, JudgeRef(r->judge));
          Put(at, 16, r->message);
          Put(at, 18, r->icon);
          Put(at, 20, r->buttons);
          Put(at, 22, r->timing);
          Put(at, 24, DefinitionRef(kRuleAlertAction, r->alertAction));
          break;
        }
      }
      // Two ValueRules at 16000 and 16040 give head 256001, and the link of the first becomes
      // 256641.
      if (previous)
        Put<uint64_t>(previous, 0, Tag(at));
      else
        head = Tag(at);
      previous = at;
    }
    return head;
  }

  // Region 2: the option nodes with their data.
  void WriteNodes() {
    // Variants and Identity nodes first, latest definition first; the others
    // keep their order.
    std::vector<const DescOptionNode*> front, rest;
    for (const DescOptionNode* n = state_->header->firstNode; n; n = n->next) {
      if (!ValidKind(n->flags)) continue;
      (n->subIndex ? front : rest).push_back(n);
    }
    // With plain nodes A, B and sub-indexed nodes v1, v2, each pair defined in that order, the
    // list reads v2, v1, A, B.
    std::vector<const DescOptionNode*> order(front.rbegin(), front.rend());
    order.insert(order.end(), rest.begin(), rest.end());

    std::map<int16_t, bool> keys;  // sharing keys of the front nodes
    for (const DescOptionNode* n : front) keys[SharingKey(n)] = true;
    place_.sharedData.clear();
    for (auto& slot : slots_) slot = 0;

    uint64_t following = 0;
    // Walks the list backwards, B, A, v1, v2 in that example, so the successor of a node already
    // has a position. It also places the data of plain nodes before a sub-indexed node looks for
    // it.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const DescOptionNode* n = *it;
      uint64_t data = 0;
      if (!n->subIndex) {
        data = WriteData(n);
        // Only data that a sub-indexed node can ask for is remembered. If a symbol repeats, the
        // node earliest in the parse list overwrites the others.
        if (data && keys.count(n->symbol)) place_.sharedData[n->symbol] = data;
      } else if (n->data) {
        // The node's own data pointer only tells that it has data. The record refers to the copy
        // written for its source, or to nothing if there is none.
        auto shared = place_.sharedData.find(SharingKey(n));
        data = shared != place_.sharedData.end() ? shared->second : 0;
      }
      uint64_t pair = 0;
      if (n->commands) {
        uint64_t first = Text(n->commands->first);
        uint64_t second = Text(n->commands->second);
        pair = Take(kDescPairSize);
        Put(pair, 0, first);
        Put(pair, 8, second);
      }
      auto rules = place_.ruleSets.find(n->symbol);
      uint64_t at = Take(kDescNodeSize);
      Put(at, 0, following);
      Put(at, 8, pair);
      Put(at, 16, rules != place_.ruleSets.end() ? rules->second : uint64_t{0});
      Put(at, 24, data);
      Put(at, 32, n->symbol);
      Put(at, 34, n->subIndex);
      Put(at, 36, n->optionId);
      Put(at, 38, n->flags);
      Put(at, 40, n->defaultIndex);
      following = at;
      // A plain node takes the slot even if it is filled; a sub-indexed one only fills an empty
      // slot. Plain nodes are placed first, so a variant gets the slot only when no plain node has
      // that id.
      if (uint64_t* slot = Slot(n->optionId)) {
        if (!n->subIndex || !*slot) *slot = at;
      }
    }
    firstNode_ = following;
  }

  // Gives the symbol of the node whose data is shared: an Identity node carries it in its
  // sub-index, while a variant has the same symbol as its source.
  static int16_t SharingKey(const DescOptionNode* n) {
    return n->subIndex && (n->flags & kDescIdentity) ? n->subIndex : n->symbol;
  }

  // One of the ten kinds, each optionally marked of unknown type.
  static bool ValidKind(uint16_t flags) {
    uint16_t layout = DescLayoutKind(flags);
    switch (layout) {
      // Flags of 0 name no kind, so layout 0 passes only when some other bit is set.
      case 0:
        return flags != 0;
      case kDescPickOne:
      case kDescPickMany:
      case kDescBoolean:
      case kDescNumeric:
      case kDescString:
      case kDescPickPage:
      case kDescPickSlot:
      case kDescFontTbl:
        return true;
      default:
        return false;
    }
  }

  // Maps an option id to its place in the header's slot table. The ids from 10001 come second and
  // those from 697 last, so the table is not in numeric order. Other ids have no slot.
  uint64_t* Slot(uint32_t id) {
    if (id >= 1 && id <= 696) return &slots_[id - 1];
    if (id >= 10001 && id <= 10434) return &slots_[kDescSlotsLow + id - 10001];
    if (id >= 697 && id <= 1543) return &slots_[kDescSlotsLow + kDescSlotsPrinter + id - 697];
    return nullptr;
  }

  // A list's entries, last first (so that each next link names a placed entry).
  template <typename T>
  static std::vector<const T*> Reversed(const T* first) {
    std::vector<const T*> v;
    for (const T* e = first; e; e = e->next) v.push_back(e);
    return std::vector<const T*>(v.rbegin(), v.rend());
  }

  // Texts and sub-lists are placed before the record that refers to them, so their positions are
  // known when its fields are written.
  uint64_t WriteData(const DescOptionNode* n) {
    if (!n->data) return 0;
    uint16_t layout = DescLayoutKind(n->flags);
    switch (layout) {
      case kDescBoolean: {
        const auto* d = static_cast<const DescBooleanData*>(n->data);
        uint64_t t = Text(d->trueCommand), f = Text(d->falseCommand);
        uint64_t at = Take(kDescBooleanSize);
        Put(at, 0, d->defaultValue);
        Put(at, 8, t);
        Put(at, 16, f);
        return at;
      }
      case kDescNumeric: {
        uint64_t at = Take(kDescNumericSize);
        // Copied as raw bytes, so the parsed struct must have the field order and sizes of the
        // block's record. It holds no references that would need a position.
        PutBytes(at, n->data, kDescNumericSize);
        return at;
      }
      case kDescString: {
        uint64_t at = Take(kDescStringSize);
        PutBytes(at, n->data, kDescStringSize);
        return at;
      }
      default:
        break;
    }
    uint64_t following = 0;
    // The list is walked as DescValueEntry whatever its kind, so page, slot and font entries must
    // begin with the same members. Link and value are common to them and written at the end of the
    // loop.
    for (const DescValueEntry* e : Reversed(static_cast<const DescValueEntry*>(n->data))) {
      uint64_t at = 0;
      if (layout == kDescPickPage) {
        const auto* p = reinterpret_cast<const DescPageEntry*>(e);
        uint64_t nextRec = 0;
        for (const PageValueRec* r : Reversed(p->pages)) {
          uint64_t rec = Take(kDescPageRecSize);
          Put(rec, 0, nextRec);
          // One copy covers the 32 bytes from resolution on, so those members must lie in
          // PageValueRec just as they do at offsets 8 to 39 of the block's record.
          PutBytes(rec + 8, &r->resolution, kDescPageRecSize - 8);
          nextRec = rec;
        }
        uint64_t text = Text(e->command);
        at = Take(kDescPageEntrySize);
        Put(at, 16, text);
        Put(at, 24, p->paperWidth);
        Put(at, 28, p->paperHeight);
        Put(at, 32, nextRec);
      } else if (layout == kDescPickSlot) {
        const auto* s = reinterpret_cast<const DescSlotEntry*>(e);
        uint64_t papers = 0;
        if (s->count > 0 && s->papers) {
          // The array is not padded: 3 papers take 6 bytes, so the records behind it can start off
          // an 8-byte boundary.
          papers = Take(2 * static_cast<uint64_t>(s->count));
          PutBytes(papers, s->papers, 2 * static_cast<size_t>(s->count));
        }
        uint64_t text = Text(e->command);
        at = Take(kDescSlotEntrySize);
        Put(at, 16, text);
        // A count without an array is written as 0, so that the two fields agree.
        Put(at, 24, papers ? s->count : 0);
        Put(at, 32, papers);
      } else if (layout == kDescFontTbl) {
        const auto* f = reinterpret_cast<const DescFontTableEntry*>(e);
        // Both name arrays are needed; if either is missing, the entry is written with count 0 and
        // no arrays.
        int32_t count = f->count > 0 && f->firstNames && f->secondNames ? f->count : 0;
        std::vector<uint64_t> firsts(count), seconds(count);
        for (int32_t i = 0; i < count; ++i) {
          firsts[i] = Text(f->firstNames[i]);
          seconds[i] = Text(f->secondNames[i]);
        }
        // The arrays hold the positions of the names and so come after them; a null name leaves 0
        // in its element.
        uint64_t a1 = count ? Take(8 * static_cast<uint64_t>(count)) : 0;
        for (int32_t i = 0; i < count; ++i) Put(a1, 8 * i, firsts[i]);
        uint64_t a2 = count ? Take(8 * static_cast<uint64_t>(count)) : 0;
        for (int32_t i = 0; i < count; ++i) Put(a2, 8 * i, seconds[i]);
        uint64_t text = Text(e->command);
        at = Take(kDescFontTblEntrySize);
        Put(at, 16, text);
        Put(at, 24, count);
        Put(at, 32, a1);
        Put(at, 40, a2);
      } else {
        uint64_t text = Text(e->command);
        at = Take(kDescEntrySize);
        Put(at, 16, text);
      }
      Put(at, 0, following);
      Put(at, 8, e->value);
      following = at;
    }
    return following;
  }

  // Region 3: command texts, library names, command templates, font lists.
  void WriteHeaderData() {
    // Must run before the templates, whose StringType items look these strings up by number. The
    // stored length counts the NUL, so a text of 2 characters has length 3.
    for (const DescCommandString* c = state_->commandStrings; c; c = c->next) {
      if (!c->text) continue;
      uint64_t at = Text(c->text);
      place_.commandStrings.emplace(c->number,
                                    std::make_pair(at, static_cast<uint64_t>(std::strlen(c->text) + 1)));
    }
    const DescHeader* h = state_->header;
    uiRes_ = Wide(h->uiResDllName);
    excDep_ = Wide(h->excDepDllName);
    // The index here fixes the header field: WriteHeader stores element i at 15880 + 8 * i, so
    // pageStart, at index 3, goes to 15904.
    const CmdTemplate* templates[5] = {h->jobStart, h->jobEnd, h->docReset, h->pageStart, h->pageEnd};
    for (int i = 0; i < 5; ++i) templates_[i] = WriteTemplate(templates[i]);
    fonts_[0] = WriteFonts(h->deviceFonts, h->deviceFontCount, &fontCounts_[0]);
    fonts_[1] = WriteFonts(h->fontCartridges, h->fontCartridgeCount, &fontCounts_[1]);
  }

  // Places the list back to front and returns its first item, 0 if it is empty. It and
  // WriteTemplate call each other for nested commands; the parser's nesting limit bounds the
  // depth.
  uint64_t WriteItems(const CmdItem* first) {
    uint64_t following = 0;
    for (const CmdItem* item : Reversed(first)) {
      uint64_t at = 0;
      switch (item->kind) {
        case kCmdGroupType:
          at = Take(24);
          Put(at, 16, item->group.symbol);
          Put(at, 18, item->group.subIndex);
          break;
        case kCmdStringType: {
          // Up to here string.length holds the number of the command string, as the parser stored
          // it. A match replaces it with the length and position of the text.
          auto it = place_.commandStrings.find(static_cast<int32_t>(item->string.length));
          at = Take(32);
          if (it != place_.commandStrings.end()) {
            Put(at, 16, it->second.second);
            Put(at, 24, it->second.first);
          } else {
            Put(at, 16, item->string.length);
          }
          break;
        }
        case kCmdCommand: {
          uint64_t nested = WriteTemplate(item->nested);
          at = Take(24);
          Put(at, 16, nested);
          break;
        }
        case kCmdFontType:
          at = Take(16);
          break;
        default:
          continue;  // the reader makes no other kind
      }
      Put(at, 0, following);
      Put(at, 8, item->kind);
      following = at;
    }
    return following;
  }

  // The condition is a tagged Judge reference, while the two item lists are plain positions.
  uint64_t WriteTemplate(const CmdTemplate* t) {
    if (!t) return 0;
    uint64_t thenItems = WriteItems(t->thenItems);
    uint64_t elseItems = WriteItems(t->elseItems);
    uint64_t at = Take(kDescTemplateSize);
    Put(at, 0, JudgeRef(t->condition));
    Put(at, 8, thenItems);
    Put(at, 16, elseItems);
    return at;
  }

  uint64_t WriteFonts(FontEntry* const* entries, uint32_t count, uint32_t* written) {
    *written = entries ? count : 0;
    if (!*written) return 0;
    std::vector<uint64_t> at(count);
    for (uint32_t i = 0; i < count; ++i) {
      // A null entry keeps its element as 0, so the indexes of the other fonts do not shift and
      // the array still has count elements.
      if (!entries[i]) continue;
      uint64_t name = Text(entries[i]->name);
      at[i] = Take(kDescFontEntrySize);
      Put(at[i], 0, entries[i]->number);
      Put(at[i], 8, name);
    }
    uint64_t array = Take(8 * static_cast<uint64_t>(count));
    for (uint32_t i = 0; i < count; ++i) Put(array, 8 * i, at[i]);
    return array;
  }

 public:
  // The header: version, size, and the positions the layout produced.
  void WriteHeader(uint32_t size) {
    // Needs a block and a finished Run of this same Writer: it writes without the null test in Put
    // and stores the positions that Run collected.
    BYTE* h = block_;
    std::memcpy(h, state_->header->version, sizeof(state_->header->version));
    h[30] = h[31] = 0;  // the version text always ends inside its field
    DescSetField<uint32_t>(h, 32, size);
    DescSetField<uint64_t>(h, 40, firstNode_);
    // The slots fill bytes 48 to 15863, which is 1977 positions of 8 bytes, one for each of the
    // 696 + 434 + 847 ids that Slot accepts.
    for (int i = 0; i < kSlotCount; ++i) DescSetField<uint64_t>(h, 48 + 8 * i, slots_[i]);
    DescSetField<uint64_t>(h, 15864, uiRes_);
    DescSetField<uint64_t>(h, 15872, excDep_);
    for (int i = 0; i < 5; ++i) DescSetField<uint64_t>(h, 15880 + 8 * i, templates_[i]);
    DescSetField<uint64_t>(h, 15920, fonts_[0]);
    DescSetField<uint64_t>(h, 15928, fonts_[1]);
    DescSetField<uint64_t>(h, 15936, firstRuleSet_);
    DescSetField<uint32_t>(h, 15944, fontCounts_[0]);
    DescSetField<uint32_t>(h, 15948, fontCounts_[1]);
  }

 private:
  static constexpr int kSlotCount = kDescSlotsLow + kDescSlotsPrinter + kDescSlotsWork;
  BYTE* block_;
  DescParseState* state_;
  uint64_t pos_ = 0;
  Placement place_;
  uint64_t slots_[kSlotCount] = {};
  uint64_t firstNode_ = 0;
  uint64_t firstRuleSet_ = 0;
  uint64_t uiRes_ = 0, excDep_ = 0;
  uint64_t templates_[5] = {};
  uint64_t fonts_[2] = {};
  uint32_t fontCounts_[2] = {};
};

}  // namespace

CompiledDescription* DescSerialize(DescParseState* state) {
  if (!state || !state->header) return nullptr;
  try {
    // Both passes read the same state. It must not change between them, or the second could write
    // past the measured size.
    uint64_t size = Writer(nullptr, state).Run();
    // Tested before the size is narrowed to 32 bits. Below 2^28, a position times 16 plus 1 also
    // fits in 32 bits.
    if (size >= kDescMaxBlockSize) return nullptr;
    // GPTR zero-fills the block, and the layout relies on this for text terminators, padding and
    // fields it does not write.
    auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(size)));
    if (!block) return nullptr;
    Writer writer(block, state);
    writer.Run();
    writer.WriteHeader(static_cast<uint32_t>(size));
    return reinterpret_cast<CompiledDescription*>(block);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void DescFreeBlock(CompiledDescription* block) {
  if (!block) return;
  // Gets the block while its memory still exists, so it must come before GlobalFree.
  DescDropDerived(block);
  GlobalFree(block);
}

// Also gives null for a state without a header, a block that would be too large and one that
// relocation refuses.
CompiledDescription* DescCompileParsed(DescParseState* state) {
  CompiledDescription* block = DescSerialize(state);
  if (block && !DescRelocate(block, block->header.size)) {
    DescFreeBlock(block);
    return nullptr;
  }
  return block;
}
