// The stored lists of a printer on real contexts of the sample printer:
// presets saved, applied, kept as snapshots and rebuilt; quality entries
// appended, saved and loaded; and list data that is damaged or foreign.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <cstdio>
#include <cstring>
#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/public_fields.h"
#include "common/lists/list_files.h"
#include "common/lists/list_keys.h"
#include "common/lists/preset_snapshots.h"
#include "common/lists/presets.h"
#include "common/lists/quality_list.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/sys/file_utils.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/validators/value_helpers.h"
#include "tests/support/sample_driver.h"

namespace {

std::string Narrow(const WCHAR* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}
const WCHAR* W(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

std::vector<UINT> g_shown;
void RecordMessage(DriverContext*, UINT id, const WCHAR*) { g_shown.push_back(id); }

class ListsTest : public kelptest::SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    g_shown.clear();
    SetFileSeamsInUse() = SetFileDefaultSeams();
    SetFileSeamsInUse().showMessage = RecordMessage;
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office A";
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    std::u16string n = p.name;
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(n.data()), &printer_, nullptr));
    ctx_ = CtxBuild(printer_, printer_, 0, kCtxKindUi, 0, nullptr);
    ASSERT_NE(ctx_, nullptr);
    CtxCreateDataFolder(ctx_);
  }
  void TearDown() override {
    if (ctx_) CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    if (printer_) ClosePrinter(printer_);
    SetFileSeamsInUse() = SetFileDefaultSeams();
    SampleDriverTest::TearDown();
  }

  std::string Value(const WCHAR* key) {
    WCHAR buffer[1100];
    ListReadValue(ctx_, key, buffer, 1100);
    return Narrow(buffer);
  }
  void Put(const WCHAR* key, const char16_t* value) { ListWriteValue(ctx_, key, W(value)); }
  std::string Text(WORD id) {
    WCHAR buffer[600];
    OptGetString(ctx_, OptFindKey(ctx_, id), buffer, 600);
    return Narrow(buffer);
  }
  void SetText(WORD id, const char16_t* text) { OptSetString(ctx_, OptFindKey(ctx_, id), W(text)); }
  UINT64 Raw(WORD id) { return OptGetRaw(ctx_, id); }

  // Preset n saved from the current settings into `path` with a name.
  void SavePreset(int n, const char16_t* path, const char16_t* name, const char16_t* comment) {
    WCHAR key[kListKeyChars];
    ListMakePresetKey(key, n, kListKeyPath);
    Put(key, path);
    SetText(opt::wdmPresetName, name);
    SetText(opt::wdmPresetComment, comment);
    ListSavePresetSlot(ctx_, n);
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST(ListKeysTest, KeysAndTheSlotsTheyName) {
  WCHAR key[kListKeyChars];
  struct Case {
    int n, kind;
    const char* preset;
    const char* quality;
  } cases[] = {{0, 0, "PresetList0", "QualityList0"},
               {15, 1, "PresetList15Name", "QualityList15Name"},
               {7, 2, "PresetList7Comment", "QualityList7"},
               {2147483647, 0, "PresetList2147483647", "QualityList2147483647"}};
  for (const Case& c : cases) {
    ListMakePresetKey(key, c.n, c.kind);
    EXPECT_EQ(Narrow(key), c.preset);
    ListMakeQualityKeyEx(key, c.n, c.kind);
    EXPECT_EQ(Narrow(key), c.quality);
  }
  EXPECT_EQ(ListPresetSlotOfKey(TEXT("PresetList0")), 0);
  EXPECT_EQ(ListPresetSlotOfKey(TEXT("PresetList15")), 15);
  for (const WCHAR* other : {TEXT("PresetList16"), TEXT("PresetList"), TEXT("PresetList1Name"),
                             TEXT("PresetList001"), TEXT("QualityList0"), TEXT("presetlist0"), TEXT("")})
    EXPECT_EQ(ListPresetSlotOfKey(other), -1) << Narrow(other);
  EXPECT_EQ(ListPresetSlotOfKey(nullptr), -1);
  // Per-user copies are told by their extension.
  EXPECT_TRUE(ListIsPerUserCopy(TEXT("C:\\d\\user0001.KSR")));
  EXPECT_FALSE(ListIsPerUserCopy(TEXT("C:\\d\\other.ksd")));
  EXPECT_FALSE(ListIsPerUserCopy(TEXT("C:\\d.ksr\\name")));
}

TEST_F(ListsTest, APresetIsSavedAppliedAndThenReappliedFromItsSnapshot) {
  OptSetRaw(ctx_, opt::kdmDuplexType, 2);
  // Four pages a sheet in the order of four that goes with it (the
  // options' rules keep a kind and its order together).
  OptSetRaw(ctx_, opt::kdmFuncSelectNup, 1);
  OptSetRaw(ctx_, opt::kdmNUPPOSTKind, 2);
  OptSetRaw(ctx_, opt::kdmNUPType, 33);
  OptSetRaw(ctx_, opt::dmCopies, 3);
  Put(kListPresetCount, u"1");
  SavePreset(0, u"C:\\_kelp\\p0.kst", u"Two up", u"Both sides, two pages a sheet");
  EXPECT_EQ(Value(TEXT("PresetList0Name")), "Two up");
  EXPECT_EQ(Value(TEXT("PresetList0Comment")), "Both sides, two pages a sheet");
  // The file holds every transferable option, not only the layout ones.
  EXPECT_NE(FileText(u"C:\\_kelp\\p0.kst").find("dmCopies=3"), std::string::npos);

  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  OptSetRaw(ctx_, opt::kdmFuncSelectNup, 0);
  OptSetRaw(ctx_, opt::kdmNUPPOSTKind, 1);
  OptSetRaw(ctx_, opt::kdmNUPType, 1);
  OptSetRaw(ctx_, opt::dmCopies, 9);
  SetText(opt::wdmPresetName, u"");
  ListLoadPresetSlot(ctx_, 0);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 2u);
  EXPECT_EQ(Raw(opt::kdmNUPType), 33u);
  EXPECT_EQ(Raw(opt::dmCopies), 9u) << "a preset applies the layout items only";
  EXPECT_EQ(Text(opt::wdmPresetName), "Two up");
  EXPECT_EQ(Text(opt::wdmPresetComment), "Both sides, two pages a sheet");
  ASSERT_NE(ctx_->work->presetSnapshots[0], nullptr);
  EXPECT_TRUE(g_shown.empty());

  // The second apply does not read the file: a file gone meanwhile is neither
  // recreated nor missed.
  std::remove(Host(u"C:\\_kelp\\p0.kst").c_str());
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  ListLoadPresetSlot(ctx_, 0);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 2u);
  EXPECT_FALSE(SysFileExists(TEXT("C:\\_kelp\\p0.kst")));
  EXPECT_TRUE(g_shown.empty());

  // A save frees the snapshots: the next apply reads the file again.
  OptSetRaw(ctx_, opt::kdmDuplexType, 3);
  ListSavePresetSlot(ctx_, 0);
  EXPECT_EQ(ctx_->work->presetSnapshots[0], nullptr);
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  ListLoadPresetSlot(ctx_, 0);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 3u);
}

TEST_F(ListsTest, ASnapshotRestoresABitKeyOnlyInItsOwnBit) {
  // A bit key of the snapshot and a neighbour in the same field that is not.
  OptionKey* own = OptFindKey(ctx_, opt::kdmFuncSelectWaterMark);
  ASSERT_TRUE(own && TblIsBitType(TblValueType(own->typeCode)));
  OptionKey* neighbour = nullptr;
  for (WORD i = 0; i < ctx_->keys->count && !neighbour; ++i) {
    OptionKey& k = ctx_->keys->keys[i];
    if (&k != own && k.offset == own->offset && TblKeySection(k.typeCode) == TblKeySection(own->typeCode) &&
        TblIsBitType(TblValueType(k.typeCode)) && !(k.state & (kStateLayoutMask | kStateWatermarkMask)))
      neighbour = &k;
  }
  ASSERT_NE(neighbour, nullptr);
  OptStoreRaw(ctx_, own, 1);
  OptStoreRaw(ctx_, neighbour, 0);
  EXPECT_EQ(ListPresetSnapshot(ctx_, TEXT("PresetList3"), kListSnapshotTake), 1);
  OptStoreRaw(ctx_, own, 0);
  OptStoreRaw(ctx_, neighbour, 1);
  EXPECT_EQ(ListPresetSnapshot(ctx_, TEXT("PresetList3"), kListSnapshotRestore), 1);
  EXPECT_EQ(OptLoadRaw(ctx_, own), 1u);
  EXPECT_EQ(OptLoadRaw(ctx_, neighbour), 1u);
  // Other slots and keys have none; forgetting drops the pointer only, so the
  // block is freed here by hand.
  EXPECT_EQ(ListPresetSnapshot(ctx_, TEXT("PresetList4"), kListSnapshotRestore), 0);
  EXPECT_EQ(ListPresetSnapshot(ctx_, TEXT("PresetList16"), kListSnapshotTake), 0);
  BYTE* block = ctx_->work->presetSnapshots[3];
  ListPresetSnapshot(ctx_, nullptr, kListSnapshotForget);
  EXPECT_EQ(ctx_->work->presetSnapshots[3], nullptr);
  ctx_->work->presetSnapshots[3] = block;
  ListPresetSnapshot(ctx_, nullptr, kListSnapshotFreeAll);
  EXPECT_EQ(ctx_->work->presetSnapshots[3], nullptr);
}

// A preset whose file cannot be applied falls back to preset 0's settings
// with one warning. A file that is gone, another printer's or whose header is
// damaged loses its place in the list; a whole file made for another
// language, model or version keeps it and is left as it was (not offered,
// not written over, not rebuilt), so that a context it was made for reads it
// again.
TEST_F(ListsTest, APresetWhoseFileCannotBeAppliedFallsBackToPresetZero) {
  OptSetRaw(ctx_, opt::kdmDuplexType, 2);
  Put(kListPresetCount, u"2");
  SavePreset(0, u"C:\\_kelp\\p0.kst", u"First", u"");
  OptSetRaw(ctx_, opt::kdmDuplexType, 3);
  SavePreset(1, u"C:\\_kelp\\p1.kst", u"Second", u"");
  const std::string saved = FileText(u"C:\\_kelp\\p1.kst");
  const std::string language = "KstLanguage=" + std::to_string(Raw(opt::kdmLanguageID)) + "\r\n";
  const std::string otherLanguage = Raw(opt::kdmLanguageID) == 0 ? "KstLanguage=1\r\n" : "KstLanguage=0\r\n";
  const struct {
    const char* what;
    std::string from, to;  // "" from: the file is gone
    bool kept;
  } cases[] = {
      {"gone", "", "", false},
      {"another printer's", "[Office A]", "[Office Z]", false},
      {"header damaged", "KstMachine=", "KstMachina=", false},
      {"another language", language, otherLanguage, true},
      {"another model", "KstMachine=149", "KstMachine=150", true},
      {"another version", "KstVersion=322", "KstVersion=222", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = saved;
    if (c.from.empty()) {
      std::remove(Host(u"C:\\_kelp\\p1.kst").c_str());
    } else {
      const size_t at = file.find(c.from);
      ASSERT_NE(at, std::string::npos) << file;
      file.replace(at, c.from.size(), c.to);
      PutFile(u"C:\\_kelp\\p1.kst", file);
    }
    Put(TEXT("PresetList1"), u"C:\\_kelp\\p1.kst");
    ListFreePresetSnapshots(ctx_);
    g_shown.clear();
    OptSetRaw(ctx_, opt::kdmDuplexType, 1);
    ListLoadPresetSlot(ctx_, 1);
    EXPECT_EQ(Raw(opt::kdmDuplexType), 2u);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], kListMessagePresetRefused);
    EXPECT_EQ(Value(TEXT("PresetList1")), c.kept ? "C:\\_kelp\\p1.kst" : "");
    EXPECT_EQ(ListIsPresetMadeElsewhere(ctx_, 1), c.kept ? TRUE : FALSE);
    if (!c.kept) continue;
    EXPECT_EQ(ListIsPresetWritable(ctx_, 1), 0) << "a save would put other settings in its place";
    ListRefreshPresetsFromDefaults(ctx_);
    EXPECT_TRUE(FileText(u"C:\\_kelp\\p1.kst") == file) << "the rebuild left the file as it was";
    EXPECT_EQ(Value(TEXT("PresetList1")), "C:\\_kelp\\p1.kst");
    EXPECT_EQ(Value(TEXT("PresetList1Name")), "Second");
  }
  EXPECT_EQ(ListIsPresetMadeElsewhere(ctx_, 0), FALSE);
  EXPECT_EQ(Text(opt::wdmPresetName), "Second");
  // A file that cannot be read this time (another program holds it without
  // sharing) keeps its place: once it can be read, the preset is there again.
  PutFile(u"C:\\_kelp\\p1.kst", saved);
  HANDLE held = CreateFileW(TEXT("C:\\_kelp\\p1.kst"), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ListFreePresetSnapshots(ctx_);
  g_shown.clear();
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  ListLoadPresetSlot(ctx_, 1);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 2u) << "preset 0 in its place, this time";
  EXPECT_EQ(g_shown, std::vector<UINT>{kListMessagePresetRefused});
  EXPECT_EQ(Value(TEXT("PresetList1")), "C:\\_kelp\\p1.kst");
  EXPECT_EQ(ListIsPresetMadeElsewhere(ctx_, 1), FALSE);
  CloseHandle(held);
  ListFreePresetSnapshots(ctx_);
  ListLoadPresetSlot(ctx_, 1);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 3u);
  // An entry without a path applies preset 0.
  Put(TEXT("PresetList1"), u"");
  g_shown.clear();
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  ListFreePresetSnapshots(ctx_);
  ListLoadPresetSlot(ctx_, 1);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 2u);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(ListsTest, ReadOnlyPresetsAndTheRebuildThatKeepsTheMark) {
  OptSetRaw(ctx_, opt::kdmDuplexType, 2);
  Put(kListPresetCount, u"2");
  SavePreset(0, u"C:\\_kelp\\p0.kst", u"Locked", u"");
  SavePreset(1, u"C:\\_kelp\\p1.kst", u"Open", u"");
  SysIniWriteString(TEXT("Office A"), kListReadonlyKey, TEXT("1"), TEXT("C:\\_kelp\\p0.kst"));
  EXPECT_EQ(ListIsPresetWritable(ctx_, 0), 0);
  EXPECT_EQ(ListIsPresetWritable(ctx_, 1), 1);
  EXPECT_EQ(ListIsPresetWritable(ctx_, 16), 0);
  EXPECT_EQ(ListIsPresetWritable(ctx_, -1), 0);

  // No package defaults here: each file is loaded and saved again as it is,
  // and the settings are as before afterwards.
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  ListRefreshPresetsFromDefaults(ctx_);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 1u);
  EXPECT_EQ(ListIsPresetWritable(ctx_, 0), 0);
  EXPECT_NE(FileText(u"C:\\_kelp\\p0.kst").find("kdmDuplexType=2"), std::string::npos);
  EXPECT_EQ(Value(TEXT("PresetList0Name")), "Locked");
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(ListsTest, APackageDefaultIsAppliedFromTheLanguageSection) {
  Put(kListPresetCount, u"1");
  Put(TEXT("PresetList0"), u"C:\\_kelp\\fine.kst");
  Put(TEXT("PresetList0Name"), u"Fine");
  // Made from a save under the language section, then placed in the data folder.
  OptSetRaw(ctx_, opt::kdmDuplexType, 2);
  ASSERT_EQ(SetFileSave(TEXT("C:\\tmp.kst"), kSfPreset | kSfLanguageSection, ctx_), 1);
  WCHAR folder[kPathBuffer];
  ASSERT_GT(SysGetDataFolder(folder, kPathBuffer, ctx_), 0u);
  const std::u16string target = std::u16string(reinterpret_cast<const char16_t*>(folder)) + u"\\fine.ksd";
  PutFile(target, FileText(u"C:\\tmp.kst"));
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  ListLoadPresetDefault(ctx_, 0);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 2u);
  EXPECT_EQ(Text(opt::wdmPresetName), "Fine");
  EXPECT_EQ(Narrow(CtxGetPrinterName(ctx_)), "Office A") << "the printer name is back";
  EXPECT_NE(ctx_->work->presetSnapshots[0], nullptr);
  // A slot outside the list, or an entry whose file part is no plain name,
  // finds no default.
  ListFreePresetSnapshots(ctx_);
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  Put(TEXT("PresetList0"), u"C:\\x\\../fine.kst");
  ListLoadPresetDefault(ctx_, 0);
  ListLoadPresetDefault(ctx_, 16);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 1u);
}

TEST_F(ListsTest, APresetsStampMustBeOneOfTheStoredStamps) {
  // Three stored stamps, each with its own text.
  ListSetStampCount(ctx_, 0);
  for (int n = 0; n < 3; ++n) {
    const std::u16string text = u"stamp " + std::u16string(1, static_cast<char16_t>(u'0' + n));
    OptSetRaw(ctx_, opt::kdmWmKind, 1);
    SetText(opt::wdmWmChar, text.c_str());
    ListSaveStamp(ctx_, n);
  }
  Put(kListPresetCount, u"1");
  struct Case {
    UINT64 on, id, kind;
    UINT64 wantOn, wantId;
    const char* text;  // the stamp text after the apply: a loaded stamp's, else the preset's own
  } cases[] = {
      {1, 5, 1, 0, 0, "own"}, {1, 2, 2, 1, 2, "stamp 2"}, {1, 2, 0, 1, 2, "own"}, {0, 1, 1, 0, 0, "own"}};
  for (const Case& c : cases) {
    OptSetRaw(ctx_, opt::kdmFuncSelectWaterMark, c.on);
    OptSetRaw(ctx_, opt::kdmWmID, c.id);
    OptSetRaw(ctx_, opt::kdmWmKind, c.kind);
    SetText(opt::wdmWmChar, u"own");
    SavePreset(0, u"C:\\_kelp\\p0.kst", u"Stamped", u"");
    ListLoadPresetSlot(ctx_, 0);
    EXPECT_EQ(Raw(opt::kdmFuncSelectWaterMark), c.wantOn) << c.id;
    EXPECT_EQ(Raw(opt::kdmWmID), c.wantId) << c.id;
    EXPECT_EQ(Text(opt::wdmWmChar), c.text) << c.id;
  }
}

TEST_F(ListsTest, SlotsOutsideTheListAndLongTextsAreHandled) {
  SetText(opt::wdmPresetName, u"Kept");
  SetText(opt::wdmPresetComment, u"Kept");
  ListLoadPresetSlot(ctx_, 16);
  EXPECT_EQ(Text(opt::wdmPresetName), "");
  EXPECT_EQ(Text(opt::wdmPresetComment), "");
  // Names and comments longer than their items are cut to fit.
  Put(kListPresetCount, u"1");
  SavePreset(0, u"C:\\_kelp\\p0.kst", u"", u"");
  std::u16string longText(1200, u'n');
  Put(TEXT("PresetList0Name"), longText.c_str());
  Put(TEXT("PresetList0Comment"), longText.c_str());
  ListFreePresetSnapshots(ctx_);
  ListLoadPresetSlot(ctx_, 0);
  EXPECT_EQ(Text(opt::wdmPresetName), std::string(36, 'n'));
  EXPECT_EQ(Text(opt::wdmPresetComment), std::string(512, 'n'));
  // Damaged counts read as empty lists.
  Put(kListPresetCount, u"-4");
  Put(kListQualityCount, u"junk");
  EXPECT_EQ(ListGetPresetCount(ctx_), 0);
  EXPECT_EQ(ListGetQualityCount(ctx_), 0);
}

TEST_F(ListsTest, APresetEditedByTheUserGetsAFileOfItsOwn) {
  struct Case {
    const char16_t* path;
    bool fresh;
  } cases[] = {{u"", true},
               {u"C:\\_kelp\\shared.ksr", true},
               {u"C:\\_kelp\\shared.KSR", true},
               {u"C:\\_kelp\\mine.kst", false},
               {u"C:\\_kelp\\ender.kstr", false},
               {u"C:\\data\\mine.kst", true}};  // outside the data folders: no file of the lists
  for (const Case& c : cases) {
    Put(TEXT("PresetList0"), c.path);
    EXPECT_TRUE(ListEnsurePresetFileName(ctx_, 0));
    const std::string now = Value(TEXT("PresetList0"));
    if (c.fresh)
      EXPECT_EQ(now.substr(now.size() - 13), "\\user0000.kst") << Narrow(W(c.path));
    else
      EXPECT_EQ(now, Narrow(W(c.path)));
  }
}

TEST_F(ListsTest, QualityEntriesAreAppendedSavedAndLoaded) {
  ListAppendQuality(ctx_, TEXT("C:\\_kelp\\q0.kst"), TEXT("Photo"));
  ListAppendQuality(ctx_, TEXT("C:\\_kelp\\q1.kst"), nullptr);
  EXPECT_EQ(ListGetQualityCount(ctx_), 2);
  EXPECT_EQ(Value(TEXT("QualityList1")), "C:\\_kelp\\q1.kst");
  EXPECT_EQ(Value(TEXT("QualityList1Name")), "NoName");

  OptSetRaw(ctx_, opt::kdmBrightness, 7);
  OptSetRaw(ctx_, opt::kdmDuplexType, 2);
  SetText(opt::wdmUserSetName, u"Vivid");
  ListSaveQualitySlot(ctx_, 0);
  EXPECT_EQ(Value(TEXT("QualityList0Name")), "Vivid");
  const std::string file = FileText(u"C:\\_kelp\\q0.kst");
  EXPECT_NE(file.find("kdmBrightness=7"), std::string::npos);
  EXPECT_EQ(file.find("kdmDuplexType="), std::string::npos) << "quality items only";

  OptSetRaw(ctx_, opt::kdmBrightness, 0);
  OptSetRaw(ctx_, opt::kdmDuplexType, 1);
  SetText(opt::wdmUserSetName, u"");
  ListLoadQualitySlot(ctx_, 0);
  EXPECT_EQ(Raw(opt::kdmBrightness), 7u);
  EXPECT_EQ(Raw(opt::kdmDuplexType), 1u);
  EXPECT_EQ(Text(opt::wdmUserSetName), "Vivid");

  // The file-only save keeps the entry's name.
  SetText(opt::wdmUserSetName, u"Other");
  OptSetRaw(ctx_, opt::kdmBrightness, 4);
  ListSaveQualityFile(ctx_, 0);
  EXPECT_EQ(Value(TEXT("QualityList0Name")), "Vivid");
  EXPECT_NE(FileText(u"C:\\_kelp\\q0.kst").find("kdmBrightness=4"), std::string::npos);

  ListClearQuality(ctx_);
  EXPECT_EQ(ListGetQualityCount(ctx_), 0);
  ListAppendQuality(ctx_, TEXT("C:\\_kelp\\q9.kst"), TEXT(""));
  EXPECT_EQ(Value(TEXT("QualityList0")), "C:\\_kelp\\q9.kst");
  EXPECT_EQ(ListGetQualityCount(ctx_), 1);
}

TEST_F(ListsTest, QualityDefaultsComeFromTheDataFolder) {
  WCHAR folder[kPathBuffer];
  ASSERT_GT(SysGetDataFolder(folder, kPathBuffer, ctx_), 0u);
  const std::u16string dir(reinterpret_cast<const char16_t*>(folder));
  ListAppendQuality(ctx_, TEXT("C:\\_kelp\\q0.kst"), TEXT("Photo"));
  OptSetRaw(ctx_, opt::kdmBrightness, 5);
  ASSERT_EQ(SetFileSave(TEXT("C:\\tmp.ksq"), kSfQuality | kSfLanguageSection, ctx_), 1);
  const std::string lang = Narrow(ListGetLanguageSection(ctx_));
  ASSERT_FALSE(lang.empty());
  PutFile(dir + u"\\q0.ksq", FileText(u"C:\\tmp.ksq"));
  const std::u16string def = dir + u"\\q0.ksq";
  SysIniWriteString(ListGetLanguageSection(ctx_), kListQualityNameKey, TEXT("Photo default"), W(def));

  ListReadQualityFileName(ctx_, 0);
  EXPECT_EQ(Text(opt::wdmUserSetName), "Photo default");
  OptSetRaw(ctx_, opt::kdmBrightness, 0);
  ListLoadQualityCopySlot(ctx_, 0);
  EXPECT_EQ(Raw(opt::kdmBrightness), 5u);
  EXPECT_EQ(Text(opt::wdmUserSetName), "Photo");

  // The rebuild writes the default into the entry's own file and leaves the
  // settings as they were; entries without a file are passed over.
  Put(kListQualityCount, u"40");
  OptSetRaw(ctx_, opt::kdmBrightness, 1);
  ListRefreshQualityFromDefaults(ctx_);
  EXPECT_EQ(Raw(opt::kdmBrightness), 1u);
  EXPECT_NE(FileText(u"C:\\_kelp\\q0.kst").find("kdmBrightness=5"), std::string::npos);
  EXPECT_EQ(Value(TEXT("QualityList1Name")), "");
}

// A quality entry whose file was made for another language: this context
// reads nothing of it, and the rebuild leaves it as it was unless a package
// default rebuilds it (then it is this language's default).
TEST_F(ListsTest, AQualityEntryMadeForAnotherLanguageStaysAsItWas) {
  WCHAR folder[kPathBuffer];
  ASSERT_GT(SysGetDataFolder(folder, kPathBuffer, ctx_), 0u);
  const std::u16string dir(reinterpret_cast<const char16_t*>(folder));
  OptSetRaw(ctx_, opt::kdmBrightness, 5);
  ASSERT_EQ(SetFileSave(TEXT("C:\\tmp.ksq"), kSfQuality | kSfLanguageSection, ctx_), 1);
  PutFile(dir + u"\\q1.ksq", FileText(u"C:\\tmp.ksq"));
  const std::string language = "KstLanguage=" + std::to_string(Raw(opt::kdmLanguageID)) + "\r\n";
  const std::string other = Raw(opt::kdmLanguageID) == 0 ? "KstLanguage=1\r\n" : "KstLanguage=0\r\n";
  std::string made[2];
  for (int n = 0; n < 2; ++n) {
    const std::u16string file =
        u"C:\\_kelp\\q" + std::u16string(1, static_cast<char16_t>(u'0' + n)) + u".kst";
    ListAppendQuality(ctx_, W(file), TEXT("Vivid"));
    OptSetRaw(ctx_, opt::kdmBrightness, 7);
    SetText(opt::wdmUserSetName, u"Vivid");
    ListSaveQualitySlot(ctx_, n);
    made[n] = FileText(file);
    const size_t at = made[n].find(language);
    ASSERT_NE(at, std::string::npos) << made[n];
    made[n].replace(at, language.size(), other);
    PutFile(file, made[n]);
    EXPECT_EQ(ListIsQualityMadeElsewhere(ctx_, n), TRUE);
  }
  OptSetRaw(ctx_, opt::kdmBrightness, 1);
  ListLoadQualitySlot(ctx_, 0);
  EXPECT_EQ(Raw(opt::kdmBrightness), 1u);
  EXPECT_EQ(Value(TEXT("QualityList0")), "C:\\_kelp\\q0.kst");

  ListRefreshQualityFromDefaults(ctx_);
  EXPECT_EQ(Raw(opt::kdmBrightness), 1u);
  EXPECT_TRUE(FileText(u"C:\\_kelp\\q0.kst") == made[0]) << "no default: left as it was";
  EXPECT_EQ(ListIsQualityMadeElsewhere(ctx_, 0), TRUE);
  EXPECT_NE(FileText(u"C:\\_kelp\\q1.kst").find("kdmBrightness=5"), std::string::npos) << "rebuilt";
  EXPECT_EQ(ListIsQualityMadeElsewhere(ctx_, 1), FALSE);
  EXPECT_EQ(Value(TEXT("QualityList0Name")), "Vivid");
}

TEST_F(ListsTest, SettingsFilesCarryTheSelectedQualityEntry) {
  ListAppendQuality(ctx_, TEXT("C:\\_kelp\\q0.kst"), TEXT("Macro"));
  OptSetRaw(ctx_, opt::kdmBrightness, 6);
  ListSaveQualitySlot(ctx_, 0);
  OptSetRaw(ctx_, opt::kdmUseUserMacro, 1);
  OptSetRaw(ctx_, opt::kdmUserPrintMacro, 32);
  ASSERT_EQ(ValGetUserMacroIndex(ctx_), 0);

  // A plain save carries the entry's items, the settings stay as they are.
  OptSetRaw(ctx_, opt::kdmBrightness, 2);
  ASSERT_EQ(SetFileSave(TEXT("C:\\plain.kst"), 0, ctx_), 1);
  EXPECT_EQ(Raw(opt::kdmBrightness), 2u);

  EXPECT_NE(FileText(u"C:\\plain.kst").find("kdmBrightness=6"), std::string::npos);
  // The entry's own file (saved before the selection) does not change it.
  EXPECT_NE(FileText(u"C:\\plain.kst").find("kdmUserPrintMacro=32"), std::string::npos);

  // A plain load makes the loaded items the entry's.
  PutFile(u"C:\\plain.kst", [&] {
    std::string t = FileText(u"C:\\plain.kst");
    t.replace(t.find("kdmBrightness=6"), 15, "kdmBrightness=3");
    return t;
  }());
  ASSERT_EQ(SetFileLoad(TEXT("C:\\plain.kst"), 0, ctx_), 1);
  // (The merge after the load may then drop the selection on this model.)
  EXPECT_NE(FileText(u"C:\\_kelp\\q0.kst").find("kdmBrightness=3"), std::string::npos);
}

// Every file under the sandbox's drive C (the layer's own records aside).
std::set<std::string> FilesOnC(const std::string& root) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root + "/C"))
    if (!e.is_directory()) files.insert(e.path().string());
  return files;
}

// The paths of the list entries come from the model INI, which every user may
// write: an entry names a file directly in a data folder or nothing. Saving
// and loading such an entry never creates, reads or writes a file elsewhere,
// and loading a missing file creates none.
TEST_F(ListsTest, EntryPathsNameFilesOfTheDataFoldersOnly) {
  Put(kListPresetCount, u"2");
  Put(kListQualityCount, u"2");
  PutFile(u"C:\\elsewhere\\keep.txt", "k");
  auto run = [&](const char16_t* path) {
    for (const WCHAR* key : {TEXT("PresetList0"), TEXT("QualityList0")}) Put(key, path);
    ListSavePresetSlot(ctx_, 0);
    ListSavePresetFile(ctx_, 0);
    ListSaveQualitySlot(ctx_, 0);
    ListSaveQualityFile(ctx_, 0);
    ListFreePresetSnapshots(ctx_);
    ListLoadPresetSlot(ctx_, 0);
    ListLoadQualitySlot(ctx_, 0);
    ListRefreshPresetsFromDefaults(ctx_);
    ListRefreshQualityFromDefaults(ctx_);
  };
  for (const char16_t* path :
       {u"C:\\elsewhere\\evil.kst", u"C:\\_kelp\\..\\evil.kst", u"C:\\_kelp\\sub\\evil.kst",
        u"\\\\server\\share\\evil.kst", u"C:evil.kst", u"..\\evil.kst", u"C:\\elsewhere\\keep.txt"}) {
    SCOPED_TRACE(Narrow(W(path)));
    const auto before = FilesOnC(root_);
    run(path);
    EXPECT_EQ(FilesOnC(root_), before) << "no file made anywhere";
    EXPECT_EQ(FileText(u"C:\\elsewhere\\keep.txt"), "k");
  }
  // Files of the data folder: as stored, or a bare name taken there.
  for (const char16_t* path : {u"C:\\_kelp\\ok.kst", u"bare.kst"}) {
    run(path);
    const std::u16string made =
        path[0] == u'C' ? std::u16string(path) : u"C:\\_kelp\\" + std::u16string(path);
    EXPECT_NE(FileText(made).find("[Office A]"), std::string::npos) << Narrow(W(made));
  }
  // A missing file of the data folder is read as empty and not created.
  Put(TEXT("PresetList1"), u"C:\\_kelp\\missing.kst");
  ListLoadPresetSlot(ctx_, 1);
  EXPECT_FALSE(Exists(u"C:\\_kelp\\missing.kst"));
}

// The counts come from the model INI too: each list keeps to its own limit,
// whatever number stands there, and a full quality list takes no entry.
TEST_F(ListsTest, CountsStayWithinTheListsOwnLimits) {
  struct Case {
    const char16_t* stored;
    int presets, qualities;
  } const cases[] = {
      {u"2147483647", kListPresetSlots, kListQualitySlots},
      {u"4294967295", 0, 0},
      {u"17", kListPresetSlots, kListQualitySlots},
      {u"8", 8, kListQualitySlots},
      {u"3", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(W(c.stored)));
    Put(kListPresetCount, c.stored);
    Put(kListQualityCount, c.stored);
    EXPECT_EQ(ListGetPresetCount(ctx_), c.presets);
    EXPECT_EQ(ListGetQualityCount(ctx_), c.qualities);
    const bool room = c.qualities < kListQualitySlots;
    EXPECT_EQ(ListAppendQuality(ctx_, TEXT("C:\\_kelp\\q.kst"), TEXT("More")), room ? TRUE : FALSE);
    EXPECT_EQ(ListGetQualityCount(ctx_), room ? c.qualities + 1 : kListQualitySlots);
    // The rebuilds walk the lists as far as their limits.
    ListRefreshPresetsFromDefaults(ctx_);
    ListRefreshQualityFromDefaults(ctx_);
  }
  // The stamps: 0-255, past which a save does not grow the list.
  ListSetStampCount(ctx_, 2147483647);
  EXPECT_EQ(ListGetStampCount(ctx_), kListScratchStamp);
  ListSetStampCount(ctx_, 2);
  ListSaveStamp(ctx_, 2147483647);
  EXPECT_EQ(ListGetStampCount(ctx_), 2);
}

// A device mode's print quality under a user print macro: the macro's
// quality entry names its own resolution, which becomes the print quality,
// while the settings are as they were afterwards.
TEST_F(ListsTest, AUserPrintMacroGivesThePrintQualityOfItsEntry) {
  ASSERT_EQ(ListAppendQuality(ctx_, TEXT("C:\\_kelp\\fine.kst"), TEXT("Fine")), TRUE);
  OptSetRaw(ctx_, opt::kdmDstResolutionW, 1200);
  ListSaveQualitySlot(ctx_, 0);
  OptSetRaw(ctx_, opt::kdmDstResolutionW, 600);
  OptSetRaw(ctx_, opt::kdmUseUserMacro, 1);
  OptSetRaw(ctx_, opt::kdmUserPrintMacro, 32);
  std::vector<BYTE> in(dm::kDevmodeSize, 0), out(dm::kDevmodeSize, 0);
  const SHORT asked = 600;
  std::memcpy(in.data() + dm::kOffPrintQuality, &asked, 2);
  struct Case {
    DWORD mergeFlags;
    SHORT quality;
  } const cases[] = {{0x2000000 | 0x4, 1200}, {0x4, 600}, {0x2000000, 600}};
  for (const Case& c : cases) {
    ctx_->work->mergeFlags = c.mergeFlags;
    DmApplyPrintQuality(out.data(), in.data(), ctx_);
    SHORT quality = 0;
    std::memcpy(&quality, out.data() + dm::kOffPrintQuality, 2);
    EXPECT_EQ(quality, c.quality) << c.mergeFlags;
    EXPECT_EQ(Raw(opt::kdmDstResolutionW), 600u) << "the settings are as before";
  }
}

}  // namespace
