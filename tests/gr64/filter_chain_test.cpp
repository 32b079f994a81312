// The chain of render filter files in front of the output library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/plugins/plugin_registry.h"
#include "gr64/output/filter_chain.h"

namespace {

// The casts only satisfy the entry's non-const fields; the strings stay literals, so nothing may
// write through or free them.
PluginEntry Entry(const char* id, const char* path) {
  return PluginEntry{const_cast<char*>(id), nullptr, const_cast<char*>(path), 0, 0};
}

TEST(FilterChainTest, FiltersInListOrderThenTheOutputLibrary) {
  // Paths a and b count as inside the driver directory, b despite its lower case and its
  // subfolder. The path of climb starts with the directory too, but its ".." leads out again, so a
  // plain prefix comparison would wrongly keep it.
  PluginEntry a = Entry("a", "C:\\Drivers\\3\\a.dll"), none = Entry("none", nullptr),
              b = Entry("b", "c:\\drivers\\3\\sub\\b.dll"), away = Entry("away", "C:\\Temp\\x.dll"),
              climb = Entry("climb", "C:\\Drivers\\3\\..\\x.dll");
  PluginEntry* entries[] = {&a, &none, &b, &away, &climb};
  PluginList list{5, entries};
  FilterChain* chain = FilterBuildChain(&list, "C:\\Drivers\\3\\KC52T205.DLL");
  ASSERT_NE(chain, nullptr);
  // Two filters inside the driver directory: count 4, the library last, then null.
  ASSERT_EQ(chain->count, 4u);
  EXPECT_STREQ(chain->paths[0], "C:\\Drivers\\3\\a.dll");
  EXPECT_STREQ(chain->paths[1], "c:\\drivers\\3\\sub\\b.dll");
  EXPECT_STREQ(chain->paths[2], "C:\\Drivers\\3\\KC52T205.DLL");
  EXPECT_EQ(chain->paths[3], nullptr);
  // The chain is freed as an id list, and before the pointer is reused below.
  PlugFreeIdList(reinterpret_cast<PluginIdList*>(chain));

  PluginEntry* pathless[] = {&none};
  PluginList only{1, pathless};
  chain = FilterBuildChain(&only, "C:\\Drivers\\3\\KC52T205.DLL");
  ASSERT_NE(chain, nullptr);
  // No filter is left, so the count is the library plus the closing null.
  EXPECT_EQ(chain->count, 2u);
  EXPECT_STREQ(chain->paths[0], "C:\\Drivers\\3\\KC52T205.DLL");
  PlugFreeIdList(reinterpret_cast<PluginIdList*>(chain));
  // This list still has two usable filters, so the missing library path alone gives null.
  EXPECT_EQ(FilterBuildChain(&list, nullptr), nullptr);
}

TEST(FilterChainTest, TheOperationTableIsReadFromItsPackedLayout) {
  BYTE table[sizeof(FilterOps)] = {};
  FilterWriteFn write = reinterpret_cast<FilterWriteFn>(0x1234);
  // Offset 52 is not a multiple of 8, so the pointer is copied as bytes, not stored through a
  // typed pointer.
  std::memcpy(table + 52, &write, sizeof write);
  FilterCalls calls = FilterReadOps(reinterpret_cast<const FilterOps*>(table));
  EXPECT_EQ(calls.write, write);
  EXPECT_EQ(calls.open, nullptr);
}

}  // namespace
