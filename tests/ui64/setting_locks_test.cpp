// The setting locks as the user-interface library's module carries them out:
// the locked values written into every preset and quality entry (each
// keeping its own value under the "Lock" key, restored when the lock is
// lifted), and a settings package exported while locks are set comes out
// without the Lock keys; the advanced settings that lead to them, for a user
// who may only look at the printer's settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/install/settings_package.h"
#include "common/lists/list_keys.h"
#include "common/modules/module_handlers.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/path_join.h"
#include "common/tables/option_ids.h"
#include "tests/support/install_fixture.h"

namespace kelptest {
namespace {

class SettingLocksTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    // The library's own table, as its process attach installs it.
    CtxSeams().modules.table = UcfModuleTable;
    printer_ = AddPrinter(u"Office");
    ASSERT_EQ(Initialize(printer_), 1);
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
  }
  std::u16string EntryFile(bool quality, int n) {
    WCHAR key[kListKeyChars], path[kPathBuffer] = {};
    if (quality)
      ListMakeQualityKey(key, n);
    else
      ListMakePresetKey(key, n, kListKeyPath);
    ListReadPath(ctx_, key, path, kPathBuffer);
    return std::u16string(reinterpret_cast<const char16_t*>(path));
  }
  static std::string Read(const std::u16string& section, const char16_t* key, const std::u16string& file) {
    WCHAR text[64] = {};
    SysIniReadString(W(section.c_str()), W(key), TEXT("(none)"), text, 64, W(file.c_str()));
    return N(text);
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(SettingLocksTest, LocksReachThePresetsAndLeaveTheExportedPackage) {
  const std::u16string section = u"Office";
  const std::u16string preset = EntryFile(false, 0), quality = EntryFile(true, 0);
  ASSERT_FALSE(preset.empty());
  ASSERT_FALSE(quality.empty());
  // The preset was saved with the first tray.
  SysIniWriteString(W(section.c_str()), TEXT("dmDefaultSource"), TEXT("1"), W(preset.c_str()));
  ASSERT_EQ(Read(section, u"kdmDstResolutionW", quality), "1200");
  ASSERT_EQ(Read(section, u"kdmDstResolutionBoth", quality), "0");

  // Lock the tray (to the value in force, 3) and the resolution the lock's
  // dialog chose (600 dpi, resolution code 3), while the settings in force
  // still hold 1200 dpi (code 4).
  OptSetRaw(ctx_, opt::dmDefaultSource, 3);
  OptSetRaw(ctx_, opt::kdmLock000InfoBitTray, 1);
  OptSetRaw(ctx_, opt::kdmDstResolutionBoth, 4);
  OptSetRaw(ctx_, opt::kdmDstResolutionW, 1200);
  OptSetRaw(ctx_, opt::kdmDstResolutionH, 1200);
  OptSetRaw(ctx_, opt::kdmLockDstResolutionBoth, 3);
  OptSetRaw(ctx_, opt::kdmLock000InfoBitResolution, 1);
  CtxSendEvent<kEventApplyResolutionLock>(ctx_);
  CtxSendEvent<kEventApplyPresetLocks>(ctx_);
  EXPECT_EQ(Read(section, u"dmDefaultSource", preset), "3");
  EXPECT_EQ(Read(section, u"dmDefaultSourceLock", preset), "1");
  EXPECT_EQ(Read(section, u"kdmMediaTypeLock", preset), "(none)") << "the media is not locked";
  // The quality entry takes the locked resolution code and its dots per inch.
  EXPECT_EQ(Read(section, u"kdmDstResolutionBoth", quality), "3");
  EXPECT_EQ(Read(section, u"kdmDstResolutionBothLock", quality), "0");
  EXPECT_EQ(Read(section, u"kdmDstResolutionW", quality), "600");
  EXPECT_EQ(Read(section, u"kdmDstResolutionH", quality), "600");
  EXPECT_EQ(Read(section, u"kdmDstResolutionWLock", quality), "1200");
  EXPECT_EQ(Read(section, u"kdmDstResolutionHLock", quality), "1200");
  // Locked again with another tray: the entry's own value is kept once.
  OptSetRaw(ctx_, opt::dmDefaultSource, 4);
  CtxSendEvent<kEventApplyPresetLocks>(ctx_);
  EXPECT_EQ(Read(section, u"dmDefaultSource", preset), "4");
  EXPECT_EQ(Read(section, u"dmDefaultSourceLock", preset), "1");

  // The package exported now carries the locked values but no Lock key.
  // The user's documents (the profile has them; made where it does not yet).
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Users\\KelpUser\\Documents"), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  const WCHAR* user = TEXT("C:\\Users\\KelpUser\\Documents\\Office.kst");
  WCHAR package[kPathBuffer] = {};
  ASSERT_EQ(PkgMakeFolderAndName(user, package, ctx_), 1);
  ASSERT_TRUE(SetFileSave(package, kSfLanguageSection, ctx_));
  ASSERT_EQ(PkgExportSettings(user, package, ctx_), 1);
  std::u16string exported = reinterpret_cast<const char16_t*>(package);
  const size_t dot = exported.rfind(u'.');
  ASSERT_NE(dot, std::u16string::npos);
  std::u16string exportedPreset = exported, exportedQuality = exported;
  exportedPreset[dot - 1] = u'0';
  exportedPreset.replace(dot + 1, 3, u"ksd");
  ASSERT_TRUE(Exists(exportedPreset));
  EXPECT_EQ(Read(u"us", u"dmDefaultSource", exportedPreset), "4");
  EXPECT_EQ(Read(u"us", u"dmDefaultSourceLock", exportedPreset), "(none)");
  // The quality files carry the next counter.
  WCHAR counter[kPkgCounterChars + 1] = {};
  for (int i = 0; i < kPkgCounterChars; ++i) counter[i] = exported[dot - 1 - kPkgCounterChars + i];
  PkgNextCounter(counter);
  for (int i = 0; i < kPkgCounterChars; ++i) exportedQuality[dot - 1 - kPkgCounterChars + i] = counter[i];
  exportedQuality[dot - 1] = u'0';
  exportedQuality.replace(dot + 1, 3, u"ksq");
  ASSERT_TRUE(Exists(exportedQuality));
  EXPECT_EQ(Read(u"us", u"kdmDstResolutionW", exportedQuality), "600");
  EXPECT_EQ(Read(u"us", u"kdmDstResolutionWLock", exportedQuality), "(none)");
  EXPECT_EQ(Read(u"us", u"kdmDstResolutionHLock", exportedQuality), "(none)");
  EXPECT_EQ(Read(u"us", u"kdmDstResolutionBothLock", exportedQuality), "(none)");
  // The printer's own entries keep theirs.
  EXPECT_EQ(Read(section, u"dmDefaultSourceLock", preset), "1");

  // Lifting the locks restores each entry's own value and drops the Lock keys.
  OptSetRaw(ctx_, opt::kdmLock000InfoBitTray, 0);
  OptSetRaw(ctx_, opt::kdmLock000InfoBitResolution, 0);
  CtxSendEvent<kEventApplyResolutionLock>(ctx_);
  CtxSendEvent<kEventApplyPresetLocks>(ctx_);
  EXPECT_EQ(Read(section, u"dmDefaultSource", preset), "1");
  EXPECT_EQ(Read(section, u"dmDefaultSourceLock", preset), "(none)");
  EXPECT_EQ(Read(section, u"kdmDstResolutionBoth", quality), "0");
  EXPECT_EQ(Read(section, u"kdmDstResolutionW", quality), "1200");
  EXPECT_EQ(Read(section, u"kdmDstResolutionH", quality), "1200");
  for (const char16_t* key :
       {u"kdmDstResolutionBothLock", u"kdmDstResolutionWLock", u"kdmDstResolutionHLock"})
    EXPECT_EQ(Read(section, key, quality), "(none)");
}

// A preset whose Lock key is there but empty (a file edited by hand, or
// written by an older driver) keeps no value of its own: the lock saves the
// preset's value into it as for a missing key, and lifting the lock brings
// that value back, never the empty text.
TEST_F(SettingLocksTest, AnEmptyLockKeyCountsAsAbsent) {
  const std::u16string section = u"Office";
  const std::u16string preset = EntryFile(false, 0);
  ASSERT_FALSE(preset.empty());
  SysIniWriteString(W(section.c_str()), TEXT("kdmMediaType"), TEXT("2"), W(preset.c_str()));
  SysIniWriteString(W(section.c_str()), TEXT("kdmMediaTypeLock"), TEXT(""), W(preset.c_str()));

  OptSetRaw(ctx_, opt::kdmMediaType, 1);
  OptSetRaw(ctx_, opt::kdmLock000InfoBitMedia, 1);
  CtxSendEvent<kEventApplyPresetLocks>(ctx_);
  EXPECT_EQ(Read(section, u"kdmMediaType", preset), "1");
  EXPECT_EQ(Read(section, u"kdmMediaTypeLock", preset), "2");

  OptSetRaw(ctx_, opt::kdmLock000InfoBitMedia, 0);
  CtxSendEvent<kEventApplyPresetLocks>(ctx_);
  EXPECT_EQ(Read(section, u"kdmMediaType", preset), "2");
  EXPECT_EQ(Read(section, u"kdmMediaTypeLock", preset), "(none)");

  // Unlocked with an empty Lock key left behind: the value stays and the
  // empty key goes.
  SysIniWriteString(W(section.c_str()), TEXT("kdmMediaTypeLock"), TEXT(""), W(preset.c_str()));
  CtxSendEvent<kEventApplyPresetLocks>(ctx_);
  EXPECT_EQ(Read(section, u"kdmMediaType", preset), "2");
  EXPECT_EQ(Read(section, u"kdmMediaTypeLock", preset), "(none)");
}

// The advanced settings of the printer sheet of a user who may only look at
// the printer's settings: the printer's boxes and "Restore Defaults" are
// disabled, "Setting Locks..." (which shows the locks) is not, and the
// network key, the user's own job item, is live
// only while the printer asks for one (authentication with a network key).
// An administrator's sheet decides nothing of them.
TEST_F(SettingLocksTest, ALookingUsersAdvancedSettingsLeaveHimHisNetworkKey) {
  DialogDesc* advanced = TblFindDialog(ctx_, 4019);
  ASSERT_NE(advanced, nullptr);
  // Whether the modules decide the control disabled.
  auto disabled = [&](WORD control) {
    DialogItem* item = TblFindDialogItem(ctx_, advanced, control);
    EXPECT_NE(item, nullptr) << control;
    if (!item) return false;
    ItemStateEvent e{item, advanced, 0};
    CtxSendEvent<kEventItemEnableState>(ctx_, &e);
    return e.answer != 0 && (item->state & kItemEnableStateMask) >> kItemEnableStateShift == 1;
  };
  struct Row {
    bool writable, networkKey;
    std::vector<WORD> off, on;
  };
  const Row rows[] = {
      {false, false, {2985, 2986, 2988, 3210, 2993}, {3140}},
      {false, true, {2985, 2986, 3210, 2993}, {2988, 3140}},
      {true, false, {}, {2985, 2986, 2988, 3210, 2993, 3140}},
  };
  ctx_->work->sheet.kind = kSheetKindPrinter;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.writable ? "may manage" : "may look") +
                 (row.networkKey ? ", network key" : ""));
    ctx_->work->sheet.writable = row.writable ? 1 : 0;
    OptSetRaw(ctx_, opt::kdmPrnFuncAuthenticationMode, row.networkKey ? 1 : 0);
    OptSetRaw(ctx_, opt::kdmPrnFuncAuthenticationSecureMode, row.networkKey ? 1 : 0);
    for (WORD control : row.off) EXPECT_TRUE(disabled(control)) << control;
    for (WORD control : row.on) EXPECT_FALSE(disabled(control)) << control;
  }
}

}  // namespace
}  // namespace kelptest
