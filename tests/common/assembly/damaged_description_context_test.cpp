// Contexts of printers whose model description or cache file is damaged or
// crafted: the context is built from what can be trusted, or not at all, and
// never crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/description/description_cache.h"
#include "common/tables/option_ids.h"
#include "tests/support/build_paths.h"
#include "tests/support/sample_printers.h"

namespace {

class DamagedDescriptionTest : public kelptest::SamplePrintersTest {
 protected:
  static std::string SampleText() {
    std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::u16string DataFile() const { return kelp::sandbox::DriverDirectory() + u"\\KC52M311.KDS"; }
  std::u16string CacheFile() const { return kelp::sandbox::DriverDirectory() + u"\\KC52M311.BCS"; }
  static LPCWSTR W(const std::u16string& s) { return reinterpret_cast<LPCWSTR>(s.c_str()); }

  // A context as a new process builds it: no compiled description in memory.
  DriverContext* Build() {
    if (!printer_) printer_ = Install(u"Office");
    CtxCacheExpire(TRUE);
    DescCacheFreeAll();
    return CtxBuild(printer_, printer_, 0, kCtxKindUi, 0, nullptr);
  }
  static void Destroy(DriverContext* ctx) { CtxReleaseAs(ctx, kCtxReleaseDestroy); }

  HANDLE printer_ = nullptr;  // closed by the fixture
};

// A choice over a text key compiled, and then every context build validated
// the default settings into that text field and crashed. The option is left
// out; the printer keeps its other options.
TEST_F(DamagedDescriptionTest, ChoiceOverATextKeyIsLeftOut) {
  PutFile(DataFile(), SampleText() +
                          "*OpenUI *KPD_kdmHFString: PickOne\n"
                          "*DefaultKPD_kdmHFString: KDMWMKIND_TEXT\n"
                          "*KPD_kdmHFString KDMWMKIND_TEXT: \"x\"\n"
                          "*CloseUI: *KPD_kdmHFString\n");
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(DescFindOptionNode(opt::kdmHFString, ctx), nullptr);
  EXPECT_NE(DescFindOptionNode(opt::dmPaperSize, ctx), nullptr);
  Destroy(ctx);
}

// A data file with no usable statement is no description: no context, as
// for an empty data file.
TEST_F(DamagedDescriptionTest, DataFileThatDescribesNothingGivesNoContext) {
  for (const std::string& text : {std::string("*% comments only\n"), std::string()}) {
    PutFile(DataFile(), text);
    DriverContext* ctx = Build();
    EXPECT_EQ(ctx, nullptr) << text;
    if (ctx) Destroy(ctx);
  }
}

// A crafted cache file that carries the right fingerprint and a rule
// reference to position 0 (which relocation would make the block's own start,
// and readers take the header for a rule list): refused, compiled again, and
// the context built from the data file.
TEST_F(DamagedDescriptionTest, CraftedCacheFileIsCompiledAgain) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  Destroy(ctx);
  std::string cache = FileText(CacheFile());
  ASSERT_GT(cache.size(), 15952u);
  const uint64_t ruleSet = DescField<uint64_t>(cache.data(), 15936);
  ASSERT_NE(ruleSet, 0u);
  DescSetField<uint64_t>(&cache[ruleSet], 24, 1);
  // The fingerprint of the data file, the tables and the crafted bytes.
  const std::string data = FileText(DataFile());
  HANDLE h = CreateFileW(W(DataFile()), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  FILETIME time{};
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &time));
  CloseHandle(h);
  DescSetField<uint32_t>(&cache[0], 36,
                         DescFingerprint(reinterpret_cast<const CompiledDescription*>(cache.data()),
                                         data.data(), static_cast<uint32_t>(data.size()), time));
  PutFile(CacheFile(), cache);

  ctx = Build();
  ASSERT_NE(ctx, nullptr);
  EXPECT_NE(DescFindOptionNode(opt::dmPaperSize, ctx), nullptr);
  Destroy(ctx);
  EXPECT_NE(FileText(CacheFile()), cache) << "the crafted file is replaced";
}

}  // namespace
