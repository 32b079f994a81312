// Finding keys and raw access to their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/context/context_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/symbol_tables.h"
#include "tests/support/option_context.h"

namespace {

// Checks how option keys are found by id, by symbol and by name, and how raw values move between a
// key and its field in a context's settings block. Each test builds its own OptionContext, whose
// block holds the device-mode, printer and work sections. A field's address comes from its
// section's start plus the key's offset, so the section starts must be in the block before a key
// is read or stored. Many tests look at the bytes directly as well as through OptGetRaw, and some
// also check the marks a store leaves on the key, the dirty flag and the change word.
std::u16string Wide(const WCHAR* s) {
  // A null name becomes the text "(null)", so a failed lookup shows up as a mismatch in the test
  // output instead of a crash.
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u"(null)";
}

TEST(OptionKeyFind, ByIdIsPositionalInBothRangesAndNothingElse) {
  kelptest::OptionContext ctx;
  const OptionKey* keys = ctx.get()->keys->keys;
  // Ids 1 to 1560 sit at position id - 1, and ids 10001 to 10434 follow directly after them, so
  // 10434 is at 10434 - 10001 + 1560 = 1993. The table tries both edges of each range. 1994 is the
  // number of keys but not an id, so it must find nothing.
  struct Case {
    WORD id;
    int position;  // -1: no key
  };
  const Case cases[] = {
      {0, -1},    {1, 0},      {8, 7},        {1560, 1559},  {1561, -1},  {1994, -1},
      {9999, -1}, {10000, -1}, {10001, 1560}, {10434, 1993}, {10435, -1}, {65535, -1},
  };
  for (const Case& c : cases) {
    const OptionKey* k = OptFindKey(ctx, c.id);
    if (c.position < 0) {
      EXPECT_EQ(k, nullptr) << "id " << c.id;
    } else {
      // Comparing addresses proves that the lookup returns the record in the context's own array,
      // not a copy of it.
      EXPECT_EQ(k, &keys[c.position]) << "id " << c.id;
    }
  }
  EXPECT_EQ(OptFindKey(nullptr, 8), nullptr);
}

TEST(OptionKeyFind, BySymbolFallsBackToTheNameTable) {
  kelptest::OptionContext ctx;
  // Read before the key's symbolId is set to 0 further down, so the later lookup still has the
  // original number to search for.
  const WORD paper = TblOptionSymbol(opt::dmPaperSize);
  EXPECT_EQ(OptFindKeyBySymbol(ctx, paper), OptFindKey(ctx, opt::dmPaperSize));
  // A key known only by a NAME record (a built-in condition, a control value).
  const NameRecord* orient = TblFindNameByText(nullptr, "KPD_PrintPaperOrient");
  ASSERT_NE(orient, nullptr);
  EXPECT_EQ(OptFindKeyBySymbol(ctx, orient->symbol), OptFindKey(ctx, 819));
  // The NAME table still names the option when no key carries the symbol.
  OptFindKey(ctx, opt::dmPaperSize)->symbolId = 0;
  EXPECT_EQ(OptFindKeyBySymbol(ctx, paper), OptFindKey(ctx, opt::dmPaperSize));
  // Names of no option, unknown numbers and 0 find nothing.
  EXPECT_EQ(OptFindKeyBySymbol(ctx, 29), nullptr);
  EXPECT_EQ(OptFindKeyBySymbol(ctx, 65535), nullptr);
  // The dmPaperSize record has symbolId 0 by now, so a plain comparison would match it. Symbol 0
  // must find nothing even then.
  EXPECT_EQ(OptFindKeyBySymbol(ctx, 0), nullptr);
}

TEST(OptionKeyFind, KeyNames) {
  kelptest::OptionContext ctx;
  EXPECT_EQ(Wide(OptGetKeyName(ctx, opt::dmPaperSize)), u"dmPaperSize");
  EXPECT_EQ(Wide(OptGetKeyName(ctx, opt::kdmStapleType)), u"kdmStapleType");
  EXPECT_EQ(Wide(OptGetKeyName(ctx, opt::wdmFreeSizeWidth)), u"wdmFreeSizeWidth");
  EXPECT_EQ(Wide(OptGetKeyName(ctx, opt::kdmLockDstResolutionBoth)), u"kdmLockDstResolutionBoth");
  EXPECT_EQ(OptGetKeyName(ctx, opt::kdmCallSrc), nullptr);  // known by its symbol name only
  // 723 and 1560 are existing keys without a name, while 5000 lies in the gap between the id
  // ranges. A caller gets null in both situations and can't tell them apart from this result.
  EXPECT_EQ(OptGetKeyName(ctx, 723), nullptr);
  EXPECT_EQ(OptGetKeyName(ctx, 1560), nullptr);
  EXPECT_EQ(OptGetKeyName(ctx, 5000), nullptr);
}

TEST(OptionKeyCopy, ContextRecordsTakeTheStaticColumns) {
  kelptest::OptionContext ctx;
  const OptionKey* k = OptFindKey(ctx, opt::kdmWmID);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->state, UINT64{kStateLayout | kStateWatermark});
  EXPECT_EQ(k->uiFlags, 0u);
  ASSERT_NE(k->info, nullptr);
  EXPECT_EQ(Wide(k->info->name), u"kdmWmID");
  const OptionKey* prn = OptFindKey(ctx, opt::kdmPrnMethod);
  EXPECT_EQ(prn->storageKind, kStorageModelIni);
  EXPECT_EQ(Wide(prn->valueName), u"PrnMethod");
  EXPECT_NE(OptFindKey(ctx, opt::dmOrientation)->info->valueMap, nullptr);
  EXPECT_EQ(OptFindKey(ctx, opt::wdmLogFileName)->specialCode, 6u);
  // Each context has its own records.
  kelptest::OptionContext other;
  // The other context already exists at this point, so records shared between the two would show
  // the new flag there at once.
  OptFindKey(ctx, opt::dmPaperSize)->uiFlags = 0x10000;
  EXPECT_EQ(OptFindKey(other, opt::dmPaperSize)->uiFlags, 0u);
}

// ---------------------------------------------------------------- raw access

struct RawCase {
  WORD id;
  // Often wider than the field on purpose, to show the cut: 0x1FF stored into a one-byte key
  // leaves 0xFF, and 7 stored into a bit key leaves 1.
  UINT64 store;
  // Signed types come back extended to 32 bits, not to 64: dmOrientation keeps 0xFFFE in two bytes
  // and reads 0xFFFFFFFE. Unsigned types are filled with zeros, so kdmTray1Paper reads 0xFFFF.
  UINT64 read;              // raw value read back
  // Lowest byte first, so 0x0401 in dmSpecVersion is listed as 0x01, 0x04.
  std::vector<BYTE> bytes;  // field bytes afterwards (bit keys: the byte of the bit)
};

// One key of every value type in every section that has it.
const RawCase kRawCases[] = {
    // device-mode section
    {opt::kdmMachineID, 0x1FF, 0xFF, {0xFF}},
    {opt::kdmPresetNo, 0xFFFFFFFF, 0xFFFFFFFF, {0xFF}},
    {opt::dmOrientation, 0xFFFE, 0xFFFFFFFE, {0xFE, 0xFF}},
    {opt::dmSpecVersion, 0x10401, 0x0401, {0x01, 0x04}},
    {opt::dmFields, 0x123456789ull, 0x23456789, {0x89, 0x67, 0x45, 0x23}},
    {opt::kdmScaleCentering, 1, 1, {0x01}},
    {opt::kdmActionProof, 7, 1, {0x02}},
    {opt::kdmFuncSelectReserve1, 1, 1, {0x80}},
    // printer section
    {opt::kdmServerLogCode, 2, 2, {0x02}},
    {opt::kdmPrnGammaC, 0x80, 0xFFFFFF80, {0x80}},
    {opt::kdmFontTableNum, 0x8000, 0xFFFF8000, {0x00, 0x80}},
    {opt::kdmTray1Paper, 0xFFFF, 0xFFFF, {0xFF, 0xFF}},
    {opt::kdmPrinterMemory, 0xFFFFFFFF, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    {opt::kdmLock000InfoBitResolution, 1, 1, {0x80}},
    {opt::kdmLockInfoLockSmallPaperTray, 1, 1, {0x80}},
    // work section
    {opt::wdmWmNum, 200, 200, {200}},
    {opt::wdmBrightnessText, 0xCE, 0xFFFFFFCE, {0xCE}},
    {opt::wdmChapterUseTray1, 5, 5, {0x05, 0x00}},
    {opt::wdmFreeSizeTray, 0x1234, 0x1234, {0x34, 0x12}},
    {opt::wdmFreeSizeWidth, 9921, 9921, {0xC1, 0x26, 0x00, 0x00}},
    {opt::wdmWmOpaque, 1, 1, {0x01}},
    {opt::wdmQualityFuncTextColorRevision, 1, 1, {0x04}},
    {opt::wdmWorkFunc31, 1, 1, {0x80}},
};

// Every store touches only its own bytes (bit keys: only their bit), and the
// raw read gives the value by the key's type.
TEST(OptionKeyRaw, RoundTripForEveryTypeInEverySection) {
  for (const RawCase& c : kRawCases) {
    kelptest::OptionContext ctx;
    BYTE* block = ctx.settings();
    std::memset(block, 0, kSettingsBlockSize);
    // Clearing the block also wiped the section starts that OptGetValuePtr needs to locate a
    // field. They have to be written back before the snapshot is taken and before the first key
    // access.
    kelptest::WriteSectionStarts(block);
    const std::vector<BYTE> before(block, block + kSettingsBlockSize);

    OptionKey* key = nullptr;
    EXPECT_EQ(OptGetRaw(ctx, c.id, &key), 0u) << "id " << c.id;
    ASSERT_NE(key, nullptr) << "id " << c.id;
    OptSetRaw(ctx, c.id, c.store);
    EXPECT_EQ(OptGetRaw(ctx, c.id), c.read) << "id " << c.id;

    const UINT vt = TblValueType(key->typeCode);
    // For a bit key OptGetValuePtr gives the start of the word, so the byte that holds the bit is
    // added. kdmFuncSelectReserve1 is bit 31: 31 / 8 = 3, and the fourth byte must hold 0x80.
    const size_t at =
        static_cast<size_t>(OptGetValuePtr(ctx, key) - block) + (TblIsBitType(vt) ? (vt - kVtBit0) / 8 : 0);
    // The whole block is compared, not just the neighbours, so a store that hits another section
    // or the section starts fails here too.
    for (size_t i = 0; i < kSettingsBlockSize; ++i) {
      const bool inField = i >= at && i < at + c.bytes.size();
      const BYTE want = inField ? c.bytes[i - at] : before[i];
      ASSERT_EQ(block[i], want) << "id " << c.id << " byte " << i;
    }
    // Storing 0 over a set value shows that a bit key can be cleared again and that no old bytes
    // of a wider field remain.
    OptSetRaw(ctx, c.id, 0);
    EXPECT_EQ(OptGetRaw(ctx, c.id), 0u) << "id " << c.id;
  }
}

TEST(OptionKeyRaw, StoringABitKeepsTheOtherBitsOfItsWord) {
  kelptest::OptionContext ctx;
  const WORD word[] = {opt::kdmActionSecurity, opt::kdmActionProof, opt::kdmActionStored, opt::kdmAction15};
  for (WORD id : word) OptSetRaw(ctx, id, 1);
  OptSetRaw(ctx, opt::kdmActionProof, 0);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmActionSecurity), 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmActionProof), 0u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmActionStored), 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmAction15), 1u);
  uint16_t raw;
  std::memcpy(&raw, ctx.settings() + 734, 2);
  // All four stores together give 0x8007. Clearing kdmActionProof, which is bit 1, leaves bits 0,
  // 2 and 15: 0x8000 + 4 + 1 = 0x8005.
  EXPECT_EQ(raw, 0x8005);
}

TEST(OptionKeyRaw, TextFieldsGiveTheirAddressAndStoreCutAndTerminated) {
  kelptest::OptionContext ctx;
  OptionKey* ansi = OptFindKey(ctx, opt::kdmUserID);  // 9 bytes
  BYTE* field = OptGetValuePtr(ctx, ansi);
  ASSERT_NE(field, nullptr);
  // The raw value of a text key is the address of its field inside the block, not the text. It is
  // valid only as long as the block is.
  EXPECT_EQ(OptLoadRaw(ctx, ansi), reinterpret_cast<UINT_PTR>(field));

  std::memset(field, 'x', 9);
  OptStoreRaw(ctx, ansi, reinterpret_cast<UINT_PTR>("ABCDEFGHIJKL"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(field)), "ABCDEFGH");
  EXPECT_EQ(field[8], 0);
  OptStoreRaw(ctx, ansi, reinterpret_cast<UINT_PTR>("AB"));
  // All nine bytes are compared, because a shorter text must also zero the rest of the field. A
  // mere terminator would leave "DEFGH" of the previous text behind it.
  EXPECT_EQ(std::memcmp(field, "AB\0\0\0\0\0\0\0", 9), 0);
  // A raw value of 0 is a null text pointer here, and it empties the field.
  OptStoreRaw(ctx, ansi, 0);
  EXPECT_EQ(std::memcmp(field, "\0\0\0\0\0\0\0\0\0", 9), 0);

  OptionKey* wide = OptFindKey(ctx, opt::dmFormName);  // 32 characters
  const std::u16string longName(40, u'W');
  OptStoreRaw(ctx, wide, reinterpret_cast<UINT_PTR>(longName.c_str()));
  const char16_t* stored = reinterpret_cast<const char16_t*>(OptGetValuePtr(ctx, wide));
  EXPECT_EQ(std::u16string(stored), std::u16string(31, u'W'));
}

TEST(OptionKeyRaw, AStoreMarksTheKeyAndTheContext) {
  kelptest::OptionContext ctx;
  OptionKey* key = nullptr;
  OptGetRaw(ctx, opt::kdmDuplexType, &key);
  // Set before the store to show that marking the key as changed leaves its layout bits alone.
  key->state |= kStateLayout;
  EXPECT_EQ(ctx.work()->dirty, 0);
  EXPECT_EQ(OptSetRaw(ctx, opt::kdmDuplexType, 2), 0u);
  EXPECT_EQ(key->state & kStateChangeMask, UINT64{kStateChanged});
  EXPECT_EQ(key->state & kStateLayoutMask, UINT64{kStateLayout});
  EXPECT_EQ(ctx.work()->dirty, 1);

  // Change flags that the binding gave the key reach the change word (the
  // length flag does not).
  key->uiFlags = 0x80000000u | 0x1030000u;
  ctx.work()->changeWord = 0x1234;
  // 0x1030000 is added to the word 0x1234, giving 0x1031234. The top bit 0x80000000 of uiFlags is
  // left out.
  EXPECT_EQ(OptSetRaw(ctx, opt::kdmDuplexType, 3), 0x1031234u);
  EXPECT_EQ(OptGetChangeFlags(ctx), 0x1031234u);

  // Unknown ids change nothing.
  ctx.work()->dirty = 0;
  EXPECT_EQ(OptSetRaw(ctx, 5000, 1), 0u);
  EXPECT_EQ(ctx.work()->dirty, 0);
}

TEST(OptionKeyRaw, BaselineAndLockDefaultCopiesAreSeparate) {
  kelptest::OptionContext ctx;
  OptionKey* key = nullptr;
  OptGetRaw(ctx, opt::kdmTray1Paper, &key);
  OptSetBaselineRaw(ctx, opt::kdmTray1Paper, 9);
  EXPECT_EQ(OptGetBaselineRaw(ctx, opt::kdmTray1Paper), 9u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmTray1Paper), 0u);
  EXPECT_EQ(key->state & kStateChangeMask, 0u) << "a baseline store marks nothing";
  EXPECT_EQ(ctx.work()->dirty, 0);

  const uint16_t a3 = 8;
  // Written straight into the lock default block, at the offset of kdmTray1Paper in the printer
  // section. The address check below confirms that the key resolves to this same place.
  std::memcpy(ctx.lockDefaults() + kPrinterSectionStart + 76, &a3, 2);
  EXPECT_EQ(OptGetLockDefaultRaw(ctx, opt::kdmTray1Paper), 8u);
  EXPECT_EQ(OptGetLockDefaultValuePtr(ctx, key), ctx.lockDefaults() + kPrinterSectionStart + 76);

  ctx.work()->baseline = nullptr;
  EXPECT_EQ(OptGetBaselineRaw(ctx, opt::kdmTray1Paper), 0u);
  OptSetBaselineRaw(ctx, opt::kdmTray1Paper, 3);  // no block: nothing happens
}

TEST(OptionKeyRaw, UniformZoomKeepsBothScaleFactorsEqual) {
  struct Case {
    UINT64 scaleType;
    UINT64 scaleV;
  };
  const Case cases[] = {{1, 150}, {2, 100}, {3, 100}};
  for (const Case& c : cases) {
    kelptest::OptionContext ctx;
    OptSetRaw(ctx, opt::kdmScaleType, c.scaleType);
    // The vertical factor goes in first with a different value, so the store of the horizontal one
    // is what can change it. With scale type 1 the 150 replaces the 100; types 2 and 3 leave 100.
    OptSetRaw(ctx, opt::kdmScaleV, 100);
    OptSetRaw(ctx, opt::kdmScaleH, 150);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmScaleH), 150u);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmScaleV), c.scaleV) << "scale type " << c.scaleType;
  }
}

// The section starts come with the device mode; starts that would put a
// field outside the block make the key read 0 and ignore stores.
TEST(OptionKeyRaw, SectionStartsOutsideTheBlockAreRefused) {
  kelptest::OptionContext ctx;
  // The printer section now starts at 0xFFFF, beyond the block, so even its key at offset 0 is
  // refused. The work section starts at 10000, where some fields fit and others don't, so the
  // check has to be made per field.
  kelptest::WriteSectionStarts(ctx.settings(), 0, 0xFFFF, 10000);
  const std::vector<BYTE> before(ctx.settings(), ctx.settings() + kSettingsBlockSize);
  OptionKey* key = OptFindKey(ctx, opt::kdmServerLogCode);
  EXPECT_EQ(OptGetValuePtr(ctx, key), nullptr);
  EXPECT_EQ(OptSetRaw(ctx, opt::kdmServerLogCode, 1), 0u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmServerLogCode), 0u);
  // A refused store must not mark the key either, or it would count as changed although no byte
  // was written.
  EXPECT_EQ(key->state & kStateChangeMask, 0u);
  // 10000 + 3709 + 521 passes the end; 10000 + 0 + 4 does not.
  EXPECT_EQ(OptGetValuePtr(ctx, OptFindKey(ctx, 1560)), nullptr);
  OptSetRaw(ctx, 1560, reinterpret_cast<UINT_PTR>("x"));
  OptSetRaw(ctx, 723, 1);
  EXPECT_EQ(OptGetRaw(ctx, 723), 1u);
  EXPECT_EQ(ctx.settings()[10000], 1);
  // Nothing else moved.
  for (size_t i = 0; i < kSettingsBlockSize; ++i) {
    if (i != 10000) {
      ASSERT_EQ(ctx.settings()[i], before[i]) << i;
    }
  }
}

// wdmWmPosi and its tile bit share a byte: a store of one keeps the other.
TEST(OptionKeyRaw, WatermarkPositionAndTileBitKeepEachOther) {
  struct Step {
    WORD id;
    UINT64 value;
    BYTE byte;  // the shared byte afterwards
  };
  // The steps run in order on one byte, each starting from what the last one left. Storing 16 over
  // 0x44 replaces the position but keeps the tile bit: 0x10 | 0x40 = 0x50. Storing a position can
  // set the tile bit, as 66 does, but storing 0 doesn't clear it; that takes wdmWmPosiTile.
  const Step steps[] = {
      {opt::wdmWmPosi, 4, 0x04},      // top right
      {opt::wdmWmPosiTile, 1, 0x44},  // tiling keeps the position
      {opt::wdmWmPosi, 16, 0x50},     // a new position keeps tiling
      {opt::wdmWmPosiTile, 0, 0x10},  // tiling off keeps the position
      {opt::wdmWmPosi, 66, 0x42},     // a tiled position sets the tile bit
      {opt::wdmWmPosi, 0, 0x40},
  };
  kelptest::OptionContext ctx;
  BYTE* shared = ctx.settings() + kWorkSectionStart + 1333;
  for (const Step& s : steps) {
    OptSetRaw(ctx, s.id, s.value);
    EXPECT_EQ(*shared, s.byte) << "after storing " << s.value << " into id " << s.id;
    // wdmWmPosi reads the whole shared byte, tile bit included, so a tiled position 4 comes back
    // as 0x44.
    EXPECT_EQ(OptGetRaw(ctx, opt::wdmWmPosi), s.byte);
    EXPECT_EQ(OptGetRaw(ctx, opt::wdmWmPosiTile), (s.byte >> 6) & 1u);
  }
}

TEST(OptionKeyChangeWord, RaiseAndClear) {
  struct Case {
    DWORD word;
    DWORD raise;
    DWORD result;
  };
  // High flags are ORed into the word while nonzero low flags replace the low half. For 0x1000002
  // the high half becomes 0x1234 | 0x0100 = 0x1334 and the low half 0x0002.
  const Case cases[] = {
      {0x12345678, 0, 0},                   // 0 clears the word
      {0x12345678, 0x10000, 0x12355678},    // high flags only: the low half stays
      {0x12345678, 0x0001, 0x12340001},     // low flags replace the low half
      {0x12345678, 0x1000002, 0x13340002},  // both
  };
  for (const Case& c : cases) {
    kelptest::OptionContext ctx;
    ctx.work()->changeWord = c.word;
    EXPECT_EQ(OptRaiseChangeFlags(ctx, c.raise), c.result) << std::hex << c.raise;
    EXPECT_EQ(OptGetChangeFlags(ctx), c.result);
  }

  kelptest::OptionContext ctx;
  ContextWorkArea* w = ctx.work();
  w->changeWord = 0x30000003;
  for (DWORD& s : w->snapshotChange) s = 0x30000003;
  OptClearChangeFlags(ctx, 0x00000001);
  EXPECT_EQ(w->changeWord, 0x30000002u);
  EXPECT_EQ(w->snapshotChange[0], 0x30000003u) << "low flags leave the saved words";
  // A high flag is cleared in the change word and in every snapshot word: 0x30000002 becomes
  // 0x20000002, and the snapshots go from 0x30000003 to 0x20000003.
  OptClearChangeFlags(ctx, 0x10000000);
  EXPECT_EQ(w->changeWord, 0x20000002u);
  for (DWORD s : w->snapshotChange) EXPECT_EQ(s, 0x20000003u);

  CtxSetLastError(ctx, 3);
  EXPECT_EQ(CtxGetLastError(ctx), 3);
}

}  // namespace
