// The print-server synchronisation on a terminal-server sandbox against the
// stand-in of the server-connection module, whose print server is the folder
// C:\PrintServer: the printer's settings fetched when the printer is set up
// and applied once by the next document-properties call; server names that
// would leave the printer's folder refused; the server types; the server's
// device mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/devquery/device_query_state.h"
#include "common/install/install.h"
#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/sys/memory.h"
#include "common/sys/os_version.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "tests/ui64/outside_fixture.h"
#include "ui64/serversync/server_sync.h"

namespace kelptest {
namespace {

constexpr char16_t kServerIni[] = u"C:\\PrintServer\\server.ini";
constexpr char16_t kServerKelp[] = u"C:\\PrintServer\\root\\_kelp";
constexpr char16_t kServerPrinter[] = u"Office Printer";

// ASCII texts both ways.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ServerSyncTest : public OutsideTestOf<UiInstallTest> {
 protected:
  void SetUp() override {
    OutsideTestOf<UiInstallTest>::SetUp();
    // A printer set up before the server is reachable (its model INI names
    // the file the server holds a copy of).
    probe_ = Add(u"Probe");
    const std::u16string modelIni = ModelIni(u"Probe");
    modelIniName_ = modelIni.substr(modelIni.rfind(u'\\') + 1);
    TerminalServer();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ORLIX\\Solvane Printer Driver", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    const DWORD one = 1;
    RegSetValueExW(key, u"QMBIDI_FLG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegCloseKey(key);
    InstallStandin("QMBIDISS.so", u"C:\\Windows\\system32\\QMBIDISS.dll");
    CreateDirectoryW(u"C:\\PrintServer", nullptr);
    CreateDirectoryW(u"C:\\PrintServer\\root", nullptr);
    CreateDirectoryW(kServerKelp, nullptr);
    Ini(kServerIni, u"Server", u"Type", u"18");
    Ini(kServerIni, u"Server", u"Name", kServerPrinter);
    ServerFile(u"KC10T731.ini", "[Office Printer]\r\nBidiFlag=1\r\nBidiFunc=3\r\n");
    ServerFile(u"P1.ksd", "[Office Printer]\r\n");
  }

  static void ServerFile(const std::u16string& name, const std::string& text) {
    std::ofstream(kelp::sandbox::HostPath(std::u16string(kServerKelp) + u"\\" + name), std::ios::binary)
        << text;
  }
  // The server's copy of the model INI, listing one preset.
  void ServerModelIni(const std::u16string& presetValue) {
    const std::u16string copy = std::u16string(kServerKelp) + u"\\" + ModelIniName();
    Ini(copy, kServerPrinter, u"Count", u"1");
    Ini(copy, kServerPrinter, u"PresetList0", presetValue);
    Ini(copy, kServerPrinter, u"PresetList0Name", u"Draft");
    Ini(copy, kServerPrinter, u"QualityCount", u"0");
  }
  // A printer added through the spooler, then initialised by the install as
  // the printer event does (its mode 1 runs the fetch).
  HANDLE SetUpPrinter(const std::u16string& name) {
    HANDLE h = Add(name);
    EXPECT_EQ(InstApplyInstallData(h, nullptr, 0, kInstModeInitialize), 1);
    return h;
  }
  const std::u16string& ModelIniName() const { return modelIniName_; }
  std::u16string DataFolder(HANDLE printer) {
    WCHAR path[MAX_PATH + 1] = {};
    SysGetDataFolderOfPrinter(path, MAX_PATH + 1, printer);
    return reinterpret_cast<const char16_t*>(path);
  }

  HANDLE probe_ = nullptr;
  std::u16string modelIniName_;
};

TEST_F(ServerSyncTest, APrinterTakesItsSettingsFromThePrintServerOnce) {
  ServerModelIni(u"%SystemDrive%\\_kelp\\P1.ksd");
  // The value of a printer-section key on the server.
  DriverContext* c0 = Build(probe_);
  const std::u16string memoryName =
      reinterpret_cast<const char16_t*>(OptFindKey(c0, opt::kdmPrinterMemory)->valueName);
  Ini(kServerIni, u"PrinterData", memoryName, u"00001000");

  HANDLE h = SetUpPrinter(u"Desk/Printer");  // the folder of a name with a slash drops it
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Data(h, u"MurvelConnection"), 1u);
  EXPECT_EQ(Data(h, u"MurvelIni"), 1u);
  EXPECT_EQ(Data(h, u"PresetRefresh"), 1u);
  EXPECT_EQ(Data(h, memoryName), 0x100000u) << "the server printer's value";
  const std::u16string folder = DataFolder(h) + u"\\DeskPrinter";
  EXPECT_TRUE(Exists(folder + u"\\KC10T731.ini"));
  EXPECT_TRUE(Exists(folder + u"\\P1.ksd"));
  EXPECT_EQ(IniText(folder + u"\\" + ModelIniName(), u"murvel", u"MurvelFlg"), u"1");
  EXPECT_EQ(IniText(kServerIni, u"Asked", u"SetDevmodeExport"), u"DrvConvertDevMode");
  EXPECT_EQ(IniText(kServerIni, u"Asked", u"Cleared"), u"Desk/Printer");
  EXPECT_EQ(IniText(kServerIni, u"Asked", u"Disconnects"), IniText(kServerIni, u"Asked", u"Connects"));
  EXPECT_EQ(SyncFetchServerSettingsEx(Build(h)), 1) << "connected: nothing more to fetch";

  // The user's next document-properties call applies the fetched files once
  // to the user's copy of the model INI (the user may not write the
  // printer's data: the fetched copy's mark keeps it to once), and the
  // server's client-state section becomes the printer's.
  Document(u"Desk/Printer");
  EXPECT_EQ(IniText(folder + u"\\" + ModelIniName(), u"murvel", u"MurvelFlg"), u"2");
  const std::u16string clientIni = DataFolder(h) + u"\\KC10T731.ini";
  EXPECT_EQ(IniText(clientIni, u"Desk/Printer", u"BidiFlag"), u"1");
  EXPECT_EQ(IniText(clientIni, u"Desk/Printer", u"BidiFunc"), u"3");
  // The next load by someone who may write the printer's data merges it.
  DriverContext* c = Build(h);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(BidiClientFlagPresent(c));
  EXPECT_EQ(SyncServerState(c), 1);
  const std::u16string local = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(c));
  EXPECT_NE(local, ModelIni(u"Desk/Printer"));
  EXPECT_EQ(IniText(local, CtxGetPrinterSection(c), u"PresetList0"), DataFolder(h) + u"\\P1.ksd");
  EXPECT_EQ(IniText(local, CtxGetPrinterSection(c), u"PresetList0Name"), u"Draft");
  EXPECT_TRUE(Exists(DataFolder(h) + u"\\P1.ksd")) << "the preset saved as the printer's own";
  EXPECT_EQ(SyncApplyServerFiles(c), 0) << "applied once";
}

// A server whose lists run past what the printer's lists hold: every stamp
// the stamp list holds is copied (70 here; the list holds 256), presets and
// quality entries up to their lists' sizes (16 and 8); each count says what
// was copied.
TEST_F(ServerSyncTest, ListsAreCopiedAsFarAsTheyHoldWithCountsThatSaySo) {
  DriverContext* c0 = Build(probe_);
  ASSERT_NE(c0, nullptr);
  const std::u16string language = reinterpret_cast<const char16_t*>(ListGetLanguageSection(c0));
  const std::string charKey = Narrow(reinterpret_cast<const char16_t*>(OptGetKeyName(c0, opt::wdmWmChar)));
  auto stampSection = [&](int n) {
    WCHAR section[kListSectionChars];
    ListMakeStampKey(section, n, c0);
    return std::u16string(reinterpret_cast<const char16_t*>(section));
  };
  constexpr int kStamps = 70, kPresets = 20, kQuality = 12;
  std::string text = "[Office Printer]\r\nCount=" + std::to_string(kPresets) +
                     "\r\nQualityCount=" + std::to_string(kQuality) + "\r\n";
  for (int n = 0; n < kPresets; ++n) {
    const std::string file = "P" + std::to_string(n) + ".ksd";
    text += "PresetList" + std::to_string(n) + "=%SystemDrive%\\_kelp\\" + file + "\r\n";
    ServerFile(Wide(file), "[Office Printer]\r\n");
  }
  for (int n = 0; n < kQuality; ++n) {
    const std::string file = "Q" + std::to_string(n) + ".ksq";
    text += "QualityList" + std::to_string(n) + "=%SystemDrive%\\_kelp\\" + file + "\r\n";
    ServerFile(Wide(file), "[Office Printer]\r\n");
  }
  text += "[" + Narrow(language) + "]\r\nStampCount=" + std::to_string(kStamps) + "\r\n";
  for (int n = 0; n < kStamps; ++n)
    text += "[" + Narrow(stampSection(n)) + "]\r\nkdmWmKind=1\r\n" + charKey + "=Stamp " + std::to_string(n) +
            "\r\n";
  ServerFile(ModelIniName(), text);

  HANDLE h = SetUpPrinter(u"P4");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Data(h, u"MurvelIni"), 1u);
  EXPECT_FALSE(Exists(DataFolder(h) + u"\\P4\\P16.ksd")) << "a preset the list cannot hold is not fetched";
  Document(u"P4");
  DriverContext* c = Build(h);
  ASSERT_NE(c, nullptr);
  const std::u16string local = reinterpret_cast<const char16_t*>(CtxGetModelIniPath(c));
  const std::u16string section = reinterpret_cast<const char16_t*>(CtxGetPrinterSection(c));
  EXPECT_EQ(IniText(local, language, u"StampCount"), u"70");
  EXPECT_EQ(ListGetStampCount(c), kStamps);
  const std::u16string key = Wide(charKey);
  for (int n : {0, 63, 64, kStamps - 1})
    EXPECT_EQ(IniText(local, stampSection(n), key), Wide("Stamp " + std::to_string(n))) << n;
  EXPECT_EQ(IniText(local, section, u"Count"), u"16");
  EXPECT_EQ(IniText(local, section, u"QualityCount"), u"8");
  EXPECT_EQ(IniText(local, section, u"PresetList16"), u"");
  EXPECT_EQ(IniText(local, section, u"QualityList8"), u"");
}

TEST_F(ServerSyncTest, ServerNamesThatWouldLeaveThePrintersFolderAreRefused) {
  for (const std::u16string value :
       {u"%SystemDrive%\\_kelp\\../../evil.ksd", u"%SystemDrive%\\_kelp\\..",
        u"%SystemDrive%\\_kelp\\C:evil.ksd", u"%SystemDrive%\\_kelp\\CON", u"P1.ksd"}) {
    SCOPED_TRACE(std::string(value.begin(), value.end()));
    ServerModelIni(value);
    HANDLE h = SetUpPrinter(u"P2");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(Data(h, u"MurvelConnection"), 1u);
    EXPECT_FALSE(Exists(u"C:\\evil.ksd"));
    EXPECT_FALSE(Exists(DataFolder(h) + u"\\evil.ksd"));
    EXPECT_FALSE(Exists(DataFolder(h) + u"\\P2\\evil.ksd"));
    DeletePrinter(h);
  }
}

TEST_F(ServerSyncTest, ServerTypes) {
  ServerModelIni(u"%SystemDrive%\\_kelp\\P1.ksd");
  HANDLE probe = probe_;
  DriverContext* c = Build(probe);
  ASSERT_NE(c, nullptr);
  const DWORD zero = 0;
  SetPrinterDataW(probe, const_cast<LPWSTR>(u"MurvelConnection"), REG_BINARY, (LPBYTE)&zero, 4);
  WritePrivateProfileStringW(u"Asked", nullptr, nullptr, kServerIni);
  // 19: the server forgets, but no connection is made and the flow fails.
  Ini(kServerIni, u"Server", u"Type", u"19");
  EXPECT_EQ(SyncFetchServerSettingsEx(c), 0);
  EXPECT_EQ(IniText(kServerIni, u"Asked", u"Cleared"), u"Probe");
  EXPECT_EQ(IniText(kServerIni, u"Asked", u"Connects"), u"");
  // Any other type: nothing at all.
  WritePrivateProfileStringW(u"Asked", nullptr, nullptr, kServerIni);
  Ini(kServerIni, u"Server", u"Type", u"20");
  EXPECT_EQ(SyncFetchServerSettingsEx(c), 0);
  EXPECT_EQ(IniText(kServerIni, u"Asked", u"Cleared"), u"");
  EXPECT_EQ(Data(probe, u"MurvelConnection"), 0u);
  // Off the terminal server, nothing applies.
  kelp::sandbox::UnregisterModule(u"KC10T520.dll");
  kelp::sandbox::SetTerminalServer(false);
  SysResetCachedOsFacts();
  EXPECT_EQ(SyncServerState(c), 0);
}

TEST_F(ServerSyncTest, AnEmptyOrFlaglessServerClientStateClearsTheLocalSection) {
  ServerModelIni(u"%SystemDrive%\\_kelp\\P1.ksd");
  for (const std::string& text : {std::string(), std::string("[Office Printer]\r\nOther=1\r\n")}) {
    ServerFile(u"KC10T731.ini", text);
    HANDLE h = SetUpPrinter(u"P3");
    DriverContext* c = Build(h);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Data(h, u"MurvelConnection"), 1u) << "an empty file is a transfer too";
    EXPECT_FALSE(BidiClientFlagPresent(c));
    if (text.empty()) {
      EXPECT_EQ(std::filesystem::file_size(kelp::sandbox::HostPath(DataFolder(h) + u"\\P3\\KC10T731.ini")),
                0u);
    }
    DeletePrinter(h);
  }
}

TEST_F(ServerSyncTest, TheServersDeviceModeOnlyWhole) {
  HANDLE probe = probe_;
  DriverContext* c = Build(probe);
  ASSERT_NE(c, nullptr);
  for (size_t size : {size_t{dm::kDevmodeSize}, size_t{1000}}) {
    std::string bytes(size, '\x5A');
    std::ofstream(kelp::sandbox::HostPath(u"C:\\PrintServer\\devmode.bin"), std::ios::binary) << bytes;
    DWORD got = 0, type = 0;
    BYTE* d = SyncFetchServerDevmode(c, &got, &type);
    EXPECT_EQ(type, 18u);
    EXPECT_EQ(d != nullptr, size == dm::kDevmodeSize) << size;
    EXPECT_EQ(got, d ? dm::kDevmodeSize : 0u);
    if (d) {
      EXPECT_EQ(d[100], 0x5A);
    }
    SysFree(d);
  }
}

TEST(ServerSyncNames, PrinterFolderAndFileNames) {
  struct Case {
    std::u16string printer, folder;
  } const folders[] = {
      {u"A/B:C", u"ABC"},
      {u"..", u""},
      {u" .x. ", u"x"},
      {u"Desk\\Printer", u"DeskPrinter"},
      {u"a<b>c|d?e*\"f", u"abcdef"},
      {std::u16string(260, u'n'), u""},
  };
  for (const Case& c : folders) {
    WCHAR out[MAX_PATH + 1];
    EXPECT_EQ(SyncFolderName(c.printer.c_str(), out, MAX_PATH + 1) != FALSE, !c.folder.empty());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.folder);
  }
  for (const char16_t* good : {u"P1.ksd", u"Quality 2.ksq", u"CONSOLE.ksd"})
    EXPECT_TRUE(SyncIsPlainFileName(good)) << std::u16string(good).size();
  for (const char16_t* bad : {u"", u".", u"..", u"a/b", u"a\\b", u"C:x", u"nul", u"LPT1.ksd", u"x.", u"a*b"})
    EXPECT_FALSE(SyncIsPlainFileName(bad));
}

}  // namespace
}  // namespace kelptest
