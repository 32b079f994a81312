// Two outside programs with constraint sessions on one printer at the same
// time: two host processes, each applying its own PJL lines, each getting
// its own answers (the compiled description and the stored settings are
// shared through the machine, under the machine-wide mutex).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace {

std::string ReadAll(FILE* out) {
  std::string text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  return text;
}

TEST(ExclusiveProcesses, TwoProcessesOnOnePrinter) {
  const std::string root = kelptest::MakeTempDir("kelp-exclusive-road");
  ASSERT_FALSE(root.empty());
  const std::string host =
      kelptest::BinaryDir() + "/bin/kelphost --sandbox " + root + " --locale " + kelptest::kSandboxLocaleName;
  FILE* install = popen((host + " install Office 2>&1").c_str(), "r");
  ASSERT_NE(install, nullptr);
  const std::string installed = ReadAll(install);
  ASSERT_EQ(pclose(install), 0) << installed;

  const std::string base = root + "/base.pjl";
  std::ofstream(base, std::ios::binary)
      << "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = A4 \r\n"
         "@PJL SET TRAY = ALL \r\n@PJL SET NUP = OFF \r\n@PJL SET STAPLE = OFF \r\n";
  FILE* a =
      popen((host + " exclusive Office --base " + base + " NUP=2IN1P1 STAPLE=LEFTTOP 2>&1").c_str(), "r");
  FILE* b = popen((host + " exclusive Office --base " + base + " NUP=16IN1P4 2>&1").c_str(), "r");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::string ta = ReadAll(a), tb = ReadAll(b);
  // The staple line is refused, which a's exit code says.
  EXPECT_EQ(WEXITSTATUS(pclose(a)), 1) << ta;
  EXPECT_EQ(pclose(b), 0) << tb;
  // Each process's base ends with its own values; the refused staple comes back as OFF.
  const std::string tailA = ta.substr(ta.rfind("command base now:"));
  const std::string tailB = tb.substr(tb.rfind("command base now:"));
  EXPECT_NE(tailA.find("@PJL SET NUP = 2IN1P1"), std::string::npos) << ta;
  EXPECT_NE(tailA.find("@PJL SET STAPLE = OFF"), std::string::npos) << ta;
  EXPECT_NE(ta.find("update: @PJL SET STAPLE = LEFTTOP \n  result 1: refused: the printer's settings set "
                    "STAPLE back to "
                    "OFF\n  change list:\n    @PJL SET STAPLE = OFF"),
            std::string::npos)
      << ta;
  EXPECT_NE(tailB.find("@PJL SET NUP = 16IN1P4"), std::string::npos) << tb;
  EXPECT_EQ(tailB.find("2IN1P1"), std::string::npos) << tb;
}

}  // namespace
