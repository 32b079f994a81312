// Invariants of the shipped option-key table: a single wrong row of the
// catalogue breaks one of these.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/static_key_table.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"

namespace {

// Records of the root's option-key table in table order, so the index here is a position and not
// an id.
const StaticOptionKey* Keys() { return TblRecords<StaticOptionKey>(TblGetRoot()->keys); }
UINT KeyCount() { return static_cast<UINT>(TblGetRoot()->keys->count); }
// Takes an id and turns it into a position first. The two differ by one up to id 1560 and by far
// more after it: id 10001 stands at position 1560.
const StaticOptionKey& Key(UINT id) { return Keys()[TblStaticKeyPosition(id)]; }

// Bytes in each section, indexed by the section number that TblKeySection returns. Slot 0 has no
// room, so a key that claims section 0 with a nonzero size fails the bounds check.
constexpr UINT kSectionSize[4] = {0, 1236, 5264, 4232};

// The section an id must lie in, derived from the id alone so that it can be held against the type
// code. Ids 723 to 1452 and 1544 to 1560 fall through to the work section; an id in the gap
// between 1560 and 10001 would land there too, but the dense-id test rules such ids out.
UINT ExpectedSection(UINT64 id) {
  if (id <= 722) return kSectionDevmode;
  if ((id >= 1453 && id <= 1543) || id >= 10001) return kSectionPrinter;
  return kSectionWork;
}

// Bytes a key occupies in its section: the field, or the word that holds the bit.
std::pair<UINT64, UINT64> Span(const StaticOptionKey& k) {
  // The end is exclusive: a 4-byte word at offset 436 gives {436, 440}. For a bit key the size is
  // that of the whole word, so all bits of one word have the same span.
  return {k.offset, k.offset + TblTypeSize(k.typeCode)};
}

// Narrows each unit to one char, which keeps the text only for ASCII names. A key without a name
// gives an empty string.
std::string Name(const StaticOptionKey& k) {
  std::string s;
  for (const WCHAR* p = k.name; p && *p; ++p) s += static_cast<char>(*p);
  return s;
}

// The table has two dense runs: 1 to 1560, then 434 keys from 10001 to 10434. Adding or removing a
// key means changing the total here and, in the first run, the 1560 as well.
TEST(OptionKeyCatalogue, HasEveryKeySortedWithDenseIdRanges) {
  ASSERT_EQ(KeyCount(), 1994u);
  for (UINT i = 0; i < KeyCount(); ++i) {
    // Position 1559 expects id 1560, and position 1560 expects 10001 + 0.
    const UINT64 expected = i < 1560 ? i + 1 : 10001 + (i - 1560);
    ASSERT_EQ(Keys()[i].id, expected) << "position " << i;
  }
}

TEST(OptionKeyCatalogue, EveryKeyLiesInsideItsSection) {
  for (UINT i = 0; i < KeyCount(); ++i) {
    const StaticOptionKey& k = Keys()[i];
    const UINT section = TblKeySection(k.typeCode);
    EXPECT_EQ(section, ExpectedSection(k.id)) << "id " << k.id;
    const UINT vt = TblValueType(k.typeCode);
    const UINT size = TblTypeSize(k.typeCode);
    // Offset plus size is the first byte after the key, so a key may end exactly at the section's
    // size.
    EXPECT_LE(k.offset + size, kSectionSize[section]) << "id " << k.id;
    const bool known =
        (vt >= kVtS8 && vt <= kVtU32) || vt == kVtAnsiField || vt == kVtWideField || TblIsBitType(vt);
    EXPECT_TRUE(known) << "id " << k.id << " value type " << vt;
    if (TblIsBitType(vt)) {
      EXPECT_TRUE(size == 1 || size == 2 || size == 4) << "id " << k.id;
      // Dividing the bit number by 8 gives the byte it lies in, which must exist in the word. Bit
      // 15 is in byte 1 and needs a word of at least 2 bytes; bit 8 in a 1-byte word fails, as 1
      // is not below 1.
      EXPECT_LT((vt - kVtBit0) / 8, size) << "bit outside its word, id " << k.id;
    } else if (vt <= kVtU32) {
      // Indexed by the value type code itself, so the order of the widths must follow the order of
      // the codes up to kVtU32.
      const UINT width[] = {0, 1, 2, 4, 1, 2, 4};
      EXPECT_EQ(size, width[vt]) << "id " << k.id;
    }
  }
}

TEST(OptionKeyCatalogue, DevmodeKeysKeepTheirRegions) {
  struct Region {
    UINT first, last;
    UINT64 from, to;  // byte range of the device mode
  };
  // The four id ranges join up to cover ids 1 to 722, but the byte ranges are neither in offset
  // order nor gapless. Bytes 361 to 367 and 1188 to 1217 belong to no region, so a key placed
  // there fails.
  const Region regions[] = {
      {1, 34, 0, 220},         // public DEVMODEW
      {35, 696, 368, 1188},    // private option fields
      {697, 704, 220, 361},    // private header, in front of the check words
      {705, 722, 1218, 1236},  // environment bytes
  };
  for (const Region& r : regions) {
    for (UINT id = r.first; id <= r.last; ++id) {
      const auto [begin, end] = Span(Key(id));
      EXPECT_GE(begin, r.from) << "id " << id;
      EXPECT_LE(end, r.to) << "id " << id;
    }
  }
}

// Fields never share bytes, bits share a word only with bits of the same word,
// and the one documented overlap is the watermark position byte with its tile bit.
TEST(OptionKeyCatalogue, FieldsDoNotOverlapButTheDocumentedOnes) {
  // Each pair is the plain field's id first and the bit key's id second; the lookup below builds
  // its pair in the same order.
  const std::set<std::pair<UINT64, UINT64>> documented = {{opt::wdmWmPosi, opt::wdmWmPosiTile}};
  for (UINT section = 1; section <= 3; ++section) {
    // One slot for each byte of the section, holding the plain field that covers it. Indexing by
    // offset relies on keys staying inside their section, the rule EveryKeyLiesInsideItsSection
    // holds.
    std::vector<const StaticOptionKey*> owner(kSectionSize[section], nullptr);
    std::map<std::pair<UINT64, UINT>, std::set<UINT>> bitsOfWord;
    for (UINT i = 0; i < KeyCount(); ++i) {
      const StaticOptionKey& k = Keys()[i];
      if (TblKeySection(k.typeCode) != section) continue;
      const UINT vt = TblValueType(k.typeCode);
      if (TblIsBitType(vt)) {
        // Grouped by offset and width together, so two widths at one offset count as two words and
        // are caught by the neighbour check at the end.
        auto& bits = bitsOfWord[{k.offset, TblTypeSize(k.typeCode)}];
        EXPECT_TRUE(bits.insert(vt - kVtBit0).second) << "two keys on one bit, id " << k.id;
        continue;
      }
      for (UINT64 b = k.offset; b < k.offset + TblTypeSize(k.typeCode); ++b) {
        // The message reads owner[b]->id only when the expectation fails, and then owner[b] is not
        // null.
        EXPECT_EQ(owner[b], nullptr) << "id " << k.id << " overlaps id " << owner[b]->id;
        owner[b] = &k;
      }
    }
    // Runs after all fields of the section are entered, because a bit key may come earlier in the
    // table than the field it overlaps.
    for (const auto& [word, bits] : bitsOfWord) {
      for (UINT64 b = word.first; b < word.first + word.second; ++b) {
        if (const StaticOptionKey* field = owner[b]) {
          bool ok = false;
          // A shared byte is accepted when some bit key at this word's offset forms a documented
          // pair with the field. The search goes through the whole table because bitsOfWord keeps
          // bit numbers, not key ids.
          for (UINT i = 0; i < KeyCount(); ++i) {
            const StaticOptionKey& k = Keys()[i];
            if (TblKeySection(k.typeCode) == section && TblIsBitType(TblValueType(k.typeCode)) &&
                k.offset == word.first && documented.count({field->id, k.id}))
              ok = true;
          }
          EXPECT_TRUE(ok) << "bit word at " << word.first << " of section " << section << " overlaps id "
                          << field->id;
        }
      }
    }
    // Bit words of different widths never overlap either.
    std::vector<std::pair<UINT64, UINT64>> words;
    // The map is ordered by offset and then width, so the words come out in ascending order and
    // comparing neighbours is enough. A 1-byte and a 4-byte word both at 436 would give the ends
    // 437 and 440, and 437 lies beyond the next start, 436.
    for (const auto& entry : bitsOfWord)
      words.push_back({entry.first.first, entry.first.first + entry.first.second});
    // Written as a + 1 < size because size() - 1 would wrap around for a section without bit
    // words.
    for (size_t a = 0; a + 1 < words.size(); ++a)
      EXPECT_LE(words[a].second, words[a + 1].first) << "section " << section;
  }
}

// Every bit word of the layout, with the bits it carries; a bit key anywhere
// else, or a missing bit, is a wrong row.
TEST(OptionKeyCatalogue, BitKeysOnlyInTheListedWords) {
  struct Word {
    UINT section;
    UINT64 offset;
    // Width in bytes, as TblTypeSize returns it, while the next field counts bits.
    UINT width;
    UINT bits;  // number of bit keys, from bit 0 (the tile bit is bit 6 alone)
  };
  const Word listed[] = {
      {1, 436, 4, 32},  {1, 441, 1, 1},   {1, 462, 1, 8},   {1, 563, 1, 1},   {1, 574, 1, 8},
      {1, 576, 2, 16},  {1, 585, 1, 1},   {1, 592, 2, 16},  {1, 734, 2, 16},  {1, 810, 1, 8},
      {1, 816, 4, 32},  {1, 820, 4, 32},  {1, 824, 4, 32},  {1, 856, 4, 32},  {1, 860, 2, 16},
      {1, 888, 4, 32},  {1, 896, 4, 32},  {1, 900, 4, 32},  {1, 907, 1, 8},   {1, 1016, 4, 32},
      {1, 1020, 4, 32}, {1, 1128, 4, 32}, {1, 1132, 4, 32}, {2, 52, 4, 32},   {2, 56, 4, 32},
      {2, 60, 4, 32},   {2, 68, 4, 32},   {2, 72, 4, 32},   {2, 204, 4, 32},  {2, 324, 4, 32},
      {2, 328, 4, 32},  {2, 332, 4, 32},  {2, 336, 4, 32},  {2, 340, 1, 8},   {2, 341, 1, 8},
      {2, 1016, 4, 32}, {3, 0, 4, 32},    {3, 4, 4, 32},    {3, 8, 4, 32},    {3, 12, 4, 32},
      {3, 16, 4, 32},   {3, 20, 4, 32},   {3, 1329, 1, 1},  {3, 1333, 1, 0},  {3, 2504, 1, 8},
      {3, 2526, 2, 16}, {3, 2528, 2, 16}, {3, 2530, 2, 16}, {3, 2532, 2, 16}, {3, 2535, 1, 8},
      {3, 3400, 1, 8},  {3, 3401, 1, 8},  {3, 3472, 4, 32}, {3, 3486, 1, 8},  {3, 3488, 2, 16},
      {3, 3490, 2, 16}, {3, 3492, 2, 16}, {3, 3494, 2, 16}, {3, 3496, 2, 16}, {3, 3498, 2, 16},
      {3, 3500, 2, 16}, {3, 3502, 2, 16}, {3, 3504, 2, 16}, {3, 3506, 2, 16}, {3, 3508, 4, 32},
  };
  // Collects the bit numbers of every word in the table, keyed the same way as the list so the two
  // can be compared in both directions.
  std::map<std::tuple<UINT, UINT64, UINT>, std::set<UINT>> found;
  for (UINT i = 0; i < KeyCount(); ++i) {
    const StaticOptionKey& k = Keys()[i];
    const UINT vt = TblValueType(k.typeCode);
    if (TblIsBitType(vt))
      found[{TblKeySection(k.typeCode), k.offset, TblTypeSize(k.typeCode)}].insert(vt - kVtBit0);
  }
  std::set<std::tuple<UINT, UINT64, UINT>> expectedWords;
  for (const Word& w : listed) {
    const auto key = std::make_tuple(w.section, w.offset, w.width);
    expectedWords.insert(key);
    std::set<UINT> bits;
    // A count of 0 stands for bit 6 alone, as for the word at 1333 of section 3; a count of 16
    // expands to bits 0 to 15.
    if (w.bits == 0)
      bits = {6};
    else
      for (UINT b = 0; b < w.bits; ++b) bits.insert(b);
    // For a listed word without keys, found[key] creates an empty set, which differs from the
    // expected bits and so is reported. The entry it adds is itself listed and does not disturb
    // the reverse check.
    EXPECT_EQ(found[key], bits) << "section " << w.section << " offset " << w.offset;
  }
  // The reverse direction: the loop above only visits listed words and would miss a bit key placed
  // in any other word.
  for (const auto& [word, bits] : found)
    EXPECT_TRUE(expectedWords.count(word))
        << "unlisted bit word: section " << std::get<0>(word) << " offset " << std::get<1>(word);
}

TEST(OptionKeyCatalogue, NamesAreUniqueAndMissingOnlyWhereDocumented) {
  std::set<std::string> seen;
  for (UINT i = 0; i < KeyCount(); ++i) {
    const StaticOptionKey& k = Keys()[i];
    // Both directions are held: the 211 ids from 704 to 914 and the 17 from 1544 to 1560 must have
    // no name, and every other key must have one.
    const bool nameless = (k.id >= 704 && k.id <= 914) || (k.id >= 1544 && k.id <= 1560);
    EXPECT_EQ(k.name == nullptr, nameless) << "id " << k.id;
    if (k.name) {
      const std::string n = Name(k);
      EXPECT_TRUE(seen.insert(n).second) << "duplicate key name " << n;
      // rfind with position 0 tests only the start of the text, so a kdm name does not also count
      // as a dm name.
      const bool prefixed = n.rfind("dm", 0) == 0 || n.rfind("kdm", 0) == 0 || n.rfind("wdm", 0) == 0;
      EXPECT_TRUE(prefixed) << n;
      // dm and kdm keys lie in the device mode or the printer configuration.
      if (n.rfind("wdm", 0) == 0) {
        // Starts right after the last device mode id, 722. The range includes ids 1453 to 1543, so
        // a wdm key may lie in the printer section.
        EXPECT_TRUE(k.id >= 723 && k.id <= 1560) << n;
      }
    }
  }
}

TEST(OptionKeyCatalogue, StorageColumns) {
  UINT none = 0, modelIni = 0, printerData = 0;
  for (UINT i = 0; i < KeyCount(); ++i) {
    const StaticOptionKey& k = Keys()[i];
    switch (k.storageKind) {
      case kStorageNone:
        ++none;
        EXPECT_EQ(TblKeySection(k.typeCode), kSectionWork) << "id " << k.id;
        break;
      case kStorageModelIni:
        ++modelIni;
        EXPECT_NE(k.valueName, nullptr) << "id " << k.id;
        break;
      // Any other kind lands here and must be kStorageNormal, so an unknown kind is reported and
      // not skipped.
      default:
        EXPECT_EQ(k.storageKind, kStorageNormal) << "id " << k.id;
        // A normal key may go without a value name; only those with one are counted and need an
        // ini section.
        if (k.valueName) {
          ++printerData;
          EXPECT_EQ(TblKeySection(k.typeCode), kSectionPrinter) << "id " << k.id;
          EXPECT_NE(k.iniSection, nullptr) << "id " << k.id;
        }
    }
  }
  // With 125 keys of no storage and 10 of the model ini, the other 1859 of the 1994 are normal,
  // and 80 of those carry a value name. A new stored key changes one of these totals.
  EXPECT_EQ(none, 125u);
  EXPECT_EQ(modelIni, 10u);
  EXPECT_EQ(printerData, 80u);  // 76, the locked resolution and the advanced settings' three switches
  EXPECT_EQ(Key(opt::wdmOvlPath).storageKind, kStorageModelIni);
  // The cast compares the name as 16-bit units, whichever 16-bit type WCHAR is.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Key(opt::kdmLogging).valueName)), u"Logging");
}

TEST(OptionKeyCatalogue, SpecialCodesAndGroupMarks) {
  const std::pair<UINT, UINT64> special[] = {
      {opt::kdmTime, 1},
      {opt::kdmMarginOdd, 2},
      {opt::kdmMarginEven, 2},
      {opt::dmDeviceName, 3},
      {opt::kdmIniFileName, 5},
      {opt::wdmLogFileName, 6},
      {opt::wdmDriverFileName, 7},
      {opt::kdmShiftMarginX, 9},
      {opt::kdmShiftMarginY, 10},
      {opt::kdmHFPageForm, 13},
      {opt::wdmColorProfilePath, 102},
      // The chapter switch carries the chapter list of the job.
      {opt::kdmFuncSelectChapter, 11},
  };
  std::map<UINT64, UINT64> expected(std::begin(special), std::end(special));
  UINT layout = 0, quality = 0, watermark = 0;
  for (UINT i = 0; i < KeyCount(); ++i) {
    const StaticOptionKey& k = Keys()[i];
    // Keys outside the list must have code 0, so a stray code fails as well as a wrong one. Asking
    // count first keeps operator[] from adding an entry for each of them.
    EXPECT_EQ(k.specialCode, expected.count(k.id) ? expected[k.id] : 0) << "id " << k.id;
    // No bits other than the three group marks may be set.
    EXPECT_EQ(k.marks & ~UINT64{kStateLayout | kStateQuality | kStateWatermark}, 0u) << "id " << k.id;
    // A key may carry several marks, as kdmWmID does below, so the three totals can add up to more
    // than the number of marked keys.
    layout += (k.marks & kStateLayoutMask) != 0;
    quality += (k.marks & kStateQualityMask) != 0;
    watermark += (k.marks & kStateWatermarkMask) != 0;
  }
  EXPECT_EQ(layout, 60u);
  EXPECT_EQ(quality, 67u);
  EXPECT_EQ(watermark, 25u);
  EXPECT_EQ(Key(opt::kdmWmID).marks, UINT64{kStateLayout | kStateWatermark});
}

TEST(OptionKeyCatalogue, SymbolsComeFromTheNameTable) {
  const NameRecord* names = TblRecords<NameRecord>(TblNameTable());
  const UINT64 nameCount = TblNameTable()->count;
  // The symbol of the first NAME record of each option, filled while walking the table, so the
  // order of the records matters.
  std::map<UINT64, WORD> firstSymbol;
  std::set<WORD> symbols;
  std::set<std::string> texts;
  for (UINT64 i = 0; i < nameCount; ++i) {
    // A dialog control that shows an option is a second name of the option:
    // the option's own symbol, after the option's own name.
    const std::string text = names[i].name;
    const bool control = text.rfind("KPD_IDC_", 0) == 0 || text.rfind("KPD_RADIOLIST_", 0) == 0;
    // Only a control name that comes after its option's own name may repeat the symbol. A control
    // name met before it, or one without an option, is held to the rules for a new symbol below.
    if (control && names[i].optionId && firstSymbol.count(names[i].optionId)) {
      EXPECT_EQ(names[i].symbol, firstSymbol[names[i].optionId]) << text;
      EXPECT_TRUE(texts.insert(text).second) << "duplicate name " << text;
      continue;
    }
    EXPECT_TRUE(symbols.insert(names[i].symbol).second) << "duplicate symbol " << names[i].symbol;
    EXPECT_TRUE(texts.insert(names[i].name).second) << "duplicate name " << names[i].name;
    EXPECT_NE(names[i].symbol, 0);
    if (names[i].optionId) {
      EXPECT_TRUE(TblStaticKeyIdValid(names[i].optionId)) << names[i].name;
      // emplace leaves an existing entry alone, so a later record of the same option does not
      // replace the first symbol.
      firstSymbol.emplace(names[i].optionId, names[i].symbol);
    }
  }
  // Keys the description does not decide keep their NAME record but carry no symbol.
  const std::set<UINT64> undescribed = {
#define UNDESCRIBED(key) opt::key,
#include "common/tables/undescribed_keys.def"
#undef UNDESCRIBED
  };
  std::set<UINT64> keySymbols;
  for (UINT i = 0; i < KeyCount(); ++i) {
    const StaticOptionKey& k = Keys()[i];
    WORD expected = firstSymbol.count(k.id) ? firstSymbol[k.id] : 0;
    if (undescribed.count(k.id)) {
      // Checked before the expectation is cleared, so a key listed as undescribed must still have
      // its NAME record.
      EXPECT_NE(expected, 0) << "id " << k.id << " has a NAME record";
      expected = 0;
    }
    EXPECT_EQ(k.symbolId, expected) << "id " << k.id;
    if (k.symbolId) {
      EXPECT_TRUE(keySymbols.insert(k.symbolId).second) << "two keys share symbol " << k.symbolId;
      // A key's symbol is its own id's, so a lookup by symbol finds it by position.
      EXPECT_EQ(k.symbolId, TblOptionSymbol(static_cast<UINT>(k.id))) << "id " << k.id;
      // The way back: symbol to id must undo id to symbol. Keys without a symbol are left out,
      // since 0 leads to no single key.
      EXPECT_EQ(TblSymbolOption(static_cast<UINT>(k.symbolId)), k.id) << "id " << k.id;
    }
  }
}

// Every pair of a value map that has a choice is a symbol of its key with
// that choice and stored value; the four two-list keys have a second list.
TEST(OptionKeyCatalogue, ValueMapsAndTheirSymbolsAgree) {
  UINT mapped = 0;
  for (UINT i = 0; i < KeyCount(); ++i) {
    const StaticOptionKey& k = Keys()[i];
    if (!k.valueMap) continue;
    ++mapped;
    // Only these four maps hold a second list behind the first one's end mark. For another key,
    // reading on would run past the end of its map.
    const bool twoLists = k.id == opt::kdmNUPType || k.id == opt::kdmDuplexType ||
                          k.id == opt::kdmPunchType || k.id == opt::kdmStapleType;
    const ValuePair* p = k.valueMap;
    // The inner loop stops on the pair with choice 0, and the ++p here steps over it. With pairs
    // A, B, 0, C, 0 the first list stops at index 2 and the second starts at index 3.
    for (int list = 0; list < (twoLists ? 2 : 1); ++list, ++p) {
      for (; p->choice != 0; ++p) {
        // Hidden choices are skipped before the lookup, so they need no symbol.
        if (p->choice == kChoiceHidden) continue;
        const SymbolRecord* s =
            TblFindSymbolByChoice(nullptr, static_cast<WORD>(k.id), static_cast<WORD>(p->choice));
        ASSERT_NE(s, nullptr) << "id " << k.id << " choice " << p->choice;
        EXPECT_EQ(s->value, p->value) << "id " << k.id << " choice " << p->choice;
      }
    }
  }
  EXPECT_EQ(mapped, 114u);
}

TEST(OptionKeyCatalogue, SymbolRecordsNameExistingKeysOnce) {
  // Shared by both tables, so a name may not occur in the value symbols and again in the resource
  // symbols.
  std::set<std::string> seen;
  for (const TableDescriptor* t : {TblValueSymbolTable(), TblResourceSymbolTable()}) {
    const SymbolRecord* r = TblRecords<SymbolRecord>(t);
    for (UINT64 i = 0; i < t->count; ++i) {
      EXPECT_TRUE(seen.insert(r[i].name).second) << "duplicate symbol name " << r[i].name;
      if (r[i].optionId == 0 && r[i].optionSymbol != 0) {
        // A value of a pseudo option: the NAME table knows the option, which is no key.
        const NameRecord* option = TblFindNameBySymbol(nullptr, r[i].optionSymbol);
        ASSERT_NE(option, nullptr) << r[i].name;
        EXPECT_EQ(option->optionId, 0u) << r[i].name;
        EXPECT_EQ(r[i].flag, 1u) << r[i].name;
        continue;
      }
      // Without an option id and an option symbol the record belongs to no option, and its flag
      // must be 0. The other two kinds of record carry flag 1.
      if (r[i].optionId == 0) {
        EXPECT_EQ(r[i].flag, 0u) << r[i].name;
        continue;
      }
      ASSERT_TRUE(TblStaticKeyIdValid(r[i].optionId)) << r[i].name;
      EXPECT_EQ(r[i].flag, 1u) << r[i].name;
      // Compared with the key's own column, so a record of a key without a symbol must hold 0 here
      // too.
      EXPECT_EQ(r[i].optionSymbol, Key(r[i].optionId).symbolId) << r[i].name;
      // Without a value map the choice is the stored value itself.
      if (!Key(r[i].optionId).valueMap) {
        EXPECT_EQ(r[i].choice, r[i].value) << r[i].name;
      }
    }
  }
}

}  // namespace
