// What is derived from a compiled description: built once per block whatever
// the context asking, kept until the block is freed, and freed with it.
#include "common/description/desc_derived.h"

#include <gtest/gtest.h>

#include "common/context/driver_context.h"
#include "common/description/compiled_image.h"
#include "tests/support/rule_context.h"

namespace {

int g_builds = 0;
int g_releases = 0;

void* Build(DriverContext* ctx) {
  ++g_builds;
  return new const CompiledDescription*(ctx->description);
}
void Release(void* data) {
  ++g_releases;
  delete static_cast<const CompiledDescription**>(data);
}
void* BuildNothing(DriverContext*) {
  ++g_builds;
  return nullptr;
}

TEST(DescDerived, BuiltOncePerBlockAndFreedWithIt) {
  g_builds = g_releases = 0;
  const DescDerivedOps ops{Build, Release};
  const std::string text = "*OpenUI *KPD_kdmFuncSelectSort: Boolean\n*CloseUI: *KPD_kdmFuncSelectSort\n";
  {
    kelptest::RuleContext one(text);
    ASSERT_NE(one.description(), nullptr);
    const void* first = DescGetDerived(one, DescDerivedKind::kDescribedValues, ops);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*static_cast<const CompiledDescription* const*>(first), one.description());
    // Another context on the same block gets the same data, built once.
    kelptest::RuleContext two(nullptr, const_cast<CompiledDescription*>(one.description()));
    EXPECT_EQ(DescGetDerived(two, DescDerivedKind::kDescribedValues, ops), first);
    EXPECT_EQ(g_builds, 1);
    // Another block gets its own.
    kelptest::RuleContext other(text);
    const void* second = DescGetDerived(other, DescDerivedKind::kDescribedValues, ops);
    EXPECT_NE(second, first);
    EXPECT_EQ(g_builds, 2);
    EXPECT_EQ(g_releases, 0);
  }
  // Both blocks were freed with their contexts, and their data with them.
  EXPECT_EQ(g_releases, 2);

  // A build that gives nothing keeps nothing: the next call builds again.
  kelptest::RuleContext ctx(text);
  g_builds = 0;
  EXPECT_EQ(DescGetDerived(ctx, DescDerivedKind::kDescribedValues, {BuildNothing, Release}), nullptr);
  EXPECT_EQ(DescGetDerived(ctx, DescDerivedKind::kDescribedValues, {BuildNothing, Release}), nullptr);
  EXPECT_EQ(g_builds, 2);
  // No description: nothing is built.
  DriverContext none{};
  EXPECT_EQ(DescGetDerived(&none, DescDerivedKind::kDescribedValues, ops), nullptr);
  EXPECT_EQ(g_builds, 2);
  DescDropDerived(nullptr);
}

}  // namespace
