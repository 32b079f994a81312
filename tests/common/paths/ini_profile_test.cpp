// The INI wrappers: bracketed section names, refused sections, the flush
// after a write, and a write that keeps the file's last-write time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/paths/ini_profile.h"
#include "tests/support/sandbox_test.h"

namespace {

using kelptest::SandboxTest;
using IniProfileTest = SandboxTest;

#define W(x) reinterpret_cast<const WCHAR*>(u##x)

std::u16string S(const WCHAR* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

FILETIME WriteTime(const WCHAR* path) {
  FILETIME t{};
  HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  GetFileTime(h, nullptr, nullptr, &t);
  CloseHandle(h);
  return t;
}

TEST_F(IniProfileTest, BracketsInSectionNamesBecomeCommas) {
  const WCHAR* ini = W("C:\\_kelp\\KC52M310.ini");
  PutFile(u"C:\\_kelp\\KC52M310.ini", "");
  ASSERT_TRUE(SysIniWriteString(W("Office [2nd floor]"), W("Count"), W("3"), ini));
  EXPECT_NE(FileText(u"C:\\_kelp\\KC52M310.ini").find("[Office ,(2nd floor,)]"), std::string::npos);
  EXPECT_EQ(SysIniReadInt(W("Office [2nd floor]"), W("Count"), 0, ini), 3u);
  EXPECT_EQ(SysIniReadInt(W("Office ,(2nd floor,)"), W("Count"), 0, ini), 3u);
  WCHAR out[16];
  EXPECT_EQ(SysIniReadString(W("Office [2nd floor]"), W("Count"), W(""), out, 16, ini), 1u);
  EXPECT_EQ(S(out), u"3");
  // Deleting the key through the same name.
  ASSERT_TRUE(SysIniWriteString(W("Office [2nd floor]"), W("Count"), nullptr, ini));
  EXPECT_EQ(SysIniReadInt(W("Office [2nd floor]"), W("Count"), 7, ini), 7u);
}

TEST_F(IniProfileTest, EmptyAndOverlongSectionsAreRefused) {
  const WCHAR* ini = W("C:\\_kelp\\KC52M310.ini");
  PutFile(u"C:\\_kelp\\KC52M310.ini", "[]\r\nCount=5\r\n");
  std::u16string longName(MAX_PATH + 1, u'p');
  for (const WCHAR* section :
       {W(""), reinterpret_cast<const WCHAR*>(longName.c_str()), static_cast<const WCHAR*>(nullptr)}) {
    EXPECT_FALSE(SysIniWriteString(section, W("Count"), W("1"), ini));
    EXPECT_EQ(SysIniReadInt(section, W("Count"), 9, ini), 9u);
    WCHAR out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(SysIniReadString(section, W("Count"), W("default"), out, 4, ini), 3u);
    EXPECT_EQ(S(out), u"def");
  }
  EXPECT_EQ(FileText(u"C:\\_kelp\\KC52M310.ini"), "[]\r\nCount=5\r\n");
  // A name of exactly 260 characters is still one section.
  std::u16string edge(MAX_PATH, u'q');
  EXPECT_TRUE(SysIniWriteString(reinterpret_cast<const WCHAR*>(edge.c_str()), W("K"), W("v"), ini));
}

// A batch leaves a file as the same writes one by one would: keys replaced in
// place (matched without case and spaces, keeping the spelling they have in
// the file), new keys and sections appended in
// the order added, a key added twice holding its last value, a section longer
// than a first read can take; a refused section fails the batch and the other
// sections are still written. (Blank and comment lines within a section are
// not kept: the batch writes the entry lines only.)
TEST_F(IniProfileTest, BatchWritesAsSingleWritesWould) {
  std::string start = "[Printer]\r\nAlpha=1\r\n Beta = 2\r\nGamma=3\r\n[Long]\r\n";
  auto longKey = [](int i) { return std::string("Name") + char('A' + i % 26) + char('a' + i / 26); };
  for (int i = 0; i < 400; ++i) start += longKey(i) + "=" + std::string(20, char('0' + i % 10)) + "\r\n";
  start += "[Other]\r\nKeep=yes\r\n";
  struct Write {
    const WCHAR* section;
    std::u16string key, value;
  };
  std::vector<Write> writes = {{W("Printer"), u"beta", u"20"},   {W("Printer"), u"Delta", u"4"},
                               {W("New [one]"), u"First", u"a"}, {W("Printer"), u" Alpha ", u"10"},
                               {W("Printer"), u"Delta", u"40"},  {W("Other"), u"Added", u"x y"}};
  for (int i = 0; i < 500; i += 3) {  // every third long key, and 100 new ones
    const std::string k = longKey(i);
    writes.push_back({W("Long"), std::u16string(k.begin(), k.end()), std::u16string(5, u'x')});
  }
  PutFile(u"C:\\_kelp\\one.ini", start);
  PutFile(u"C:\\_kelp\\batch.ini", start);
  SysIniBatch batch;
  for (const Write& w : writes) {
    const WCHAR* key = reinterpret_cast<const WCHAR*>(w.key.c_str());
    const WCHAR* value = reinterpret_cast<const WCHAR*>(w.value.c_str());
    ASSERT_TRUE(SysIniWriteString(w.section, key, value, W("C:\\_kelp\\one.ini")));
    ASSERT_TRUE(batch.Add(w.section, key, value));
  }
  ASSERT_TRUE(batch.Write(W("C:\\_kelp\\batch.ini")));
  EXPECT_EQ(FileText(u"C:\\_kelp\\batch.ini"), FileText(u"C:\\_kelp\\one.ini"));
  const std::string written = FileText(u"C:\\_kelp\\batch.ini");
  EXPECT_EQ(written.rfind("[Printer]\r\nAlpha=10\r\nBeta=20\r\nGamma=3\r\nDelta=40\r\n", 0), 0u) << written;

  SysIniBatch refused;
  ASSERT_TRUE(refused.Add(W(""), W("K"), W("1")));
  ASSERT_TRUE(refused.Add(W("Other"), W("Keep"), W("no")));
  EXPECT_FALSE(refused.Write(W("C:\\_kelp\\batch.ini")));
  WCHAR out[8];
  SysIniReadString(W("Other"), W("Keep"), W(""), out, 8, W("C:\\_kelp\\batch.ini"));
  EXPECT_EQ(S(out), u"no");
  SysIniBatch missing;
  ASSERT_TRUE(missing.Add(W("Printer"), W("K"), W("1")));
  EXPECT_FALSE(missing.Write(W("C:\\no such folder\\batch.ini")));
}

TEST_F(IniProfileTest, WriteKeepTimeLeavesTheLastWriteTime) {
  const WCHAR* ini = W("C:\\_kelp\\KELP.ini");
  PutFile(u"C:\\_kelp\\KELP.ini", "[Printer]\r\nBatch=1\r\n");
  HANDLE h = CreateFileW(ini, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME old{0x12345678, 0x01D00000};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
  CloseHandle(h);
  ASSERT_TRUE(SysIniWriteKeepTime(W("Printer"), W("Batch"), nullptr, ini));
  EXPECT_EQ(FileText(u"C:\\_kelp\\KELP.ini").find("Batch"), std::string::npos);
  FILETIME now = WriteTime(ini);
  EXPECT_EQ(CompareFileTime(&now, &old), 0);
  // A missing file is created.
  EXPECT_TRUE(SysIniWriteKeepTime(W("Printer"), W("Key"), W("v"), W("C:\\_kelp\\new.ini")));
  EXPECT_TRUE(Exists(u"C:\\_kelp\\new.ini"));
}

TEST(StrNextLine, StepsOverLines) {
  const char text[] = "a=1\r\nbb=2\nlast";
  DWORD n = 0;
  const char* p = StrNextLine(text, &n);
  EXPECT_EQ(n, 5u);
  p = StrNextLine(p, &n);
  EXPECT_EQ(n, 5u);
  p = StrNextLine(p, &n);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(*p, 0);
  // At the end it stays at the terminator.
  EXPECT_EQ(StrNextLine(p, &n), p);
  EXPECT_EQ(n, 0u);
}

}  // namespace

// A section read once answers every key as a read of that key would: case,
// blanks, quotes, the first of two equal keys, lines without "=", keys that
// are not there; a refused section finds nothing.
TEST_F(IniProfileTest, ASectionReadOnceAnswersAsSingleReadsWould) {
  const WCHAR* ini = W("C:\\_kelp\\KC52M312.ini");
  PutFile(u"C:\\_kelp\\KC52M312.ini",
          "[us]\r\nPlain=one\r\n  Spaced  =  two words  \r\nQuoted=\"three\"\r\nHalf='four\r\n"
          "Twice=first\r\ntwice=second\r\nno equals sign\r\nEmpty=\r\n[other]\r\nPlain=elsewhere\r\n");
  SysIniSection section;
  ASSERT_TRUE(section.Read(W("us"), ini));
  for (const WCHAR* key : {W("Plain"), W("PLAIN"), W("Spaced"), W(" spaced "), W("Quoted"), W("Half"),
                           W("Twice"), W("Empty"), W("no equals sign"), W("Missing")}) {
    WCHAR once[32] = {}, single[32] = {};
    const DWORD n = section.Get(key, W("dflt"), once, 32);
    EXPECT_EQ(n, SysIniReadString(W("us"), key, W("dflt"), single, 32, ini)) << S(key).size();
    EXPECT_EQ(S(once), S(single));
  }
  WCHAR cut[4] = {};
  EXPECT_EQ(section.Get(W("Spaced"), W(""), cut, 4), 3u);
  EXPECT_EQ(S(cut), u"two");
  EXPECT_FALSE(section.Read(W(""), ini));
  EXPECT_EQ(section.Get(W("Plain"), W("none"), cut, 4), 3u);
  EXPECT_EQ(S(cut), u"non");
}
