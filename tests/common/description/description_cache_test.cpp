// The compiled-description cache: the cache file beside the data file, when it
// is used, written, deleted or ignored, and the process-wide list.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "common/description/description_cache.h"
#include "tests/support/desc_image_dump.h"
#include "tests/support/desc_test_files.h"
#include "tests/support/sandbox_test.h"

namespace {

const WCHAR kDriverVersion[] = TEXT("1.00");

class DescriptionCacheTest : public kelptest::SandboxTest {
 protected:
  void TearDown() override {
    DescCacheFreeAll();
    SandboxTest::TearDown();
  }

  // Sets a file's last-write time (seconds on a fixed day).
  void SetWriteTime(const std::u16string& path, int seconds) {
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ULONGLONG t = 133000000000000000ull + static_cast<ULONGLONG>(seconds) * 10000000ull;
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
  }

  // Loads as a new process would: the process-wide list starts empty.
  std::string LoadFresh(const std::u16string& dataFile, const WCHAR* version = kDriverVersion) {
    DescCacheFreeAll();
    return DescDumpImage(DescLoadFile(W(dataFile), version));
  }

  static LPCWSTR W(const std::u16string& s) { return reinterpret_cast<LPCWSTR>(s.c_str()); }

  static std::string WithVersion(const char* version, const std::string& body = kDescFixture) {
    std::string text = body;
    size_t at = text.find("*FileVersion: 1.00\n");
    text.replace(at, 19, version ? std::string("*FileVersion: ") + version + "\n" : std::string());
    return text;
  }

  const std::u16string data_ = u"C:\\Drivers\\KELPM1.KDF";
  const std::u16string cache_ = u"C:\\Drivers\\KELPM1.BCS";
};

// A second description that differs from the fixture in one option.
std::string Changed() {
  std::string text = kDescFixture;
  text.replace(text.find("@PJL SET QTY=ON"), 15, "@PJL SET QTY=NEW");
  return text;
}

TEST_F(DescriptionCacheTest, WrittenReadBackAndRelocatedToTheSameContent) {
  PutFile(data_, kDescFixture);
  const CompiledDescription* compiled = DescLoadFile(W(data_), kDriverVersion);
  ASSERT_NE(compiled, nullptr);
  const std::string expected = DescDumpImage(compiled);
  // The file holds the block as it was before relocation, and only that.
  ASSERT_TRUE(Exists(cache_));
  EXPECT_EQ(FileText(cache_).size(), compiled->header.size);
  EXPECT_EQ(DescCacheFind(W(data_)), compiled);
  EXPECT_EQ(DescLoadFile(W(data_), kDriverVersion), compiled);  // once per process

  CompiledDescription* copy = DescReadCacheFile(W(data_));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(DescRelocate(copy, copy->header.size));
  EXPECT_EQ(DescDumpImage(copy), expected);
  DescFreeBlock(copy);

  // Another process takes the block from the file, not from the text.
  PutFile(data_, Changed());
  SetWriteTime(data_, 0);
  SetWriteTime(cache_, 10);
  EXPECT_EQ(LoadFresh(data_), expected);
}

TEST_F(DescriptionCacheTest, SampleModelThroughItsCacheFile) {
  std::ifstream in(std::string(KELP_SOURCE_DIR) + "/models/KC52M311.KDS", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  const std::u16string data = u"C:\\Drivers\\KC52M311.KDS", cache = u"C:\\Drivers\\KC52M311.BCS";
  PutFile(data, text);
  const WCHAR sampleVersion[] = TEXT("7.62");
  const std::string compiled = LoadFresh(data, sampleVersion);
  for (const char* part : {"version 7.62 ", "ruleset ", "item ", "alert ", "transact1 <", "JobStart {if "})
    EXPECT_NE(compiled.find(part), std::string::npos) << part;
  ASSERT_TRUE(Exists(cache));
  SetWriteTime(data, 0);
  SetWriteTime(cache, 10);
  // The text is gone: only the cache file can give the description now.
  PutFile(data, "*FileVersion: 7.62\n");
  SetWriteTime(data, 0);
  EXPECT_EQ(LoadFresh(data, sampleVersion), compiled);
}

TEST_F(DescriptionCacheTest, StaleByFileTime) {
  struct Case {
    int cacheSeconds;  // the data file was written at 100
    bool used;
  } cases[] = {{99, false}, {100, true}, {101, true}};
  for (const Case& c : cases) {
    PutFile(data_, kDescFixture);
    const std::string original = LoadFresh(data_);
    PutFile(data_, Changed());
    SetWriteTime(data_, 100);
    SetWriteTime(cache_, c.cacheSeconds);
    const std::string loaded = LoadFresh(data_);
    EXPECT_EQ(loaded.find("QTY=NEW") == std::string::npos, c.used) << c.cacheSeconds;
    // A stale file is written anew from the fresh compile.
    if (!c.used) EXPECT_NE(FileText(cache_).find("QTY=NEW"), std::string::npos);
    DeleteFileW(W(cache_));
  }
}

// A data file replaced while the process runs (a driver update) is noticed
// by its time and size: the next load compiles it again, and the block made
// before stays whole for the contexts that still use it.
TEST_F(DescriptionCacheTest, ADataFileReplacedWhileTheProcessRunsIsLoadedAgain) {
  PutFile(data_, kDescFixture);
  SetWriteTime(data_, 100);
  const CompiledDescription* first = DescLoadFile(W(data_), kDriverVersion);
  ASSERT_NE(first, nullptr);
  const std::string before = DescDumpImage(first);
  EXPECT_EQ(DescLoadFile(W(data_), kDriverVersion), first) << "an unchanged file keeps its block";
  struct Case {
    const char* what;
    std::string text;
    int seconds;
  } const cases[] = {
      {"another size", Changed(), 100},
      {"the same size at another time", kDescFixture, 100 + 86400},
  };
  const CompiledDescription* previous = first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutFile(data_, c.text);
    SetWriteTime(data_, c.seconds);
    SetWriteTime(cache_, 0);  // the cache file is older than the new data file
    const CompiledDescription* now = DescLoadFile(W(data_), kDriverVersion);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, previous);
    EXPECT_EQ(DescCacheFind(W(data_)), now);
    EXPECT_EQ(DescDumpImage(now).find("QTY=NEW") != std::string::npos, c.text != kDescFixture);
    EXPECT_EQ(DescLoadFile(W(data_), kDriverVersion), now);
    previous = now;
  }
  EXPECT_EQ(DescDumpImage(first), before) << "the first block is still whole";
}

TEST_F(DescriptionCacheTest, VersionsDecideWhetherTheFileIsKept) {
  struct Case {
    const char* fileVersion;  // null: no FileVersion statement
    const WCHAR* driverVersion;
    bool kept;
  } cases[] = {
      {"1.00", TEXT("1.00"), true},
      {"v1.0a", TEXT("V1.0A"), true},  // letter case does not count
      {"2.00", TEXT("1.00"), false},
      {nullptr, TEXT("1.00"), false},
  };
  for (const Case& c : cases) {
    PutFile(data_, WithVersion(c.fileVersion));
    std::string dump = LoadFresh(data_, c.driverVersion);
    EXPECT_NE(dump.find("QTY=ON"), std::string::npos) << "compiled and used in any case";
    EXPECT_EQ(Exists(cache_), c.kept) << (c.fileVersion ? c.fileVersion : "none");
    DeleteFileW(W(cache_));
  }
  // A valid file of another version is deleted when it is found.
  PutFile(data_, kDescFixture);
  LoadFresh(data_);
  ASSERT_TRUE(Exists(cache_));
  PutFile(data_, WithVersion("2.00"));
  SetWriteTime(data_, 0);
  SetWriteTime(cache_, 10);
  LoadFresh(data_);
  EXPECT_FALSE(Exists(cache_));
}

TEST_F(DescriptionCacheTest, BadCacheFilesAreCompiledAgainAndReplaced) {
  PutFile(data_, kDescFixture);
  const std::string expected = LoadFresh(data_);
  const std::string good = FileText(cache_);
  ASSERT_GT(good.size(), kDescHeaderSize);
  auto sizeField = [](std::string bytes, uint32_t size) {
    std::memcpy(&bytes[32], &size, 4);
    return bytes;
  };
  std::string looped = good;
  uint64_t firstNode = DescField<uint64_t>(looped.data(), 40);
  DescSetField<uint64_t>(&looped[firstNode], 0, firstNode);
  // A tagged reference to position 0 (the value 1), which relocation would
  // make the block's own start: readers would take the header for a rule.
  std::string atZero = good;
  DescSetField<uint64_t>(&atZero[DescField<uint64_t>(atZero.data(), 15936)], 24, 1);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header only", sizeField(good.substr(0, kDescHeaderSize), kDescHeaderSize)},
      {"size field one more", sizeField(good, static_cast<uint32_t>(good.size() + 1))},
      {"size field one less", sizeField(good, static_cast<uint32_t>(good.size() - 1))},
      {"cut short", good.substr(0, good.size() - 100)},
      {"node list runs in a loop", looped},
      {"rule reference at position 0", atZero},
  };
  for (const Case& c : cases) {
    PutFile(cache_, c.bytes);
    SetWriteTime(data_, 0);
    SetWriteTime(cache_, 10);
    EXPECT_EQ(LoadFresh(data_), expected) << c.what;
    EXPECT_EQ(FileText(cache_), good) << c.what;
  }
}

TEST_F(DescriptionCacheTest, SameShortNameInTwoFoldersGivesTwoDescriptions) {
  const std::u16string a = u"C:\\ModelA\\KELPM1.KDF", b = u"C:\\ModelB\\KELPM1.KDF";
  PutFile(a, kDescFixture);
  PutFile(b, Changed());
  const CompiledDescription* da = DescLoadFile(W(a), kDriverVersion);
  const CompiledDescription* db = DescLoadFile(W(b), kDriverVersion);
  ASSERT_NE(da, nullptr);
  ASSERT_NE(db, nullptr);
  EXPECT_NE(da, db);
  EXPECT_EQ(DescDumpImage(da).find("QTY=NEW"), std::string::npos);
  EXPECT_NE(DescDumpImage(db).find("QTY=NEW"), std::string::npos);
  EXPECT_EQ(DescCacheFind(W(a)), da);
  EXPECT_EQ(DescCacheFind(W(b)), db);
}

TEST(DescriptionCachePath, ExtensionOfTheFileNameBecomesBCS) {
  struct Case {
    const char16_t* data;
    const char16_t* cache;  // empty: does not fit
  } cases[] = {
      {u"C:\\Drivers\\KELPM1.KDF", u"C:\\Drivers\\KELPM1.BCS"},
      {u"C:\\Drivers\\KELPM1", u"C:\\Drivers\\KELPM1.BCS"},
      {u"C:\\Drivers\\KELPM1.old.kdf", u"C:\\Drivers\\KELPM1.old.BCS"},
      {u"C:\\Drivers.v2\\KELPM1", u"C:\\Drivers.v2\\KELPM1.BCS"},
      {u"C:\\Drivers\\KELPM1.", u"C:\\Drivers\\KELPM1.BCS"},
  };
  for (const Case& c : cases) {
    WCHAR out[kDescCachePathChars];
    EXPECT_TRUE(DescCachePath(reinterpret_cast<LPCWSTR>(c.data), out));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.cache);
  }
  // The longest data-file path (259 characters) fits with its new extension;
  // a longer one gives an empty path rather than a cut one.
  for (size_t length : {259u, 260u}) {
    std::u16string path = u"C:\\" + std::u16string(length - 3, u'x');
    WCHAR out[kDescCachePathChars];
    EXPECT_EQ(DescCachePath(reinterpret_cast<LPCWSTR>(path.c_str()), out), length == 259) << length;
  }
}

}  // namespace
