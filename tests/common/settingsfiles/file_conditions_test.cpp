// The rules of default settings files on real contexts of the sample printer:
// the condition expressions over the description's judges, the driver list
// that turns a file off, the kinds of file a printer with the tint-block
// function takes, path variables, and the conversion of a default file into
// a settings file of the printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/settingsfiles/default_file_conversion.h"
#include "common/settingsfiles/file_conditions.h"
#include "common/settingsfiles/file_path_variables.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/sys/printer_facts.h"
#include "common/text/ui_language.h"
#include "tests/support/sample_printers.h"

namespace {

std::string Narrow(const WCHAR* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}
std::u16string Wide(const WCHAR* s) { return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u""; }
const WCHAR* W(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }

// A path buffer of the driver's size holding `text`.
struct PathBuffer {
  WCHAR chars[MAX_PATH + 1] = {};
  explicit PathBuffer(const std::u16string& text) {
    std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), MAX_PATH),
              reinterpret_cast<char16_t*>(chars));
  }
};

class FileConditionsTest : public kelptest::SamplePrintersTest {
 protected:
  void SetUp() override {
    SamplePrintersTest::SetUp();
    SetFileSeamsInUse() = SetFileDefaultSeams();
    printer_ = Install(u"Office A");
    ctx_ = Build(printer_);
    ASSERT_NE(ctx_, nullptr);
    language_ = Narrow(StrGetUiLangCode(ctx_));
  }
  void TearDown() override {
    SamplePrintersTest::TearDown();
    SetFileSeamsInUse() = SetFileDefaultSeams();
  }
  std::string Block(DriverContext* c) {
    return std::string(reinterpret_cast<const char*>(c->settings), kSettingsBlockSize);
  }
  std::u16string DataFolder() {
    WCHAR folder[MAX_PATH + 1];
    EXPECT_GT(SysGetDataFolder(folder, MAX_PATH + 1, ctx_), 0u);
    return Wide(folder);
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
  std::string language_;
};

// The sample printer (KELP 4520) is a monochrome model (its configuration
// answer clears the colour machine bit) with the duplex unit and without a
// finisher: MONOMODEL and DUPLEXUNIT hold, COLORMODEL and FINISHER do not.
TEST_F(FileConditionsTest, ConditionsCombineGroupsByAndAndAlternativesByOr) {
  OptSetRaw(ctx_, opt::kdmMachineTypeColor, 0);
  struct Case {
    const char* condition;  // the lines of section "condition"; null: no section
    bool expected;
  };
  const std::string longToken(400, 'X');
  // Read as 260 characters: the "and" past them is cut off.
  const std::string longLine =
      "ConditionOption0_0=KPD_COND_MONOMODEL" + std::string(300, ' ') + "& KPD_COND_COLORMODEL";
  const Case cases[] = {
      {nullptr, true},
      {"", true},
      {"ConditionOption0_0=KPD_COND_MONOMODEL", true},
      {"ConditionOption0_0=KPD_COND_COLORMODEL", false},
      {"ConditionOption0_0=!KPD_COND_COLORMODEL", true},
      {"ConditionOption0_0=!KPD_COND_NOSUCH", false},
      {"ConditionOption0_0=KPD_COND_NOSUCH", false},
      // Alternatives of a group: the first true one decides.
      {"ConditionOption0_0=KPD_COND_COLORMODEL\r\nConditionOption0_1=KPD_COND_DUPLEXUNIT", true},
      {"ConditionOption0_0=KPD_COND_COLORMODEL\r\nConditionOption0_1=KPD_COND_FINISHER", false},
      {"ConditionOption0_0=KPD_COND_COLORMODEL\r\nConditionOption0_2=KPD_COND_MONOMODEL", false},
      // A missing group counts as true; the groups are joined by "and".
      {"ConditionOption1_0=KPD_COND_MONOMODEL", true},
      {"ConditionOption1_0=KPD_COND_COLORMODEL", false},
      {"ConditionOption0_0=KPD_COND_MONOMODEL\r\nConditionOption1_0=KPD_COND_FINISHER", false},
      {"ConditionOption0_0=KPD_COND_MONOMODEL\r\nConditionOption9_9=KPD_COND_FINISHER", true},
      {"ConditionOption0_0=KPD_COND_MONOMODEL\r\nConditionOption9_0=KPD_COND_FINISHER", false},
      // Left to right without precedence: A | B & C is (A | B) & C.
      {"ConditionOption0_0=KPD_COND_MONOMODEL | KPD_COND_COLORMODEL & KPD_COND_FINISHER", false},
      {"ConditionOption0_0=KPD_COND_COLORMODEL | KPD_COND_MONOMODEL & KPD_COND_DUPLEXUNIT", true},
      {"ConditionOption0_0=KPD_COND_MONOMODEL | KPD_COND_NOSUCH", true},
      {"ConditionOption0_0=KPD_COND_COLORMODEL & KPD_COND_MONOMODEL | KPD_COND_DUPLEXUNIT", false},
      {"ConditionOption0_0= \t!KPD_COND_FINISHER\t&  KPD_COND_DUPLEXUNIT \t", true},
      {"ConditionOption0_0=KPD_COND_MONOMODEL&KPD_COND_DUPLEXUNIT&!KPD_COND_COLORMODEL", true},
      {"ConditionOption0_0=&&||", true},
      // Damaged: an over-long token names nothing, an over-long line is cut.
      {nullptr, false},
      {nullptr, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string text = "[other]\r\nConditionOption0_0=KPD_COND_COLORMODEL\r\n";
    if (index == 22)
      text += "[condition]\r\nConditionOption0_0=" + longToken + "\r\n";
    else if (index == 23)
      text += "[condition]\r\n" + longLine + "\r\n";
    else if (c.condition)
      text += std::string("[condition]\r\n") + c.condition + "\r\n";
    PutFile(u"C:\\cond.ksd", text);
    EXPECT_EQ(SetFileEvalCondition(TEXT("C:\\cond.ksd"), ctx_) != FALSE, c.expected) << "case " << index;
    ++index;
  }

  // The tokens ask the judges about the current settings.
  PutFile(u"C:\\cond.ksd", "[condition]\r\nConditionOption0_0=KPD_COND_FINISHER\r\n");
  EXPECT_FALSE(SetFileEvalCondition(TEXT("C:\\cond.ksd"), ctx_));
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeFin1000, 1);
  EXPECT_TRUE(SetFileEvalCondition(TEXT("C:\\cond.ksd"), ctx_));
  // A missing file carries no condition.
  EXPECT_TRUE(SetFileEvalCondition(TEXT("C:\\none.ksd"), ctx_));
  EXPECT_FALSE(Exists(u"C:\\none.ksd"));
}

TEST_F(FileConditionsTest, DisableListTurnsTheFileOffForItsDriver) {
  const std::string driver = Narrow(CtxGetDriverName(ctx_));
  ASSERT_EQ(driver, "KELP 4520");
  struct Case {
    std::string text;
    bool enabled;
  };
  const Case cases[] = {
      {"", true},
      {"[disable]\r\n" + driver + "=1\r\n", false},
      {"[disable]\r\n" + driver + "=0\r\n", true},
      {"[disable]\r\n" + driver + "=7\r\n", false},
      {"[disable]\r\nKELP 3510=1\r\n", true},
      {"[" + language_ + "]\r\n" + driver + "=1\r\n", true},
  };
  for (const Case& c : cases) {
    PutFile(u"C:\\off.ksd", c.text);
    EXPECT_EQ(SetFileIsEnabledForDriver(TEXT("C:\\off.ksd"), ctx_) != FALSE, c.enabled) << c.text;
  }
}

TEST_F(FileConditionsTest, TintBlockPrinterTakesOnlyFilesWithoutWatermark) {
  const std::string printerSection = "[Office A]\r\n";
  const std::string languageSection = "[" + language_ + "]\r\n";
  struct Case {
    const char16_t* name;
    std::string text;
    bool tintBlockOn;
    bool allowed;
  };
  const Case cases[] = {
      {u"C:\\a.kst", "", false, true},
      {u"C:\\a.ksd", languageSection + "kdmFuncSelectWaterMark=1\r\n", false, true},
      {u"C:\\a.kst", "", true, false},
      {u"C:\\a.ksq", "", true, false},
      {u"C:\\a", "", true, false},
      {u"C:\\a.ksd", "", true, true},
      {u"C:\\a.ksd", languageSection + "kdmFuncSelectWaterMark=0\r\n", true, true},
      {u"C:\\a.ksd", languageSection + "kdmFuncSelectWaterMark=1\r\n", true, false},
      {u"C:\\a.KSD", languageSection + "kdmFuncSelectWaterMark=1\r\n", true, false},
      {u"C:\\a.ksd", printerSection + "kdmFuncSelectWaterMark=1\r\n", true, true},
      {u"C:\\a.ksr", printerSection + "kdmFuncSelectWaterMark=1\r\n", true, false},
      {u"C:\\a.ksr", languageSection + "kdmFuncSelectWaterMark=1\r\n", true, true},
      {u"C:\\a.ksr", printerSection + "kdmFuncSelectWaterMark=0\r\n", true, true},
  };
  for (const Case& c : cases) {
    PutFile(c.name, c.text);
    OptSetRaw(ctx_, opt::kdmFunc2SelectTintBlockUI, c.tintBlockOn ? 1 : 0);
    EXPECT_EQ(SetFileIsAllowedKind(reinterpret_cast<const WCHAR*>(c.name), ctx_) != FALSE, c.allowed)
        << Narrow(reinterpret_cast<const WCHAR*>(c.name)) << " " << c.text << " " << c.tintBlockOn;
  }
}

TEST_F(FileConditionsTest, ConvertedMarkAndFlags) {
  PutFile(u"C:\\c.kst",
          "[" + language_ + "]\r\nKstVersion=322\r\n[flags]\r\nOn=1\r\nOff=0\r\nMissing=32767\r\nText=x\r\n");
  EXPECT_FALSE(SetFileIsConverted(TEXT("C:\\c.kst"), ctx_));
  PutFile(u"C:\\c.kst",
          "[Office A]\r\nKstVersion=322\r\n[flags]\r\nOn=1\r\nOff=0\r\nMissing=32767\r\nText=x\r\n");
  EXPECT_TRUE(SetFileIsConverted(TEXT("C:\\c.kst"), ctx_));
  EXPECT_TRUE(SetFileIniFlagSet(TEXT("C:\\c.kst"), TEXT("flags"), TEXT("On")));
  EXPECT_FALSE(SetFileIniFlagSet(TEXT("C:\\c.kst"), TEXT("flags"), TEXT("Off")));
  EXPECT_FALSE(SetFileIniFlagSet(TEXT("C:\\c.kst"), TEXT("flags"), TEXT("Missing")));
  EXPECT_FALSE(SetFileIniFlagSet(TEXT("C:\\c.kst"), TEXT("flags"), TEXT("Absent")));
  EXPECT_FALSE(SetFileIniFlagSet(TEXT("C:\\c.kst"), TEXT("flags"), TEXT("Text")));
  EXPECT_TRUE(SetFileAcceptForInstall(TEXT("C:\\c.kst"), ctx_));
}

TEST_F(FileConditionsTest, PathVariablesExpandPerFormAndMode) {
  const std::u16string driverDir = kelp::sandbox::DriverDirectory();
  const std::u16string data = DataFolder();
  struct Case {
    std::u16string path;
    int mode;
    bool ok;
    std::u16string expected;
  };
  const std::u16string tooLong = u"%windir%\\" + std::u16string(251, u'a');
  const Case cases[] = {
      // A path with a drive stays where a variable could have put it.
      {driverDir + u"\\a.ksd", 1, true, driverDir + u"\\a.ksd"},
      {data + u"\\sub\\a.ksd", 0, true, data + u"\\sub\\a.ksd"},
      {u"c:\\windows\\system32\\a.ksd", 1, true, u"c:\\windows\\system32\\a.ksd"},
      {u"D:\\keep\\a.ksd", 1, false, u""},
      {u"D:\\keep\\a.ksd", 0, false, u""},
      {u"C:\\Users\\KelpUser\\a.ksd", 0, false, u""},
      {u"C:\\Windows\\..\\Users\\a.ksd", 1, false, u""},
      {u"C:\\Windows", 0, false, u""},
      {u"%windir%\\a.ksd", 1, true, driverDir + u"\\a.ksd"},
      {u"%WinDir%\\a.ksd", 0, true, u"C:\\Windows\\a.ksd"},
      {u"%SYSDIR%\\a.ksd", 1, true, data + u"\\a.ksd"},
      {u"%sysdir%\\a.ksd", 0, true, u"C:\\Windows\\system32\\a.ksd"},
      {u"..\\a.ksd", 1, true, u"C:\\Windows\\a.ksd"},
      {u"..\\..\\a.ksd", 0, true, u"C:\\a.ksd"},
      {u".\\a.ksd", 1, true, driverDir + u"\\a.ksd"},
      {u".\\a.ksd", 0, true, u"C:\\Windows\\system32\\a.ksd"},
      {u"a.ksd", 1, true, driverDir + u"\\a.ksd"},
      {u"sub\\a.ksd", 0, true, u"C:\\Windows\\system32\\sub\\a.ksd"},
      // Overflow and unsafe rests.
      {tooLong, 1, false, u""},
      {u"", 1, false, u""},
      {u"%sysdir%", 1, false, u""},
      {u"%sysdir%\\..\\..\\Windows\\evil.ksd", 1, false, u""},
      {u"%windir%\\sub\\..\\..\\evil.ksd", 0, false, u""},
      {u"..\\sub\\..\\..\\evil.ksd", 0, false, u""},
      {u".\\..\\evil.ksd", 1, false, u""},
      {u"%windir%\\\\server\\share\\a.ksd", 1, false, u""},
      {u"%sysdir%D:\\a.ksd", 1, false, u""},
      {u"sub\\..", 0, false, u""},
  };
  for (const Case& c : cases) {
    ASSERT_LT(c.path.size(), MAX_PATH + 1u);
    PathBuffer path(c.path);
    EXPECT_EQ(SetFileExpandVariables(path.chars, MAX_PATH + 1, c.mode, ctx_) != FALSE, c.ok)
        << Narrow(W(c.path));
    EXPECT_EQ(Wide(path.chars), c.expected) << Narrow(W(c.path)) << " -> " << Narrow(path.chars);
  }
  // A small buffer takes no cut path.
  WCHAR small[12] = {'a', '.', 'k', 's', 'd', 0};
  EXPECT_FALSE(SetFileExpandPath(small, 12, ctx_));
  EXPECT_EQ(small[0], 0);

  // Mode 1 before Windows 2000 reads the variables as mode 0 does.
  kelp::sandbox::OsVersion nt4;
  nt4.major = 4;
  kelp::sandbox::SetOsVersion(nt4);
  SysResetCachedOsFacts();
  PathBuffer path(u"%SYSDIR%\\a.ksd");
  EXPECT_TRUE(SetFileExpandVariables(path.chars, MAX_PATH + 1, 1, ctx_));
  EXPECT_EQ(Narrow(path.chars), "C:\\Windows\\system32\\a.ksd");
}

TEST_F(FileConditionsTest, CheckedExpansionAndDerivedNames) {
  const std::u16string driverDir = kelp::sandbox::DriverDirectory();
  const std::u16string data = DataFolder();
  struct Case {
    std::u16string path;
    bool ok;
  };
  const Case checked[] = {
      {u"a.ksd", true}, {u"a.k", true},   {u"a.ksdx", false},
      {u"a", false},    {u".ksd", false}, {u"%windir%\\", false},
  };
  for (const Case& c : checked) {
    PathBuffer path(c.path);
    EXPECT_EQ(SetFileExpandAndCheck(path.chars, MAX_PATH + 1, ctx_) != FALSE, c.ok) << Narrow(W(c.path));
  }

  PathBuffer path(u"sub\\a.ksd");
  SetFileResolveDriverRelative(path.chars, MAX_PATH + 1, ctx_);
  EXPECT_EQ(Wide(path.chars), driverDir + u"\\sub\\a.ksd");
  SetFileResolveDriverRelative(path.chars, MAX_PATH + 1, ctx_);
  EXPECT_EQ(Wide(path.chars), driverDir + u"\\sub\\a.ksd");

  WCHAR out[MAX_PATH + 1];
  EXPECT_TRUE(SetFileMakeDataFolderName(out, TEXT("D:\\x\\Office.kst"), MAX_PATH + 1, kSfCopyPreset, ctx_));
  EXPECT_EQ(Wide(out), data + u"\\Office.ksd");
  EXPECT_TRUE(SetFileGetQualityPath(out, TEXT("D:\\x\\Office.kst"), MAX_PATH + 1, ctx_));
  EXPECT_EQ(Wide(out), data + u"\\Office.ksq");
  EXPECT_FALSE(SetFileMakeDataFolderName(out, TEXT("D:\\x\\Office.kst"), MAX_PATH + 1, 0x20, ctx_));
  EXPECT_EQ(out[0], 0);
  EXPECT_FALSE(SetFileMakeDataFolderName(out, TEXT("D:\\x\\Office.kst"), 8, kSfCopyPreset, ctx_));
  EXPECT_TRUE(SetFileMakePresetName(out, TEXT("D:\\x.y\\Office"), MAX_PATH + 1));
  EXPECT_EQ(Narrow(out), "D:\\x.y\\Office.ksd");
  EXPECT_TRUE(SetFileMakePresetName(out, TEXT("D:\\x\\Office.ksr"), MAX_PATH + 1));
  EXPECT_EQ(Narrow(out), "D:\\x\\Office.ksd");
}

// A default file as the package ships it: the settings of one group under the
// UI language's section, the rules, and a read-only mark.
class DefaultFileConversionTest : public FileConditionsTest {
 protected:
  // Saves the preset group of `from` under the UI language into `path` and adds
  // the rules and the "Readonly" mark.
  void WriteDefault(const std::u16string& path, DriverContext* from, const std::string& rules,
                    const std::string& readonly) {
    ASSERT_EQ(SetFileSave(W(path), kSfPreset | kSfLanguageSection, from), 1);
    std::string text = FileText(path);
    if (!readonly.empty()) {
      const std::string header = "[" + language_ + "]\r\n";
      const size_t at = text.find(header);
      ASSERT_NE(at, std::string::npos);
      text.insert(at + header.size(), "Readonly=" + readonly + "\r\n");
    }
    PutFile(path, text + rules);
  }
};

TEST_F(DefaultFileConversionTest, ConvertsRulesSettingsAndReadonly) {
  DriverContext* source = Build(Install(u"Source"));
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(OptGetRaw(ctx_, opt::kdmFuncSelectNup), 0u);
  OptSetRaw(source, opt::kdmFuncSelectNup, 1);
  const std::string rules =
      "[condition]\r\nConditionOption0_0=KPD_COND_DUPLEXUNIT\r\n[disable]\r\nKELP 3510=1\r\n";
  WriteDefault(u"C:\\def.ksd", source, rules, "1");

  // The target has an older rule of its own and another section that stays.
  PutFile(u"C:\\out.kst", "[condition]\r\nConditionOption5_5=KPD_COND_COLORMODEL\r\n[keep]\r\nA=1\r\n");
  const std::string before = Block(ctx_);
  SetFileCopySections(TEXT("C:\\out.kst"), TEXT("C:\\def.ksd"), kSfPreset, ctx_);
  EXPECT_EQ(Block(ctx_), before);
  const std::string once = FileText(u"C:\\out.kst");
  EXPECT_NE(once.find("[condition]\r\nConditionOption0_0=KPD_COND_DUPLEXUNIT\r\n"), std::string::npos)
      << once;
  EXPECT_EQ(once.find("ConditionOption5_5"), std::string::npos) << once;
  EXPECT_NE(once.find("[disable]\r\nKELP 3510=1\r\n"), std::string::npos) << once;
  EXPECT_NE(once.find("[keep]\r\nA=1\r\n"), std::string::npos) << once;
  EXPECT_TRUE(SetFileIsConverted(TEXT("C:\\out.kst"), ctx_));
  EXPECT_TRUE(SetFileIniFlagSet(TEXT("C:\\out.kst"), TEXT("Office A"), TEXT("Readonly")));
  EXPECT_TRUE(SetFileEvalCondition(TEXT("C:\\out.kst"), ctx_));

  // Loaded as a preset on this printer, the file gives the source's settings.
  ASSERT_EQ(SetFileLoad(TEXT("C:\\out.kst"), kSfPreset, ctx_), 1);
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmFuncSelectNup), 1u);

  // A second conversion gives the same file.
  DriverContext* again = Build(printer_);
  SetFileCopySections(TEXT("C:\\out.kst"), TEXT("C:\\def.ksd"), kSfPreset, again);
  EXPECT_EQ(FileText(u"C:\\out.kst"), once);

  // A source without rules takes the target's rules away.
  WriteDefault(u"C:\\plain.ksd", source, "", "");
  SetFileCopySections(TEXT("C:\\out.kst"), TEXT("C:\\plain.ksd"), kSfPreset, again);
  const std::string plain = FileText(u"C:\\out.kst");
  EXPECT_EQ(plain.find("[condition]"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("[disable]"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Readonly"), std::string::npos) << plain;
  EXPECT_TRUE(SetFileIsConverted(TEXT("C:\\out.kst"), ctx_));
}

TEST_F(DefaultFileConversionTest, DamagedOrMissingSourcesChangeNothingUnsafe) {
  // A missing source: the target stays as it was, or absent.
  PutFile(u"C:\\out.kst", "[keep]\r\nA=1\r\n");
  SetFileCopySections(TEXT("C:\\out.kst"), TEXT("C:\\missing.ksd"), kSfPreset, ctx_);
  EXPECT_EQ(FileText(u"C:\\out.kst"), "[keep]\r\nA=1\r\n");
  SetFileCopySections(TEXT("C:\\new.kst"), TEXT("C:\\missing.ksd"), kSfQuality, ctx_);
  EXPECT_FALSE(Exists(u"C:\\new.kst"));
  EXPECT_FALSE(Exists(u"C:\\missing.ksd"));
  // Paths without a drive are not touched.
  SetFileCopySections(TEXT("out.kst"), TEXT("C:\\out.kst"), kSfPreset, ctx_);
  EXPECT_EQ(FileText(u"C:\\out.kst"), "[keep]\r\nA=1\r\n");

  // A condition section larger than the bound is cut at a whole line; a last
  // line without its line end gets one; the settings stay as they were.
  std::string big = "[condition]\r\n";
  for (int i = 0; big.size() < 40000; ++i)
    big += "ConditionOption0_0=KPD_COND_MONOMODEL" + std::to_string(i) + "\r\n";
  PutFile(u"C:\\big.ksd",
          "[disable]\r\nKELP 3510=1\r\n" + big + "[" + language_ + "]\r\ndmCopies=9\r\nReadonly=1");
  const std::string before = Block(ctx_);
  SetFileCopySections(TEXT("C:\\out.kst"), TEXT("C:\\big.ksd"), kSfPreset, ctx_);
  EXPECT_EQ(Block(ctx_), before);
  const std::string text = FileText(u"C:\\out.kst");
  const size_t start = text.find("[condition]");
  ASSERT_NE(start, std::string::npos);
  const size_t end = text.find('[', start + 1);
  ASSERT_NE(end, std::string::npos);
  EXPECT_LE(end - start, kSfCopySectionChars);
  EXPECT_EQ(text.substr(end - 2, 2), "\r\n");
  EXPECT_NE(text.find("[keep]\r\nA=1\r\n"), std::string::npos);
  EXPECT_TRUE(SetFileIsConverted(TEXT("C:\\out.kst"), ctx_));

  // Bytes that are no INI text at all convert into an empty group.
  static constexpr char kJunk[] = "\x01\x02[\xff\r\n=\n[condition\n\0zz";
  PutFile(u"C:\\junk.ksd", std::string(kJunk, sizeof(kJunk) - 1));
  SetFileCopySections(TEXT("C:\\out.kst"), TEXT("C:\\junk.ksd"), kSfPreset, ctx_);
  EXPECT_EQ(Block(ctx_), before);
  EXPECT_EQ(FileText(u"C:\\out.kst").find("[condition]"), std::string::npos);
}

// A quality file of another model is rebuilt from the data folder's default
// of the same name through the conversion.
TEST_F(DefaultFileConversionTest, ForeignQualityFileIsRebuiltFromItsDefault) {
  const std::u16string data = DataFolder();
  DriverContext* source = Build(Install(u"Source"));
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(SetFileSave(W(data + u"\\q1.ksq"), kSfQuality | kSfLanguageSection, source), 1);
  PutFile(u"C:\\q1.ksq", "[Office A]\r\nKstVersion=322\r\nKstMachine=1\r\nKstLanguage=0\r\n");
  EXPECT_EQ(SetFileLoad(TEXT("C:\\q1.ksq"), kSfQuality, ctx_), 1);
  EXPECT_EQ(CtxGetLastError(ctx_), kSfHeaderMismatch);
  EXPECT_TRUE(SetFileIsConverted(TEXT("C:\\q1.ksq"), ctx_));
  EXPECT_EQ(SetFileLoad(TEXT("C:\\q1.ksq"), kSfQuality, ctx_), 1);
  EXPECT_EQ(CtxGetLastError(ctx_), kSfOk);
}

}  // namespace
