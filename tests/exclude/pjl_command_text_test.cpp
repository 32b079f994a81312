// PJL command text: the growable buffer, the line reader, the line writer, and
// blocks compared into a change list and a new command base.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/tables/pjl_variables.h"
#include "exclude/pjl/command_text.h"

namespace {

// Tests the handling of "@PJL SET" lines from the bottom up: first the buffer, then reading one
// line, finding and writing lines, and last the walks that compare two blocks. Text owns one
// ExcText for the length of a scope; its destructor frees the buffer even when an ASSERT leaves
// the test early. The str method copies by length, so the comparisons do not depend on the closing
// NUL. The walks read blocks with the line reader and write through the line writer, so the limits
// checked on those two apply to the change list and the merged base as well.
struct Text {
  ExcText t{};
  Text() { EXPECT_EQ(ExcTextInit(&t), 0); }
  ~Text() { ExcTextFree(&t); }
  std::string str() const { return std::string(t.bytes, static_cast<size_t>(t.length)); }
};

// Builds a line exactly as ExcEmitSetLine writes it, including the blank before CR LF. The same
// helper can therefore make input blocks and expected output, and its size gives line offsets.
std::string Line(const std::string& name, const std::string& value) {
  return "@PJL SET " + name + " = " + value + " \r\n";
}

TEST(PjlCommandText, BufferGrowsInSteps) {
  Text text;
  EXPECT_EQ(text.t.capacity, 4096);
  EXPECT_EQ(ExcTextAppend(&text.t, "head"), 0);
  // The text's 4 bytes and the 10000 asked for do not fit in two steps of 4096 (8192), so the
  // capacity becomes three, 12288. The text already there must survive the move.
  EXPECT_EQ(ExcTextReserve(&text.t, 10000), 0);
  EXPECT_EQ(text.t.capacity, 12288);
  EXPECT_EQ(text.str(), "head");
  EXPECT_EQ(text.t.bytes[4], 0) << "the NUL after the text";
  EXPECT_EQ(ExcTextAppendChar(&text.t, 'x'), 0);
  EXPECT_EQ(text.str(), "headx");
  EXPECT_EQ(ExcTextReserve(&text.t, -1), -1);
}

// The reader returns how many characters the line takes, CR LF included, so a caller can step to
// the next line. 0 means the end of the text and -1 a line it does not accept. In "@PJL SET COPIES
// = 2" the prefix takes 9, the name 6, the equals sign with its blanks 3, the value 1 and the line
// end 2, together 21.
TEST(PjlCommandText, LineReader) {
  struct Case {
    const char* what;
    std::string text;
    int result;
    // A null name or value in a successful row stands for the long text that the loop builds
    // itself: the full 271-character name, or the value cut to 271 characters.
    const char* name;
    const char* value;
  };
  // 271 characters is the longest name taken; one more refuses the line. A value that is too long
  // is cut instead: the quoted one has 545 characters, of which the opening quote and 270 letters
  // are kept, while the result still counts the whole line.
  const std::string longName(271, 'N');
  const Case cases[] = {
      {"plain", "@PJL SET COPIES = 2\r\n", 21, "COPIES", "2"},
      {"blanks anywhere", "  @PJL  SET   COPIES \t =   2   \r\n", 33, "COPIES", "2"},
      {"no blank between PJL and SET", "@PJLSET COPIES = 2\r\n", 20, "COPIES", "2"},
      {"empty value", "@PJL SET JOBNAME = \r\n", 21, "JOBNAME", ""},
      {"quotes kept", "@PJL SET JOBNAME = \"a\"\r\n", 24, "JOBNAME", "\"a\""},
      {"end of text", "   ", 0, "", ""},
      {"lower case", "@pjl SET COPIES = 2\r\n", -1, "", ""},
      {"no blank before =", "@PJL SET COPIES=2\r\n", -1, "", ""},
      {"blanks inside quotes", "@PJL SET JOBNAME = \"a  b\" \r\n", 28, "JOBNAME", "\"a  b\""},
      {"a quote that does not close", "@PJL SET JOBNAME = \"a b\r\n", -1, "", ""},
      {"text after the quotes", "@PJL SET JOBNAME = \"a b\"c d\r\n", -1, "", ""},
      {"lone LF", "@PJL SET COPIES = 2\n", -1, "", ""},
      {"empty line", "\r\n@PJL SET COPIES = 2\r\n", -1, "", ""},
      {"cut short", "@PJL SET COPIES", -1, "", ""},
      {"longest name", "@PJL SET " + longName + " = 1\r\n", 9 + 271 + 6, nullptr, "1"},
      {"name too long", "@PJL SET " + longName + "N = 1\r\n", -1, "", ""},
      {"value too long: kept cut", "@PJL SET N = \"" + longName + " " + longName + "\" \r\n", 13 + 545 + 3,
       "N", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[kExcTokenSize];
    char value[kExcTokenSize];
    const int r = ExcParseSetLine(c.text.c_str(), name, value);
    EXPECT_EQ(r, c.result);
    // Name and value are compared only for a line that was read; for 0 and -1 the table's empty
    // strings are not checked.
    if (r > 0) {
      EXPECT_EQ(std::string(name), c.name ? std::string(c.name) : longName);
      EXPECT_EQ(std::string(value), c.value ? std::string(c.value) : ("\"" + longName).substr(0, 271));
    }
  }
  char name[kExcTokenSize];
  EXPECT_EQ(ExcParseSetLine(nullptr, name, name), 0);
}

TEST(PjlCommandText, FindAndWriteLines) {
  const std::string block = Line("COPIES", "2") + Line("DUPLEX", "ON") + Line("COPIES", "3");
  char value[kExcTokenSize];
  bool found = false;
  // The result is the offset at which the line starts, here the 22 characters of the first COPIES
  // line.
  EXPECT_EQ(ExcFindSetLine(block.c_str(), "DUPLEX", value, &found),
            static_cast<int>(Line("COPIES", "2").size()));
  EXPECT_TRUE(found);
  EXPECT_STREQ(value, "ON");
  // Offset 0 is a real hit, so the result alone does not tell found from missing; the optional
  // flag does.
  EXPECT_EQ(ExcFindSetLine(block.c_str(), "COPIES", value), 0);
  EXPECT_STREQ(value, "2") << "the first line counts";
  // For a missing name the result is the offset where reading ended, here the whole block, and the
  // value is emptied so that the one from the search before does not remain.
  EXPECT_EQ(ExcFindSetLine(block.c_str(), "TRAY", value, &found), static_cast<int>(block.size()));
  EXPECT_FALSE(found);
  EXPECT_STREQ(value, "");
  // Reading stops at a broken line.
  const std::string broken = Line("COPIES", "2") + "@PJL SET X=1\r\n" + Line("TRAY", "ALL");
  // The line without blanks around its equals sign ends the search at its own offset, so the TRAY
  // line behind it is never reached.
  EXPECT_EQ(ExcFindSetLine(broken.c_str(), "TRAY", value, &found),
            static_cast<int>(Line("COPIES", "2").size()));
  EXPECT_FALSE(found);

  Text text;
  EXPECT_EQ(ExcEmitSetLine(&text.t, "DUPLEX", "ON"), 0);
  EXPECT_EQ(text.str(), "@PJL SET DUPLEX = ON \r\n");
  // Built from the last node to the first, because each one points to its successor. The node
  // without a value is passed over and the walk goes on to B, still returning 0.
  const PjlLinkedLine second{nullptr, "2", "B"};
  const PjlLinkedLine noValue{&second, nullptr, "X"};
  const PjlLinkedLine first{&noValue, "1", "A"};
  EXPECT_EQ(ExcEmitLinkedLines(&text.t, &first), 0);
  EXPECT_EQ(text.str(), Line("DUPLEX", "ON") + Line("A", "1") + Line("B", "2"));
}

TEST(PjlCommandText, ChangeListReportsWhatTheCallerWouldGetWrong) {
  const std::string base = Line("DUPLEX", "OFF") + Line("STAPLE", "OFF") + Line("COPIES", "1");
  struct Case {
    const char* what;
    std::string newBlock;
    const char* requested;
    std::string expected;
  };
  const Case cases[] = {
      {"the rules changed another value",
       Line("DUPLEX", "ON") + Line("STAPLE", "LEFTTOP") + Line("COPIES", "1"),
       "@PJL SET STAPLE = LEFTTOP\r\n", Line("DUPLEX", "ON")},
      {"the request was refused: the kept value is reported",
       Line("DUPLEX", "OFF") + Line("STAPLE", "OFF") + Line("COPIES", "1"), "@PJL SET STAPLE = LEFTTOP\r\n",
       Line("STAPLE", "OFF")},
      {"no request: every change", Line("DUPLEX", "ON") + Line("STAPLE", "OFF") + Line("COPIES", "2"),
       nullptr, Line("DUPLEX", "ON") + Line("COPIES", "2")},
      {"names the base lacks are never reported", Line("TRAY", "ALL") + Line("COPIES", "1"), nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text text;
    // A line is reported when its value differs from what the caller would assume: the requested
    // value if the request names it, otherwise the base's. In the first case STAPLE comes out as
    // requested and is left out, while DUPLEX went from OFF to ON unasked and is listed.
    ExcDiffLines(&text.t, base.c_str(), c.newBlock.c_str(), c.requested);
    EXPECT_EQ(text.str(), c.expected);
  }
  Text none;
  // Without a base no name is known, so nothing is reported, just as for TRAY above.
  ExcDiffLines(&none.t, nullptr, base.c_str(), nullptr);
  EXPECT_EQ(none.str(), "");
}

TEST(PjlCommandText, MergedBaseKeepsJobCommandsOnly) {
  // JOBNAME and MEMORYSIZE appear in no expected result: the new block does not repeat them, and a
  // request does not keep them as it keeps COPIES.
  const std::string base =
      Line("JOBNAME", "x") + Line("DUPLEX", "OFF") + Line("COPIES", "1") + Line("MEMORYSIZE", "256");
  const std::string newBlock = Line("DUPLEX", "ON");
  struct Case {
    const char* what;
    const char* requested;
    std::string expected;
  };
  const Case cases[] = {
      {"no request: only what the new block repeats", nullptr, Line("DUPLEX", "ON")},
      {"a request for another name keeps the job commands", "@PJL SET DUPLEX = ON\r\n",
       Line("DUPLEX", "ON") + Line("COPIES", "1")},
      {"a request for a job command takes its value", "@PJL SET COPIES = 5\r\n",
       Line("DUPLEX", "ON") + Line("COPIES", "5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text text;
    ExcMergeCommandBase(&text.t, base.c_str(), newBlock.c_str(), c.requested);
    EXPECT_EQ(text.str(), c.expected);
  }
}

// Values reach the command text from outside programs and user text: a
// control character in a name or a value would end the line and start a
// command of the writer's choosing (CR LF "@PJL ...", or ESC and the
// universal exit). Such a line is refused whole, and the walks that write
// lines report it.
TEST(PjlCommandText, ControlCharactersInNamesAndValuesAreRefused) {
  struct Case {
    const char* name;
    const char* value;
  } const cases[] = {
      {"JOBNAME", "a\r\n@PJL SET DUPLEX = ON"},
      {"JOBNAME", "a\nb"},
      {"JOBNAME", "a\rb"},
      {"JOBNAME", "\x1b%-12345X"},
      {"JOBNAME", "a\tb"},
      {"JOB\nNAME", "x"},
      {"JOBNAME", "a\x7f"},
  };
  for (const Case& c : cases) {
    Text text;
    // One accepted line goes in first, so the check after the refusal also shows that earlier text
    // is left untouched.
    ASSERT_EQ(ExcEmitSetLine(&text.t, "COPIES", "2"), 0);
    EXPECT_EQ(ExcEmitSetLine(&text.t, c.name, c.value), -1) << c.value;
    EXPECT_EQ(text.str(), Line("COPIES", "2")) << "nothing of the refused line";
  }
  // Quotes and non-ASCII text stay as they are.
  Text text;
  // Where char is signed, 0xE9 is negative, so a plain "less than a blank" test would wrongly
  // refuse these letters.
  EXPECT_EQ(ExcEmitSetLine(&text.t, "JOBNAME", "\"R\xe9sum\xe9\""), 0);
  EXPECT_EQ(text.str(), Line("JOBNAME", "\"R\xe9sum\xe9\""));

  const PjlLinkedLine bad{nullptr, "a\r\nb", "B"};
  const PjlLinkedLine good{&bad, "1", "A"};
  Text linked;
  // The walk fails at the second node, but the line written before it stays in the buffer. A
  // caller has to look at the result, not at whether there is text.
  EXPECT_EQ(ExcEmitLinkedLines(&linked.t, &good), -1);
  EXPECT_EQ(linked.str(), Line("A", "1"));

  // A value read from a block may hold an escape (only blanks and line ends
  // end a token): the change list and the merged base refuse to pass it on.
  const std::string base = Line("JOBNAME", "x") + Line("DUPLEX", "OFF");
  const std::string newBlock = Line("JOBNAME", "\x1b%-12345X") + Line("DUPLEX", "ON");
  // Two buffers, so that each walk's output can be searched for the escape on its own.
  Text diff, merged;
  EXPECT_EQ(ExcDiffLines(&diff.t, base.c_str(), newBlock.c_str(), nullptr), -1);
  EXPECT_EQ(ExcMergeCommandBase(&merged.t, base.c_str(), newBlock.c_str(), nullptr), -1);
  EXPECT_EQ(diff.str().find('\x1b'), std::string::npos);
  EXPECT_EQ(merged.str().find('\x1b'), std::string::npos);
  Text fine;
  EXPECT_EQ(ExcDiffLines(&fine.t, base.c_str(), Line("DUPLEX", "ON").c_str(), nullptr), 0);
  // Only the results are checked here, so both calls can share one buffer.
  EXPECT_EQ(ExcMergeCommandBase(&fine.t, base.c_str(), Line("DUPLEX", "ON").c_str(), nullptr), 0);
}

}  // namespace
