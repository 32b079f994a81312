// The host tool's printers as a user meets them: a name beyond ASCII, typed
// in UTF-8, reaches its printer on every command; prints of several
// processes at once on one machine each leave their own job in their own
// output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tools/stream/stream_decoder.h"

namespace {

namespace fs = std::filesystem;

struct HostRun {
  int code;         // the exit code; -1 when the tool was ended by a signal
  std::string out;  // standard output
  std::string err;  // error stream
};

std::string Tool(const std::string& root) {
  return kelptest::BinaryDir() + "/bin/kelphost --sandbox " + root + "/machine --locale " +
         kelptest::kSandboxLocaleName;
}

HostRun Host(const std::string& root, const std::string& args) {
  const std::string errFile = root + "/stderr.txt";
  HostRun r{-1, {}, {}};
  FILE* p = popen((Tool(root) + " " + args + " 2>" + errFile).c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) && WEXITSTATUS(status) < 128 ? WEXITSTATUS(status) : -1;
  r.err = kelptest::FileBytes(errFile);
  return r;
}

// The job texts of a print stream, one string.
std::string JobTexts(const std::string& file) {
  std::vector<uint8_t> bytes;
  if (!kelpstream::ReadFile(file, bytes)) return "(no stream in " + file + ")";
  std::string texts;
  for (const std::string& t : kelpstream::DecodeStream(bytes).jobTexts) texts += t;
  return texts;
}

class HostNames : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kelptest::MakeTempDir("kelp-host-names");
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ + "/machine");
  }
  void TearDown() override { kelptest::RemoveTree(root_); }
  // A printer installed on the test's machine (the first from the kept
  // machine of that install).
  void Install(const std::string& name) {
    int status = -1;
    const std::string out = kelptest::RunHost(root_ + "/machine", "install '" + name + "'", &status);
    ASSERT_EQ(status, 0) << out;
  }
  std::string root_;
};

// Each command takes the printer's name as it was typed, in UTF-8: a name of
// the machine's code page and a Japanese one, up to the query library, whose
// 8-bit interfaces take names in the machine's code page only and say so.
TEST_F(HostNames, EveryCommandTakesTheNameAsTyped) {
  const std::string cafe = "Caf\xC3\xA9 Drucker";  // Café Drucker
  const std::string japanese =
      "\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7 \xE3\x83\x97\xE3\x83\xAA";  // カフェ プリ
  ASSERT_NO_FATAL_FAILURE(Install(cafe));
  const std::string doc = kelptest::SourceDir() + "/models/SampleDocument.kps";
  const std::string base = kelptest::SourceDir() + "/docs/examples/base.pjl";
  const std::string stream = root_ + "/out.stream";
  const struct {
    std::string args;
    int code;
    std::string shows;  // on the output (or, for a failure, the error stream)
  } steps[] = {
      {"show '" + cafe + "'", 0, "printer " + cafe + "\n"},
      {"set-data '" + cafe +
           "' Note sz 'Gr\xC3\xBC\xC3\x9F"
           "e'",
       0, ""},
      {"get-data '" + cafe + "' Note", 0,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"settings '" + cafe + "'", 0, "context for \"" + cafe + "\""},
      {"caps '" + cafe + "' DC_PAPERNAMES", 0, "\"Letter\""},
      {"devmode '" + cafe + "'", 0, "device mode of " + cafe},
      {"exclusive '" + cafe + "' --base " + base + " NUP=2IN1P1", 0, "accepted"},
      {"query '" + cafe + "' caps", 0, "session on " + cafe},
      {"print '" + cafe + "' " + doc + " --out " + stream, 0, "on " + cafe + ":"},
      {"sheet '" + cafe + "'", 0, "sheet \"" + cafe + " Properties\""},
      {"rename '" + cafe + "' '" + japanese + "'", 0, "to \"" + japanese + "\""},
      {"show '" + japanese + "'", 0, "printer " + japanese + "\n"},
      {"get-data '" + japanese + "' Note", 0,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"settings '" + japanese + "'", 0, "context for \"" + japanese + "\""},
      {"caps '" + japanese + "' DC_PAPERNAMES", 0, "\"Letter\""},
      {"devmode '" + japanese + "'", 0, "device mode of " + japanese},
      {"print '" + japanese + "' " + doc + " --out " + stream, 0, "on " + japanese + ":"},
      {"query '" + japanese + "' caps", 1, "code page 1252 lacks"},
      {"exclusive '" + japanese + "' NUP=2IN1P1", 1, "code page 1252 lacks"},
      {"install 'P\xFF'", 2, "is not UTF-8 text"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.args);
    const HostRun r = Host(root_, s.args);
    EXPECT_EQ(r.code, s.code) << r.err;
    EXPECT_NE((s.code ? r.err : r.out).find(s.shows), std::string::npos) << r.out << r.err;
    if (s.args.rfind("print '" + cafe, 0) == 0) {
      // The printer's name reaches the job in the machine's code page.
      EXPECT_NE(JobTexts(stream).find("KELPPRINTERNAME = \"Caf\xE9 Drucker\""), std::string::npos);
    }
  }
}

// Prints of several processes at once on one machine, on two printers: each
// succeeds, each output holds its own job on its own printer, and no job's
// stream stays in the machine.
TEST_F(HostNames, PrintsAtOnceEachLeaveTheirOwnJob) {
  ASSERT_NO_FATAL_FAILURE(Install("Eins"));
  ASSERT_EQ(Host(root_, "install Zwei").code, 0);
  // Started a little apart, so that some start while others end: the
  // moment a stream file shared by all would be taken by the wrong print.
  constexpr int kPrints = 12;
  std::string all;
  for (int k = 0; k < kPrints; ++k) {
    const std::string n = std::to_string(k), printer = k % 2 ? "Zwei" : "Eins";
    std::ofstream(root_ + "/job" + n + ".kps") << "document \"Job " << n << "\"\npage\nrect 36 36 " << 100 + k
                                               << " 100\ntext 36 200 Sans 12 \"Job " << n << "\"\n";
    all += "(" + Tool(root_) + " print " + printer + " " + root_ + "/job" + n + ".kps --out " + root_ +
           "/out" + n + ".stream >" + root_ + "/log" + n + " 2>&1; echo $? >" + root_ + "/rc" + n +
           ") & sleep 0.25; ";
  }
  ASSERT_EQ(std::system(("sh -c '" + all + "wait'").c_str()), 0);
  for (int k = 0; k < kPrints; ++k) {
    const std::string n = std::to_string(k), printer = k % 2 ? "Zwei" : "Eins";
    SCOPED_TRACE("print " + n + " on " + printer);
    EXPECT_EQ(kelptest::FileBytes(root_ + "/rc" + n), "0\n") << kelptest::FileBytes(root_ + "/log" + n);
    const std::string texts = JobTexts(root_ + "/out" + n + ".stream");
    EXPECT_NE(texts.find("KELPPRINTERNAME = \"" + printer + "\""), std::string::npos) << texts;
    EXPECT_NE(texts.find("JOBNAME = \"Job " + n + "\""), std::string::npos) << texts;
  }
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root_ + "/machine/C/Windows/Temp", ec))
    EXPECT_EQ(e.path().filename().string().find("kelphost.stream"), std::string::npos) << e.path();
}

}  // namespace
