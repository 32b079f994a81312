// The page preview on the road: the sample printer's document sheet run by
// the host tool, the basic page drawn as it shows while the stamp of the
// layout page is switched on, chosen, switched off, and while the copy guard
// is on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace {

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PagePreviewRoad, TheStampChosenOnTheLayoutPageShowsInThePreview) {
  const std::string root = kelptest::MakeTempDir("kelp-preview-road");
  ASSERT_FALSE(root.empty());
  int status = -1;
  std::string text = kelptest::RunHost(root, "main", &status);
  ASSERT_EQ(status, 0) << text;
  const std::string dir = root + "/pictures", script = root + "/script.txt";
  // (The stamp switched on and off first: any change leaves the preset the
  // sample puts in force, so that every picture shows the same preset name.)
  std::ofstream(script) << "page 2\nclick 2088\nclick 2088\npage 1\ndraw plain\n"
                           "# the stamp in force (the first, CONFIDENTIAL) switched on\n"
                           "page 2\nclick 2088\npage 1\ndraw first-stamp\n"
                           "# the third stamp (COPY) chosen from the list\n"
                           "page 2\npick 2089 2\npage 1\ndraw third-stamp\n"
                           "# the stamp off, the copy guard on\n"
                           "page 2\nclick 2088\nclick 2928\npage 1\ndraw copy-guard\n"
                           "ok\n";
  text = kelptest::RunHost(root, "sheet \"KELP Sample\" --script " + script + " --png " + dir, &status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("(IDOK)"), std::string::npos) << text;
  for (const char* name : {"plain", "first-stamp", "third-stamp", "copy-guard"})
    EXPECT_NE(text.find("drew " + dir + "/" + name + ".png"), std::string::npos) << name << "\n" << text;
  EXPECT_NE(text.find("changed: KPD_kdmWmID 0 -> 2"), std::string::npos) << text;
  const std::string plain = Bytes(dir + "/plain.png"), first = Bytes(dir + "/first-stamp.png"),
                    third = Bytes(dir + "/third-stamp.png"), guard = Bytes(dir + "/copy-guard.png");
  ASSERT_FALSE(plain.empty());
  EXPECT_NE(first, plain) << "the stamp shows on the page";
  EXPECT_NE(third, first) << "the chosen stamp shows, not the first";
  // The copy guard shows on its own dialog's previews, not on the basic page.
  EXPECT_EQ(guard, plain);

  // A draw line without --png, or with a name that is no file name, is refused.
  std::ofstream(script) << "draw ../outside\nok\n";
  text = kelptest::RunHost(root, "sheet \"KELP Sample\" --script " + script + " --png " + dir + " 2>&1",
                           &status);
  EXPECT_NE(status, 0) << text;
  EXPECT_NE(text.find("draw takes one picture name"), std::string::npos) << text;
  kelptest::RemoveTree(root);
}

}  // namespace
