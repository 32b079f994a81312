/*
 * Turns a compiled description into text by following its references from fixed header offsets.
 * Run prints the header, the option nodes, the slot table, the command groups, the font lists and
 * the rule sets, in that order, all into one stream. Records form linked lists whose next
 * reference sits at offset 0, and a null one ends the walk. Nodes are printed by list position and
 * rule sets by their stored number, which keeps addresses out of the text.
 */
#include "tests/support/desc_image_dump.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

#include "common/description/compiled_image.h"

namespace {

using P = const BYTE*;

// Offsets are in bytes from the start of the record, so element i of a 16-bit array is at 2 * i.
template <typename T>
T F(P rec, size_t off) {
  return DescField<T>(rec, off);
}
P R(P rec, size_t off) { return DescRef(rec, off); }

std::string Text(P text) {
  return text ? std::string("\"").append(reinterpret_cast<const char*>(text)).append("\"") : "-";
}

// Reads 16-bit units up to a zero unit. A unit of 128 or more prints as one '?', so 0x00E9 gives
// "?" and the output stays ASCII.
std::string Wide(P text) {
  if (!text) return "-";
  std::string s = "\"";
  for (size_t i = 0;; i += 2) {
    uint16_t c = DescField<uint16_t>(text, i);
    if (!c) break;
    s += c < 128 ? static_cast<char>(c) : '?';
  }
  return s + "\"";
}

class Dumper {
 public:
  explicit Dumper(const CompiledDescription* block) : base_(reinterpret_cast<P>(block)) {}

  std::string Run() {
    std::string version;
    // The version field is at most 16 units, 32 bytes, ending where the size field starts; a full
    // field has no zero to stop at.
    for (int i = 0; i < 16; ++i) {
      uint16_t c = F<uint16_t>(base_, 2 * i);
      if (!c) break;
      version += static_cast<char>(c);
    }
    o_ << "version " << version << " size " << F<uint32_t>(base_, 32) << "\n";
    int index = 0;
    // Numbers the whole list first: Node prints its own number from this map, and the slot lines
    // below look theirs up in it.
    for (P n = R(base_, 40); n; n = R(n, 0)) nodeIndex_[n] = index++;
    for (P n = R(base_, 40); n; n = R(n, 0)) Node(n);
    for (int i = 0; i < 1977; ++i) {
      P node = R(base_, 48 + 8 * i);
      if (!node) continue;
      // The table holds three id ranges end to end: indexes 0 to 695 are ids 1 to 696, 696 to 1129
      // are 10001 to 10434, and 1130 to 1976 are 697 to 1543. Index 700, for example, gives 10005.
      uint32_t id = i < 696 ? i + 1 : i < 696 + 434 ? 10001 + (i - 696) : 697 + (i - 696 - 434);
      // A slot whose node is not in the list prints -1; the count test keeps operator[] from
      // adding it as node 0.
      o_ << "slot " << id << " -> node " << (nodeIndex_.count(node) ? nodeIndex_[node] : -1) << "\n";
    }
    o_ << "uires " << Wide(R(base_, 15864)) << " excdep " << Wide(R(base_, 15872)) << "\n";
    static const char* kGroups[] = {"JobStart", "JobEnd", "DocReset", "PageStart", "PageEnd"};
    for (int i = 0; i < 5; ++i) {
      o_ << kGroups[i] << " ";
      Template(R(base_, 15880 + 8 * i), 1);
      o_ << "\n";
    }
    Fonts("devicefonts", R(base_, 15920), F<uint32_t>(base_, 15944));
    Fonts("cartridges", R(base_, 15928), F<uint32_t>(base_, 15948));
    for (P r = R(base_, 15936); r; r = R(r, 0)) RuleSet(r);
    return o_.str();
  }

 private:
  void Node(P n) {
    uint16_t flags = F<uint16_t>(n, 38);
    o_ << "node " << nodeIndex_[n] << " sym " << F<int16_t>(n, 32) << " sub " << F<int16_t>(n, 34) << " id "
       << F<uint16_t>(n, 36) << " flags " << flags << " default " << F<uint16_t>(n, 40);
    if (P pair = R(n, 8)) o_ << " commands " << Text(R(pair, 0)) << " " << Text(R(pair, 8));
    if (P rules = R(n, 16)) o_ << " rules " << F<int16_t>(rules, 64);
    o_ << "\n";
    P data = R(n, 24);
    if (!data) return;
    // Bits 0x1000 and 0x2000 do not affect the data's layout, so they are masked off: 0x1101 is
    // read as 0x101. The full flags are already printed above.
    uint16_t layout = flags & ~0x3000;
    switch (layout) {
      case 4:
        o_ << "  bool " << F<int64_t>(data, 0) << " " << Text(R(data, 8)) << " " << Text(R(data, 16)) << "\n";
        return;
      case 8:
        o_ << "  numeric";
        for (int i = 0; i < 6; ++i) o_ << " " << F<int16_t>(data, 2 * i);
        o_ << " " << F<int32_t>(data, 12) << " " << F<int32_t>(data, 16) << " " << F<int32_t>(data, 20)
           << "\n";
        return;
      case 16:
        o_ << "  string";
        for (int i = 0; i < 4; ++i) o_ << " " << F<uint16_t>(data, 2 * i);
        o_ << "\n";
        return;
      default:
        break;
    }
    // Every other layout is a list of values with a common head; three of them carry more fields
    // from offset 24 on.
    for (P e = data; e; e = R(e, 0)) {
      o_ << "  value " << F<uint64_t>(e, 8) << " " << Text(R(e, 16));
      if (layout == 0x101) {
        o_ << " paper " << F<int32_t>(e, 24) << "x" << F<int32_t>(e, 28) << "\n";
        for (P r = R(e, 32); r; r = R(r, 0)) {
          o_ << "    page";
          for (int i = 0; i < 4; ++i) o_ << " " << F<int16_t>(r, 8 + 2 * i);
          for (int i = 0; i < 6; ++i) o_ << " " << F<int32_t>(r, 16 + 4 * i);
          o_ << "\n";
        }
        // The paper line was ended before its page lines, so the shared line end below must be
        // skipped.
        continue;
      }
      if (layout == 0x201) {
        int32_t count = F<int32_t>(e, 24);
        o_ << " slot";
        for (int32_t i = 0; i < count; ++i) o_ << " " << F<uint16_t>(R(e, 32), 2 * i);
      } else if (layout == 0x401) {
        int32_t count = F<int32_t>(e, 24);
        o_ << " fonts";
        // Names and values lie in two parallel arrays of references, paired by index.
        for (int32_t i = 0; i < count; ++i)
          o_ << " " << Text(R(R(e, 32), 8 * i)) << "=" << Text(R(R(e, 40), 8 * i));
      }
      o_ << "\n";
    }
  }

  // Prints a list of command items. Kind 3 holds a nested template, so Items and Template call
  // each other until a template has no further nested one.
  void Items(P item, int depth) {
    for (; item; item = R(item, 0)) {
      uint64_t kind = F<uint64_t>(item, 8);
      o_ << " [" << kind;
      if (kind == 1) o_ << " " << F<int16_t>(item, 16) << " " << F<int16_t>(item, 18);
      if (kind == 2) o_ << " " << F<uint64_t>(item, 16) << " " << Text(R(item, 24));
      if (kind == 3) Template(R(item, 16), depth + 1);
      o_ << "]";
    }
  }

  // A null template prints "-", which tells an absent one from one whose branches are empty.
  void Template(P t, int depth) {
    if (!t) {
      o_ << "-";
      return;
    }
    o_ << "{if " << DescDumpProgram(R(t, 0)) << " then";
    Items(R(t, 8), depth);
    o_ << " else";
    Items(R(t, 16), depth);
    o_ << "}";
  }

  void Fonts(const char* what, P array, uint32_t count) {
    o_ << what;
    // The count is stored apart from the array, so a null array is checked too and leaves just the
    // label.
    for (uint32_t i = 0; array && i < count; ++i) {
      P e = R(array, 8 * i);
      o_ << " " << F<int32_t>(e, 0) << "=" << Text(R(e, 8));
    }
    o_ << "\n";
  }

  std::string Judge(P program) { return DescDumpProgram(program); }

  void Actions(P a) {
    for (; a; a = R(a, 0))
      o_ << " (" << F<int16_t>(a, 8) << "," << F<int16_t>(a, 10) << "," << F<int32_t>(a, 16) << ")";
  }
  // Each entry pairs a condition program with the list of actions printed after the arrow.
  void Transacts(P t) {
    for (; t; t = R(t, 0)) {
      o_ << " <" << Judge(R(t, 8)) << " ->";
      Actions(R(t, 16));
      o_ << ">";
    }
  }

  // The number at offset 64 is the one Node prints after "rules", which lets a reader match a node
  // to its rule set.
  void RuleSet(P r) {
    o_ << "ruleset " << F<int16_t>(r, 64) << " disable " << Judge(R(r, 8)) << " display " << Judge(R(r, 16))
       << " lock " << Judge(R(r, 56)) << "\n";
    for (P v = R(r, 24); v; v = R(v, 0))
      o_ << "  item " << F<int16_t>(v, 32) << " " << Judge(R(v, 8)) << " " << Judge(R(v, 16)) << " "
         << Judge(R(v, 24)) << "\n";
    for (P a = R(r, 32); a; a = R(a, 0)) {
      o_ << "  alert " << Judge(R(a, 8)) << " msg " << F<int16_t>(a, 16) << " icon " << F<int16_t>(a, 18)
         << " buttons " << F<int16_t>(a, 20) << " timing " << F<int16_t>(a, 22) << "\n";
      for (P b = R(a, 24); b; b = R(b, 0)) {
        o_ << "    on " << F<int16_t>(b, 8) << " dialog " << F<int16_t>(b, 24) << " control "
           << F<int16_t>(b, 26);
        Transacts(R(b, 16));
        o_ << "\n";
      }
    }
    o_ << "  transact1";
    Transacts(R(r, 40));
    o_ << "\n  transact2";
    Transacts(R(r, 48));
    o_ << "\n";
  }

  P base_;
  std::ostringstream o_;
  std::map<P, int> nodeIndex_;
};

}  // namespace

std::string DescDumpProgram(const unsigned char* program) {
  if (!program) return "-";
  std::string s;
  // A program is a run of 4-byte steps, a 16-bit kind and a 16-bit value, with no stored length.
  for (size_t i = 0;; i += 4) {
    uint16_t kind = DescField<uint16_t>(program, i);
    uint16_t value = DescField<uint16_t>(program, i + 2);
    if (!s.empty()) s += " ";
    s += std::to_string(kind) + ":" + std::to_string(value);
    // The pair 3:10 ends the program and is printed as its last step. Both halves must match: 3:9
    // or 2:10 does not stop the loop.
    if (kind == 3 && value == 10) break;
  }
  return s;
}

// Run reads the header without a null check, so a null block is answered here.
std::string DescDumpImage(const CompiledDescription* block) { return block ? Dumper(block).Run() : "(none)"; }
