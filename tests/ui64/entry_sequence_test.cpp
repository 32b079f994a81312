// The common entry sequence of the bodies: which context (kind, creation
// flags) and which merge flags each body runs, the lazy install check on a
// connection's first use, a failed install and a renamed printer, the sanity
// of the working device mode, the per-thread install mark, and the library's
// detach.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/assembly/library_lifetime.h"
#include "common/context/context_seams.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_version.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "common/tables/option_ids.h"
#include "tests/ui64/ui_fixture.h"

namespace kelptest {
namespace {

struct Seen {
  int contexts = 0;
  UiBody body{};
  LONG kind = 0;
  WORD flags = 0;
  DWORD merge = 0;
};
Seen g_seen;

void RecordLeaving(UiBody body, DriverContext* ctx) {
  ++g_seen.contexts;
  g_seen.body = body;
  g_seen.kind = ctx->work->kind;
  g_seen.flags = ctx->work->creationFlags;
  g_seen.merge = ctx->work->mergeFlags;
}

class EntrySequenceTest : public UiInstallTest {
 protected:
  void SetUp() override {
    UiInstallTest::SetUp();
    g_seen = Seen{};
    UiJoinsInUse().leaving = RecordLeaving;
  }
};

// One call of each body as the printing system makes it, against the row of
// the entry table it must follow.
TEST_F(EntrySequenceTest, EachBodyRunsItsCheckContextAndMerge) {
  Add(u"P1");
  HANDLE h = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  Devmode in = Document(u"P1");
  std::u16string name = u"P1";
  struct Row {
    const char* what;
    UiBody body;
    std::function<void()> call;
    LONG kind;
    WORD flags;
    DWORD merge;
  };
  const LONG ui = kCtxKindUi;
  const std::vector<Row> rows = {
      {"document properties, no sheet", UiBody::DocPropsNoSheet,
       [&] {
         Devmode out(in.size());
         DOCUMENTPROPERTYHEADER hd{sizeof hd,
                                   0,
                                   h,
                                   name.data(),
                                   Dm(in),
                                   Dm(out),
                                   static_cast<DWORD>(out.size()),
                                   DM_IN_BUFFER | DM_OUT_BUFFER};
         EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&hd)), 1);
       },
       kCtxKindDocument, 0, 0x2200000A},
      {"DrvDocumentProperties", UiBody::DocPropsNoSheet,
       [&] {
         Devmode out(in.size());
         EXPECT_EQ(
             DrvDocumentProperties(nullptr, h, name.data(), Dm(out), Dm(in), DM_IN_BUFFER | DM_OUT_BUFFER),
             IDOK);
       },
       kCtxKindDocument, 0, 0x2200000A},
      {"device capabilities, papers", UiBody::DeviceCaps,
       [&] {
         EXPECT_GT(static_cast<LONG>(DrvDeviceCapabilities(h, name.data(), DC_PAPERS, nullptr, Dm(in))), 0);
       },
       kCtxKindDeviceCaps, 0, 0x1000008},
      {"device capabilities, TrueType (no merge)", UiBody::DeviceCaps,
       [&] { EXPECT_EQ(DrvDeviceCapabilities(h, name.data(), DC_TRUETYPE, nullptr, Dm(in)), 1u); },
       kCtxKindDeviceCaps, 0, 0},
      {"form check", UiBody::QueryPrint,
       [&] {
         DEVQUERYPRINT_INFO q{sizeof q, 1, h, Dm(in), nullptr, 0, 0};
         EXPECT_TRUE(DevQueryPrintEx(&q));
       },
       ui, 0, 0x8000008},
      {"upgrade", UiBody::UpgradePrinter,
       [&] {
         DRIVER_UPGRADE_INFO_1 u{name.data(), nullptr};
         EXPECT_TRUE(DrvUpgradePrinter(1, reinterpret_cast<LPBYTE>(&u)));
       },
       ui, 0, 0},
      {"device-mode conversion, default", UiBody::ConvertDevMode,
       [&] {
         Devmode out(dm::kDevmodeSize);
         LONG size = static_cast<LONG>(out.size());
         EXPECT_TRUE(DrvConvertDevMode(name.data(), nullptr, Dm(out), &size, CDM_DRIVER_DEFAULT));
       },
       ui | kCtxKindInstalling, 0x1B00, 0},
      {"printer deleted", UiBody::PrinterEvent,
       [&] { EXPECT_TRUE(DrvPrinterEvent(name.data(), PRINTER_EVENT_DELETE, 0, 0)); }, ui, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CtxCacheExpire(TRUE);
    g_seen = Seen{};
    r.call();
    EXPECT_EQ(g_seen.contexts, 1);
    EXPECT_EQ(g_seen.body, r.body);
    EXPECT_EQ(g_seen.kind, r.kind);
    EXPECT_EQ(g_seen.flags, r.flags);
    EXPECT_EQ(g_seen.merge & ~static_cast<DWORD>(0x40000000),
              r.merge);  // the merge may mark a common section
  }
  // The document events make no context.
  for (int event : {DOCUMENTEVENT_STARTDOC, DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_ENDPAGE}) {
    g_seen = Seen{};
    DrvDocumentEvent(h, nullptr, event, 0, nullptr, 0, nullptr);
    EXPECT_EQ(g_seen.contexts, 0);
  }
  ClosePrinter(h);
}

TEST_F(EntrySequenceTest, TheTableHasOneRowPerBodyInOrder) {
  int count = 0;
  const UiEntrySpec* t = UiEntryTable(&count);
  ASSERT_EQ(count, 9);
  for (int i = 0; i < count; ++i) EXPECT_EQ(static_cast<int>(t[i].body), i);
  EXPECT_EQ(UiEntryFor(UiBody::DeviceCaps).releaseMode, kCtxReleaseDeviceCaps);
  // A sheet's context holds what its user did there: never kept for the next call.
  EXPECT_EQ(UiEntryFor(UiBody::DocumentSheet).releaseMode, kCtxReleaseDestroy);
  EXPECT_EQ(UiEntryFor(UiBody::PrinterSheet).releaseMode, kCtxReleaseDestroy);
  EXPECT_EQ(UiEntryFor(UiBody::PrinterSheet).mergeFlags, 0x400000Au);
  EXPECT_EQ(UiEntryFor(UiBody::DocumentSheet).mergeFlags, 0x2000000u);
}

// The sanity step as a table: a working device mode of another size, or
// whose private part is not this driver's, is reset and the stored settings
// loaded again; an older version of the same model is migrated; a valid one
// stays as it is.
TEST_F(EntrySequenceTest, DevmodeSanity) {
  HANDLE h = Install(u"P1");
  struct Case {
    const char* what;
    std::function<void(BYTE*)> spoil;
    bool kept;            // dmCopies 7 survives
    bool currentVersion;  // the private version is the driver's afterwards
  };
  const DWORD current = dm::Get32(Build(h)->settings, dm::kOffPrivateVersion);
  const std::vector<Case> cases = {
      {"valid", [](BYTE*) {}, true, true},
      {"another public size", [](BYTE* d) { dm::Put16(d, dm::kOffSize, 212); }, false, true},
      {"another private size", [](BYTE* d) { dm::Put16(d, dm::kOffDriverExtra, 900); }, false, true},
      {"foreign signature", [](BYTE* d) { dm::Put32(d, dm::kOffPrivateSignature, 0x12345678); }, false, true},
      {"older minor version", [&](BYTE* d) { dm::Put32(d, dm::kOffPrivateVersion, current - 1); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DriverContext* ctx = Build(h);
    ASSERT_NE(ctx, nullptr);
    OptSetRaw(ctx, opt::dmCopies, 7);
    c.spoil(ctx->settings);
    UiDevmodeSanity(ctx);
    EXPECT_EQ(OptGetRaw(ctx, opt::dmCopies) == 7, c.kept);
    EXPECT_EQ(dm::ClaimedExtent(ctx->settings), dm::kDevmodeSize);
    EXPECT_TRUE(DmIsPrivateValidIn(ctx->settings, dm::kDevmodeSize));
    EXPECT_EQ(dm::Get32(ctx->settings, dm::kOffPrivateVersion) == current, c.currentVersion);
  }
}

// The install mark belongs to the thread that installs: a context another
// thread builds meanwhile keeps its plain kind (and may be reused as such).
TEST_F(EntrySequenceTest, InstallMarkIsPerThread) {
  HANDLE h = Install(u"P1");
  std::atomic<int> stage{0};
  LONG installerKind = 0, otherKind = 0;
  std::thread installer([&] {
    InstInProgressScope installing;
    DriverContext* c = CtxCreate(h, h, kCtxKindUi);
    installerKind = c ? c->work->kind : 0;
    CtxReleaseAs(c, kCtxReleaseDestroy);
    stage = 1;
    while (stage != 2) std::this_thread::yield();
  });
  while (stage != 1) std::this_thread::yield();
  DriverContext* c = CtxCreate(h, h, kCtxKindUi);
  otherKind = c ? c->work->kind : 0;
  CtxReleaseAs(c, kCtxReleaseDestroy);
  stage = 2;
  installer.join();
  EXPECT_EQ(installerKind, kCtxKindUi | kCtxKindInstalling);
  EXPECT_EQ(otherKind, kCtxKindUi);
  EXPECT_EQ(InstInProgress, 0);
  {
    InstInProgressScope scope;
    EXPECT_EQ(InstInProgress, 1);
  }
  EXPECT_EQ(InstInProgress, 0);  // cleared on leaving the scope, whatever the path
}

int g_freed = 0;
void CountFree(DriverContext* ctx) {
  ++g_freed;
  ctx->uiRes = nullptr;
}

// Process detach destroys every cached context whatever its age and frees no
// other module from under the loader's lock; the thread reasons do nothing.
TEST_F(EntrySequenceTest, DetachEmptiesTheCacheWithoutFreeingModules) {
  HANDLE h = Install(u"P1");
  kelp::sandbox::RegisterModule(u"KC52U1US.DLL", {});
  CtxSeams().sheets.uiResFree = CountFree;
  DriverContext* c = CtxCreate(h, h, kCtxKindUi);
  ASSERT_NE(c, nullptr);
  c->uiRes = LoadLibraryW(u"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC52U1US.DLL");
  ASSERT_NE(c->uiRes, nullptr);
  HMODULE res = c->uiRes;
  CtxRelease(c);
  EXPECT_TRUE(DllMain(nullptr, DLL_THREAD_ATTACH, nullptr));
  EXPECT_TRUE(DllMain(nullptr, DLL_THREAD_DETACH, nullptr));
  g_freed = 0;
  EXPECT_TRUE(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr));
  EXPECT_EQ(g_freed, 0);
  EXPECT_EQ(CtxSeams().sheets.uiResFree, CountFree);  // put back after the detach
  SysInitLocks();
  EXPECT_EQ(CtxCacheLookup(h, h, 0, kCtxKindUi, 0, nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(res));
  kelp::sandbox::UnregisterModule(u"KC52U1US.DLL");
}

// The lazy install check of the entry points on a connection the spooler
// knows but whose install never ran (its add-connection event did not reach
// this driver): the bodies that check with flags 1 install it on first use,
// the device capabilities (flags 0) leave it alone.
class LazyInstallCheckTest : public UiInstallTest {
 protected:
  void SetUp() override {
    UiInstallTest::SetUp();
    Add(u"P1");
    kelp::sandbox::PrinterSetup connection;
    connection.name = u"P1";
    connection.server = u"\\\\SRV";
    connection.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(connection));
    ini_ = ModelIni(full_);
  }
  // The markers as a removed connection leaves them.
  void Reset() {
    SysIniWriteString(full_.c_str(), u"BatchInstallDone", u"0", ini_.c_str());
    SysIniWriteString(full_.c_str(), u"DrvInstVersion", u"", ini_.c_str());
    g_installContexts = InstallContextLog{};
  }
  std::u16string full_ = u"\\\\SRV\\P1";
  std::u16string ini_;
};

TEST_F(LazyInstallCheckTest, FirstUseOfAConnectionInstallsIt) {
  struct Row {
    const char* what;
    std::function<void(HANDLE)> call;
    bool installs;
  };
  std::u16string name = full_;
  Devmode job = Document(u"P1");
  const std::vector<Row> rows = {
      {"DocumentPropertiesW",
       [&](HANDLE) {
         LONG result = 0;
         Document(full_, nullptr, &result);
         EXPECT_EQ(result, IDOK);
       },
       true},
      {"start of a document",
       [&](HANDLE h) { DrvDocumentEvent(h, nullptr, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr); }, true},
      {"form check",
       [&](HANDLE h) {
         DEVQUERYPRINT_INFO q{sizeof q, 1, h, Dm(job), nullptr, 0, 0};
         EXPECT_TRUE(DevQueryPrintEx(&q));
       },
       true},
      {"device capabilities",
       [&](HANDLE h) {
         EXPECT_GT(static_cast<LONG>(DrvDeviceCapabilities(h, name.data(), DC_PAPERS, nullptr, nullptr)), 0);
       },
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Reset();
    HANDLE h = OpenUse(full_);
    r.call(h);
    ClosePrinter(h);
    EXPECT_EQ(Ini(full_, u"DrvInstVersion", ini_), r.installs ? "7.62" : "");
    EXPECT_EQ(Ini(full_, u"BatchInstallDone", ini_), r.installs ? "1" : "0");
    EXPECT_EQ(g_installContexts.made.empty(), !r.installs);
    EXPECT_EQ(InstInProgress, 0);
  }
  // Once installed, the check has nothing more to do.
  Document(full_);
  g_installContexts = InstallContextLog{};
  LONG result = 0;
  Document(full_, nullptr, &result);
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(g_installContexts.made.empty());
}

// An install that cannot run fails the bodies that need it (the caller's
// buffer untouched); the capabilities still answer.
TEST_F(LazyInstallCheckTest, AFailedInstallFailsTheEntryPoint) {
  Reset();
  g_installContexts.fail = true;
  HANDLE h = OpenUse(full_);
  std::u16string name = full_;
  Devmode out(dm::kDevmodeSize, 0xAB);
  DOCUMENTPROPERTYHEADER hd{sizeof hd, 0, h, name.data(), nullptr, Dm(out), dm::kDevmodeSize, DM_OUT_BUFFER};
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&hd)), -1);
  EXPECT_EQ(out, Devmode(dm::kDevmodeSize, 0xAB));
  EXPECT_GT(static_cast<LONG>(DrvDeviceCapabilities(h, name.data(), DC_PAPERS, nullptr, nullptr)), 0);
  ClosePrinter(h);
}

// A local printer renamed since its install: the document properties make
// its client state and name mark follow the new name before they check.
TEST_F(LazyInstallCheckTest, ARenamedPrinterTakesItsClientStateAlong) {
  HANDLE h = OpenUse(u"P1", PRINTER_ALL_ACCESS);
  WCHAR folder[kPathChars] = {};
  ASSERT_TRUE(SysGetDataFolderOfPrinter(folder, kPathChars, h));
  const std::u16string client = std::u16string(folder) + u"\\" + kInstClientStateIni;
  SysIniWriteString(u"P1", u"BidiFlag", u"1", client.c_str());
  // Renamed as a user does it in its properties (the handle follows).
  std::u16string name = u"New P1";
  BYTE* info = SysGetPrinterInfo(h, 2);
  ASSERT_NE(info, nullptr);
  reinterpret_cast<PRINTER_INFO_2W*>(info)->pPrinterName = name.data();
  ASSERT_TRUE(SetPrinterW(h, 2, info, 0));
  SysFree(info);
  info = SysGetPrinterInfo(h, 2);
  EXPECT_TRUE(StoreIsPrinterRenamed(h, reinterpret_cast<PRINTER_INFO_2W*>(info)));
  Devmode out(dm::kDevmodeSize);
  DOCUMENTPROPERTYHEADER hd{sizeof hd, 0, h, name.data(), nullptr, Dm(out), dm::kDevmodeSize, DM_OUT_BUFFER};
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&hd)), 1);
  EXPECT_EQ(Ini(u"New P1", u"BidiFlag", client), "1");
  EXPECT_EQ(Ini(u"P1", u"BidiFlag", client), "");
  EXPECT_FALSE(StoreIsPrinterRenamed(h, reinterpret_cast<PRINTER_INFO_2W*>(info)));
  SysFree(info);
  ClosePrinter(h);
}

}  // namespace
}  // namespace kelptest
