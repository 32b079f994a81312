// Parsing whole description files: from the sandbox, the FileVersion probe,
// files full of bad lines, and parses that run out of memory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/description/desc_parse_state.h"
#include "common/description/description_cache.h"
#include "platform/sandbox.h"
#include "tests/common/description/desc_parsed.h"
#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace {

using kelptest::EntryValues;
using kelptest::ParsedDescription;

class DescriptionFile : public kelptest::SandboxTest {};

TEST_F(DescriptionFile, ParsedFromItsPath) {
  PutFile(u"C:\\Drivers\\KC52M311.KDS",
          "*FileVersion: 7.62\r\n*OpenUI *KPD_kdmWmKind: PickOne\r\n*KPD_kdmWmKind KDMWMKIND_TEXT: \"T\"\r\n"
          "*CloseUI: *KPD_kdmWmKind");
  DescParseState* s = DescParseFile(u"c:\\drivers\\kc52m311.kds");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->header->firstNode, nullptr);
  EXPECT_EQ(EntryValues(s->header->firstNode).size(), 1u);
  EXPECT_EQ(s->openName, nullptr) << "the last statement, without a line end, closed the block";
  DescFreeParseState(s);

  PutFile(u"C:\\Drivers\\EMPTY.KDS", "");
  EXPECT_EQ(DescParseFile(u"C:\\Drivers\\EMPTY.KDS"), nullptr) << "an empty file cannot be mapped";
  EXPECT_EQ(DescParseFile(u"C:\\Drivers\\MISSING.KDS"), nullptr);
}

// A file that states no option and no FileVersion is refused as an empty one
// is, whatever it holds instead; one of the two is enough to be a description.
TEST_F(DescriptionFile, NothingDescribedIsRefusedLikeAnEmptyFile) {
  const std::string option =
      "*OpenUI *KPD_kdmWmKind: PickOne\n*KPD_kdmWmKind KDMWMKIND_TEXT: \"T\"\n*CloseUI: *KPD_kdmWmKind\n";
  std::string utf16;
  for (char c : "*FileVersion: 7.62\r\n" + option) utf16 += std::string{c, '\0'};
  std::string scrambled;
  for (int i = 0; i < 4096; ++i) scrambled += static_cast<char>((i * 7919) >> 3);
  struct Case {
    const char* what;
    std::string text;
    int refusal;
  } cases[] = {
      {"comments only", "*% a model description\n*% nothing else\n", kDescRefusedNothing},
      {"UTF-16 text", "\xFF\xFE" + utf16, kDescRefusedNothing},
      {"scrambled bytes", scrambled, kDescRefusedNothing},
      {"rules and commands only", "*Judge 1: KPD_dmCopies == 1\n*CommandString 1: \"x\"\n",
       kDescRefusedNothing},
      {"empty", "", kDescRefusedUnreadable},
      {"a FileVersion alone", "*FileVersion: 7.62\n", kDescAccepted},
      {"an option alone", option, kDescAccepted},
  };
  for (const Case& c : cases) {
    PutFile(u"C:\\Drivers\\M.KDS", c.text);
    int refusal = -1;
    DescParseState* s = DescParseFile(u"C:\\Drivers\\M.KDS", &refusal);
    EXPECT_EQ(s != nullptr, c.refusal == kDescAccepted) << c.what;
    EXPECT_EQ(refusal, c.refusal) << c.what;
    DescFreeParseState(s);
    CompiledDescription* block = DescCompile(u"C:\\Drivers\\M.KDS", FALSE, TEXT("7.62"));
    EXPECT_EQ(block != nullptr, c.refusal == kDescAccepted) << c.what;
    DescFreeBlock(block);
  }
  EXPECT_NE(std::string(DescRefusalText(kDescRefusedNothing)).find("no option and no FileVersion"),
            std::string::npos);
}

// A statement beyond the bound refuses the whole description and says so.
TEST_F(DescriptionFile, AbsurdStatementRefusesTheDescription) {
  PutFile(u"C:\\Drivers\\M.KDS",
          "*FileVersion: 7.62\n*CommandString 1: \"" + std::string(kDescMaxStatementBytes, 'x') + "\"\n");
  int refusal = -1;
  EXPECT_EQ(DescParseFile(u"C:\\Drivers\\M.KDS", &refusal), nullptr);
  EXPECT_EQ(refusal, kDescRefusedLongStatement);
  EXPECT_NE(std::string(DescRefusalText(refusal)).find("longer than 1 MB"), std::string::npos);
}

TEST_F(DescriptionFile, VersionProbeTellsWhetherItFoundTheStatement) {
  PutFile(u"C:\\D\\A.KDS",
          "*% header\n*UIResDLLName: \"x.dll\"\n*FileVersion: 7.62 final\n*FileVersion: 9\n");
  PutFile(u"C:\\D\\B.KDS", "*UIResDLLName: \"x.dll\"\n");
  PutFile(u"C:\\D\\C.KDS", "*FileVersion: 123456789012345678\n");
  WCHAR version[16] = {};
  EXPECT_EQ(DescProbeFileVersion(u"C:\\D\\A.KDS", version), 1);
  EXPECT_EQ(std::u16string(version), u"7.62 final");
  for (const char16_t* path : {u"C:\\D\\B.KDS", u"C:\\D\\NONE.KDS"}) {
    WCHAR untouched[16] = {u'x', 0};
    EXPECT_EQ(DescProbeFileVersion(path, untouched), 0);
    EXPECT_EQ(std::u16string(untouched), u"x") << "the buffer stays as it was";
  }
  EXPECT_EQ(DescProbeFileVersion(u"C:\\D\\C.KDS", version), 1);
  EXPECT_EQ(std::u16string(version), u"12345678901234");
}

TEST_F(DescriptionFile, DataFileOfThePrintersDriver) {
  kelp::sandbox::DriverSetup driver;
  driver.name = u"KELP 4520";
  driver.data_file = u"KC52M311.KDS";
  ASSERT_TRUE(kelp::sandbox::InstallDriver(driver));
  kelp::sandbox::PrinterSetup printer;
  printer.name = u"Office";
  printer.driver = u"KELP 4520";
  ASSERT_TRUE(kelp::sandbox::InstallPrinter(printer));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<WCHAR*>(u"Office"), &h, nullptr));
  WCHAR* path = DescGetDataFileName(h);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::u16string(path), kelp::sandbox::DriverDirectory() + u"\\KC52M311.KDS");
  GlobalFree(path);
  kelp::sandbox::FailCall("GetPrinterDriverW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(DescGetDataFileName(h), nullptr);
  kelp::sandbox::ClearCallFailures();
  ClosePrinter(h);
}

// Bad lines of every sort between good ones: each bad line is skipped and the
// good ones around it are all taken.
TEST(BadFiles, AreSkippedLineByLine) {
  std::string text =
      "*OpenUI *KPD_kdmWmKind: PickOne\n"
      "*KPD_kdmWmKind KDMWMKIND_TEXT: \"a(b\"\n"  // parenthesis in quotes
      "*KPD_kdmWmKind KDMWMKIND_TEXT: \"1\"\n"
      "*KPD_kdmWmKind KDMWMKIND_IMAGE: }\n"  // a brace that closes nothing
      "*KPD_kdmWmKind KDMWMKIND_IMAGE: \"2\"\n"
      "*KPD_kdmWmKind/Bad KDMWMKIND_BOTH: \"x\"\n"  // slash in a word
      "*OpenUI *KPD_kdmDstResolutionW: PickOne\n"   // block inside a block
      "*KPD_kdmWmKind: IDList KDMWMKIND_BOTH\n"     // IDList without its brace
      "*KPD_kdmWmKind KDMWMKIND_BOTH: \"3\"\n"
      "*CloseUI: *KPD_kdmWmKind\n"
      "\x01\x02\xFF junk line\n"
      "*\x83\x7B: lead byte in a keyword\n"
      "*FileVersion: \"open quote\n"  // swallows the next line, then malformed at the brace
      "*OpenUI *KPD_dmCopies: Numeric { \n"
      "*% comment\n"
      "*Judge 0: 1\n*Exclusive: no braces\n*CommandGroup G: Nothing { Type : FontType }\n"
      "*OpenUI *KPD_kdmFuncSelectDuplex: Boolean\n"
      "*KPD_kdmFuncSelectDuplex: IDList { KDMWMKIND_TEXT }\n"  // wrong kind
      "*KPD_kdmFuncSelectDuplex True: \"on\"\n"
      "*CloseUI: *KPD_kdmFuncSelectDuplex\n";
  text += std::string("*UIResDLLName: \"a\0b.dll\"\n", 25);  // a NUL byte in a value
  text += "*CommandString 1: \"ok\"\n";
  ParsedDescription d(text);
  ASSERT_NE(d.state(), nullptr);
  EXPECT_EQ(d.NodeCount(), 2);
  EXPECT_EQ(EntryValues(d.Node("KPD_kdmWmKind")), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_STREQ(static_cast<DescBooleanData*>(d.Node("KPD_kdmFuncSelectDuplex")->data)->trueCommand, "on");
  EXPECT_EQ(d.header()->version[0], 0);
  EXPECT_EQ(d.header()->jobStart, nullptr);
  ASSERT_NE(d.state()->commandStrings, nullptr);
  EXPECT_STREQ(d.state()->commandStrings->text, "ok");
}

std::string SampleText() {
  std::ifstream in(kelptest::SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A parse that runs out of memory at any point either fails as a whole or
// leaves out what it could not build; it never leaves anything behind.
TEST(OutOfMemory, AnyAllocationMayFail) {
  std::string text = SampleText();
  ASSERT_GT(text.size(), 10000u);
  int failures = 0;
  for (int after = 0; after < 60; ++after) {
    kelp::sandbox::FailAllocations(after, -1);
    DescParseState* s = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
    kelp::sandbox::StopFailingAllocations();
    if (!s) ++failures;
    DescFreeParseState(s);
  }
  EXPECT_GT(failures, 0);
  kelp::sandbox::FailAllocations(3, 1);  // one failed block: the statements that needed it are refused
  DescParseState* s = DescParseBuffer(text.data(), static_cast<uint32_t>(text.size()));
  kelp::sandbox::StopFailingAllocations();
  DescFreeParseState(s);
}

}  // namespace

namespace {

// The parse's lookups answer as a walk of its lists in order would, also
// past the index's first growth and with names whose kinds differ, and the
// rule names are gone once the parse clears them.
TEST(DescParseLookups, FindTheFirstRecordInListOrder) {
  DescParseState* state = DescCreateParseState();
  ASSERT_NE(state, nullptr);
  std::vector<DescOptionNode*> nodes;
  for (int i = 0; i < 300; ++i) {
    auto* n = DescArenaNew<DescOptionNode>(&state->arena);
    ASSERT_NE(n, nullptr);
    n->symbol = static_cast<int16_t>(100 + i % 120);  // symbols come back after 120 nodes
    n->subIndex = static_cast<int16_t>(i / 240);      // and variants after 240
    DescParseAppendNode(state, n);
    nodes.push_back(n);
  }
  for (int s = 0; s < 120; ++s) {
    EXPECT_EQ(DescParseFindNode(state, static_cast<int16_t>(100 + s)), nodes[s]);
    EXPECT_EQ(DescParseFindVariant(state, static_cast<int16_t>(100 + s), 0), nodes[s]);
  }
  EXPECT_EQ(DescParseFindVariant(state, 100, 1), nodes[240]);
  EXPECT_EQ(DescParseFindVariant(state, 160, 1), nullptr);
  EXPECT_EQ(DescParseFindNode(state, 99), nullptr);
  EXPECT_EQ(state->header->firstNode, nodes[0]);
  EXPECT_EQ(nodes[298]->next, nodes[299]);

  for (int32_t number : {7, 3, 7}) {
    auto* j = DescArenaNew<DescJudgeNode>(&state->arena);
    j->number = number;
    DescParseAppendJudge(state, j);
  }
  EXPECT_EQ(DescParseFindJudge(state, 7), state->judges) << "the first of two with one number";
  EXPECT_EQ(DescParseFindJudge(state, 3), state->judges->next);
  EXPECT_EQ(DescParseFindJudge(state, 4), nullptr);

  for (int i = 1; i <= 100; ++i)
    ASSERT_TRUE(DescAddRuleName(state, kRuleJudge, ("Name" + std::to_string(i % 50)).c_str(), i));
  ASSERT_TRUE(DescAddRuleName(state, kRuleAction, "Name1", 500));
  EXPECT_EQ(DescLookupRuleName(state, kRuleJudge, "Name1"), 1);
  EXPECT_EQ(DescLookupRuleName(state, kRuleJudge, "Name0"), 50);
  EXPECT_EQ(DescLookupRuleName(state, kRuleAction, "Name1"), 500);
  EXPECT_EQ(DescLookupRuleName(state, kRuleAction, "Name2"), 0);
  EXPECT_EQ(DescLookupRuleName(state, kRuleJudge, "name1"), 0) << "names are case-sensitive";
  DescClearRuleNames(state);
  EXPECT_EQ(DescLookupRuleName(state, kRuleJudge, "Name1"), 0);
  EXPECT_EQ(state->ruleNames[kRuleJudge], nullptr);
  DescFreeParseState(state);
}

}  // namespace
