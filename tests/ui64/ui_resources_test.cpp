// The user-interface resource library of a context: which library a context
// loads (and refuses), its strings, the decorations and fixed-point numbers.
#include "ui64/resources/ui_resources.h"
#include "tests/support/build_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "common/context/context_seams.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/help_file.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"
#include "tests/support/sample_printers.h"
#include "ui64/resources/text_fill.h"

namespace {

// Values of the language option. The path cases below show the letters they select in a library's
// name: 0 gives jp, 1 gives us and 6 gives fr.
constexpr DWORD kJapanese = 0, kEnglish = 1, kGerman = 4, kFrench = 6;

// A null pointer becomes an empty string, so a path getter may answer with either and compare the
// same.
std::u16string S(const WCHAR* s) { return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : u""; }
const WCHAR* W(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

// Works on one installed sample printer. A test that needs another library name calls
// DescribeLibrary, then DescCacheFreeAll, then Context, in that order, so that the new context is
// built from the edited description.
class UiResources : public kelptest::SamplePrintersTest {
 protected:
  void SetUp() override {
    SamplePrintersTest::SetUp();
    // The seams have to be in place before Context builds anything, since the contexts reach the
    // resource code through them.
    UiResInstallSeams(CtxSeams());
    dir_ = kelp::sandbox::DriverDirectory() + u"\\";
  }
  // The sample description with another UIResDLLName.
  void DescribeLibrary(const std::string& name) {
    // Every call starts from the description in the source tree, not from the last edited copy, so
    // the searched key is still there however often the name has been changed. Were the key
    // missing, find would give npos and replace would throw.
    std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string kds = text.str();
    const std::string key = "*UIResDLLName: \"KC52R1US.DLL\"";
    kds.replace(kds.find(key), key.size(), "*UIResDLLName: \"" + name + "\"");
    PutFile(dir_ + u"KC52M311.KDS", kds);
  }
  // The printer is installed on the first call and reused afterwards. Unit 0 shows millimetres and
  // 1 shows inches. The language is set before the final UiResFree because a loaded library stays
  // with its context: the next use then loads the one for the language asked for here.
  DriverContext* Context(DWORD language = kEnglish, DWORD unit = 0) {
    if (!printer_) printer_ = Install(u"KELP Sample");
    DriverContext* c = Build(printer_);
    if (c) {
      OptSetRaw(c, opt::kdmLanguageID, language);
      OptSetRaw(c, opt::kdmDspUnit, unit);
      // Building the context may have loaded the library of its first language.
      UiResFree(c);
    }
    return c;
  }
  // The printer opened for its administration.
  HANDLE Admin() {
    // Opened by name, so Context must have installed the printer first. Writing printer data needs
    // this full access, and open_ takes the handle along with the fixture's others.
    if (!admin_) {
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
      WCHAR name[] = TEXT("KELP Sample");
      EXPECT_TRUE(OpenPrinterW(name, &admin_, &defaults));
      if (admin_) open_.push_back(admin_);
    }
    return admin_;
  }
  // The buffer is deliberately left unset: an expected empty result holds only if UiResLoadString
  // writes the terminator itself, even when nothing loads. The capacity must not exceed the 256
  // characters here.
  static std::u16string String(DriverContext* c, UINT id, BOOL decorate = FALSE, DWORD capacity = 256) {
    WCHAR buffer[256];
    UiResLoadString(c, id, buffer, capacity, decorate);
    return S(buffer);
  }
  // Puts the text in the buffer as if the library had supplied it and has UiResValueText rewrite
  // it in place. This lets a decoration be tested for a language whose library is not installed.
  static std::u16string Decorated(DriverContext* c, UINT id, const char16_t* text, DWORD capacity = 256) {
    WCHAR buffer[256] = {};
    UiTextWriter(buffer, capacity).Put(W(text));
    UiResValueText(c, id, buffer, capacity);
    return S(buffer);
  }
  // Without a context the decimal sign is a point; with one it follows the context's language. The
  // capacity may be at most 32.
  static std::u16string Fixed(LONG divisor, LONG value, DriverContext* c = nullptr, DWORD capacity = 32) {
    WCHAR buffer[32];
    UiResFormatFixed(buffer, capacity, divisor, value, c);
    return S(buffer);
  }

  HANDLE printer_ = nullptr;
  HANDLE admin_ = nullptr;
  // Ends in a backslash, so file names are appended directly.
  std::u16string dir_;
};

// Which library a context loads: its language's, only by a bare name from the
// description, and again on the next use when it was missing.
TEST_F(UiResources, TheContextLoadsItsLanguagesLibraryAsDataOnly) {
  // The language letters replace the last two characters before the extension, and the companion's
  // name also gets a C as its fifth character: ABCDEFus.DLL in French gives ABCDEFfr.DLL and
  // ABCDCFXX.DLL. A name such as 1US.DLL has no fifth character, hence no companion.
  struct Case {
    const char* name;
    DWORD language;
    const char16_t* library;  // the path tried, empty when the name is refused
    const char16_t* neutral;
    const char16_t* string29;  // "" when nothing loads
  } const cases[] = {
      {"KC52R1US.DLL", kEnglish, u"KC52R1us.DLL", u"KC52C1XX.DLL", u"Output tray 1"},
      {"KC52R1US.DLL", kJapanese, u"KC52R1jp.DLL", u"KC52C1XX.DLL", u"排紙トレイ 1"},
      {"KC52R1US.DLL", 200, u"KC52R1us.DLL", u"KC52C1XX.DLL", u"Output tray 1"},  // unknown: "us"
      {"KC52R1US.DLL", kFrench, u"KC52R1fr.DLL", u"KC52C1XX.DLL", u""},           // not installed
      {"ABCDEFus.DLL", kFrench, u"ABCDEFfr.DLL", u"ABCDCFXX.DLL", u""},
      {"..\\3\\KC52R1US.DLL", kEnglish, u"", u"", u""},
      {"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC52R1US.DLL", kEnglish, u"", u"", u""},
      {"1US.DLL", kEnglish, u"1us.DLL", u"", u""},  // too short for a companion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.language));
    DescribeLibrary(c.name);
    // Without this the context could be built from the description cached for the previous case.
    DescCacheFreeAll();
    DriverContext* ctx = Context(c.language);
    ASSERT_NE(ctx, nullptr);
    std::u16string expected = *c.library ? dir_ + c.library : u"";
    // The path is reported even when no such file exists, as in the French cases; only a refused
    // name gives an empty path.
    EXPECT_EQ(S(CtxGetUiResDllPath(ctx)), expected);
    EXPECT_EQ(S(CtxGetNeutralResDllPath(ctx)), *c.neutral ? dir_ + c.neutral : u"");
    EXPECT_EQ(String(ctx, 29), c.string29);
    EXPECT_EQ(UiResLoad(ctx) != nullptr, *c.string29 != 0);
    if (UiResLoad(ctx)) {
      // GetModuleHandleW does not find a library mapped as a data file, yet its resources remain
      // readable, as the bitmap taken from the neutral library shows.
      EXPECT_EQ(GetModuleHandleW(TEXT("KC52R1US.DLL")), nullptr) << "loaded as a data file, not as code";
      EXPECT_NE(UiResLoadNeutral(ctx), nullptr);
      EXPECT_NE(LoadBitmapW(UiResLoadNeutral(ctx), MAKEINTRESOURCEW(6229)), nullptr);
    }
    UiResFree(ctx);
    EXPECT_EQ(ctx->uiRes, nullptr);
    EXPECT_EQ(ctx->uiResNeutral, nullptr);
  }

  // A missing library is tried again on the next use.
  DescribeLibrary("KC52R1US.DLL");
  DescCacheFreeAll();
  DriverContext* ctx = Context(kFrench);
  EXPECT_EQ(String(ctx, 29), u"");
  // String 29 is decorated with a colon and the tray's name. Both the library's text and the name
  // are empty here, so the colon stands alone.
  EXPECT_EQ(String(ctx, 29, TRUE), u":") << "decorated all the same";
  // The path is built in the context's scratch text, the buffer the option
  // defaults load their texts into: a missing library leaves it empty there.
  WCHAR* scratch = ctx->work->scratch;
  UiResLoadString(ctx, 29, scratch, std::size(ctx->work->scratch), FALSE);
  EXPECT_EQ(S(scratch), u"");
  // This default takes its text from the library too. It must come out empty rather than as the
  // path the failed load has just built in the scratch text.
  OptSetFromResource(ctx, opt::kdmDocumentName, 0);
  WCHAR text[64] = {};
  OptGetString(ctx, OptFindKey(ctx, opt::kdmDocumentName), text, 64);
  EXPECT_EQ(S(text), u"");
  // The English library under the French name: its English text shows that the same context found
  // the file, with no UiResFree in between.
  std::filesystem::copy_file(Host(dir_ + u"KC52R1US.DLL"), Host(dir_ + u"KC52R1FR.DLL"));
  EXPECT_EQ(String(ctx, 29), u"Output tray 1");
  // The path follows the language option at once, while the module already loaded remains the
  // French one.
  OptSetRaw(ctx, opt::kdmLanguageID, kEnglish);
  EXPECT_EQ(S(CtxGetUiResDllPath(ctx)), dir_ + u"KC52R1us.DLL");
  WCHAR path[MAX_PATH];
  GetModuleFileNameW(ctx->uiRes, path, MAX_PATH);
  EXPECT_EQ(S(path), dir_ + u"KC52R1fr.DLL") << "a loaded library stays for the context's life";
  EXPECT_EQ(String(ctx, 99999), u"") << "a string the library lacks";
  // Six characters include the terminator, so five of the text remain.
  WCHAR small[6];
  UiResLoadString(ctx, 29, small, 6, FALSE);
  EXPECT_EQ(S(small), u"Outpu");
}

// The help file beside the library and the help language of a context.
TEST_F(UiResources, HelpFileAndHelpLanguage) {
  DriverContext* ctx = Context(kJapanese);
  EXPECT_EQ(S(CtxGetHelpFilePath(ctx)), dir_ + u"KC52R1jp.hlp") << "without HelpFileName";
  // The array's size counts the terminating null, which a REG_SZ value should carry.
  WCHAR value[] = TEXT("KC52H1gm.HLP");
  ASSERT_EQ(SetPrinterDataW(Admin(), const_cast<LPWSTR>(TEXT("HelpFileName")), REG_SZ,
                            reinterpret_cast<LPBYTE>(value), sizeof value),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(S(CtxGetHelpFilePath(ctx)), dir_ + u"KC52H1gm.HLP");
  // The help language comes from the last two letters of the file name, gm, and not from the
  // context's own language, which is Japanese here.
  EXPECT_EQ(S(StrGetHelpValueLangCode(ctx)), u"gm");
  EXPECT_EQ(StrGetHelpValueLangIndex(ctx), kGerman);
  EXPECT_EQ(S(StrGetPrinterHelpLangCode(printer_)), u"gm");
  CtxGetHelpLangCode(ctx);
  EXPECT_EQ(S(ctx->work->uiLang), u"gm");
  // If the path were followed the language would be fr; instead the name derived from the library
  // is used again.
  WCHAR outside[] = TEXT("..\\..\\KC52H1fr.HLP");
  SetPrinterDataW(Admin(), const_cast<LPWSTR>(TEXT("HelpFileName")), REG_SZ,
                  reinterpret_cast<LPBYTE>(outside), sizeof outside);
  EXPECT_EQ(S(CtxGetHelpFilePath(ctx)), dir_ + u"KC52R1jp.hlp") << "a path in the value is not followed";
  EXPECT_EQ(S(StrGetPrinterHelpLangCode(nullptr)), u"us");
  EXPECT_EQ(S(StrGetHelpLangCode(ctx)), u"us") << "the sample driver has no help file";
}

TEST_F(UiResources, FixedPointNumbers) {
  DriverContext* german = Context(kGerman);
  // The divisor's zeros give the number of decimals: 120034 by 10000 is 12 and 0034, with the
  // leading zeros kept. For -50 by 100 the whole part is 0 and carries no sign, so the minus must
  // be written separately. INT32_MIN has no positive counterpart in a LONG. Divisors that are not
  // supported leave the value whole.
  struct Case {
    LONG divisor, value;
    bool comma;
    const char16_t* text;
  } const cases[] = {
      {10, 2105, false, u"210.5"},
      {1, 2105, false, u"2105"},
      {0, 2105, false, u"2105"},
      {10000, 120034, false, u"12.0034"},
      {1000, 5, false, u"0.005"},
      {100, -1250, false, u"-12.50"},  // sign and fraction apart
      {100, -50, false, u"-0.50"},
      {10, -5, false, u"-0.5"},
      {1000, INT32_MIN, false, u"-2147483.648"},
      {7, -15, false, u"-15"},  // not a power of ten: the whole value
      {100000, 5, false, u"5"},
      {-10, 5, false, u"5"},
      {100, 850, true, u"8,50"},
      {1, 850, true, u"850"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Fixed(c.divisor, c.value, c.comma ? german : nullptr), c.text) << c.divisor << " " << c.value;
  EXPECT_EQ(Fixed(10000, 120034, nullptr, 5), u"12.0") << "cut to the capacity";
}

// The custom-size range the custom paper module would give for tray 2:
// length 90.0-305.0 mm or 3.54-12.00 inch, width 25.4-127.0 mm or 1.00-5.00
// inch, in 1/1200 inch.
BOOL TestRange(DriverContext* ctx, LONG tray, LONG orientation, LONG* largest, LONG* smallest,
               int dimension) {
  // Other trays have no range, which is why the decoration cases set their tray options to 2.
  if (tray != 2) return FALSE;
  bool metric = OptIsMetricUnit(ctx) != FALSE;
  // Dimension 1 is the length, anything else the width. The limits are in tenths of a millimetre
  // or hundredths of an inch until converted: 354 is 3.54 inch, or 4248 in 1/1200 inch.
  LONG lo = dimension == 1 ? (metric ? 900 : 354) : (metric ? 254 : 100);
  LONG hi = dimension == 1 ? (metric ? 3050 : 1200) : (metric ? 1270 : 500);
  *smallest = static_cast<LONG>(OptSetInUserUnit(ctx, 0, lo));
  *largest = static_cast<LONG>(OptSetInUserUnit(ctx, 0, hi));
  return TRUE;
}

// Replaces the text in place for string 566 alone; 567 passes through the same handler and must
// stay as loaded.
int RewriteModuleText(DriverContext*, DWORD event, void* params, void*) {
  if (event != kEventModuleText) return 0;
  auto* r = UcfEventParams<kEventModuleText>(params);
  if (r->stringId == 566) UiTextWriter(r->text, kUiResModuleTextChars).Put(TEXT("rewritten by a module"));
  return 0;
}

TEST_F(UiResources, DecorationsOfTheStrings) {
  const UiStringDecoration* table = UiResDecorationTable();
  std::set<DWORD> ids;
  int rows = 0;
  // A row with string id 0 ends the table. Each id may appear once, so that a string has a single
  // decoration.
  for (const UiStringDecoration* r = table; r->stringId; ++r, ++rows) {
    EXPECT_TRUE(ids.insert(r->stringId).second) << r->stringId;
    EXPECT_GE(r->kind, 1u);
    EXPECT_LE(r->kind, 8u);
  }
  // Adding or removing a decoration means changing this count.
  EXPECT_EQ(rows, 92);

  // Static because the lambda below captures nothing and could not otherwise return it; the array
  // also has to outlive the call.
  static UcfModule modules[] = {{0, nullptr, nullptr, nullptr, RewriteModuleText}};
  CtxSeams().modules.table = [](int* count) -> const UcfModule* {
    *count = 1;
    return modules;
  };
  CtxSeams().modules.paperTableLookup = TestRange;
  struct Case {
    DWORD language, unit;
    UINT id;
    ULONG_PTR dialog;
    const char16_t* loaded;
    const char16_t* text;
  } const cases[] = {
      {kEnglish, 0, 752, 0, u"Custom paper size", u"Custom paper size (210.0 x 297.0 mm)"},
      // No German library is installed: the unit name is empty.
      {kGerman, 0, 13379, 0, u"Custom paper size", u"Custom paper size (210,0 x 297,0)"},
      {kGerman, 0, 752, 0, u"v1.5 (a)", u"v1.5 (a) (210,0 x 297,0)"},  // only after the last "("
      {kEnglish, 1, 753, 0, u"Print size", u"Print size (8.50 x 11.00 inch)"},
      {kEnglish, 1, 109, 0, u"ignored", u"Slot one (5.00 x 3.54 inch)"},  // clamped to the slot's range
      {kEnglish, 0, 110, 0, u"ignored", u"(0.0 x 0.0 mm)"},
      // A stored size's paper by the entry's name; an entry without one
      // keeps the library's text.
      {kEnglish, 0, 7384, 0, u"User1", u"Slot one"},
      {kEnglish, 0, 7385, 0, u"User2", u"User2"},
      {kEnglish, 0, 153, 0, u"x", u"mm"},
      {kEnglish, 1, 154, 0, u"x", u"inch"},
      {kEnglish, 0, 29, 0, u"Tray 1", u"Tray 1:Upper bin"},
      // The sample's output trays: named on the Output Trays page, or as the
      // library names them.
      {kEnglish, 0, 9502, 0, u"Main tray", u"Main tray:Upper bin"},
      {kEnglish, 0, 9531, 0, u"Finisher upper tray", u"Finisher upper tray"},
      {kEnglish, 0, 566, 0, u"Feature text 2", u"rewritten by a module"},
      {kEnglish, 0, 567, 0, u"Feature text 3", u"Feature text 3"},
      {kEnglish, 0, 13273, 1017, u"Length %s to %s", u"Length 90 to 305"},
      {kEnglish, 1, 13275, 1017, u"Width %s to %s", u"Width 1.00 to 5.00"},
      {kEnglish, 0, 13273, 1041, u"Length %s to %s", u"Length 90 to 305"},  // the print free size: tray 2
      {kEnglish, 0, 13274, 1001, u"(%s - %s)", u"(0 - 0)"},
      {kEnglish, 1, 13276, 1001, u"(%s - %s)", u"(0.00 - 0.00)"},
      // The library's text is a format with two slots and no more.
      {kEnglish, 0, 13273, 1017, u"%s %s %s %n %x %d %% %", u"90 305  %n 0 0 % %"},
      {kEnglish, 0, 13708, 0, u"Custom media 1", u"Custom media 1"},  // kind 6 is off in this build
      {kEnglish, 0, 30000, 0, u"no decoration", u"no decoration"},
  };
  for (const Case& c : cases) {
    DriverContext* ctx = Context(c.language, c.unit);
    ASSERT_NE(ctx, nullptr);
    // The dialog decides whose range the length and width strings show: 1017 and 1041 find tray
    // 2's, while 1001 finds none and shows zeros.
    ctx->dialogId = c.dialog;
    // Given in display units, 850 for 8.50 inch or 2100 for 210.0 mm, and stored converted, so the
    // expected texts also check the way back.
    OptSetRaw(ctx, opt::kdmPaperFreeSizeWidth, OptSetInUserUnit(ctx, 0, c.unit ? 850 : 2100));
    OptSetRaw(ctx, opt::kdmPaperFreeSizeLength, OptSetInUserUnit(ctx, 0, c.unit ? 1100 : 2970));
    OptSetRaw(ctx, opt::kdmPrintFreeSizeWidth, OptSetInUserUnit(ctx, 0, c.unit ? 850 : 2100));
    OptSetRaw(ctx, opt::kdmPrintFreeSizeLength, OptSetInUserUnit(ctx, 0, c.unit ? 1100 : 2970));
    OptSetRaw(ctx, opt::wdmFreeSizeTray, 2);
    OptSetRaw(ctx, opt::wdmInputFreeSizeType, 2);
    OptSetRaw(ctx, opt::kdmPrintFreeSizeTray, 2);
    OptSetString(ctx, OptFindKey(ctx, opt::wdmPrintPostTray1Name), TEXT("Upper bin"));
    OptSetString(ctx, OptFindKey(ctx, opt::wdmCustomMedia1Name), TEXT("Glossy"));
    // Only the first slot is filled. Strings 109 and 7384 show it, while 110 and 7385 show what an
    // empty one gives. In inches its width of 12000 is lowered to 6000, shown as 5.00, and its
    // length of 100 is raised to 4248, shown as 3.54.
    CustomPaperSlot& slot = ctx->work->customSizes[0];
    UiTextWriter(slot.name, 96).Put(TEXT("Slot one"));
    slot.width = 12000;  // 10 inch, above the range
    slot.length = 100;   // below it
    slot.tray = 2;
    EXPECT_EQ(Decorated(ctx, c.id, c.loaded), c.text) << c.id << " " << c.language << " " << c.unit;
  }

  DriverContext* ctx = Context(kEnglish, 0);
  // Twelve characters leave room for eleven and the terminator.
  EXPECT_EQ(Decorated(ctx, 752, u"Custom", 12), u"Custom (210") << "the text is cut to the capacity";
  EXPECT_EQ(String(ctx, 752, TRUE), u"Custom paper size (210.0 x 297.0 mm)") << "through the library";
}

TEST(TextFill, InsertsAreTakenInOrderAndNeverMoreThanGiven) {
  // An insert holds a text and a number. %s takes the text, or the number when the text is null;
  // %d takes the number even beside a text. Once the inserts run out, %s gives nothing and %d
  // gives 0. Unknown codes such as %n are copied unchanged, and a huge width is cut down so the
  // result still fits.
  struct Case {
    const char16_t* format;
    std::vector<UiResInsert> inserts;
    const char16_t* text;
  } const cases[] = {
      {u"%d, %d and %d", {{nullptr, 5}, {nullptr, 10}, {nullptr, 15}}, u"5, 10 and 15"},
      {u"%d, %d and %d", {{nullptr, 5}}, u"5, 0 and 0"},
      {u"File %s: %s", {{W(u"a.kst"), 0}}, u"File a.kst: "},
      {u"%ls|%-6s|%6s|%.2s",
       {{W(u"x"), 0}, {W(u"ab"), 0}, {W(u"cd"), 0}, {W(u"efgh"), 0}},
       u"x|ab    |    cd|ef"},
      {u"%04d %x %X %o %u %c",
       {{nullptr, 42}, {nullptr, 255}, {nullptr, 255}, {nullptr, 8}, {nullptr, 7}, {nullptr, 'A'}},
       u"0042 ff FF 10 7 A"},
      {u"%05d", {{nullptr, static_cast<DWORD>(-42)}}, u"-0042"},
      {u"%s", {{nullptr, 12}}, u"12"},
      {u"%d", {{W(u"text"), 0}}, u"0"},
      {u"100%% %p %n %", {}, u"100% %p %n %"},
      {u"%999999999d|", {{nullptr, 1}}, u"                                                               1|"},
  };
  for (const Case& c : cases) {
    WCHAR out[128] = {};
    UiResFillInserts(W(c.format), c.inserts.data(), static_cast<DWORD>(c.inserts.size()), out, 128);
    EXPECT_EQ(S(out), c.text) << std::string(c.format,
                                             c.format + std::char_traits<char16_t>::length(c.format));
  }
  WCHAR small[8];
  small[0] = 0;
  UiResInsert one{W(u"a long insert"), 0};
  UiResFillInserts(W(u"[%s]"), &one, 1, small, 8);
  // Seven characters and the terminator fill the buffer, so the rest of the insert and the closing
  // bracket are dropped.
  EXPECT_EQ(S(small), u"[a long");
}

}  // namespace
