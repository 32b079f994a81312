// Device modes of driver-query sessions: the refresh modes and their
// precedence, the merge of a caller's device mode within the size it claims,
// and quality data saved and put back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/tables/size_constants.h"
#include "exclude/query/query_devmode.h"
#include "tests/exclude/query_session_fixture.h"

namespace kelptest {
namespace {

std::vector<BYTE> Devmode(int h, int mode, int* result = nullptr) {
  const int size = KELPDrvGetDevmode(h, mode, nullptr);
  if (result) *result = size;
  if (size <= 0) return {};
  std::vector<BYTE> out(static_cast<size_t>(size));
  EXPECT_EQ(KELPDrvGetDevmode(h, mode, out.data()), size);
  return out;
}

TEST_F(QuerySessionTest, RefreshModesAndTheirPrecedence) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  const int size = static_cast<int>(OptDmSize());
  EXPECT_EQ(size, 1236);
  // The copy is the session's working device mode.
  std::vector<BYTE> dm = Devmode(h, 4);
  ASSERT_EQ(dm.size(), static_cast<size_t>(size));
  EXPECT_EQ(std::memcmp(dm.data(), Ctx(h)->settings, dm.size()), 0);
  EXPECT_EQ(dm::Get16(dm.data(), dm::kOffSize), dm::kPublicSize);
  EXPECT_EQ(dm::Get16(dm.data(), dm::kOffDriverExtra), dm::kPrivateSize);

  const UINT64 brightness = RawOf(h, opt::kdmBrightness);
  struct Case {
    int mode;
    int result;     // size or -1
    int lastError;  // after the call
    bool resetsBrightness;
  } cases[] = {
      {1, size, 0, true},   {3, size, 0, true},     {2, size, 0, true},     {6, size, 0, true},
      {4, size, 0, false},  {0x24, size, 0, false}, {0x44, size, 0, false}, {0, -1, 1, false},
      {0x10, -1, 1, false}, {0x70, -1, 1, false},   {8, -1, 1, false},
  };
  for (const Case& c : cases) {
    OptSetRaw(Ctx(h), opt::kdmBrightness, brightness + 3);
    QrySetLastError(h, 77);
    EXPECT_EQ(KELPDrvGetDevmode(h, c.mode, nullptr), c.result) << c.mode;
    EXPECT_EQ(KELPDrvGetLastError(h), c.result < 0 ? c.lastError : (c.mode & 3 ? 0 : 77)) << c.mode;
    EXPECT_EQ(RawOf(h, opt::kdmBrightness), c.resetsBrightness ? brightness : brightness + 3) << c.mode;
  }
  // The Ex form: 1, 2 and 4 go to the plain one; 8 must stand alone.
  OptSetRaw(Ctx(h), opt::kdmBrightness, brightness + 3);
  EXPECT_EQ(KELPDrvGetDevmodeEx(h, 9, nullptr, nullptr), size);
  EXPECT_EQ(RawOf(h, opt::kdmBrightness), brightness);
  EXPECT_EQ(KELPDrvGetDevmodeEx(h, 0x18, nullptr, dm.data()), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), 1);
  EXPECT_EQ(KELPDrvGetDevmodeEx(h, 8, nullptr, nullptr), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), 5);
  // The printer's handle is open only during the call.
  EXPECT_EQ(Ctx(h)->printer, nullptr);
}

TEST_F(QuerySessionTest, RefreshRefusesBadHandlesAndAMissingPrinter) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  BYTE buffer[1236] = {};
  for (int bad : {0, h + 1, -5}) {
    EXPECT_EQ(KELPDrvGetDevmode(bad, 1, buffer), -1) << bad;
    EXPECT_EQ(KELPDrvGetDevmodeEx(bad, 8, buffer, buffer), -1) << bad;
    EXPECT_EQ(KELPDrvSaveQualityData(bad), 0) << bad;
    EXPECT_EQ(KELPDrvRestoreQualityData(bad), 0) << bad;
  }
  for (BYTE b : buffer) ASSERT_EQ(b, 0);
  // A printer deleted under an open session: error 100, nothing copied.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(Wide(u"Office")), &printer, &all));
  ASSERT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_EQ(KELPDrvGetDevmode(h, 4, buffer), -1);
  EXPECT_EQ(KELPDrvGetLastError(h), 100);
  for (BYTE b : buffer) ASSERT_EQ(b, 0);
}

TEST_F(QuerySessionTest, CallerDevmodeIsMergedWithinTheSizeItClaims) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  std::vector<BYTE> dm = Devmode(h, 2);
  ASSERT_FALSE(dm.empty());
  const WORD copies = dm::Get16(dm.data(), dm::kOffCopies);
  // A whole device mode of the driver with new copies comes back merged.
  std::vector<BYTE> mine = dm;
  dm::Put16(mine.data(), dm::kOffCopies, static_cast<WORD>(copies + 2));
  dm::Put32(mine.data(), dm::kOffFields, dm::Get32(mine.data(), dm::kOffFields) | DM_COPIES);
  std::vector<BYTE> out(dm.size());
  ASSERT_EQ(KELPDrvGetDevmodeEx(h, 8, out.data(), mine.data()), static_cast<int>(dm.size()));
  EXPECT_EQ(dm::Get16(out.data(), dm::kOffCopies), copies + 2);
  // The public part alone (no private bytes): its public fields still merge.
  std::vector<BYTE> bare(mine.begin(), mine.begin() + dm::kPublicSize);
  dm::Put16(bare.data(), dm::kOffDriverExtra, 0);
  dm::Put16(bare.data(), dm::kOffCopies, static_cast<WORD>(copies + 1));
  ASSERT_EQ(KELPDrvGetDevmodeEx(h, 8, out.data(), bare.data()), static_cast<int>(dm.size()));
  EXPECT_EQ(dm::Get16(out.data(), dm::kOffCopies), copies + 1);
  // Short records: a header that cannot hold its own field mask is refused.
  for (DWORD claimed : {0u, 1u, 40u, dm::kOffFields + 3}) {
    std::vector<BYTE> shortOne(dm::kPublicSize, 0);
    dm::Put16(shortOne.data(), dm::kOffSize, static_cast<WORD>(claimed));
    EXPECT_EQ(KELPDrvGetDevmodeEx(h, 8, nullptr, shortOne.data()), -1) << claimed;
    EXPECT_EQ(KELPDrvGetLastError(h), 5) << claimed;
  }
  // A record shorter than the public part, or whose private part is not
  // this driver's, only gives what it holds.
  std::vector<BYTE> truncated(mine.begin(), mine.begin() + 120);
  dm::Put16(truncated.data(), dm::kOffSize, 120);
  dm::Put16(truncated.data(), dm::kOffDriverExtra, 0);
  EXPECT_EQ(KELPDrvGetDevmodeEx(h, 8, nullptr, truncated.data()), static_cast<int>(dm.size()));
  std::vector<BYTE> foreign = mine;
  std::memset(foreign.data() + dm::kPublicSize, 0xA5, dm::kPrivateSize);
  EXPECT_EQ(KELPDrvGetDevmodeEx(h, 8, out.data(), foreign.data()), static_cast<int>(dm.size()));
  EXPECT_EQ(std::memcmp(out.data() + dm::kPublicSize, Ctx(h)->settings + dm::kPublicSize, 8), 0);
}

TEST_F(QuerySessionTest, QualityDataSavedAndPutBack) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  const UINT64 brightness = RawOf(h, opt::kdmBrightness);
  const UINT64 paper = RawOf(h, opt::dmPaperSize);
  // The snapshot taken when the session opened.
  OptSetRaw(ctx, opt::kdmBrightness, brightness + 5);
  OptSetRaw(ctx, opt::dmPaperSize, paper == 9 ? 11 : 9);
  const UINT64 newPaper = RawOf(h, opt::dmPaperSize);
  EXPECT_EQ(KELPDrvRestoreQualityData(h), 1);
  EXPECT_EQ(RawOf(h, opt::kdmBrightness), brightness);
  EXPECT_EQ(RawOf(h, opt::dmPaperSize), newPaper);
  // A snapshot saved later is the one put back, bits and the macro too.
  OptSetRaw(ctx, opt::kdmBrightness, brightness + 7);
  OptSetRaw(ctx, opt::kdmPlaneUseCMYKCyan, 1);
  OptSetRaw(ctx, opt::kdmUseUserMacro, 1);
  EXPECT_EQ(KELPDrvSaveQualityData(h), 1);
  OptSetRaw(ctx, opt::kdmBrightness, brightness + 1);
  OptSetRaw(ctx, opt::kdmPlaneUseCMYKCyan, 0);
  OptSetRaw(ctx, opt::kdmUseUserMacro, 0);
  OptSetRaw(ctx, opt::dmPaperSize, paper);
  EXPECT_EQ(KELPDrvRestoreQualityData(h), 1);
  EXPECT_EQ(RawOf(h, opt::kdmBrightness), brightness + 7);
  EXPECT_EQ(RawOf(h, opt::kdmPlaneUseCMYKCyan), 1u);
  EXPECT_EQ(RawOf(h, opt::kdmUseUserMacro), 1u);
  EXPECT_EQ(RawOf(h, opt::dmPaperSize), paper);
  // The values read from the image, for each kind of number the keys hold.
  const BYTE* image = QryLookupSession(h)->block->qualitySnapshot;
  for (WORD id : {opt::kdmBrightness, opt::kdmPlaneUseCMYKCyan, opt::kdmDstResolutionW, opt::kdmColorMode,
                  opt::wdmBrightnessText, opt::kdmUseUserMacro})
    EXPECT_EQ(QryRestoreQualityValue(OptFindKey(ctx, id), image), OptGetRaw(ctx, id)) << id;
  EXPECT_EQ(QryRestoreQualityValue(nullptr, image), 0u);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// The machine-variant word of the constants (slot 37, the driver type) is
// read once for both of its users: on the variant (1, the shipped constants)
// the reset to defaults takes the paper of the user's region and the
// emulation capability answers "not for this machine"; on any other value
// the description's paper stays and the capability asks the description,
// whose emulation list holds the family's one value.
TEST_F(QuerySessionTest, TheMachineVariantWordDecidesTheDefaultPaperAndTheEmulations) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  struct Case {
    UINT64 variant;
    LCID locale;
    DWORD paper;
    LONG emulations;      // the answer of capability 45
    LONG emulationError;  // the last error after it (set to 0 before)
  } const cases[] = {
      {1, 0x0409, 1, -1, kQryErrNotForMachine},  // Letter for a North American region
      {1, 0x0407, 9, -1, kQryErrNotForMachine},  // A4 elsewhere
      {0, 0x0409, 9, 1, 0},                      // the description's A4 and its one emulation
      {0, 0x0407, 9, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", locale " << c.locale);
    Ctx(h)->constants->slot[kDcDriverType].number = c.variant;
    kelp::sandbox::SetUserLocale(c.locale);
    const std::vector<BYTE> dm = Devmode(h, 1);
    ASSERT_FALSE(dm.empty());
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(dm.data())->dmPaperSize, static_cast<SHORT>(c.paper));
    QrySetLastError(h, 0);
    EXPECT_EQ(KELPDrvGetCaps(h, 45, nullptr), c.emulations);
    EXPECT_EQ(KELPDrvGetLastError(h), c.emulationError);
  }
  kelp::sandbox::ResetFacts();
}

}  // namespace
}  // namespace kelptest
