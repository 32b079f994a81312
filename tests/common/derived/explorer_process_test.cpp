/*
 * Checks that the process counts as the shell only when its image is explorer.exe directly in the
 * Windows folder, ignoring case.
 */
#include "common/derived/explorer_process.h"

#include <gtest/gtest.h>

#include "tests/support/sandbox_test.h"

namespace {

class ExplorerProcess : public kelptest::SandboxTest {};

TEST_F(ExplorerProcess, MatchesTheShellOfTheWindowsFolderOnly) {
  struct Case {
    const char16_t* image;
    bool shell;
  } const cases[] = {
      {u"C:\\Windows\\explorer.exe", true},
      {u"c:\\WINDOWS\\Explorer.EXE", true},
      {u"C:\\Windows\\system32\\explorer.exe", false},
      {u"C:\\Temp\\explorer.exe", false},
      {u"C:\\Windows\\explorer.exe2", false},
      {u"C:\\Program Files\\App\\app.exe", false},
  };
  for (const Case& c : cases) {
    // The path changes within one process, so an answer remembered from an earlier call would
    // fail.
    kelp::sandbox::SetProcessImagePath(c.image);
    EXPECT_EQ(SysIsExplorerProcess() != FALSE, c.shell);
  }
}

}  // namespace
