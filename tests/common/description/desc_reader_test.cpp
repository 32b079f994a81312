// The statement reader of the model description: how the text is cut into
// keyword, option word, qualifier word and value, and which statements are
// malformed.
#include "common/description/desc_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sandbox.h"

namespace {

struct Read {
  int status;
  std::string keyword, option, qualifier, value;
};

// Every statement of a text, with the status of each read up to the end.
std::vector<Read> ReadAll(const std::string& text) {
  DescReader reader;
  DescReaderOpenMemory(&reader, text.data(), static_cast<uint32_t>(text.size()));
  DescStatement st;
  EXPECT_TRUE(DescStatementInit(&st));
  std::vector<Read> out;
  for (int i = 0; i < 100; ++i) {
    int status = DescReadStatement(&st, &reader);
    out.push_back({status, st.keyword.bytes, st.option.bytes, st.qualifier.bytes, st.value.bytes});
    if (status == kDescStatusEnd || status == kDescStatusNoMemory || status == kDescStatusTooLong) break;
  }
  DescStatementFree(&st);
  DescReaderClose(&reader);
  return out;
}

// The statuses of all reads, and the parts of the statements that were read.
std::string Describe(const std::vector<Read>& reads) {
  std::string s;
  for (const Read& r : reads) {
    s += std::to_string(r.status);
    if (r.status == kDescStatusRead)
      s += "[" + r.keyword + "|" + r.option + "|" + r.qualifier + "|" + r.value + "]";
    s += " ";
  }
  return s;
}

struct ShapeCase {
  const char* name;
  std::string text;
  std::string expected;
};

class StatementShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(StatementShapes, AreCutAsWritten) {
  EXPECT_EQ(Describe(ReadAll(GetParam().text)), GetParam().expected);
}

const ShapeCase kShapes[] = {
    {"KeywordAlone", "*CloseUI\n", "0[CloseUI|||] 1 "},
    {"KeywordAndValue", "*FileVersion: 7.62\n", "0[FileVersion|||7.62] 1 "},
    {"OptionWord", "*OpenUI *KPD_X: PickOne | TypeUnknown\n", "0[OpenUI|*KPD_X||PickOne | TypeUnknown] 1 "},
    {"TwoWordsBlanksBeforeColon", "*PageValue Area  A4 : 600 P \"1 2\"\n",
     "0[PageValue|Area|A4|600 P \"1 2\"] 1 "},
    {"NumberedRuleWithName", "*Judge 3=Big: P > 3\n", "0[Judge|3=Big||P > 3] 1 "},
    {"EmptyValue", "*Keyword:\n", "0[Keyword|||] 1 "},
    {"LineEndsLfCrCrlf", "*A: 1\n*B: 2\r*C: 3\r\n*D: 4\n", "0[A|||1] 0[B|||2] 0[C|||3] 0[D|||4] 1 "},
    {"QuotedValueSpansLines", "*A: \"one\r\ntwo\"\n*B: x\n", "0[A|||\"one\r\ntwo\"] 0[B|||x] 1 "},
    {"BracesSpanLines", "*A: { a\n  { b }\n}\n*B: x\n", "0[A|||{ a\n  { b }\n}] 0[B|||x] 1 "},
    {"ParenthesesSpanLines", "*Judge 1: (A ==\n 1)\n", "0[Judge|1||(A ==\n 1)] 1 "},
    {"EscapedQuoteKeepsQuoteMode", "*A: \"%\"x\" y\n*B: 2\n", "0[A|||\"%\"x\" y] 0[B|||2] 1 "},
    {"PercentOutsideQuotesIsPlain", "*A: 50% (x)\n", "0[A|||50% (x)] 1 "},
    {"HexStringKeptRaw", "*A: \"<1B>%%-12345X\"\n", "0[A|||\"<1B>%%-12345X\"] 1 "},
    {"CommentLinesAndHiddenLines", "*% comment *A: 1\n *B: 2\nC: 3\n*D: 4\n", "0[D|||4] 1 "},
    {"StarAloneIsSkipped", "*\n*B: 2\n", "3 0[B|||2] 1 "},
    {"SlashEndsOptionWord", "*OpenUI *Name/Translation: PickOne\n*B: 2\n", "3 0[B|||2] 1 "},
    {"ThreeWordsAreMalformed", "*A b c d: 1\n*B: 2\n", "3 0[B|||2] 1 "},
    {"ParenthesisInQuotes", "*A: \"a(b\"\n*B: 2\n", "3 0[B|||2] 1 "},
    {"CloseBraceWithoutOpen", "*A: }\n*B: 2\n", "3 0[B|||2] 1 "},
    {"BraceInsideParentheses", "*A: ({)}\n*B: 2\n", "3 0[B|||2] 1 "},
    {"LineEndAfterPercentInQuotes", "*A: \"x%\ny\"\n*B: 2\n", "3 0[B|||2] 1 "},
    // The last statement is read even without a line end after it.
    {"LastStatementWithoutLineEnd", "*A: 1\n*B: \"x\"", "0[A|||1] 0[B|||\"x\"] 1 "},
    {"LastKeywordWithoutLineEnd", "*CloseUI", "0[CloseUI|||] 1 "},
    // A value that the end of the text leaves open is malformed.
    {"EndInsideQuotes", "*A: \"x\n", "3 1 "},
    {"EndInsideBraces", "*A: { x\n", "3 1 "},
    {"EmptyText", "", "1 "},
};

INSTANTIATE_TEST_SUITE_P(Reader, StatementShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Restores the ANSI code page of the layer after a test that changes it.
struct CodePage {
  explicit CodePage(UINT cp) { EXPECT_TRUE(kelp::sandbox::SetAnsiCodePage(cp)); }
  ~CodePage() { kelp::sandbox::SetAnsiCodePage(1252); }
};

// "ボ" and "マ" are 0x83 0x7B and 0x83 0x7D in code page 932: their trail bytes
// are a brace.
const std::string kBraceTrails = "*A: { \"\x83\x7B\x83\x7D\" \x83\x7B }\n*B: \x83\x7D\n*C: 3\n";

TEST(ReaderCodePage, TrailByteOfDoubleByteCharacterIsNoBrace) {
  CodePage cp(932);
  EXPECT_EQ(Describe(ReadAll(kBraceTrails)),
            "0[A|||{ \"\x83\x7B\x83\x7D\" \x83\x7B }] 0[B|||\x83\x7D] 0[C|||3] 1 ");
}

TEST(ReaderCodePage, SameBytesAreBracesInSingleByteCodePage) {
  CodePage cp(1252);
  // A brace inside quotes and a brace that closes nothing: A and B are
  // malformed, and reading goes on with C.
  EXPECT_EQ(Describe(ReadAll(kBraceTrails)), "3 3 0[C|||3] 1 ");
}

TEST(ReaderBounds, NestingDeeperThanTheBoundIsMalformed) {
  std::string deep(kDescMaxNesting, '(');
  deep += std::string(kDescMaxNesting, ')');
  EXPECT_EQ(ReadAll("*J: " + deep + "\n").front().status, kDescStatusRead);
  EXPECT_EQ(ReadAll("*J: (" + deep + ")\n").front().status, kDescStatusMalformed);
  std::string braces(kDescMaxNesting + 1, '{');
  braces += std::string(kDescMaxNesting + 1, '}');
  EXPECT_EQ(ReadAll("*J: " + braces + "\n*K: 1\n").front().status, kDescStatusMalformed);
}

TEST(ReaderBounds, LongPartsGrowTheirBuffers) {
  std::string keyword(3000, 'K');
  std::string value = "\"" + std::string(5000, 'v') + "\"";
  std::vector<Read> reads = ReadAll("*" + keyword + " W: " + value + "\n");
  ASSERT_EQ(reads.front().status, kDescStatusRead);
  EXPECT_EQ(reads.front().keyword, keyword);
  EXPECT_EQ(reads.front().value, value);
}

// A part of a statement may be as long as the bound, not longer: the reader
// stops with its own status rather than growing without end.
TEST(ReaderBounds, PartsBeyondTheBoundEndTheRead) {
  for (uint32_t extra : {0u, 1u}) {
    const std::string value(kDescMaxStatementBytes + extra, 'v');
    const std::string keyword(kDescMaxStatementBytes + extra, 'K');
    for (const std::string& text : {"*A: " + value + "\n", "*" + keyword + ": 1\n"}) {
      std::vector<Read> reads = ReadAll(text);
      EXPECT_EQ(reads.front().status, extra ? kDescStatusTooLong : kDescStatusRead) << extra;
      EXPECT_EQ(reads.size(), extra ? 1u : 2u) << "nothing is read after a part beyond the bound";
    }
  }
}

// The room of a part doubles as it fills, so that a long part costs time in
// proportion to its length (a fixed step copied the whole text again and
// again: a 16 MB line took seconds).
TEST(ReaderBounds, RoomDoublesAsItFills) {
  DescTextBuffer b;
  ASSERT_TRUE(DescBufferInit(&b));
  EXPECT_EQ(b.capacity, kDescBufferStep);
  for (uint32_t i = 0; i < 600000; ++i) ASSERT_TRUE(DescBufferAppend(&b, 'x'));
  EXPECT_EQ(b.capacity, kDescBufferStep << 10);
  DescBufferFree(&b);
}

TEST(ReaderMemory, BufferThatCannotGrowEndsTheRead) {
  DescStatement st;
  ASSERT_TRUE(DescStatementInit(&st));
  std::string text = "*A: \"" + std::string(3000, 'v') + "\"\n";
  DescReader reader;
  DescReaderOpenMemory(&reader, text.data(), static_cast<uint32_t>(text.size()));
  kelp::sandbox::FailAllocations(0, -1);
  int status = DescReadStatement(&st, &reader);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(status, kDescStatusNoMemory);
  DescStatementFree(&st);
}

}  // namespace
