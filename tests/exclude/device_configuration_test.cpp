// The query library's device-configuration client against the stand-in of
// the query module: a printer whose device reports a large-capacity tray and
// the 2,000-sheet finisher, asked by a constraint session when it opens and
// by the driver-query refresh with extra 0x10, and a device that does not
// answer, whose failure reaches the driver-query session's last error.
#include <filesystem>
#include <string>
#include <vector>

#include "common/context/driver_context.h"
#include "common/devquery/device_query_state.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "exclude/devquery/device_query.h"
#include "tests/exclude/query_session_fixture.h"
#include "tests/support/build_paths.h"

namespace kelptest {
namespace {

constexpr char16_t kScript[] = u"C:\\Windows\\system32\\kc4man64.ini";

class DeviceConfigurationTest : public QuerySessionTest {
 protected:
  void SetUp() override {
    QuerySessionTest::SetUp();
    namespace fs = std::filesystem;
    ASSERT_TRUE(CopySampleFamily());
    const fs::path module = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory() + u"\\kc4man64.dll");
    fs::copy_file(fs::path(BinaryDir()) / "standins" / "kc4man64.so", module,
                  fs::copy_options::overwrite_existing);
    Ini(DriverIni(), driver_, u"Models1", u"KELP 4520");
    // Trays 1 and 2 (tray 2 the cover tray), the manual tray and the
    // large-capacity tray; the large-capacity tray unit and the 2,000-sheet
    // finisher.
    Device(u"Model", u"KELP 4520");
    Device(u"R1", u"3,4,1,11");
    Device(u"R20", u"23,23,23,23");
    Device(u"R21", u"1,1,1,1");
    Device(u"R23", u"0,4,0,0");
    Device(u"R2", u"104,33,16");  // the large tray, the finisher, the bypass tray
    Device(u"R11", u"268435456");
    Device(u"I258", u"1");
    Device(u"J2", u"E2.05");
    Device(u"J259", u"OTHER");
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    p.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    installed_ = true;
    SetApi(u"16");
    CreateDirectoryW(Wide(u"C:\\_kelp"), nullptr);
  }

  static void Ini(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                  const std::u16string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(Wide(section.c_str()), Wide(key.c_str()),
                                           value.empty() ? nullptr : Wide(value.c_str()),
                                           Wide(file.c_str())));
  }
  // A key of the device the stand-in plays (empty: removed).
  static void Device(const std::u16string& key, const std::u16string& value) {
    Ini(kScript, u"Device", key, value);
  }
  // How often the module was bound.
  static UINT Binds() { return GetPrivateProfileIntW(Wide(u"Asked"), Wide(u"Binds"), 0, Wide(kScript)); }
  static DWORD PrinterFlag() {
    HANDLE printer = nullptr;
    std::u16string name = u"Office";
    if (!OpenPrinterW(Wide(name.data()), &printer, nullptr)) return 0;
    DWORD value = 0, type = 0, needed = 0;
    std::u16string flag = u"BidiFlag";
    GetPrinterDataW(printer, Wide(flag.data()), &type, reinterpret_cast<LPBYTE>(&value), sizeof(value),
                    &needed);
    ClosePrinter(printer);
    return value;
  }
  // A list capability of the session as its values.
  static std::vector<DWORD> CapList(int h, int id) {
    const int n = KELPDrvGetCaps(h, id, nullptr);
    if (n <= 0) return {};
    std::vector<DWORD> values(static_cast<size_t>(n), 0);
    KELPDrvGetCaps(h, id, values.data());
    return values;
  }
  static bool Has(const std::vector<DWORD>& list, DWORD value) {
    for (DWORD v : list)
      if (v == value) return true;
    return false;
  }
  // dmDefaultSource of a caller's device mode (a copy of `devmode` asking for
  // `source`) after the session merged it.
  static DWORD MergedSource(int h, const std::vector<BYTE>& devmode, WORD source) {
    std::vector<BYTE> in = devmode, out(devmode.size(), 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
    dm->dmDefaultSource = static_cast<SHORT>(source);
    dm->dmPaperSize = 9;  // the large-capacity tray's paper
    dm->dmFields |= DM_DEFAULTSOURCE | DM_PAPERSIZE;
    if (KELPDrvGetDevmodeEx(h, 8, out.data(), in.data()) <= 0) return 0;
    return static_cast<WORD>(reinterpret_cast<DEVMODEW*>(out.data())->dmDefaultSource);
  }
  // A byte of a device mode the refresh copied out, at the option's place.
  static UINT64 InDevmode(int h, const std::vector<BYTE>& devmode, WORD id) {
    const OptionKey* key = OptFindKey(Ctx(h), id);
    if (!key || key->offset >= devmode.size()) return ~UINT64{0};
    return devmode[key->offset];
  }
};

constexpr DWORD kBinLargeCapacity = 11;

TEST_F(DeviceConfigurationTest, AConstraintSessionAsksTheDeviceWhenItOpens) {
  // The device does not answer: nothing is remembered, the session's context
  // marks the query unusable and offers the trays the printer's data holds.
  Device(u"Available", u"0");
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Binds(), 1u) << "the probe of the quiet update";
  ASSERT_GE(ExcSetCommandBase(s, kExcBase, nullptr), 0);
  EXPECT_EQ(Raw(s, opt::kdmBiDirect), 0u);
  EXPECT_EQ(Raw(s, opt::kdmSourceOptionTypeLCT1), 0u);
  EXPECT_EQ(PrinterOptions(s, "TRAY"), "ALL TRAY1 TRAY2 MANUAL");
  EXPECT_EQ(PrinterOptions(s, "OUTBIN"), "UPPER");
  EXPECT_FALSE(BidiClientFlagPresent(Context(s)));
  ExcFreeExclusive(s);
  sessions_.clear();

  // It answers: the next session's first open runs the quiet update (mode
  // 8 is the full query of the module). A session's handle may not write the
  // printer's data, so the client-state INI keeps the result.
  Device(u"Available", u"1");
  s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(GetPrivateProfileIntW(Wide(u"Asked"), Wide(u"Mode"), 0, Wide(kScript)), 131356u);
  EXPECT_TRUE(BidiClientFlagSet(Context(s)));
  EXPECT_EQ(PrinterFlag(), 0u);
  ASSERT_GE(ExcSetCommandBase(s, kExcBase, nullptr), 0);
  EXPECT_EQ(Raw(s, opt::kdmBiDirect), 1u);
  EXPECT_EQ(Raw(s, opt::kdmSourceOptionTypeLCT1), 1u);
  // The finisher's key as the variant rule leaves it: one without a punch unit.
  EXPECT_EQ(Raw(s, opt::kdmOutputOptionTypeFin2000NoPunch), 1u);
  EXPECT_EQ(PrinterOptions(s, "TRAY"), "ALL TRAY1 TRAY2 LCT MANUAL");
  EXPECT_EQ(PrinterOptions(s, "OUTBIN"), "UPPER FINISHERPROOF FINISHERSHIFT");

  // The remembered result serves the next session without a new query.
  const UINT binds = Binds();
  HANDLE again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Binds(), binds);
  EXPECT_EQ(Raw(again, opt::kdmBiDirect), 1u);
}

TEST_F(DeviceConfigurationTest, TheDriverQueryRefreshAsksTheDeviceWithExtra0x10) {
  const int h = Enable();
  ASSERT_NE(h, 0);
  const int size = KELPDrvGetDevmode(h, 1, nullptr);
  ASSERT_GT(size, 0);
  std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
  ASSERT_EQ(KELPDrvGetDevmode(h, 1, devmode.data()), size);
  EXPECT_EQ(Binds(), 0u) << "no device query without 0x10";
  EXPECT_EQ(InDevmode(h, devmode, opt::kdmBiDirect), 0u);
  EXPECT_NE(InDevmode(h, devmode, opt::kdmCoverInputTray), 3u);
  EXPECT_FALSE(Has(CapList(h, 2), kBinLargeCapacity));
  // A caller's device mode that asks for the large-capacity tray loses it.
  EXPECT_NE(MergedSource(h, devmode, kBinLargeCapacity), kBinLargeCapacity);
  // Extra 0x10 with mode 4 does not ask either.
  ASSERT_EQ(KELPDrvGetDevmode(h, 4 | 0x10, devmode.data()), size);
  EXPECT_EQ(Binds(), 0u);

  ASSERT_EQ(KELPDrvGetDevmode(h, 1 | 0x10, devmode.data()), size);
  EXPECT_EQ(KELPDrvGetLastError(h), 0);
  EXPECT_GT(Binds(), 0u);
  // The device mode tells the query usable and carries the device's cover
  // tray (tray 2) as the cover and back-cover trays.
  EXPECT_EQ(InDevmode(h, devmode, opt::kdmBiDirect), 1u);
  EXPECT_EQ(RawOf(h, opt::kdmCoverDefTray), 3u);
  EXPECT_EQ(InDevmode(h, devmode, opt::kdmCoverInputTray), 3u);
  EXPECT_EQ(InDevmode(h, devmode, opt::kdmBackCoverInputTray), 3u);
  // The session offers what the device has and keeps a device mode's choice of it.
  EXPECT_EQ(RawOf(h, opt::kdmSourceOptionTypeLCT1), 1u);
  EXPECT_EQ(RawOf(h, opt::kdmOutputOptionTypeFin2000NoPunch), 1u);
  EXPECT_TRUE(Has(CapList(h, 2), kBinLargeCapacity));
  EXPECT_EQ(MergedSource(h, devmode, kBinLargeCapacity), kBinLargeCapacity);

  // The same with mode 2, reloading the printer's stored settings.
  ASSERT_EQ(KELPDrvGetDevmode(h, 2 | 0x10, devmode.data()), size);
  EXPECT_EQ(InDevmode(h, devmode, opt::kdmBiDirect), 1u);
  EXPECT_TRUE(Has(CapList(h, 2), kBinLargeCapacity));
}

TEST_F(DeviceConfigurationTest, ADeviceThatDoesNotAnswerGivesTheSessionsLastError) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::u16string, std::u16string>> device;
    int lastError;
    UINT64 usable;
  } const cases[] = {
      {"no device at the port", {{u"Available", u"0"}, {u"OpenError", u"21"}}, 200, 0},
      {"the module runs out of memory", {{u"OpenResult", u"0"}, {u"OpenError", u"14"}}, 201, 0},
      {"bad environment on the device channel", {{u"Channel", u"0"}, {u"ChannelError", u"10"}}, 202, 0},
      {"a busy channel still answers", {{u"Channel", u"0"}, {u"ChannelError", u"102"}}, 0, 1},
  };
  const int h = Enable();
  ASSERT_NE(h, 0);
  const int size = KELPDrvGetDevmode(h, 1, nullptr);
  ASSERT_GT(size, 0);
  std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char16_t* key : {u"Available", u"OpenResult", u"OpenError", u"Channel", u"ChannelError"})
      Device(key, u"");
    for (const auto& [key, value] : c.device) Device(key, value);
    // The refresh itself succeeds; its device step tells the failure.
    ASSERT_EQ(KELPDrvGetDevmode(h, 1 | 0x10, devmode.data()), size);
    EXPECT_EQ(KELPDrvGetLastError(h), c.lastError);
    EXPECT_EQ(InDevmode(h, devmode, opt::kdmBiDirect), c.usable);
  }
  // Below level 9 the session keeps no last error.
  Device(u"Available", u"0");
  const KELPDrvInitRecord record = {0, 8};
  KELPDrvInit(1, &record);
  ASSERT_EQ(KELPDrvGetDevmode(h, 1 | 0x10, devmode.data()), size);
  EXPECT_EQ(KELPDrvGetLastError(h), -1);
}

}  // namespace
}  // namespace kelptest
