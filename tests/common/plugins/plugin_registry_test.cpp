// The plug-in list of a category, merged from the machine's registry and the
// driver directory's list file, and the printer's own choice of plug-ins.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/optionkeys/option_keys.h"
#include "common/plugins/plugin_registry.h"
#include "common/plugins/plugin_ui.h"
#include "tests/support/sample_driver.h"

namespace kelptest {
namespace {

// Fixture for both sources of plug-in entries, the registry and the list file. The list file's
// path stays wide for the profile API, while the directory is also kept narrow because the plug-in
// functions take and return char paths.
class PluginRegistryTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    dir_ = Narrow(kelp::sandbox::DriverDirectory());
    ini_ = kelp::sandbox::DriverDirectory() + u"\\DUZIRIVO.ini";
  }
  // Cuts each UTF-16 unit down to one char, so the result is right only for ASCII text.
  static std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
  // Sets one key. A plug-in in the list file needs two places: its category's section, holding
  // Count and PluginID0 onwards, and a section named after its id, holding values such as
  // InstallPath.
  void Ini(const char16_t* section, const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(section, key, value, ini_.c_str());
  }
  void RegistryPlugin(const char* category, const char* id, const char* name, const char* path,
                      DWORD forceRaw) {
    // Each plug-in has its own key below its category, so category iKELPFilter and id Shared end
    // in \iKELPFilter\Shared.
    std::string key = std::string(kPluginRegistryKey) + "\\" + category + "\\" + id;
    std::u16string wkey(key.begin(), key.end());
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, wkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    // The ANSI call fits the narrow arguments, and the size of a REG_SZ value has to count the
    // terminating null.
    RegSetValueExA(h, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                   static_cast<DWORD>(std::strlen(name) + 1));
    RegSetValueExA(h, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                   static_cast<DWORD>(std::strlen(path) + 1));
    RegSetValueExA(h, "ForceRAW", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&forceRaw), 4);
    RegCloseKey(h);
  }
  // The printer "Office" of the sample driver installed and opened, and a
  // user-interface context of it (null when any step failed).
  void OpenOffice(HANDLE* h, DriverContext** ctx) {
    // A failed assertion returns from this helper only, not from the test. The context pointer
    // then keeps the caller's value, so callers set it to nullptr beforehand and check it
    // afterwards.
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), h, nullptr));
    *ctx = CtxCreate(*h, *h, kCtxKindUi);
  }
  // Has no trailing backslash; expected paths add their own separator.
  std::string dir_;
  std::u16string ini_;
};

// Registry entries come first in the merged list, followed by the list file's new ids in index
// order.
TEST_F(PluginRegistryTest, RegistryAndListFileMergeIntoOneList) {
  RegistryPlugin("iKELPFilter", "Shared", "From the registry", "D:\\Filters\\shared.dll", 1);
  // Count is the number of indices to read, not of usable entries, so it includes the empty id and
  // the duplicate.
  Ini(u"iKELPFilter", u"Count", u"4");
  Ini(u"iKELPFilter", u"PluginID0", u"First");
  Ini(u"iKELPFilter", u"PluginID1", u"");        // an empty id is skipped
  Ini(u"iKELPFilter", u"PluginID2", u"shared");  // listed once, with the registry's values
  Ini(u"iKELPFilter", u"PluginID3", u"Climber");
  Ini(u"First", u"Name", u"First filter");
  Ini(u"First", u"InstallPath", u"filters\\a.dll");
  Ini(u"First", u"PerPrinter", u"1");
  Ini(u"Climber", u"InstallPath", u"..\\..\\elsewhere.dll");
  // The directory is passed with a trailing backslash here and without one in the other calls.
  // Both forms must work, and the joined path below has a single separator.
  PluginList* list = PlugListCategory("iKELPFilter", (dir_ + "\\").c_str());
  ASSERT_NE(list, nullptr);
  // One registry id and four list-file ids make five candidates. The empty one goes, and shared
  // matches Shared despite the different case, which leaves three.
  ASSERT_EQ(list->count, 3u);
  EXPECT_STREQ(list->entries[0]->id, "Shared");
  EXPECT_STREQ(list->entries[0]->installPath, "D:\\Filters\\shared.dll")
      << "the registry's path as it stands";
  EXPECT_EQ(list->entries[0]->forceRaw, 1);
  EXPECT_STREQ(list->entries[1]->id, "First");
  // A relative install path is joined to the directory given in the call.
  EXPECT_EQ(std::string(list->entries[1]->installPath), dir_ + "\\filters\\a.dll");
  EXPECT_STREQ(list->entries[1]->name, "First filter");
  EXPECT_EQ(list->entries[1]->perPrinter, 1);
  EXPECT_STREQ(list->entries[2]->id, "Climber");
  // The entry itself stays in the list, so whoever uses an entry must be ready for a null
  // installPath.
  EXPECT_EQ(list->entries[2]->installPath, nullptr)
      << "a path of the list file may not leave the driver directory";
  PlugFreeList(list);
  EXPECT_EQ(PlugListCategory("TovikUI", dir_.c_str()), nullptr) << "a category without entries";
  PlugFreeList(nullptr);
}

TEST_F(PluginRegistryTest, OverlongTextsAreSkippedOrDropped) {
  // Both texts have 251 characters, but the outcome differs: an overlong id removes its entry from
  // the list, while an overlong path only leaves installPath null.
  std::u16string longId(251, u'x'), longPath(251, u'p');
  Ini(u"iKELPFilter", u"Count", u"2");
  Ini(u"iKELPFilter", u"PluginID0", longId.c_str());
  Ini(u"iKELPFilter", u"PluginID1", u"Ok");
  Ini(u"Ok", u"InstallPath", longPath.c_str());
  PluginList* list = PlugListCategory("iKELPFilter", dir_.c_str());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 1u);
  EXPECT_STREQ(list->entries[0]->id, "Ok");
  EXPECT_EQ(list->entries[0]->installPath, nullptr);
  PlugFreeList(list);
}

TEST_F(PluginRegistryTest, ThePrintersOwnChoiceOfThePagePlugin) {
  kelp::sandbox::PrinterSetup p;
  p.name = u"Office";
  p.driver = driver_;
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  HANDLE h = nullptr;
  // SetPrinterDataW needs a handle with the right to administer the printer. OpenOffice opens
  // without asking for it, so this test opens the printer itself.
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &admin));
  DriverContext* ctx = CtxCreate(h, h, kCtxKindUi);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(PlugHasPagePlugin(ctx), 0);
  auto set = [&](const char16_t* name, const std::u16string& id) {
    // The size is in bytes, two for each UTF-16 unit with the terminator included: other gives (5
    // + 1) * 2 = 12.
    SetPrinterDataW(h, const_cast<LPWSTR>(name), REG_SZ,
                    reinterpret_cast<BYTE*>(const_cast<char16_t*>(id.c_str())),
                    static_cast<DWORD>((id.size() + 1) * 2));
  };
  // Three ids are announced but only indices 0 and 2 are written at first. The gap at 1 keeps the
  // scan from reaching the page plug-in's id at 2.
  DWORD count = 3;
  SetPrinterDataW(h, const_cast<LPWSTR>(u"PluginIDCount"), REG_DWORD, reinterpret_cast<BYTE*>(&count), 4);
  set(u"PluginID0", u"other");
  set(u"PluginID2", kPagePluginIdW);
  EXPECT_EQ(PlugHasPagePlugin(ctx), 0) << "the list stops at the first id that cannot be read";
  set(u"PluginID1", kPagePluginIdW);
  // Index 0 does not match and index 1 now does, so a match need not be the first id.
  EXPECT_EQ(PlugHasPagePlugin(ctx), 1);
  Ini(u"TovikUI", u"Count", u"1");
  Ini(u"TovikUI", u"PluginID0", u"NET.KELP-PRINTING.DRIVER.TOVIKUI");
  Ini(u"NET.KELP-PRINTING.DRIVER.TOVIKUI", u"InstallPath", u"page.dll");
  char path[MAX_PATH] = {};
  EXPECT_EQ(PlugFindPagePlugin(ctx, path), 1);
  EXPECT_EQ(std::string(path), dir_ + "\\page.dll");
  // The context was created on this printer handle, so it is released before the handle is closed.
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  ClosePrinter(h);
}

// Two control plug-ins: the first takes over the copy guard, the second the
// watermark; each notes the questions it was asked.
std::vector<std::string> g_asked;
// Function table a control plug-in hands out. The caller finds the functions by position, so the
// two leading slots must stay even though nothing here fills them.
struct ControlTable {
  void* unused[2];
  BOOL(WINAPI* open)(HANDLE, DWORD64*);
  BOOL(WINAPI* close)(DWORD64);
  BOOL(WINAPI* ask)(DWORD64, DWORD, DWORD*);
};
// Yes is the one question this plug-in answers with 1. Ask<1> called with handle 1 and question 2
// notes 1:2 and answers 0.
template <int Yes>
BOOL WINAPI Ask(DWORD64 handle, DWORD question, DWORD* answer) {
  g_asked.push_back(std::to_string(handle) + ":" + std::to_string(question));
  *answer = question == static_cast<DWORD>(Yes) ? 1 : 0;
  // The return value reports that the call worked; the decision travels in the answer.
  return TRUE;
}
// The handle equals the plug-in's own question number, which lets the notes show which plug-in was
// asked.
template <int Yes>
BOOL WINAPI Open(HANDLE, DWORD64* handle) {
  *handle = static_cast<DWORD64>(Yes);
  return TRUE;
}
BOOL WINAPI Close(DWORD64) { return TRUE; }
ControlTable g_first{{}, Open<1>, Close, Ask<1>}, g_second{{}, Open<2>, Close, Ask<2>};
// Nonzero means success here, and only version 256 is accepted, so a request for another version
// would fail the test.
BOOL WINAPI GetFirst(DWORD version, void** table) {
  *table = &g_first;
  return version == 256;
}
BOOL WINAPI GetSecond(DWORD version, void** table) {
  *table = &g_second;
  return version == 256;
}
// The tables are globals, so there is nothing to free.
void WINAPI Dispose(void*) {}

TEST_F(PluginRegistryTest, ControlPluginsTakeOverCopyGuardAndWatermark) {
  Ini(u"UIControl", u"Count", u"2");
  Ini(u"UIControl", u"PluginID0", u"One");
  Ini(u"UIControl", u"PluginID1", u"Two");
  Ini(u"One", u"InstallPath", u"one.dll");
  Ini(u"Two", u"InstallPath", u"two.dll");
  std::u16string dir = kelp::sandbox::DriverDirectory();
  // The exports are registered under the full path that the relative InstallPath one.dll resolves
  // to; with a different path the loader would not find them.
  kelp::sandbox::RegisterModule(dir + u"\\one.dll",
                                {{"UICTRLGetInterface", reinterpret_cast<void*>(GetFirst)},
                                 {"UICTRLDisposeInterface", reinterpret_cast<void*>(Dispose)}});
  kelp::sandbox::RegisterModule(dir + u"\\two.dll",
                                {{"UICTRLGetInterface", reinterpret_cast<void*>(GetSecond)},
                                 {"UICTRLDisposeInterface", reinterpret_cast<void*>(Dispose)}});
  HANDLE h = nullptr;
  DriverContext* ctx = nullptr;
  OpenOffice(&h, &ctx);
  ASSERT_NE(ctx, nullptr);
  // Both driver features start switched on, so that the later zeros prove the plug-ins' takeover
  // turned them off.
  OptSetRaw(ctx, opt::kdmFuncSelectCopyProtect, 1);
  OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 1);
  // The notes are global, so anything left from before would spoil the exact comparison below.
  g_asked.clear();
  PlugApplyControlPlugins(ctx);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFunc2SelectUICtrlCopyGuard), 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFunc2SelectUICtrlWaterMark), 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectCopyProtect), 0u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectWaterMark), 0u);
  // The first plug-in says yes to question 1 and no to question 2. Question 1 is then settled, and
  // only question 2 goes on to the second plug-in, which says yes.
  EXPECT_EQ(g_asked, (std::vector<std::string>{"1:1", "1:2", "2:2"})) << "the second is not asked question 1";
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  ClosePrinter(h);
  kelp::sandbox::UnregisterModule(dir + u"\\one.dll");
  kelp::sandbox::UnregisterModule(dir + u"\\two.dll");
}

// A property-page plug-in whose create-page call answers `g_makeResult`.
DWORD g_makeResult = 0;
// Running totals that are not reset between the two loads, so the second load's checks include the
// first.
int g_destroyed = 0, g_disposed = 0;
// The page functions report success with 0, unlike the control plug-ins. The instance value 42 has
// to come back in the later calls.
DWORD WINAPI PageCreate(DWORD64* instance) {
  *instance = 42;
  return 0;
}
DWORD WINAPI PageDestroy(DWORD64) {
  ++g_destroyed;
  return 0;
}
// Checks the structure the caller filled in and the instance from PageCreate. The page handle is
// written even when the result is a failure, so the loader must go by the result and not by the
// handle.
DWORD WINAPI PageMake(PagePluginInfo* info, HANDLE* page, DWORD64 instance) {
  EXPECT_EQ(info->size, 40u);
  EXPECT_EQ(info->version, 17);
  EXPECT_EQ(instance, 42u);
  *page = reinterpret_cast<HANDLE>(0x99);
  return g_makeResult;
}
// Functions are found by slot: 1 creates the instance, 2 destroys it and 3 makes the page.
void* g_pageTable[4] = {nullptr, reinterpret_cast<void*>(PageCreate), reinterpret_cast<void*>(PageDestroy),
                        reinterpret_cast<void*>(PageMake)};
// Returns 0 for the accepted version, the reverse of GetFirst and GetSecond.
DWORD WINAPI PageGet(DWORD version, void** table) {
  *table = g_pageTable;
  return version == 256 ? 0 : 1;
}
void WINAPI PageDispose(void*) { ++g_disposed; }
// Plays the property sheet's part: it accepts the page only when the function code, the page
// handle 0x99 and the sheet handle 7 all arrive unchanged.
LONG_PTR CALLBACK AddPage(HANDLE sheet, UINT function, LPARAM page, LPARAM) {
  return function == kSheetAddPageHandle && page == 0x99 && sheet == reinterpret_cast<HANDLE>(7);
}

TEST_F(PluginRegistryTest, ThePagePluginAddsItsPageOrIsUnloadedAtOnce) {
  kelp::sandbox::PrinterSetup p;
  p.name = u"Office";
  p.driver = driver_;
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &h, &admin));
  DWORD count = 1;
  SetPrinterDataW(h, const_cast<LPWSTR>(u"PluginIDCount"), REG_DWORD, reinterpret_cast<BYTE*>(&count), 4);
  std::u16string id = kPagePluginIdW;
  SetPrinterDataW(h, const_cast<LPWSTR>(u"PluginID0"), REG_SZ, reinterpret_cast<BYTE*>(id.data()),
                  static_cast<DWORD>((id.size() + 1) * 2));
  // The printer data above selects the plug-in, and the list file says where its module is.
  // Loading depends on both.
  Ini(u"TovikUI", u"Count", u"1");
  Ini(u"TovikUI", u"PluginID0", kPagePluginIdW);
  Ini(kPagePluginIdW, u"InstallPath", u"page.dll");
  std::u16string path = kelp::sandbox::DriverDirectory() + u"\\page.dll";
  kelp::sandbox::RegisterModule(path, {{"TBUIGetInterface", reinterpret_cast<void*>(PageGet)},
                                       {"TBUIDisposeInterface", reinterpret_cast<void*>(PageDispose)}});
  DriverContext* ctx = CtxCreate(h, h, kCtxKindUi);
  ASSERT_NE(ctx, nullptr);
  // The same slots serve both loads, so a failed load has to leave them fit for another try.
  PagePluginSlots slots{};
  // A nonzero result makes PageMake fail after the instance was created, so the loader has an
  // instance to destroy.
  g_makeResult = 1;
  EXPECT_EQ(PlugLoadPagePlugin(ctx, slots, AddPage, reinterpret_cast<HANDLE>(7)), 0);
  EXPECT_EQ(slots.module, nullptr) << "a page that is not made unloads the plug-in at once";
  EXPECT_EQ(g_destroyed, 1);
  g_makeResult = 0;
  EXPECT_EQ(PlugLoadPagePlugin(ctx, slots, AddPage, reinterpret_cast<HANDLE>(7)), 1);
  EXPECT_NE(slots.module, nullptr);
  PlugUnloadPagePlugin(slots);
  EXPECT_EQ(slots.module, nullptr);
  EXPECT_EQ(g_destroyed, 2);
  // One unload came from the failed load and one from the explicit call, and each both destroyed
  // the instance and disposed of the interface.
  EXPECT_EQ(g_disposed, 2);
  // The merge's plug-in steps need capabilities 8 and 10, which this build
  // has not: with the plug-in listed and installed they change nothing.
  OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 1);
  // Both switches start at 1, so any takeover by the merge steps would show as a 0 below.
  OptSetRaw(ctx, opt::kdmFunc2SelectTintBlockUI, 1);
  PlugMergePagePlugin(ctx);
  PlugMergeControlPlugins(ctx);
  EXPECT_EQ(ctx->work->pagePlugin.selected, 0);
  EXPECT_EQ(ctx->work->pagePlugin.found, 0);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectWaterMark), 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmFunc2SelectTintBlockUI), 1u);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  ClosePrinter(h);
  kelp::sandbox::UnregisterModule(path);
}

// The settings the property-page plug-in takes over when it is there: the
// tint block and copy guard on, the driver's stamp and toner save off, and a
// poster N-up (kinds 10 and 11) turned into a plain one by the orientation;
// without it only the tint-block switch goes off.
TEST_F(PluginRegistryTest, ThePagePluginsSettings) {
  HANDLE h = nullptr;
  DriverContext* ctx = nullptr;
  OpenOffice(&h, &ctx);
  ASSERT_NE(ctx, nullptr);
  // The first three columns are inputs and the rest are expected results. The stamp column is
  // checked against both the watermark and the toner-save switch.
  struct Case {
    BOOL present;
    UINT64 postKind, orientation;
    UINT64 tint, guard, stamp, nup, kind, type;
  } const cases[] = {
      {TRUE, 10, 1, 1, 1, 0, 0, 1, 1},
      {TRUE, 11, 2, 1, 1, 0, 0, 1, 3},
      {TRUE, 2, 2, 1, 1, 0, 1, 2, 7},
      {FALSE, 10, 1, 0, 0, 1, 1, 10, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.present << " " << c.postKind);
    // All options are set again for each case, because the call changes them in the one shared
    // context.
    OptSetRaw(ctx, opt::kdmFunc2SelectTintBlockUI, 1);
    OptSetRaw(ctx, opt::kdmFuncSelectCopyProtect, 0);
    OptSetRaw(ctx, opt::kdmFuncSelectWaterMark, 1);
    OptSetRaw(ctx, opt::kdmFuncSelectTonerSave, 1);
    OptSetRaw(ctx, opt::kdmFuncSelectNup, 1);
    OptSetRaw(ctx, opt::kdmNUPPOSTKind, c.postKind);
    // 7 differs from both types the call can set here, 1 and 3, so a 7 afterwards means the type
    // was left alone.
    OptSetRaw(ctx, opt::kdmNUPType, 7);
    OptSetRaw(ctx, opt::dmOrientation, c.orientation);
    // With the plug-in present, kind 10 and orientation 1 end as N-up off, kind 1, type 1; kind 11
    // and orientation 2 give type 3. Kind 2 is no poster, so its N-up settings stay.
    PlugApplyPagePluginState(ctx, c.present);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmFunc2SelectTintBlockUI), c.tint);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectCopyProtect), c.guard);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectWaterMark), c.stamp);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectTonerSave), c.stamp);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmFuncSelectNup), c.nup);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmNUPPOSTKind), c.kind);
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmNUPType), c.type);
  }
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
  ClosePrinter(h);
}

}  // namespace
}  // namespace kelptest
