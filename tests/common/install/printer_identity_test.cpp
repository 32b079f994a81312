// A printer an earlier build set up (its name mark, no identity) gets its
// identity at the first context that may write its printer data, and takes
// up once what that build kept for it: under the names that build gave its
// sections (a blank at the end or a bracket once a comma), or where a start
// of that build moved them without recording the name (their owner mark).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "common/install/printer_rename.h"
#include "common/paths/printer_data.h"
#include "common/storage/fixed_printer_values.h"
#include "tests/support/install_fixture.h"

namespace {

using kelptest::N;
using kelptest::W;

class PrinterIdentityTest : public kelptest::InstallTest {
 protected:
  std::string FileText(const std::u16string& path) {
    std::ifstream in(kelp::sandbox::HostPath(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string Raw(const std::u16string& section, const std::u16string& key, const std::u16string& file) {
    WCHAR out[kPathBuffer] = {};
    GetPrivateProfileStringW(W(section), W(key), TEXT(""), out, kPathBuffer, W(file));
    return N(out);
  }
};

TEST_F(PrinterIdentityTest, AnEarlierBuildsSectionsAreTakenUpOnceUnderTheNamesItUsed) {
  const std::u16string userIni = u"C:\\_kelp\\KC10T730.ini", list = u"C:\\_kelp\\mine.ksr";
  const struct {
    const char* what;
    std::u16string name, mark;  // the printer's name, and the one its mark holds
    std::u16string stored;      // the section name that build wrote
    std::u16string owner;       // the owner mark it wrote ("" for none)
    std::u16string section;     // the printer's section now
  } cases[] = {
      {"a blank at the end, once a comma", u"KELP Sample ", u"KELP Sample ", u"KELP Sample,", u"",
       u"KELP Sample,_"},
      {"brackets, once commas", u"Printer [2]", u"Printer [2]", u"Printer ,2,", u"", u"Printer ,(2,)"},
      {"renamed, the sections under the mark", u"KELP Upstairs", u"KELP Sample", u"KELP Sample", u"",
       u"KELP Upstairs"},
      {"renamed, moved by a start that could not record it", u"KELP Upstairs", u"KELP Sample",
       u"KELP Upstairs", u"KELP Sample", u"KELP Upstairs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    built_.clear();
    open_.clear();
    SetUp();
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\_kelp"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    HANDLE printer = AddPrinter(c.name);
    ASSERT_NE(printer, nullptr);
    ASSERT_TRUE(PathWritePrinterDataString(printer, W(c.mark), static_cast<DWORD>((c.mark.size() + 1) * 2),
                                           TEXT("KELPPrinterName")));
    // What the earlier build kept, under the names it gave.
    for (const auto& [key, value] : {std::pair<std::u16string, std::u16string>{u"Count", u"1"},
                                     {u"PresetList0", list},
                                     {u"PresetList0Name", u"Mine"},
                                     {u"SectionOwner", c.owner}})
      if (!value.empty()) {
        ASSERT_TRUE(WritePrivateProfileStringW(W(c.stored), W(key), W(value), W(kModelIni)));
      }
    ASSERT_TRUE(WritePrivateProfileStringW(W(c.stored), TEXT("DispLang"), TEXT("1"), W(userIni)));
    const std::string header = "[" + N(W(c.stored)) + "]";
    WriteText(list, header + "\r\nkdmFuncSelectDuplex=1\r\n");

    Build(printer);
    WCHAR id[kPrinterIdChars] = {};
    ASSERT_TRUE(StoreReadPrinterId(printer, id));
    EXPECT_EQ(Raw(c.section, u"PrinterId", kModelIni), N(id));
    EXPECT_EQ(Raw(c.section, u"PresetList0Name", kModelIni), "Mine");
    EXPECT_EQ(Raw(c.section, u"SectionOwner", kModelIni), "");
    EXPECT_EQ(Raw(c.section, u"DispLang", userIni), "1");
    const std::string text = FileText(list);
    EXPECT_NE(text.find("[" + N(W(c.section)) + "]\r\nkdmFuncSelectDuplex=1"), std::string::npos) << text;
    if (c.stored != c.section) {
      EXPECT_EQ(Raw(c.stored, u"PresetList0Name", kModelIni), "");
      EXPECT_EQ(text.find(header), std::string::npos) << text;
    }
    // Once: a later context finds them in place and writes nothing.
    const std::string model = FileText(kModelIni);
    kelp::sandbox::SetTickCount(GetTickCount() + 10000);
    Build(printer);
    EXPECT_EQ(FileText(kModelIni), model);
  }
}

}  // namespace
