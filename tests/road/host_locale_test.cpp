// The sandbox machine's locale is a setting of the host tool (--locale): a
// printer installed under it gets the locale's default paper in every paper
// field of its device mode, and the constraint session's default command base
// names the same paper; also a printer added with a plain device mode, whose
// sheet shows the machine's language.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace {

std::string RunIn(const std::string& root, const std::string& locale, const std::string& args, int* status) {
  const std::string cmd = kelptest::BinaryDir() + "/bin/kelphost --sandbox " + root + " --locale " + locale +
                          " " + args + " 2>&1";
  FILE* out = popen(cmd.c_str(), "r");
  std::string text;
  if (!out) return text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  *status = pclose(out);
  return text;
}

TEST(HostLocale, TheDefaultPaperFollowsTheStatedLocale) {
  const struct {
    const char* locale;
    const char* how;    // how the printer is added
    const char* paper;  // code (width x length)
    const char* form;
    const char* base;
  } cases[] = {
      {"en-US", "", "paper 1 (2159 x 2794)", "form \"Letter\"", "@PJL SET APLPAGESIZE = LETTER"},
      {"en-GB", "", "paper 9 (2100 x 2970)", "form \"A4\"", "@PJL SET APLPAGESIZE = A4"},
      // With a plain device mode of no driver, which the spooler keeps: the
      // driver's own defaults all the same, and its sheet in the machine's
      // language (English).
      {"en-US", " --plain-devmode", "paper 1 (2159 x 2794)", "form \"Letter\"",
       "@PJL SET APLPAGESIZE = LETTER"},
      {"en-GB", " --plain-devmode", "paper 9 (2100 x 2970)", "form \"A4\"", "@PJL SET APLPAGESIZE = A4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + c.how);
    const std::string root = kelptest::MakeTempDir("kelp-host-locale");
    ASSERT_FALSE(root.empty());
    int status = -1;
    std::string out = RunIn(root, c.locale, std::string("install P") + c.how, &status);
    ASSERT_EQ(status, 0) << out;
    out = RunIn(root, c.locale, "devmode P", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(c.paper), std::string::npos) << out;
    EXPECT_NE(out.find(c.form), std::string::npos) << out;
    out = RunIn(root, c.locale, "exclusive P", &status);
    EXPECT_NE(out.find(c.base), std::string::npos) << out;
    if (*c.how) {
      out = RunIn(root, c.locale, "sheet P", &status);
      EXPECT_EQ(status, 0) << out;
      EXPECT_NE(out.find("page 0 \"Presets\""), std::string::npos) << out;
      EXPECT_NE(out.find("Static          2016 \"Paper size:\""), std::string::npos) << out;
    }
    kelptest::RemoveTree(root);
  }
  int status = -1;
  const std::string unknown = RunIn("/nonexistent", "xx-YY", "printers", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(unknown.find("--locale: no locale xx-YY"), std::string::npos) << unknown;
}

}  // namespace
