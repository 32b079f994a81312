// Fixed printer-data and registry values: the exact byte forms of the file
// names (with and without terminator), the printer-name mark, the print-log
// defaults, the custom-setup switch, and the printer's default device mode
// taken only when it is the driver's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/paths/printer_data.h"
#include "common/storage/fixed_printer_values.h"
#include "common/storage/machine_settings.h"
#include "common/storage/printer_default_devmode.h"
#include "tests/common/storage/storage_fixture.h"

namespace {

using storagetest::StorageTest;

// Pastes the u prefix onto the text, so it takes string literals only; the characters are 16 bits
// wide whatever the compiler's wchar_t is.
#define W(x) reinterpret_cast<const WCHAR*>(u##x)

// Builds the expected stored bytes, low byte first: "K" (0x4B) becomes 4B 00, and the terminator
// adds two zero bytes. An empty text with a terminator is therefore two bytes long, not empty.
std::string Utf16(const std::u16string& text, bool terminated) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  if (terminated) out += std::string(2, '\0');
  return out;
}

std::u16string S(const WCHAR* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

class FixedValuesTest : public StorageTest {
 protected:
  // The driver again, now with a help file.
  void WithHelpFile() {
    kelp::sandbox::DriverSetup d;
    d.name = driver_;
    d.data_file = kelptest::kSampleDataFile;
    d.help_file = u"KC52H1FR.HLP";
    ASSERT_TRUE(kelp::sandbox::InstallDriver(d));
  }
  // Returns the value's raw bytes, zeros included. A missing key, a missing value and a value over
  // 1024 bytes all come back as an empty string; when the key cannot be opened, *type is not
  // touched either.
  std::string MachineValue(const WCHAR* key, const WCHAR* name, DWORD* type = nullptr) {
    HKEY h = nullptr;
    std::string out;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return out;
    BYTE bytes[1024];
    // Goes in as the buffer's capacity and comes back as the number of bytes stored, which sets
    // the length of the result.
    DWORD size = sizeof bytes;
    DWORD t = 0;
    if (RegQueryValueExW(h, name, nullptr, &t, bytes, &size) == ERROR_SUCCESS)
      out.assign(reinterpret_cast<const char*>(bytes), size);
    if (type) *type = t;
    RegCloseKey(h);
    return out;
  }
};

// Compares whole byte strings, so a terminator too many or too few fails: "KC52T205.DLL" must be
// 24 bytes, "kelpgr.dll" with its zero 22. DriverEDFileName comes from the INI file put in place
// here, HelpFileName from the reinstalled driver.
TEST_F(FixedValuesTest, DriverFileNamesKeepTheirTerminatorsAsStored) {
  WithHelpFile();
  PutFile(kelp::sandbox::DriverDirectory() + u"\\KC52M312.ini",
          "[DriversFileName]\r\nDriverEDFileName=KC52X1US.DLL\r\n");
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  EXPECT_TRUE(StoreWriteDriverFileNames(printer_, ctx));
  // The two constants without a terminating zero, the others with one.
  EXPECT_EQ(PrinterValue(u"SPLUserModePrinterDriver"), Utf16(u"KC52T205.DLL", false));
  EXPECT_EQ(PrinterValue(u"DriverIniFileName"), Utf16(u"KC52M310.ini", false));
  EXPECT_EQ(PrinterValueType(u"DriverIniFileName"), static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(PrinterValue(u"DriverGRFileName"), Utf16(u"kelpgr.dll", true));
  EXPECT_EQ(PrinterValue(u"DriverEDFileName"), Utf16(u"KC52X1US.DLL", true));

  EXPECT_TRUE(StoreWriteHelpFileName(ctx));
  EXPECT_EQ(PrinterValue(u"HelpFileName"), Utf16(u"KC52H1FR.HLP", true));
  WCHAR help[64];
  EXPECT_TRUE(StoreReadHelpFileName(help, 64, ctx));
  EXPECT_EQ(S(help), u"KC52H1FR.HLP");
  EXPECT_TRUE(StoreWriteLogFileName(TRUE, ctx));
  EXPECT_EQ(PrinterValue(u"LogFileName"), Utf16(u"kelpgr.log", true));

  EXPECT_TRUE(StoreWriteDriverNameValue(printer_));
  EXPECT_EQ(PrinterValue(u"DriverName"), Utf16(driver_, true));
  // The value is handed over as raw bytes, so 1 is stored as 01 00 00 00 and must carry the type
  // REG_DWORD.
  const DWORD probe = 1;
  EXPECT_TRUE(StoreWritePermission(printer_, &probe, sizeof probe));
  EXPECT_EQ(PrinterValue(u"Permission"), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(PrinterValueType(u"Permission"), static_cast<DWORD>(REG_DWORD));
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(FixedValuesTest, EmptyOrMissingNamesAreNotWritten) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  // No driver INI, no help file: nothing to write.
  EXPECT_TRUE(StoreWriteDriverFileNames(printer_, ctx));
  EXPECT_FALSE(HasPrinterValue(u"DriverEDFileName"));
  // The two writers report an absent name differently: the driver file names still return TRUE
  // with DriverEDFileName left out, while the help file name returns FALSE.
  EXPECT_FALSE(StoreWriteHelpFileName(ctx));
  EXPECT_FALSE(HasPrinterValue(u"HelpFileName"));
  WCHAR name[16];
  EXPECT_FALSE(SysGetHelpFileName(printer_, name, 16));
  // A name that does not fit the caller's buffer is not cut.
  EXPECT_FALSE(SysGetDriverFileName(printer_, name, 6));
  // "kelpgr.dll" takes 11 WCHARs with its terminator: the 6 offered above are too few, 16 are
  // enough.
  EXPECT_TRUE(SysGetDriverFileName(printer_, name, 16));
  EXPECT_EQ(S(name), u"kelpgr.dll");
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(FixedValuesTest, PrinterNameMarkReadsBackWithinItsBuffer) {
  EXPECT_TRUE(StoreWritePrinterNameMark(printer_));
  EXPECT_EQ(PrinterValue(u"KELPPrinterName"), Utf16(printerName_, true));
  WCHAR mark[kPrinterNameMarkChars];
  EXPECT_TRUE(StoreReadPrinterNameMark(printer_, mark));
  EXPECT_EQ(S(mark), printerName_);
  // This reader refuses a null buffer, whereas StoreLoadPrinterNameMark below takes null as the
  // request to fill the context's cache.
  EXPECT_FALSE(StoreReadPrinterNameMark(printer_, nullptr));
  // A stored name of 300 characters without a terminator is cut, not overrun.
  SetPrinterValue(u"KELPPrinterName", Utf16(std::u16string(300, u'P'), false), REG_SZ);
  EXPECT_FALSE(StoreReadPrinterNameMark(printer_, mark));
  // 260 characters without a terminator are the longest form tried that is accepted. The reader
  // has to add the zero itself, so the buffer needs room for 261 WCHARs.
  SetPrinterValue(u"KELPPrinterName", Utf16(std::u16string(260, u'P'), false), REG_SZ);
  EXPECT_TRUE(StoreReadPrinterNameMark(printer_, mark));
  EXPECT_EQ(S(mark), std::u16string(260, u'P'));
  // Without a buffer it lands in the context's printer-name cache.
  SetPrinterValue(u"KELPPrinterName", Utf16(u"Old name", true), REG_SZ);
  // The stored mark now differs from the printer's real name, so finding "Old name" in the cache
  // proves that it was read from printer data.
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  EXPECT_TRUE(StoreLoadPrinterNameMark(printer_, nullptr, ctx));
  EXPECT_EQ(S(ctx->work->printerName), u"Old name");
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(FixedValuesTest, PrintLogDefaultsFillOnlyWhatIsMissingOrEmpty) {
  const WCHAR* key = W("Software\\ORLIX\\PrintLog");
  // The directory and size hold raw registry bytes. "-" stands for a value that is not written at
  // all, which keeps it apart from an empty text that is stored as a lone terminator.
  struct Case {
    const char* what;
    std::string directory;  // "-": missing
    std::string size;       // "-": missing
    std::string expectedDirectory;
    std::string expectedSize;
  };
  const std::string fallback = Utf16(u"C:\\Windows\\temp\\PrintLog", true);
  const std::string own = Utf16(u"D:\\logs", true);
  // The default size is 0x40, or 64. In the second case only the directory is replaced and the
  // size 0x10 stays. The third stores a size of just two bytes, which must survive unchanged: a
  // value that is present is not brought to DWORD length.
  const Case cases[] = {
      {"both missing", "-", "-", fallback, std::string("\x40\0\0\0", 4)},
      {"directory empty", Utf16(u"", true), std::string("\x10\0\0\0", 4), fallback,
       std::string("\x10\0\0\0", 4)},
      {"both present", own, std::string("\x05\0", 2), own, std::string("\x05\0", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left; otherwise its values would count as present and no
    // default would be written.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
    if (c.directory != "-")
      PathWriteMachineValue(key, W("LogFileDirectory"), c.directory.data(), c.directory.size(), REG_SZ);
    if (c.size != "-")
      PathWriteMachineValue(key, W("MaxLogFileSize"), c.size.data(), c.size.size(), REG_DWORD);
    StoreInitPrintLogRegistry(nullptr);
    DWORD type = 0;
    EXPECT_EQ(MachineValue(key, W("LogFileDirectory"), &type), c.expectedDirectory);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(MachineValue(key, W("MaxLogFileSize"), &type), c.expectedSize);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  }
}

TEST_F(FixedValuesTest, SaveDeviceSetupIsOnOnlyForOne) {
  const WCHAR* key = W("Software\\ORLIX\\KelpDrvCustomSetup");
  EXPECT_FALSE(StoreIsSaveDeviceSetupOn());
  // 2 would pass a mere non-zero test, and 0x101 would pass one that looks at the low byte alone;
  // both must read as off.
  for (DWORD v : {1u, 2u, 0u, 0x101u}) {
    PathWriteMachineValue(key, W("SaveDeviceSetup"), &v, sizeof v, REG_DWORD);
    EXPECT_EQ(StoreIsSaveDeviceSetupOn(), v == 1) << v;
  }
  // Registry text under the driver's key, as written and read back.
  EXPECT_TRUE(StoreWriteDriverRegistry(W("SpoolDirectory"), W("D:\\spool"), 18));
  // The write above was given a size in bytes, 18 for eight characters and the terminator; the
  // read gets the array's length in WCHARs.
  WCHAR text[32];
  EXPECT_TRUE(StoreReadDriverRegistry(W("SpoolDirectory"), text, 32));
  EXPECT_EQ(S(text), u"D:\\spool");
}

// The printer's default device mode is taken only when it is the driver's:
// one of another model leaves the caller's block as it was.
TEST_F(FixedValuesTest, DefaultDevmodeOfAnotherModelLeavesTheBlockAlone) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  // The block is the public part of 220 bytes followed by the private part of 1016, 1236 in all.
  // Offsets 64, 68 and 70 are dmSpecVersion, dmSize and dmDriverExtra of DEVMODEW. They are filled
  // in properly so that the signature, at the first private byte, is all that gives the block
  // away.
  std::string devmode(1236, '\0');
  const WORD publicSize = 220, privateSize = 1016, spec = 0x401;
  std::memcpy(&devmode[64], &spec, 2);
  std::memcpy(&devmode[68], &publicSize, 2);
  std::memcpy(&devmode[70], &privateSize, 2);
  std::memcpy(&devmode[220], "XXXX", 4);  // not the driver's signature
  kelp::sandbox::PrinterSetup p;
  p.name = printerName_;
  p.driver = driver_;
  p.devmode = devmode;
  // The default device mode is set by installing the printer anew, so the old handle is closed
  // first. Clearing printer_ keeps it from holding a closed handle if an ASSERT below ends the
  // test.
  ClosePrinter(printer_);
  printer_ = nullptr;
  kelp::sandbox::RemovePrinter(printerName_);
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name_), &printer_, &defaults));
  // The context was built with the handle closed above and needs the new one before the Store
  // calls use it.
  ctx->printer = printer_;
  EXPECT_TRUE(StoreHasPrinterDefaultDevmode(printer_));
  // A copy of the whole block, so that a refused load which had changed even one byte would show.
  std::string before(reinterpret_cast<const char*>(ctx->settings), 1236);
  EXPECT_FALSE(StoreLoadPrinterDefaultDevmode(ctx));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->settings), 1236), before);
  // The copy alone takes it (its shape is the driver's).
  EXPECT_TRUE(StoreCopyPrinterDefaultDevmode(ctx));
  // The foreign signature is now in the settings, so the check for it belongs to
  // StoreLoadPrinterDefaultDevmode and not to the copy; a caller of the copy alone has to check
  // for itself.
  EXPECT_EQ(std::memcmp(ctx->settings + 220, "XXXX", 4), 0);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

}  // namespace
