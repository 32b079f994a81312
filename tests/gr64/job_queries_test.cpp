// The rendering library's check of the credentials the job-control library
// returns.
#include <gtest/gtest.h>

#include "gr64/jobctl/job_queries.h"

namespace kelptest {
namespace {

TEST(JobCtlTextTest, CredentialsPassOnlyWithPrintableCharacters) {
  struct Case {
    const char* text;
    DWORD item;
    int valid;
  } cases[] = {
      {"alice", 9, 1},     {"", 9, 1},          {"al\"ice", 9, 0},   {"pa\"ss:word", 10, 1},
      {"line\r\n", 10, 0}, {"tab\there", 9, 0}, {"bell\x07", 10, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(JobCtlTextIsValid(c.text, c.item), c.valid) << c.text;
  EXPECT_EQ(JobCtlTextIsValid(nullptr, 9), 0);
}

}  // namespace
}  // namespace kelptest
