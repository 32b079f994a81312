// The host tool's own input: every bad argument gets one line on the error
// stream and a non-zero exit, and nothing is written on the way; values it
// writes read back as written, a zero-length one included.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/sandbox_test.h"

namespace {

struct HostRun {
  int code;
  std::string out;  // standard output
  std::string err;  // error stream
};

// Runs the built host tool on a sandbox folder.
HostRun Host(const std::string& root, const std::string& args) {
  const std::string errFile = root + "/stderr.txt";
  const std::string cmd =
      std::string(KELP_BINARY_DIR) + "/bin/kelphost --sandbox " + root + "/machine " + args + " 2>" + errFile;
  HostRun r{-1, {}, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* e = std::fopen(errFile.c_str(), "r")) {
    while (size_t n = fread(buf, 1, sizeof buf, e)) r.err.append(buf, n);
    std::fclose(e);
  }
  return r;
}

class HostArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kelptest::MakeTempDir("kelp-host-arguments");
    ASSERT_FALSE(root_.empty());
    ASSERT_EQ(Host(root_, "install P").code, 0);
  }
  void TearDown() override { kelptest::RemoveTree(root_); }
  std::string root_;
};

TEST_F(HostArguments, BadArgumentsGetOneLineAndAFailingExit) {
  const char* const cases[] = {
      "set-data P V binary zz",         // not hexadecimal
      "set-data P V binary abc",        // an odd count of digits
      "set-data P V dword abc",         // not a number
      "set-data P V dword 4294967296",  // beyond 32 bits
      "set-data P V text x",            // no such type
      "set-data P V sz",                // no data
      "describe /",                     // a folder
      "describe a b",
      "describe /no/such/file",
      "--bogus",
      "bogus",
      "--bin",
      "get-data P",
      "install Q --port",
      "install Q --colour red",
      "install Q --server SERVER",
      "show",
      "printers extra",
      "settings",
      "main extra",
      "scan",
      "scan --out x.bmp --dpi x",
      "scan --out x.bmp --dpi 5000",
      "scan --out x.bmp --mode Sepia",
      "scan --out x.bmp --area A0",
      "scan --out x.bmp --out y.bmp",
      "exclusive",
      "exclusive P --base",
      "exclusive P --base /",
      "exclusive P --base /no/such/file",
      "caps",
      "caps P 1 2",
      "caps P twelve",
      "caps P 0x10000",
      "devmode",
      "devmode P --in",
      "devmode P --in /",
      "devmode P --out /",
      "devmode P Q",
      "query",
      "query P",
      "query P nothing",
      "query P devmode extra",
      "query P devmode --level",
      "query P devmode --level 17",
      "query P devmode --out /",
      "query P devmode --in /no/such/file",
  };
  for (const char* args : cases) {
    const HostRun r = Host(root_, args);
    EXPECT_NE(r.code, 0) << args;
    EXPECT_EQ(r.err.find("kelphost: "), 0u) << args << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": one line, not " << r.err;
  }
  // Nothing was written by the refused commands.
  EXPECT_NE(Host(root_, "get-data P V").code, 0);
  EXPECT_EQ(Host(root_, "printers").out.find("Q "), std::string::npos);
}

// A description that describes nothing is refused with its reason.
TEST_F(HostArguments, DescriptionThatStatesNothingIsRefusedWithItsReason) {
  const std::string file = root_ + "/comments.kds";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs("*% only a comment\n", f);
    std::fclose(f);
  }
  const HostRun r = Host(root_, "describe " + file);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no option and no FileVersion"), std::string::npos) << r.err;
}

TEST_F(HostArguments, ValuesReadBackAsWritten) {
  struct Case {
    const char* set;
    const char* shown;
  } cases[] = {
      {"binary 0aFF", "REG_BINARY 0a ff\n"},    {"binary ''", "REG_BINARY\n"},  // zero length
      {"dword 0x10", "REG_DWORD 16\n"},         {"dword 4294967295", "REG_DWORD 4294967295\n"},
      {"sz 'two words'", "REG_SZ two words\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Host(root_, std::string("set-data P V ") + c.set).code, 0) << c.set;
    const HostRun r = Host(root_, "get-data P V");
    EXPECT_EQ(r.code, 0) << c.set << ": " << r.err;
    EXPECT_EQ(r.out, c.shown) << c.set;
  }
}

}  // namespace
