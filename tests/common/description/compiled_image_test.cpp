// The compiled description block: layout, sharing, relocation, and the checks
// that refuse a damaged block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/description/compiled_image.h"
#include "common/description/desc_parse.h"
#include "common/description/desc_symbols.h"
#include "tests/support/desc_image_dump.h"
#include "tests/support/desc_test_files.h"

namespace {

struct Block {
  CompiledDescription* block = nullptr;
  ~Block() { DescFreeBlock(block); }
  const BYTE* base() const { return reinterpret_cast<const BYTE*>(block); }
};

// The block before relocation, as the cache file holds it.
std::vector<BYTE> Unrelocated(const std::string& text) {
  DescParseState* state = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_NE(state, nullptr);
  CompiledDescription* block = DescSerialize(state);
  DescFreeParseState(state);
  EXPECT_NE(block, nullptr);
  if (!block) return {};
  std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(block),
                          reinterpret_cast<BYTE*>(block) + block->header.size);
  DescFreeBlock(block);
  return bytes;
}

// A copy of the bytes, relocated; null when the block is refused.
CompiledDescription* Relocated(const std::vector<BYTE>& bytes) {
  auto* block = static_cast<CompiledDescription*>(GlobalAlloc(GPTR, bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  if (!DescRelocate(block, static_cast<uint32_t>(bytes.size()))) {
    DescFreeBlock(block);
    return nullptr;
  }
  return block;
}

uint16_t Id(const char* name) {
  DescName n{};
  EXPECT_TRUE(DescFindName(name, &n)) << name;
  return n.optionId;
}
int16_t Sym(const char* name) {
  DescName n{};
  EXPECT_TRUE(DescFindName(name, &n)) << name;
  return static_cast<int16_t>(n.symbol);
}

const BYTE* SlotOf(const CompiledDescription* b, uint32_t id) {
  size_t offset = id <= 696 ? 40 + 8 * id : id >= 10001 ? 5616 + 8 * (id - 10001) : 9088 + 8 * (id - 697);
  return DescRef(b, offset);
}

TEST(CompiledImage, FixtureLaysOutEveryKindAndRelocatesToTheSameContent) {
  std::vector<BYTE> bytes = Unrelocated(kDescFixture);
  ASSERT_GT(bytes.size(), kDescHeaderSize);
  EXPECT_EQ(DescField<uint32_t>(bytes.data(), 32), bytes.size());

  // Before relocation every rule reference is tagged and every other one plain.
  uint64_t firstRuleSet = DescField<uint64_t>(bytes.data(), 15936);
  ASSERT_NE(firstRuleSet, 0u);
  uint64_t disable = DescField<uint64_t>(bytes.data() + firstRuleSet, 8);
  EXPECT_EQ(disable & 15, 1u);
  EXPECT_EQ(disable >> 4, kDescHeaderSize);  // Judge 1 is the first record of the block

  Block a{Relocated(bytes)}, b{Relocated(bytes)};
  ASSERT_NE(a.block, nullptr);
  ASSERT_NE(b.block, nullptr);
  std::string dump = DescDumpImage(a.block);
  EXPECT_EQ(dump, DescDumpImage(b.block));
  // What the fixture states, decoded from the block.
  for (const char* expected :
       {"version 1.00 ", "uires \"KELPRES.DLL\" excdep \"KELPDEP.DLL\"",
        "devicefonts 1=\"Courier\" 2=\"Letter Gothic\"", "cartridges 7=\"Barcode\"",
        "\"Arial\"=\"Helvetica\" \"Times New Roman\"=\"Times\"", "paper 2100x2970", "page 600 ",
        "numeric 3 1 5 6 7 8 100 25 400", "commands \"@PJL SET DUPLEX=\" \"\r\n\"",
        "bool 1 \"@PJL SET QTY=ON\" \"@PJL SET QTY=OFF\"", "transact2\n"}) {
    EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
  }
}

TEST(CompiledImage, SlotsVariantsIdentityAndSharedData) {
  std::vector<BYTE> bytes = Unrelocated(kDescFixture);
  Block b{Relocated(bytes)};
  ASSERT_NE(b.block, nullptr);
  // The slot of an option holds its first plain definition, never a variant.
  const BYTE* duplex = SlotOf(b.block, Id("KPD_dmDuplex"));
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(DescField<int16_t>(duplex, 34), 0);
  // Variants and Identity nodes lead the list, the latest first, and share
  // their source's data.
  const BYTE* first = DescRef(b.block, 40);
  ASSERT_NE(first, nullptr);
  const BYTE* second = DescRef(first, 0);
  ASSERT_NE(second, nullptr);
  const BYTE* variant = DescField<uint16_t>(first, 36) == Id("KPD_dmDuplex") ? first : second;
  const BYTE* identity = variant == first ? second : first;
  EXPECT_EQ(DescField<int16_t>(variant, 34), 2);
  EXPECT_EQ(DescRef(variant, 24), DescRef(duplex, 24));
  EXPECT_EQ(DescField<uint16_t>(variant, 40), 1);  // its own default line
  EXPECT_EQ(DescField<int16_t>(identity, 34), Sym("KPD_dmScale"));
  EXPECT_EQ(DescRef(identity, 24), DescRef(SlotOf(b.block, Id("KPD_dmScale")), 24));
  // The Identity node is the only node of its option: it holds the slot.
  EXPECT_EQ(SlotOf(b.block, Id("KPD_dmCopies")), identity);
  // The rule set of an option is found by its symbol.
  const BYTE* paper = SlotOf(b.block, Id("KPD_dmPaperSize"));
  ASSERT_NE(DescRef(paper, 16), nullptr);
  EXPECT_EQ(DescField<int16_t>(DescRef(paper, 16), 64), Sym("KPD_dmPaperSize"));
}

TEST(CompiledImage, RuleSetsResolveReferencesAndShareDefinitions) {
  Block b{Relocated(Unrelocated(kDescFixture))};
  ASSERT_NE(b.block, nullptr);
  const BYTE* r1 = DescRef(b.block, 15936);
  ASSERT_NE(r1, nullptr);
  const BYTE* r2 = DescRef(r1, 0);
  ASSERT_EQ(r2, r1 + kDescRuleSetSize);
  const BYTE* r3 = DescRef(r2, 0);
  ASSERT_EQ(r3, r2 + kDescRuleSetSize);
  EXPECT_EQ(DescRef(r3, 0), nullptr);
  // Two rule sets name Item 1: one element list, reached from both.
  EXPECT_NE(DescRef(r1, 24), nullptr);
  EXPECT_EQ(DescRef(r1, 24), DescRef(r2, 24));
  // Transact 9 has no definition; an Item in a Judge place is none.
  EXPECT_NE(DescRef(r1, 40), nullptr);
  EXPECT_EQ(DescRef(r1, 48), nullptr);
  EXPECT_EQ(DescRef(r3, 8), nullptr);
  // The alert's answer leads through its transact to the actions.
  const BYTE* alert = DescRef(r1, 32);
  ASSERT_NE(alert, nullptr);
  const BYTE* branch = DescRef(alert, 24);
  ASSERT_NE(branch, nullptr);
  EXPECT_EQ(DescRef(branch, 16), DescRef(r1, 40));
  const BYTE* action = DescRef(DescRef(branch, 16), 16);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(DescField<int16_t>(action, 8), static_cast<int16_t>(Id("KPD_dmDuplex")));
  EXPECT_EQ(DescField<int32_t>(action, 16), 1);
  // Judge 4 inlines Judge 3 (named Big); the judge pointers reach the programs.
  EXPECT_EQ(DescDumpProgram(DescRef(r1, 56)), "1:" + std::to_string(Id("KPD_dmCopies")) +
                                                  " 2:9 3:6 1:" + std::to_string(Id("KPD_dmCollate")) +
                                                  " 2:0 3:1 3:5 3:4 3:10");
}

TEST(CompiledImage, SmallDescriptions) {
  struct Case {
    const char* text;
    const char* expect;  // found in the dump
  } cases[] = {
      // No option block: no node, no slot.
      {"*FileVersion: 2.0\n", "version 2.0 size 15952\nuires - excdep -\n"},
      // Rule sets without any other rule statement: all references none.
      {"*Exclusive: { KPD_dmColor Judge1 NULL Item1 Alert1 Transact1 Transact2 Judge1 }\n",
       "transact1\n  transact2\n"},
      // Kind flags that no kind has leave the node out.
      {"*OpenUI *KPD_dmColor: PickOne|PickMany\n*CloseUI: *KPD_dmColor\n", "excdep"},
  };
  for (const Case& c : cases) {
    Block b{Relocated(Unrelocated(c.text))};
    ASSERT_NE(b.block, nullptr) << c.text;
    std::string dump = DescDumpImage(b.block);
    EXPECT_NE(dump.find(c.expect), std::string::npos) << c.text << "\n" << dump;
    EXPECT_EQ(dump.find("node "), std::string::npos) << dump;
  }
}

TEST(CompiledImage, OddSlotArrayLeavesLaterRecordsUnaligned) {
  Block b{
      Relocated(Unrelocated("*OpenUI *KPD_dmDefaultSource: PickSlot\n"
                            "*KPD_dmDefaultSource KDMJOBWEAVER_OFF: \"@PJL SET TRAY=1\"\n"
                            "*SlotPaper Papers KDMJOBWEAVER_OFF: { KDMJOBWEAVER_OFF KDMJOBWEAVER_PASSTHROUGH "
                            "KDMJOBWEAVER_JOBWEAVER }\n"
                            "*CloseUI: *KPD_dmDefaultSource\n"))};
  ASSERT_NE(b.block, nullptr);
  const BYTE* entry = DescRef(SlotOf(b.block, Id("KPD_dmDefaultSource")), 24);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(DescField<int32_t>(entry, 24), 3);
  const BYTE* text = DescRef(entry, 16);
  EXPECT_EQ(DescRef(entry, 32) + 6, text);  // six bytes of papers, no padding
  EXPECT_NE((text - b.base()) % 4, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "@PJL SET TRAY=1");
}

// Damage done to a good block; each must be refused without harm.
TEST(CompiledImage, DamagedBlocksAreRefused) {
  const std::vector<BYTE> good = Unrelocated(kDescFixture);
  ASSERT_FALSE(good.empty());
  const uint64_t firstNode = DescField<uint64_t>(good.data(), 40);
  const uint64_t firstRuleSet = DescField<uint64_t>(good.data(), 15936);
  const uint64_t size = good.size();
  struct Damage {
    const char* what;
    void (*apply)(std::vector<BYTE>&, uint64_t node, uint64_t ruleSet);
  } damages[] = {
      {"size field",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) { DescSetField<uint32_t>(b.data(), 32, 16000); }},
      {"truncated",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) {
         b.resize(b.size() - 8);
         DescSetField<uint32_t>(b.data(), 32, static_cast<uint32_t>(b.size()));
       }},
      {"version without end",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) { std::memset(b.data(), 'A', 32); }},
      {"node beyond the end",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) { DescSetField<uint64_t>(b.data(), 40, b.size() - 8); }},
      {"node list into the header",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) { DescSetField<uint64_t>(b.data(), 40, 48); }},
      {"node list loop",
       [](std::vector<BYTE>& b, uint64_t n, uint64_t) { DescSetField<uint64_t>(b.data() + n, 0, n); }},
      {"huge reference", [](std::vector<BYTE>& b, uint64_t n,
                            uint64_t) { DescSetField<uint64_t>(b.data() + n, 8, ~0ull - 4); }},
      {"overlapping node",
       [](std::vector<BYTE>& b, uint64_t n, uint64_t) { DescSetField<uint64_t>(b.data() + n, 0, n + 8); }},
      {"slot to no node",
       [](std::vector<BYTE>& b, uint64_t n, uint64_t) { DescSetField<uint64_t>(b.data(), 48, n + 8); }},
      {"untagged rule reference",
       [](std::vector<BYTE>& b, uint64_t, uint64_t r) {
         DescSetField<uint64_t>(b.data() + r, 8, DescField<uint64_t>(b.data() + r, 8) - 1);
       }},
      {"rule set chain broken",
       [](std::vector<BYTE>& b, uint64_t, uint64_t r) { DescSetField<uint64_t>(b.data() + r, 0, r + 8); }},
      {"program without end",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) {
         // Every record from the first program to the end of the block made an operand.
         for (size_t i = kDescHeaderSize; i + 4 <= b.size(); i += 4)
           DescSetField<uint16_t>(b.data() + i, 0, 1);
       }},
      {"text without end",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) { std::memset(b.data() + b.size() - 64, 'x', 64); }},
      {"unknown kind",
       [](std::vector<BYTE>& b, uint64_t n, uint64_t) { DescSetField<uint16_t>(b.data() + n, 38, 0x0003); }},
      {"font count too large",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) { DescSetField<uint32_t>(b.data(), 15944, 1u << 30); }},
      // A tagged reference to position 0 (the value 1) or anywhere else in the
      // header: relocated to the block's start, it would have readers take the
      // header for a rule record or a program.
      {"rule set judge at position 0",
       [](std::vector<BYTE>& b, uint64_t, uint64_t r) { DescSetField<uint64_t>(b.data() + r, 8, 1); }},
      {"rule set value rules at position 0",
       [](std::vector<BYTE>& b, uint64_t, uint64_t r) { DescSetField<uint64_t>(b.data() + r, 24, 1); }},
      {"rule set transact in the header",
       [](std::vector<BYTE>& b, uint64_t, uint64_t r) {
         DescSetField<uint64_t>(b.data() + r, 40, uint64_t{15000} * 16 + 1);
       }},
      {"element next at position 0",
       [](std::vector<BYTE>& b, uint64_t, uint64_t r) {
         const uint64_t rules = DescField<uint64_t>(b.data() + r, 24) >> 4;
         DescSetField<uint64_t>(b.data() + rules, 0, 1);
       }},
      {"template condition at position 0",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) {
         DescSetField<uint64_t>(b.data() + DescField<uint64_t>(b.data(), 15880), 0, 1);
       }},
      {"node data in the header",
       [](std::vector<BYTE>& b, uint64_t n, uint64_t) { DescSetField<uint64_t>(b.data() + n, 24, 8); }},
      // The String node of kdmUserCode (an ANSI text key) made a PickOne: a
      // kind that does not fit the key's storage.
      {"kind that does not fit the key",
       [](std::vector<BYTE>& b, uint64_t n, uint64_t) {
         for (; n; n = DescField<uint64_t>(b.data() + n, 0))
           if (DescField<uint16_t>(b.data() + n, 36) == 203) DescSetField<uint16_t>(b.data() + n, 38, 0x0001);
       }},
      // A first RuleSet so far beyond the block that its address would wrap.
      {"rule sets far beyond the block",
       [](std::vector<BYTE>& b, uint64_t, uint64_t) { DescSetField<uint64_t>(b.data(), 15936, ~0ull - 15); }},
  };
  for (const Damage& d : damages) {
    std::vector<BYTE> bad = good;
    d.apply(bad, firstNode, firstRuleSet);
    if (bad.size() <= kDescHeaderSize) continue;
    CompiledDescription* block = Relocated(bad);
    EXPECT_EQ(block, nullptr) << d.what;
    DescFreeBlock(block);
  }
  (void)size;
}

// A reference is checked before it becomes an address: one far beyond the
// block is refused and left as it was, never added to the block's address
// (which would wrap around).
TEST(CompiledImage, ReferenceCheckedBeforeItBecomesAnAddress) {
  std::vector<BYTE> bad = Unrelocated(kDescFixture);
  ASSERT_FALSE(bad.empty());
  const uint64_t beyond = ~0ull - 15;
  DescSetField<uint64_t>(bad.data(), 15936, beyond);
  auto* block = static_cast<CompiledDescription*>(GlobalAlloc(GPTR, bad.size()));
  std::memcpy(block, bad.data(), bad.size());
  EXPECT_FALSE(DescRelocate(block, static_cast<uint32_t>(bad.size())));
  EXPECT_EQ(DescField<uint64_t>(block, 15936), beyond);
  DescFreeBlock(block);
}

}  // namespace
