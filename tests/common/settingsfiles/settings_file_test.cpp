// Settings files saved from and loaded into real contexts of sample printers:
// the round trip item by item, the header checks, the lock check, the item
// filters of the list modes, the side files and the default section.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/install/install_locale.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/settingsfiles/default_section.h"
#include "common/settingsfiles/item_filters.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/storage/lock_data.h"
#include "common/sys/locks.h"
#include "common/tables/option_ids.h"
#include "common/text/ui_language.h"
#include "tests/support/rule_context.h"
#include "tests/support/sample_printers.h"

namespace {

std::string Narrow(const WCHAR* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

struct Shown {
  UINT id;
  std::string path;
};
std::vector<Shown> g_shown;
void RecordMessage(DriverContext*, UINT id, const WCHAR* path) { g_shown.push_back({id, Narrow(path)}); }

// The lines of one section of a file text, header line excluded.
std::vector<std::string> SectionLines(const std::string& text, const std::string& section) {
  std::vector<std::string> lines;
  bool in = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[')
      in = line == "[" + section + "]";
    else if (in && !line.empty())
      lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

std::string KeyOf(const std::string& line) { return line.substr(0, line.find('=')); }

class SettingsFileTest : public kelptest::SamplePrintersTest {
 protected:
  void SetUp() override {
    SamplePrintersTest::SetUp();
    g_shown.clear();
    SetFileSeamsInUse() = SetFileDefaultSeams();
    SetFileSeamsInUse().showMessage = RecordMessage;
  }
  void TearDown() override {
    SamplePrintersTest::TearDown();
    SetFileSeamsInUse() = SetFileDefaultSeams();
  }

  std::string Block(DriverContext* c) {
    return std::string(reinterpret_cast<const char*>(c->settings), kSettingsBlockSize);
  }

  // The field of a key as bytes (a bit key as its bit).
  static std::string Field(DriverContext* c, WORD id) {
    OptionKey* key = OptFindKey(c, id);
    if (!key) return {};
    if (TblIsBitType(TblValueType(key->typeCode))) return OptLoadRaw(c, key) ? "1" : "0";
    const BYTE* p = OptGetValuePtr(c, key);
    return p ? std::string(reinterpret_cast<const char*>(p), TblTypeSize(key->typeCode)) : std::string();
  }

  // Gives every key that a plain save writes and a plain load reads a value
  // other than its default: texts "T<id>", numbers a small step away (signed
  // types negative), bits flipped. Returns the ids.
  static std::vector<WORD> ChangeTransferred(DriverContext* c) {
    std::vector<WORD> ids;
    OptionKeyTable& table = *c->keys;
    for (WORD pos = 0; pos < 1249 && pos < table.count; ++pos) {
      if (pos >= 696 && pos <= 913) continue;
      OptionKey* key = &table.keys[pos];
      const WORD id = static_cast<WORD>(key->id);
      if (!key->info || !key->info->name || (id >= 1022 && id <= 1032)) continue;
      if (id == opt::kdmLanguageID) continue;  // the header's language: a file of another one is refused
      if (TblIsStoredEmptied(id)) continue;    // a settings file holds it emptied
      if (!SetFileItemFiltersKeep(kSfWrite, id, key->state, c) ||
          !SetFileItemFiltersKeep(kSfRead, id, key->state, c))
        continue;
      const UINT vt = TblValueType(key->typeCode);
      if (TblIsAnsiType(vt) || TblIsWideType(vt)) {
        std::u16string text = u"T" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
        OptSetString(c, key, reinterpret_cast<const WCHAR*>(text.c_str()));
      } else if (TblIsBitType(vt)) {
        OptStoreRaw(c, key, OptLoadRaw(c, key) ? 0 : 1);
      } else if (vt == kVtS8 || vt == kVtS16) {
        OptStoreRaw(c, key, static_cast<UINT32>(-static_cast<INT32>(1 + id % 3)));
      } else {
        OptStoreRaw(c, key, OptLoadRaw(c, key) + 1 + id % 3);
      }
      ids.push_back(id);
    }
    return ids;
  }
};

TEST_F(SettingsFileTest, ItemsSavedFromOneContextLoadIntoAnotherItemByItem) {
  DriverContext* a = Build(Install(u"Office A"));
  DriverContext* b = Build(Install(u"Office B"));
  ASSERT_TRUE(a && b);
  const std::vector<WORD> ids = ChangeTransferred(a);
  ASSERT_GT(ids.size(), 300u);
  ASSERT_EQ(SetFileTransferItems(TEXT("C:\\a.kst"), kSfWrite, a), 1);
  // Written under the printer's section (the engine's own choice), header first.
  const std::string text = FileText(u"C:\\a.kst");
  ASSERT_EQ(text.rfind("[Office A]\r\nKstVersion=322\r\nKstMachine=149\r\nKstLanguage=", 0), 0u)
      << text.substr(0, 80);

  // The engine reads the printer's section: give B that name for the call.
  std::u16string own(reinterpret_cast<const char16_t*>(b->work->printerName));
  std::memcpy(b->work->printerName, u"Office A", sizeof(u"Office A"));
  b->work->dirty = 0;
  EXPECT_EQ(SetFileTransferItems(TEXT("C:\\a.kst"), kSfRead, b), 1);
  EXPECT_EQ(CtxGetLastError(b), kSfOk);
  std::memcpy(b->work->printerName, own.c_str(), (own.size() + 1) * 2);
  EXPECT_EQ(b->work->dirty, 1);
  for (WORD id : ids) {
    if (id == opt::kdmPresetNo) continue;  // a plain read leaves it at 255
    EXPECT_EQ(Field(b, id), Field(a, id)) << "option " << id << " " << Narrow(OptGetKeyName(a, id));
    EXPECT_EQ(OptFindKey(b, id)->state & kStateChangeMask, kStateChanged) << id;
  }
  EXPECT_EQ(static_cast<BYTE>(OptGetRaw(b, opt::kdmPresetNo)), 255);
}

TEST_F(SettingsFileTest, APlainSaveAndLoadGoThroughTheDriversSection) {
  DriverContext* a = Build(Install(u"Office A"));
  DriverContext* b = Build(Install(u"Office B"));
  ASSERT_TRUE(a && b);
  OptSetRaw(a, opt::dmCopies, 7);
  OptSetString(a, OptFindKey(a, opt::kdmJOBPassword), TEXT("1234"));
  // A dump file from before: its other keys stay, a printer item written again
  // takes the new value in its place.
  WCHAR dump[MAX_PATH + 1];
  ASSERT_TRUE(SetFileDumpPath(a, dump, MAX_PATH + 1));
  const std::u16string dumpPath(reinterpret_cast<const char16_t*>(dump));
  std::string item;
  for (WORD id = 10010; id <= 10434 && item.empty(); ++id)
    if (OptGetKeyName(a, id)) item = Narrow(OptGetKeyName(a, id));
  ASSERT_FALSE(item.empty());
  PutFile(dumpPath, "[KELPPrnSection]\r\nForeign=1\r\n" + item + "=stale\r\n");
  const std::string before = Block(a);
  ASSERT_EQ(SetFileSave(TEXT("C:\\a.kst"), 0, a), 1);
  EXPECT_EQ(Block(a), before) << "a save leaves the settings as they were";
  const std::string text = FileText(u"C:\\a.kst");
  EXPECT_EQ(text.rfind("[KELP 4520]\r\nKstVersion=322\r\nKstMachine=149\r\n", 0), 0u);
  // No password, print-file name or disk-space item ever reaches a file.
  const std::vector<std::string> lines = SectionLines(text, "KELP 4520");
  for (WORD id : {207, 208, 608, 609, 610, 681, 682, 683, 1113, 1114, 1115, 1116}) {
    const WCHAR* name = OptGetKeyName(a, id);
    if (!name) continue;
    for (const std::string& line : lines) EXPECT_NE(KeyOf(line), Narrow(name)) << id;
  }
  // The device-mode header fields are written.
  bool deviceName = false;
  for (const std::string& line : lines) deviceName = deviceName || KeyOf(line) == "dmDeviceName";
  EXPECT_TRUE(deviceName);
  // The extended range's keys are in the section once each, and a save of
  // what the file holds replaces nothing.
  for (WORD id : {10354, 10386, 10418, 10434}) {
    const WCHAR* name = OptGetKeyName(a, id);
    if (!name) continue;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return KeyOf(l) == Narrow(name); }),
              1)
        << id;
  }
  struct stat saved {};
  ASSERT_EQ(::stat(Host(u"C:\\a.kst").c_str(), &saved), 0);
  ASSERT_EQ(SetFileSave(TEXT("C:\\a.kst"), 0, a), 1);
  struct stat again {};
  ASSERT_EQ(::stat(Host(u"C:\\a.kst").c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, saved.st_ino) << "the file was replaced";
  EXPECT_EQ(FileText(u"C:\\a.kst"), text);

  EXPECT_EQ(SetFileLoad(TEXT("C:\\a.kst"), 0, b), 1);
  EXPECT_EQ(CtxGetLastError(b), kSfOk);
  EXPECT_EQ(OptGetRaw(b, opt::dmCopies), 7u);
  EXPECT_EQ(static_cast<BYTE>(OptGetRaw(b, opt::kdmPresetNo)), 255);
  EXPECT_EQ(Narrow(reinterpret_cast<const WCHAR*>(b->work->printerName)), "Office B")
      << "the name is put back";
  EXPECT_TRUE(g_shown.empty());

  // The dump file in the data folder: the printer items, font-table keys as
  // 0, no log codes.
  const std::vector<std::string> dumped = SectionLines(FileText(dumpPath), "KELPPrnSection");
  ASSERT_FALSE(dumped.empty());
  EXPECT_EQ(dumped[0], "Foreign=1");
  EXPECT_EQ(KeyOf(dumped[1]), item);
  EXPECT_NE(dumped[1], item + "=stale");
  EXPECT_EQ(
      std::count_if(dumped.begin(), dumped.end(), [&](const std::string& l) { return KeyOf(l) == item; }), 1);
  for (const std::string& line : dumped) {
    const std::string key = KeyOf(line);
    for (WORD id = 10004; id <= 10009; ++id)
      if (OptGetKeyName(a, id) && key == Narrow(OptGetKeyName(a, id))) {
        EXPECT_EQ(line, key + "=0");
      }
    for (WORD id = 10001; id <= 10003; ++id)
      if (OptGetKeyName(a, id)) {
        EXPECT_NE(key, Narrow(OptGetKeyName(a, id)));
      }
  }
}

TEST_F(SettingsFileTest, AFileOfThePrintersSectionLoadsWhenItHasNoDriverSection) {
  DriverContext* a = Build(Install(u"Office A"));
  ASSERT_TRUE(a);
  OptSetRaw(a, opt::dmCopies, 9);
  ASSERT_EQ(SetFileTransferItems(TEXT("C:\\p.kst"), kSfWrite, a), 1);
  OptSetRaw(a, opt::dmCopies, 1);
  EXPECT_EQ(SetFileLoad(TEXT("C:\\p.kst"), 0, a), 1);
  EXPECT_EQ(CtxGetLastError(a), kSfOk);
  EXPECT_EQ(OptGetRaw(a, opt::dmCopies), 9u);
}

TEST_F(SettingsFileTest, DamagedOrForeignFilesChangeNothing) {
  DriverContext* a = Build(Install(u"Office A"));
  DriverContext* b = Build(Install(u"Office B"));
  ASSERT_TRUE(a && b);
  OptSetRaw(a, opt::dmCopies, 5);
  ASSERT_EQ(SetFileSave(TEXT("C:\\good.kst"), 0, a), 1);
  const std::string good = FileText(u"C:\\good.kst");
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string text;
    bool quiet;
  };
  const std::vector<Case> cases = {
      {"other machine", with("KstMachine=149", "KstMachine=150"), false},
      {"other language", with("KstLanguage=", "KstLanguage=9"), false},
      {"older major", with("KstVersion=322", "KstVersion=222"), false},
      {"newer major", with("KstVersion=322", "KstVersion=422"), false},
      {"version past 16 bits", with("KstVersion=322", "KstVersion=65858"), false},
      {"version past 32 bits", with("KstVersion=322", "KstVersion=4294967618"), false},
      {"negative version", with("KstVersion=322", "KstVersion=-322"), false},
      {"no version", with("KstVersion=322\r\n", ""), false},
      {"blank around '='", with("KstMachine=149", "KstMachine = 149"), false},
      {"other section", with("[KELP 4520]", "[KELP 9999]"), true},
      {"empty file", "", true},
      {"binary", std::string("\x00\xff[\n=\r\r\n[[]]\x01", 14), true},
  };
  for (const Case& c : cases) {
    PutFile(u"C:\\bad.kst", c.text);
    g_shown.clear();
    const std::string before = Block(b);
    const DWORD mode = c.quiet ? static_cast<DWORD>(kSfQuiet) : 0u;
    EXPECT_NE(SetFileLoad(TEXT("C:\\bad.kst"), mode, b), 0) << c.what;
    EXPECT_EQ(CtxGetLastError(b), kSfHeaderMismatch) << c.what;
    EXPECT_TRUE(Block(b) == before) << c.what << ": the settings changed";
    if (c.quiet) {
      EXPECT_TRUE(g_shown.empty()) << c.what;
    } else {
      ASSERT_EQ(g_shown.size(), 1u) << c.what;
      EXPECT_EQ(g_shown[0].id, 10023u);
      EXPECT_EQ(g_shown[0].path, "C:\\bad.kst");
    }
  }
  // An older minor of the same major loads; a missing file reads as an
  // empty one, fails the header and is not created; paths without a drive
  // are not touched.
  PutFile(u"C:\\old.kst", with("KstVersion=322", "KstVersion=321"));
  EXPECT_EQ(SetFileLoad(TEXT("C:\\old.kst"), 0, b), 1);
  EXPECT_EQ(CtxGetLastError(b), kSfOk);
  EXPECT_EQ(OptGetRaw(b, opt::dmCopies), 5u);
  EXPECT_NE(SetFileLoad(TEXT("C:\\none.kst"), kSfQuiet, b), 0);
  EXPECT_EQ(CtxGetLastError(b), kSfHeaderMismatch);
  EXPECT_EQ(GetFileAttributesW(TEXT("C:\\none.kst")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(SetFileLoad(TEXT("\\\\srv\\share\\a.kst"), 0, b), 0);
  EXPECT_EQ(SetFileLoad(TEXT("a.kst"), 0, b), 0);
  EXPECT_EQ(SetFileSave(TEXT("a.kst"), 0, b), 0);
}

// The rebuild from a default that exists is checked with the conversion
// (DefaultFileConversionTest.ForeignQualityFileIsRebuiltFromItsDefault).
TEST_F(SettingsFileTest, AForeignQualityFileIsRebuiltFromTheDataFoldersDefault) {
  DriverContext* a = Build(Install(u"Office A"));
  ASSERT_TRUE(a);
  PutFile(u"C:\\q\\fine.ksq", "[Office A]\r\nKstVersion=322\r\nKstMachine=150\r\n");
  const std::string before = Block(a);
  EXPECT_EQ(SetFileLoad(TEXT("C:\\q\\fine.ksq"), kSfQuality, a), 1);
  EXPECT_EQ(CtxGetLastError(a), kSfHeaderMismatch);
  EXPECT_TRUE(g_shown.empty()) << "no message for a quality file";
  EXPECT_TRUE(Block(a) == before);
  // Without a default of that name in the data folder the file stays as it was.
  EXPECT_EQ(FileText(u"C:\\q\\fine.ksq"), "[Office A]\r\nKstVersion=322\r\nKstMachine=150\r\n");
}

// Whether another thread could take the machine-wide mutex when a message box
// of the settings files comes up (it could not if the box were shown while
// the load holds it: every driver call of every process would then wait for
// the user).
std::vector<bool> g_mutexFreeAtBox;
void ProbeMutexAtBox(DriverContext*, UINT id, const WCHAR* path) {
  g_shown.push_back({id, Narrow(path)});
  bool free = false;
  std::thread([&] {
    HANDLE m = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, TEXT("Global\\KelpMutexTse"));
    if (!m) return;
    const DWORD r = WaitForSingleObject(m, 0);
    free = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    if (free) ReleaseMutex(m);
    CloseHandle(m);
  }).join();
  g_mutexFreeAtBox.push_back(free);
}

TEST_F(SettingsFileTest, MessagesAreShownOnceTheMutexIsReleased) {
  DriverContext* a = Build(Install(u"Office A"));
  DriverContext* b = Build(Install(u"Office B"));
  ASSERT_TRUE(a && b);
  ASSERT_EQ(SetFileSave(TEXT("C:\\good.kst"), 0, a), 1);
  std::string foreign = FileText(u"C:\\good.kst");
  foreign.replace(foreign.find("KstMachine=149"), 14, "KstMachine=150");
  PutFile(u"C:\\foreign.kst", foreign);
  const UINT64 tray = OptGetRaw(b, opt::dmDefaultSource);
  OptSetRaw(a, opt::dmDefaultSource, tray == 1 ? 3 : 1);
  ASSERT_EQ(SetFileSave(TEXT("C:\\locked.kst"), 0, a), 1);
  OptSetRaw(b, opt::kdmLock000InfoBitTray, 1);

  SetFileSeamsInUse().showMessage = ProbeMutexAtBox;
  struct Case {
    const WCHAR* file;
    UINT message;
  } const cases[] = {{TEXT("C:\\foreign.kst"), kSfMessageForeignFile},
                     {TEXT("C:\\locked.kst"), kSfMessageLockConflict}};
  for (const Case& c : cases) {
    g_shown.clear();
    g_mutexFreeAtBox.clear();
    SetFileLoad(c.file, 0, b);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].id, c.message);
    EXPECT_EQ(g_shown[0].path, Narrow(c.file));
    EXPECT_EQ(g_mutexFreeAtBox, std::vector<bool>{true}) << "the box came while the mutex was held";
  }
  // Held by the caller itself, the mutex keeps every box away.
  g_shown.clear();
  ASSERT_TRUE(SysLockGlobalMutex(b));
  SetFileLoad(TEXT("C:\\foreign.kst"), 0, b);
  SysUnlockGlobalMutex(b);
  EXPECT_TRUE(g_shown.empty());
}

TEST_F(SettingsFileTest, LockedSettingsRefuseAFileThatDiffers) {
  DriverContext* a = Build(Install(u"Office A"));
  DriverContext* b = Build(Install(u"Office B"));
  ASSERT_TRUE(a && b);
  const UINT64 tray = OptGetRaw(b, opt::dmDefaultSource);
  OptSetRaw(a, opt::dmDefaultSource, tray == 1 ? 3 : 1);
  OptSetRaw(a, opt::dmCopies, 4);
  ASSERT_EQ(SetFileSave(TEXT("C:\\other.kst"), 0, a), 1);
  OptSetRaw(a, opt::dmDefaultSource, tray);
  ASSERT_EQ(SetFileSave(TEXT("C:\\same.kst"), 0, a), 1);
  OptSetRaw(b, opt::kdmLock000InfoBitTray, 1);
  const std::string same = FileText(u"C:\\same.kst");
  const std::string trayLine = "dmDefaultSource=" + std::to_string(static_cast<SHORT>(tray)) + "\r\n";
  ASSERT_NE(same.find(trayLine), std::string::npos);

  std::string without = same;
  without.erase(without.find(trayLine), trayLine.size());
  // The locked value first (where the profile functions look), another one
  // after the keys that follow it (where the cursor lookups find it).
  std::string twice = without;
  const std::string header = "KstOSKind=";
  size_t afterHeader = twice.find("\r\n", twice.find(header)) + 2;
  twice.insert(afterHeader, trayLine);
  size_t sectionEnd = twice.size();
  twice.insert(sectionEnd, "dmDefaultSource=" + std::to_string(tray == 1 ? 3 : 1) + "\r\n");
  PutFile(u"C:\\without.kst", without);
  PutFile(u"C:\\twice.kst", twice);

  for (const WCHAR* refused : {TEXT("C:\\other.kst"), TEXT("C:\\without.kst"), TEXT("C:\\twice.kst")}) {
    g_shown.clear();
    const std::string before = Block(b);
    EXPECT_EQ(SetFileLoad(refused, 0, b), 0) << Narrow(refused);
    EXPECT_EQ(CtxGetLastError(b), kSfLocked) << Narrow(refused);
    EXPECT_TRUE(Block(b) == before) << Narrow(refused);
    ASSERT_EQ(g_shown.size(), 1u) << Narrow(refused);
    EXPECT_EQ(g_shown[0].id, 12041u);
  }
  EXPECT_EQ(SetFileLoad(TEXT("C:\\same.kst"), 0, b), 1);
  EXPECT_EQ(CtxGetLastError(b), kSfOk);
  EXPECT_EQ(OptGetRaw(b, opt::dmDefaultSource), tray);
  EXPECT_EQ(OptGetRaw(b, opt::dmCopies), 4u);
}

// With the resolution lock on, the resolution option's kind decides whether
// the combined resolution code is locked too: numeric without a list (1)
// yes, a list (0) no, no usable option (-1) refuses every file.
TEST_F(SettingsFileTest, TheResolutionLockFollowsTheResolutionOptionsKind) {
  const std::string numeric =
      "*OpenUI *KPD_kdmDstResolutionW: Numeric\n*NumericValue N: \"600 300 1200 600\"\n"
      "*CloseUI: *KPD_kdmDstResolutionW\n";
  const std::string none = "*OpenUI *KPD_kdmMediaType: PickOne\n*CloseUI: *KPD_kdmMediaType\n";
  struct Case {
    const char* what;
    std::string description;  // empty: the sample model
    int kind;
    // Whether the check passes a file with the same resolution, and one whose
    // combined code alone differs.
    int same, otherCode;
  } const cases[] = {
      {"a list", "", 0, 1, 1},
      {"numeric without a list", numeric, 1, 1, 0},
      {"no resolution option", none, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<kelptest::RuleContext> ctx = c.description.empty()
                                                     ? std::make_unique<kelptest::RuleContext>()
                                                     : std::make_unique<kelptest::RuleContext>(c.description);
    OptSetRaw(*ctx, opt::kdmDstResolutionW, 1200);
    OptSetRaw(*ctx, opt::kdmDstResolutionH, 1200);
    OptSetRaw(*ctx, opt::kdmDstResolutionBoth, 4);
    OptSetRaw(*ctx, opt::kdmLock000InfoBitResolution, 1);
    ASSERT_EQ(OptGetResolutionOptionKind(*ctx), c.kind);
    const std::string lines = "[P]\r\nkdmDstResolutionW=1200\r\nkdmDstResolutionH=1200\r\n";
    PutFile(u"C:\\same.kst", lines + "kdmDstResolutionBoth=4\r\n");
    PutFile(u"C:\\code.kst", lines + "kdmDstResolutionBoth=9\r\n");
    g_shown.clear();
    EXPECT_EQ(SetFileCheckLocks(TEXT("C:\\same.kst"), TEXT("P"), *ctx), c.same);
    EXPECT_EQ(SetFileCheckLocks(TEXT("C:\\code.kst"), TEXT("P"), *ctx), c.otherCode);
    const size_t refusals = (c.same ? 0 : 1) + (c.otherCode ? 0 : 1);
    EXPECT_EQ(g_shown.size(), refusals);
    for (const Shown& shown : g_shown) EXPECT_EQ(shown.id, kSfMessageLockConflict);
    // Without the lock nothing of the resolution is compared.
    OptSetRaw(*ctx, opt::kdmLock000InfoBitResolution, 0);
    EXPECT_EQ(SetFileCheckLocks(TEXT("C:\\code.kst"), TEXT("P"), *ctx), 1);
  }
}

// A plain load takes the file's settings but the locale code of the user
// who loads it: the code, and the paper and unit defaults it implies, are
// refreshed from the user's region.
TEST_F(SettingsFileTest, APlainLoadRefreshesTheLocaleCode) {
  struct Case {
    LCID saver, loader;
    UINT64 fileCode, code;
    WORD paper, unit;
  } const cases[] = {
      {0x0409, 0x0407, 1, 0, 9, 0},  // saved in the United States, loaded in Germany
      {0x0407, 0x1009, 0, 2, 1, 1},  // saved in Germany, loaded in Canada (country code 2)
  };
  DriverContext* a = Build(Install(u"Office A"));
  DriverContext* b = Build(Install(u"Office B"));
  ASSERT_TRUE(a && b);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loaded under " << c.loader);
    kelp::sandbox::SetUserLocale(c.saver);
    InstApplyLocaleCode(a);
    ASSERT_EQ(OptGetRaw(a, opt::kdmLocaleID), c.fileCode);
    ASSERT_EQ(SetFileSave(TEXT("C:\\region.kst"), 0, a), 1);
    kelp::sandbox::SetUserLocale(c.loader);
    ASSERT_EQ(SetFileLoad(TEXT("C:\\region.kst"), 0, b), 1);
    EXPECT_EQ(OptGetRaw(b, opt::kdmLocaleID), c.code);
    EXPECT_EQ(b->work->install.localeCode, c.code);
    EXPECT_EQ(b->work->install.pendingPaper, c.paper);
    EXPECT_EQ(b->work->install.pendingUnit, c.unit);
  }
  kelp::sandbox::ResetFacts();
}

TEST_F(SettingsFileTest, ListModesMoveOnlyTheirItems) {
  HANDLE printer = Install(u"Office A");
  DriverContext* a = Build(printer);
  DriverContext* a2 = Build(printer);
  ASSERT_TRUE(a && a2);
  ASSERT_NE(a, a2);
  const std::vector<WORD> ids = ChangeTransferred(a);

  // A preset file holds every item, but a preset load takes the layout group only.
  ASSERT_EQ(SetFileSave(TEXT("C:\\preset.kst"), kSfPreset, a), 1);
  EXPECT_GT(SectionLines(FileText(u"C:\\preset.kst"), "Office A").size(), ids.size());
  std::vector<std::string> before;
  for (WORD id : ids) before.push_back(Field(a2, id));
  EXPECT_EQ(SetFileLoad(TEXT("C:\\preset.kst"), kSfPreset, a2), 1);
  EXPECT_EQ(CtxGetLastError(a2), kSfOk);
  int layout = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const bool inGroup = (OptFindKey(a2, ids[i])->state & kStateLayoutMask) != 0;
    layout += inGroup;
    // The synchronisation that ends every load turns EMF spooling on.
    if (ids[i] == opt::kdmExtOutputEMFSpool) {
      EXPECT_EQ(Field(a2, ids[i]), "1");
      continue;
    }
    EXPECT_EQ(Field(a2, ids[i]), inGroup ? Field(a, ids[i]) : before[i]) << ids[i];
  }
  EXPECT_GT(layout, 20);

  auto items = [&](const WCHAR* path, DWORD mode) {
    EXPECT_EQ(SetFileTransferItems(path, mode, a), 1);
    std::vector<std::string> keys;
    for (const std::string& l :
         SectionLines(FileText(std::u16string(reinterpret_cast<const char16_t*>(path))), "Office A"))
      keys.push_back(KeyOf(l));
    return keys;
  };
  const std::vector<std::string> stamp = items(TEXT("C:\\stamp.ini"), kSfWrite | kSfStamp);
  ASSERT_FALSE(stamp.empty());
  EXPECT_EQ(stamp[0], "KstVersion");
  EXPECT_EQ(stamp.size(), 1u + 25u);
  for (size_t i = 1; i < stamp.size(); ++i) {
    bool watermark = false;
    for (WORD p = 0; p < a->keys->count; ++p) {
      const OptionKey& k = a->keys->keys[p];
      if (k.info && k.info->name && Narrow(k.info->name) == stamp[i])
        watermark = (k.state & kStateWatermarkMask) != 0;
    }
    EXPECT_TRUE(watermark) << stamp[i];
  }
  const std::vector<std::string> size = items(TEXT("C:\\size.ini"), kSfWrite | kSfCustomSize);
  const std::vector<std::string> sizeNames = {"KstVersion",        "wdmFreeSizeName", "wdmFreeSizeWidth",
                                              "wdmFreeSizeLength", "wdmFreeSizeTray", "wdmFreeSizeOrient"};
  EXPECT_EQ(size, sizeNames);
  // Read back into the other context; a file without the section loads nothing.
  EXPECT_EQ(SetFileLoad(TEXT("C:\\size.ini"), kSfCustomSize, a2), 1);
  EXPECT_EQ(Field(a2, opt::wdmFreeSizeName), Field(a, opt::wdmFreeSizeName));
  EXPECT_EQ(SetFileLoad(TEXT("C:\\stamp.ini"), kSfCustomSize | kSfQuiet, a2), 1)
      << "the stamp file has the section";
  PutFile(u"C:\\nosection.ini", "[Other]\r\nKstVersion=322\r\n");
  EXPECT_EQ(SetFileLoad(TEXT("C:\\nosection.ini"), kSfCustomSize, a2), 0);
  const std::vector<std::string> source = items(TEXT("C:\\src.ini"), kSfWrite | kSfSourceCustomSize);
  ASSERT_EQ(source.size(), 5u) << "no header";
  EXPECT_EQ(source[0], "wdmSrcFreeSizeName");
}

TEST_F(SettingsFileTest, ItemFiltersByMode) {
  DriverContext* a = Build(Install(u"Office A"));
  ASSERT_TRUE(a);
  struct Case {
    DWORD mode;
    WORD id;
    bool kept;
  };
  const Case cases[] = {
      {kSfRead, 3, false},
      {kSfRead, 12, true},
      {kSfRead, 207, false},
      {kSfRead, 562, false},
      {kSfRead, 681, true},
      {kSfRead, 1250, false},
      {kSfRead, 10100, false},
      {kSfRead | kSfPreset, 207, true},
      {kSfWrite, 3, true},
      {kSfWrite, 207, false},
      {kSfWrite, 608, false},
      {kSfWrite, 681, false},
      {kSfWrite, 562, true},
      {kSfWrite | kSfPreset, 207, false},
      {kSfWrite | kSfPreset, 608, true},
      {kSfWrite, 1113, false},
      {kSfRead | kSfPreset, 1116, false},
      {kSfWrite, 1201, false},
      {kSfRead | kSfInstall, 530, false},
      {kSfRead | kSfInstall, 12, true},
      {kSfRead | kSfAllKeys, 10012, true},
      {kSfRead | kSfAllKeys, 10005, false},
      {kSfRead | kSfAllKeys, 10354, false},
      {kSfRead | kSfAllKeys, 12, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SetFileItemFiltersKeep(c.mode, c.id, 0, a), c.kept)
        << std::hex << c.mode << std::dec << " " << c.id;
  EXPECT_FALSE(SetFileInstallFilterKeeps(kSfRead | kSfInstall, 3));
  EXPECT_TRUE(SetFileInstallFilterKeeps(kSfRead, 3));
  EXPECT_FALSE(SetFileItemFiltersKeep(kSfWrite | kSfDump, 12, 0, a))
      << "the dump takes the layout group only";
  EXPECT_TRUE(SetFileItemFiltersKeep(kSfWrite | kSfDump, 12, kStateLayout, a));
}

TEST_F(SettingsFileTest, TheDefaultSectionOfTheModelIniRoundTrips) {
  DriverContext* a = Build(Install(u"Office A"));
  ASSERT_TRUE(a);
  EXPECT_FALSE(CtxLoadDefaultSection(a)) << "no section yet";
  OptSetRaw(a, opt::dmCopies, 6);
  const UINT64 fonts = OptGetRaw(a, 10004);
  EXPECT_TRUE(CtxSaveDefaultSection(a));
  const std::string ini = FileText(std::u16string(reinterpret_cast<const char16_t*>(CtxGetModelIniPath(a))));
  const std::vector<std::string> lines = SectionLines(ini, "Office A.DefaultSection");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "KstVersion=322");
  OptSetRaw(a, opt::dmCopies, 2);
  EXPECT_TRUE(CtxLoadDefaultSection(a));
  EXPECT_EQ(OptGetRaw(a, opt::dmCopies), 6u);
  EXPECT_EQ(OptGetRaw(a, 10004), fonts) << "font-table keys are never loaded";
  EXPECT_EQ(Narrow(reinterpret_cast<const WCHAR*>(a->work->printerName)), "Office A");
  EXPECT_EQ(a->work->savedPrinterName[0], 0);
}

TEST_F(SettingsFileTest, TheDialogDumpAndTheDefaultSettingsFile) {
  DriverContext* a = Build(Install(u"Office A"));
  ASSERT_TRUE(a);
  OptSetRaw(a, opt::dmCopies, 8);
  // The dialog's section of the dump file: the header and the layout group.
  ASSERT_EQ(SetFileTransferForDialog(0, a), 1);
  WCHAR dump[MAX_PATH + 1];
  ASSERT_TRUE(SetFileDumpPath(a, dump, MAX_PATH + 1));
  const std::vector<std::string> lines =
      SectionLines(FileText(std::u16string(reinterpret_cast<const char16_t*>(dump))), "KELPKsdSection");
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], "KstVersion=322");
  EXPECT_EQ(lines[1], "KstMachine=149");
  for (size_t i = 4; i < lines.size(); ++i) {
    bool layout = false;
    for (WORD p = 0; p < a->keys->count; ++p) {
      const OptionKey& k = a->keys->keys[p];
      if (k.info && k.info->name && Narrow(k.info->name) == KeyOf(lines[i]))
        layout = (k.state & kStateLayoutMask) != 0;
    }
    EXPECT_TRUE(layout) << lines[i];
  }
  EXPECT_EQ(Narrow(reinterpret_cast<const WCHAR*>(a->work->printerName)), "Office A");

  // The default settings file named by the driver INI: a bare name lies in
  // the driver directory; a name that climbs out of it is refused.
  const std::u16string driverIni(reinterpret_cast<const char16_t*>(CtxGetDriverIniPath(a)));
  const std::string language = Narrow(StrGetUiLangCode(a));
  PutFile(driverIni, "[" + language + "]\r\nDefaultKst=def.kst\r\n");
  EXPECT_TRUE(SetFileWriteDefaultKst(a));
  const std::u16string def = kelp::sandbox::DriverDirectory() + u"\\def.kst";
  const std::vector<std::string> written = SectionLines(FileText(def), language);
  ASSERT_GT(written.size(), 4u);
  EXPECT_EQ(written[0], "KstVersion=322");
  PutFile(driverIni, "[" + language + "]\r\nDefaultKst=..\\..\\evil.kst\r\n");
  EXPECT_TRUE(SetFileWriteDefaultKst(a));
  const std::u16string dir = kelp::sandbox::DriverDirectory();
  EXPECT_FALSE(Exists(dir.substr(0, dir.rfind(u'\\', dir.rfind(u'\\') - 1)) + u"\\evil.kst"));
}

}  // namespace
