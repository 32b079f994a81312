// The compiled-description cache: the cache file beside the data file, when it
// is used, written, deleted or ignored, and the process-wide list.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "common/description/description_cache.h"
#include "tests/support/build_paths.h"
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
    ULONGLONG t = kDay + static_cast<ULONGLONG>(seconds) * 10000000ull;
    FILETIME ft{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
  }
  // The seconds SetWriteTime gave a file, or -1 once it has been written since.
  int WriteTime(const std::u16string& path) {
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME ft{};
    const bool read = h != INVALID_HANDLE_VALUE && GetFileTime(h, nullptr, nullptr, &ft);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    const ULONGLONG t = ULONGLONG{ft.dwHighDateTime} << 32 | ft.dwLowDateTime;
    if (!read || t < kDay || t > kDay + 100000 * 10000000ull) return -1;
    return static_cast<int>((t - kDay) / 10000000ull);
  }
  // A data file written at second 100 and its cache file made from it, at 200.
  void Cached(const std::string& text, const WCHAR* version = kDriverVersion) {
    PutFile(data_, text);
    SetWriteTime(data_, 100);
    LoadFresh(data_, version);
    if (Exists(cache_)) SetWriteTime(cache_, 200);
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

  static constexpr ULONGLONG kDay = 133000000000000000ull;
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
  SetWriteTime(data_, 100);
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

  // Another process takes the block from the file: it is not written again.
  SetWriteTime(cache_, 200);
  EXPECT_EQ(LoadFresh(data_), expected);
  EXPECT_EQ(WriteTime(cache_), 200);
}

TEST_F(DescriptionCacheTest, SampleModelThroughItsCacheFile) {
  std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  const std::u16string data = u"C:\\Drivers\\KC52M311.KDS", cache = u"C:\\Drivers\\KC52M311.BCS";
  PutFile(data, text);
  SetWriteTime(data, 100);
  const WCHAR sampleVersion[] = TEXT("7.62");
  const std::string compiled = LoadFresh(data, sampleVersion);
  for (const char* part : {"version 7.62 ", "ruleset ", "item ", "alert ", "transact1 <", "JobStart {if "})
    EXPECT_NE(compiled.find(part), std::string::npos) << part;
  ASSERT_TRUE(Exists(cache));
  SetWriteTime(cache, 200);
  EXPECT_EQ(LoadFresh(data, sampleVersion), compiled);
  EXPECT_EQ(WriteTime(cache), 200) << "read from the cache file, not compiled again";
}

TEST_F(DescriptionCacheTest, StaleByFileTime) {
  struct Case {
    int cacheSeconds;  // the data file was written at 100
    bool used;
  } cases[] = {{99, false}, {100, true}, {101, true}};
  for (const Case& c : cases) {
    Cached(kDescFixture);
    const std::string original = FileText(cache_);
    SetWriteTime(cache_, c.cacheSeconds);
    EXPECT_NE(LoadFresh(data_).find("QTY=ON"), std::string::npos);
    // A stale file is written anew from the fresh compile.
    EXPECT_EQ(WriteTime(cache_) == c.cacheSeconds, c.used) << c.cacheSeconds;
    EXPECT_EQ(FileText(cache_), original) << c.cacheSeconds;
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

// The cache file belongs to the data file it was made from: another
// description with the same version text, the same text written again, or a
// block damaged in place (still well-formed) is stale and compiled again.
TEST_F(DescriptionCacheTest, FingerprintTiesTheFileToItsDataFile) {
  Cached(kDescFixture);
  const std::string good = FileText(cache_);
  ASSERT_GT(good.size(), kDescHeaderSize);
  // The fingerprint sits in the header's otherwise unused bytes 36-39.
  EXPECT_NE(DescField<uint32_t>(good.data(), 36), 0u);

  std::string emptied = good;  // node list and every slot zero: a valid block without options
  std::memset(&emptied[40], 0, 15864 - 40);
  std::string refingered = good;
  DescSetField<uint32_t>(&refingered[0], 36, DescField<uint32_t>(good.data(), 36) + 1);
  struct Case {
    const char* what;
    std::string data;  // the data file's text
    int dataSeconds;   // its last-write time
    std::string cache;
  } cases[] = {
      {"another description, same version", Changed(), 100, good},
      {"the same text, written again", kDescFixture, 150, good},
      {"node and slot tables zeroed", kDescFixture, 100, emptied},
      {"another fingerprint", kDescFixture, 100, refingered},
  };
  for (const Case& c : cases) {
    PutFile(data_, c.data);
    SetWriteTime(data_, c.dataSeconds);
    PutFile(cache_, c.cache);
    SetWriteTime(cache_, 200);
    const std::string loaded = LoadFresh(data_);
    EXPECT_NE(loaded.find(c.data == kDescFixture ? "QTY=ON" : "QTY=NEW"), std::string::npos) << c.what;
    EXPECT_NE(loaded.find("node "), std::string::npos) << c.what;
    EXPECT_NE(WriteTime(cache_), 200) << c.what << ": written anew";
    EXPECT_NE(FileText(cache_), c.cache) << c.what;
  }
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
  Cached(kDescFixture);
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
    SetWriteTime(cache_, 200);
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
