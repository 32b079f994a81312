// The sample printer as a Japanese user meets it: installed as the host tool
// installs it (English), then shown in Japanese on a Japanese Windows (the
// display language an installer leaves in the user INI, code page 932). The
// document sheet opens without a message, its presets, stamps and custom
// sizes in Japanese; shown in English again, they are the English ones as
// before, every list entry keeps its file, and a preset name the user gave
// stays in both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "common/paths/ini_profile.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/host_tool.h"
#include "tests/support/sample_machine.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/sheet_road.h"

namespace {

// The script: the Layout page shown (its preset chooser and stamp list), the
// custom sizes of the Settings page shown (the first entry's name), both
// cancelled.
constexpr char kScript[] = "page 2\nshow\npage 7\nclick 2158\nshow\ncancel\ncancel\n";

class SampleLanguagesRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = kelptest::MakeTempDir("kelp-sample-languages-road");
    ASSERT_FALSE(work_.empty());
    root_ = work_ + "/sandbox";
    std::filesystem::create_directories(root_);
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "install \"KELP Sample\"", &status);
    ASSERT_EQ(status, 0) << text;
    // "  model INI <path> [<section>]"
    const std::string mark = "  model INI ";
    const size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << text;
    ini_ = text.substr(at + mark.size(), text.find(" [", at) - at - mark.size());
    std::ofstream(work_ + "/script.txt") << kScript;
  }
  void TearDown() override { kelptest::RemoveTree(work_); }

  std::string Sheet(const std::string& more, const char* script = "script.txt") {
    int status = -1;
    const std::string text =
        kelptest::RunHost(root_, "sheet \"KELP Sample\" --script " + work_ + "/" + script + more, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }

  // A key of the printer's section of the model INI, written as a user's
  // rename in the preset dialog leaves it (ASCII).
  void SetPrinterKey(const std::string& key, const std::string& value) {
    ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::u16string file(ini_.begin(), ini_.end()), k(key.begin(), key.end()),
        v(value.begin(), value.end());
    ASSERT_TRUE(WritePrivateProfileStringW(TEXT("KELP Sample"), reinterpret_cast<LPCWSTR>(k.c_str()),
                                           reinterpret_cast<LPCWSTR>(v.c_str()),
                                           reinterpret_cast<LPCWSTR>(file.c_str())));
  }

  // A key of the printer's section of the model INI ("" when absent).
  std::string PrinterKey(const std::string& key) {
    EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::u16string file(ini_.begin(), ini_.end()), k(key.begin(), key.end());
    WCHAR out[1025] = {};
    GetPrivateProfileStringW(TEXT("KELP Sample"), reinterpret_cast<LPCWSTR>(k.c_str()), TEXT(""), out, 1025,
                             reinterpret_cast<LPCWSTR>(file.c_str()));
    std::string text;
    for (const WCHAR* p = out; *p; ++p) text += static_cast<char>(*p);
    return text;
  }

  // The model INI's bytes.
  std::string IniBytes() {
    EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
    std::ifstream in(kelp::sandbox::HostPath(std::u16string(ini_.begin(), ini_.end())), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string work_, root_, ini_;
};

// The line of control `id` in the script's first `show` output, or with
// `last` in its last ("" when none).
std::string Shown(const std::string& text, int id, bool last = false) {
  std::istringstream in(text);
  const std::string mark = " #" + std::to_string(id) + " ";
  std::string found;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  ", 0) != 0 || line.find(mark) == std::string::npos) continue;
    found = line;
    if (!last) break;
  }
  return found;
}

TEST_F(SampleLanguagesRoad, PresetsStampsAndSizesFollowTheDisplayLanguage) {
  // 標準|両面印刷|配布資料, 社外秘|下書き|コピー, カード 5x8インチ
  constexpr char kPresetsJp[] =
      "items=[\xE6\xA8\x99\xE6\xBA\x96|\xE4\xB8\xA1\xE9\x9D\xA2\xE5\x8D\xB0\xE5\x88\xB7|"
      "\xE9\x85\x8D\xE5\xB8\x83\xE8\xB3\x87\xE6\x96\x99]";
  constexpr char kStampsJp[] =
      "items=[\xE7\xA4\xBE\xE5\xA4\x96\xE7\xA7\x98|\xE4\xB8\x8B\xE6\x9B\xB8\xE3\x81\x8D|"
      "\xE3\x82\xB3\xE3\x83\x94\xE3\x83\xBC]";
  constexpr char kSizeJp[] =
      "\"\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89 5x8\xE3\x82\xA4\xE3\x83\xB3\xE3\x83\x81\"";
  constexpr char kPresetsEn[] = "items=[Standard|Double-sided|Handout]";
  constexpr char kStampsEn[] = "items=[Confidential|Draft|Copy]";
  constexpr char kSizeEn[] = "\"Index card 5 x 8 in\"";
  const struct {
    const char* language;
    const char* args;
    const char* presets;  // the Layout page's preset chooser
    const char* stamps;   // its stamp list
    const char* size;     // the first custom size's name
    bool installs;        // the language of the install: the model INI stays as it is
  } cases[] = {
      {"English", "", kPresetsEn, kStampsEn, kSizeEn, true},
      {"Japanese", " --display-language 0 --code-page 932", kPresetsJp, kStampsJp, kSizeJp, false},
      {"English again", " --display-language 1 --code-page 932", kPresetsEn, kStampsEn, kSizeEn, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    const std::string before = IniBytes();
    const std::string text = Sheet(c.args);
    if (c.installs) {
      EXPECT_EQ(IniBytes(), before);
    }
    EXPECT_EQ(text.find("message box"), std::string::npos) << text;
    EXPECT_NE(text.find("(IDCANCEL)"), std::string::npos) << text;
    EXPECT_NE(Shown(text, 2078).find(c.presets), std::string::npos) << Shown(text, 2078);
    EXPECT_NE(Shown(text, 2089).find(c.stamps), std::string::npos) << Shown(text, 2089);
    EXPECT_NE(Shown(text, 2365).find(c.size), std::string::npos) << Shown(text, 2365);
  }
  // Every preset and quality entry still names its settings file.
  for (const char* key : {"PresetList0", "PresetList1", "PresetList2", "QualityList0", "QualityList1"})
    EXPECT_NE(PrinterKey(key), "") << key;
}

// A name the user gave a preset is the user's in every language; the other
// presets follow the language.
TEST_F(SampleLanguagesRoad, ANameTheUserGaveStays) {
  SetPrinterKey("PresetList1Name", "Both sides for the board");
  const struct {
    const char* args;
    const char* first;  // the first preset, which follows the language
  } cases[] = {{" --display-language 0 --code-page 932", "items=[\xE6\xA8\x99\xE6\xBA\x96|"},  // 標準
               {" --display-language 1", "items=[Standard|"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string text = Sheet(c.args);
    EXPECT_EQ(text.find("message box"), std::string::npos) << text;
    const std::string presets = Shown(text, 2078);
    EXPECT_NE(presets.find(c.first), std::string::npos) << presets;
    EXPECT_NE(presets.find("|Both sides for the board|"), std::string::npos) << presets;
  }
}

// A preset and a quality entry the user saved in English are theirs in
// every language. Shown in Japanese, where their files cannot be read, the
// sheet opens without a message, the choosers do not offer the preset, and
// neither the preset list nor the quality list takes a greyed entry; the
// custom-quality sheet's OK with such an entry in force writes nothing over
// it, and a rename in the maintenance dialog is refused ("This name cannot
// be used.", as for a read-only preset: the save would write the settings
// in force over its own). The entries still name their files, which are as
// they were, and in English again each applies its own settings.
TEST_F(SampleLanguagesRoad, PresetAndQualityEntriesSavedInOneLanguageStayInTheOther) {
  // Both sides as preset 3; the custom-quality sheet's change stored in
  // entry 0 ("Fine text", given a file of its own), then saved as entry 2.
  std::ofstream(work_ + "/save-preset.txt")
      << "page 2\nclick 2086\npage 1\nclick 2038\ntype 2452 Both sides\nok\n";
  std::ofstream(work_ + "/save-quality.txt") << "page 6\nclick 2133\nchoose 2256 16702\nok\n"
                                                "click 2136\ntype 2455 Brochure\nchoose 2457 6139\nok\nok\n";
  Sheet("", "save-preset.txt");
  Sheet("", "save-quality.txt");
  ASSERT_EQ(PrinterKey("PresetList3Name"), "Both sides");
  ASSERT_EQ(PrinterKey("QualityList2Name"), "Brochure");
  const char* keys[] = {"PresetList3", "QualityList0", "QualityList2"};
  auto files = [&] {
    std::string all;
    for (const char* key : keys) {
      const std::string file = PrinterKey(key);
      EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
      all += std::string(key) + "=" + file + " " +
             std::to_string(std::hash<std::string>()(
                 kelptest::FileBytes(kelp::sandbox::HostPath(std::u16string(file.begin(), file.end()))))) +
             "\n";
    }
    return all;
  };
  const std::string saved = files();
  std::string paths[3];
  for (int i = 0; i < 3; ++i) paths[i] = PrinterKey(keys[i]);
  ASSERT_NE(PrinterKey("QualityList0").find("user"), std::string::npos) << "entry 0 has a file of the user's";

  // 標準|両面印刷|配布資料, and no fourth; "この名前は使用できません。"
  constexpr char kPresetsJp[] =
      "items=[\xE6\xA8\x99\xE6\xBA\x96|\xE4\xB8\xA1\xE9\x9D\xA2\xE5\x8D\xB0\xE5\x88\xB7|"
      "\xE9\x85\x8D\xE5\xB8\x83\xE8\xB3\x87\xE6\x96\x99]";
  constexpr char kNameRefused[] =
      "message box \"KELP Sample\": "
      "\"\xE3\x81\x93\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAF\xE4\xBD\xBF"
      "\xE7\x94\xA8\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\xE3\x80\x82\", answered 1";
  const struct {
    const char* script;
    const char* boxes;  // every message box shown
  } japanese[] = {
      {"show\npage 2\nshow\npage 6\nclick 2133\nok\npick 2134 2\nshow\ncancel\n", ""},
      {"pick 2001 3\nok\n", ""},
      {"page 1\nclick 2037\npick 2139 3\ntype 2145 Wide\nkey tab\nok\nok\n", kNameRefused},
  };
  for (const auto& j : japanese) {
    SCOPED_TRACE(j.script);
    std::ofstream(work_ + "/japanese.txt") << j.script;
    const std::string text = Sheet(" --display-language 0 --code-page 932", "japanese.txt");
    std::string boxes;
    for (const std::string& line : kelptest::LinesWith(text, "message box")) boxes += line;
    EXPECT_EQ(boxes, j.boxes) << text;
    EXPECT_EQ(text.find("changed: KPD_kdmPresetNo"), std::string::npos) << text;
    if (j.script[0] == 's') {
      EXPECT_NE(Shown(text, 2078).find(kPresetsJp), std::string::npos) << Shown(text, 2078);
      EXPECT_NE(Shown(text, 2134, true).find(" sel=0 "), std::string::npos)
          << "entry 2 not taken: " << Shown(text, 2134, true);
    }
    EXPECT_EQ(files(), saved);
    EXPECT_EQ(PrinterKey("PresetList3Name"), "Both sides");
  }

  // English again: the preset and the entry, each with its settings.
  const struct {
    const char* script;
    const char* changed;
  } picks[] = {{"page 2\npick 2078 3\nok\n", "changed: KPD_kdmFuncSelectDuplex 0 -> 1"},
               {"page 6\nclick 2133\nok\npick 2134 2\nok\n",
                "changed: KPD_kdmColorMatchingMode KDMCOLORMATCHINGMODE_1 -> KDMCOLORMATCHINGMODE_2"}};
  for (const auto& p : picks) {
    SCOPED_TRACE(p.script);
    std::ofstream(work_ + "/english.txt") << p.script;
    const std::string text = Sheet(" --display-language 1 --code-page 932", "english.txt");
    EXPECT_EQ(text.find("message box"), std::string::npos) << text;
    EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
    EXPECT_NE(text.find(p.changed), std::string::npos) << text;
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PrinterKey(keys[i]), paths[i]) << keys[i];
}

// The data-folder copy of a default preset is the file "Overwrite the
// selected preset" saves into. A copy whose values the user changed where
// the package's default gives one (Double-sided turned to the short edge) is
// not converted when the sheet is shown in Japanese: it keeps its language
// and its values and is the user's preset again in English. A copy the user
// changed only where the default gives nothing (Handout turned to black and
// white) follows the language and keeps that value.
TEST_F(SampleLanguagesRoad, ADefaultPresetTheUserSavedIntoKeepsTheirValues) {
  const std::u16string twoSided = u"C:\\_kelp\\KC52P002.ksr", handout = u"C:\\_kelp\\KC52P003.ksr";
  ASSERT_EQ(PrinterKey("PresetList1"), "C:\\_kelp\\KC52P002.ksr");
  ASSERT_EQ(PrinterKey("PresetList2"), "C:\\_kelp\\KC52P003.ksr");
  auto value = [&](const std::u16string& file, const char* key) {
    EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::u16string k(key, key + std::char_traits<char>::length(key));
    WCHAR out[64] = {};
    GetPrivateProfileStringW(TEXT("KELP Sample"), reinterpret_cast<LPCWSTR>(k.c_str()), TEXT(""), out, 64,
                             reinterpret_cast<LPCWSTR>(file.c_str()));
    return std::string(out, out + lstrlenW(out));
  };
  ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("KELP Sample"), TEXT("kdmDuplexType"), TEXT("2"),
                                         reinterpret_cast<LPCWSTR>(twoSided.c_str())));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("KELP Sample"), TEXT("dmColor"), TEXT("1"),
                                         reinterpret_cast<LPCWSTR>(handout.c_str())));
  const struct {
    const char* args;
    const char* handoutLanguage;
  } shown[] = {{" --display-language 0 --code-page 932", "0"}, {" --display-language 1", "1"}};
  for (const auto& s : shown) {
    SCOPED_TRACE(s.args);
    const std::string text = Sheet(s.args);
    EXPECT_EQ(text.find("message box"), std::string::npos) << text;
    EXPECT_EQ(value(twoSided, "KstLanguage"), "1");
    EXPECT_EQ(value(twoSided, "kdmDuplexType"), "2");
    EXPECT_EQ(value(handout, "KstLanguage"), s.handoutLanguage);
    EXPECT_EQ(value(handout, "dmColor"), "1");
  }
  // In English the preset applies the user's short edge.
  std::ofstream(work_ + "/pick.txt") << "page 2\npick 2078 1\nok\n";
  const std::string text = Sheet(" --display-language 1", "pick.txt");
  EXPECT_NE(text.find("changed: KPD_kdmDuplexType KDMDUPLEXTYPE_1 -> KDMDUPLEXTYPE_2"), std::string::npos)
      << text;
}

// The face the header and footer's list and the copy guard's list show (the
// script's first and second "show"), from the sheet's control lines.
static std::string ShownFaces(const std::string& text) {
  std::istringstream in(text);
  std::string faces;
  for (std::string line; std::getline(in, line);) {
    if (line.find("ComboBox") == std::string::npos ||
        (line.find(" 2647 ") == std::string::npos && line.find(" 2948 ") == std::string::npos))
      continue;
    const size_t at = line.find("shows \"");
    faces += (faces.empty() ? "" : "|") + (at == std::string::npos ? "(none)" : line.substr(at + 6));
  }
  return faces;
}

// The faces of the header and footer and of the copy guard that the settings
// and the presets' copies hold from the install (English: "Arial") show as
// the Japanese default face once the printer is shown in Japanese, and as
// "Arial" again in English (on one Japanese Windows, code page 932).
TEST_F(SampleLanguagesRoad, TheHeaderAndCopyGuardFacesFollowTheLanguagesDefaultFace) {
  std::ofstream(work_ + "/faces.txt") << "page 2\nclick 2103\nclick 2104\nshow\ncancel\nclick 2929\nshow\n"
                                         "cancel\ncancel\n";
  const std::string japanese = "\"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF\" ";
  EXPECT_EQ(ShownFaces(Sheet(" --display-language 0 --code-page 932", "faces.txt")),
            japanese + "|" + japanese);
  EXPECT_EQ(ShownFaces(Sheet(" --display-language 1 --code-page 932", "faces.txt")), "\"Arial\" |\"Arial\" ");
}

// A new image stamp and the header and footer start at sizes inside their
// ranges (the sample describes both sizes), not at 0.
TEST_F(SampleLanguagesRoad, NewStampAndHeaderSizesStartInsideTheirRanges) {
  std::ofstream(work_ + "/sizes.txt")
      << "page 2\nclick 2092\nshow\ncancel\nclick 2103\nclick 2104\nshow\ncancel\ncancel\n";
  const std::string text = Sheet("", "sizes.txt");
  EXPECT_NE(Shown(text, 2344).find("\"100\""), std::string::npos) << Shown(text, 2344);  // percent
  EXPECT_NE(Shown(text, 2345).find("pos=100 range=10..400"), std::string::npos) << Shown(text, 2345);
  EXPECT_NE(Shown(text, 2649).find("\"10\""), std::string::npos) << Shown(text, 2649);  // points
  EXPECT_NE(Shown(text, 2650).find("pos=10 range=6..100"), std::string::npos) << Shown(text, 2650);
}

// The printer shown once in Japanese on a Japanese Windows (the display
// language an installer leaves, code page 932; its lists follow the
// language), then the document sheet an application opens with the printer's
// default device mode, which carries the language the printer's settings
// were made in: the sheet keeps the printer's display language, its preset
// chooser lists the presets (in Japanese) and the name of the preset in force
// is the chooser's. In this process, on the main job's machine.
TEST(SampleLanguageSheet, AnApplicationsSheetShowsThePresetsOfThePrintersLanguage) {
  namespace ui = kelp::sandbox::ui;
  const std::string root = kelptest::StartSampleMachine("kelp-language-sheet");
  ASSERT_FALSE(root.empty());
  const std::u16string printer = u"KELP Sample";
  kelp::sandbox::SetAnsiCodePage(932);
  kelp::sandbox::SetUiLanguage(0x0411);
  ASSERT_TRUE(SysIniWriteString(printer.c_str(), u"KelpInstDone", u"1", u"C:\\_kelp\\KC10T730.ini"));
  ASSERT_TRUE(SysIniWriteString(printer.c_str(), u"DispLang", u"0", u"C:\\_kelp\\KC10T730.ini"));
  // What the Layout page's chooser and the preset name show.
  std::u16string presets, name;
  ui::SetShowHook([&](HWND window) {
    HWND holder = ui::IsPropertySheet(window) ? ui::CurrentPage(window) : window;
    for (HWND c : ui::Children(holder ? holder : window)) {
      const ui::WindowState s = ui::Describe(c);
      if (s.id == 2408) name = s.text;
      if (s.id != 2078) continue;
      presets.clear();
      for (const auto& item : s.items) presets += (presets.empty() ? u"" : u"|") + item;
    }
  });
  std::string error;
  // Shown in Japanese: the printer's own settings, no device mode passed in.
  ASSERT_TRUE(ui::SetScriptText("page 2\nshow\ncancel\n", &error)) << error;
  HANDLE h = nullptr;
  std::u16string n = printer;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(n.data(), &h, &use));
  std::vector<BYTE> out(static_cast<size_t>(DocumentPropertiesW(nullptr, h, n.data(), nullptr, nullptr, 0)));
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, n.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
            IDCANCEL);
  ClosePrinter(h);
  // 標準|両面印刷|配布資料
  const std::u16string japanese = u"\u6A19\u6E96|\u4E21\u9762\u5370\u5237|\u914D\u5E03\u8CC7\u6599";
  EXPECT_EQ(presets, japanese);
  // The application's sheet over the printer's default device mode.
  presets.clear();
  name.clear();
  ASSERT_TRUE(ui::SetScriptText("page 0\nshow\npage 2\nshow\npick 2078 1\nok\n", &error)) << error;
  EXPECT_EQ(kelptest::RunDocumentSheet(printer, &out), IDOK);
  EXPECT_FALSE(ui::ScriptRanDry());
  EXPECT_EQ(presets, japanese);
  EXPECT_EQ(name, u"\u6A19\u6E96");
  EXPECT_NE(reinterpret_cast<const DEVMODEW*>(out.data())->dmDuplex, DMDUP_SIMPLEX);
  ui::SetShowHook(nullptr);
  kelptest::EndSampleMachine(root);
}

}  // namespace
