// The parts of the constraint engine that need no printer: the punch and
// binding codes of a session's recorded values, decimal text, numbers
// through a variable's scale, and the query library's small helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/tables/option_ids.h"
#include "common/tables/pjl_variables.h"
#include "exclude/constraints/session.h"
#include "exclude/constraints/values.h"
#include "exclude/helpers/query_helpers.h"

namespace {

// A session without a context: the couplings read only what it recorded.
struct Recorded {
  // The session keeps raw pointers into these two vectors, so use a Recorded in place: a copy's
  // session would still point at the original's buffers.
  std::vector<BYTE> touched = std::vector<BYTE>(kExcSlotCount, 0);
  std::vector<INT32> values = std::vector<INT32>(kExcSlotCount, 0);
  ExcSession session{};
  Recorded() {
    session.slotCount = kExcSlotCount;
    session.touched = touched.data();
    session.values = values.data();
  }
  // Drops the result of ExcMarkTouched, so an id outside the slots records nothing here without a
  // word; tests of that result call ExcMarkTouched directly. Returns itself so that several
  // settings can be chained.
  Recorded& Set(DWORD id, INT32 value) {
    ExcMarkTouched(&session, id, value);
    return *this;
  }
};

// Kinds 3, 4 and 5 add 16, 32 and 48 to the code: kind 4 with code 3 gives 32 + 3 = 35. Kind 6
// turns code 1 into 66. Kind 2 strips a base already there (19 becomes 3), code 0 stays 0 under
// kind 3, and kind 7 leaves the code alone.
TEST(ExcCouplings, PunchCodes) {
  struct Case {
    INT32 kind;  // 0: the punch-hole kind not recorded
    INT32 code;
    INT32 composed;
  } cases[] = {
      {0, 3, 3}, {3, 3, 19}, {3, 1, 17}, {3, 2, 18}, {4, 3, 35}, {5, 2, 50},
      {1, 3, 3}, {2, 19, 3}, {6, 1, 66}, {3, 0, 0},  {7, 3, 3},
  };
  for (const Case& c : cases) {
    Recorded r;
    // Kind 0 leaves the slot untouched, so that row tests a session without the setting, not one
    // that recorded a zero.
    if (c.kind) r.Set(kPjlSessionPunchHole, c.kind);
    EXPECT_EQ(ExcComposePunchCode(&r.session, c.code), c.composed) << c.kind << " " << c.code;
  }
  // Reading a code back: the Japanese and the two-hole US kinds share base 1.
  struct Back {
    // A code below 16 keeps a recorded kind of 1 or 2 and turns a recorded 3 into 2. From 19, 35,
    // 51 and 66 the kind comes from the code whatever was recorded; 99 matches no kind, so the
    // recorded 4 stays.
    INT32 recorded, code, kind;
  } back[] = {{3, 2, 2}, {1, 2, 1}, {2, 3, 2}, {1, 19, 3}, {1, 35, 4}, {1, 51, 5}, {1, 66, 6}, {4, 99, 4}};
  for (const Back& b : back) {
    Recorded r;
    r.Set(kPjlSessionPunchHole, b.recorded);
    EXPECT_EQ(ExcPunchHoleFromCode(&r.session, b.code), b.kind) << b.recorded << " " << b.code;
  }
}

// Booklet 1 adds 16 to the code (3 becomes 19) and booklet 2 adds 19 (3 becomes 22), so the
// results of codes 1 to 3 don't overlap and the kind can be read back. No booklet, 0 or the
// unknown 9 leave the code as it is.
TEST(ExcCouplings, BindingCodesAndTheBookletKind) {
  Recorded plain;
  EXPECT_EQ(ExcComposeBindingCode(&plain.session, 3), 3);
  struct Case {
    INT32 booklet, code, composed;
  } cases[] = {{0, 3, 3}, {1, 3, 19}, {1, 2, 18}, {2, 1, 20}, {2, 3, 22}, {9, 3, 3}};
  for (const Case& c : cases) {
    Recorded r;
    r.Set(kPjlSessionBooklet, c.booklet);
    EXPECT_EQ(ExcComposeBindingCode(&r.session, c.code), c.composed) << c.booklet << " " << c.code;
  }
  // Read back: the binding code tells the booklet kind.
  Recorded r;
  // 22 is what booklet 2 makes of code 3 in the table above. The recorded 0 disagrees on purpose,
  // so the 2 expected below can only come from the binding code.
  r.Set(kPjlSessionBooklet, 0).Set(opt::kdmDuplexType, 22);
  ExcReadBackBooklet(&r.session);
  // Ids count from 1 and the arrays from 0, hence the minus one.
  EXPECT_EQ(r.values[kPjlSessionBooklet - 1], 2);
}

// Valid ids run from 1 to kExcSlotCount inclusive, so both neighbours of that range are tried
// along with its last slot.
TEST(ExcCouplings, SlotsOutsideTheSessionAreRefused) {
  Recorded r;
  EXPECT_EQ(ExcMarkTouched(&r.session, 0, 1), -1);
  EXPECT_EQ(ExcMarkTouched(&r.session, kExcSlotCount + 1, 1), -1);
  EXPECT_EQ(ExcMarkTouched(&r.session, kExcSlotCount, 1), 0);
  EXPECT_EQ(ExcValueChanged(&r.session, kExcSlotCount, 1), 0);
  EXPECT_EQ(ExcValueChanged(&r.session, kExcSlotCount, 2), 1);
  // A slot with nothing recorded counts as unchanged, not as an error.
  EXPECT_EQ(ExcValueChanged(&r.session, 9999, 2), 0);
  EXPECT_EQ(ExcCheckRequiredVariables(&r.session), -1);
  r.Set(opt::dmPaperSize, 9).Set(opt::dmOrientation, 1).Set(opt::kdmOutPaperSize, 9);
  EXPECT_EQ(ExcCheckRequiredVariables(&r.session), -1);
  // The source is the last of the four settings the check wants; with the other three alone it
  // still gave -1.
  r.Set(opt::dmDefaultSource, 7);
  EXPECT_EQ(ExcCheckRequiredVariables(&r.session), 0);
}

// The result is 64 bits wide but the accepted range is that of a signed 32-bit number. Signs are
// allowed; blanks, quotes and trailing letters are not.
TEST(ExcValues, DecimalText) {
  struct Case {
    const char* text;
    bool ok;
    INT64 value;
  } cases[] = {{"0", true, 0},
               {"42", true, 42},
               {"-7", true, -7},
               {"+5", true, 5},
               {"2147483647", true, 0x7FFFFFFF},
               {"-2147483648", true, -0x80000000LL},
               {"2147483648", false, 0},
               {"99999999999999999999", false, 0},
               {"", false, 0},
               {"-", false, 0},
               {"12a", false, 0},
               {"\"3\"", false, 0},
               {" 3", false, 0}};
  for (const Case& c : cases) {
    // Starts at -1 so that the zero expected for refused text proves the parser writes its result
    // on failure too.
    INT64 v = -1;
    EXPECT_EQ(ExcParseDecimal(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// Returns a pointer into the table itself, or null when no record has exactly this name; records
// without a name are skipped.
const PjlVariable* Variable(const char* name) {
  const TableDescriptor* t = TblGetPjlVarTable();
  const PjlVariable* v = TblRecords<PjlVariable>(t);
  for (UINT64 i = 0; i < t->count; ++i)
    if (v[i].name && std::strcmp(v[i].name, name) == 0) return &v[i];
  return nullptr;
}

TEST(ExcValues, WordsAndNumbersOfTheVocabulary) {
  const PjlVariable* outbin = Variable("OUTBIN");
  ASSERT_NE(outbin, nullptr);
  EXPECT_EQ(ExcWordToValue(outbin, "LOWER"), 4);
  EXPECT_EQ(ExcWordToValue(outbin, "OPTIONALOUTPUTBIN1"), 0);  // an alias record applies like any other
  // An unknown word gives 0, the same number the alias above yields, so the result alone can't
  // tell the two apart.
  EXPECT_EQ(ExcWordToValue(outbin, "NOWHERE"), 0);
  char word[32];
  int index = -1;
  // The returned size counts the terminator: five letters of LOWER and the NUL make 6.
  EXPECT_EQ(ExcFindValueRecordText(nullptr, outbin, 4, sizeof(word), word, false, &index), 6u);
  EXPECT_STREQ(word, "LOWER");
  EXPECT_EQ(index, 1);
  // Five bytes would hold the letters but not the terminator, so this is the largest buffer that
  // is still too small.
  EXPECT_EQ(ExcFindValueRecordText(nullptr, outbin, 4, 5, word, false, &index), 6u);  // too small: size only
  EXPECT_EQ(ExcFindValueRecordText(nullptr, outbin, 12345, sizeof(word), word, false, &index), 0u);
  // The default record matches any value.
  const PjlVariable* collate = Variable("COLLATE");
  EXPECT_EQ(ExcFindValueRecordText(nullptr, collate, 77, sizeof(word), word, false, &index), 4u);
  EXPECT_STREQ(word, "OFF");
  // The scale descriptor has no scale pair: numbers pass unchanged, never divided by zero.
  const PjlVariable* scale = Variable("PAPERSCALEH");
  EXPECT_EQ(ExcTextToNumber(scale, "150"), 150);
  EXPECT_EQ(ExcNumberToText(scale, 150, sizeof(word), word, nullptr), 4u);
  EXPECT_STREQ(word, "150");
  EXPECT_EQ(ExcTextToNumber(scale, "junk"), 0);
}

// A linked setting the session recorded differently picks the record that
// agrees; a dependents list that disagrees gives no text.
TEST(ExcValues, RecordTextFollowsTheSession) {
  const PjlVariable* nup = Variable("NUP");
  Recorded r;
  r.Set(opt::kdmNUPPOSTKind, 1).Set(opt::kdmFuncSelectNup, 1);
  char word[32];
  EXPECT_EQ(ExcFindValueRecordText(&r.session, nup, 1, sizeof(word), word, false, nullptr), 7u);
  EXPECT_STREQ(word, "2IN1P1");
  // Overwrites just the one slot; kdmNUPPOSTKind keeps its 1 from above.
  r.Set(opt::kdmFuncSelectNup, 0);
  EXPECT_EQ(ExcFindValueRecordText(&r.session, nup, 0, sizeof(word), word, false, nullptr), 4u);
  EXPECT_STREQ(word, "OFF");
}

// Absolute means a drive with a backslash after the colon, or two leading backslashes. C:x and \x
// still depend on the current directory or drive, so they don't count.
TEST(ExcHelpers, AbsolutePaths) {
  struct Case {
    const WCHAR* path;
    int absolute;
  } cases[] = {{TEXT("C:\\x"), 1}, {TEXT("\\\\srv\\share"), 1},
               {TEXT("C:x"), 0},   {TEXT("x\\y"), 0},
               {TEXT("\\x"), 0},   {TEXT("C"), 0},
               {TEXT(""), 0},      {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(StrIsAbsolutePath(c.path), c.absolute);
}

// Error 102 is the one mapped to success. Codes without a mapping of their own, 0 included, fall
// to 200.
TEST(ExcHelpers, DeviceQueryErrorsAndJobControlSizes) {
  struct Case {
    DWORD error;
    int mapped;
  } cases[] = {{102, 0}, {14, 201}, {56, 201}, {10, 202}, {2, 200}, {1234, 200}, {0, 200}};
  for (const Case& c : cases) EXPECT_EQ(BidiMapErrorCode(c.error), c.mapped) << c.error;
  struct Size {
    DWORD kind, bytes;
  } sizes[] = {{1, 18}, {2, 34}, {5, 34}, {6, 130}, {8, 18}, {9, 258}, {0, 2}};
  for (const Size& s : sizes) EXPECT_EQ(JobCtlItemSize(s.kind), s.bytes) << s.kind;
}

}  // namespace
