// The README's main job: the host creates a sandbox, installs the sample
// printer and a connection to it through the spooler (the driver gives the
// default device mode and hears the printer events), the spooler of that
// sandbox then knows the printer with the built driver and the sample model's
// files, and an application's questions get the driver's answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

std::string Host(const std::string& root, const std::string& args, int* status) {
  return kelptest::RunHost(root, args, status);
}

TEST(SampleInstall, MainJobInstallsTheSamplePrinter) {
  std::string root = kelptest::MakeTempDir("kelp-main-job");
  ASSERT_FALSE(root.empty());
  std::string cmd = kelptest::BinaryDir() + "/bin/kelphost --sandbox " + root + " --locale " +
                    kelptest::kSandboxLocaleName + " main";
  FILE* out = popen(cmd.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  EXPECT_EQ(pclose(out), 0) << text;
  EXPECT_NE(text.find("printer KELP Sample"), std::string::npos) << text;
  // The application's view through DeviceCapabilitiesW and DocumentPropertiesW.
  for (const char* line : {"DC_PAPERS             29:", "DC_ENUMRESOLUTIONS    2: 600x600 1200x1200",
                           "DC_COPIES             999", "size query (fMode 0): 1236",
                           "DM_OUT_BUFFER: 1 (IDOK)", "private part: this driver's, current version"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The spooler's calls ran the driver's install for the printer and for the
  // connection, and an entry point finds both up to date.
  EXPECT_NE(text.find("AddPrinterW: DrvConvertDevMode gave the default device mode (1236 bytes), "
                      "PRINTER_EVENT_INITIALIZE done"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("printer data BatchInstallDone: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("AddPrinterConnectionW: PRINTER_EVENT_ADD_CONNECTION done"), std::string::npos) << text;
  const char kChecked[] = "install check of an entry point (DocumentPropertiesW): up to date";
  const size_t first = text.find(kChecked);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(kChecked, first + 1), std::string::npos) << text;
  EXPECT_NE(text.find("orxdb.ini [KELP 4520 Status] LoadDll=KCSTMON.dll ResDll=Quodat64.dll"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("presets 3"), std::string::npos) << text;
  EXPECT_NE(text.find("stamps 3: Confidential, Draft, Copy"), std::string::npos) << text;

  ASSERT_TRUE(kelp::sandbox::SetRoot(root));
  HANDLE h = nullptr;
  WCHAR name[] = TEXT("KELP Sample");
  ASSERT_TRUE(OpenPrinterW(name, &h, nullptr));
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 3, info.data(), needed, &needed));
  const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  for (LPCWSTR file : {d3->pDriverPath, d3->pConfigFile, d3->pDataFile})
    EXPECT_NE(GetFileAttributesW(file), INVALID_FILE_ATTRIBUTES)
        << "the driver's files are in the driver directory";
  // Added through the spooler, the printer has the driver's default device mode.
  GetPrinterW(h, 2, nullptr, 0, &needed);
  info.resize(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(dm, nullptr);
  EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, 1236);
  ClosePrinter(h);
  WCHAR connection[] = TEXT("\\\\PRINTSRV\\KELP Sample");
  ASSERT_TRUE(OpenPrinterW(connection, &h, nullptr));
  GetPrinterW(h, 2, nullptr, 0, &needed);
  info.resize(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, info.data(), needed, &needed));
  EXPECT_NE(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pServerName, nullptr)
      << "the second one is a connection";
  ClosePrinter(h);

  // The sample document printed as the printer's defaults say (vector mode,
  // colour), then in raster mode, each with its picture.
  const size_t defaults =
      text.find("printing the sample document on \"KELP Sample\" as the printer's defaults say");
  const size_t raster = text.find("printing the sample document on \"KELP Sample\" in raster mode");
  ASSERT_NE(defaults, std::string::npos) << text;
  ASSERT_NE(raster, std::string::npos) << text;
  EXPECT_NE(text.find("24 bits per pixel, vector mode", defaults), std::string::npos) << text;
  EXPECT_LT(text.find("24 bits per pixel, vector mode", defaults), raster) << text;
  EXPECT_NE(text.find("24 bits per pixel, raster mode", raster), std::string::npos) << text;
  for (const char* png : {"sample-page1.png", "sample-raster-page1.png"})
    EXPECT_NE(text.find(std::string("page 1 drawn into ") + root + "/" + png), std::string::npos)
        << png << "\n"
        << text;

  // A sandbox folder of the user's is kept: a second main job uses what it
  // finds there instead of failing on a printer that exists.
  int again = -1;
  const std::string second = Host(root, "main", &again);
  EXPECT_EQ(again, 0) << second;
  EXPECT_NE(second.find("\"KELP Sample\" is already installed: used as it is"), std::string::npos) << second;
  EXPECT_NE(second.find("\"\\\\PRINTSRV\\KELP Sample\" is already installed: used as it is"),
            std::string::npos)
      << second;
  kelptest::RemoveTree(root);
}

// The sample printer's sheets opened by the host headless: every page
// printed and drawn, a script that visits a page and accepts.
TEST(SampleInstall, HostOpensTheSheets) {
  std::string root = kelptest::MakeTempDir("kelp-sheets");
  ASSERT_FALSE(root.empty());
  int status = -1;
  std::string text = Host(root, "install \"KELP Sample\"", &status);
  ASSERT_EQ(status, 0) << text;
  const std::string script = root + "/script.txt", pictures = root + "/pictures";
  FILE* f = fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("# the Basic page, then OK\npage 1\nok\n", f);
  fclose(f);
  text = Host(root, "sheet \"KELP Sample\" --script " + script + " --png " + pictures, &status);
  EXPECT_EQ(status, 0) << text;
  for (const char* line :
       {"8 pages", "page 1 \"Basic\": 54 controls", "page 7 \"Settings\"", "DM_OUT_BUFFER): 1 (IDOK)"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  for (int i = 0; i < 8; ++i) {
    FILE* png = fopen((pictures + "/page-" + std::to_string(i) + ".png").c_str(), "rb");
    EXPECT_NE(png, nullptr) << i;
    unsigned char magic[4] = {};
    if (png) {
      EXPECT_EQ(fread(magic, 1, 4, png), 4u);
      fclose(png);
    }
    EXPECT_EQ(magic[1], 'P');
  }
  text = Host(root, "sheet \"KELP Sample\" --printer", &status);
  EXPECT_EQ(status, 0) << text;
  EXPECT_NE(text.find("4 pages"), std::string::npos) << text;
  EXPECT_NE(text.find("PrinterProperties: FALSE"), std::string::npos) << "without a script it is cancelled\n"
                                                                      << text;
  kelptest::RemoveTree(root);
}

}  // namespace
