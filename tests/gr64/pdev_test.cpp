// PDEVs of an installed sample printer: the job's device mode kept whole, a
// job handed from one PDEV to the next, and a document that is never ended.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/environment_bytes.h"
#include "common/devquery/device_query_state.h"
#include "common/modules/module_handlers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "common/sys/printer_facts.h"
#include "common/tables/option_ids.h"
#include "common/tables/size_constants.h"
#include "gr64/context/rendering_builds.h"
#include "gr64/doc/job_reapply.h"
#include "gr64/hooks/hooks.h"
#include "gr64/pdev/pdev_record.h"
#include "platform/gdi_engine.h"
#include "tests/gr64/sample_pdev_fixture.h"
#include "tests/support/sample_driver.h"
#include "tools/stream/stream_decoder.h"

namespace kelptest {
namespace {

// The caller's mode has no private part, so the PDEV must build a full-size copy itself: the
// driver's private section is added behind the public part, while the caller's 3 copies survive.
TEST_F(PdevLifeTest, TheJobsDeviceModeIsKeptWholeAndChecked) {
  // A caller's device mode of the public part only.
  DEVMODEW dm{};
  // With dmDriverExtra at 0 the header claims the public structure and nothing behind it, so no
  // private data may be taken from the bytes after dm.
  dm.dmSize = sizeof dm;
  dm.dmDriverExtra = 0;
  dm.dmSpecVersion = 0x401;
  // Copies is the one field declared as present; the zeros in the rest of the structure are not
  // settings.
  dm.dmFields = DM_COPIES;
  dm.dmCopies = 3;
  PdevRecord* pdev = Enable(&dm);
  ASSERT_NE(pdev, nullptr);
  ASSERT_EQ(pdev->devmodeCopySize, OptDmSize());
  EXPECT_TRUE(DmIsPrivateValidIn(pdev->devmodeCopy, pdev->devmodeCopySize))
      << "the driver's own private part";
  // The copy begins with the public DEVMODEW, so it can be read as one. Its dmDriverExtra must
  // have grown from the caller's 0 to the driver's own size.
  auto* copy = reinterpret_cast<DEVMODEW*>(pdev->devmodeCopy);
  EXPECT_EQ(copy->dmCopies, 3);
  EXPECT_EQ(copy->dmDriverExtra, dm::kPrivateSize);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// A job's device mode shorter than the public part, in a buffer of exactly
// what its header claims: the PDEV is made without a read past it, and a
// field the mode does not reach counts as absent.
TEST_F(PdevLifeTest, AShortDeviceModeIsReadNoFurtherThanItReaches) {
  DEVMODEW full{};
  full.dmSpecVersion = 0x401;
  // These bits stay set even for sizes that end before the fields they announce, so a set bit
  // alone must not lead to a read: dmCollate starts at byte 100 and is out of reach for a size of
  // 100.
  full.dmFields = DM_COPIES | DM_COLLATE | DM_COLOR;
  full.dmCopies = 3;
  full.dmCollate = DMCOLLATE_TRUE;
  full.dmColor = 1;  // monochrome
  // The sizes cut the structure at telling places: 72 ends before dmFields, 74 in its middle, 76
  // right after it, 100 just before dmCollate, and the larger ones inside or behind the form name.
  // All are shorter than the full 220 bytes.
  for (const WORD size : {72, 74, 76, 100, 118, 150, 188, 212}) {
    // With 6, the header also claims a few private bytes, which here hold the 0x5A filling.
    for (const WORD extra : {0, 6}) {
      SCOPED_TRACE(std::to_string(size) + " + " + std::to_string(extra));
      // The buffer has no spare byte, so a read beyond size + extra leaves the allocation instead
      // of quietly finding zeros.
      std::vector<BYTE> in(size + extra, 0x5A);
      std::memcpy(in.data(), &full, size);
      // The sizes are written after the copy because the bytes copied from full hold 0 in both
      // header fields.
      dm::Put16(in.data(), dm::kOffSize, size);
      dm::Put16(in.data(), dm::kOffDriverExtra, extra);
      PdevRecord* pdev = Enable(reinterpret_cast<DEVMODEW*>(in.data()));
      ASSERT_NE(pdev, nullptr);
      const auto* copy = reinterpret_cast<const DEVMODEW*>(pdev->devmodeCopy);
      // dmCopies occupies bytes 86 and 87, so a mode reaches it from a size of 88 on: 72, 74 and
      // 76 give the default of 1, and 100 and above give the caller's 3.
      EXPECT_EQ(copy->dmCopies, size >= offsetof(DEVMODEW, dmCopies) + 2 ? 3 : 1);
      DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
  }
}

// The page is started but neither sent nor followed by DrvEndDoc, as when a job is aborted.
// Disabling the PDEV must then end the document and close the output by itself, in that order.
TEST_F(PdevLifeTest, ADocumentDisabledWithoutItsEndIsEndedAndUnloaded) {
  PdevRecord* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  SURFOBJ so = Surface(pdev);
  ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Aborted"), 9));
  ASSERT_TRUE(DrvStartPage(&so));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  // Three calls are the least that the checks of the first and the last two entries can be made
  // on; what lies between them is left open.
  ASSERT_GE(Calls().size(), 3u);
  EXPECT_EQ(Calls().front(), "StartDocEx 9");
  EXPECT_EQ(Calls()[Calls().size() - 2], "EndDoc");
  EXPECT_EQ(Calls().back(), "Close");
}

// Reuse of a context is decided by the time since it was released, and a reused one must not show
// the last job's settings. Each disable below starts that time again.
TEST_F(PdevLifeTest, AContextDisabledAndAskedForAgainSoonComesFromTheCache) {
  // A set clock keeps the result independent of the machine's speed. It is shared by the process,
  // so the real one is put back at the end.
  kelp::sandbox::SetTickCount(100000);
  PdevRecord* first = Enable();
  ASSERT_NE(first, nullptr);
  // A value unlike the printer's 1 makes a leftover visible: if the cached context kept its
  // settings, the next PDEV would show 7.
  OptSetRaw(first->ctx, opt::dmCopies, 7);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(first));
  // Within 500 ms the next PDEV of the printer gets the context back, its
  // settings started anew from the printer's.
  kelp::sandbox::AdvanceTickCount(300);
  PdevRecord* second = Enable();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->ctx->work->takenFromCache);
  EXPECT_EQ(OptGetRaw(second->ctx, opt::dmCopies), 1u);
  // This release happens at tick 100300. The step of 800 then leads to 101100, which is beyond the
  // 500 ms, so the third PDEV must get a new context.
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(second));
  // Later, a new context starts from the printer's settings.
  kelp::sandbox::AdvanceTickCount(800);
  PdevRecord* third = Enable();
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(third->ctx->work->takenFromCache);
  EXPECT_EQ(OptGetRaw(third->ctx, opt::dmCopies), 1u);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(third));
  kelp::sandbox::UseRealTickCount();
}

// A job whose application gives no device mode prints with the printer's
// own settings also when its PDEV gets the context of the job before it from
// the cache: not with that job's paper, sides, colour and copies, which may
// have been another user's (a print server keeps the library loaded).
TEST_F(PdevLifeTest, AJobWithoutADeviceModeGetsThePrintersSettingsFromACachedContext) {
  // The order matters: the expected vector of the job below lists its values in the same sequence.
  const WORD shown[] = {opt::dmPaperSize, opt::dmDuplex, opt::kdmFuncSelectDuplex, opt::dmColor,
                        opt::dmCopies};
  auto values = [&](DriverContext* ctx) {
    std::vector<UINT64> v;
    for (WORD id : shown) v.push_back(OptGetRaw(ctx, id));
    return v;
  };
  constexpr short kPaperA5 = 11, kMonochrome = 1;
  kelp::sandbox::SetTickCount(100000);
  // The first PDEV supplies both the reference values of the printer and a complete device mode
  // from which the job's is made.
  PdevRecord* fresh = Enable();
  ASSERT_NE(fresh, nullptr);
  const std::vector<UINT64> printers = values(fresh->ctx);
  // The settings are copied before the PDEV is disabled, since from then on its context belongs to
  // the cache.
  std::vector<BYTE> bytes(fresh->ctx->settings, fresh->ctx->settings + OptDmSize());
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(fresh));
  // The cache is emptied so that the first job starts with a context of its own and not with the
  // one just released.
  CtxCacheExpire(TRUE);

  // The first job: A5, both sides, monochrome, 3 copies.
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  // The bits are added to those already there, so the other fields of the printer's device mode
  // stay announced.
  dm->dmFields |= DM_PAPERSIZE | DM_DUPLEX | DM_COLOR | DM_COPIES;
  dm->dmPaperSize = kPaperA5;
  dm->dmDuplex = DMDUP_VERTICAL;
  dm->dmColor = kMonochrome;
  dm->dmCopies = 3;
  PdevRecord* first = Enable(dm);
  ASSERT_NE(first, nullptr);
  DriverContext* ctx = first->ctx;
  // The third value is the duplex selector, which the test never sets itself: it must follow from
  // dmDuplex and become 1.
  const std::vector<UINT64> job = {kPaperA5, DMDUP_VERTICAL, 1, kMonochrome, 3};
  ASSERT_EQ(values(ctx), job) << "the first job's own settings";
  // If the job happened to equal the printer's settings, the later comparison would pass even with
  // everything left over.
  ASSERT_NE(printers, job);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(first));

  // The second, within the cache's reuse window, without a device mode.
  kelp::sandbox::AdvanceTickCount(100);
  PdevRecord* second = Enable();
  ASSERT_NE(second, nullptr);
  // The same address shows that the reuse took place; with a new context the checks that follow
  // would prove nothing about the cache.
  ASSERT_EQ(second->ctx, ctx) << "the cached context is handed out again";
  EXPECT_EQ(values(second->ctx), printers);
  // Starting the document loads the settings a second time, which is another chance for the last
  // job's values to come back, so they are compared again afterwards.
  SURFOBJ so = Surface(second);
  ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Second"), 12));
  EXPECT_EQ(values(second->ctx), printers) << "after the reload of the document's start";
  EXPECT_TRUE(DrvEndDoc(&so, 0));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(second));
  kelp::sandbox::UseRealTickCount();
}

// The buffer starts as zeros, so an option for which nothing is written reads as an empty string.
std::u16string Text(DriverContext* ctx, WORD id) {
  WCHAR text[300] = {};
  OptGetString(ctx, OptFindKey(ctx, id), text, 300);
  return reinterpret_cast<const char16_t*>(text);
}
void SetText(DriverContext* ctx, WORD id, const std::u16string& text) {
  OptSetString(ctx, OptFindKey(ctx, id), text.c_str());
}

// Strings need a check of their own beside the numeric settings: a user code, name or password
// left in a reused context would go out with the next user's job.
TEST_F(PdevLifeTest, AContextFromTheCacheHoldsNoStringOfTheLastJob) {
  kelp::sandbox::SetTickCount(100000);
  PdevRecord* first = Enable();
  ASSERT_NE(first, nullptr);
  DriverContext* ctx = first->ctx;
  SetText(ctx, opt::kdmUserCode, u"1111");
  SetText(ctx, opt::kdmUserID, u"alice");
  SetText(ctx, opt::wdmAuthenticationUserName, u"alice");
  SetText(ctx, opt::wdmAuthenticationPassword, u"secret");
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(first));
  kelp::sandbox::AdvanceTickCount(100);
  PdevRecord* second = Enable();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->ctx, ctx) << "the cached context is handed out again";
  // The second PDEV was enabled without a device mode, so nothing of its own could fill these
  // options and each must be empty.
  for (WORD id :
       {opt::kdmUserCode, opt::kdmUserID, opt::wdmAuthenticationUserName, opt::wdmAuthenticationPassword})
    EXPECT_EQ(Text(second->ctx, id), u"") << "option " << id;
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(second));
  kelp::sandbox::UseRealTickCount();
}

// A reload of the settings in the middle of a job must not lose what was set for that job. The
// cases share one PDEV, so each reload also starts from what the reloads before it left.
TEST_F(PdevLifeTest, TheReloadOfADocumentKeepsTheJobStringsThatFit) {
  PdevRecord* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  // Each field holds no more than what is kept of it.
  struct Case {
    // The texts have 8, 5, 16, 6 and 64 characters; the last fills the telephone number with one
    // repeated digit.
    WORD id;
    std::u16string text;
    bool kept;
  } cases[] = {
      {opt::kdmUserCode, u"12345678", true},           {opt::kdmUserID, u"carol", true},
      {opt::kdmOwnerName, u"Sixteen chars ok", true},  {opt::kdmDocumentName, u"Report", true},
      {opt::kdmTelNo, std::u16string(64, u'5'), true},
  };
  for (const Case& c : cases) {
    SetText(pdev->ctx, c.id, c.text);
    // The line number is set again before each reload, so the 3 read afterwards shows that the
    // numeric option was carried through together with the strings.
    OptSetRaw(pdev->ctx, opt::kdmTelLine, 3);
    // The reload is called directly and not through DrvStartDoc, so the strings are seen right
    // after it, before other steps of a document's start.
    JobCmdReapplyJob(pdev->ctx, nullptr, 0, 0x20008, printer_, 0);
    EXPECT_EQ(Text(pdev->ctx, c.id), c.kept ? c.text : u"")
        << "option " << c.id << ", " << c.text.size() << " characters";
    EXPECT_EQ(OptGetRaw(pdev->ctx, opt::kdmTelLine), 3u);
    EXPECT_EQ(OptGetRaw(pdev->ctx, opt::kdmFunc2SelectPreviewFlag), 1u);
  }
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// The merge writes its result into the newer block and reports 1, or 0 when it declines. Page
// fields and some listed ones stay as the newer mode has them, while others are taken from the
// older.
TEST_F(PdevLifeTest, MergedDeviceModesKeepTheOldSettingsButThePageFields) {
  PdevRecord* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  DriverContext* ctx = pdev->ctx;
  const DWORD size = OptDmSize();
  // Both blocks start as the same copy of the context's settings, so they differ in just the
  // fields set below. The second is initialised from the first, which therefore has to be declared
  // before it.
  std::vector<BYTE> older(ctx->settings, ctx->settings + size), newer = older;
  // The value goes straight into the given block at the place the key describes; the context
  // serves for the key lookup and its own settings stay unchanged.
  auto set = [&](std::vector<BYTE>& dm, WORD id, UINT64 v) {
    OptStoreBlockRaw(dm.data(), OptFindKey(ctx, id), v);
  };
  auto get = [&](const std::vector<BYTE>& dm, WORD id) {
    return OptLoadBlockRaw(dm.data(), OptFindKey(ctx, id));
  };
  set(older, opt::dmOrientation, 1);
  set(older, opt::dmCopies, 1);
  set(older, opt::kdmTonerSave, 1);
  set(older, opt::kdmStapleType, 2);
  set(newer, opt::dmOrientation, 2);
  set(newer, opt::dmCopies, 4);
  set(newer, opt::kdmTonerSave, 0);
  set(newer, opt::kdmStapleType, 0);
  // This copy is taken before the merge, which changes newer in place.
  std::vector<BYTE> differentColour = newer;
  ASSERT_EQ(JobCmdMergeDevmodes(ctx, older.data(), newer.data(), size), 1);
  EXPECT_EQ(get(newer, opt::dmOrientation), 2u);
  EXPECT_EQ(get(newer, opt::dmCopies), 4u);
  EXPECT_EQ(get(newer, opt::kdmTonerSave), 0u) << "a listed field follows the new device mode";
  // The newer mode had 0 here and the older 2, so a result of 2 can have come from the older block
  // alone.
  EXPECT_EQ(get(newer, opt::kdmStapleType), 2u) << "finishing comes from the old one";
  // Monochrome against colour: nothing is merged.
  set(differentColour, opt::dmColor, get(older, opt::dmColor) == 1 ? 2 : 1);
  // The whole block is kept for comparison, because a declined merge must not leave some fields
  // already exchanged.
  const std::vector<BYTE> before = differentColour;
  EXPECT_EQ(JobCmdMergeDevmodes(ctx, older.data(), differentColour.data(), size), 0);
  EXPECT_EQ(differentColour, before);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// The module table is a setting of the process. The cache is emptied after installing it, so the
// PDEV's context is created with the table in place and not reused from before.
TEST_F(PdevLifeTest, TheChapterModuleLeavesTheDefaultTraysAsTheyAre) {
  CtxSeams().modules.table = UcfModuleTable;
  CtxCacheExpire(TRUE);
  PdevRecord* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  // The 5 is a mark: if the module handled the event by resetting the trays, it would be gone
  // afterwards.
  OptSetRaw(pdev->ctx, opt::kdmChapterDefTray1, 5);
  CtxSendEvent<kEventResetChapterTrays>(pdev->ctx);
  EXPECT_EQ(OptGetRaw(pdev->ctx, opt::kdmChapterDefTray1), 5u);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
  // The context made with this table is dropped from the cache before the table is removed, so a
  // later test cannot be handed it.
  CtxCacheExpire(TRUE);
  CtxSeams().modules.table = nullptr;
}

// GDI resets a PDEV in the middle of a document by making a new one, calling DrvResetPDEV and then
// disabling the old one. The open output has to move, since otherwise the old PDEV would close it
// under the running job.
TEST_F(PdevLifeTest, AResetHandsTheOutputOverAndTheOldPdevKeepsNone) {
  PdevRecord* from = Enable();
  PdevRecord* to = Enable();
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  SURFOBJ a = Surface(from), b = Surface(to);
  ASSERT_TRUE(DrvStartDoc(&a, const_cast<LPWSTR>(u"Handed over"), 5));
  ASSERT_TRUE(DrvStartPage(&a));
  // One page is sent before the reset, so the new PDEV must take over a page count of 1 instead of
  // starting at 0.
  ASSERT_TRUE(DrvSendPage(&a));
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(from), reinterpret_cast<DHPDEV>(to)));
  // The old PDEV must let go of the output completely; what it still held would be ended and
  // closed when it is disabled.
  EXPECT_EQ(from->out.module, nullptr);
  EXPECT_EQ(from->out.hook, nullptr);
  EXPECT_NE(to->out.module, nullptr);
  EXPECT_EQ(to->pageCount, 1);
  EXPECT_TRUE(to->state & kPdevCarriedOver);
  // GDI disables the old PDEV: the document goes on.
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(from));
  for (const std::string& c : Calls()) EXPECT_NE(c, "Close");
  // The calls so far are forgotten, so the first entry checked below belongs to the continued
  // document.
  Calls().clear();
  // The document is started again on the new PDEV after the reset. The driver must accept this
  // call but not pass it on, so the next call the library sees is StartPage.
  ASSERT_TRUE(DrvStartDoc(&b, const_cast<LPWSTR>(u"Handed over"), 5));
  ASSERT_TRUE(DrvStartPage(&b));
  ASSERT_TRUE(DrvSendPage(&b));
  // The count goes on from the carried 1 to 2.
  EXPECT_EQ(to->pageCount, 2);
  ASSERT_TRUE(DrvEndDoc(&b, 0));
  EXPECT_EQ(Calls().front(), "StartPage") << "the carried document is not started again";
  EXPECT_EQ(Calls()[Calls().size() - 2], "EndDoc");
  EXPECT_EQ(Calls().back(), "Close");
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(to));
}

// Without an open document there is no output to hand over: the new PDEV stays unmarked, and
// disabling both must not end or close anything at the library.
TEST_F(PdevLifeTest, AResetBeforeAnyDocumentCarriesNothing) {
  PdevRecord* from = Enable();
  PdevRecord* to = Enable();
  ASSERT_TRUE(DrvResetPDEV(reinterpret_cast<DHPDEV>(from), reinterpret_cast<DHPDEV>(to)));
  EXPECT_FALSE(to->state & kPdevCarriedOver);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(from));
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(to));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PdevLifeTest, EnableFailsWholeWhenAPieceCannotBeMade) {
  // The compiled description stays in the process: load it first.
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(Enable()));
  // A context left in the cache would count as live now and could be released later, which would
  // falsify the comparison of block counts.
  CtxCacheExpire(TRUE);
  size_t live = kelp::sandbox::LiveGlobalBlocks();
  // The palette is made to fail so that Enable stops part of the way and has to undo what it has
  // already made.
  kelp::sandbox::FailCall("EngCreatePalette", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(Enable(), nullptr);
  kelp::sandbox::ClearCallFailures();
  // The context of the failed attempt may rest in the cache instead of being freed, so the cache
  // is emptied before the blocks are counted again.
  CtxCacheExpire(TRUE);
  EXPECT_EQ(kelp::sandbox::LiveGlobalBlocks(), live) << "the pool, its PDEV and the context went";
  // The handle is cleared last, so the failure above can be put down to the palette and the one
  // here to the missing handle.
  GrSetModule(nullptr);
  EXPECT_EQ(Enable(), nullptr) << "without the library's module handle";
}

// The device-mode image of a first page carries the application's paper: a
// paper fit that the front functions switch on puts its saved set back for
// the image and its mark ends there; a fit switched off leaves the fitted
// paper in the image and its set as it was.
std::vector<uint8_t> g_written;
// The bytes are collected as they arrive and reported as fully written. The result is success for
// the expected handle value alone, so output sent to another handle shows up as a failed write.
BOOL WINAPI KeepWrite(HANDLE h, LPVOID data, DWORD n, LPDWORD written) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  g_written.insert(g_written.end(), bytes, bytes + n);
  *written = n;
  return h == reinterpret_cast<HANDLE>(0x77);
}

TEST_F(PdevLifeTest, TheDevmodeImageCarriesTheSavedPaperOfEachFitThatIsOn) {
  // The library is registered again with a write function that keeps the bytes, because the test
  // has to decode the image from the stream itself.
  kelp::sandbox::UnregisterModule(library_);
  kelp::sandbox::RegisterModule(library_, {{"DrvSplStartDocEx", reinterpret_cast<void*>(FakeStartDocEx)},
                                           {"DrvSplWritePrinter", reinterpret_cast<void*>(KeepWrite)},
                                           {"DrvSplStartPage", reinterpret_cast<void*>(FakeStartPage)},
                                           {"DrvSplEndPage", reinterpret_cast<void*>(FakeEndPage)},
                                           {"DrvSplEndDoc", reinterpret_cast<void*>(FakeEndDoc)},
                                           {"DrvSplClose", reinterpret_cast<void*>(FakeClose)}});
  // Three different sizes tell the outcomes apart: the number found in the image shows which of
  // the two saved sets, or neither, was put back.
  constexpr DWORD kFirstSaved = 1025, kSecondSaved = 1026, kFitted = 9;
  struct Case {
    const char* what;
    DWORD front;
    bool firstSaved, secondSaved;
    DWORD inImage;
    bool firstAfter, secondAfter;
  } const cases[] = {
      {"the first fit on", kJobFrontFuncFit, true, false, kFirstSaved, false, false},
      {"the second fit on", kJobFrontFuncFit2, false, true, kSecondSaved, false, false},
      {"a saved set whose fit is off", 0, true, false, kFitted, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdevRecord* pdev = Enable();
    ASSERT_NE(pdev, nullptr);
    SURFOBJ so = Surface(pdev);
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"Fitted"), 3));
    DriverContext* ctx = pdev->ctx;
    // The options are set after DrvStartDoc, as the start of the document reloads the settings and
    // could replace them.
    OptSetRaw(ctx, opt::kdmFrontFunc, c.front);
    // The context may come from the case before by way of the cache, so both marks are cleared
    // first.
    JobCmdMarkFirstSet(ctx, FALSE);
    JobCmdMarkSecondSet(ctx, FALSE);
    if (c.firstSaved) {
      // Saving takes the paper that is set at that moment, so the size is stored before the call
      // and replaced by the fitted one once the saving is done.
      OptSetRaw(ctx, opt::kdmOutPaperSize, kFirstSaved);
      JobCmdPaperSaved(ctx, TRUE);
    }
    if (c.secondSaved) {
      OptSetRaw(ctx, opt::kdmOutPaperSize, kSecondSaved);
      JobCmdRememberSecondSet(ctx, TRUE);
    }
    OptSetRaw(ctx, opt::kdmOutPaperSize, kFitted);
    pdev->coreHook = 1;
    // What the document's start wrote is dropped, so the stream decoded below begins with the
    // page.
    g_written.clear();
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_TRUE(DrvSendPage(&so));
    // A set that was put back into the image loses its mark; in the third case the fit is off, so
    // the first set's mark stays.
    EXPECT_EQ(JobCmdFirstSetSaved(ctx) != FALSE, c.firstAfter);
    EXPECT_EQ(JobCmdSecondSetSaved(ctx) != FALSE, c.secondAfter);
    const OptionKey* key = OptFindKey(ctx, opt::kdmOutPaperSize);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(DrvEndDoc(&so, 0));
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    // Decoding waits until the document has ended, when the page's output has been written out.
    const kelpstream::Stream stream = kelpstream::DecodeStream(g_written);
    ASSERT_EQ(stream.devmodes.size(), 1u);
    const std::vector<uint8_t>& image = stream.devmodes[0];
    // The option is read as two bytes, so the image has to reach one byte beyond its offset.
    ASSERT_GT(image.size(), key->offset + 1);
    // The low byte comes first: 1025 is stored as 0x01, 0x04 and read as 1 + 4 * 256.
    EXPECT_EQ(image[key->offset] | (image[key->offset + 1] << 8), c.inImage);
  }
}

// The call source of a carried-over job follows the remembered device query:
// the printer's data in client mode or without a client-state flag, else the
// client-state INI's flag.
TEST_F(PdevLifeTest, TheCallSourceFollowsTheRememberedDeviceQuery) {
  PdevRecord* pdev = Enable();
  ASSERT_NE(pdev, nullptr);
  DriverContext* ctx = pdev->ctx;
  HANDLE admin = nullptr;
  // Writing the printer's flag needs more than the rights of an ordinary open, so this handle asks
  // for full access.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &admin, &all));
  WCHAR client[MAX_PATH + 1];
  // The folder must exist before the INI file in it can be written.
  ASSERT_TRUE(CtxCreateDataFolder(ctx));
  ASSERT_TRUE(BidiClientIniPath(ctx, client));
  struct Case {
    const char* what;
    DWORD printerFlag;
    const char16_t* clientFlag;  // null: no key
    UINT64 clientMode;
    BYTE callSource;
  } const cases[] = {
      {"printer data on", 1, nullptr, 0, 1},
      {"printer data off", 0, nullptr, 0, 0},
      {"the client-state flag decides", 1, u"0", 0, 0},
      {"the client-state flag on", 0, u"1", 0, 1},
      {"client mode reads the printer's data", 1, u"0", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(BidiWriteFlag(admin, c.printerFlag));
    // A null value deletes the key, which is how the first two cases get a client state without a
    // flag.
    WritePrivateProfileStringW(CtxGetPrinterName(ctx), TEXT("BidiFlag"),
                               reinterpret_cast<LPCWSTR>(c.clientFlag), client);
    OptSetRaw(ctx, opt::kdmServerClientMode, c.clientMode);
    // The source starts as the opposite of the expected value, so a call that changes nothing
    // cannot pass.
    DmSetEnvOf(ctx, DmEnv::CallSrc, c.callSource ? 0 : 1);
    // With printer data 1 and a client flag of "0", the result is 0 outside client mode and 1 in
    // it, where the INI's flag is passed over.
    BidiSelectSettingsSource(ctx);
    EXPECT_EQ(DmGetEnvOf(ctx, DmEnv::CallSrc), c.callSource);
  }
  ClosePrinter(admin);
  DrvDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

}  // namespace
}  // namespace kelptest
