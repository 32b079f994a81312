// The in-memory INI engine: section search, cursor lookups, the section
// writer and the rewrite of one section of a file on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/context/context_fields.h"
#include "common/context/feature_modules.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_text.h"
#include "common/settingsfiles/settings_file.h"
#include "common/storage/stored_options.h"
#include "platform/sandbox.h"
#include "tests/support/option_context.h"
#include "tests/support/sandbox_test.h"

namespace {

std::u16string Wide(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }
std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
  return out;
}

// A file text owned by the test.
struct Text {
  explicit Text(char* t) : text(t) {}
  ~Text() { SetFileFreeText(text); }
  char* text;
};

class IniTextTest : public kelptest::SandboxTest {
 protected:
  // The value of a key by a cursor lookup; the cursor is the test's.
  std::u16string Get(const char* section, const WCHAR* key, DWORD* cursor, WORD capacity = 64,
                     const WCHAR* fallback = TEXT("<none>")) {
    WCHAR out[512];
    last_ = SetFileGetValue(key, fallback, out, capacity, section, cursor);
    return Wide(out);
  }
  WORD last_ = 0;
};

TEST_F(IniTextTest, SectionHeadersMatchWithoutCaseAndWithoutBlanks) {
  struct Case {
    const char* text;
    const WCHAR* name;
    const char* found;  // the section text found, or null
  };
  const Case cases[] = {
      {"[kelp 4520]\r\na=1\r\n", TEXT("KELP 4520"), "a=1\r\n"},
      {"[KELP 4520 ]\na=1\n", TEXT("KELP 4520"), nullptr},
      {"[ KELP 4520]\na=1\n", TEXT("KELP 4520"), nullptr},
      {"[P]trailing text\nb=2\n", TEXT("P"), "b=2\n"},
      {"[P]\na=1\n[P]\nb=2\n", TEXT("P"), "a=1\n[P]\nb=2\n"},
      {"x=1\n [P]\n", TEXT("P"), nullptr},
      {"[PP]\n", TEXT("P"), nullptr},
      {"[P", TEXT("P"), nullptr},
      {"", TEXT("P"), nullptr},
  };
  for (const Case& c : cases) {
    const char* s = SetFileFindSection(c.name, c.text);
    if (!c.found)
      EXPECT_EQ(s, nullptr) << c.text;
    else
      ASSERT_NE(s, nullptr) << c.text;
    if (c.found && s) {
      EXPECT_STREQ(s, c.found) << c.text;
    }
  }
  EXPECT_EQ(SetFileFindSection(nullptr, "[P]\n"), nullptr);
  EXPECT_EQ(SetFileFindSection(TEXT(""), "[]\n"), nullptr);
}

TEST_F(IniTextTest, CursorLookupsWrapOnceAndStopAtTheSectionEnd) {
  const char* text = "[P]\r\nalpha=1\r\nbeta=22\nkdmStapleType=3\r\nkey = 4\r\n[Q]\ngamma=5\n";
  const char* section = SetFileFindSection(TEXT("P"), text);
  ASSERT_NE(section, nullptr);
  DWORD cursor = 0;
  // Reverse order: each lookup wraps around once and still finds its key.
  EXPECT_EQ(Get(section, TEXT("KDMSTAPLETYPE"), &cursor), u"3");
  EXPECT_EQ(last_, 1);
  const DWORD afterStaple = cursor;
  EXPECT_STREQ(section + cursor, "key = 4\r\n[Q]\ngamma=5\n");
  EXPECT_EQ(Get(section, TEXT("beta"), &cursor), u"22");
  EXPECT_EQ(Get(section, TEXT("alpha"), &cursor), u"1");
  EXPECT_STREQ(section + cursor, "beta=22\nkdmStapleType=3\r\nkey = 4\r\n[Q]\ngamma=5\n");
  // No trimming: blanks around the key or "=" match nothing.
  cursor = afterStaple;
  EXPECT_EQ(Get(section, TEXT("key"), &cursor), u"<none>");
  EXPECT_EQ(last_, 6);
  EXPECT_EQ(cursor, afterStaple) << "an absent key comes back to its starting line: the cursor stays";
  // A key of the next section is not in this one; starting at the end, the
  // search runs off the end twice and the cursor becomes 0.
  cursor = static_cast<DWORD>(std::string(section).find('['));
  EXPECT_EQ(Get(section, TEXT("gamma"), &cursor), u"<none>");
  EXPECT_EQ(cursor, 0u);
  // A cursor beyond the section is taken as 0.
  cursor = 100000;
  EXPECT_EQ(Get(section, TEXT("beta"), &cursor), u"22");
  // A null section gives the default and cursor 0; a null cursor the default.
  cursor = 7;
  EXPECT_EQ(Get(nullptr, TEXT("alpha"), &cursor), u"<none>");
  EXPECT_EQ(cursor, 0u);
  EXPECT_EQ(Get(section, TEXT("alpha"), nullptr), u"<none>");
}

TEST_F(IniTextTest, ValuesAreCutAndIntegersParsed) {
  const char* section = "long=abcdefghij\nempty=\nn=-42x\nbig=99999999999\nplus=+7\n";
  DWORD cursor = 0;
  EXPECT_EQ(Get(section, TEXT("long"), &cursor, 5), u"abcd");
  EXPECT_EQ(last_, 4);
  EXPECT_EQ(Get(section, TEXT("empty"), &cursor), u"");
  EXPECT_EQ(last_, 0);
  EXPECT_EQ(Get(section, TEXT("missing"), &cursor, 4, TEXT("default")), u"def");
  EXPECT_EQ(last_, 3);
  WCHAR none[1];
  EXPECT_EQ(SetFileGetValue(TEXT("long"), TEXT("x"), none, 0, section, &cursor), 0)
      << "capacity 0 writes nothing";
  cursor = 0;
  EXPECT_EQ(SetFileGetInt(TEXT("n"), 9, section, &cursor), -42);
  EXPECT_EQ(SetFileGetInt(TEXT("plus"), 9, section, &cursor), 7);
  EXPECT_EQ(SetFileGetInt(TEXT("empty"), 9, section, &cursor), 9);
  EXPECT_EQ(SetFileGetInt(TEXT("missing"), 9, section, &cursor), 9);
  EXPECT_EQ(SetFileGetInt(TEXT("big"), 9, section, &cursor), 9) << "a number beyond 32 bits is no value";
}

TEST_F(IniTextTest, DoubleByteValuesAreNeverSplit) {
  kelp::sandbox::SetAnsiCodePage(932);
  // "a" then two double-byte characters: a cut after 2 bytes keeps only "a".
  const char section[] = "k=a\x82\xa0\x82\xa2\n";
  DWORD cursor = 0;
  Get(section, TEXT("k"), &cursor, 3);
  EXPECT_EQ(last_, 1);
  Get(section, TEXT("k"), &cursor, 4);
  EXPECT_EQ(last_, 3);
  kelp::sandbox::SetAnsiCodePage(1252);
}

TEST_F(IniTextTest, TheWriterAppendsLinesAndGrowsPastItsFirstBlock) {
  IniOutBuffer out;
  ASSERT_TRUE(PathIniOutInit(&out));
  EXPECT_EQ(SetFileBeginSection(&out, TEXT("KELP 4520")), 1);
  EXPECT_EQ(SetFileBeginSection(&out, TEXT("")), 1);
  EXPECT_EQ(SetFileAppendKey(&out, TEXT("KstVersion"), TEXT("322")), 1);
  EXPECT_EQ(SetFileAppendKey(&out, TEXT(""), TEXT("x")), 1);
  EXPECT_EQ(SetFileAppendKey(&out, TEXT("empty"), TEXT("")), 1);
  EXPECT_EQ(SetFileAppendKey(nullptr, TEXT("k"), TEXT("v")), 0);
  EXPECT_EQ(std::string(out.data, out.position), "[KELP 4520]\r\nKstVersion=322\r\nempty=\r\n");
  // Far more than the first 32,768 bytes: the block grows, nothing is lost.
  std::u16string value(1000, u'v');
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(SetFileAppendKey(&out, TEXT("k"), reinterpret_cast<const WCHAR*>(value.c_str())), 1);
  EXPECT_EQ(out.position, 37u + 100u * 1004u);
  EXPECT_GT(out.capacity, out.position);
  EXPECT_FALSE(out.failed);
  PathIniOutFree(&out);
}

TEST_F(IniTextTest, ReadWholeTakesDriveLetterPathsOnly) {
  PutFile(u"C:\\f.kst", "[P]\nk=v\n");
  Text text(SetFileReadWhole(TEXT("C:\\f.kst")));
  ASSERT_NE(text.text, nullptr);
  EXPECT_STREQ(text.text, "[P]\nk=v\n");
  EXPECT_EQ(SetFileReadWhole(TEXT("\\\\server\\share\\f.kst")), nullptr);
  EXPECT_EQ(SetFileReadWhole(TEXT("f.kst")), nullptr);
  EXPECT_EQ(SetFileReadWhole(nullptr), nullptr);
  // A missing file reads as an empty text and is not created: a path read
  // from stored data never makes a file appear; a missing folder is an error.
  Text empty(SetFileReadWhole(TEXT("C:\\new.kst")));
  ASSERT_NE(empty.text, nullptr);
  EXPECT_STREQ(empty.text, "");
  EXPECT_FALSE(Exists(u"C:\\new.kst"));
  EXPECT_EQ(SetFileReadWhole(TEXT("C:\\nofolder\\new.kst")), nullptr);
  EXPECT_FALSE(Exists(u"C:\\nofolder"));
  // A file past the limit is unreadable: what a read costs stays bounded.
  PutFile(u"C:\\big.kst", "[P]\nk=v\n");
  std::filesystem::resize_file(kelp::sandbox::HostPath(u"C:\\big.kst"), kIniTextMaxBytes + 1);
  EXPECT_EQ(SetFileReadWhole(TEXT("C:\\big.kst")), nullptr);
  std::filesystem::resize_file(kelp::sandbox::HostPath(u"C:\\big.kst"), kIniTextMaxBytes);
  Text most(SetFileReadWhole(TEXT("C:\\big.kst")));
  ASSERT_NE(most.text, nullptr);
  EXPECT_STREQ(most.text, "[P]\nk=v\n");
}

TEST_F(IniTextTest, RewritingASectionPutsItFirstAndKeepsTheRest) {
  kelptest::OptionContext ctx;
  const char* section = "[B]\r\nnew=1\r\n";
  const DWORD n = static_cast<DWORD>(std::string(section).size());
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {nullptr, "[B]\r\nnew=1\r\n"},  // no file: only the section
      {"[A]\na=1\n[B]\nold=1\n[C]\nc=1\n", "[B]\r\nnew=1\r\n[A]\na=1\n[C]\nc=1\n"},  // middle of three
      {"[b]\nold=1\n[A]\na=1\n", "[B]\r\nnew=1\r\n[A]\na=1\n"},            // first, header in lower case
      {"[A]\na=1\n", "[B]\r\nnew=1\r\n[A]\na=1\n"},                        // added
      {"[B]\nold=1\n[B]\nsecond=1\n", "[B]\r\nnew=1\r\n[B]\nsecond=1\n"},  // only the first is replaced
      {"[A]\na=1\n[B]\nold=1", "[B]\r\nnew=1\r\n[A]\na=1\n"},              // last line without LF
  };
  for (const Case& c : cases) {
    if (c.before)
      PutFile(u"C:\\s.kst", c.before);
    else
      DeleteFileW(TEXT("C:\\s.kst"));
    ASSERT_TRUE(SetFileWriteSection(ctx, TEXT("C:\\s.kst"), TEXT("B"), section, n))
        << (c.before ? c.before : "");
    EXPECT_EQ(FileText(u"C:\\s.kst"), c.after) << (c.before ? c.before : "");
    EXPECT_FALSE(Exists(u"C:\\s.kst~")) << "the new file was renamed over the old one";
  }
}

// A section written as it stands, first in its file, leaves the file as it
// is: nothing is renamed over it (a rename that would fail shows it) and its
// time stays. The same text elsewhere in the file, or another text, is
// written.
TEST_F(IniTextTest, RewritingASectionAsItStandsLeavesTheFile) {
  kelptest::OptionContext ctx;
  const std::string section = "[B]\r\nnew=1\r\n";
  const DWORD n = static_cast<DWORD>(section.size());
  PutFile(u"C:\\s.kst", section + "[A]\na=1\n");
  const std::string host = Host(u"C:\\s.kst");
  const struct timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimes(host.c_str(), past), 0);
  kelp::sandbox::FailCall("MoveFileExW", ERROR_ACCESS_DENIED);
  EXPECT_TRUE(SetFileWriteSection(ctx, TEXT("C:\\s.kst"), TEXT("B"), section.c_str(), n));
  EXPECT_FALSE(SetFileWriteSection(ctx, TEXT("C:\\s.kst"), TEXT("B"), "[B]\r\nnew=2\r\n", n));
  PutFile(u"C:\\s.kst", "[A]\na=1\n" + section);
  EXPECT_FALSE(SetFileWriteSection(ctx, TEXT("C:\\s.kst"), TEXT("B"), section.c_str(), n))
      << "the section moves to the front: the file changes";
  kelp::sandbox::ClearCallFailures();
  PutFile(u"C:\\s.kst", section + "[A]\na=1\n");
  ASSERT_EQ(::utimes(host.c_str(), past), 0);
  EXPECT_TRUE(SetFileWriteSection(ctx, TEXT("C:\\s.kst"), TEXT("B"), section.c_str(), n));
  struct stat st {};
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
}

TEST_F(IniTextTest, AFailedRewriteLeavesTheOldFileAndTheSystemError) {
  kelptest::OptionContext ctx;
  PutFile(u"C:\\s.kst", "[A]\na=1\n");
  // The file is held open without sharing: it can be neither read nor replaced.
  HANDLE held = CreateFileW(TEXT("C:\\s.kst"), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SetFileWriteSection(ctx, TEXT("C:\\s.kst"), TEXT("B"), "[B]\r\n", 5));
  EXPECT_EQ(CtxGetLastError(ctx), ERROR_SHARING_VIOLATION);
  CloseHandle(held);
  EXPECT_EQ(FileText(u"C:\\s.kst"), "[A]\na=1\n");
  EXPECT_FALSE(Exists(u"C:\\s.kst~"));
  // A folder that does not exist: nothing to replace into.
  EXPECT_FALSE(SetFileWriteSection(ctx, TEXT("C:\\missing\\s.kst"), TEXT("B"), "[B]\r\n", 5));
  EXPECT_NE(CtxGetLastError(ctx), 0);
  EXPECT_FALSE(SetFileWriteSection(ctx, nullptr, TEXT("B"), "[B]\r\n", 5));
}

TEST_F(IniTextTest, BracketsInSectionNamesBecomeCommasInBothRoads) {
  kelptest::OptionContext ctx;
  // What a header cannot hold, what its readers trim and what the code page
  // (1252) lacks is written with a comma and a mark: two names never share a
  // section (the first three once all met in "Q,"), no header spreads over
  // two lines, and a section name maps to itself.
  const struct {
    const char16_t* name;
    const char16_t* section;
  } names[] = {
      {u"Q[", u"Q,("},
      {u"Q]", u"Q,)"},
      {u"Q ", u"Q,_"},
      {u"Printer [2]", u"Printer ,(2,)"},
      {u"KELP\r\nSample", u"KELP,x000D,x000ASample"},
      {u"KELP\tSample\x7f", u"KELP,x0009Sample,x007F"},
      {u"  KELP Sample  ", u",_,_KELP Sample,_,_"},
      {u"   ", u",_,_,_"},
      {u"\u03a9mega \u00e9t\u00e9", u",x03A9mega \u00e9t\u00e9"},
      {u"KELP Sample", u"KELP Sample"},
  };
  for (const auto& n : names) {
    WCHAR out[MAX_PATH + 1], again[MAX_PATH + 1];
    ASSERT_TRUE(SetFileSanitizeSection(reinterpret_cast<const WCHAR*>(n.name), out, MAX_PATH + 1))
        << Narrow(n.name);
    EXPECT_EQ(Wide(out), n.section);
    ASSERT_TRUE(SetFileSanitizeSection(out, again, MAX_PATH + 1));
    EXPECT_EQ(Wide(again), n.section);
  }
  // A form that does not fit, and no name at all, give nothing.
  WCHAR small[8] = {TEXT('x')};
  EXPECT_FALSE(SetFileSanitizeSection(TEXT("[[[["), small, 8));
  EXPECT_EQ(small[0], 0);
  EXPECT_TRUE(SetFileSanitizeSection(TEXT("[[["), small, 8));
  EXPECT_FALSE(SetFileSanitizeSection(nullptr, small, 8));
  EXPECT_FALSE(SetFileSanitizeSection(TEXT(""), small, 8));
  ASSERT_TRUE(
      SetFileWriteSection(ctx, TEXT("C:\\s.kst"), TEXT("Printer [2]"), "[Printer ,(2,)]\r\nk=v\r\n", 22));
  WCHAR out[16];
  GetPrivateProfileStringW(TEXT("Printer ,(2,)"), TEXT("k"), TEXT(""), out, 16, TEXT("C:\\s.kst"));
  EXPECT_EQ(Wide(out), u"v");
}

TEST_F(IniTextTest, ASectionNameThatDiffersOnlyInCaseIsTheSameSection) {
  kelptest::OptionContext ctx;
  // In the code page (1252) "\xe9" is e acute and "\xc9" its capital: a
  // printer renamed from "Caf\xe9" to "CAF\xc9" keeps its sections, as the
  // profile functions find them.
  const struct {
    const char* file;
    const char16_t* name;
    bool found;
  } cases[] = {
      {"[Caf\xe9]\r\nk=1\r\n", u"CAF\u00c9", true},
      {"[kelp sample]\r\nk=1\r\n", u"KELP Sample", true},
      {"[Cafe]\r\nk=1\r\n", u"Caf\u00e9", false},
      {"[Caf\xe9 X]\r\nk=1\r\n", u"CAF\u00c9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(SetFileFindSection(reinterpret_cast<const WCHAR*>(c.name), c.file) != nullptr, c.found);
  }
  PutFile(u"C:\\s.kst", "[Caf\xe9]\r\nk=1\r\n[Other]\r\nk=3\r\n");
  ASSERT_TRUE(SetFileWriteSection(ctx, TEXT("C:\\s.kst"), reinterpret_cast<const WCHAR*>(u"CAF\u00c9"),
                                  "[CAF\xc9]\r\nk=2\r\n", 13));
  EXPECT_EQ(FileText(u"C:\\s.kst"), "[CAF\xc9]\r\nk=2\r\n[Other]\r\nk=3\r\n");
}

TEST_F(IniTextTest, KeysReadFromASectionTextKeepOrClearEmptyValuesAsStoredOptionsDo) {
  kelptest::OptionContext ctx;
  OptionKey* user = OptFindKey(ctx, opt::wdmAuthenticationUserName);
  OptionKey* method = OptFindKey(ctx, opt::kdmPrnMethod);
  OptionKey* copies = OptFindKey(ctx, opt::dmCopies);
  ASSERT_TRUE(user && method && copies);
  OptSetString(ctx, user, TEXT("alice"));
  OptStoreRaw(ctx, method, 3);
  OptStoreRaw(ctx, copies, 2);
  // Under their key names, as the settings-file engine reads them.
  const WCHAR* names[] = {TEXT("user"), TEXT("method"), TEXT("copies")};
  OptionKey* keys[] = {user, method, copies};
  const WCHAR* own[3];
  for (int i = 0; i < 3; ++i) {
    own[i] = keys[i]->valueName;
    keys[i]->valueName = names[i];
  }
  const char* section = "user=\r\nmethod=\r\ncopies=-7\r\n";
  DWORD cursor = 0;
  BOOL taken = FALSE;
  EXPECT_EQ(StoreReadKeyFromIniText(ctx, user, section, &cursor, &taken), 1);
  EXPECT_TRUE(taken) << "an empty user name is a value: it clears the field";
  WCHAR text[40];
  OptGetString(ctx, user, text, 40);
  EXPECT_EQ(Wide(text), u"");
  EXPECT_EQ(StoreReadKeyFromIniText(ctx, method, section, &cursor, &taken), 1);
  EXPECT_FALSE(taken) << "an empty number changes nothing";
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmPrnMethod), 3u);
  EXPECT_EQ(StoreReadKeyFromIniText(ctx, copies, section, &cursor, &taken), 1);
  EXPECT_TRUE(taken);
  EXPECT_EQ(static_cast<SHORT>(OptGetRaw(ctx, opt::dmCopies)), -7);
  // A missing user name keeps the field.
  OptSetString(ctx, user, TEXT("bob"));
  cursor = 0;
  EXPECT_EQ(StoreReadKeyFromIniText(ctx, user, "copies=1\r\n", &cursor, &taken), 1);
  EXPECT_FALSE(taken);
  OptGetString(ctx, user, text, 40);
  EXPECT_EQ(Wide(text), u"bob");
  // The writer appends the same lines the reader takes.
  IniOutBuffer out;
  ASSERT_TRUE(PathIniOutInit(&out));
  for (OptionKey* k : keys) EXPECT_EQ(StoreWriteKeyToIniText(ctx, k, &out), 1);
  EXPECT_EQ(std::string(out.data, out.position), "user=bob\r\nmethod=3\r\ncopies=-7\r\n");
  PathIniOutFree(&out);
  for (int i = 0; i < 3; ++i) keys[i]->valueName = own[i];
}

// A feature module that keeps dmCopies out of settings files and records the
// transfers' end events.
std::vector<std::pair<DWORD, std::u16string>> g_done;
int VetoCopies(DriverContext*, DWORD event, void* params, void*) {
  if (event == kEventSettingsFileKey) {
    auto* block = UcfEventParams<kEventSettingsFileKey>(params);
    if (block->key->id == opt::dmCopies) block->answer = 1;
  } else if (event == kEventSettingsFileDone) {
    auto* block = UcfEventParams<kEventSettingsFileDone>(params);
    g_done.emplace_back(block->mode, Wide(block->path));
  }
  return 0;
}

TEST_F(IniTextTest, FeatureModulesMayKeepAKeyOutOfATransfer) {
  kelptest::OptionContext ctx;
  std::memcpy(ctx.work()->printerName, u"P", sizeof(u"P"));
  UcfModule module{0, nullptr, nullptr, nullptr, VetoCopies};
  UcfModuleList list{&module, 1};
  ctx.work()->modules = &list;
  g_done.clear();
  OptSetRaw(ctx, opt::dmCopies, 3);
  OptSetRaw(ctx, opt::dmDefaultSource, 7);
  ASSERT_EQ(SetFileTransferItems(TEXT("C:\\v.kst"), kSfWrite | kSfPreset, ctx), 1);
  const std::string text = FileText(u"C:\\v.kst");
  EXPECT_EQ(text.find("dmCopies="), std::string::npos);
  EXPECT_NE(text.find("dmDefaultSource=7\r\n"), std::string::npos);
  ASSERT_EQ(g_done.size(), 1u);
  EXPECT_EQ(g_done[0].first, static_cast<DWORD>(kSfWrite | kSfPreset));
  EXPECT_EQ(g_done[0].second, u"C:\\v.kst");
  ctx.work()->modules = nullptr;
}

}  // namespace

// The index answers every lookup as the walk does: the value, its length and
// the cursor after it, from every cursor (line starts, the middle of a line,
// the end, beyond it) and for keys that repeat, differ in case, hold "=" or
// are not there.
TEST(IniSectionIndexTest, AnswersAsTheWalkFromEveryCursor) {
  const char* text =
      "[P]\r\nalpha=1\r\nBeta=22\nbeta=second\r\nkey = 4\r\na=b=c\r\nempty=\nALPHA=again\n"
      "noequals\r\nlast=end[Q]\n[Q]\ngamma=5\n";
  const char* section = SetFileFindSection(TEXT("P"), text);
  ASSERT_NE(section, nullptr);
  const IniSectionIndex index(section);
  const WCHAR* keys[] = {TEXT("alpha"), TEXT("BETA"), TEXT("key"),   TEXT("a=b"),  TEXT("a"),
                         TEXT("empty"), TEXT("last"), TEXT("gamma"), TEXT("none"), TEXT("noequals")};
  const DWORD end = static_cast<DWORD>(std::strlen(section)) + 5;
  for (const WCHAR* key : keys)
    for (DWORD start = 0; start <= end; ++start)
      for (WORD capacity : {WORD{64}, WORD{2}}) {
        WCHAR walked[64], indexed[64];
        DWORD walkCursor = start, indexCursor = start;
        const WORD a = SetFileGetValue(key, TEXT("<none>"), walked, capacity, section, &walkCursor);
        const WORD b = index.GetValue(key, TEXT("<none>"), indexed, capacity, &indexCursor);
        ASSERT_EQ(a, b) << Wide(key).size() << " from " << start;
        ASSERT_EQ(Wide(walked), Wide(indexed)) << "from " << start;
        ASSERT_EQ(walkCursor, indexCursor) << "from " << start;
      }
  // No section: the default and cursor 0, as the walk gives.
  const IniSectionIndex none(nullptr);
  WCHAR out[16];
  DWORD cursor = 5;
  EXPECT_EQ(none.GetValue(TEXT("alpha"), TEXT("d"), out, 16, &cursor), 1);
  EXPECT_EQ(cursor, 0u);
}
