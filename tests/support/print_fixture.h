// A sandbox machine ready to print: the built rendering library, the sample
// model's description and the spool output library stand-in in the driver
// directory, and the printer "KELP Sample". The stand-in writes the stream of
// each document to a file that the test decodes, and notes every call.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {

inline constexpr char16_t kPrintPrinter[] = u"KELP Sample";
inline constexpr char16_t kPrintDriver[] = u"KELP Sample Driver";
inline constexpr char16_t kStreamFile[] = u"C:\\Windows\\Temp\\print.stream";
inline constexpr char16_t kCallsFile[] = u"C:\\Windows\\Temp\\print.calls";

class PrintTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    namespace fs = std::filesystem;
    dir_ = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
    std::error_code ec;
    fs::create_directories(dir_, ec);
    const fs::path bin = fs::path(BinaryDir()) / "bin", standins = fs::path(BinaryDir()) / "standins";
    ASSERT_TRUE(
        fs::copy_file(bin / "kelpgr.so", dir_ / "kelpgr.dll", fs::copy_options::overwrite_existing, ec))
        << ec.message();
    ASSERT_TRUE(fs::copy_file(standins / "KC52T205.so", dir_ / "KC52T205.DLL",
                              fs::copy_options::overwrite_existing, ec))
        << ec.message();
    ASSERT_TRUE(fs::copy_file(fs::path(SourceDir()) / "models" / "KC52M311.KDS", dir_ / "KC52M311.KDS",
                              fs::copy_options::overwrite_existing, ec));
    kelp::sandbox::DriverSetup driver;
    driver.name = kPrintDriver;
    driver.data_file = u"KC52M311.KDS";
    driver.dependent_files = {u"KC52T205.DLL"};
    ASSERT_TRUE(kelp::sandbox::InstallDriver(driver));
    kelp::sandbox::PrinterSetup printer;
    printer.name = kPrintPrinter;
    printer.driver = kPrintDriver;
    printer.port = u"IP_192.168.0.20";
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(printer));
    SetOutput(u"Output", u"Stream", kStreamFile);
    SetOutput(u"Output", u"Calls", kCallsFile);
  }

  // A setting of the output library stand-in (KC52T205.ini).
  void SetOutput(const char16_t* section, const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(section, key, value, (DriverDir() + u"KC52T205.ini").c_str());
  }
  // Installs the render filter stand-in and lists it in the plug-in list file.
  void InstallFilter(const std::u16string& id = u"KelpStreamCounter") {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy_file(fs::path(BinaryDir()) / "standins" / "KELPFILT.so", dir_ / "KELPFILT.DLL",
                  fs::copy_options::overwrite_existing, ec);
    std::u16string ini = DriverDir() + u"DUZIRIVO.ini";
    WritePrivateProfileStringW(u"iKELPFilter", u"Count", u"1", ini.c_str());
    WritePrivateProfileStringW(u"iKELPFilter", u"PluginID0", id.c_str(), ini.c_str());
    WritePrivateProfileStringW(id.c_str(), u"Name", u"Stream counter", ini.c_str());
    WritePrivateProfileStringW(id.c_str(), u"InstallPath", u"KELPFILT.DLL", ini.c_str());
  }
  std::u16string FilterIni() const { return DriverDir() + u"KELPFILT.ini"; }

  std::u16string DriverDir() const { return kelp::sandbox::DriverDirectory() + u"\\"; }

  // The stream file's bytes, read straight into the vector (a raster page's
  // stream runs to tens of megabytes).
  std::vector<uint8_t> StreamBytes() const {
    std::ifstream in(Host(kStreamFile), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(in ? bytes.size() : static_cast<size_t>(in.gcount()));
    return bytes;
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    std::istringstream in(FileText(kCallsFile));
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
  }

  std::filesystem::path dir_;
};

}  // namespace kelptest
