// User permissions and setting-lock data: the permission section named by the
// user information file, the per-user "Enabled" value, locked values read in
// order and stopping at the first missing one, the destination resolution
// from the resolution table, and the lock-defaults image without passwords.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/lock_data.h"
#include "common/storage/user_permissions.h"
#include "tests/common/storage/storage_fixture.h"
#include "tests/support/rule_context.h"

namespace {

using storagetest::StorageTest;

// Pasting the u prefix gives 16-bit units whatever the width of wchar_t, so the argument must be a
// string literal and not a variable.
#define W(x) reinterpret_cast<const WCHAR*>(u##x)

// The bytes in memory order, as printer data and the registry hold them: on a little-endian
// machine Four(0x102) is 02 01 00 00. The explicit length keeps the zero bytes, which a plain C
// string would end at.
std::string Four(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

class LockDataTest : public StorageTest {
 protected:
  // Injected failures go first, because a test that stopped at an ASSERT may have left one that
  // would hit the cleanup. The context is released before the base class closes the printer handle
  // it was built with.
  void TearDown() override {
    kelp::sandbox::ClearCallFailures();
    if (ctx_) CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ctx_ = nullptr;
    StorageTest::TearDown();
  }
  // Gives a newly built context with the stored settings loaded, and releases the one before it,
  // so pointers taken from an earlier call are dead. The result is null when the build fails;
  // tests check it before use.
  DriverContext* Context() {
    if (ctx_) CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ctx_ = Build();
    return ctx_;
  }
  // Leaves exactly the named locks set on ctx_, which must have been built before.
  void Lock(std::initializer_list<WORD> bits) {
    // Clears every id from the first to the last constant, so locks of an earlier call do not add
    // up with the new ones.
    for (WORD id = opt::kdmLock000InfoBitDefault; id <= opt::kdmLock001InfoBitColor; ++id)
      OptSetRaw(ctx_, id, 0);
    for (WORD id : bits) OptSetRaw(ctx_, id, 1);
  }
  // Type and bytes are given apart, so that a case can pair REG_BINARY with any length. The key is
  // created when missing. A failed ASSERT here returns from this helper only; the calling test
  // goes on.
  void SetEnabled(const std::string& bytes, DWORD type) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, W("SOFTWARE\\ORLIX\\DRIVER\\SETTINGS"), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(h, W("Enabled"), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(h);
  }
  // A value of any size.
  std::string LargeValue(const WCHAR* name) {
    // The fixture's PrinterValue stops at 4096 bytes, too few for the lock-defaults image. A value
    // above 20000 bytes makes the call fail and gives an empty string, the same as a missing one.
    std::string bytes(20000, '\0');
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(bytes.data()),
                        static_cast<DWORD>(bytes.size()), &needed) != ERROR_SUCCESS)
      return std::string();
    bytes.resize(needed);
    return bytes;
  }
  // Owned by the fixture: released by the next Context() or by TearDown, never by a test itself.
  DriverContext* ctx_ = nullptr;
};

TEST_F(LockDataTest, PermissionsComeFromTheSectionTheUserFileNames) {
  // The user's name is also the section name that "USER" leads to below.
  kelp::sandbox::SetUser(u"alice", false);
  // The printer "Office [A]": its section of the per-driver INI, and the
  // administrator's file naming it as the profile functions did before
  // brackets had forms of their own.
  PutFile(kelp::sandbox::DriverDirectory() + u"\\KC52M312.ini",
          "[Office ,(A,)]\r\nUserInfomationFile=%SystemRoot%\\users.ini\r\n");
  // Function8 differs in each section, so the number read tells which one was used: 5 for the
  // printer, 6 for the user, 7 for the driver. Function1 stands in the printer's section to show
  // that a key outside the build stays 0 even when the file has it.
  const std::string sections =
      "[Office ,A,]\r\nFunction1=9\r\nFunction8=5\r\n"
      "[alice]\r\nFunction8=6\r\n"
      "[KELP 4520]\r\nFunction8=7\r\n";
  struct Case {
    const char* sectionName;  // null: no "SectionName"
    DWORD expected;           // wdmSpecial8
  };
  // Two spellings of "printer" show that case does not matter. "Group" and a file without a
  // section name both end at 0.
  const Case cases[] = {{"printer", 5}, {"PRINTER", 5}, {"USER", 6},
                        {"Driver", 7},  {"Group", 0},   {nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sectionName ? c.sectionName : "(none)");
    PutFile(
        u"C:\\Windows\\users.ini",
        (c.sectionName ? std::string("[Common]\r\nSectionName=") + c.sectionName + "\r\n" : std::string()) +
            sections);
    DriverContext* ctx = Context();
    ASSERT_NE(ctx, nullptr);
    // 99 is in none of the sections, so a 0 afterwards was stored by the load and not left over.
    OptSetRaw(ctx, opt::wdmSpecial8, 99);
    OptSetRaw(ctx, opt::wdmSpecial1, 99);
    StoreLoadUserFunctionPermissions(ctx);
    EXPECT_EQ(OptGetRaw(ctx, opt::wdmSpecial8), c.expected);
    // Only capability 7 is in the build: the other keys are 0.
    EXPECT_EQ(OptGetRaw(ctx, opt::wdmSpecial1), 0u);
  }
  // A path the macros cannot make absolute is not used.
  PutFile(kelp::sandbox::DriverDirectory() + u"\\KC52M312.ini",
          "[Office ,(A,)]\r\nUserInfomationFile=users.ini\r\n");
  // This file would give 5 if the bare name were looked up in the driver directory; the 0 below
  // shows that it is not.
  PutFile(kelp::sandbox::DriverDirectory() + u"\\users.ini",
          "[Common]\r\nSectionName=Printer\r\n" + sections);
  StoreLoadUserFunctionPermissions(ctx_);
  EXPECT_EQ(OptGetRaw(ctx_, opt::wdmSpecial8), 0u);
}

// With no value in the registry the read fails, yet it still overwrites the 9 with 0.
TEST_F(LockDataTest, EnabledValueMapsToTheSettingsFlag) {
  DWORD value = 9;
  EXPECT_FALSE(StoreReadUserSettingsEnabled(&value));
  EXPECT_EQ(value, 0u);
  struct Case {
    std::string bytes;
    DWORD type;
    DWORD expected;
  };
  // Stored 1 becomes 2, stored 0 becomes 1 and another number becomes 0. The single binary byte
  // reads like the DWORD 1, so neither the type nor a short length matters; eight bytes are too
  // many.
  const Case cases[] = {{Four(1), REG_DWORD, 2},
                        {Four(0), REG_DWORD, 1},
                        {Four(5), REG_DWORD, 0},
                        {std::string("\x01", 1), REG_BINARY, 2},
                        {std::string(8, '\0'), REG_BINARY, 0}};
  for (const Case& c : cases) {
    SetEnabled(c.bytes, c.type);
    value = 9;
    // The result tells whether a value was read, not whether its number is known: 5 gives true
    // with the flag at 0.
    EXPECT_EQ(StoreReadUserSettingsEnabled(&value), c.bytes.size() <= 4);
    EXPECT_EQ(value, c.expected) << c.bytes.size();
  }
}

TEST_F(LockDataTest, LockedValuesLoadInOrderAndStopAtTheFirstMissing) {
  ASSERT_NE(Context(), nullptr);
  OptSetRaw(ctx_, opt::kdmMediaType, 3);
  SetPrinterValue(u"LockMediaData", Four(12), REG_BINARY);
  Lock({opt::kdmLock000InfoBitTray, opt::kdmLock000InfoBitMedia});
  // Only the media value is stored, but the tray is locked too and is read first. Its absence ends
  // the load, so the media type stays 3 and does not become 12.
  EXPECT_EQ(StoreLoadLockedValues(printer_, ctx_), 0);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmMediaType), 3u);

  // Every value there: each key takes its own width of the stored 4 bytes.
  SetPrinterValue(u"LockTrayData", Four(0xFFFF0107), REG_BINARY);
  SetPrinterValue(u"LockPrnMethodData", Four(2), REG_BINARY);
  SetPrinterValue(u"LockColorData", Four(2), REG_BINARY);
  SetPrinterValue(u"LockNUPPOSTKindData", Four(4), REG_BINARY);
  SetPrinterValue(u"LockNUPTypeData", Four(3), REG_BINARY);
  SetPrinterValue(u"LockDuplexTypeData", Four(1), REG_BINARY);
  Lock({opt::kdmLock000InfoBitTray, opt::kdmLock000InfoBitMedia, opt::kdmLock000InfoBitPrintType,
        opt::kdmLock001InfoBitColor, opt::kdmLock000InfoBitNupKind, opt::kdmLock000InfoBitDuplex});
  // Cleared so that the 1 expected below must come from the load, which switches N-up on along
  // with its locked kind and type.
  OptSetRaw(ctx_, opt::kdmFuncSelectNup, 0);
  EXPECT_EQ(StoreLoadLockedValues(printer_, ctx_), 1);
  // A 16-bit key takes the low half of 0xFFFF0107, which is 0x0107.
  EXPECT_EQ(OptGetRaw(ctx_, opt::dmDefaultSource), 0x107u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmMediaType), 12u);
  // One stored value fills two keys, the method in use and its locked counterpart.
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmPrnMethod), 2u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmLockPrnMethod), 2u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::dmColor), 2u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmFuncSelectNup), 1u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmNUPPOSTKind), 4u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmNUPType), 3u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmFuncSelectDuplex), 1u);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmDuplexType), 1u);
  // A stored value longer than 4 bytes is not taken.
  SetPrinterValue(u"LockColorData", Four(1) + Four(1), REG_BINARY);
  // The stored type is 3. That the 9 survives shows the color is read before the N-up values and
  // that its refusal ends the load.
  OptSetRaw(ctx_, opt::kdmNUPType, 9);
  EXPECT_EQ(StoreLoadLockedValues(printer_, ctx_), 0);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmNUPType), 9u);
}

TEST_F(LockDataTest, LockedValuesSaveAsFourBytesAndStopAtTheFirstFailedWrite) {
  ASSERT_NE(Context(), nullptr);
  Lock({opt::kdmLock000InfoBitTray, opt::kdmLock000InfoBitPrintType, opt::kdmLock000InfoBitNupKind});
  OptSetRaw(ctx_, opt::dmDefaultSource, 0xFFFFFFFFu);  // -1 of a 16-bit key
  OptSetRaw(ctx_, opt::kdmLockPrnMethod, 3);
  OptSetRaw(ctx_, opt::kdmNUPPOSTKind, 2);
  // Needs more than one byte, so a save that kept only the low byte would show.
  OptSetRaw(ctx_, opt::kdmNUPType, 0x102);
  EXPECT_EQ(StoreSaveLockedValues(printer_, ctx_), 1);
  // The 16-bit key holds 0xFFFF; it is sign-extended, so all four stored bytes are FF.
  EXPECT_EQ(PrinterValue(u"LockTrayData"), Four(0xFFFFFFFF));
  // The method is saved from its lock key, set to 3 above, and not from kdmPrnMethod.
  EXPECT_EQ(PrinterValue(u"LockPrnMethodData"), Four(3));
  EXPECT_EQ(PrinterValue(u"LockNUPTypeData"), Four(0x102));
  // Media and color are not locked here, so they are skipped without ending the save.
  EXPECT_FALSE(HasPrinterValue(u"LockMediaData"));
  EXPECT_FALSE(HasPrinterValue(u"LockColorData"));
  // The second write fails: nothing after it is written.
  for (const char16_t* name :
       {u"LockTrayData", u"LockPrnMethodData", u"LockNUPPOSTKindData", u"LockNUPTypeData"})
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name)));
  // The 1 lets the first write through, and the second one fails. The four values were deleted
  // just before, so one that is present afterwards was written by this save.
  kelp::sandbox::FailCall("SetPrinterDataW", ERROR_ACCESS_DENIED, 1);
  EXPECT_EQ(StoreSaveLockedValues(printer_, ctx_), 0);
  kelp::sandbox::ClearCallFailures();
  EXPECT_TRUE(HasPrinterValue(u"LockTrayData"));
  EXPECT_FALSE(HasPrinterValue(u"LockNUPPOSTKindData"));
  EXPECT_FALSE(HasPrinterValue(u"LockNUPTypeData"));
}

TEST_F(LockDataTest, LockDefaultsAreStoredWithoutPasswordsAndReadBackWhole) {
  ASSERT_NE(Context(), nullptr);
  BYTE* copy = ctx_->work->lockDefaults;
  ASSERT_NE(copy, nullptr);
  // Starting from the live settings gives the copy a valid section layout, which the key lookups
  // below depend on.
  std::memcpy(copy, ctx_->settings, kSettingsBlockSize);
  const WORD secrets[] = {opt::kdmJOBPassword,
                          opt::kdmStoredPassword,
                          opt::kdmSavePrintPassword,
                          opt::kdmPrintAndSavePassword,
                          opt::wdmAuthenticationPassword,
                          opt::wdmAuthenticationNetworkKey,
                          opt::wdmChkAuthenticationPassword,
                          opt::wdmChkAuthenticationNetworkKey};
  for (WORD id : secrets) {
    const OptionKey* key = OptFindKey(ctx_, id);
    // Fills the whole field, terminator included, so that a field blanked only in part would still
    // leave an 'S' behind.
    std::memset(OptGetBlockValuePtr(copy, key), 'S', TblTypeSize(key->typeCode));
  }
  OptStoreBlockRaw(copy, OptFindKey(ctx_, opt::kdmMediaType), 21);
  ASSERT_TRUE(StoreWriteLockDefaults(printer_, ctx_));
  std::string stored = LargeValue(W("LockDefaultData"));
  ASSERT_EQ(stored.size(), static_cast<size_t>(kSettingsBlockSize));
  // Searches the complete image for the byte 0x53, so a default elsewhere in the block that
  // contains it would fail here as well.
  EXPECT_EQ(stored.find('S'), std::string::npos) << "a password field reached printer data";
  // The copy in memory keeps its fields.
  EXPECT_EQ(OptGetBlockValuePtr(copy, OptFindKey(ctx_, opt::kdmJOBPassword))[0], 'S');

  // Read back: the fixed section layout and no font references of the writer.
  const WORD bad = 9000;
  // Damages a section start inside the stored image. The reader must put its own layout in place,
  // or the key lookups below would go astray.
  std::memcpy(&stored[kSectionStartWord3], &bad, 2);
  std::memcpy(&stored[kPrinterSectionStart + 24], "\x05\0\0\0", 4);  // kdmDeviceFont
  SetPrinterValue(u"LockDefaultData", stored, REG_BINARY);
  // Zeroed so that the 21 found after the read can only come from printer data.
  std::memset(copy, 0, kSettingsBlockSize);
  ASSERT_TRUE(StoreReadLockDefaults(printer_, ctx_));
  EXPECT_EQ(OptGetLockDefaultRaw(ctx_, opt::kdmMediaType), 21u);
  EXPECT_EQ(OptGetLockDefaultRaw(ctx_, opt::wdmSpecial8), OptGetRaw(ctx_, opt::wdmSpecial8));
  EXPECT_EQ(OptGetLockDefaultRaw(ctx_, opt::kdmDeviceFont), 0u);
  // A short image is refused and leaves the copy as it was.
  SetPrinterValue(u"LockDefaultData", stored.substr(0, 5000), REG_BINARY);
  // The image holds 21; with 22 in memory, a read that copied part of it before refusing would be
  // noticed.
  OptStoreBlockRaw(copy, OptFindKey(ctx_, opt::kdmMediaType), 22);
  EXPECT_FALSE(StoreReadLockDefaults(printer_, ctx_));
  EXPECT_EQ(OptGetLockDefaultRaw(ctx_, opt::kdmMediaType), 22u);

  BYTE bits = 0;
  // The key id picks the printer-data value: the color lock's id leads to this one, and its packed
  // byte comes back whole, 5 being bits 0 and 2. The tray's id and a null destination are both
  // refused.
  SetPrinterValue(u"kdmLock001InfoBit", std::string("\x05", 1), REG_BINARY);
  EXPECT_TRUE(StoreReadLockBits(printer_, &bits, opt::kdmLock001InfoBitColor));
  EXPECT_EQ(bits, 5);
  EXPECT_FALSE(StoreReadLockBits(printer_, &bits, opt::kdmLock000InfoBitTray));
  EXPECT_FALSE(StoreReadLockBits(printer_, nullptr, opt::kdmLock001InfoBitColor));
}

// Needs no installed printer: the resolution comes from a lock key in the context and the
// resolution table, so the loads below pass a null handle.
TEST(LockedResolution, TakesTheTableRowByTheOptionsKind) {
  struct Case {
    const char* what;
    std::string description;  // empty: the sample model
    DWORD widthBefore;
    int kind;
    int result;
    DWORD both;
  };
  const std::string numeric =
      "*OpenUI *KPD_kdmDstResolutionW: Numeric\n*NumericValue N: \"600 300 1200 600\"\n"
      "*CloseUI: *KPD_kdmDstResolutionW\n";
  // Kind is 0 for PickOne, 1 for Numeric and -1 for no usable option, which includes a Numeric one
  // whose width is 0. With -1 the load gives 0 and the 9 set beforehand stays.
  const Case cases[] = {
      {"PickOne with values", "", 600, 0, 1, 9},
      {"Numeric without values", numeric, 600, 1, 1, 4},
      {"Numeric at 0", numeric, 0, -1, 0, 9},
      {"no option", "*OpenUI *KPD_kdmMediaType: PickOne\n*CloseUI: *KPD_kdmMediaType\n", 600, -1, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<kelptest::RuleContext> ctx = c.description.empty()
                                                     ? std::make_unique<kelptest::RuleContext>()
                                                     : std::make_unique<kelptest::RuleContext>(c.description);
    OptSetRaw(*ctx, opt::kdmDstResolutionW, c.widthBefore);
    OptSetRaw(*ctx, opt::kdmDstResolutionBoth, 9);
    OptSetRaw(*ctx, opt::kdmLock000InfoBitResolution, 1);
    OptSetRaw(*ctx, opt::kdmLockDstResolutionBoth, 4);  // 1200 x 1200
    EXPECT_EQ(OptGetResolutionOptionKind(*ctx), c.kind);
    EXPECT_EQ(StoreLoadLockedValues(nullptr, *ctx), c.result);
    EXPECT_EQ(OptGetRaw(*ctx, opt::kdmDstResolutionBoth), c.both);
    if (c.result) {
      // The width was 600 before the load; both sides now come from the table row that code 4
      // selects.
      EXPECT_EQ(OptGetRaw(*ctx, opt::kdmDstResolutionW), 1200u);
      EXPECT_EQ(OptGetRaw(*ctx, opt::kdmDstResolutionH), 1200u);
    }
    // A code that no row has ends the load.
    OptSetRaw(*ctx, opt::kdmLockDstResolutionBoth, 99);
    EXPECT_EQ(StoreLoadLockedValues(nullptr, *ctx), 0);
  }
}

}  // namespace
