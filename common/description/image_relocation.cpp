// Relocating a compiled description. The block may come from a cache file that
// another process wrote, or that someone damaged or crafted, so nothing in it
// is trusted: every reference must name a record that lies wholly inside the
// block, no two records may overlap, and no list may lead back into itself.
//
// Each record that the walk reaches claims its bytes in a map of the block (one
// byte per block byte: the record's kind, and whether the byte is the record's
// first). A record reached a second time is accepted only where the layout
// shares records (rule programs, rule element lists reached by their head, texts
// and the data of option variants) and only at the same start with the same
// kind; anything else refuses the block. So every field is relocated exactly
// once and every walk ends. An option node whose kind does not fit the way its
// key stores the value (DescKindFitsKey) refuses the block too.
#include <cstring>
#include <vector>

#include "common/description/compiled_image.h"
#include "common/description/desc_symbols.h"

namespace {

enum Kind : uint8_t {
  kFree = 0,
  kNode,
  kPair,
  kText,
  kWideText,
  kEntry,
  kPageEntry,
  kSlotEntry,
  kFontTblEntry,
  kBoolean,
  kNumeric,
  kStringData,
  kPageRec,
  kPaperArray,
  kNameArray,
  kFontEntry,
  kFontArray,
  kTemplate,
  kItem,
  kProgram,
  kValueRule,
  kActionItem,
  kTransactPair,
  kAlertBranch,
  kAlertRec,
  kRuleSet,
};

// Command templates nest no deeper than a description can write them.
constexpr int kMaxTemplateDepth = 64;

enum class Claim { kNew, kAgain, kBad };

class Relocator {
 public:
  Relocator(BYTE* base, uint32_t size) : base_(base), size_(size), map_(size, 0) {}

  bool Run() {
    if (size_ < kDescHeaderSize || DescField<uint32_t>(base_, 32) != size_) return false;
    // The version text ends inside its field.
    bool ended = false;
    for (int i = 0; i < 16 && !ended; ++i) ended = DescField<uint16_t>(base_, 2 * i) == 0;
    if (!ended) return false;
    return RuleSets() && Nodes() && Slots() && HeaderData() && !bad_;
  }

 private:
  // Claims [at, at + bytes) for a record of `kind`.
  Claim Take(uint64_t at, uint64_t bytes, Kind kind, bool shared) {
    if (!bytes || at < kDescHeaderSize || at >= size_ || bytes > size_ - at) return Claim::kBad;
    uint8_t start = static_cast<uint8_t>(kind << 1 | 1);
    if (map_[at]) return shared && map_[at] == start ? Claim::kAgain : Claim::kBad;
    // Any claimed byte under the record refuses it (an OR over the bytes, with
    // no branch per byte).
    uint8_t claimed = 0;
    for (uint64_t i = at + 1; i < at + bytes; ++i) claimed |= map_[i];
    if (claimed) return Claim::kBad;
    map_[at] = start;
    std::memset(map_.data() + at + 1, kind << 1, bytes - 1);
    return Claim::kNew;
  }
  bool IsStart(uint64_t at, Kind kind) const {
    return at < size_ && map_[at] == static_cast<uint8_t>(kind << 1 | 1);
  }

  // Whether a position can hold a record: every record lies behind the header,
  // so a reference into the header (position 0 included, which a reader would
  // take for "none" once relocated) is as bad as one beyond the block.
  bool InBlock(uint64_t position) const { return position >= kDescHeaderSize && position < size_; }

  // A plain reference field of the record at `rec`: its position, which becomes
  // an address. The position is checked before the address is formed.
  uint64_t Plain(uint64_t rec, size_t offset) {
    uint64_t v = DescField<uint64_t>(base_ + rec, offset);
    if (!v) return 0;
    if (!InBlock(v)) {
      bad_ = true;
      return 0;
    }
    DescSetField<const BYTE*>(base_ + rec, offset, base_ + v);
    return v;
  }
  // A tagged reference field: bit 0 set and the position above bit 3. A field
  // that is not 0, not tagged or not a position in the block is bad (`ok`
  // cleared).
  uint64_t Tagged(uint64_t rec, size_t offset, bool* ok) {
    uint64_t v = DescField<uint64_t>(base_ + rec, offset);
    if (!v) return 0;
    if (!(v & 1) || (v & 14) || !InBlock(v >> 4)) {
      *ok = false;
      return 0;
    }
    DescSetField<const BYTE*>(base_ + rec, offset, base_ + (v >> 4));
    return v >> 4;
  }

  // A byte text: it must end inside the block.
  bool Text(uint64_t at) {
    if (!at) return true;
    if (at >= size_) return false;
    const BYTE* p = base_ + at;
    const void* end = std::memchr(p, 0, size_ - at);
    if (!end) return false;
    return Take(at, static_cast<const BYTE*>(end) - p + 1, kText, true) != Claim::kBad;
  }
  bool PlainText(uint64_t rec, size_t offset) { return Text(Plain(rec, offset)); }
  bool WideText(uint64_t at) {
    if (!at) return true;
    for (uint64_t i = at; i + 1 < size_; i += 2)
      if (!base_[i] && !base_[i + 1]) return Take(at, i + 2 - at, kWideText, false) == Claim::kNew;
    return false;
  }

  // A rule program: records up to the end record, inside the block.
  bool Program(uint64_t at) {
    if (!at) return true;
    for (uint64_t i = at; i + 4 <= size_; i += 4) {
      if (DescField<uint16_t>(base_ + i, 0) == 3 && DescField<uint16_t>(base_ + i, 2) == 10)
        return Take(at, i + 4 - at, kProgram, true) != Claim::kBad;
    }
    return false;
  }
  bool TaggedProgram(uint64_t rec, size_t offset) {
    bool ok = true;
    uint64_t at = Tagged(rec, offset, &ok);
    return ok && Program(at);
  }

  // A list of rule elements of one kind, entered at its head. A head reached
  // again was relocated with everything behind it; a link to a record already
  // reached is bad (a loop, or a list entered in its middle).
  template <typename Fields>
  bool RuleList(uint64_t rec, size_t offset, Kind kind, uint32_t bytes, Fields fields) {
    bool ok = true;
    uint64_t at = Tagged(rec, offset, &ok);
    if (!ok) return false;
    if (!at) return true;
    Claim c = Take(at, bytes, kind, true);
    if (c == Claim::kBad) return false;
    if (c == Claim::kAgain) return true;
    for (;;) {
      if (!fields(at)) return false;
      uint64_t next = Tagged(at, 0, &ok);
      if (!ok) return false;
      if (!next) return true;
      if (Take(next, bytes, kind, false) != Claim::kNew) return false;
      at = next;
    }
  }

  bool Actions(uint64_t rec, size_t offset) {
    return RuleList(rec, offset, kActionItem, kDescActionItemSize, [](uint64_t) { return true; });
  }
  bool Transacts(uint64_t rec, size_t offset) {
    return RuleList(rec, offset, kTransactPair, kDescTransactPairSize,
                    [this](uint64_t at) { return TaggedProgram(at, 8) && Actions(at, 16); });
  }
  bool Branches(uint64_t rec, size_t offset) {
    return RuleList(rec, offset, kAlertBranch, kDescAlertBranchSize,
                    [this](uint64_t at) { return Transacts(at, 16); });
  }
  bool Alerts(uint64_t rec, size_t offset) {
    return RuleList(rec, offset, kAlertRec, kDescAlertRecSize,
                    [this](uint64_t at) { return TaggedProgram(at, 8) && Branches(at, 24); });
  }
  bool ValueRules(uint64_t rec, size_t offset) {
    return RuleList(rec, offset, kValueRule, kDescValueRuleSize, [this](uint64_t at) {
      return TaggedProgram(at, 8) && TaggedProgram(at, 16) && TaggedProgram(at, 24);
    });
  }

  // The RuleSets follow one another from the header's first one.
  bool RuleSets() {
    uint64_t at = Plain(0, 15936);
    if (!at) return !bad_;
    for (;;) {
      if (Take(at, kDescRuleSetSize, kRuleSet, false) != Claim::kNew) return false;
      uint64_t next = DescField<uint64_t>(base_ + at, 0);
      if (next && next != at + kDescRuleSetSize) return false;
      Plain(at, 0);
      if (!TaggedProgram(at, 8) || !TaggedProgram(at, 16) || !ValueRules(at, 24) || !Alerts(at, 32) ||
          !Transacts(at, 40) || !Transacts(at, 48) || !TaggedProgram(at, 56))
        return false;
      if (!next) return true;
      at = next;
    }
  }

  // A plain list of records of one kind, each claimed once.
  template <typename Fields>
  bool PlainList(uint64_t rec, size_t offset, Kind kind, uint32_t bytes, Fields fields) {
    uint64_t at = Plain(rec, offset);
    while (at) {
      if (Take(at, bytes, kind, false) != Claim::kNew || !fields(at)) return false;
      at = Plain(at, 0);
    }
    return true;
  }

  static Kind DataKind(uint16_t flags) {
    switch (DescLayoutKind(flags)) {
      case kDescPickOne:
      case kDescPickMany:
        return kEntry;
      case kDescPickPage:
        return kPageEntry;
      case kDescPickSlot:
        return kSlotEntry;
      case kDescFontTbl:
        return kFontTblEntry;
      case kDescBoolean:
        return kBoolean;
      case kDescNumeric:
        return kNumeric;
      case kDescString:
        return kStringData;
      default:
        return kFree;
    }
  }

  bool NameArray(uint64_t rec, size_t offset, int32_t count) {
    uint64_t at = Plain(rec, offset);
    if (!at) return count == 0;
    if (Take(at, 8 * static_cast<uint64_t>(count), kNameArray, false) != Claim::kNew) return false;
    for (int32_t i = 0; i < count; ++i) {
      uint64_t name = Plain(at, 8 * static_cast<size_t>(i));
      if (!name || !Text(name)) return false;
    }
    return true;
  }

  // The data of an option node that owns it.
  bool Data(uint64_t node, Kind kind) {
    uint64_t at = DescField<uint64_t>(base_ + node, 24);
    if (!at) return true;
    if (kind == kFree) return false;
    switch (kind) {
      case kBoolean:
        Plain(node, 24);
        return Take(at, kDescBooleanSize, kind, false) == Claim::kNew && PlainText(at, 8) &&
               PlainText(at, 16);
      case kNumeric:
        Plain(node, 24);
        return Take(at, kDescNumericSize, kind, false) == Claim::kNew;
      case kStringData:
        Plain(node, 24);
        return Take(at, kDescStringSize, kind, false) == Claim::kNew;
      case kEntry:
        return PlainList(node, 24, kind, kDescEntrySize, [this](uint64_t e) { return PlainText(e, 16); });
      case kPageEntry:
        return PlainList(node, 24, kind, kDescPageEntrySize, [this](uint64_t e) {
          return PlainText(e, 16) &&
                 PlainList(e, 32, kPageRec, kDescPageRecSize, [](uint64_t) { return true; });
        });
      case kSlotEntry:
        return PlainList(node, 24, kind, kDescSlotEntrySize, [this](uint64_t e) {
          int32_t count = DescField<int32_t>(base_ + e, 24);
          if (count < 0 || !PlainText(e, 16)) return false;
          uint64_t papers = Plain(e, 32);
          if (!papers) return count == 0;
          return Take(papers, 2 * static_cast<uint64_t>(count), kPaperArray, false) == Claim::kNew;
        });
      case kFontTblEntry:
        return PlainList(node, 24, kind, kDescFontTblEntrySize, [this](uint64_t e) {
          int32_t count = DescField<int32_t>(base_ + e, 24);
          return count >= 0 && PlainText(e, 16) && NameArray(e, 32, count) && NameArray(e, 40, count);
        });
      default:
        return false;
    }
  }

  bool Nodes() {
    uint64_t at = Plain(0, 40);
    while (at) {
      if (Take(at, kDescNodeSize, kNode, false) != Claim::kNew) return false;
      uint16_t flags = DescField<uint16_t>(base_ + at, 38);
      if (!DescKindFitsKey(flags, DescField<uint16_t>(base_ + at, 36))) return false;
      uint64_t pair = Plain(at, 8);
      if (pair && (Take(pair, kDescPairSize, kPair, false) != Claim::kNew || !PlainText(pair, 0) ||
                   !PlainText(pair, 8)))
        return false;
      uint64_t rules = Plain(at, 16);
      if (rules && !IsStart(rules, kRuleSet)) return false;
      if (DescField<int16_t>(base_ + at, 34) == 0) {
        if (!Data(at, DataKind(flags))) return false;
      } else if (DescField<uint64_t>(base_ + at, 24)) {
        borrowers_.push_back(at);  // its data is relocated through its owner
      }
      at = Plain(at, 0);
    }
    // Variants and Identity nodes share the data of an owner of their layout.
    for (uint64_t node : borrowers_) {
      Kind kind = DataKind(DescField<uint16_t>(base_ + node, 38));
      if (kind == kFree || !IsStart(DescField<uint64_t>(base_ + node, 24), kind)) return false;
      Plain(node, 24);
    }
    return true;
  }

  // Every slot names a node of the list.
  bool Slots() {
    for (uint32_t offset = 48; offset < 15864; offset += 8) {
      uint64_t node = DescField<uint64_t>(base_, offset);
      if (node && !IsStart(node, kNode)) return false;
      Plain(0, offset);
    }
    return true;
  }

  bool Items(uint64_t rec, size_t offset, int depth) {
    uint64_t at = Plain(rec, offset);
    while (at) {
      if (at >= size_ || size_ - at < 16) return false;
      uint64_t kind = DescField<uint64_t>(base_ + at, 8);
      static const uint32_t kSizes[] = {0, 24, 32, 24, 16};
      if (kind < 1 || kind > 4 || Take(at, kSizes[kind], kItem, false) != Claim::kNew) return false;
      if (kind == 2) {
        // The length is that of the text with its NUL.
        uint64_t text = Plain(at, 24);
        if (text && (!Text(text) || std::strlen(reinterpret_cast<const char*>(base_ + text)) + 1 !=
                                        DescField<uint64_t>(base_ + at, 16)))
          return false;
      } else if (kind == 3 && !Template(at, 16, depth + 1)) {
        return false;
      }
      at = Plain(at, 0);
    }
    return true;
  }

  bool Template(uint64_t rec, size_t offset, int depth) {
    if (depth > kMaxTemplateDepth) return false;
    uint64_t at = Plain(rec, offset);
    if (!at) return true;
    return Take(at, kDescTemplateSize, kTemplate, false) == Claim::kNew && TaggedProgram(at, 0) &&
           Items(at, 8, depth) && Items(at, 16, depth);
  }

  bool Fonts(size_t arrayOffset, size_t countOffset) {
    uint32_t count = DescField<uint32_t>(base_, countOffset);
    uint64_t at = Plain(0, arrayOffset);
    if (!at) return count == 0;
    if (Take(at, 8 * static_cast<uint64_t>(count), kFontArray, false) != Claim::kNew) return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t entry = Plain(at, 8 * static_cast<size_t>(i));
      if (!entry || Take(entry, kDescFontEntrySize, kFontEntry, false) != Claim::kNew || !PlainText(entry, 8))
        return false;
    }
    return true;
  }

  bool HeaderData() {
    if (!WideText(Plain(0, 15864)) || !WideText(Plain(0, 15872))) return false;
    for (size_t offset = 15880; offset <= 15912; offset += 8)
      if (!Template(0, offset, 0)) return false;
    return Fonts(15920, 15944) && Fonts(15928, 15948);
  }

  BYTE* base_;
  uint64_t size_;
  std::vector<uint8_t> map_;
  std::vector<uint64_t> borrowers_;
  bool bad_ = false;  // a reference pointed outside the block
};

}  // namespace

bool DescRelocate(CompiledDescription* block, uint32_t size) {
  if (!block) return false;
  try {
    return Relocator(reinterpret_cast<BYTE*>(block), size).Run();
  } catch (const std::bad_alloc&) {
    return false;
  }
}
