// Support operations of driver-query sessions: file names and paths in
// 8-bit text, the creatable-file probe, option presence and value lists,
// numeric limits and the user items of the job-control plug-in.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/driver_context.h"
#include "common/lists/list_keys.h"
#include "common/modules/colour_matching.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_nodes.h"
#include "common/tables/option_ids.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_support.h"
#include "exclude/status/status_items.h"
#include "tests/exclude/query_session_fixture.h"
#include "tests/support/build_paths.h"

namespace kelptest {
namespace {

TEST_F(QuerySessionTest, FileNamesAndPaths) {
  struct Case {
    const char* text;
    int name;  // QryIsValidFileName(text, no backslash)
    int path;  // QryIsValidFilePath
  } cases[] = {
      {"report.txt", 1, 1},    {"a/b", 0, 0},   {"a:b", 0, 1},       {"ab:c", 0, 0},
      {"C:\\dir\\file", 0, 1}, {"c:rel", 0, 1}, {"dir\\file", 0, 1}, {"x;y", 0, 0},
      {"x,y", 0, 0},           {"x*", 0, 0},    {"x?", 0, 0},        {"x\"", 0, 0},
      {"<x>", 0, 0},           {"x|y", 0, 0},   {"", 1, 1},          {"1:\\x", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QryIsValidFileName(c.text, 0), c.name) << c.text;
    EXPECT_EQ(QryIsValidFileNamePart(c.text), c.name) << c.text;
    EXPECT_EQ(QryIsValidFilePath(c.text), c.path) << c.text;
  }
  EXPECT_EQ(QryIsValidFileName(nullptr, 1), 0);
  EXPECT_EQ(QryIsValidFilePath(nullptr), 0);
  // A double-byte character whose trail byte is a backslash is one
  // character; a real backslash is refused. A lead byte before the
  // terminator ends the text.
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  EXPECT_EQ(QryIsValidFileName("\x95\x5C.txt", 0), 1);
  EXPECT_EQ(QryIsValidFileName("\x95\x5C\\.txt", 0), 0);
  EXPECT_EQ(QryIsValidFileName("ab\x95", 0), 1);
  EXPECT_STREQ(QryFileNamePart("dir\\\x95\x5C.txt"), "\x95\x5C.txt");
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(1252));
  struct Part {
    const char* text;
    const char* name;
    const char* extension;
    int length;
  } parts[] = {
      {"report.txt", "report.txt", "report.txt", 0}, {"C:\\dir\\report.txt", "report.txt", "txt", 3},
      {"dir\\noext", "noext", "dir\\noext", 0},      {"dir.v2\\name", "name", "dir.v2\\name", 0},
      {"a\\b.tar.gz", "b.tar.gz", "gz", 2},
  };
  for (const Part& p : parts) {
    EXPECT_STREQ(QryFileNamePart(p.text), p.name) << p.text;
    int n = -1;
    EXPECT_STREQ(QryFileExtension(p.text, &n), p.extension) << p.text;
    EXPECT_EQ(n, p.length) << p.text;
  }
  char out[MAX_PATH] = {};
  EXPECT_EQ(QryGetShortPath("C:\\dir\\file.txt", out), 1);
  EXPECT_STREQ(out, "C:\\dir\\file.txt");
  EXPECT_EQ(QryGetShortPath(std::string(300, 'a').c_str(), out), 0);
}

// A face counts when a TrueType family of that name is in the machine's font
// list: not a vertical face, not a font of another kind, not a name cut short.
TEST_F(QuerySessionTest, FontNamesAreCheckedAgainstTheInstalledTrueTypeFamilies) {
  HKEY fonts = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"), 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &fonts, nullptr),
      ERROR_SUCCESS);
  for (const char16_t* name : {u"Arial (TrueType)", u"MS Gothic & MS PGothic (TrueType)",
                               u"@MS Mincho (TrueType)", u"Modern (All res)"}) {
    const std::u16string file = u"font.ttf";
    ASSERT_EQ(RegSetValueExW(fonts, Wide(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                             static_cast<DWORD>((file.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
  }
  RegCloseKey(fonts);
  struct Case {
    const char* face;
    int installed;
  } cases[] = {{"Arial", 1},      {"arial", 1},     {"MS PGothic", 1}, {"MS Gothic", 1},
               {"@MS Mincho", 0}, {"MS Mincho", 0}, {"Modern", 0},     {"Arial Black", 0},
               {"", 0},           {nullptr, 0},     {"Aria", 0},       {"Arial (TrueType)", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(QryCheckFontName(c.face), c.installed) << (c.face ? c.face : "(null)");
  // A name longer than a face name is compared by its first 32 characters.
  EXPECT_EQ(QryCheckFontName(std::string(40, 'A').c_str()), 0);
}

TEST_F(QuerySessionTest, CreatableFileProbeLeavesNothingBehind) {
  CreateDirectoryW(Wide(u"C:\\Probe"), nullptr);
  // An existing file is never truncated.
  HANDLE f = CreateFileW(Wide(u"C:\\Probe\\kept.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, "data", 4, &written, nullptr);
  CloseHandle(f);
  char full[MAX_PATH] = {};
  EXPECT_EQ(QryEnsureFileCreatable("C:\\Probe\\kept.txt", full), 1);
  EXPECT_STREQ(full, "C:\\Probe\\kept.txt");
  f = CreateFileW(Wide(u"C:\\Probe\\kept.txt"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                  nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(f, nullptr), 4u);
  CloseHandle(f);
  struct Case {
    const char* path;
    int result;
    const char16_t* gone;  // must not exist afterwards
  } cases[] = {
      {"C:\\Probe\\new.txt", 1, u"C:\\Probe\\new.txt"},
      {"C:\\Probe\\Missing\\new.txt", 1, u"C:\\Probe\\Missing"},
      {"C:\\Probe\\Two\\Levels\\new.txt", 0, u"C:\\Probe\\Two"},
      {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    std::memset(full, 'x', sizeof(full));
    EXPECT_EQ(QryEnsureFileCreatable(c.path, c.result ? full : nullptr), c.result) << c.path;
    if (c.result) {
      EXPECT_STREQ(full, c.path);
    }
    if (c.gone) {
      EXPECT_EQ(GetFileAttributesW(Wide(c.gone)), INVALID_FILE_ATTRIBUTES) << c.path;
    }
  }
  EXPECT_EQ(QryEnsureFileCreatable(nullptr, full), 0);
}

TEST_F(QuerySessionTest, OptionPresenceValueListsAndLimits) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  EXPECT_EQ(DescIsOptionPresent(opt::dmPaperSize, ctx), 1);
  EXPECT_EQ(DescIsOptionPresent(opt::kdmBrightness, ctx), DescIsOptionPresent(opt::kdmBrightness, ctx));
  EXPECT_EQ(DescIsOptionPresent(0, ctx), 0);
  EXPECT_EQ(DescIsOptionPresent(opt::dmPaperSize, nullptr), 0);
  // The pick-one list of the staple kind: counts agree between the
  // count-only call and the filled one, and the codes are the stored values.
  const int count = QryEnabledValueIds(opt::kdmStapleType, nullptr, ctx);
  ASSERT_GT(count, 0);
  std::vector<INT32> ids(static_cast<size_t>(count));
  EXPECT_EQ(QryEnabledValueIds(opt::kdmStapleType, ids.data(), ctx), count);
  const int all = QryValueIds(opt::kdmStapleType, nullptr, 0, ctx);
  EXPECT_GE(all, count);
  std::vector<WORD> codes(static_cast<size_t>(all));
  EXPECT_EQ(QryValueIds(opt::kdmStapleType, codes.data(), 0, ctx), all);
  EXPECT_LE(QryValueIds(opt::kdmStapleType, nullptr, 1, ctx), all);
  std::vector<WCHAR> names(static_cast<size_t>(all) * 32, 0x7777);
  EXPECT_EQ(QryValueNames(opt::kdmStapleType, names.data(), 32, 0, ctx), all);
  for (int i = 0; i < all; ++i) EXPECT_EQ(names[static_cast<size_t>(i) * 32 + 31], 0) << i;
  EXPECT_EQ(QryValueNames(opt::kdmStapleType, names.data(), 0, 0, ctx), -1);
  // Not a pick-one option, no option: -1.
  EXPECT_EQ(QryEnabledValueIds(opt::kdmBrightness, nullptr, ctx), -1);
  EXPECT_EQ(QryValueIds(0, nullptr, 0, ctx), -1);
  // Numeric ranges: the copies limit falls back to the driver constants.
  LONG lo = 0, hi = 0;
  if (QryNumericRange(opt::dmCopies, &lo, &hi, ctx)) {
    EXPECT_EQ(QryMaxCopies(ctx), hi);
  }
  EXPECT_GT(QryMaxCopies(ctx), 0);
  EXPECT_EQ(QryNumericRange(opt::kdmStapleType, &lo, &hi, ctx), 0);
  EXPECT_EQ(QryMarginLimits(nullptr, nullptr, nullptr, nullptr, ctx), 0);
  LONG extent[2] = {};
  EXPECT_EQ(CapsCustomExtentRange(extent, 1, ctx), 1);
  LONG least[2] = {};
  EXPECT_EQ(CapsCustomExtentRange(least, 0, ctx), 1);
  EXPECT_GT(extent[0], least[0]);
  EXPECT_GT(extent[1], least[1]);
  // The session kind follows the environment bytes.
  OptSetRaw(ctx, opt::kdmTSE, 1);
  OptSetRaw(ctx, opt::kdmAdmin, 0);
  EXPECT_EQ(QryInTerminalSession(ctx), 1);
  EXPECT_EQ(QryInTerminalSessionNoAdmin(ctx), 1);
  OptSetRaw(ctx, opt::kdmAdmin, 1);
  EXPECT_EQ(QryInTerminalSessionNoAdmin(ctx), 0);
  OptSetRaw(ctx, opt::kdmTSE, 0);
  EXPECT_EQ(QryInTerminalSession(ctx), 0);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// A job-control plug-in with a few user items to read and a writer that
// records what it was given.
struct FakeUserItems {
  static DWORD WINAPI Open(const WCHAR*, void** session) {
    *session = &opened;
    ++opened;
    return 0;
  }
  static DWORD WINAPI Close(void*) {
    --opened;
    return 0;
  }
  static DWORD WINAPI Read(void*, DWORD kind, DWORD, void* buffer, DWORD size, DWORD* needed) {
    std::u16string value;
    switch (kind) {
      case 1:
        value = u"12345678901";
        break;  // longer than the 8 characters kept
      case 2:
        value = u"Owner";
        break;
      case 7:
        value = u"42";
        break;
      case 9:
        value = std::u16string(100, u'u');
        break;
      default:
        return kJobCtlNoItem;
    }
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
    *needed = bytes;
    if (!buffer) return 0;
    if (size < bytes) return 122;
    std::memcpy(buffer, value.c_str(), bytes);
    return 0;
  }
  static DWORD WINAPI Write(void*, DWORD kind, DWORD subKind, const WCHAR* text, const DWORD* record) {
    written = {kind, subKind, record[0]};
    writtenText = text ? U16(text) : u"";
    return kind == 99 ? 5 : 0;
  }
  static DWORD WINAPI GetInterface(DWORD version, const void** ops) {
    static const JobCtlOps reader = {Open, Close, Read};
    static const JobCtlWriteOps writer = {Open, Close, nullptr, Write};
    if (version == kJobCtlVersions[0] && refuse != 1)
      *ops = &reader;
    else if (version == kJobCtlWriteInterfaceVersion && refuse != 2)
      *ops = &writer;
    else
      return 1;
    return 0;
  }
  static void WINAPI Dispose(const void*) {}
  static int opened;
  static int refuse;
  static std::vector<DWORD> written;
  static std::u16string writtenText;
};
int FakeUserItems::opened = 0;
int FakeUserItems::refuse = 0;
std::vector<DWORD> FakeUserItems::written;
std::u16string FakeUserItems::writtenText;

std::string Text(DriverContext* ctx, WORD id) {
  WCHAR wide[130] = {};
  OptGetString(ctx, OptFindKey(ctx, id), wide, 130);
  const std::u16string u = U16(wide);
  return std::string(u.begin(), u.end());
}

// An option is usable when the model describes it, a dialog shows it and its
// rules leave it enabled. The description here disables the output bin while
// no finisher is installed (the printer has none).
// A session of the sample printer whose description is edited first.
class DescribedSessionTest : public QuerySessionTest {
 protected:
  static std::string SampleDescription() {
    std::ifstream in(SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The context of a level-16 session of the printer with this description.
  DriverContext* Open(const std::string& kds) {
    if (!CopySampleFamily()) return nullptr;
    PutFile(kelp::sandbox::DriverDirectory() + u"\\KC52M311.KDS", kds);
    InstallPrinter(u"Office");
    installed_ = true;
    SetApi(u"16");
    CreateDirectoryW(Wide(u"C:\\_kelp"), nullptr);
    const int h = Enable(16);
    return h ? Ctx(h) : nullptr;
  }
};

TEST_F(DescribedSessionTest, OptionsAreUsableWhenADialogShowsThemAndTheRulesAllow) {
  std::string kds = SampleDescription();
  const std::string bin = "  KPD_kdmOutputTrayID NULL NULL OutputBinValues";
  ASSERT_NE(kds.find(bin), std::string::npos);
  kds.replace(kds.find(bin), bin.size(), "  KPD_kdmOutputTrayID NoFinisher NULL OutputBinValues");
  DriverContext* ctx = Open(kds);
  ASSERT_NE(ctx, nullptr);

  struct Case {
    WORD option;
    WORD dialog;  // 0: any dialog
    int usable;
    const char* why;
  } cases[] = {
      {opt::dmPaperSize, 0, 1, "described, shown on the basic page"},
      {opt::dmPaperSize, 1002, 1, "shown on that page"},
      {opt::dmPaperSize, 1001, 1, "the preset page's paper combo shows it too"},
      {opt::dmPaperSize, 1007, 0, "the maintenance dialog does not show it"},
      {opt::dmPaperSize, 9999, 0, "no such dialog"},
      {opt::kdmMediaType, 0, 1, "described and shown"},
      {opt::kdmFuncSelectCover, 0, 1, "described and shown on the cover page"},
      {opt::kdmFuncSelectMark, 0, 0, "shown, but the model does not describe it"},
      {opt::dmOrientation, 0, 1, "described and shown by the orientation buttons"},
      {opt::wdmWmStartPage, 0, 0, "described, but no control shows it"},
      {opt::kdmOutputTrayID, 0, 0, "its rules disable it"},
      {0, 0, 0, "no option"},
  };
  for (const Case& c : cases) {
    if (!c.dialog) {
      EXPECT_EQ(QryIsOptionUsable(c.option, ctx), c.usable) << c.option << ": " << c.why;
    }
    EXPECT_EQ(QryIsOptionUsableInDialog(c.option, c.dialog, ctx), c.usable) << c.option << ": " << c.why;
  }
  EXPECT_EQ(QryIsOptionUsable(opt::dmPaperSize, nullptr), 0);
  // The status items that need their option usable: every main option has a
  // control; the sample describes the colour mode of item 5, the colour
  // planes of item 35 and the saturation and colour balance of items 42 and 43.
  for (DWORD id : {5, 35, 39, 42, 43, 46, 48, 51, 79}) {
    const StatItemRow* row = StatRowOf(id);
    ASSERT_TRUE(row && row->mainOption) << id;
    EXPECT_EQ(QryIsOptionUsable(row->mainOption, ctx), id == 5 || id == 35 || id == 42 || id == 43 ? 1 : 0)
        << id;
  }
  // The node a query uses is the one of the option's fixed control.
  EXPECT_EQ(QryFindOptionNode(opt::kdmMediaType, ctx), DescFindOptionNodeVariant(opt::kdmMediaType, ctx));
  // The same judgement for a control: the media combo is usable, the output
  // bin combo disabled, a control without an item is not usable.
  EXPECT_EQ(QryIsDialogItemUsable(1002, 2064, 1, ctx), 1);
  EXPECT_EQ(QryIsDialogItemUsable(1002, 2066, 1, ctx), 0);
  EXPECT_EQ(QryIsDialogItemUsable(1002, 2066, 0, ctx), 1);
  EXPECT_EQ(QryIsDialogItemUsable(1002, 9999, 0, ctx), 0);
}

TEST_F(QuerySessionTest, UserItemsOfTheJobControlPlugIn) {
  kelp::sandbox::RegisterModule(u"ORXJC64.DLL",
                                {{"JCGetInterface", reinterpret_cast<void*>(&FakeUserItems::GetInterface)},
                                 {"JCDisposeInterface", reinterpret_cast<void*>(&FakeUserItems::Dispose)}});
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  QryPrinterScope printer(ctx);
  ASSERT_TRUE(printer.ok());
  QryLoadUserInfoOptions(ctx, 0x1 | 0x2 | 0x40 | 0x800);
  EXPECT_EQ(Text(ctx, opt::kdmUserCode), "12345678");
  EXPECT_EQ(Text(ctx, opt::kdmOwnerName), "Owner");
  EXPECT_EQ(RawOf(h, opt::kdmTelLine), 42u);
  EXPECT_EQ(Text(ctx, opt::wdmAuthenticationUserName), std::string(100, 'u'));
  // A kind the mask leaves out is not read.
  EXPECT_EQ(Text(ctx, opt::kdmDocumentName), "");
  // The writer gets the kind, the text and the value in its record.
  EXPECT_EQ(JobCtlWriteUserValue(printer.printer(), 3, 2, Wide(u"secret"), 7), 1);
  EXPECT_EQ(FakeUserItems::written, (std::vector<DWORD>{3, 2, 7}));
  EXPECT_EQ(FakeUserItems::writtenText, u"secret");
  EXPECT_EQ(JobCtlWriteUserValue(printer.printer(), 99, 0, nullptr, 0), 0);
  FakeUserItems::refuse = 2;
  EXPECT_EQ(JobCtlWriteUserValue(printer.printer(), 3, 2, Wide(u"x"), 0), 0);
  FakeUserItems::refuse = 0;
  EXPECT_EQ(JobCtlWriteUserValue(nullptr, 3, 2, Wide(u"x"), 0), 0);
  EXPECT_EQ(FakeUserItems::opened, 0);
  kelp::sandbox::UnregisterModule(u"ORXJC64.DLL");
}

// Without the model's resource library (its language's is not installed) the
// text options a session starts with are empty: the library's path, built in
// the context's scratch text on each try, is not taken as their text.
TEST_F(QuerySessionTest, TextOptionsStayEmptyWithoutTheResourceLibrary) {
  namespace fs = std::filesystem;
  const fs::path dir = kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory());
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("KC52R1", 0) == 0) fs::remove(e.path());
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  for (WORD id : {opt::kdmDocumentName, opt::kdmUserID, opt::kdmOwnerName, opt::kdmUserCode})
    EXPECT_EQ(Text(ctx, id), "") << id;
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// A profile's name as the profile dialog shows it: the entry is loaded into
// the dialog's options and its name item read. An entry the list does not
// hold has no name.
TEST_F(QuerySessionTest, ProfileNamesAreTheEntriesLoaded) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  const WCHAR* ini = CtxGetModelIniPath(ctx);
  const std::u16string lang = reinterpret_cast<const char16_t*>(ListGetLanguageSection(ctx));
  auto set = [&](const std::u16string& section, const char16_t* key, const char16_t* value) {
    SysIniWriteString(reinterpret_cast<const WCHAR*>(section.c_str()), reinterpret_cast<const WCHAR*>(key),
                      reinterpret_cast<const WCHAR*>(value), ini);
  };
  set(lang, u"CmmCount", u"2");
  set(u"ColorMatching0" + lang, u"kdmColorMatchingMode", u"Vivid");
  set(u"ColorMatching1" + lang, u"kdmColorMatchingMode", u"Soft");
  set(u"ColorMatching1" + lang, u"wdmColorProfilePath", u"C:\\Profiles\\soft.kcm");
  EXPECT_EQ(QryProfileCount(ctx), 2);
  WCHAR name[64] = {};
  ASSERT_EQ(QryProfileName(ctx, 1, name, 64), 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Soft");
  EXPECT_EQ(Text(ctx, kCmmPathOption), "C:\\Profiles\\soft.kcm") << "the entry is loaded";
  for (int entry : {2, -1}) EXPECT_EQ(QryProfileName(ctx, entry, name, 64), 0) << entry;
}

TEST_F(QuerySessionTest, ChapterListOperations) {
  const int h = Enable(16);
  ASSERT_NE(h, 0);
  DriverContext* ctx = Ctx(h);
  QryHandleBlock* b = QryLookupSession(h)->block;
  ASSERT_NE(b->chapterList, nullptr);
  QryProfileChapterBlock block = {};
  EXPECT_EQ(QryProfileChapterOp(ctx, 0, &block), 1);
  EXPECT_EQ(block.b[0], QryProfileCount(ctx));
  // Clearing empties every entry.
  std::memset(b->chapterList, 0x11, static_cast<size_t>(b->chapterCount) * kQryChapterEntrySize);
  EXPECT_EQ(QryProfileChapterOp(ctx, 4, &block), 1);
  for (DWORD i = 0; i < b->chapterCount * kQryChapterEntrySize; ++i) ASSERT_EQ(b->chapterList[i], 0) << i;
  // Two lists compared over the entries in use: page, tray, kind and print.
  std::vector<BYTE> a(2 * kQryChapterEntrySize, 0), c(2 * kQryChapterEntrySize, 0);
  a[0] = c[0] = 5;
  c[10] = 'x';  // range text: not compared
  OptSetRaw(ctx, opt::wdmChapterNum, 1);
  block.listA = a.data();
  block.listB = c.data();
  EXPECT_EQ(QryProfileChapterOp(ctx, 6, &block), 1);
  EXPECT_EQ(block.b[2], 0);
  c[4] = 2;  // the kind
  EXPECT_EQ(QryProfileChapterOp(ctx, 6, &block), 1);
  EXPECT_EQ(block.b[2], 1);
  // No more entries than a session's list holds are compared.
  c[4] = 0;
  c[kQryChapterEntrySize + 4] = 2;
  OptSetRaw(ctx, opt::wdmChapterNum, 2);
  EXPECT_EQ(QryProfileChapterOp(ctx, 6, &block), 1);
  EXPECT_EQ(block.b[2], b->chapterCount >= 2 ? 1 : 0);
  block.listB = nullptr;
  EXPECT_EQ(QryProfileChapterOp(ctx, 6, &block), 1);
  EXPECT_EQ(block.b[2], 1);
  for (int op : {7, -1, 100}) EXPECT_EQ(QryProfileChapterOp(ctx, op, &block), 0) << op;
  EXPECT_EQ(QryProfileChapterOp(ctx, 0, nullptr), 0);
}

// Described, the main options of the status items that need their option
// usable pass that test: a control of the sheets shows each of them.
TEST_F(DescribedSessionTest, StatusItemOptionsAreUsableWhereAControlShowsThem) {
  std::string kds = SampleDescription();
  for (const char* name : {"kdmPlaneUseCMYKCyan", "kdmQualityFuncColorRevision", "kdmExtOutputEMFSpool",
                           "kdmFuncSelectFold", "kdmFunc2SelectFolding"}) {
    // The sample hides what its family lacks; this printer has it.
    const std::string hidden = std::string("  KPD_") + name + " NotInThisFamily";
    if (const size_t at = kds.find(hidden); at != std::string::npos)
      kds.replace(at, hidden.size(), std::string("  KPD_") + name + " NULL");
    if (kds.find(std::string("*OpenUI *KPD_") + name + ":") != std::string::npos) continue;
    kds += std::string("*OpenUI *KPD_") + name + ": Boolean\n*DefaultKPD_" + name +
           ": False\n*CloseUI: *KPD_" + name + "\n";
  }
  for (const char* name : {"kdmSaturation", "kdmColorBalanceR"}) {
    kds += std::string("*OpenUI *KPD_") + name + ": Numeric\n*NumericValue " + name +
           ": 1 \"1 0 -50 50 1 0\"\n*CloseUI: *KPD_" + name + "\n";
  }
  kds +=
      "*OpenUI *KPD_kdmColorMode: PickOne\n*DefaultKPD_kdmColorMode: KDMCOLORMODE_0\n"
      "*KPD_kdmColorMode KDMCOLORMODE_0: \"\"\n*KPD_kdmColorMode KDMCOLORMODE_1: \"\"\n"
      "*CloseUI: *KPD_kdmColorMode\n";
  DriverContext* ctx = Open(kds);
  ASSERT_NE(ctx, nullptr);
  for (DWORD id : {5, 35, 39, 42, 43, 46, 48, 51, 79}) {
    const StatItemRow* row = StatRowOf(id);
    ASSERT_TRUE(row && row->mainOption) << id;
    EXPECT_EQ(QryIsOptionUsable(row->mainOption, ctx), 1) << id;
  }
}

}  // namespace
}  // namespace kelptest
