// Command text when memory runs out: the walks that write lines report that
// their output lacks lines instead of handing on a shortened list as whole.
#include <gtest/gtest.h>

#include <string>

#include "exclude/pjl/command_text.h"
#include "platform/sandbox.h"

namespace {

std::string Line(const std::string& name, const std::string& value) {
  return "@PJL SET " + name + " = " + value + " \r\n";
}

TEST(PjlCommandMemory, WalksReportLinesTheyCouldNotWrite) {
  std::string base, changed;
  for (int i = 0; i < 300; ++i) {
    base += Line("V" + std::to_string(i), "OLD" + std::string(40, 'x'));
    changed += Line("V" + std::to_string(i), "NEW" + std::string(40, 'x'));
  }
  for (int pass = 0; pass < 2; ++pass) {
    ExcText text{};
    ASSERT_EQ(ExcTextInit(&text), 0);
    // The text grows in steps of 4 KB: the third step fails.
    kelp::sandbox::FailAllocations(2, -1);
    const int result = pass == 0 ? ExcDiffLines(&text, base.c_str(), changed.c_str(), nullptr)
                                 : ExcMergeCommandBase(&text, base.c_str(), changed.c_str(), nullptr);
    kelp::sandbox::StopFailingAllocations();
    EXPECT_EQ(result, -1) << pass;
    EXPECT_LT(text.length, static_cast<INT32>(changed.size())) << "the output lacks lines";
    const std::string out(text.bytes, static_cast<size_t>(text.length));
    EXPECT_EQ(changed.compare(0, out.size(), out), 0) << "what was written are whole lines of the list";
    EXPECT_TRUE(out.empty() || out.back() == '\n');
    ExcTextFree(&text);
  }
}

}  // namespace
