// A printer renamed through the spooler (the host tool's `rename`: the
// spooler's SetPrinterW with the new name) keeps what the driver stored under
// its old name: the user's preset with its settings file, the quality
// entries and the install markers of the model INI's section are the renamed
// printer's at its next sheet, whose preset list shows and applies them. The
// old name's sections go with them.
//
// Then a table of renames in this process, each on a machine of its own:
// the user's preset and the printer's user code are there after every one,
// whichever sheet comes first, and the preset's job carries both.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/host_tool.h"
#include "tests/support/printer_roads.h"
#include "tests/support/sample_machine.h"
#include "tests/support/sample_print.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/sheet_road.h"

namespace {

using kelptest::LinesWith;

class PrinterRenameRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override { Install("kelp-printer-rename-road"); }

  std::string Run(const std::string& args, int expected = 0) {
    int status = -1;
    const std::string text = kelptest::RunHost(root_, args, &status);
    EXPECT_EQ(status, expected) << args << "\n" << text;
    return text;
  }

  // A key of a settings file's section ("" when absent).
  std::string FileKey(const std::string& file, const std::string& section, const std::string& key) {
    EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::u16string f(file.begin(), file.end()), s(section.begin(), section.end()),
        k(key.begin(), key.end());
    WCHAR out[1025] = {};
    GetPrivateProfileStringW(reinterpret_cast<LPCWSTR>(s.c_str()), reinterpret_cast<LPCWSTR>(k.c_str()),
                             TEXT(""), out, 1025, reinterpret_cast<LPCWSTR>(f.c_str()));
    return std::string(out, out + lstrlenW(out));
  }
};

TEST_F(PrinterRenameRoad, PresetsQualityEntriesAndTheirFilesFollowTheNewName) {
  // Both sides saved as the user's own preset, the fourth.
  Sheet("page 2\nclick 2086\npage 1\nclick 2038\ntype 2452 Both sides\nok\n");
  ASSERT_EQ(Ini("KELP Sample", "Count"), "4");
  const std::string userFile = Ini("KELP Sample", "PresetList3");
  ASSERT_NE(userFile, "");
  ASSERT_EQ(FileKey(userFile, "KELP Sample", "kdmFuncSelectDuplex"), "1");
  const std::string installed = Ini("KELP Sample", "DefaultKst");

  EXPECT_NE(
      Run("rename \"KELP Sample\" \"KELP Upstairs\"").find("renamed \"KELP Sample\" to \"KELP Upstairs\""),
      std::string::npos);
  const std::string printers = Run("printers");
  EXPECT_EQ(LinesWith(printers, "KELP Upstairs ").size(), 1u) << printers;
  EXPECT_TRUE(LinesWith(printers, "KELP Sample ").empty()) << printers;

  // The renamed printer's sheet: its list holds the user's preset, which
  // applies its own settings.
  std::ofstream(root_ + "/pick.txt") << "page 2\npick 2078 3\nok\n";
  const std::string text = Run("sheet \"KELP Upstairs\" --script " + root_ + "/pick.txt");
  EXPECT_EQ(text.find("message box"), std::string::npos) << text;
  EXPECT_NE(text.find("2078 selection 0 (4 entries)"), std::string::npos) << text;
  const auto changed = LinesWith(text, "changed:");
  EXPECT_EQ(changed, (std::vector<std::string>{"changed: KPD_kdmPresetNo KDMPRESETNO_0 -> KDMPRESETNO_3",
                                               "changed: KPD_kdmFuncSelectDuplex 0 -> 1"}))
      << text;

  const std::string section = "KELP Upstairs";
  EXPECT_EQ(Ini(section, "Count"), "4");
  EXPECT_EQ(Ini(section, "PresetList3Name"), "Both sides");
  EXPECT_EQ(Ini(section, "PresetList3"), userFile);
  EXPECT_EQ(Ini(section, "QualityCount"), "2");
  EXPECT_EQ(Ini(section, "QualityList0Name"), "Fine text");
  EXPECT_EQ(Ini(section, "DefaultKst"), installed);
  EXPECT_EQ(FileKey(userFile, section, "kdmFuncSelectDuplex"), "1");
  EXPECT_EQ(FileKey(Ini(section, "QualityList0"), section, "KstVersion"), "322");
  // The old name's sections went: a printer given that name later starts
  // from its own.
  EXPECT_EQ(Ini("KELP Sample", "Count"), "");
  EXPECT_EQ(FileKey(userFile, "KELP Sample", "kdmFuncSelectDuplex"), "");
  EXPECT_EQ(FileKey(Ini(section, "QualityList0"), "KELP Sample", "KstVersion"), "");
}

constexpr char16_t kSample[] = u"KELP Sample";
constexpr char16_t kModelIni[] = u"C:\\_kelp\\KC52M310.ini";
constexpr char16_t kUserIni[] = u"C:\\_kelp\\KC10T730.ini";
constexpr char16_t kStream[] = u"C:\\Windows\\Temp\\rename-road.stream";
constexpr char kSavePreset[] = "page 2\nclick 2086\npage 1\nclick 2038\ntype 2452 %s\nok\n";
constexpr char kSetUserCode[] = "page 2\nclick 2368\nclick 2371\ntype 2375 73915284\nok\nclick 6\nok\n";

// One step of a case: a rename (refused with `error` where it is not 0), a
// document sheet (its script) or the printer sheet shown and cancelled, the
// sections another printer left under a name, the user's preset file made
// read-only or writable again.
struct Step {
  enum Kind { kRename, kDocument, kPrinter, kStale, kReadOnly, kWritable } kind;
  const char16_t* name = nullptr;
  std::string script;
  DWORD error = 0;
};

class PrinterRenameCases : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kelptest::StartSampleMachine("kelp-rename-cases");
    ASSERT_FALSE(root_.empty());
    ASSERT_TRUE(kelptest::PointSampleOutput(kSample, kStream));
  }
  void TearDown() override {
    if (!root_.empty()) kelptest::EndSampleMachine(root_);
  }

  static std::string DocumentSheet(const std::u16string& printer, const std::string& script,
                                   std::vector<BYTE>* out) {
    return kelptest::PresetChooserSheet(printer, script, out);
  }
  static void PrinterSheet(const std::u16string& printer, const std::string& script) {
    kelptest::ShowPrinterSheet(printer, script);
  }
  static DWORD Rename(const std::u16string& from, const std::u16string& to) {
    return kelptest::RenamePrinter(from, to);
  }

  static std::u16string Value(const char16_t* file, const std::u16string& section, const char16_t* key) {
    WCHAR out[1025] = {};
    GetPrivateProfileStringW(section.c_str(), key, u"", out, 1025, file);
    return out;
  }

  // The model INI's sections that hold a preset list, the connection's of
  // the machine aside.
  static std::vector<std::u16string> ListSections() {
    std::vector<WCHAR> names(65536);
    const DWORD got = GetPrivateProfileSectionNamesW(names.data(), 65536, kModelIni);
    std::vector<std::u16string> found;
    for (DWORD at = 0; at < got && names[at];) {
      std::u16string section = names.data() + at;
      at += static_cast<DWORD>(section.size()) + 1;
      if (section.rfind(u"\\\\", 0) != 0 && !Value(kModelIni, section, u"Count").empty())
        found.push_back(section);
    }
    return found;
  }

  std::string root_;
};

TEST_F(PrinterRenameCases, ThePrintersOwnPresetsAndUserCodeFollowItsName) {
  const std::u16string upstairs = u"KELP Upstairs";
  char both[64], later[64];
  std::snprintf(both, sizeof both, kSavePreset, "Both sides");
  std::snprintf(later, sizeof later, kSavePreset, "Upstairs both");
  const std::string show = "page 2\nshow\ncancel\n";
  const std::string standard = "Standard|Double-sided|Handout|Both sides";
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::u16string name;     // the printer's name at the end
    std::string presets;     // its chooser then
    std::u16string section;  // the one section of the model INI that holds a preset list
  } cases[] = {
      {"a fresh name, the document sheet first",
       {{Step::kRename, u"KELP Upstairs"}, {Step::kDocument, nullptr, show}},
       upstairs,
       standard,
       upstairs},
      {"a fresh name, the printer sheet first",
       {{Step::kRename, u"KELP Upstairs"}, {Step::kPrinter, nullptr, "cancel\n"}},
       upstairs,
       standard,
       upstairs},
      {"a name another printer had",
       {{Step::kStale, u"KELP Upstairs"}, {Step::kRename, u"KELP Upstairs"}},
       upstairs,
       standard,
       upstairs},
      {"back to its old name with document sheets only, a preset saved meanwhile",
       {{Step::kRename, u"KELP Upstairs"},
        {Step::kDocument, nullptr, later},
        {Step::kRename, kSample},
        {Step::kDocument, nullptr, show}},
       kSample,
       standard + "|Upstairs both",
       kSample},
      {"a carry that fails, then a good start",
       {{Step::kReadOnly},
        {Step::kRename, u"KELP Upstairs"},
        {Step::kDocument, nullptr, show},
        {Step::kWritable}},
       upstairs,
       standard,
       upstairs},
      {"a name with a line break, refused",
       {{Step::kRename, u"KELP\r\nUpstairs", "", ERROR_INVALID_PRINTER_NAME}},
       kSample,
       standard,
       kSample},
      {"a trailing blank", {{Step::kRename, u"KELP Sample "}}, u"KELP Sample ", standard, u"KELP Sample,_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // The user's preset and the printer's user code, under its first name.
    DocumentSheet(kSample, both, nullptr);
    PrinterSheet(kSample, kSetUserCode);
    const std::u16string file = Value(kModelIni, kSample, u"PresetList3");
    ASSERT_FALSE(file.empty());
    std::u16string name = kSample;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::kRename:
          EXPECT_EQ(Rename(name, step.name), step.error);
          if (step.error == 0) name = step.name;
          break;
        case Step::kDocument:
          DocumentSheet(name, step.script, nullptr);
          break;
        case Step::kPrinter:
          PrinterSheet(name, step.script);
          break;
        case Step::kStale:
          // Another printer's lists and user-code section under the name.
          ASSERT_TRUE(WritePrivateProfileStringW(step.name, u"Count", u"1", kModelIni));
          ASSERT_TRUE(WritePrivateProfileStringW(
              step.name, u"PresetList0", Value(kModelIni, kSample, u"PresetList0").c_str(), kModelIni));
          ASSERT_TRUE(WritePrivateProfileStringW(step.name, u"PresetList0Name", u"Stale", kModelIni));
          ASSERT_TRUE(WritePrivateProfileStringW(step.name, u"UserCode", u"0", kUserIni));
          ASSERT_TRUE(WritePrivateProfileStringW(step.name, u"DispLang", u"1", kUserIni));
          break;
        case Step::kReadOnly:
        case Step::kWritable:
          ASSERT_TRUE(SetFileAttributesW(
              file.c_str(), step.kind == Step::kReadOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
          break;
      }
    }
    std::vector<BYTE> devmode;
    EXPECT_EQ(DocumentSheet(name, "page 2\nshow\npick 2078 3\nok\n", &devmode), c.presets);
    EXPECT_EQ(ListSections(), std::vector<std::u16string>{c.section});
    EXPECT_EQ(Value(kModelIni, c.section, u"PresetList3"), file);
    kelpstream::Stream job;
    std::string why;
    const bool printed = kelptest::PrintSampleDocument(name, devmode, kStream, &job, &why);
    EXPECT_TRUE(printed) << why;
    if (!printed) continue;
    EXPECT_NE(job.jobTexts[0].find("@PJL SET DUPLEX = ON"), std::string::npos) << job.jobTexts[0];
    EXPECT_NE(job.jobTexts[0].find("@PJL SET USERCODE = \"73915284\""), std::string::npos) << job.jobTexts[0];
  }
}

}  // namespace
