// The host tool's own input: every bad argument gets one line on the error
// stream and a non-zero exit, and nothing is written on the way; no command
// ends in an abort; values it writes read back as written, a zero-length one
// included.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  return static_cast<bool>(f);
}

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  *text = s.str();
  return static_cast<bool>(f);
}

struct HostRun {
  int code;         // the exit code; -1 when the tool was ended by a signal
  std::string out;  // standard output
  std::string err;  // error stream
};

// The tool ended by itself with a failing exit code (1 or 2), not by an
// abort, a signal or an exception nobody caught.
::testing::AssertionResult EndedWithAFailure(const HostRun& r) {
  if (r.err.find("terminate called") != std::string::npos || r.err.find("Aborted") != std::string::npos)
    return ::testing::AssertionFailure() << "an uncaught exception or an abort: " << r.err;
  if (r.code != 1 && r.code != 2)
    return ::testing::AssertionFailure() << "exit code " << r.code << ": " << r.err;
  return ::testing::AssertionSuccess();
}

// One line on the error stream that begins "kelphost: ".
::testing::AssertionResult OneErrorLine(const HostRun& r) {
  if (r.err.find("kelphost: ") != 0 || r.err.find('\n') != r.err.size() - 1)
    return ::testing::AssertionFailure() << "not one line: " << r.err;
  return ::testing::AssertionSuccess();
}

// Runs the built host tool on a sandbox folder.
HostRun Host(const std::string& root, const std::string& args) {
  const std::string errFile = root + "/stderr.txt";
  const std::string cmd = kelptest::BinaryDir() + "/bin/kelphost --sandbox " + root + "/machine --locale " +
                          kelptest::kSandboxLocaleName + " " + args + " 2>" + errFile;
  HostRun r{-1, {}, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = pclose(p);
  // The shell reports a command a signal ended as 128 and the signal's number.
  r.code = WIFEXITED(status) && WEXITSTATUS(status) < 128 ? WEXITSTATUS(status) : -1;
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
      "rename P",
      "install Q --port",
      "install Q --colour red",
      "install Q --server SERVER",
      "install Q --server '\\\\S' --plain-devmode",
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
      "scan --out x.bmp --png",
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
    EXPECT_TRUE(EndedWithAFailure(r)) << args;
    EXPECT_EQ(r.err.find("kelphost: "), 0u) << args << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": one line, not " << r.err;
  }
  // Nothing was written by the refused commands.
  EXPECT_NE(Host(root_, "get-data P V").code, 0);
  EXPECT_EQ(Host(root_, "printers").out.find("Q "), std::string::npos);
}

// Every command with a bad argument, a file it cannot use, or a request the
// printer or the library refuses: one line on the error stream that names the
// problem, exit code 2 for what the command line got wrong and 1 for a
// failure, and never an abort.
TEST_F(HostArguments, EachProblemIsOneLineThatNamesIt) {
  const std::string empty = root_ + "/empty.bin", folder = root_ + "/folder", script = root_ + "/page.kps";
  ASSERT_TRUE(WriteText(empty, ""));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string sample = kelptest::SourceDir() + "/models/SampleDocument.kps";
  const std::string noFile = root_ + "/no-such-file";
  // The scan's bitmap by other spellings: a link to it (the bitmap not yet
  // written) and a hard link to a file there already.
  const std::string bitmap = root_ + "/page.bmp", link = root_ + "/link.png", made = root_ + "/made.bmp";
  std::filesystem::create_symlink(bitmap, link);
  ASSERT_TRUE(WriteText(made, ""));
  std::filesystem::create_hard_link(made, root_ + "/hard.png");
  struct Case {
    std::string args;
    int code;          // 1 or 2
    const char* says;  // in the error line
  } cases[] = {
      // Files named as input: checked before a byte is read.
      {"decode " + folder, 2, "is a folder"},
      {"decode /dev/zero", 2, "is not a plain file"},
      {"decode " + empty, 1, "is empty"},
      {"decode " + noFile, 2, "does not exist"},
      {"render " + folder + " --png x.png", 2, "is a folder"},
      {"render /dev/zero --png x.png", 2, "is not a plain file"},
      {"render " + empty + " --png x.png", 1, "is empty"},
      {"describe /dev/zero", 2, "is not a plain file"},
      {"devmode P --in " + noFile, 2, "does not exist"},
      {"devmode P --in " + empty, 2, "is not a device mode"},
      {"query P devmode --in " + empty, 2, "is not a device mode"},
      {"query P devmode --in /dev/zero", 2, "is not a plain file"},
      {"exclusive P --base /dev/zero", 2, "is not a plain file"},
      {"print P " + folder, 2, "is a folder"},
      {"print P /dev/zero", 2, "is not a plain file"},
      {"print P " + empty, 2, "no page"},
      {"sheet P --script /dev/zero", 2, "is not a plain file"},
      {"sheet P --png " + empty, 2, "--png takes a folder"},
      {"sheet P --print " + sample + " --stream x.stream", 2, "--print SCRIPT goes with"},
      {"sheet P --printer --print " + sample + " --out x --stream x.stream", 2, "--print SCRIPT goes with"},
      {"sheet P --stream x.stream", 2, "--stream FILE goes with --print"},
      {"sheet P --display-language 99", 2, "--display-language takes a language index"},
      {"sheet P --display-language jp", 2, "--display-language takes a language index"},
      // Values out of range.
      {"render " + empty + " --png x.png --dpi 0", 2, "--dpi takes a resolution"},
      {"render " + empty + " --png x.png --dpi -5", 2, "--dpi takes a resolution"},
      {"render " + empty + " --png x.png --dpi abc", 2, "--dpi takes a resolution"},
      {"render " + empty + " --png x.png --dpi 99999", 2, "--dpi takes a resolution"},
      {"render " + empty + " --png x.png --page 0", 2, "--page takes a page number"},
      {"render " + empty, 2, "--png OUT is missing"},
      {"render " + empty + " --png " + folder, 2, "--png takes a file name"},
      {"query P status abc", 2, "ID takes a status id"},
      {"query P status 3 abc", 2, "VALUE takes a whole number"},
      {"query P status 3 4294967296", 2, "VALUE takes a whole number"},
      {"query P status 3 1 2", 2, "too many arguments"},
      {"query P status 3 --revision 2", 2, "go with a set"},
      {"query P status 3 1 --revision 0", 2, "--revision takes a revision"},
      {"query P status 3 1 --word 8", 2, "--word takes OFFSET=VALUE"},
      {"query P status 3 1 --word 822=1", 2, "--word takes OFFSET=VALUE"},
      {"query P status 3 1 --word 8=x", 2, "--word takes OFFSET=VALUE"},
      {"query P status 3 1 --text 820=ABCD", 2, "--text takes OFFSET=TEXT"},
      {"query P status 3 1 --text 2=A", 2, "--text takes OFFSET=TEXT"},
      {"print P " + sample + " --set NoSuchKey", 2, "--set takes KEY=VALUE"},
      {"scan --out " + folder, 2, "not the folder"},
      {"scan --out x.bmp --png " + folder, 2, "--png takes a file name"},
      {"scan --out x.bmp --png x.bmp", 2, "name the same file"},
      {"scan --out x.bmp --png ./x.bmp", 2, "name the same file"},
      {"scan --out " + bitmap + " --png " + root_ + "/folder/../page.bmp", 2, "name the same file"},
      {"scan --out " + bitmap + " --png " + link, 2, "name the same file"},
      {"scan --out " + made + " --png " + root_ + "/hard.png", 2, "name the same file"},
      // What the printer or the library refuses.
      {"caps \"No Such Printer\"", 1,
       "cannot open printer \"No Such Printer\" (error 1801: The printer name is invalid)"},
      {"devmode \"No Such Printer\"", 1, "cannot open printer"},
      {"install P", 1, "(error 1802: The printer already exists)"},
      {"print P " + sample + " --set NoSuchKey=1", 1, "NoSuchKey"},
      {"print \"No Such Printer\" " + sample, 1, "is not installed"},
      {"exclusive P NOSUCH=1", 1, "refused"},
      {"exclusive \"No Such Printer\" DUPLEX=ON", 1, "no constraint session"},
      {"query \"No Such Printer\" caps", 1, "no driver-query session"},
      {"get-data P NoSuchValue", 1, "(error 2: The system cannot find the file specified)"},
      {"rename \"No Such Printer\" Q", 1, "cannot open printer \"No Such Printer\""},
      {"rename P 'Q, 2'", 1, "cannot rename \"P\" to \"Q, 2\" (error 1801: The printer name is invalid)"},
      // No command at all: the usage on the output, one line on the error stream.
      {"", 2, "no command given"},
  };
  for (const Case& c : cases) {
    const HostRun r = Host(root_, c.args);
    EXPECT_TRUE(EndedWithAFailure(r)) << c.args;
    EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
    EXPECT_TRUE(OneErrorLine(r)) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
  // The refusals say nothing was printed or drawn.
  const HostRun unknownKey =
      Host(root_, "print P " + sample + " --set NoSuchKey=1 --out " + root_ + "/x.stream");
  EXPECT_EQ(unknownKey.out.find("printed"), std::string::npos) << unknownKey.out;
  EXPECT_NE(Host(root_, "").out.find("usage: kelphost"), std::string::npos);
}

// The library's answers in words: "accepted" for a line or a status set it
// takes, "refused: REASON" for one it does not, with a failing exit.
TEST_F(HostArguments, ChangesAreAcceptedOrRefusedInWords) {
  const std::string base = root_ + "/base.pjl";
  ASSERT_TRUE(
      WriteText(base,
                "@PJL SET APLPAGESIZE = A4 \r\n@PJL SET APLPAGELAYOUT = PORTRAIT \r\n@PJL SET PAPER = A4 \r\n"
                "@PJL SET TRAY = ALL \r\n@PJL SET NUP = OFF \r\n@PJL SET STAPLE = OFF \r\n"));
  const HostRun taken = Host(root_, "exclusive P --base " + base + " NUP=2IN1P1");
  EXPECT_EQ(taken.code, 0) << taken.err;
  EXPECT_NE(taken.out.find("update: @PJL SET NUP = 2IN1P1 \n  result 0: accepted"), std::string::npos)
      << taken.out;
  EXPECT_EQ(taken.out.find("refused"), std::string::npos) << taken.out;

  const struct {
    const char* line;
    const char* says;
  } refusals[] = {
      {"NOSUCH=1", "refused: the printer has no variable NOSUCH"},
      {"DUPLEX=ON", "refused: the command base does not set DUPLEX"},
      {"STAPLE=LEFTTOP", "refused: the printer's settings set STAPLE back to OFF"},
  };
  for (const auto& c : refusals) {
    const HostRun r = Host(root_, "exclusive P --base " + base + " " + c.line);
    EXPECT_EQ(r.code, 1) << c.line;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.line << ": " << r.out;
    EXPECT_TRUE(OneErrorLine(r)) << c.line;
  }

  const HostRun badItem = Host(root_, "query P status 1 0x7FFFFFFF");
  EXPECT_EQ(badItem.code, 1) << badItem.out;
  EXPECT_NE(badItem.out.find("refused: "), std::string::npos) << badItem.out;
  EXPECT_TRUE(OneErrorLine(badItem));
}

// A description cut inside a statement, or with a statement the reader cannot
// take, is still described, with the reader's notes on what it left out.
TEST_F(HostArguments, DescribeNamesWhatTheReaderLeftOut) {
  std::string text;
  ASSERT_TRUE(ReadText(kelptest::SourceDir() + "/models/KC52M311.KDS", &text));
  const size_t open = text.find("*OpenUI");
  ASSERT_NE(open, std::string::npos);
  // A malformed statement before the first option, and the file cut inside
  // a quoted value further on.
  std::string damaged = text.substr(0, open) + "*Broken \"no colon\n" + text.substr(open);
  // (A statement's value, not a comment line's text.)
  size_t quote = damaged.find(": \"", damaged.find("*Broken"));
  while (quote != std::string::npos && damaged.compare(damaged.rfind('\n', quote) + 1, 2, "*%") == 0)
    quote = damaged.find(": \"", quote + 1);
  ASSERT_NE(quote, std::string::npos);
  damaged.resize(quote + 4);
  const std::string file = root_ + "/damaged.kds";
  ASSERT_TRUE(WriteText(file, damaged));
  const HostRun r = Host(root_, "describe " + file);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("the reader's notes"), std::string::npos)
      << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  EXPECT_NE(r.out.find("*Broken"), std::string::npos);
  EXPECT_NE(r.out.find("it is malformed"), std::string::npos);
  EXPECT_NE(r.out.find("the file ends inside it"), std::string::npos);
  // The whole sample has nothing to note.
  EXPECT_EQ(Host(root_, "describe").out.find("the reader's notes"), std::string::npos);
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
