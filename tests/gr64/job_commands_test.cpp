// The job and page command texts of the sample model, the job lines, and the
// built-in functions' lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/modules/chapter_list.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "gr64/doc/job_lines.h"
#include "gr64/jobcmd/job_commands.h"
#include "tests/support/sample_driver.h"

namespace kelptest {
namespace {

class JobCommandTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    ASSERT_TRUE(kelp::sandbox::InstallPrinter(p));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Office"), &printer_, nullptr));
    ctx_ = CtxCreate(printer_, printer_, kCtxKindRenderingRequest);
    ASSERT_NE(ctx_, nullptr);
  }
  void TearDown() override {
    CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ClosePrinter(printer_);
    SampleDriverTest::TearDown();
  }

  // Both passes of a producer; the text, or "<failed>".
  std::string Expand(int (*producer)(DriverContext*, int, char*, int*)) {
    int length = -1;
    int measured = producer(ctx_, 0, nullptr, &length);
    if (measured < 0) return "<failed>";
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\x7F');
    int written = -1;
    if (producer(ctx_, length, buffer.data(), &written) != 0) return "<failed>";
    EXPECT_EQ(written, length) << "the text pass writes what the length pass measured";
    EXPECT_EQ(measured, length ? 1 : 0);
    EXPECT_EQ(buffer[length], 0);
    return std::string(buffer.data(), static_cast<size_t>(length));
  }

  HANDLE printer_ = nullptr;
  DriverContext* ctx_ = nullptr;
};

TEST_F(JobCommandTest, TheSampleModelsJobAndPageTexts) {
  std::string job = Expand(JobCmdJobStartText);
  EXPECT_EQ(job.rfind("\x1B%-12345X@PJL \r\n@PJL COMMENT \"KELP family driver 7.62\" \r\n", 0), 0u);
  EXPECT_NE(job.find("@PJL SET KELPPRINTERNAME = \"Office\" \r\n"), std::string::npos);
  // The paper is the printer's default, which follows the machine's locale.
  EXPECT_NE(job.find("@PJL SET JOBTYPE = NORMAL \r\n@PJL SET COPIES = 1 \r\n@PJL SET APLPAGESIZE = "),
            std::string::npos)
      << job;
  // The paper printed on is the page's own.
  EXPECT_NE(job.find("@PJL SET PAPER = SAME \r\n"), std::string::npos) << job;
  // A colour model: the colour settings, not the monochrome literal.
  EXPECT_NE(job.find("@PJL SET COLORSELECT = COLOR \r\n"), std::string::npos);
  EXPECT_EQ(job.find("MONO"), std::string::npos);
  EXPECT_NE(job.find("@PJL SET DUPLEX = OFF \r\n"), std::string::npos);
  EXPECT_EQ(job.substr(job.size() - 29), "@PJL ENTER LANGUAGE = KELP \r\n");
  EXPECT_EQ(Expand(JobCmdPageStartText), "\x1B&kB\x1B&kOPORTRAIT;");
  EXPECT_EQ(Expand(JobCmdPageEndText), "\x1B&kE");
}

TEST_F(JobCommandTest, ATextPassNeverWritesBeyondWhatItWasGiven) {
  int length = 0;
  ASSERT_EQ(JobCmdJobStartText(ctx_, 0, nullptr, &length), 1);
  std::vector<char> buffer(static_cast<size_t>(length) + 16, '#');
  int written = 0;
  EXPECT_EQ(JobCmdJobStartText(ctx_, length - 10, buffer.data(), &written), -1);
  for (size_t i = static_cast<size_t>(length) - 10; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << i;
}

TEST_F(JobCommandTest, UserTextInAPjlLineCannotAddALine) {
  OptionKey* key = nullptr;
  OptGetRaw(ctx_, opt::kdmUserCode, &key);
  ASSERT_NE(key, nullptr);
  OptSetString(ctx_, key, u"1\r\n\"2\f");
  std::string job = Expand(JobCmdJobStartText);
  size_t at = job.find("@PJL SET USERCODE = ");
  ASSERT_NE(at, std::string::npos);
  std::string line = job.substr(at, job.find('\n', at) - at + 1);
  EXPECT_EQ(line, "@PJL SET USERCODE = \"1  '2 \" \r\n");
}

// A stamp's words and a copy guard's text are the user's: a quotation mark,
// CR, LF or ESC in them neither ends their line nor their quotes nor the PJL
// block; every other line of the job stays as it was.
TEST_F(JobCommandTest, UserTextOfAStampOrCopyGuardStaysInsideItsLine) {
  const std::vector<std::string> before = [&] {
    OptSetRaw(ctx_, opt::kdmFuncSelectWaterMark, 1);
    OptSetRaw(ctx_, opt::kdmWmKind, 1);
    OptSetRaw(ctx_, opt::kdmFuncSelectCopyProtect, 1);
    std::vector<std::string> lines;
    std::string job = Expand(JobCmdJobStartText);
    for (size_t at = 0, end; (end = job.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(job.substr(at, end - at + 1));
    return lines;
  }();
  struct Case {
    WORD option;
    const char* name;
  };
  for (const Case& c : {Case{opt::wdmWmChar, "WMKTEXT"}, Case{opt::kdmCopyProtectChar, "COPYGUARDTEXT"}}) {
    SCOPED_TRACE(c.name);
    OptionKey* key = nullptr;
    OptGetRaw(ctx_, c.option, &key);
    ASSERT_NE(key, nullptr);
    OptSetString(ctx_, key, u"A \"B\"\r\n\x1B%-12345X@PJL ENTER");
    const std::string job = Expand(JobCmdJobStartText);
    const std::string mark = std::string("@PJL SET ") + c.name + " = ";
    const size_t at = job.find(mark);
    ASSERT_NE(at, std::string::npos) << job;
    EXPECT_EQ(job.substr(at, job.find('\n', at) - at + 1), mark + "\"A 'B'   %-12345X@PJL ENTER\" \r\n");
    // One line more than before at most (the line the text now fills), the
    // block's one ESC and one ENTER line.
    size_t lines = 0, escapes = 0, enter = 0;
    for (size_t i = 0; i < job.size(); ++i) {
      lines += job[i] == '\n';
      escapes += job[i] == '\x1B';
      if (job.compare(i, 10, "@PJL ENTER") == 0 && (i == 0 || job[i - 1] == '\n')) ++enter;
    }
    EXPECT_LE(lines, before.size() + 1);
    EXPECT_EQ(escapes, 1u) << "only the block's own start";
    EXPECT_EQ(enter, 1u);
    OptSetString(ctx_, key, u"");
  }
}

TEST_F(JobCommandTest, DeviceFontLineStaysInsideItsList) {
  auto* fonts = static_cast<DeviceFontEntry*>(SysAllocZero(sizeof(DeviceFontEntry) * 2));
  fonts[0].id = 0x10007;
  std::memcpy(fonts[0].name, u"Mincho", 14);
  fonts[1].id = 0xFFFF;
  DWORD handle = StoreFontListAdopt(ctx_, FontList::Device, fonts, 2);
  ASSERT_NE(handle, 0u);
  // The count key claims more records than the list holds.
  StoreFontListSetRef(ctx_, ctx_->settings, FontList::Device, 2, handle);
  OptSetRaw(ctx_, opt::kdmDeviceFontNum, 40);
  JobCmdOut out;
  JobCmdDeviceFontLine(ctx_, out);
  std::vector<char> text(static_cast<size_t>(out.position) + 1);
  JobCmdOut write;
  write.buffer = text.data();
  write.capacity = out.position;
  JobCmdDeviceFontLine(ctx_, write);
  EXPECT_EQ(std::string(text.data(), static_cast<size_t>(write.position)),
            "@PJL SET DEVFONTID = \"7+Mincho\" \r\n");
  // Every record unused: the line still closes.
  fonts[0].id = 0xFFFF;
  JobCmdOut empty;
  std::vector<char> t2(64);
  empty.buffer = t2.data();
  empty.capacity = 63;
  JobCmdDeviceFontLine(ctx_, empty);
  EXPECT_EQ(std::string(t2.data(), static_cast<size_t>(empty.position)), "@PJL SET DEVFONTID = \" \r\n");
}

// Numbers reach the printer scaled by the last two numbers of their
// description line: copies and zoom as they stand, a binding margin in 1/1200
// inch as dots of the output resolution; the zoom only while scaling is on.
TEST_F(JobCommandTest, NumbersAsTheirLinesScaleThem) {
  EXPECT_EQ(Expand(JobCmdJobStartText).find("PAPERSCALE"), std::string::npos);
  OptSetRaw(ctx_, opt::dmCopies, 25);
  OptSetRaw(ctx_, opt::kdmFuncSelectScale, 1);
  OptSetRaw(ctx_, opt::kdmScaleType, 3);
  OptSetRaw(ctx_, opt::kdmScaleH, 150);
  OptSetRaw(ctx_, opt::kdmScaleV, 120);
  OptSetRaw(ctx_, opt::kdmFuncSelectMargin, 1);
  OptSetRaw(ctx_, opt::kdmMarginOdd, 1200);
  OptSetRaw(ctx_, opt::kdmDstResolutionW, 600);
  const std::string job = Expand(JobCmdJobStartText);
  for (const char* line : {"@PJL SET COPIES = 25 \r\n", "@PJL SET PAPERSCALEW = 150 \r\n",
                           "@PJL SET PAPERSCALEH = 120 \r\n", "@PJL SET MARGINODD = 600 \r\n"})
    EXPECT_NE(job.find(line), std::string::npos) << line << job;
}

// The scale lines follow the scaling kind: a zoom scales both directions by
// the zoom, width and length each by its own number, and fitting to the
// output size sends no number, whatever the fields the kind does not use
// hold (a zoom typed while fitting, a length left from before).
TEST_F(JobCommandTest, ScaleLinesFollowTheScalingKind) {
  OptSetRaw(ctx_, opt::kdmFuncSelectScale, 1);
  OptSetRaw(ctx_, opt::kdmScaleH, 150);
  OptSetRaw(ctx_, opt::kdmScaleV, 68);
  struct Case {
    DWORD kind;
    const char* lines;
  };
  for (const Case& c : {Case{1, "SCALETYPE = PAPERSCALE|PAPERSCALEW = 150|PAPERSCALEH = 150|"},
                        Case{2, "SCALETYPE = PAPERDEFSCALE|"},
                        Case{3, "SCALETYPE = PAPERSCALE|PAPERSCALEW = 150|PAPERSCALEH = 68|"}}) {
    SCOPED_TRACE(c.kind);
    OptSetRaw(ctx_, opt::kdmScaleType, c.kind);
    const std::string job = Expand(JobCmdJobStartText);
    std::string lines;
    for (size_t at = job.find("@PJL SET "); at != std::string::npos; at = job.find("@PJL SET ", at + 1)) {
      const std::string line = job.substr(at + 9, job.find(" \r\n", at) - at - 9);
      if (line.rfind("SCALETYPE", 0) == 0 || line.rfind("PAPERSCALE", 0) == 0) lines += line + "|";
    }
    EXPECT_EQ(lines, c.lines) << job;
  }
  OptSetRaw(ctx_, opt::kdmFuncSelectScale, 0);
  EXPECT_NE(Expand(JobCmdJobStartText).find("@PJL SET SCALETYPE = OFF \r\n"), std::string::npos);
}

TEST_F(JobCommandTest, ValueTextsOfStoredValues) {
  EXPECT_STREQ(JobCmdValueText(ctx_, opt::kdmFuncSelectDuplex, 1), "@PJL SET DUPLEX = ON \r\n");
  EXPECT_STREQ(JobCmdValueText(ctx_, opt::kdmFuncSelectDuplex, 0), "@PJL SET DUPLEX = OFF \r\n");
  EXPECT_EQ(JobCmdValueText(ctx_, opt::kdmUserCode, 1), nullptr) << "a String option has no value text";
}

// Chapter entries of a test: {page, tray, kind, copy mode, range}.
std::vector<JobCmdChapterEntry> g_entries;
bool Entries(DriverContext*, int i, JobCmdChapterEntry* e) {
  if (i < 0 || static_cast<size_t>(i) >= g_entries.size()) return false;
  *e = g_entries[static_cast<size_t>(i)];
  return true;
}

TEST_F(JobCommandTest, ChapterLines) {
  JobCmdChapterEntry a{3, 1, 0, 1, {}}, b{0, 2, 3, 0, {}}, c{7, 1, 0, 2, {}}, d{9, 5, 1, 0, {}},
      e{11, 3, 0, 0, {}};
  std::memcpy(b.range, u"12", 6);
  g_entries = {a, b, c, d, e};
  JobCmdOut measure;
  JobCmdChapterLines(ctx_, Entries, 5, 2, true, measure);
  std::vector<char> text(static_cast<size_t>(measure.position) + 1);
  JobCmdOut out;
  out.buffer = text.data();
  out.capacity = measure.position;
  JobCmdChapterLines(ctx_, Entries, 5, 2, true, out);
  std::string s(text.data(), static_cast<size_t>(out.position));
  // Tray 1 once (its mark the last non-zero copy mode, 2), tray 2; tray 3 is
  // beyond the maximum of two trays.
  EXPECT_NE(s.find("@PJL SET CHAPTERPRINTTRAY1 = TRAY1 \r\n@PJL SET CHAPTERPRINTDUPLEX1 = OFF \r\n"
                   "@PJL SET CHAPTERPRINTTRAY2 = TRAY3 \r\n@PJL SET CHAPTERPRINTDUPLEX2 = OFF \r\n"),
            std::string::npos)
      << s;
  EXPECT_EQ(s.find("CHAPTERPRINTDUPLEX3"), std::string::npos);
  EXPECT_NE(s.find("@PJL SET CHAPTERPAGESTART2 = 12 \r\n@PJL SET CHAPTERPAGEEND2 = 12 \r\n"),
            std::string::npos);
  EXPECT_NE(s.find("@PJL SET CHAPTERPAGE3 = COPY \r\n@PJL SET CHAPTERPAGETRAY3 = CHAPTERPRINTTRAY1 \r\n"),
            std::string::npos);
  EXPECT_NE(s.find("@PJL SET CHAPTERPAGE4 = BREAK \r\n"), std::string::npos);
  EXPECT_NE(s.find("@PJL SET CHAPTERPAGETRAY5 = CHAPTERPRINTTRAY3 \r\n"), std::string::npos)
      << "a tray not listed counts as the one after the last";
}

// A job with chapter pages carries the chapter list the context holds: page
// 5 from tray 2 printed as a copy, the range 9-12 from the bypass tray.
TEST_F(JobCommandTest, ChapterPagesOfTheChapterListReachTheJob) {
  OptSetRaw(ctx_, opt::wdmChapterMax, 10);
  OptSetRaw(ctx_, opt::wdmChapterTrayMax, 3);
  UcfChapterEntry* entries = UcfChapterEntries(ctx_);
  ASSERT_NE(entries, nullptr);
  entries[0] = UcfChapterEntry{5, 3, 0, 1, {}};
  entries[1] = UcfChapterEntry{9, 4, kUcfChapterKindRange, 0, {}};
  std::memcpy(entries[1].rangeText, u"9-12", 10);
  OptSetRaw(ctx_, opt::wdmChapterNum, 2);
  const std::string off = Expand(JobCmdJobStartText);
  EXPECT_EQ(off.find("CHAPTER"), std::string::npos) << "chapter pages are off";
  OptSetRaw(ctx_, opt::kdmFuncSelectChapter, 1);
  OptSetRaw(ctx_, opt::kdmFuncSelectDuplex, 1);
  const std::string job = Expand(JobCmdJobStartText);
  EXPECT_NE(job.find("@PJL SET CHAPTER = ON \r\n"
                     "@PJL SET CHAPTERPRINTTRAY1 = TRAY2 \r\n@PJL SET CHAPTERPRINTDUPLEX1 = ON \r\n"
                     "@PJL SET CHAPTERPRINTTRAY2 = BYPASS \r\n@PJL SET CHAPTERPRINTDUPLEX2 = OFF \r\n"
                     "@PJL SET CHAPTERPAGENUMBER1 = 5 \r\n@PJL SET CHAPTERPAGE1 = COPY \r\n"
                     "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n"
                     "@PJL SET CHAPTERPAGESTART2 = 9 \r\n@PJL SET CHAPTERPAGEEND2 = 12 \r\n"
                     "@PJL SET CHAPTERPAGETRAY2 = CHAPTERPRINTTRAY2 \r\n"),
            std::string::npos)
      << job;
  // The switch on with an empty list: the job prints as with it off.
  ASSERT_EQ(UcfChapterClear(ctx_), 0);
  EXPECT_EQ(Expand(JobCmdJobStartText).find("CHAPTER"), std::string::npos);
  UcfChapterFreeEntries(ctx_);
}

TEST(JobLinesTest, JobNameLine) {
  std::string plain(300, 'a');
  std::string line = JobNameLine(plain.c_str(), 300);
  EXPECT_EQ(line.size(), 20u + 232 + 3);
  EXPECT_EQ(JobNameLine("say \"hi\"\t\x1B", 11), "@PJL SET JOBNAME = \"say 'hi'  \"\r\n");
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  // A double-byte character whose lead byte would be the 232nd byte is left out.
  std::string dbcs(231, 'b');
  dbcs += "\x82\xA0";
  EXPECT_EQ(JobNameLine(dbcs.c_str(), static_cast<int>(dbcs.size())),
            "@PJL SET JOBNAME = \"" + std::string(231, 'b') + "\"\r\n");
  kelp::sandbox::SetAnsiCodePage(1252);
}

TEST(JobLinesTest, NotificationLine) {
  std::string line = NotificationLine(0x01);
  EXPECT_EQ(line, "@PJL COMMENT NOTIFICATION = \"0x01\" \r\n");
  EXPECT_EQ(line.size(), 37u);
}

}  // namespace
}  // namespace kelptest
