// The commit of a sheet's settings on contexts of the sample printer: the
// caller's device mode and the printer's stored settings are both updated, or
// the failure is told and the caller's buffer is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/context/work_area.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/public_fields.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/sheet_commit.h"
#include "common/tables/option_key.h"
#include "platform/sandbox.h"
#include "tests/support/settings_engine_fixture.h"

namespace {

using namespace dm;

class SheetCommit : public kelptest::SettingsEngineTest {
 protected:
  void TearDown() override {
    StoreCommitSeamsInUse() = StoreDefaultCommitSeams();
    SettingsEngineTest::TearDown();
  }
};

struct CommitRecorder {
  static inline std::vector<std::pair<char, DWORD>> jobCalls;
  static inline std::vector<LPARAM> results;
  static void Write(DriverContext*, DWORD mask) { jobCalls.push_back({'w', mask}); }
  static void Read(DriverContext*, DWORD mask) { jobCalls.push_back({'r', mask}); }
  static LONG_PTR CALLBACK Sheet(HANDLE, UINT function, LPARAM, LPARAM result) {
    if (function == CPSFUNC_SET_RESULT) results.push_back(result);
    return 1;
  }
};

TEST_F(SheetCommit, SheetCommitIntoDevmodeAndPrinterData) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  CommitRecorder::jobCalls.clear();
  CommitRecorder::results.clear();
  StoreCommitSeamsInUse() = {CommitRecorder::Write, CommitRecorder::Read, nullptr, nullptr};
  OptSetRaw(ctx, opt::kdmPrinterMemory, 256);
  // Secrets and identities the sheet showed.
  for (WORD id : {opt::kdmUserCode, opt::kdmJOBPassword, opt::kdmUserID, opt::kdmStoredPassword,
                  opt::wdmAuthenticationPassword, opt::wdmAuthenticationNetworkKey})
    OptSetString(ctx, OptFindKey(ctx, id), TEXT("secret"));
  OptSetRaw(ctx, opt::dmCopies, 3);
  OptSetRaw(ctx, opt::kdmFuncSelectSort, 0);

  std::vector<BYTE> in(ctx->settings, ctx->settings + kDevmodeSize);
  std::vector<BYTE> out(kDevmodeSize, 0xEE);
  SheetCommitState& c = ctx->work->commit;
  c.sheetFlags = 0;
  c.callerMode = DM_UPDATE | DM_COPY;
  c.input = reinterpret_cast<const DEVMODEW*>(in.data());
  c.output = reinterpret_cast<DEVMODEW*>(out.data());
  c.outputSize = out.size();
  c.callback = CommitRecorder::Sheet;
  ASSERT_EQ(StoreApplySheetChanges(ctx), 1);
  EXPECT_EQ(c.applied, 1);
  EXPECT_EQ(Get16(out.data(), kOffCopies), 3);
  EXPECT_NE(Get32(out.data(), kOffFields) & kFieldCollate, 0u) << "sorting is selectable";
  EXPECT_EQ(Get16(out.data(), kOffCollate), 0);
  EXPECT_EQ(CommitRecorder::results, std::vector<LPARAM>{CPSUI_OK});
  // None of the secrets leaves in the caller's device mode.
  for (WORD id : {opt::kdmUserCode, opt::kdmJOBPassword, opt::kdmUserID, opt::kdmStoredPassword}) {
    const OptionKey* key = OptFindKey(ctx, id);
    EXPECT_EQ(out[key->offset], 0) << id;
  }
  // The job-control items went out and came back.
  const std::vector<std::pair<char, DWORD>> calls = {
      {'w', kJobItemsDocument}, {'r', kJobItemUserCode}, {'r', kJobItemsCommit}};
  EXPECT_EQ(CommitRecorder::jobCalls, calls);
  // The document section reached the stored settings, and the baseline is the committed settings.
  DriverContext* again = Open();
  ASSERT_TRUE(again);
  EXPECT_EQ(OptGetBaselineRaw(ctx, opt::dmCopies), 3u);

  // Without DM_COPY no copy; sorting not selectable: no collate bit.
  OptSetRaw(ctx, opt::kdmPrinterMemory, 0);
  OptSetRaw(ctx, opt::kdmOutputOptionTypeHDD, 0);
  c.callerMode = DM_COPY;
  ASSERT_EQ(StoreUpdateCallerDevmode(ctx), 1);
  EXPECT_EQ(Get32(out.data(), kOffFields) & kFieldCollate, 0u);

  // The printer sheet: the (empty) network key still goes to the job control,
  // and the printer section reaches printer data.
  CommitRecorder::jobCalls.clear();
  c.sheetFlags = kSheetIsPrinterSheet;
  // A number of the printer section kept as a printer-data value.
  OptionKey* kept = nullptr;
  for (WORD i = 0; i < ctx->keys->count && !kept; ++i) {
    OptionKey* k = &ctx->keys->keys[i];
    const UINT vt = TblValueType(k->typeCode);
    if (TblKeySection(k->typeCode) == 2 && k->storageKind == 1 && k->valueName && !TblIsBitType(vt) &&
        !TblIsAnsiType(vt) && !TblIsWideType(vt))
      kept = k;
  }
  ASSERT_NE(kept, nullptr);
  OptStoreRaw(ctx, kept, (OptLoadRaw(ctx, kept) + 1) & 0x7F);
  EXPECT_EQ(StoreApplySheetChanges(ctx), 0) << "a handle without the right to administer the printer";
  std::u16string name = u"Office";
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &admin, &all));
  ctx->printer = admin;
  ASSERT_EQ(StoreApplySheetChanges(ctx), 1);
  ctx->printer = printer_;
  ClosePrinter(admin);
  BYTE data[8] = {};
  DWORD type = 0, got = 0;
  std::u16string value(reinterpret_cast<const char16_t*>(kept->valueName));
  ASSERT_EQ(
      GetPrinterDataW(printer_, reinterpret_cast<LPWSTR>(value.data()), &type, data, sizeof(data), &got),
      static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(data[0], OptLoadRaw(ctx, kept) & 0xFF);
  EXPECT_GT(got, 0u);
  ASSERT_FALSE(CommitRecorder::jobCalls.empty());
  EXPECT_EQ(CommitRecorder::jobCalls.front(), (std::pair<char, DWORD>{'w', kJobItemNetworkKey}));
}

TEST_F(SheetCommit, FailedCommitWritesNothingHalf) {
  DriverContext* ctx = Open();
  ASSERT_TRUE(ctx);
  OptSetRaw(ctx, opt::dmCopies, 7);
  OptSetRaw(ctx, opt::kdmFuncSelectStaple, 1);
  std::vector<BYTE> out(kDevmodeSize, 0xEE);
  SheetCommitState& c = ctx->work->commit;
  c.callerMode = DM_UPDATE | DM_COPY;
  c.output = reinterpret_cast<DEVMODEW*>(out.data());
  c.outputSize = out.size();
  c.callback = CommitRecorder::Sheet;
  CommitRecorder::results.clear();
  const DWORD baselineCopies = static_cast<DWORD>(OptGetBaselineRaw(ctx, opt::dmCopies));
  // The model INI cannot be written: the sections are not saved.
  kelp::sandbox::FailCall("WritePrivateProfileStringW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(StoreApplySheetChanges(ctx), 0);
  kelp::sandbox::ClearCallFailures();
  EXPECT_EQ(out, std::vector<BYTE>(kDevmodeSize, 0xEE)) << "the caller's buffer is left as it was";
  EXPECT_EQ(CommitRecorder::results, std::vector<LPARAM>{0});
  EXPECT_EQ(OptGetBaselineRaw(ctx, opt::dmCopies), baselineCopies) << "the baseline is not moved";
  // A buffer too small for the device mode: refused before anything is saved.
  c.outputSize = 100;
  EXPECT_EQ(StoreSaveDocumentSettings(ctx), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Once the INI can be written the commit goes through.
  c.outputSize = out.size();
  EXPECT_EQ(StoreApplySheetChanges(ctx), 1);
  EXPECT_EQ(Get16(out.data(), kOffCopies), 7);
}

}  // namespace
