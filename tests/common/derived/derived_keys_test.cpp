/*
 * Checks option keys and answers that are worked out from other keys: locks, authentication
 * fields, finisher variants, device answers and accepted input characters. Most tests build a
 * fresh context, set raw keys, call one function and read the keys or its result back. Many keys
 * are given by their numeric id, so these tests also pin the id each function reads or writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/derived/auth_fields.h"
#include "common/derived/input_char.h"
#include "common/derived/lock_helpers.h"
#include "common/lookup/default_other.h"
#include "common/lookup/device_answer_keys.h"
#include "common/lookup/finisher_table.h"
#include "common/optionkeys/option_keys.h"
#include "tests/support/option_context.h"
#include "tests/support/sandbox_test.h"

namespace {

TEST(LockBits, EachTestReadsItsBit) {
  using Test = BOOL (*)(DriverContext*);
  struct Case {
    WORD bit;
    Test test;
  } const cases[] = {
      {10418, OptIsDefaultLocked},   {10419, OptIsTrayLocked},       {10420, OptIsMediaLocked},
      {10421, OptIsNupLocked},       {10422, OptIsNupAllLocked},     {10423, OptIsDuplexLocked},
      {10424, OptIsPrintTypeLocked}, {10425, OptIsResolutionLocked}, {10426, OptIsColorLocked},
  };
  for (const Case& c : cases) {
    // A new context for each case keeps the bit of the previous case from leaking into this one.
    kelptest::OptionContext ctx;
    EXPECT_FALSE(OptAnyLockBitSet(ctx));
    OptSetRaw(ctx, c.bit, 1);
    EXPECT_TRUE(OptAnyLockBitSet(ctx)) << c.bit;
    // Runs all nine tests against the single bit set, so a function that reads a neighbour's id
    // fails here.
    for (const Case& other : cases)
      EXPECT_EQ(other.test(ctx) != FALSE, other.bit == c.bit) << c.bit << " " << other.bit;
  }
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, 10433, 1);  // kdmLock001InfoBit7 counts as a lock bit
  EXPECT_TRUE(OptAnyLockBitSet(ctx));
  OptSetRaw(ctx, 10433, 0);
  OptSetRaw(ctx, opt::kdmLockInfoLockSmallPaperTray, 1);  // the lock-info word is no lock bit
  EXPECT_FALSE(OptAnyLockBitSet(ctx));
  OptSetRaw(ctx, opt::kdmLockInfoLockInfo, 1);
  EXPECT_EQ(OptGetLockInfo(ctx), 1u);
}

// The third argument is the lock judge's result: 1 locks, 0 does not, and -1 leaves the decision
// to the lock key in the last argument. With only 10420 set, -1 locks through 10420 but not
// through 10421, and key 0 locks nothing.
TEST(LockBits, ItemLock) {
  kelptest::OptionContext ctx;
  OptSetRaw(ctx, 10420, 1);
  EXPECT_FALSE(DerIsItemLockedBy(ctx, false, 1, 10420)) << "an item without its lock flag is never locked";
  EXPECT_TRUE(DerIsItemLockedBy(ctx, true, 1, 0));
  EXPECT_FALSE(DerIsItemLockedBy(ctx, true, 0, 10420)) << "a lock judge decides over the lock key";
  EXPECT_TRUE(DerIsItemLockedBy(ctx, true, -1, 10420));
  EXPECT_FALSE(DerIsItemLockedBy(ctx, true, -1, 10421));
  EXPECT_FALSE(DerIsItemLockedBy(ctx, true, -1, 0));
}

// The raw value of a text key is the address of its field, so the text is written in place. At
// most the field size less one byte is copied, which cuts a longer text and keeps the final zero.
// A failed assertion here returns from this helper only, and the calling test goes on.
void PutText(DriverContext* ctx, WORD id, const char* text) {
  OptionKey* key = nullptr;
  char* field = reinterpret_cast<char*>(static_cast<ULONG_PTR>(OptGetRaw(ctx, id, &key)));
  ASSERT_NE(field, nullptr);
  std::memset(field, 0, TblTypeSize(key->typeCode));
  std::strncpy(field, text, TblTypeSize(key->typeCode) - 1);
}

// In mask and result, bit 1 is the user name, 2 the password and 4 the network key. An empty
// password in secure mode gives 1 + 4 = 5, and mask 2 narrows three filled texts to 2.
TEST(AuthFields, FilledTextsByModeAndMask) {
  struct Case {
    DWORD mode, secure;
    const char *user, *password, *key;
    DWORD mask, filled;
  } const cases[] = {
      {0, 1, "u", "p", "k", 7, 0},  // authentication off
      {1, 0, "u", "p", "k", 7, 3},  // the network key counts only in secure mode
      {1, 1, "u", "p", "k", 7, 7}, {1, 1, "u", "", "k", 7, 5},
      {1, 1, "", "", "", 7, 0},    {1, 1, "u", "p", "k", 2, 2},
  };
  for (const Case& c : cases) {
    kelptest::OptionContext ctx;
    OptSetRaw(ctx, opt::kdmPrnFuncAuthenticationMode, c.mode);
    OptSetRaw(ctx, opt::kdmPrnFuncAuthenticationSecureMode, c.secure);
    PutText(ctx, opt::wdmAuthenticationUserName, c.user);
    PutText(ctx, opt::wdmAuthenticationPassword, c.password);
    PutText(ctx, opt::wdmAuthenticationNetworkKey, c.key);
    EXPECT_EQ(OptGetFilledAuthFields(ctx, c.mask), c.filled)
        << c.mode << c.secure << " '" << c.user << "' '" << c.password << "' '" << c.key << "' " << c.mask;
  }
}

class AuthCharsets : public kelptest::SandboxTest {};

TEST_F(AuthCharsets, StoreTheCodeOfTheAnsiCodePage) {
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  kelptest::OptionContext ctx;
  // The second argument selects the fields by bit: 1 stores the user name's character set only, so
  // the password key stays 0, while 3 below stores both.
  OptSetAuthCharsets(ctx, 1);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmAuthUserNameCharSet), 1u);  // Shift JIS
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmAuthPasswordCharSet), 0u);
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(1252));
  OptSetAuthCharsets(ctx, 3);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmAuthUserNameCharSet), 2u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmAuthPasswordCharSet), 2u);
}

// The first marker triggers phase 1 and the second phase 2. Code 132 with both ends with 10098 on
// and 10074, 10077 and 10101 off. The rows with the first marker alone also expect 10077 off, so
// that change belongs to phase 1.
TEST(FinisherVariant, PhasesByMarkerAndCode) {
  struct Case {
    DWORD code;
    bool marker1, marker2;
    std::vector<WORD> on, off;  // keys that end up 1 / 0 (all start as the opposite)
  } const cases[] = {
      {133, true, true, {}, {10075, 10077, 10101}},  // EU on in phase 1, off again in phase 2
      {133, true, false, {10075}, {10077}},
      {132, true, true, {10098}, {10074, 10077, 10101}},
      {132, false, true, {10098}, {10074, 10101}},
      {0, true, true, {10101}, {10077}},
      {134, true, false, {10076}, {10100, 10077}},
      {12, true, true, {10099}, {10101}},
      {142, false, true, {10103}, {10101}},
      {145, true, true, {}, {}},  // a variant with no keys of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " markers " << c.marker1 << c.marker2);
    kelptest::OptionContext ctx;
    // Starting from the opposite value makes a key that the call never touches fail the check.
    for (WORD id : c.on) OptSetRaw(ctx, id, 0);
    for (WORD id : c.off) OptSetRaw(ctx, id, 1);
    OptSetRaw(ctx, opt::kdmOutputOptionTypeFin2000, c.marker1);
    OptSetRaw(ctx, opt::kdmOutputOption2TypeFin1Dom, c.marker2);
    OptApplyFinisherVariant(c.code, ctx);
    for (WORD id : c.on) EXPECT_EQ(OptGetRaw(ctx, id), 1u) << id;
    for (WORD id : c.off) EXPECT_EQ(OptGetRaw(ctx, id), 0u) << id;
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmOutputOptionTypeFin2000), 0u) << "markers are cleared";
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmOutputOption2TypeFin1Dom), 0u);
  }
  // Without markers nothing changes.
  kelptest::OptionContext ctx;
  // 10077 starts at 1 because code 132 would clear it if the first marker were set.
  OptSetRaw(ctx, 10077, 1);
  OptApplyFinisherVariant(132, ctx);
  EXPECT_EQ(OptGetRaw(ctx, 10077), 1u);
  EXPECT_EQ(OptGetRaw(ctx, 10074), 0u);
}

TEST(DeviceAnswerKeys, OneStepTrayAndInstalledFinisher) {
  kelptest::OptionContext ctx;
  DWORD flag = 0;
  // Neither the right option with 30 nor another option with 101 may change anything; the flag and
  // the key are set only when both match.
  OptApplyOneStepTrayCount(opt::kdmSourceOptionType1Step, 30, &flag, ctx);
  OptApplyOneStepTrayCount(opt::kdmSourceOptionTypeLCT1, 101, &flag, ctx);
  EXPECT_EQ(flag, 0u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdm1StepOptionNum), 0u);
  OptApplyOneStepTrayCount(opt::kdmSourceOptionType1Step, 101, &flag, ctx);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdm1StepOptionNum), 1u);

  // With no finisher installed the lookup still returns an entry, with id 0xFFFF, so the result is
  // dereferenced directly.
  EXPECT_EQ(TblFindInstalledFinisher(ctx)->optionId, 0xFFFF);
  OptSetRaw(ctx, 10090, 1);
  OptSetRaw(ctx, 10061, 1);
  // 10061 is found although 10090 was set first, so the order of setting does not decide.
  EXPECT_EQ(TblFindInstalledFinisher(ctx)->optionId, 10061);
}

TEST(DeviceAnswerKeys, DefaultDeviceCodeOnlyWhenEmpty) {
  kelptest::OptionContext ctx;
  // Reads the key again at each call, so the checks see the text as it is after the latest build.
  auto other = [&] {
    return std::string(reinterpret_cast<const char*>(static_cast<ULONG_PTR>(OptGetRaw(ctx, opt::kdmOther))));
  };
  OptSetRaw(ctx, opt::kdmDriverType, 1);
  OptSetRaw(ctx, opt::kdmPrinterMemory, 128);
  OptBuildDefaultOther(ctx);
  char expected[33];
  LkpBuildDefaultOtherCode(expected, sizeof(expected), 1, 128);
  EXPECT_EQ(other(), expected);
  EXPECT_NE(other(), TblGetOtherCode(1)) << "large memory patches the code";

  PutText(ctx, opt::kdmOther, "0123456789ABCD");
  OptBuildDefaultOther(ctx);
  EXPECT_EQ(other(), "0123456789ABCD") << "a code read from the device stays";
}

TEST(InputChar, ShippedBuildTakesSevenBitText) {
  EXPECT_TRUE(StrIsValidInputChar('a', kInputCharNoQuote));
  EXPECT_FALSE(StrIsValidInputChar(0xE9, kInputCharNoQuote))
      << "capability bit 2 is off in the shipped build";
  // The colon passes or fails by kind alone here, since it is seven-bit text.
  EXPECT_FALSE(StrIsValidInputChar(':', kInputCharNoQuote));
  EXPECT_TRUE(StrIsValidInputChar(':', kInputCharAny));
}

}  // namespace
