// Constraint sessions through the exports: the command base, updates and
// their change lists on the sample printer, the couplings of the PJL
// vocabulary, the value queries and the refusals of bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/lists/stamps.h"
#include "common/paths/data_folder.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_ids.h"
#include "common/tables/pjl_variables.h"
#include "common/tables/settings_layout.h"
#include "common/tables/table_root.h"
#include "exclude/constraints/session.h"
#include "exclude/helpers/query_helpers.h"
#include "tests/exclude/exc_session_fixture.h"

namespace kelptest {
namespace {

std::string Lines(std::initializer_list<std::pair<const char*, const char*>> lines) {
  std::string out;
  for (const auto& l : lines) out += std::string("@PJL SET ") + l.first + " = " + l.second + " \r\n";
  return out;
}

TEST_F(ExcSessionTest, BaseIsAppliedAndNormalised) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  const std::string base = std::string(kExcBase) + Lines({{"JOBNAME", "REPORT"}, {"COLLATE", "OFF"}});
  DWORD change = 99;
  const int rc = ExcSetCommandBase(s, base.c_str(), &change);
  ASSERT_GE(rc, 0);
  EXPECT_EQ(change, rc == 1 ? Change(s).size() + 1 : 0u);
  // Unknown names do not survive; the known lines keep their order.
  EXPECT_EQ(Base(s), std::string(kExcBase) + Lines({{"COLLATE", "OFF"}}));
  EXPECT_EQ(Raw(s, opt::dmPaperSize), 9u);
  EXPECT_EQ(Raw(s, opt::kdmFuncSelectSort), 0u);
  DWORD n = 0;
  EXPECT_EQ(ExcGetCommandBase(s, 0, nullptr, &n), 1);
  EXPECT_EQ(n, Base(s).size() + 1);
}

TEST_F(ExcSessionTest, MissingRequiredLinesLeaveNoBase) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  const char* required[] = {"APLPAGESIZE", "APLPAGELAYOUT", "PAPER", "TRAY"};
  for (const char* name : required) {
    std::string base;
    for (const char* l : {"@PJL SET APLPAGESIZE = A4 \r\n", "@PJL SET APLPAGELAYOUT = PORTRAIT \r\n",
                          "@PJL SET PAPER = A4 \r\n", "@PJL SET TRAY = ALL \r\n"})
      if (!std::strstr(l, (std::string(" ") + name + " ").c_str())) base += l;
    DWORD change = 7;
    EXPECT_EQ(ExcSetCommandBase(s, base.c_str(), &change), -2) << name;
    EXPECT_EQ(change, 0u);
    DWORD n = 5;
    EXPECT_EQ(ExcGetCommandBase(s, 0, nullptr, &n), 0);
    EXPECT_EQ(n, 0u) << name;
  }
  EXPECT_EQ(ExcSetCommandBase(s, "", nullptr), -2);
  EXPECT_EQ(ExcSetCommandBase(s, nullptr, nullptr), -2);
  EXPECT_EQ(ExcSetCommandBase(s, " \t ", nullptr), -2);
}

// A requested value the rules refuse comes back with the value they kept;
// the change list is handed out once, in the buffer protocol.
TEST_F(ExcSessionTest, RefusedRequestIsReportedOnce) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(ExcSetCommandBase(s, (std::string(kExcBase) + Lines({{"STAPLE", "OFF"}})).c_str(), nullptr), 0);
  Change(s);
  DWORD n = 0;
  ASSERT_EQ(ExcUpdateCommand(s, Line("STAPLE", "LEFTTOP").c_str(), &n), 1);
  const std::string expected = Line("STAPLE", "OFF");
  ASSERT_EQ(n, expected.size() + 1);
  std::vector<char> buf(n, 'x');
  DWORD m = 0;
  EXPECT_EQ(ExcGetCommandChange(s, n - 1, buf.data(), &m), 1);
  EXPECT_EQ(m, n);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(ExcGetCommandChange(s, n, buf.data(), &m), 0);
  EXPECT_EQ(std::string(buf.data()), expected);
  EXPECT_EQ(ExcGetCommandChange(s, n, buf.data(), &m), 0);
  EXPECT_EQ(m, 0u);
  EXPECT_NE(Base(s).find(expected), std::string::npos);
}

// The feed direction follows stapling and punching; it is not the caller's
// to set.
TEST_F(ExcSessionTest, FeedDirectionFollowsTheFinishing) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  const std::string base = std::string(kExcBase) + Lines({{"STAPLE", "OFF"}, {"FORCEFEED", "SEF"}});
  DWORD n = 0;
  ASSERT_EQ(ExcSetCommandBase(s, base.c_str(), &n), 1);
  // Without a finisher either edge goes first.
  EXPECT_EQ(Change(s), Line("FORCEFEED", "ALL"));
  EXPECT_EQ(Base(s), std::string(kExcBase) + Lines({{"STAPLE", "OFF"}, {"FORCEFEED", "ALL"}}));
  EXPECT_EQ(ExcUpdateCommand(s, Line("FORCEFEED", "LEF").c_str(), &n), 0);
  EXPECT_EQ(Base(s), std::string(kExcBase) + Lines({{"STAPLE", "OFF"}, {"FORCEFEED", "ALL"}}));
  // Without stapling or punching in the base there is no feed line to keep.
  ASSERT_GE(ExcSetCommandBase(s, (std::string(kExcBase) + Lines({{"FORCEFEED", "SEF"}})).c_str(), &n), 0);
  EXPECT_EQ(Base(s), kExcBase);
}

// The couplings the vocabulary lists, through updates: N-up with its kind and
// switch, collation with its alias, the resolution with its quality macro.
TEST_F(ExcSessionTest, UpdatesCarryTheirLinkedSettings) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  const std::string base =
      std::string(kExcBase) + Lines({{"DSTRESOLUTIONW", "600"}, {"NUP", "OFF"}, {"COLLATE", "OFF"}});
  ASSERT_GE(ExcSetCommandBase(s, base.c_str(), nullptr), 0);
  Change(s);

  // 1200 dpi carries its quality macro; this page is beyond the device's
  // dot limits at 1200 dpi, so the rules keep 600 and the caller learns it
  // (the base never claims a value the driver does not hold).
  EXPECT_EQ(ExcUpdateCommand(s, Line("DSTRESOLUTIONW", "1200").c_str(), nullptr), 1);
  EXPECT_EQ(Change(s), Line("DSTRESOLUTIONW", "600"));
  EXPECT_EQ(Raw(s, opt::kdmDstResolutionW), 600u);
  EXPECT_EQ(Raw(s, opt::kdmUseUserMacro), 0u);

  ASSERT_GE(ExcUpdateCommand(s, Line("COLLATE", "SORT").c_str(), nullptr), 0);
  EXPECT_EQ(Raw(s, opt::kdmFuncSelectSort), 1u);
  EXPECT_EQ(Raw(s, opt::kdmSortType), 1u);

  ASSERT_GE(ExcUpdateCommand(s, Line("NUP", "4IN1P1").c_str(), nullptr), 0);
  EXPECT_EQ(Raw(s, opt::kdmNUPType), 33u);
  EXPECT_EQ(Raw(s, opt::kdmNUPPOSTKind), 2u);
  EXPECT_EQ(Raw(s, opt::kdmFuncSelectNup), 1u);

  // Each variable once in the base, in the caller's order, with the values now set.
  EXPECT_EQ(Base(s), std::string(kExcBase) +
                         Lines({{"DSTRESOLUTIONW", "600"}, {"NUP", "4IN1P1"}, {"COLLATE", "SORT"}}));
}

TEST_F(ExcSessionTest, TraysOfferedAreThoseInstalled) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(ExcSetCommandBase(s, kExcBase, nullptr), 0);
  EXPECT_EQ(PrinterOptions(s, "TRAY"), "ALL TRAY1 TRAY2 MANUAL");
  // Applying a tray the printer lacks leaves it to the rules.
  ASSERT_GE(ExcUpdateCommand(s, Line("TRAY", "LCT").c_str(), nullptr), 0);
  EXPECT_EQ(PrinterOptions(s, "PUNCH").find("OFF") != std::string::npos, true);
  EXPECT_EQ(CommandValues(s, "OUTBIN", 0).find("OPTIONALOUTPUTBIN1"), std::string::npos);
}

TEST_F(ExcSessionTest, CommandValuesOfNumbersAndWords) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(ExcSetCommandBase(
                s, (std::string(kExcBase) + Lines({{"COPIES", "3"}, {"DUPLEX", "OFF"}})).c_str(), nullptr),
            0);
  // Minimum, maximum and the description's third number; flag 1 leaves the third alone.
  EXPECT_EQ(CommandValues(s, "COPIES", 0), "1 999 0");
  EXPECT_EQ(CommandValues(s, "COPIES", 1), "1 999 0");
  // Without the scale type that enables it, the scale has no range.
  EXPECT_EQ(CommandValues(s, "PAPERSCALEH", 1), "");
  EXPECT_EQ(CommandValues(s, "NOSUCHNAME", 0), "");
  // A variable the base did not set has no values that change nothing.
  EXPECT_EQ(CommandValues(s, "STAPLE", 1), "");
}

// Queries try values on the session's context and put everything back.
TEST_F(ExcSessionTest, QueriesLeaveTheSettingsAsTheyWere) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  const std::string base =
      std::string(kExcBase) +
      Lines({{"NUP", "OFF"}, {"DUPLEX", "OFF"}, {"BINDING", "LEFT"}, {"COPIES", "2"}, {"COLLATE", "OFF"}});
  ASSERT_GE(ExcSetCommandBase(s, base.c_str(), nullptr), 0);
  Change(s);
  const std::string baseBefore = Base(s);
  const std::vector<BYTE> before(Context(s)->settings, Context(s)->settings + kSettingsBlockSize);
  ExcSession* session = ExcLookupSession(s);
  const std::vector<BYTE> touched(session->touched, session->touched + kExcSlotCount);
  for (const char* name : {"NUP", "DUPLEX", "BINDING", "COPIES", "COLLATE", "TRAY", "PAPER"}) {
    CommandValues(s, name, 1);
    CommandValues(s, name, 0);
    PrinterOptions(s, name);
  }
  Ask([&](DWORD size, char* b, DWORD* n) { return ExcGetWaterMarkList(s, 0, size, b, n); });
  EXPECT_EQ(std::vector<BYTE>(Context(s)->settings, Context(s)->settings + kSettingsBlockSize), before);
  EXPECT_EQ(std::vector<BYTE>(session->touched, session->touched + kExcSlotCount), touched);
  EXPECT_EQ(Base(s), baseBefore);
}

TEST_F(ExcSessionTest, WatermarkListHoldsTheStoredTextWatermarks) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DWORD n = 9;
  EXPECT_EQ(ExcGetWaterMarkList(s, 0, 0, nullptr, &n), 0);
  EXPECT_EQ(n, 0u);

  DriverContext* ctx = Context(s);
  CtxCreateDataFolder(ctx);  // as the install makes it
  OptSetRaw(ctx, opt::kdmWmKind, 1);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmWmChar), u"DRAFT");
  OptSetRaw(ctx, opt::wdmWmPage, 0);
  OptSetRaw(ctx, opt::wdmWmDensity, 40);
  ListSaveStamp(ctx, 0);
  OptSetString(ctx, OptFindKey(ctx, opt::wdmWmChar), u"SECRET");
  OptSetRaw(ctx, opt::wdmWmPage, 1);
  OptSetRaw(ctx, opt::wdmWmStartPage, 2);
  OptSetRaw(ctx, opt::wdmWmEndPage, 5);
  ListSaveStamp(ctx, 1);

  ASSERT_EQ(ExcGetWaterMarkList(s, 0, 0, nullptr, &n), 1);
  std::vector<char> buf(n);
  ASSERT_EQ(ExcGetWaterMarkList(s, 0, n, buf.data(), &n), 0);
  const std::string first(buf.data());
  const std::string second(buf.data() + first.size() + 1);
  EXPECT_EQ(buf[n - 1], 0);
  // The lines of the job's stamp, in the order of the watermark commands.
  EXPECT_EQ(first,
            "@PJL SET WMKTEXT = \"DRAFT\" \r\n@PJL SET WMKPAGE = ALL \r\n@PJL SET WMKORDER = PAPER \r\n"
            "@PJL SET WMKPOSITION = CENTER \r\n@PJL SET WMKDENSITY = 40 \r\n@PJL SET WMKEFFECT = NONE \r\n"
            "@PJL SET WMKANGLE = 0 \r\n@PJL SET WMKPOINT = 72 \r\n@PJL SET WMKSTYLE = REGULAR \r\n");
  EXPECT_NE(second.find("WMKTEXT = \"SECRET\""), std::string::npos);
  EXPECT_NE(second.find("WMKSTARTPAGE = 2 "), std::string::npos);
  EXPECT_NE(second.find("WMKENDPAGE = 5 "), std::string::npos);
  // No image watermark is stored.
  EXPECT_EQ(ExcGetWaterMarkList(s, 1, 0, nullptr, &n), 0);
  EXPECT_EQ(n, 0u);
}

// A stored text that would end the quotes or the line is not sent.
TEST_F(ExcSessionTest, PrinterValueOfAStringNeverBreaksTheLine) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  auto value = [&] {
    return Ask([&](DWORD size, char* b, DWORD* n) { return ExcGetPrinterValue(s, "USERCODE", size, b, n); });
  };
  OptSetString(ctx, OptFindKey(ctx, opt::kdmUserCode), u"1234");
  EXPECT_EQ(value(), "\"1234\"");
  for (const char16_t* bad : {u"12\"4", u"12\r\n@PJL", u"1\t2"}) {
    OptSetString(ctx, OptFindKey(ctx, opt::kdmUserCode), bad);
    EXPECT_EQ(value(), "");
  }
  EXPECT_EQ(Ask([&](DWORD size, char* b, DWORD* n) {
              return ExcGetPrinterValue(s, "TRAYPAPER1", size, b, n);
            }).empty(),
            false);
}

// Every way a caller can get it wrong, with the answer it gets.
TEST_F(ExcSessionTest, RefusalsOfBadInput) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(ExcSetCommandBase(s, (std::string(kExcBase) + Lines({{"STAPLE", "OFF"}})).c_str(), nullptr), 0);
  Change(s);
  const std::string longName(300, 'N');
  struct Case {
    const char* what;
    std::string line;
    int result;
  } cases[] = {
      {"lower-case @pjl", "@pjl SET STAPLE = OFF \r\n", -1},
      {"no blank before =", "@PJL SET STAPLE=OFF \r\n", -1},
      {"lone line feed", "@PJL SET STAPLE = OFF \n", -1},
      {"no line end", "@PJL SET STAPLE = OFF", -1},
      {"empty line", "\r\n", -1},
      {"a quote that does not close", "@PJL SET STAPLE = \"LEFT TOP \r\n", -1},
      {"name of 300 characters", "@PJL SET " + longName + " = 1 \r\n", -1},

      {"unknown variable", "@PJL SET JOBNAME = X \r\n", 0},
      {"not in the base", "@PJL SET NUP = 2IN1P1 \r\n", 0},
      {"printer-side value", "@PJL SET TRAYPAPER1 = A4 \r\n", 0},
      {"only the first line counts", "@PJL SET STAPLE = OFF \r\n@PJL SET JOBNAME = \r\n", 0},
  };
  const std::string baseBefore = Base(s);
  for (const Case& c : cases) {
    DWORD n = 77;
    EXPECT_EQ(ExcUpdateCommand(s, c.line.c_str(), &n), c.result) << c.what;
    EXPECT_EQ(n, 0u) << c.what;
    EXPECT_EQ(Change(s), "") << c.what;
    EXPECT_EQ(Base(s), baseBefore) << c.what;
  }
  // A word the variable does not have is not taken: the caller learns the
  // value kept; nothing of the request reaches the text.
  // (Quoted words with blanks and long ones are read whole, as a job's names
  // and font lists are.)
  for (const std::string& word : {std::string("SIDEWAYS"), std::string("\x01\x02"), std::string("\"OFF\""),
                                  std::string("\"LEFT TOP\""), longName}) {
    DWORD n = 0;
    EXPECT_EQ(ExcUpdateCommand(s, Line("STAPLE", word).c_str(), &n), 1) << word;
    EXPECT_EQ(Change(s), Line("STAPLE", "OFF")) << word;
    EXPECT_EQ(Base(s), baseBefore) << word;
  }
  // Blanks may be as many as the caller likes.
  const std::string blanks(600, ' ');
  EXPECT_EQ(
      ExcUpdateCommand(
          s, ("@PJL" + blanks + "SET STAPLE" + blanks + "=" + blanks + "LEFTTOP" + blanks + "\r\n").c_str(),
          nullptr),
      1);
  EXPECT_EQ(Change(s), Line("STAPLE", "OFF"));
  // A null line changes nothing, not even the change list.
  ASSERT_EQ(ExcUpdateCommand(s, Line("STAPLE", "LEFTTOP").c_str(), nullptr), 1);
  EXPECT_EQ(ExcUpdateCommand(s, nullptr, nullptr), 0);
  EXPECT_EQ(Change(s), Line("STAPLE", "OFF"));

  // Bases: a syntax error stops the reading.
  EXPECT_EQ(ExcSetCommandBase(s, (std::string(kExcBase) + "@PJL SET COPIES=2\r\n").c_str(), nullptr), -1);
  EXPECT_EQ(ExcSetCommandBase(s, (std::string(kExcBase) + "@PJL SET COPIES = 2 \n").c_str(), nullptr), -1);
}

TEST_F(ExcSessionTest, ForgedAndFreedHandlesAreRefused) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(ExcSetCommandBase(s, kExcBase, nullptr), 0);
  int local = 0;
  char buf[64];
  DWORD n = 0;
  HANDLE freed = ExcGetExclusive("Office");
  ASSERT_NE(freed, nullptr);
  ExcFreeExclusive(freed);
  for (HANDLE h : {static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&local), freed,
                   reinterpret_cast<HANDLE>(reinterpret_cast<UINT_PTR>(s) + 2)}) {
    EXPECT_EQ(ExcSetCommandBase(h, kExcBase, &n), -1);
    EXPECT_EQ(ExcUpdateCommand(h, Line("TRAY", "ALL").c_str(), &n), -1);
    EXPECT_EQ(ExcGetCommandBase(h, sizeof(buf), buf, &n), -1);
    EXPECT_EQ(ExcGetCommandChange(h, sizeof(buf), buf, &n), -1);
    EXPECT_EQ(ExcGetCommandValue(h, "TRAY", 0, sizeof(buf), buf, &n), -1);
    EXPECT_EQ(ExcGetPrinterOption(h, "TRAY", sizeof(buf), buf, &n), -1);
    EXPECT_EQ(ExcGetPrinterValue(h, "USERCODE", sizeof(buf), buf, &n), -1);
    EXPECT_EQ(ExcGetWaterMarkList(h, 0, sizeof(buf), buf, &n), -1);
    ExcFreeExclusive(h);  // ignored
  }
  EXPECT_EQ(ExcGetCommandBase(s, 0, nullptr, &n), 1);  // the live session is untouched
  EXPECT_EQ(ExcGetExclusive("No Such Printer"), nullptr);
  EXPECT_EQ(ExcGetExclusive(""), nullptr);
  EXPECT_EQ(ExcGetExclusive(nullptr), nullptr);
}

// A base of megabytes, with every line repeated, is read in one pass.
TEST_F(ExcSessionTest, LargeBaseWithRepeatedLines) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  std::string base = kExcBase;
  const std::string repeat = Lines({{"JOBNAME", "X"}, {"COLLATE", "OFF"}});
  while (base.size() < (2u << 20)) base += repeat;
  ASSERT_GE(ExcSetCommandBase(s, base.c_str(), nullptr), 0);
  const std::string kept = Base(s);
  EXPECT_EQ(kept.find("JOBNAME"), std::string::npos);
  EXPECT_EQ(kept.rfind(kExcBase, 0), 0u);
  ASSERT_GE(ExcUpdateCommand(s, Line("COLLATE", "SORT").c_str(), nullptr), 0);
  EXPECT_EQ(Base(s).find("COLLATE = OFF"), std::string::npos);
}

TEST_F(ExcSessionTest, TwoThreadsWithTwoSessions) {
  InstallPrinter(u"Office");
  InstallPrinter(u"Annex");
  installed_ = true;
  auto run = [](const char* printer, const char* value, std::string* base) {
    HANDLE s = ExcGetExclusive(printer);
    if (!s) return;
    const std::string text = std::string(kExcBase) + "@PJL SET NUP = OFF \r\n";
    for (int i = 0; i < 5; ++i) {
      ExcSetCommandBase(s, text.c_str(), nullptr);
      ExcUpdateCommand(s, ("@PJL SET NUP = " + std::string(value) + " \r\n").c_str(), nullptr);
    }
    *base = Base(s);
    ExcFreeExclusive(s);
  };
  std::string a, b;
  std::thread t1(run, "Office", "2IN1P1", &a);
  std::thread t2(run, "Annex", "4IN1P1", &b);
  t1.join();
  t2.join();
  EXPECT_NE(a.find("NUP = 2IN1P1"), std::string::npos);
  EXPECT_NE(b.find("NUP = 4IN1P1"), std::string::npos);
}

TEST_F(ExcSessionTest, DriverDevmodeInTheAnsiLayout) {
  const std::string name = "A printer with a name of forty letters!!";
  ASSERT_EQ(name.size(), 40u);
  InstallPrinter(std::u16string(name.begin(), name.end()));
  std::vector<BYTE> buf(kExcAnsiDevmodeSize + 8, 0xEE);
  DWORD n = 0;
  EXPECT_EQ(ExcGetDriverDevmode(name.c_str(), 1, kExcAnsiDevmodeSize - 1, buf.data(), &n), 1);
  EXPECT_EQ(n, kExcAnsiDevmodeSize);
  EXPECT_EQ(ExcGetDriverDevmode(name.c_str(), 2, kExcAnsiDevmodeSize, buf.data(), &n), -1);
  EXPECT_EQ(n, kExcAnsiDevmodeSize);
  EXPECT_EQ(ExcGetDriverDevmode("No Such Printer", 1, kExcAnsiDevmodeSize, buf.data(), &n), -1);
  ASSERT_EQ(ExcGetDriverDevmode(name.c_str(), 1, kExcAnsiDevmodeSize, buf.data(), &n), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data())), name.substr(0, 31));
  EXPECT_EQ(dm::Get16(buf.data(), 36), 156u);   // dmSize
  EXPECT_EQ(dm::Get16(buf.data(), 38), 1016u);  // dmDriverExtra
  EXPECT_EQ(buf[kExcAnsiDevmodeSize], 0xEE);    // nothing past the layout
  // The private part follows the 156-byte public part; this library's device
  // modes carry no common section.
  const BYTE* mark = buf.data() + dm::kOffKcomMark - 64;
  EXPECT_EQ(std::vector<BYTE>(mark, mark + dm::kKcomMarkSize), std::vector<BYTE>(dm::kKcomMarkSize, 0));
  EXPECT_EQ(buf[dm::kOffKcomVersion - 64], 0);
}

// The driver's default device mode is the driver-query interface's reset to
// defaults: the description's defaults with the printer's stored document
// settings on them.
TEST_F(ExcSessionTest, DriverDevmodeCarriesThePrintersStoredDefaults) {
  InstallPrinter(u"Office");
  installed_ = true;
  // The machine data folder the model INI lives in.
  CreateDirectoryW(reinterpret_cast<LPCWSTR>(u"C:\\_kelp"), nullptr);
  // The ANSI layout's place of an option: fields up to dmCollate lose 32
  // bytes of device name, the fields after them 64 with the form name's.
  auto ansiOffset = [](const OptionKey* key) {
    return key->offset < 102 ? key->offset - 32 : key->offset - 64;
  };
  struct Case {
    WORD id;
    DWORD stored;
  } const cases[] = {{opt::kdmPrnMethod, 2}, {opt::kdmAPIUseFlag, 1}, {opt::kdmFrontFunc, 0x80}};
  std::vector<BYTE> before(kExcAnsiDevmodeSize, 0), after(kExcAnsiDevmodeSize, 0);
  DWORD n = 0;
  ASSERT_EQ(ExcGetDriverDevmode("Office", 1, kExcAnsiDevmodeSize, before.data(), &n), 0);
  {
    std::u16string name = u"Office";
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, &all));
    DriverContext* ctx = CtxCreate(printer, printer, kCtxKindConstraints);
    ASSERT_NE(ctx, nullptr);
    for (const Case& c : cases) OptStoreRaw(ctx, OptFindKey(ctx, c.id), c.stored);
    EXPECT_TRUE(StoreSaveDocumentSections(printer, ctx));
    CtxRelease(ctx);
    CtxCacheExpire(TRUE);
    ClosePrinter(printer);
  }
  ASSERT_EQ(ExcGetDriverDevmode("Office", 1, kExcAnsiDevmodeSize, after.data(), &n), 0);
  DriverContext* keys = Context(Open());
  ASSERT_NE(keys, nullptr);
  for (const Case& c : cases) {
    const OptionKey* key = OptFindKey(keys, c.id);
    ASSERT_NE(key, nullptr);
    // A number of its width, or a bit of its word (types 16-47: bit t - 16).
    auto read = [&](const std::vector<BYTE>& dm) {
      const UINT width = TblTypeSize(key->typeCode);
      DWORD v = 0;
      std::memcpy(&v, dm.data() + ansiOffset(key), width < 4 ? width : 4);
      const UINT t = TblValueType(key->typeCode);
      return t >= 16 && t <= 47 ? (v >> (t - 16)) & 1 : v;
    };
    EXPECT_NE(read(before), c.stored) << c.id;
    EXPECT_EQ(read(after), c.stored) << c.id;
  }
}

TEST_F(ExcSessionTest, IniFileNameOfThePrinter) {
  InstallPrinter(u"Office");
  DWORD n = 0;
  EXPECT_EQ(ExcGetIniFileName("Office", 0, nullptr, &n), 1);
  ASSERT_GT(n, 1u);
  std::vector<char> path(n);
  ASSERT_EQ(ExcGetIniFileName("Office", n, path.data(), &n), 0);
  EXPECT_EQ(std::strlen(path.data()) + 1, n);
  EXPECT_NE(std::string(path.data()).find('\\'), std::string::npos);
  EXPECT_EQ(ExcGetIniFileName("No Such Printer", n, path.data(), &n), -1);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// The installed options of a printer as the device-configuration query
// leaves them in a session's context: a paper bank and finishers that punch
// the North American and the European way.
class ExcConfiguredPrinterTest : public ExcSessionTest {
 protected:
  static void Configure(HANDLE s, std::initializer_list<WORD> options) {
    for (WORD id : options) OptSetRaw(Context(s), id, 1);
  }
};

TEST_F(ExcConfiguredPrinterTest, BankTraysAreOffered) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(ExcSetCommandBase(s, kExcBase, nullptr), 0);
  EXPECT_EQ(PrinterOptions(s, "TRAY"), "ALL TRAY1 TRAY2 MANUAL");
  EXPECT_EQ(PrinterOptions(s, "PUNCH"), "OFF");
  Configure(
      s, {opt::kdmSourceOptionTypeBank, opt::kdmOutputOptionTypeFin2000, opt::kdmOutputOptionTypeFin2000NA});
  EXPECT_EQ(PrinterOptions(s, "TRAY"), "ALL TRAY1 TRAY2 TRAY3 TRAY4 MANUAL");
  // The alias records of other hole kinds are never offered.
  EXPECT_EQ(PrinterOptions(s, "PUNCH"), "TOP RIGHT LEFT OFF");
}

// Every OUTBIN word of the sample model's bins stands for the driver value its
// description stores: each can be chosen (flag 1) while a finisher is fitted,
// and every word offered is kept with its driver value; without the finisher
// only the standard bin is offered.
TEST_F(ExcConfiguredPrinterTest, EveryOutputBinOfTheModelIsOffered) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(ExcSetCommandBase(s, (std::string(kExcBase) + "@PJL SET OUTBIN = UPPER \r\n").c_str(), nullptr),
            0);
  EXPECT_EQ(CommandValues(s, "OUTBIN", 1), "UPPER");
  Configure(s, {opt::kdmOutputOptionTypeFin2000, opt::kdmOutputOptionTypeFin2000NA});
  const std::string fitted = " " + CommandValues(s, "OUTBIN", 1) + " ";
  for (const char* bin : {" UPPER ", " FINISHERPROOF ", " FINISHERSHIFT "})
    EXPECT_NE(fitted.find(bin), std::string::npos) << bin << "in" << fitted;
  const PjlVariable* outbin = nullptr;
  const TableDescriptor* t = TblGetPjlVarTable();
  for (UINT64 i = 0; i < t->count; ++i)
    if (const PjlVariable& v = TblRecords<PjlVariable>(t)[i]; v.name && std::strcmp(v.name, "OUTBIN") == 0)
      outbin = &v;
  ASSERT_NE(outbin, nullptr);
  const PjlValueList* list = TblPjlValuesOf(*outbin);
  ASSERT_NE(list, nullptr);
  // A word of several finishers stands for the value of its first record
  // (FINISHERSHIFT: 32 with the finisher 2000).
  const std::string offered = " " + CommandValues(s, "OUTBIN", 1) + " ";
  std::string tried = " ";
  int kept = 0;
  for (UINT64 k = 0; k < list->count; ++k) {
    const PjlValue& p = list->records[k];
    const std::string word = std::string(" ") + p.word + " ";
    if (offered.find(word) == std::string::npos || tried.find(word) != std::string::npos) continue;
    tried += std::string(p.word) + " ";
    SCOPED_TRACE(p.word);
    ASSERT_GE(ExcUpdateCommand(s, Line("OUTBIN", p.word).c_str(), nullptr), 0);
    EXPECT_EQ(Raw(s, opt::kdmOutputTrayID), static_cast<DWORD>(p.driverValue));
    EXPECT_NE(Base(s).find(Line("OUTBIN", p.word)), std::string::npos);
    ++kept;
  }
  EXPECT_GE(kept, 3);
}

// The punch position and the punch-hole kind travel as one driver code.
TEST_F(ExcConfiguredPrinterTest, PunchCodeJoinsPositionAndHoles) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  const std::string base = std::string(kExcBase) + "@PJL SET PUNCH = LEFT \r\n@PJL SET PUNCHHOLE = US3 \r\n";
  ASSERT_GE(ExcSetCommandBase(s, base.c_str(), nullptr), 0);
  ExcSession* session = ExcLookupSession(s);
  EXPECT_EQ(session->values[opt::kdmPunchType - 1], 19);
  EXPECT_EQ(session->values[kPjlSessionPunchHole - 1], 3);
  Configure(s, {opt::kdmOutputOptionTypeFin2000, opt::kdmOutputOptionTypeFin2000EU});
  ASSERT_GE(ExcUpdateCommand(s, Line("PUNCHHOLE", "EU4").c_str(), nullptr), 0);
  EXPECT_EQ(session->values[kPjlSessionPunchHole - 1], 4);
  EXPECT_EQ(session->values[opt::kdmPunchType - 1], 35);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// A job-control plug-in that keeps a user code and a long kind-6 item.
struct FakeJobControl {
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
    if (kind == 1)
      value = u"4711";
    else if (kind == 6)
      value = std::u16string(99, u'x');
    else
      return kJobCtlNoItem;
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
    *needed = bytes;
    if (!buffer) return 0;
    if (size < bytes) return 122;
    std::memcpy(buffer, value.c_str(), bytes);
    return 0;
  }
  static DWORD WINAPI GetInterface(DWORD version, const void** ops) {
    static const JobCtlOps table = {Open, Close, Read};
    if (version != kJobCtlVersions[0]) return 1;
    *ops = &table;
    return 0;
  }
  static void WINAPI Dispose(const void*) {}
  static int opened;
};
int FakeJobControl::opened = 0;

class ExcJobControlTest : public ExcSessionTest {
 protected:
  void SetUp() override {
    ExcSessionTest::SetUp();
    kelp::sandbox::RegisterModule(
        u"ORXJC64.DLL", {{"JCGetInterface", reinterpret_cast<void*>(&FakeJobControl::GetInterface)},
                         {"JCDisposeInterface", reinterpret_cast<void*>(&FakeJobControl::Dispose)}});
  }
  void TearDown() override {
    kelp::sandbox::UnregisterModule(u"ORXJC64.DLL");
    ExcSessionTest::TearDown();
  }
};

TEST_F(ExcJobControlTest, UserCodeOfThePlugInIsThePrinterValue) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Ask([&](DWORD size, char* b, DWORD* n) { return ExcGetPrinterValue(s, "USERCODE", size, b, n); }),
            "\"4711\"");
  EXPECT_EQ(FakeJobControl::opened, 0);  // every plug-in session closed again
}

TEST_F(ExcJobControlTest, LongItemsAreCutToTheKindsSize) {
  InstallPrinter(u"Office");
  std::u16string name = u"Office";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer, nullptr));
  std::vector<WCHAR> buffer(200, 0x7777);
  EXPECT_EQ(JobCtlReadUserValue(printer, 6, 1, buffer.data()), 1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(buffer[63], 'x');
  EXPECT_EQ(buffer[64], 0);                                         // 130 bytes: 64 characters and the NUL
  EXPECT_EQ(buffer[65], 0x7777);                                    // nothing past the kind's size
  EXPECT_EQ(JobCtlReadUserValue(printer, 3, 1, buffer.data()), 0);  // no such item
  ClosePrinter(printer);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// The query library's rule answers on a session's context.
TEST_F(ExcSessionTest, RuleAnswersByIdAndSymbol) {
  HANDLE s = Open();
  ASSERT_NE(s, nullptr);
  DriverContext* ctx = Context(s);
  // An option the description does not describe has no rule set.
  EXPECT_EQ(RuleIsValueDisabledById(opt::wdmWmTilePattern, 1, ctx), -1);
  EXPECT_EQ(DescFindRuleSetById(0, ctx), nullptr);
  // A value without an Item of its own counts as disabled.
  const RuleSet* res = DescFindRuleSetById(opt::kdmDstResolutionW, ctx);
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(RuleEvalItemDisableJudge(res, 0x7FFF, ctx), 1);
  EXPECT_EQ(RuleEvalItemDisableJudge(nullptr, 1, ctx), 1);
  EXPECT_EQ(RuleIsValueDisabledBySymbol(0x7FFF, 1, ctx), -1);
  EXPECT_EQ(RuleValueDisplayStateBySymbol(0x7FFF, 1, ctx), -1);
  // The selectable words of an option by trial, in the buffer protocol.
  DWORD n = 0;
  EXPECT_EQ(ValListSelectableWords(ctx, opt::dmDefaultSource, 0, nullptr, &n), 1);
  std::vector<char> words(n);
  ASSERT_EQ(ValListSelectableWords(ctx, opt::dmDefaultSource, n, words.data(), &n), 0);
  EXPECT_EQ(Words(words), "ALL TRAY1 TRAY2 MANUAL");
  EXPECT_EQ(ValListSelectableWords(ctx, opt::kdmWmKind, 0, nullptr, &n), 0);
  EXPECT_EQ(n, 0u);
  // Presets by number: only 0 to 15.
  const std::vector<BYTE> before(ctx->settings, ctx->settings + kSettingsBlockSize);
  ListLoadPresetByIndex(ctx, 16);
  ListLoadPresetByIndex(ctx, -1);
  EXPECT_EQ(std::vector<BYTE>(ctx->settings, ctx->settings + kSettingsBlockSize), before);
}

}  // namespace
}  // namespace kelptest
