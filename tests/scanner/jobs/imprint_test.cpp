// Imprint texts: date and time templates on a fixed clock, counters by page
// index and their limits, text fields of the profile that do not end, and
// the hand-over of the areas to the library.
#include <string>

#include "tests/scanner/fixtures/job_probe.h"

namespace {

using namespace scntest;

class ImprintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SYSTEMTIME t{};
    t.wYear = 2004;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 9;
    t.wMinute = 5;
    t.wSecond = 7;
    kelp::sandbox::SetLocalTime(t);
  }
  void TearDown() override { kelp::sandbox::UseRealLocalTime(); }
  ScriptDevice device_;
};

TEST_F(ImprintTest, DateTemplatesExpandIntoTheirRuns) {
  struct Case {
    const char* pattern;
    DWORD status;
    const char* text;
  };
  const Case cases[] = {
      {"yyyy-mm-dd", 0, "2004- 3- 5"},
      {"hh:uu:ss", 0, "09:05:07"},
      {"YY", 0, "04"},
      {"yyyyyy", 0, "  2004"},
      {"\\Yyyy", 0, "Y004"},
      {"Mmm dD", 0, "  3  5"},
      {"Tag y/M/D", 0, "Tag 4/3/5"},               // other letters stay; one-letter runs keep the last digit
      {"day d, Day D", kScnBadTemplate, nullptr},  // the d of "day" starts the day field
      {"y-m-y", kScnBadTemplate, nullptr},
      {"yy-yy", kScnBadTemplate, nullptr},
      {"", kScnBadTemplate, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    char out[300] = "unchanged";
    EXPECT_EQ(ScnExpandDateTemplate(c.pattern, out), c.status);
    if (c.text) {
      EXPECT_STREQ(out, c.text);
    }
  }
  char out[8];
  EXPECT_EQ(ScnExpandDateTemplate(nullptr, out), static_cast<DWORD>(kScnMissing));
}

TEST_F(ImprintTest, CountersCountByPageIndexWithinTheirLimits) {
  JobProbe<ScnDuplexJob> duplex;
  INT v = 0;
  EXPECT_EQ(duplex.ComputeCounter(FALSE, 10, 3, 2, 1, &v), 0u);  // index 3
  EXPECT_EQ(v, 1);
  EXPECT_EQ(duplex.ComputeCounter(FALSE, 10, 3, 3, 0, &v), 0u);  // index 4
  EXPECT_EQ(v, -2);
  EXPECT_EQ(duplex.ComputeCounter(TRUE, 10, 3, 1, 2, &v), static_cast<DWORD>(kScnMissing));  // no third side
  EXPECT_EQ(duplex.ComputeCounter(TRUE, 99990, 5, 3, 0, &v), static_cast<DWORD>(kScnCounterRange));
  // Start and step beyond the limits are brought to them first.
  EXPECT_EQ(duplex.ComputeCounter(TRUE, 500000, -7, 1, 0, &v), 0u);
  EXPECT_EQ(v, 99999);
  // No overflow on a long job: the product is taken in 64 bits.
  EXPECT_EQ(duplex.ComputeCounter(TRUE, 0, 99999, 40000, 0, &v), static_cast<DWORD>(kScnCounterRange));
  EXPECT_EQ(ScnFeederJob::CounterValue(FALSE, 10, 3, 4), -2);
  EXPECT_EQ(ScnFeederJob::CounterValue(TRUE, 1, 99999, 30000), 0x7FFFFFFF);  // beyond 32 bits: the end

  // The counter check before a sheet: feeder jobs refuse the sheet whose value
  // would leave the range, flatbed jobs check start and step only.
  JobProbe<ScnFeederJob> feeder;
  feeder.Attach(&device_, 2, 100, 10);
  feeder.side_copy_[scnside::kImprintOn] = 1;
  BYTE* area = ScnImprintArea(feeder.side_copy_, 2);
  ScnPutWord(area, scnarea::kEnabled, 1);
  ScnPutWord(area, scnarea::kKind, 2);
  ScnPutWord(area, scnarea::kStart, 99990);
  ScnPutWord(area, scnarea::kStep, 5);
  EXPECT_EQ(feeder.CheckCounters(2, 0), 0u);  // 99995
  EXPECT_TRUE(feeder.CountersInUse());
  EXPECT_EQ(feeder.CheckCounters(3, 0), static_cast<DWORD>(kScnCounterRange));
  char text[300];
  EXPECT_EQ(feeder.CounterText(TRUE, 99990, 5, 2, 0, text), 0u);
  EXPECT_STREQ(text, "99995");
  ScnPutWord(area, scnarea::kKind, 1);  // no counter: the flag goes
  EXPECT_EQ(feeder.CheckCounters(3, 0), 0u);
  EXPECT_FALSE(feeder.CountersInUse());

  JobProbe<ScnFlatbedJob> flatbed;
  flatbed.Attach(&device_, 2, 100, 10);
  flatbed.side_copy_[scnside::kImprintOn] = 1;
  area = ScnImprintArea(flatbed.side_copy_, 0);
  ScnPutWord(area, scnarea::kEnabled, 1);
  ScnPutWord(area, scnarea::kKind, 3);
  ScnPutWord(area, scnarea::kStart, 100000);
  EXPECT_EQ(flatbed.CheckCounters(1, 0), static_cast<DWORD>(kScnCounterRange));
  flatbed.side_copy_[scnside::kImprintOn] = 0;
  EXPECT_EQ(flatbed.CheckCounters(1, 0), 0u);
}

TEST_F(ImprintTest, TextsOfAnAreaStayWithinTheirFields) {
  JobProbe<ScnDuplexJob> job;
  job.Attach(&device_, 2, 100, 10);
  job.sheet_ = 2;
  job.side_ = 1;
  BYTE area[scnside::kAreaBytes] = {};
  ScnPutWord(area, scnarea::kEnabled, 1);
  ScnPutWord(area, scnarea::kKind, 3);
  ScnPutWord(area, scnarea::kStart, 10);
  ScnPutWord(area, scnarea::kStep, 3);
  ASSERT_EQ(job.BuildImprintText(area), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(area + scnarea::kResult), "1");
  // A fixed text and a template that the profile left without an end: the
  // result keeps 263 characters and its zero, and nothing beyond is touched.
  std::memset(area + scnarea::kTemplate, 'y', 2 * scnarea::kTextBytes);
  std::memset(area + scnarea::kResult, 'x', scnarea::kTextBytes);
  area[scnarea::kResult + scnarea::kTextBytes] = 0x5A;
  ScnPutWord(area, scnarea::kKind, 1);
  ASSERT_EQ(job.BuildImprintText(area), 0u);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(area + scnarea::kResult)), 263u);
  EXPECT_EQ(area[scnarea::kResult + scnarea::kTextBytes], 0x5A);
  ScnPutWord(area, scnarea::kKind, 0);
  std::memset(area + scnarea::kTemplate, 'h', scnarea::kTextBytes);
  ASSERT_EQ(job.BuildImprintText(area), 0u);
  const std::string hours(reinterpret_cast<char*>(area + scnarea::kResult));
  EXPECT_EQ(hours.size(), 263u);
  EXPECT_EQ(hours.substr(261), "09");
  // A failing text keeps the area's last result; a disabled area is left alone.
  std::memcpy(area + scnarea::kTemplate, "y-m-y", 6);
  EXPECT_EQ(job.BuildImprintText(area), static_cast<DWORD>(kScnBadTemplate));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(area + scnarea::kResult)), hours);
  ScnPutWord(area, scnarea::kEnabled, 0);
  EXPECT_EQ(job.BuildImprintText(area), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(area + scnarea::kResult)), hours);
}

}  // namespace
