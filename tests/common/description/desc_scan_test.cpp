// The value scanners of the description reader: words, numbers, quoted strings
// and rule tokens.
#include "common/description/desc_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "common/description/rule_reference.h"
#include "common/description/rule_token.h"

namespace {

// A value buffer holding `text`, freed with the test.
class Value {
 public:
  explicit Value(const std::string& text) {
    EXPECT_TRUE(DescBufferInit(&b_));
    EXPECT_TRUE(DescBufferAssign(&b_, text.data(), static_cast<uint32_t>(text.size())));
  }
  // Strings decoded through `arena()` go with the arena, so a test must not use them after its
  // Value is gone.
  ~Value() {
    DescBufferFree(&b_);
    DescArenaFree(&arena_);
  }
  DescTextBuffer* operator->() { return &b_; }
  DescTextBuffer* get() { return &b_; }
  DescArena* arena() { return &arena_; }

 private:
  DescTextBuffer b_{};
  // The braces zero the arena, the only setup it gets before a scan uses it.
  DescArena arena_{};
};

struct StringCase {
  std::string value;
  const char* decoded;  // null: no string
  // The character right after the closing quote, or 0 at the end of the text.
  char terminator;
};

class QuotedStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(QuotedStrings, DecodeAsWritten) {
  Value v(GetParam().value);
  // Starts as a character no case expects, so a terminator of 0 must have been written by the
  // scan.
  char term = 'x';
  char* s = DescScanString(v.get(), &term, v.arena());
  if (!GetParam().decoded) {
    EXPECT_EQ(s, nullptr);
  } else {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), GetParam().decoded);
  }
  EXPECT_EQ(term, GetParam().terminator);
}

// `%` escapes a quote, `%` or `<`, so `%%%<x` gives `%<x`. Hex pairs may have blanks between them:
// `<41 42>C` gives ABC. A bad pair such as `<4G>` yields null, yet the scan still reaches the
// closing quote and reports the `}` after it. Line ends inside quotes are dropped, an empty string
// counts as none, and an unclosed one runs to the end.
INSTANTIATE_TEST_SUITE_P(
    Scan, QuotedStrings,
    ::testing::Values(StringCase{"\"%\"\"", "\"", 0}, StringCase{"\"<41 42>C\" x", "ABC", ' '},
                      StringCase{"\"<4G>\"}", nullptr, '}'}, StringCase{"\"%%%<x\"", "%<x", 0},
                      StringCase{"\"<1B>%%-12345X@PJL <0D0A>\"", "\x1B%-12345X@PJL \r\n", 0},
                      StringCase{"\"one\r\n two\"", "one two", 0}, StringCase{"\"x<00>y\"", "x", 0},
                      StringCase{"\"\" \"b\"", nullptr, ' '}, StringCase{"no quote", nullptr, 0},
                      StringCase{"  \"open", "open", 0}));

TEST(Scan, ConsecutiveStringsAndTheirTerminators) {
  Value v("{ \"first\" \"second\"}");
  char term = 0;
  EXPECT_STREQ(DescScanString(v.get(), &term, v.arena()), "first");
  EXPECT_EQ(term, ' ');
  EXPECT_STREQ(DescScanString(v.get(), &term, v.arena()), "second");
  EXPECT_EQ(term, '}');
  EXPECT_EQ(DescScanString(v.get(), &term, v.arena()), nullptr);
}

// Leading blanks and line ends are skipped, so the `\n` left after `Y` does not produce an empty
// word. The lone comma does: an empty word is still non-null, and only the end of the text returns
// null.
TEST(Scan, WordsEndAtTerminatorsAndDropOneStar) {
  Value v("  *KPD_X|Y\r\n a.b \xE9t\xE9 ,");
  const char* expected[][2] = {{"KPD_X", "|"}, {"Y", "\r"},        {"a", "."},
                               {"b", " "},     {"\xE9t\xE9", " "}, {"", ","}};
  for (auto& e : expected) {
    char term = 'x';
    char* w = DescScanWord(v.get(), &term);
    ASSERT_NE(w, nullptr) << e[0];
    EXPECT_STREQ(w, e[0]);
    EXPECT_EQ(term, e[1][0]) << e[0];
  }
  char term = 'x';
  EXPECT_EQ(DescScanWord(v.get(), &term), nullptr);
  EXPECT_EQ(term, 0);
}

TEST(Scan, IntegersAndWhatFollows) {
  Value v(" -12x 7}  abc");
  char next = 0;
  EXPECT_EQ(DescScanInt(v.get(), &next), -12);
  EXPECT_EQ(next, 'x');
  // The scan stops on the `x` without taking it; without this step the next scan would find no
  // digits there.
  ++v->pos;
  EXPECT_EQ(DescScanInt(v.get(), &next), 7);
  EXPECT_EQ(next, '}');
  ++v->pos;
  EXPECT_EQ(DescScanInt(v.get(), &next), 0);  // no digits: nothing but the blanks is taken
  EXPECT_EQ(next, 'a');
  EXPECT_EQ(v->bytes[v->pos], 'a');
  EXPECT_TRUE(DescSkipPast(v.get(), 'b'));
  EXPECT_EQ(v->bytes[v->pos], 'c');
  EXPECT_FALSE(DescSkipPast(v.get(), '{'));
  // The failed skip has used up the rest of the text, so `next` is 0 here and not `c`.
  EXPECT_EQ(DescScanInt(v.get(), &next), 0);
  EXPECT_EQ(next, 0);
}

TEST(Scan, KeywordTablesAndRuleNumbers) {
  // The entry with the null word ends the table, and its value is the result for words not found.
  const DescWord table[] = {{"JobStart", 1}, {"JobEnd", 2}, {nullptr, 9}};
  EXPECT_EQ(DescLookupWord(table, "JobEnd"), 2);
  EXPECT_EQ(DescLookupWord(table, "jobend"), 9);
  EXPECT_EQ(DescLookupWord(table, nullptr), 9);

  struct {
    const char* text;
    int32_t number;
  } numbers[] = {{"3=Big", 3}, {"1a2", 12}, {"-5", -5}, {"=7", 0}, {"12 34", 12}, {"", 0}};
  for (auto& n : numbers) EXPECT_EQ(DescParseInt(n.text), n.number) << n.text;
}

// The kind is in the upper 16 bits and the number in the lower: Judge12 is 0x1000C. AlertAction7
// must not be taken for an Alert, whose prefix it shares.
TEST(Scan, RuleReferencesByPrefix) {
  struct {
    const char* word;
    uint32_t reference;
  } cases[] = {
      {"Judge12", 1u << 16 | 12},
      {"Item3", 2u << 16 | 3},
      {"Action4", 3u << 16 | 4},
      {"Transact5", 4u << 16 | 5},
      {"AlertAction7", 6u << 16 | 7},
      {"Alert6", 5u << 16 | 6},
      {"NULL", 0},
      {"MyName", 7u << 16},
      {"ItemizedList", 2u << 16},
  };
  for (auto& c : cases) EXPECT_EQ(RuleParseReference(c.word), c.reference) << c.word;
}

// Operator characters run together into one token (`&&!`), brackets stand alone, and a word that
// starts with digits is a name unless it is all digits. Type 0 covers both an unknown character
// and the end; only the empty text tells the end apart.
TEST(Scan, RuleTokens) {
  Value v("(KPD_A==1)&&!B 12ab 34 { } #");
  const char* expected[][2] = {{"(", "4"},   {"KPD_A", "1"}, {"==", "3"},   {"1", "2"},  {")", "4"},
                               {"&&!", "3"}, {"B", "1"},     {"12ab", "1"}, {"34", "2"}, {"{", "4"},
                               {"}", "4"},   {"#", "0"},     {"", "0"}};
  for (auto& e : expected) {
    RuleToken t;
    ASSERT_TRUE(RuleScanToken(v.get(), &t));
    EXPECT_STREQ(t.text, e[0]);
    EXPECT_EQ(t.type, e[1][0] - '0') << e[0];
  }
  Value tooLong(std::string(kRuleTokenMax + 1, 'x'));
  RuleToken t;
  EXPECT_FALSE(RuleScanToken(tooLong.get(), &t));
  Value longest(std::string(kRuleTokenMax, 'x'));
  EXPECT_TRUE(RuleScanToken(longest.get(), &t));
}

}  // namespace
