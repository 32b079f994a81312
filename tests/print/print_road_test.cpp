// The road of a printed page: a page script played through the rendering
// library of an installed printer, the stream the spool output library (or
// the filter chain in front of it) received, decoded block by block and record
// by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/gdi_engine.h"
#include "tests/support/build_paths.h"
#include "tests/support/print_fixture.h"
#include "tools/gdiplay/gdi_player.h"
#include "tools/stream/stream_decoder.h"
#include "tools/stream/stream_render.h"

namespace kelptest {
namespace {

using kelpstream::Record;

// Most tests here print this script. Its title supplies the job name when no other document name
// is given, and page 1 alone holds text, so a text record is looked for on that page and not on
// page 2.
const char kTwoPages[] =
    "document \"Two pages\"\n"
    "page\n"
    "text 36 60 \"Sans\" 12 \"First page\"\n"
    "rect 36 80 100 50\n"
    "page\n"
    "line 36 60 200 60\n";

// A parse error is recorded as a test failure without stopping, so the script comes back in
// whatever state the parser left it and the caller still prints it.
kelpplay::PageScript Script(const char* text) {
  kelpplay::PageScript s;
  std::string why;
  EXPECT_TRUE(kelpplay::ParsePageScript(text, s, &why)) << why;
  return s;
}

// An empty document name lets the title in the script name the job, as with "Two pages"; a name
// passed here takes its place in the JOBNAME line. Settings are pairs of field name and value, and
// an empty list leaves the printer's own.
kelpplay::PrintReport Print(const char* text, std::vector<std::pair<std::string, long long>> settings = {},
                            std::u16string document = u"") {
  kelpplay::PrintOptions o;
  o.printer = kPrintPrinter;
  o.settings = std::move(settings);
  o.document = document;
  return kelpplay::PrintScript(Script(text), o);
}

// Under these settings the report says raster and a page goes out as band images at one bit per
// pixel; printed with no settings, the same printer reports a vector job.
const std::vector<std::pair<std::string, long long>> kMonoRaster = {
    {"kdmImagePrint", 1}, {"kdmColorProcess", 1}, {"dmColor", 1}};

// Lists the block types in stream order. Comparing the whole list with an expected one catches a
// missing, added or misplaced block at once, which a search for single types would not.
std::vector<uint8_t> Types(const kelpstream::Stream& s) {
  std::vector<uint8_t> t;
  for (const auto& b : s.blocks) t.push_back(b.type);
  return t;
}

// Turns a page's display list into records. Each decoding problem becomes a test failure with its
// offset, so a call whose result is dropped still checks the page.
std::vector<Record> Records(const kelpstream::Page& page) {
  std::vector<kelpstream::Problem> problems;
  auto records = kelpstream::DecodeDisplayList(page.displayList, problems);
  for (const auto& p : problems) ADD_FAILURE() << "display list at " << p.offset << ": " << p.text;
  return records;
}

using PrintRoadTest = PrintTest;

TEST_F(PrintRoadTest, TwoPagesReachTheOutputLibraryInOrder) {
  auto report = Print(kTwoPages);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(report.pages, 2);
  EXPECT_FALSE(report.raster);
  kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
  EXPECT_TRUE(s.problems.empty());
  // Job text, job-name line, then per page: page text, marker, display list, trailer.
  const std::vector<uint8_t> expected = {0xF3, 0xF3, 0xF4, 0xF0, 0xF5, 0xF1, 0xF4, 0xF0, 0xF5, 0xF1};
  EXPECT_EQ(Types(s), expected);
  // Fatal, unlike the checks around it, because the lines below index both texts: the job header
  // comes first and the job-name line second.
  ASSERT_EQ(s.jobTexts.size(), 2u);
  const std::string& job = s.jobTexts[0];
  // rfind with position 0 matches at the very start or not at all, so this is a prefix test:
  // nothing may come before the escape sequence that opens the PJL job.
  EXPECT_EQ(job.rfind("\x1B%-12345X@PJL \r\n", 0), 0u);
  EXPECT_NE(job.find("@PJL SET KELPDRIVERNAME = \"KELP Sample Driver\" \r\n"), std::string::npos);
  EXPECT_NE(job.find("@PJL SET KELPPRINTERNAME = \"KELP Sample\" \r\n"), std::string::npos);
  EXPECT_NE(job.find("@PJL SET DATE = \""), std::string::npos);
  EXPECT_LT(job.find("@PJL SET DATE"), job.find("@PJL SET TIME"));
  EXPECT_NE(job.find("@PJL SET DSTRESOLUTIONW = 600 \r\n"), std::string::npos);
  EXPECT_NE(job.find("@PJL ENTER LANGUAGE = KELP \r\n"), std::string::npos);
  EXPECT_EQ(s.jobTexts[1], "@PJL SET JOBNAME = \"Two pages\"\r\n");
  ASSERT_EQ(s.pages.size(), 2u);
  for (const auto& page : s.pages) {
    // The page text: a literal and the orientation's page command.
    EXPECT_EQ(page.pageText, "\x1B&kB\x1B&kOPORTRAIT;");
    EXPECT_TRUE(page.marker);
    EXPECT_EQ(page.trailer, "\x1B&kE");
    // The smallest list accepted is three records: the page start (0x60), something drawn, and the
    // page end (0x61). The start record gives the page width in dots, which must agree with the
    // width the driver reported to GDI.
    auto records = Records(page);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].op, 0x60);
    EXPECT_EQ(records[0].pageWidth, static_cast<int32_t>(report.gdi.ulHorzRes));
    EXPECT_EQ(records[0].xres, 600);
    EXPECT_EQ(records.back().op, 0x61);
  }
  auto first = Records(s.pages[0]);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const Record& r) { return r.op == 0x52; }))
      << "the text of page 1";
  EXPECT_EQ(report.refusedCalls, 0) << "every call drawn, none dropped";
  // The output's document and page calls, and the page's last bytes after
  // its EndPage.
  std::vector<std::string> calls = Calls(), order;
  // Write calls are left out of the sequence because their number depends on how the stream is cut
  // into pieces; what counts here is the nesting of document and page calls.
  for (const std::string& c : calls)
    if (c.rfind("Write", 0) != 0) order.push_back(c);
  EXPECT_EQ(order, (std::vector<std::string>{"StartDocEx " + std::to_string(report.jobId), "StartPage",
                                             "EndPage", "StartPage", "EndPage", "EndDoc", "Close"}));
  // The bound stops one short of the end so that calls[i + 1] stays inside the list.
  for (size_t i = 0; i + 1 < calls.size(); ++i)
    if (calls[i] == "EndPage") {
      EXPECT_EQ(calls[i + 1].rfind("Write", 0), 0u);
    }
}

TEST_F(PrintRoadTest, RasterPagesAreBandImagesInWritesOfAtMost4096Bytes) {
  auto report = Print(
      "page\n"
      "brush #000000\n"
      "rect 36 36 200 200\n"
      "text 36 300 \"Sans\" 20 \"Bands\"\n"
      "image 300 36 100 100 32 32 8 rings\n",
      kMonoRaster);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_TRUE(report.raster);
  EXPECT_EQ(report.refusedCalls, 0);
  kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
  ASSERT_EQ(s.pages.size(), 1u);
  auto records = Records(s.pages[0]);
  const Record& start = records.front();
  // Running height of the bands seen so far, which is also where the next one must begin. If the
  // first band were 1000 dots high, the second would need dstY 1000; a gap or an overlap breaks
  // the equality.
  LONG covered = 0;
  size_t images = 0;
  for (const Record& r : records) {
    if (r.op != 0x20) continue;
    ++images;
    EXPECT_EQ(r.b3 & 0x04, 0x04) << "a band image carries the raster-mode bit";
    EXPECT_EQ(r.bitsPerPixel, 1u);
    EXPECT_EQ(r.dstX, 0);
    EXPECT_EQ(r.dstY, covered) << "bands follow each other down the page";
    EXPECT_LT(r.dstY, start.pageHeight) << "no band starts at or below the page's bottom edge";
    covered += r.dstHeight;
  }
  EXPECT_EQ(static_cast<int>(images), report.bands);
  // At least the page height, not exactly: the last band starts above the bottom edge but may
  // reach past it.
  EXPECT_GE(covered, start.pageHeight);
  // The first band holds the black square: some black pixels, not all.
  const Record* first = nullptr;
  for (const Record& r : records)
    if (r.op == 0x20 && !first) first = &r;
  ASSERT_NE(first, nullptr);
  size_t black = 0;
  // At one bit per pixel a cleared bit is black, so a byte adds 8 less its set bits: 0xFF adds 0,
  // 0x0F adds 4 and 0x00 adds 8.
  for (uint8_t b : first->pixels) black += 8 - __builtin_popcount(b);
  EXPECT_GT(black, 1000u);
  // Every write was a piece of at most 4,096 bytes.
  for (const std::string& call : Calls())
    if (call.rfind("Write ", 0) == 0) {
      // Skips the six characters of "Write " to reach the byte count, so "Write 4096" gives 4096,
      // the largest size accepted.
      EXPECT_LE(std::stoul(call.substr(6)), 4096u) << call;
    }
}

TEST_F(PrintRoadTest, TheFilterChainPassesTheStreamToTheOutputLibrary) {
  InstallFilter();
  auto report = Print(kTwoPages);
  ASSERT_TRUE(report.ok) << report.error;
  kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
  const std::vector<uint8_t> expected = {0xF3, 0xF3, 0xF4, 0xF0, 0xF5, 0xF1, 0xF4, 0xF0, 0xF5, 0xF1};
  EXPECT_EQ(Types(s), expected);
  // The filter was given the output library as the rest of its chain and saw
  // every byte and page.
  std::u16string ini = FilterIni();
  WCHAR files[512] = {};
  GetPrivateProfileStringW(u"Seen", u"Files", u"", files, 512, ini.c_str());
  // DriverDirectory() has no backslash at its end, so one is added here; DriverDir(), used in
  // other tests, already ends in one.
  std::u16string expectedLibrary = kelp::sandbox::DriverDirectory() + u"\\KC52T205.DLL";
  EXPECT_EQ(std::u16string(files), expectedLibrary);
  EXPECT_EQ(GetPrivateProfileIntW(u"Seen", u"Documents", 0, ini.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileIntW(u"Seen", u"Pages", 0, ini.c_str()), 2u);
  // The filter's own byte count is held against what the output library received, so bytes lost or
  // added between the two would show. The limit of 4,096 bytes a write holds on the filter's side
  // too.
  EXPECT_EQ(GetPrivateProfileIntW(u"Seen", u"Bytes", 0, ini.c_str()), StreamBytes().size());
  EXPECT_LE(GetPrivateProfileIntW(u"Seen", u"Largest", 0, ini.c_str()), 4096u);
}

TEST_F(PrintRoadTest, TheSampleDocumentPrintsThroughTheFilterAndRenders) {
  InstallFilter();
  kelpplay::PageScript script;
  std::string why;
  ASSERT_TRUE(kelpplay::LoadPageScript(SourceDir() + "/models/SampleDocument.kps", script, &why)) << why;
  kelpplay::PrintOptions o;
  o.printer = kPrintPrinter;
  o.settings = kMonoRaster;
  auto report = kelpplay::PrintScript(script, o);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(report.pages, 3);
  kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
  for (const auto& p : s.problems) ADD_FAILURE() << "stream at " << p.offset << ": " << p.text;
  ASSERT_EQ(s.pages.size(), 3u);
  // The job-name line is the last job text of the stream, after the header, hence back().
  EXPECT_EQ(s.jobTexts.back(), "@PJL SET JOBNAME = \"KELP Sample Document\"\r\n");
  EXPECT_EQ(GetPrivateProfileIntW(u"Seen", u"Pages", 0, FilterIni().c_str()), 3u);
  EXPECT_EQ(GetPrivateProfileIntW(u"Seen", u"Bytes", 0, FilterIni().c_str()), StreamBytes().size());
  for (const auto& page : s.pages) {
    EXPECT_EQ(page.trailer, "\x1B&kE");
    // Called for its failures alone: a page whose display list does not decode cleanly fails the
    // test here.
    Records(page);
  }
  // Page 1 rendered at 72 dots per inch: the title is dark ink on white
  // paper, the margin above it stays white.
  kelpstream::Raster raster;
  // The scale 72 / 600 = 0.12 turns dots into pixels of one point each, so a page 5100 dots wide
  // becomes 612 pixels. The pixel positions below can then be read as points.
  ASSERT_TRUE(kelpstream::RenderPage(Records(s.pages[0]), 72.0 / 600.0, raster, &why)) << why;
  ASSERT_GT(raster.width, 500);
  size_t dark = 0, margin = 0;
  // The window over the title is 264 by 22 pixels, 5,808 in all, and more than 500 of them must be
  // pure black. The margin check is stricter: a single pixel in the top 20 rows that is not pure
  // white fails it.
  for (int y = 40; y < 62; ++y)
    for (int x = 36; x < 300; ++x) dark += raster.At(x, y) == 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < raster.width; ++x) margin += raster.At(x, y) != 0xFFFFFF;
  EXPECT_GT(dark, 500u);
  EXPECT_EQ(margin, 0u);
}

TEST_F(PrintRoadTest, FilterFailuresFailTheDocumentOrThePage) {
  InstallFilter();
  WritePrivateProfileStringW(u"Failure", u"RefuseVersion", u"1", FilterIni().c_str());
  auto refused = Print(kTwoPages);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("DrvStartDoc failed"), std::string::npos);

  // The filter reads its failures from a file that lasts from one print to the next, so the first
  // failure has to be switched off before the second is tried; otherwise the document would fail
  // at its start again.
  WritePrivateProfileStringW(u"Failure", u"RefuseVersion", u"0", FilterIni().c_str());
  WritePrivateProfileStringW(u"Failure", u"EndPageFails", u"1", FilterIni().c_str());
  auto endPage = Print(kTwoPages);
  EXPECT_FALSE(endPage.ok);
  EXPECT_NE(endPage.error.find("DrvSendPage failed"), std::string::npos);
  // The page's last records and its trailer were not written.
  kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
  // Job text, job-name line, page text and marker of page 1. The display list (0xF5) and the
  // trailer (0xF1) are missing, and nothing of page 2 follows.
  const std::vector<uint8_t> beforeEndPage = {0xF3, 0xF3, 0xF4, 0xF0};
  EXPECT_EQ(Types(s), beforeEndPage);
}

TEST_F(PrintRoadTest, AFailedOrShortWriteFailsTheRestOfTheDocument) {
  struct Case {
    const char16_t* key;
    const char16_t* at;
  };
  // Both cases hit the third write, which falls into the start of page 1. A write that takes fewer
  // bytes than it was given must end the job just as one that reports failure does.
  for (Case c : {Case{u"WriteFailAt", u"3"}, Case{u"ShortWriteAt", u"3"}}) {
    SCOPED_TRACE(std::string(c.key[0] == 'W' ? "failed write" : "short write"));
    // Both keys are cleared first so that the failure set by the previous case does not stay in
    // force beside the new one.
    SetOutput(u"Failure", u"WriteFailAt", u"0");
    SetOutput(u"Failure", u"ShortWriteAt", u"0");
    SetOutput(u"Failure", c.key, c.at);
    auto report = Print(kTwoPages);
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find("DrvStartPage of page 1 failed"), std::string::npos) << report.error;
    EXPECT_EQ(report.pages, 0);
    // Nothing after the failed write: the driver stopped writing.
    size_t writes = 0;
    for (const std::string& call : Calls()) writes += call.rfind("Write", 0) == 0;
    // Two writes that went through and the third that failed. A fourth would mean that the driver
    // went on sending after the stream was already broken.
    EXPECT_EQ(writes, 3u);
    auto calls = Calls();
    EXPECT_EQ(calls.back(), "Close") << "the document is still ended and closed";
    // Removes the call log so that the next case counts its own writes and not those of this one
    // as well.
    DeleteFileW(kCallsFile);
  }
}

TEST_F(PrintRoadTest, AnOutputLibraryWithoutWriteEntryFailsTheDocument) {
  // An output library that lacks DrvSplWritePrinter would drop every byte.
  std::u16string path = DriverDir() + u"KC52T205.DLL";
  // The module offers a start entry and nothing else. The unary plus turns the lambda into a plain
  // function pointer, which the cast to void* needs, and the made-up handle 1 merely has to be
  // non-null.
  kelp::sandbox::RegisterModule(path,
                                {{"DrvSplStartDocEx", reinterpret_cast<void*>(+[](HANDLE, DWORD) -> HANDLE {
                                    return reinterpret_cast<HANDLE>(1);
                                  })}});
  auto report = Print(kTwoPages);
  kelp::sandbox::UnregisterModule(path);
  EXPECT_FALSE(report.ok);
  // Error 127 is ERROR_PROC_NOT_FOUND. The missing entry is noticed at the start of the document,
  // before a page is drawn.
  EXPECT_NE(report.error.find("DrvStartDoc failed (error 127)"), std::string::npos) << report.error;
}

TEST_F(PrintRoadTest, UserTextCannotAddAPjlLine) {
  auto report = Print(kTwoPages, {}, u"Report\r\n@PJL SET QTY = 99\f\"x\"");
  ASSERT_TRUE(report.ok) << report.error;
  kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
  ASSERT_EQ(s.jobTexts.size(), 2u);
  // Carriage return, line feed and form feed each become one space, and double quotes become
  // single ones. "Report\r\n@PJL" therefore ends up with two spaces, and the whole name stays
  // inside one quoted value on one line.
  EXPECT_EQ(s.jobTexts[1], "@PJL SET JOBNAME = \"Report  @PJL SET QTY = 99 'x'\"\r\n");
}

TEST_F(PrintRoadTest, ThePrintingPathOfTheProcessStaysAsItWas) {
  WCHAR before[4096] = {}, after[4096] = {};
  // PATH gets a known value first; if it were unset, both reads would leave empty buffers and the
  // comparison would prove nothing. The environment belongs to the whole process, so a change left
  // behind by the driver would reach the application that prints.
  SetEnvironmentVariableW(u"PATH", u"C:\\Windows\\system32");
  GetEnvironmentVariableW(u"PATH", before, 4096);
  auto report = Print(kTwoPages);
  ASSERT_TRUE(report.ok) << report.error;
  GetEnvironmentVariableW(u"PATH", after, 4096);
  EXPECT_EQ(std::u16string(before), std::u16string(after));
}

// The printer's user-interface library and its help string library in the
// driver directory, as the driver's installer puts them, with the printer's
// help file named.
void InstallUserInterface(const std::filesystem::path& dir, const char16_t* helpFile) {
  namespace fs = std::filesystem;
  // Existing copies are overwritten, so a test may call this again with another help file. A
  // failed ASSERT returns from this helper, not from the test that called it.
  std::error_code ec;
  const fs::path bin = fs::path(BinaryDir()) / "bin";
  ASSERT_TRUE(fs::copy_file(bin / "kelpui.so", dir / "kelpui.dll", fs::copy_options::overwrite_existing, ec))
      << ec.message();
  ASSERT_TRUE(
      fs::copy_file(bin / "KC52H1US.so", dir / "KC52H1US.DLL", fs::copy_options::overwrite_existing, ec))
      << ec.message();
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrintPrinter), &printer, &admin));
  std::u16string name = helpFile;
  // The size is in bytes and includes the terminating null: the 12 characters of "KC52H1US.hlp"
  // make (12 + 1) * 2 = 26. Writing printer data is why the printer was opened with full access.
  EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"HelpFileName"), REG_SZ,
                            reinterpret_cast<BYTE*>(name.data()), static_cast<DWORD>((name.size() + 1) * 2)),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(printer);
}

std::string PjlValue(const std::string& job, const std::string& name) {
  const std::string head = "@PJL SET " + name + " = ";
  size_t at = job.find(head);
  if (at == std::string::npos) return "<none>";
  size_t end = job.find(" \r\n", at);
  return job.substr(at + head.size(), end - at - head.size());
}

// The help file and the help string library share the base name KC52H1US, and that is how the
// texts are found. They reach the stream through the document events, two for a job.
TEST_F(PrintRoadTest, TheDocumentEventSendsTheJobTextsThatTheStreamCarries) {
  InstallUserInterface(dir_, u"KC52H1US.hlp");
  // The worded page-number forms (the first, third and fifth) take the
  // text of the driver's language; the others keep the description's text.
  const struct {
    long long form;
    const char* written;
  } forms[] = {{0, "\"Page\""}, {1, "\"1\""}, {2, "\"Page of Pages\""}, {4, "\"Sheet\""}};
  for (const auto& f : forms) {
    auto report = Print(kTwoPages, {{"kdmHFPageForm", f.form}});
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.documentEvents, 2) << "start of document and after it";
    kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
    EXPECT_TRUE(s.problems.empty());
    ASSERT_FALSE(s.jobTexts.empty());
    EXPECT_EQ(PjlValue(s.jobTexts[0], "PAGENUMBERFORM"), f.written) << f.form;
  }
}

TEST_F(PrintRoadTest, WithoutTheHelpStringLibraryTheJobTextsAreEmpty) {
  // The help file names a library that is not there, and one outside the
  // driver directory: neither is loaded, and the texts arrive empty.
  for (const char16_t* help : {u"KC52H1FR.hlp", u"..\\3\\KC52H1US.hlp"}) {
    InstallUserInterface(dir_, help);
    auto report = Print(kTwoPages, {{"kdmHFPageForm", 0}});
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.documentEvents, 2);
    kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
    ASSERT_FALSE(s.jobTexts.empty());
    EXPECT_EQ(PjlValue(s.jobTexts[0], "PAGENUMBERFORM"), "\"\"");
  }
}

TEST_F(PrintRoadTest, AColourJobNamesItsProfileFilesAndPairsItsTransforms) {
  // Counts taken before the job and compared after it, so that the test does not depend on how
  // many objects were alive beforehand. A transform or profile the driver created but did not
  // delete would raise them.
  const size_t transforms = kelp::gdi::LiveColorTransforms(), profiles = kelp::gdi::LiveColorProfiles();
  kelpplay::PrintOptions o;
  o.printer = kPrintPrinter;
  o.settings = {{"dmColor", 2}, {"kdmColorMatchingMode", 2}};
  // The smallest ICC profile that will do, a bare 128-byte header. Its size field is big-endian,
  // so the bytes 0, 0, 0, 128 mean 128; the colour space stands at offset 16 and the signature
  // "acsp" at offset 36.
  o.deviceProfile.assign(128, 0);
  o.deviceProfile[3] = 128;
  std::memcpy(o.deviceProfile.data() + 16, "CMYK", 4);
  std::memcpy(o.deviceProfile.data() + 36, "acsp", 4);
  auto report = kelpplay::PrintScript(Script(kTwoPages), o);
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_TRUE(report.colorTransform);
  EXPECT_EQ(kelp::gdi::LiveColorTransforms(), transforms);
  EXPECT_EQ(kelp::gdi::LiveColorProfiles(), profiles);
  kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
  ASSERT_FALSE(s.jobTexts.empty());
  const std::string& job = s.jobTexts[0];
  std::string dir;
  // Narrowing one unit at a time is enough because the sandbox's driver path is plain ASCII.
  for (char16_t c : DriverDir()) dir.push_back(static_cast<char>(c));
  // The sample family (machine id 149): the presentation mode names the
  // family's files by kind of object; images use the presentation file too.
  EXPECT_EQ(PjlValue(job, "COLORMATCHING"), "PRESENTATION");
  EXPECT_EQ(PjlValue(job, "TEXTPROFILE"), "\"" + dir + "KC149OB2.kcm\"");
  EXPECT_EQ(PjlValue(job, "LINEPROFILE"), "\"" + dir + "KC149OB2.kcm\"");
  EXPECT_EQ(PjlValue(job, "IMAGEPROFILE"), "\"" + dir + "KC149OB2.kcm\"");
  EXPECT_LT(job.find("COLORMATCHING"), job.find("TEXTPROFILE"));

  // Off: no profile lines.
  auto off = Print(kTwoPages, {{"dmColor", 2}, {"kdmColorMatchingMode", 0}});
  ASSERT_TRUE(off.ok) << off.error;
  kelpstream::Stream s2 = kelpstream::DecodeStream(StreamBytes());
  ASSERT_FALSE(s2.jobTexts.empty());
  // One search covers TEXTPROFILE, LINEPROFILE and IMAGEPROFILE, since all three names contain the
  // word.
  EXPECT_EQ(s2.jobTexts[0].find("PROFILE"), std::string::npos);
}

}  // namespace
}  // namespace kelptest

namespace kelptest {
namespace {

// A custom paper size set in inches (11.00 x 8.27 in, with the unit inch and
// the exact hundredths) printed in landscape: the page is turned with the
// orientation, its sides the inch values at the resolution, and the job asks
// for the custom paper in landscape.
TEST_F(PrintTest, ALandscapeCustomSizeInInchesIsLaidOutTurned) {
  // Paper size 256 is DMPAPER_USER, and the orientation is 1 for portrait and 2 for landscape. The
  // inch fields hold hundredths, 1100 and 827; the free-size fields hold 12 times those numbers,
  // 13200 and 9924, so both pairs describe one sheet and must be changed together.
  auto settings = [](long long orientation) {
    return std::vector<std::pair<std::string, long long>>{
        {"dmPaperSize", 256},         {"dmOrientation", orientation},    {"kdmDspUnit", 1},
        {"wdmInputFreeSizeType", 1},  {"kdmPaperFreeSizeLength", 13200}, {"kdmPaperFreeSizeWidth", 9924},
        {"kdmPaperINCHLength", 1100}, {"kdmPaperINCHWidth", 827}};
  };
  const char page[] = "document \"Custom\"\npage\ntext 36 60 \"Sans\" 12 \"Custom size\"\n";
  struct Case {
    long long orientation;
    const char* command;
    int32_t width, height;  // dots at 600 dpi
  };
  // At 600 dpi a hundredth of an inch is 6 dots: 1100 * 6 = 6600 and 827 * 6 = 4962. The length
  // becomes the width in landscape and the height in portrait, while the paper settings stay the
  // same.
  for (const Case c : {Case{2, "LANDSCAPE", 6600, 4962}, Case{1, "PORTRAIT", 4962, 6600}}) {
    SCOPED_TRACE(c.command);
    auto report = Print(page, settings(c.orientation));
    ASSERT_TRUE(report.ok) << report.error;
    kelpstream::Stream s = kelpstream::DecodeStream(StreamBytes());
    EXPECT_TRUE(s.problems.empty());
    ASSERT_EQ(s.jobTexts.size(), 2u);
    EXPECT_NE(s.jobTexts[0].find("@PJL SET APLPAGESIZE = CUSTOM \r\n"), std::string::npos);
    EXPECT_NE(s.jobTexts[0].find(std::string("@PJL SET APLPAGELAYOUT = ") + c.command + " \r\n"),
              std::string::npos);
    ASSERT_EQ(s.pages.size(), 1u);
    EXPECT_EQ(s.pages[0].pageText, std::string("\x1B&kB\x1B&kO") + c.command + ";");
    auto records = Records(s.pages[0]);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].op, 0x60);
    EXPECT_EQ(records[0].pageWidth, c.width);
    EXPECT_EQ(records[0].pageHeight, c.height);
    EXPECT_EQ(records[0].xres, 600);
  }
}

}  // namespace
}  // namespace kelptest
