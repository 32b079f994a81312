// Font lists in printer data: the description's lists written on the first
// load, the byte forms of the records and halves, a replaced table stored by
// one process and loaded by another, the changed-only save, damaged values,
// and the lists' lifetime across the baseline, snapshots and a replacement
// table.
#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/storage/context_fonts.h"
#include "common/storage/custom_media.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/sys/memory.h"
#include "tests/common/storage/storage_fixture.h"

namespace {

using storagetest::StorageTest;

#define W(x) reinterpret_cast<const WCHAR*>(u##x)

std::u16string S(const WCHAR* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"";
}

std::string Count(int n) {
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

std::string Half(const std::u16string& name, size_t bytes = 64) {
  std::string out(bytes, '\0');
  for (size_t i = 0; i < name.size() && 2 * i + 1 < bytes; ++i) {
    out[2 * i] = static_cast<char>(name[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(name[i] >> 8);
  }
  return out;
}

std::string FontRecord(DWORD id, const std::u16string& name) {
  std::string out(4, '\0');
  std::memcpy(out.data(), &id, 4);
  return out + Half(name);
}

FontSubstEntry* Table(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
  auto* t = static_cast<FontSubstEntry*>(SysAllocZero(sizeof(FontSubstEntry) * pairs.size()));
  size_t i = 0;
  for (const auto& [face, device] : pairs) {
    std::memcpy(t[i].first, face, std::char_traits<char16_t>::length(face) * 2);
    std::memcpy(t[i].second, device, std::char_traits<char16_t>::length(device) * 2);
    ++i;
  }
  return t;
}

LONG Raw(DriverContext* ctx, WORD id) { return static_cast<INT32>(static_cast<UINT32>(OptGetRaw(ctx, id))); }

class FontListsTest : public StorageTest {
 protected:
  void TearDown() override {
    if (ctx_) CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ctx_ = nullptr;
    StorageTest::TearDown();
  }
  DriverContext* Context() {
    ctx_ = Build();
    return ctx_;
  }
  void DeleteValue(const std::u16string& name) {
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name.c_str())));
  }
  DriverContext* ctx_ = nullptr;
};

TEST_F(FontListsTest, FirstLoadWritesTheDescriptionsListsInTheirByteForms) {
  ASSERT_FALSE(HasPrinterValue(u"DeviceFontNum"));
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);

  EXPECT_EQ(PrinterValue(u"DeviceFontNum"), Count(10));
  const std::string devices = PrinterValue(u"DeviceFont");
  ASSERT_EQ(devices.size(), 10u * 68);
  EXPECT_EQ(devices.substr(0, 68), FontRecord(1, u"Courier"));
  EXPECT_EQ(devices.substr(9 * 68, 68), FontRecord(10, u"Line Printer"));
  EXPECT_EQ(PrinterValue(u"OptionFontNum"), Count(3));
  EXPECT_EQ(PrinterValue(u"OptionFont").substr(0, 68), FontRecord(101, u"KELP Barcode 39"));
  EXPECT_EQ(PrinterValueType(u"OptionFont"), static_cast<DWORD>(REG_BINARY));
  // The substitution table as one pair of halves per entry.
  EXPECT_EQ(PrinterValue(u"FontTableNum"), Count(6));
  EXPECT_EQ(PrinterValue(u"LastFontTableNum"), Count(6));
  EXPECT_EQ(PrinterValue(u"TTFontTable1"), Half(u"Arial"));
  EXPECT_EQ(PrinterValue(u"DevFontTable1"), Half(u"KELP Sans"));
  EXPECT_EQ(PrinterValue(u"DevFontTable6"), Half(u"Courier Bold"));
  EXPECT_FALSE(HasPrinterValue(u"TTFontTable7"));

  // The keys hold the lists, which the context's font services read.
  EXPECT_EQ(Raw(ctx, opt::kdmDeviceFontNum), 10);
  EXPECT_EQ(Raw(ctx, opt::kdmOptionFontNum), 3);
  EXPECT_EQ(Raw(ctx, opt::kdmFontTableNum), 6);
  EXPECT_NE(Raw(ctx, opt::kdmDeviceFont), 0);
  EXPECT_EQ(CtxFontCount(ctx), 13u);
  EXPECT_EQ(S(CtxFontName(ctx, 0)), u"Courier");
  EXPECT_EQ(S(CtxFontName(ctx, 10)), u"KELP Barcode 39");
  EXPECT_EQ(S(CtxFontName(ctx, 13)), u"");
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Times New Roman"))), u"KELP Roman");
  // Exact match only; otherwise the first device font.
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("arial"))), u"Courier");
}

TEST_F(FontListsTest, ReplacedTableSavedByOneProcessIsLoadedByAnother) {
  ASSERT_NE(Context(), nullptr);  // the first load writes the 6 entries
  CtxReleaseAs(ctx_, kCtxReleaseDestroy);
  ctx_ = nullptr;
  ASSERT_EQ(storagetest::RunInOtherProcess([&] {
              int code = 1;
              if (DriverContext* ctx = Build()) {
                CtxSetFontSubstTable(
                    ctx, 3,
                    Table({{u"Arial", u"Courier"}, {u"Tahoma", u"KELP Sans"}, {u"Verdana", u"KELP Mono"}}));
                code = StoreSaveFontLists(printer_, ctx) == 1 ? 0 : 2;
                CtxReleaseAs(ctx, kCtxReleaseDestroy);
              }
              return code;
            }),
            0);

  // Entries 1-6 went, 1-3 were written, and the next write knows of 3.
  EXPECT_EQ(PrinterValue(u"FontTableNum"), Count(3));
  EXPECT_EQ(PrinterValue(u"LastFontTableNum"), Count(3));
  EXPECT_EQ(PrinterValue(u"TTFontTable3"), Half(u"Verdana"));
  for (const char16_t* gone : {u"TTFontTable4", u"DevFontTable4", u"TTFontTable6", u"DevFontTable6"})
    EXPECT_FALSE(HasPrinterValue(gone)) << reinterpret_cast<const char*>(gone);
  // The device fonts were as loaded: not written again.
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(Raw(ctx, opt::kdmFontTableNum), 3);
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Tahoma"))), u"KELP Sans");
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Times New Roman"))), u"Courier");
}

TEST_F(FontListsTest, ChangedOnlySaveWritesNothingWhileTheListsEqualTheBaseline) {
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);
  for (const char16_t* name : {u"DeviceFontNum", u"DeviceFont", u"OptionFontNum", u"OptionFont",
                               u"FontTableNum", u"TTFontTable1", u"LastFontTableNum"})
    DeleteValue(name);
  EXPECT_EQ(StoreSaveFontLists(printer_, ctx), 1);
  for (const char16_t* name : {u"DeviceFontNum", u"DeviceFont", u"OptionFontNum", u"FontTableNum",
                               u"TTFontTable1", u"LastFontTableNum"})
    EXPECT_FALSE(HasPrinterValue(name)) << reinterpret_cast<const char*>(name);
  // Without the flag, or after a change, the list is written.
  EXPECT_EQ(StoreSaveDeviceFonts(printer_, ctx, 0), 1);
  EXPECT_EQ(PrinterValue(u"DeviceFontNum"), Count(10));
  CtxSetFontSubstTable(ctx, 1, Table({{u"Arial", u"Symbol"}}));
  EXPECT_EQ(StoreSaveFontLists(printer_, ctx), 1);
  EXPECT_EQ(PrinterValue(u"FontTableNum"), Count(1));
  EXPECT_EQ(PrinterValue(u"DevFontTable1"), Half(u"Symbol"));
  EXPECT_FALSE(HasPrinterValue(u"OptionFontNum"));
}

TEST_F(FontListsTest, DamagedDeviceFontValuesAreRefusedOrCut) {
  struct Case {
    const char* what;
    std::string count;  // "DeviceFontNum"; empty: missing
    std::string data;   // "DeviceFont"
    LONG expected;      // kdmDeviceFontNum afterwards
    std::u16string lastName;
  };
  std::string three = FontRecord(1, u"A") + FontRecord(2, u"B") + FontRecord(3, std::u16string(40, u'L'));
  const Case cases[] = {
      {"count as stored", Count(3), three, 3, std::u16string(31, u'L')},
      {"negative count", Count(-1), three, 0, u""},
      {"list shorter than its count", Count(5), three, 3, std::u16string(31, u'L')},
      {"list longer than its count", Count(2), three, 0, u""},
      {"less than one record", Count(1), three.substr(0, 67), 0, u""},
      {"list missing", Count(2), "", 0, u""},
      {"count of three bytes: rewritten from the description", Count(2) + std::string(1, '\0'), three, 10,
       u"Line Printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverContext* ctx = Context();
    ASSERT_NE(ctx, nullptr);
    SetPrinterValue(u"DeviceFontNum", c.count, REG_BINARY);
    DeleteValue(u"DeviceFont");
    if (!c.data.empty()) SetPrinterValue(u"DeviceFont", c.data, REG_BINARY);
    EXPECT_EQ(StoreLoadDeviceFonts(printer_, ctx), c.expected != 0);
    EXPECT_EQ(Raw(ctx, opt::kdmDeviceFontNum), c.expected);
    EXPECT_EQ(CtxFontCount(ctx), static_cast<DWORD>(c.expected + 3));
    if (c.expected) {
      EXPECT_EQ(S(CtxFontName(ctx, static_cast<DWORD>(c.expected - 1))), c.lastName);
    }
    // No device font: an unknown face has no substitute (option fonts do not stand in).
    if (!c.expected) {
      EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Unknown"))), u"");
    }
    CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ctx_ = nullptr;
  }
}

TEST_F(FontListsTest, AnEntryThatCannotBeReadKeepsTheTableOut) {
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);
  struct Case {
    const char* what;
    const char16_t* value;
    std::string bytes;  // empty: deleted
  };
  const Case cases[] = {
      {"second face missing", u"TTFontTable2", ""},
      {"third device half longer than 64 bytes", u"DevFontTable3", Half(u"X", 66)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreSaveFontSubstTable(printer_, ctx, kFontFromDescription);
    DeleteValue(c.value);
    if (!c.bytes.empty()) SetPrinterValue(c.value, c.bytes, REG_BINARY);
    FontSubstEntry entries[6] = {};
    EXPECT_NE(StoreReadFontSubstEntries(printer_, entries, 6, 0), 0u);
    const int broken = c.value[0] == u'T' ? 1 : 2;
    EXPECT_EQ(S(entries[0].first), u"Arial");
    // The read stops at the broken entry: it and the ones after it are empty.
    for (int i = broken; i < 6; ++i) {
      EXPECT_EQ(entries[i].first[0], 0) << i;
      EXPECT_EQ(entries[i].second[0], 0) << i;
    }
    EXPECT_FALSE(StoreLoadFontSubstTable(printer_, ctx));
    EXPECT_EQ(Raw(ctx, opt::kdmFontTableNum), 0);
    EXPECT_EQ(Raw(ctx, opt::kdmFontTable), 0);
  }
  EXPECT_EQ(StoreReadFontSubstEntries(printer_, nullptr, 6, 0), 8u);
  // A stored name that fills its half ends inside it all the same.
  StoreSaveFontSubstTable(printer_, ctx, kFontFromDescription);
  SetPrinterValue(u"TTFontTable1", Half(std::u16string(32, u'F')), REG_BINARY);
  EXPECT_TRUE(StoreLoadFontSubstTable(printer_, ctx));
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Arial Bold"))), u"KELP Sans Bold");
  EXPECT_EQ(S(CtxFontSubstitute(ctx, reinterpret_cast<const WCHAR*>(std::u16string(31, u'F').c_str()))),
            u"KELP Sans");
}

// A stored count far beyond the stored entries costs a few reads, not two per
// counted entry, and keeps the table out; so does a last count beyond them
// when the table is written again. A call counter of the spooler trips on
// the 41st read or delete.
TEST_F(FontListsTest, CountBeyondTheStoredEntriesCostsAFewCalls) {
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);
  for (const char16_t* countName : {u"FontTableNum", u"DefFontTableNum"}) {
    SCOPED_TRACE(reinterpret_cast<const char*>(countName));
    const bool defaultTable = countName[0] == u'D';
    StoreSaveFontSubstTable(printer_, ctx, kFontFromDescription | (defaultTable ? kFontDefaultTable : 0));
    SetPrinterValue(countName, Count(32767), REG_BINARY);
    kelp::sandbox::FailCall("GetPrinterDataW", ERROR_GEN_FAILURE, 40);
    if (defaultTable)
      StoreLoadDefaultFontSubstTable(printer_, ctx);
    else
      EXPECT_FALSE(StoreLoadFontSubstTable(printer_, ctx));
    EXPECT_EQ(PrinterValue(countName), Count(32767)) << "fewer than 40 reads";
    kelp::sandbox::ClearCallFailures();
    EXPECT_EQ(Raw(ctx, opt::kdmFontTableNum), 0);
    EXPECT_EQ(Raw(ctx, opt::kdmFontTable), 0);
  }
  SetPrinterValue(u"LastFontTableNum", Count(32767), REG_BINARY);
  kelp::sandbox::FailCall("DeletePrinterDataW", ERROR_GEN_FAILURE, 40);
  StoreDeleteFontSubstEntries(printer_);
  EXPECT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(W("LastFontTableNum"))), DWORD{ERROR_SUCCESS})
      << "fewer than 40 deletes";
  kelp::sandbox::ClearCallFailures();
  EXPECT_EQ(PrinterValue(u"TTFontTable6"), "") << "the stored entries are deleted";
}

TEST_F(FontListsTest, DefaultTableIsWrittenOnceAndReplacesTheCurrentOnRequest) {
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);
  StoreInitDefaultFontSubstTable(printer_, ctx);
  EXPECT_EQ(PrinterValue(u"DefFontTableNum"), Count(6));
  EXPECT_EQ(PrinterValue(u"TTFontDefTable2"), Half(u"Arial Bold"));
  EXPECT_EQ(PrinterValue(u"DevFontDefTable2"), Half(u"KELP Sans Bold"));
  // Present: left alone.
  SetPrinterValue(u"DefFontTableNum", Count(1), REG_BINARY);
  StoreInitDefaultFontSubstTable(printer_, ctx);
  EXPECT_EQ(PrinterValue(u"DefFontTableNum"), Count(1));

  CtxSetFontSubstTable(ctx, 2, Table({{u"A", u"B"}, {u"C", u"D"}}));
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("C"))), u"D");
  // Without a table the default table of printer data becomes current.
  CtxSetFontSubstTable(ctx, 0, nullptr);
  EXPECT_EQ(Raw(ctx, opt::kdmFontTableNum), 1);
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Arial"))), u"KELP Sans");
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("C"))), u"Courier");
}

TEST_F(FontListsTest, ListsOutliveNoBlockAndNoBlockOutlivesItsLists) {
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);
  // The baseline has copies of its own: freeing the current lists leaves it whole.
  ASSERT_NE(OptGetBaselineRaw(ctx, opt::kdmDeviceFont), OptGetRaw(ctx, opt::kdmDeviceFont));
  StoreFreeFontLists(ctx);
  EXPECT_EQ(CtxFontCount(ctx), 0u);
  DWORD held = 0;
  const auto* base =
      static_cast<const DeviceFontEntry*>(StoreFontListOf(ctx, ctx->work->baseline, FontList::Device, &held));
  ASSERT_EQ(held, 10u);
  EXPECT_EQ(S(base[3].name), u"KELP Roman");
  StoreLoadFontLists(printer_, ctx);

  // A replacement after a snapshot: restoring the snapshot brings the original back.
  CtxSnapshotPush(ctx);
  CtxSetFontSubstTable(ctx, 1, Table({{u"Arial", u"Symbol"}}));
  CtxSetFontSubstTable(ctx, 1, Table({{u"Arial", u"Line Printer"}}));
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Arial"))), u"Line Printer");
  CtxSnapshotPop(ctx, TRUE);
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Arial"))), u"KELP Sans");
  EXPECT_EQ(ctx->work->savedFontTableSet, 0);

  // Replacing twice between snapshots: a snapshot keeps the table it refers
  // to, so each restore finds its own.
  CtxSnapshotPush(ctx);
  CtxSetFontSubstTable(ctx, 1, Table({{u"Arial", u"Symbol"}}));
  CtxSnapshotPush(ctx);
  CtxSetFontSubstTable(ctx, 1, Table({{u"Arial", u"Line Printer"}}));
  CtxSnapshotPop(ctx, TRUE);
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Arial"))), u"Symbol");
  CtxSnapshotPop(ctx, TRUE);
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Arial"))), u"KELP Sans");

  // Committing a replacement lets go of the kept table.
  CtxSnapshotPush(ctx);
  CtxSetFontSubstTable(ctx, 1, Table({{u"Arial", u"Symbol"}}));
  CtxSnapshotPop(ctx, FALSE);
  EXPECT_EQ(S(CtxFontSubstitute(ctx, W("Arial"))), u"Symbol");

  // A block that came from elsewhere refers to no list of this context.
  BYTE* foreign = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
  std::memcpy(foreign, ctx->settings, kSettingsBlockSize);
  OptStoreBlockRaw(foreign, OptFindKey(ctx, opt::kdmDeviceFont), 0x7FFFFFF0u);
  EXPECT_EQ(StoreFontListOf(ctx, foreign, FontList::Device, &held), nullptr);
  // Nor does a reference to a list of another kind.
  OptStoreBlockRaw(foreign, OptFindKey(ctx, opt::kdmFontTable), OptGetRaw(ctx, opt::kdmDeviceFont));
  EXPECT_EQ(StoreFontListOf(ctx, foreign, FontList::Subst, &held), nullptr);
  SysFree(foreign);
}

TEST_F(FontListsTest, CustomMediaBlockRoundTripsAndStaysInsideItsSlots) {
  DriverContext* ctx = Context();
  ASSERT_NE(ctx, nullptr);
  EXPECT_FALSE(StoreCustomMediaInUse(ctx));  // off in the shipped build
  OptSetRaw(ctx, opt::wdmCustomMediaMaxNum, 10);
  OptResetCustomMedia(ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMediaDataNum), 10u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMedia1Quot), 1u);
  OptSetRaw(ctx, opt::wdmCustomMediaDataNum, 2);
  OptSetRaw(ctx, opt::wdmCustomMedia1Quot, 7);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmCustomMedia1Name), W("Heavy 1"));
  OptSetRaw(ctx, opt::wdmMedia1NameCharSet, 128);
  ASSERT_EQ(StoreSaveCustomMedia(printer_, ctx), 1);
  EXPECT_EQ(PrinterValue(u"CustomMediaDataNum"), Count(2));
  const std::string block = PrinterValue(u"CustomMediaData");
  ASSERT_EQ(block.size(), 2680u);
  EXPECT_EQ(block.substr(0, 8), std::string("\x07\0\0\0\x80\0\0\0", 8));
  EXPECT_EQ(block.substr(8, 8), std::string("Heavy 1\0", 8));
  EXPECT_EQ(block.substr(268, 4), std::string("\x01\0\0\0", 4));

  OptResetCustomMedia(ctx);
  ASSERT_EQ(StoreLoadCustomMedia(printer_, ctx), 1);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMediaDataNum), 2u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMedia1Quot), 7u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmMedia1NameCharSet), 128u);
  WCHAR name[300];
  OptGetString(ctx, OptFindKey(ctx, opt::wdmCustomMedia1Name), name, 300);
  EXPECT_EQ(S(name), u"Heavy 1");

  // Damaged: a count above the slots, a short block, a name without its end.
  std::string damaged(268, '\0');
  damaged[0] = 9;
  std::memset(damaged.data() + 8, 'N', 260);
  SetPrinterValue(u"CustomMediaDataNum", Count(40), REG_BINARY);
  SetPrinterValue(u"CustomMediaData", damaged, REG_BINARY);
  ASSERT_EQ(StoreLoadCustomMedia(printer_, ctx), 1);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMediaDataNum), 10u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMedia1Quot), 9u);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMedia2Quot), 1u);  // not in the stored block: reset state
  OptGetString(ctx, OptFindKey(ctx, opt::wdmCustomMedia1Name), name, 300);
  EXPECT_EQ(S(name), std::u16string(256, u'N'));
  // Missing: the reset state and 0.
  DeletePrinterDataW(printer_, const_cast<LPWSTR>(W("CustomMediaDataNum")));
  EXPECT_EQ(StoreLoadCustomMedia(printer_, ctx), 0);
  EXPECT_EQ(OptGetRaw(ctx, opt::wdmCustomMedia1Quot), 1u);
}

}  // namespace
