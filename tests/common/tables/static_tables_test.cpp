// The table root, driver constants, capability set, size constants, the
// shared symbol tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/context/driver_context.h"
#include "common/lookup/key_controls.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/capability_set.h"
#include "common/tables/driver_constants.h"
#include "common/tables/size_constants.h"
#include "common/tables/symbol_tables.h"
#include "common/tables/table_root.h"
#include "tests/support/option_context.h"

namespace {

// Turns driver text into a string that gtest compares by content. Null becomes the visible text
// (null), since building a string from a null pointer is undefined, and a missing text then fails
// the comparison. The cast relies on WCHAR being 16 bits wide.
std::u16string Wide(const WCHAR* s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u"(null)";
}

// Checks the root as it stands without a context: the tables are reachable, while the printer,
// description and resource pointers are null.
TEST(TableRoot, ReachesTheStaticTables) {
  const TableRoot* root = TblGetRoot();
  EXPECT_EQ(root->printer, nullptr);
  EXPECT_EQ(root->dialogId, 0u);
  EXPECT_EQ(root->keys->count, 1994u);
  // Pointer equality shows that the root refers to the very tables the accessor functions return
  // and not to copies of them.
  EXPECT_EQ(root->names, TblNameTable());
  EXPECT_EQ(root->valueSymbols, TblValueSymbolTable());
  EXPECT_EQ(root->resourceSymbols, TblResourceSymbolTable());
  EXPECT_EQ(root->messages->count, 41u);
  EXPECT_EQ(root->description, nullptr);
  EXPECT_EQ(root->uiResource, nullptr);
  // The stand-ins are zero and large enough for what they stand in for.
  EXPECT_GE(kRootSettingsStandInSize, kSettingsBlockSize);
  // An assertion inside the loop ends the test at the first byte that isn't zero, which avoids one
  // failure message for each byte of a large block.
  for (UINT i = 0; i < kRootSettingsStandInSize; ++i) ASSERT_EQ(root->settings[i], 0);
  for (UINT i = 0; i < kWorkAreaSize; ++i) ASSERT_EQ(root->workArea[i], 0);
}

TEST(DriverConstants, SlotsThatCodeReads) {
  struct Number {
    UINT slot;
    UINT64 value;
  };
  const Number numbers[] = {
      {0, 0x0401},      {1, 0x0400}, {4, 0x7F03}, {5, 999},    {12, 9},  {17, 7},
      {33, 0x76697270}, {35, 322},   {36, 149},   {37, 1},     {45, 16}, {58, 322},
      {59, 4250},       {60, 14412}, {61, 6992},  {62, 28346},
  };
  // With a null context the static constants are read. The next test shows the other case, where a
  // context supplies its own copy.
  for (const Number& n : numbers)
    EXPECT_EQ(TblGetConstantNumber(nullptr, n.slot), n.value) << "slot " << n.slot;
  struct Text {
    UINT slot;
    const char16_t* value;
  };
  const Text texts[] = {
      {2, u"KC52M310.ini"},  {3, u"KC52T205.DLL"}, {24, u"A4"},           {47, u"01.00"}, {49, u"US"},
      {51, u"KC52M312.ini"}, {53, u"kelpexc.DLL"}, {55, u"Quodat64.dll"}, {57, u"7.62"},  {63, u"KCINST.INI"},
  };
  for (const Text& t : texts)
    EXPECT_EQ(Wide(TblGetConstantText(nullptr, t.slot)), t.value) << "slot " << t.slot;
  // A slot read in the wrong form, or out of range, gives nothing.
  EXPECT_EQ(TblGetConstantNumber(nullptr, 2), 0u);
  // Slot 36 holds the number 149, so asking for its text gives null, just as the text slot 2 gives
  // 0 when read as a number.
  EXPECT_EQ(TblGetConstantText(nullptr, 36), nullptr);
  EXPECT_EQ(TblGetConstantNumber(nullptr, 65), 0u);
  // The supported models sit in a slot too, but have their own accessor, used in the next test.
  // Read as a number, that slot gives 0.
  EXPECT_EQ(TblGetConstantNumber(nullptr, kDcSupportedModels), 0u);
}

TEST(DriverConstants, ContextCopyAndSupportedModels) {
  kelptest::OptionContext ctx;
  // Writes to the constants that belong to this context. The two reads below tell the copies
  // apart: 150 through the context, still 149 through null.
  ctx.get()->constants->slot[kDcMachineId].number = 150;
  EXPECT_EQ(TblGetConstantNumber(ctx, kDcMachineId), 150u);
  EXPECT_EQ(TblGetConstantNumber(nullptr, kDcMachineId), 149u) << "the static constants stay";

  const SupportedModelList* models = TblGetSupportedModels(nullptr);
  ASSERT_NE(models, nullptr);
  // The loop reads four entries, so the count has to be confirmed before it.
  ASSERT_EQ(models->count, 4u);
  const char16_t* names[] = {u"KELP 3510", u"KELP 4520", u"KELP 5530c", u"KELP 6540c"};
  for (UINT i = 0; i < 4; ++i) {
    EXPECT_EQ(Wide(models->entries[i].driverName), names[i]);
    EXPECT_EQ(models->entries[i].flags, 0u);
  }
}

TEST(CapabilitySet, OnlyBitSevenInThisBuild) {
  const UINT set[] = {7};
  // The numbers include both neighbours of bit 7, the pairs 31 and 32 and 127 and 128, and a
  // number as high as 1000, which must also answer false.
  const UINT clear[] = {0, 1, 2, 4, 6, 8, 9, 10, 12, 15, 23, 31, 32, 37, 127, 128, 1000};
  for (UINT b : set) EXPECT_TRUE(CtxHasCapability(b)) << b;
  for (UINT b : clear) EXPECT_FALSE(CtxHasCapability(b)) << b;
  EXPECT_FALSE(CtxHasCapability15());
  // Bit 7 is 1 shifted left by 7, which is 0x80. Comparing the whole word also rules out other
  // bits in it that the list above does not name.
  EXPECT_EQ(TblGetCapabilitySet()->words[0], 0x80u);

  EXPECT_TRUE(CtxJobControlEnabled());
  EXPECT_FALSE(CtxUserCodeProviderEnabled());
  EXPECT_TRUE(CtxIsStaticSwitchOn(1));
  for (UINT n : {0u, 2u, 5u, 8u, 9u}) EXPECT_FALSE(CtxIsStaticSwitchOn(n)) << n;
}

// The sizes depend on each other: dm is dmPublic plus dmExtra, 220 + 1016 = 1236 and 148 + 1024 =
// 1172. The settings block shrinks by the same 64 bytes as dm, from 10732 to 10668. Changing one
// number means changing those that contain it.
TEST(SizeConstants, BothPlatformsAndTheRunningOne) {
  const SettingsSizes& nt = TblSettingsSizes(false);
  EXPECT_EQ(nt.dmPublic, 220u);
  EXPECT_EQ(nt.dmExtra, 1016u);
  EXPECT_EQ(nt.dm, 1236u);
  EXPECT_EQ(nt.configArea, 5264u);
  EXPECT_EQ(nt.settingsBlock, 10732u);
  const SettingsSizes& old = TblSettingsSizes(true);
  EXPECT_EQ(old.dmPublic, 148u);
  EXPECT_EQ(old.dmExtra, 1024u);
  EXPECT_EQ(old.dm, 1172u);
  EXPECT_EQ(old.settingsBlock, 10668u);
  // The functions without a platform argument must agree with the first set, the one fetched with
  // false.
  EXPECT_EQ(OptDmSize(), 1236u);
  EXPECT_EQ(OptSettingsBlockSize(), kSettingsBlockSize);
  // The block is the configuration area, the DEVMODE part and 4232 further bytes: 5264 + 1236 +
  // 4232 = 10732.
  EXPECT_EQ(OptConfigAreaSize() + OptDmSize() + 4232u, kSettingsBlockSize);

  EXPECT_TRUE(OptKeepsEmptyString(524));
  EXPECT_TRUE(OptKeepsEmptyString(1112));
  EXPECT_FALSE(OptKeepsEmptyString(209));
}

TEST(SymbolTables, NamesSymbolsAndMessages) {
  const NameRecord* n = TblFindNameByText(nullptr, "KPD_dmPaperSize");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->optionId, opt::dmPaperSize);
  // Goes from the name to the record and back through its symbol. The same address must come out,
  // so the two lookups agree on one record.
  EXPECT_EQ(TblFindNameBySymbol(nullptr, n->symbol), n);
  EXPECT_EQ(TblFindNameByText(nullptr, "kpd_dmpapersize"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(TblFindNameByText(nullptr, nullptr), nullptr);

  struct Named {
    const char* name;
    // Unlike the symbol, an option of 0 is no wildcard: it is compared like any other value, so
    // IDOKBUTTON must really have option 0.
    WORD option;
    WORD symbol;  // 0: any
  };
  const Named names[] = {
      {"KPD_ConvertDevmode", 0, 29},
      {"IDOKBUTTON", 0, 1},
      {"IDHELPBUTTON", 0, 9},
      {"KPD_kdmJobWeaver", 704, 0},
      {"KPD_kdmBidiFunc", 722, 0},
      {"KPD_Fin2250PortSet", 723, 0},
      {"KPD_SamePaperBackCoverSrcTray", 838, 0},
      {"KPD_IDC_CMM_EDIT_FILE", 1560, 0},
      {"KPD_kdmLockDstResolutionBoth", 10434, 0},
      {"KPD_IDD_PRESET", 0, 381},
      {"KPD_FILESAVE", 0, 459},
      {"KPD_RADIOLIST_1", 7, TblOptionSymbol(7)},  // the orientation buttons stand for dmOrientation
      {"KPD_IDC_BASIC_BMP_PRINTER", 1544, 0},
  };
  for (const Named& x : names) {
    const NameRecord* r = TblFindNameByText(nullptr, x.name);
    ASSERT_NE(r, nullptr) << x.name;
    EXPECT_EQ(r->optionId, x.option) << x.name;
    if (x.symbol) {
      EXPECT_EQ(r->symbol, x.symbol) << x.name;
    }
  }

  struct Value {
    const char* name;
    WORD option;
    DWORD value;
  };
  const Value values[] = {
      {"KDMJOBWEAVER_OFF", 704, 0},
      {"KDMJOBWEAVER_VN4PASS", 704, 33},
      {"KDMOSKIND_98", 707, 3},
      {"KDMSERVERCLIENT_CLIENT", 714, 1},
      {"KDMPROPERTY_PRINTER", 718, 1},
      {"BUILT_IN_FUNC_RATE", 1018, 1},
      {"BUILT_IN_FUNC_INIT_LOCKINFO", 1018, 312},
      {"BUILT_IN_FUNC_COPYCOPIESTOSEPSHEETCYCLECOPIES", 1018, 901},
      {"BF_kdmMachineID", 1018, 10000},
      {"BF_kdmFuncSelectScale_0", 1018, 10000 + 20},
  };
  for (const Value& v : values) {
    const SymbolRecord* s = TblFindSymbolByName(nullptr, v.name);
    ASSERT_NE(s, nullptr) << v.name;
    EXPECT_EQ(s->optionId, v.option) << v.name;
    EXPECT_EQ(s->value, v.value) << v.name;
    // The way back uses the option together with the choice stored in the record, not the value,
    // since these are separate fields. Its result must be the same record.
    EXPECT_EQ(TblFindSymbolByChoice(nullptr, v.option, s->choice), s) << v.name;
  }
  EXPECT_EQ(TblFindSymbolByName(nullptr, "KDMJOBWEAVER_off"), nullptr);
  EXPECT_EQ(TblFindSymbolByChoice(nullptr, 1018, 9999), nullptr);

  ASSERT_EQ(TblGetMessageCount(nullptr), 41u);
  EXPECT_EQ(TblGetMessage(nullptr, 0)->id, 340);
  // The ids run from 340 at index 0 to 380 at index 40, a span of 41, equal to the message count.
  // Index 41 and id 339 lie just outside and give null.
  EXPECT_EQ(TblGetMessage(nullptr, 40)->id, 380);
  EXPECT_EQ(TblGetMessage(nullptr, 41), nullptr);
  const MessageRecord* m = TblFindMessage(nullptr, 364);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->textId, 10044);
  EXPECT_EQ(m->captionId, 0u);
  EXPECT_EQ(std::string(m->name), "KPD_ResolutionSizeOverMessage");
  EXPECT_EQ(TblFindMessageByName(nullptr, "KPD_PostcardMessage")->id, 380);
  EXPECT_EQ(TblFindMessage(nullptr, 339), nullptr);

  const OptionControlPair* paper = TblFindKeyControl(nullptr, opt::dmPaperSize);
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->dialogId, 1002);
  EXPECT_EQ(paper->controlId, 2017);
  // An option without a control of its own gives null, so a caller has to test the result before
  // it reads the dialog and control ids.
  EXPECT_EQ(TblFindKeyControl(nullptr, opt::dmOrientation), nullptr);
}

// The hash indexes made with the static tables answer every lookup as a walk
// in table order would: each record's key finds the first record with that
// key, also where several records share one (a name used twice, a choice of
// two options' symbols), and a table a context brings of its own is walked.
TEST(SymbolTables, IndexedLookupsFindTheFirstRecordInTableOrder) {
  const auto* names = TblRecords<NameRecord>(TblNameTable());
  for (UINT64 i = 0; i < TblNameTable()->count; ++i) {
    const NameRecord& r = names[i];
    const NameRecord* byText = nullptr;
    const NameRecord* bySymbol = nullptr;
    // This plain walk is the reference for the indexed lookup. It stops once both keys are found,
    // which happens at j equal to i at the latest, because a record matches itself; neither
    // pointer can stay null.
    for (UINT64 j = 0; j < TblNameTable()->count && !(byText && bySymbol); ++j) {
      if (!byText && std::strcmp(names[j].name, r.name) == 0) byText = &names[j];
      if (!bySymbol && names[j].symbol == r.symbol) bySymbol = &names[j];
    }
    // Addresses are compared, not contents, so an index that returned a later record with the same
    // name would fail.
    ASSERT_EQ(TblFindNameByText(nullptr, r.name), byText) << r.name;
    ASSERT_EQ(TblFindNameBySymbol(nullptr, r.symbol), bySymbol) << r.name;
  }
  for (const TableDescriptor* t : {TblValueSymbolTable(), TblResourceSymbolTable()}) {
    const auto* rows = TblRecords<SymbolRecord>(t);
    for (UINT64 i = 0; i < t->count; ++i) {
      const SymbolRecord& r = rows[i];
      // The value table is searched first, so a name or choice it holds
      // answers from there even when the resource table has it too.
      const SymbolRecord* byName = nullptr;
      const SymbolRecord* byChoice = nullptr;
      // Both tables are walked for each record, whichever table it came from. The null checks keep
      // the first hit, so a record of the resource table may expect an answer from the value
      // table.
      for (const TableDescriptor* u : {TblValueSymbolTable(), TblResourceSymbolTable()}) {
        const auto* urows = TblRecords<SymbolRecord>(u);
        for (UINT64 j = 0; j < u->count; ++j) {
          if (!byName && std::strcmp(urows[j].name, r.name) == 0) byName = &urows[j];
          // A choice number alone is not a key, as different options may use the same one; option
          // and choice have to match together.
          if (!byChoice && urows[j].optionId == r.optionId && urows[j].choice == r.choice)
            byChoice = &urows[j];
        }
      }
      ASSERT_EQ(TblFindSymbolByName(nullptr, r.name), byName) << r.name;
      ASSERT_EQ(TblFindSymbolByChoice(nullptr, r.optionId, r.choice), byChoice) << r.name;
    }
  }
  const auto* messages = TblRecords<MessageRecord>(TblMessageTable());
  for (UINT i = 0; i < TblGetMessageCount(nullptr); ++i) {
    EXPECT_EQ(TblFindMessage(nullptr, messages[i].id)->id, messages[i].id);
    // Only the ids are compared here. Two messages with different ids under one name would still
    // fail, because a single lookup can't return both.
    EXPECT_EQ(TblFindMessageByName(nullptr, messages[i].name)->id, messages[i].id);
  }

  // A context's own table (here a two-record copy of the NAME table's
  // records, the second name repeated) has no index and is walked.
  const NameRecord own[] = {{0, 9001, 0, "KPD_Own"}, {0, 9002, 0, "KPD_Own"}};
  // The descriptor points at the local array and copies nothing, so the array has to live as long
  // as the context uses it.
  const TableDescriptor ownTable = {2, own};
  kelptest::OptionContext ctx;
  DriverContext* c = ctx;
  c->names = &ownTable;
  EXPECT_EQ(TblFindNameByText(c, "KPD_Own"), &own[0]);
  EXPECT_EQ(TblFindNameBySymbol(c, 9002), &own[1]);
  // The context's table replaces the static one and is not searched in addition to it: a name the
  // static table does hold is not found here.
  EXPECT_EQ(TblFindNameByText(c, "KPD_dmPaperSize"), nullptr);
}

}  // namespace
