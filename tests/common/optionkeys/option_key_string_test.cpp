// Text keys: OptGetString and OptSetString.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/optionkeys/option_keys.h"
#include "platform/sandbox.h"
#include "tests/support/freed_secrets.h"
#include "tests/support/option_context.h"
#include "tests/support/sandbox_test.h"

namespace {

std::u16string Wide(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

struct StringCase {
  WORD id;
  std::u16string text;
  std::string stored;  // field bytes up to the first zero (UTF-16 fields: as UTF-8-free ASCII)
  std::u16string read;
};

// kdmUserID is 9 ANSI bytes, dmFormName 32 UTF-16 characters.
const StringCase kCases[] = {
    {opt::kdmUserID, u"", "", u""},
    {opt::kdmUserID, u"AB12", "AB12", u"AB12"},
    {opt::kdmUserID, u"ABCDEFGH", "ABCDEFGH", u"ABCDEFGH"},
    {opt::kdmUserID, u"ABCDEFGHIJK", "ABCDEFGH", u"ABCDEFGH"},  // cut, terminated
    {opt::kdmUserID, u"Caf\u00e9", "Caf\xe9", u"Caf\u00e9"},    // code page 1252
    {opt::dmFormName, u"Letter", "", u"Letter"},
    {opt::dmFormName, std::u16string(40, u'x'), "", std::u16string(31, u'x')},
};

TEST(OptionKeyString, SetAndGetCutAndTerminated) {
  for (const StringCase& c : kCases) {
    kelptest::OptionContext ctx;
    OptionKey* key = OptFindKey(ctx, c.id);
    BYTE* field = OptGetValuePtr(ctx, key);
    std::memset(field, 0x7A, TblTypeSize(key->typeCode));
    EXPECT_EQ(OptSetString(ctx, key, reinterpret_cast<const WCHAR*>(c.text.c_str())), field);
    EXPECT_EQ(key->state & kStateChangeMask, UINT64{kStateChanged});
    const UINT size = TblTypeSize(key->typeCode);
    if (TblIsAnsiType(TblValueType(key->typeCode))) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(field)), c.stored) << "id " << c.id;
      EXPECT_EQ(field[size - 1], 0);
    } else {
      EXPECT_EQ(field[size - 1], 0);
      EXPECT_EQ(field[size - 2], 0);
    }
    WCHAR out[64];
    EXPECT_EQ(OptGetString(ctx, key, out, 64), field);
    EXPECT_EQ(Wide(out), c.read) << "id " << c.id;
  }
}

TEST(OptionKeyString, BuffersAndOtherKeys) {
  kelptest::OptionContext ctx;
  OptionKey* user = OptFindKey(ctx, opt::kdmUserID);
  OptSetString(ctx, user, reinterpret_cast<const WCHAR*>(u"ABCDEFGH"));
  WCHAR small[4];
  OptGetString(ctx, user, small, 4);
  EXPECT_EQ(Wide(small), u"ABC") << "the caller's buffer bounds the copy";

  // A full field without a terminator reads cut, never past the field.
  std::memset(OptGetValuePtr(ctx, user), 'Q', 9);
  WCHAR out[32];
  OptGetString(ctx, user, out, 32);
  EXPECT_EQ(Wide(out), u"QQQQQQQQ");

  OptionKey* number = OptFindKey(ctx, opt::kdmTray1Paper);
  OptSetRaw(ctx, opt::kdmTray1Paper, 9);
  EXPECT_NE(OptGetString(ctx, number, out, 32), nullptr);
  EXPECT_EQ(Wide(out), u"wrong");
  EXPECT_NE(OptSetString(ctx, number, reinterpret_cast<const WCHAR*>(u"12")), nullptr);
  EXPECT_EQ(OptGetRaw(ctx, opt::kdmTray1Paper), 0u) << "a numeric key keeps its cleared field";

  EXPECT_EQ(OptGetString(ctx, user, nullptr, 32), nullptr);
  EXPECT_EQ(OptSetString(ctx, user, nullptr), nullptr);
  EXPECT_EQ(OptGetString(ctx, nullptr, out, 32), nullptr);
}

// A password typed into its field, keystroke by keystroke, as the edit's
// binding stores and shows it: no temporary copy of the helpers goes back to
// a heap with the text still in it (an 8-bit password field and a UTF-16
// text field).
TEST(OptionKeyString, TypedTextLeavesNoFreedCopy) {
  const std::u16string secret = u"Pw7741";
  for (WORD id : {opt::kdmJOBPassword, opt::dmFormName}) {
    SCOPED_TRACE(id);
    kelptest::OptionContext ctx;
    OptionKey* key = OptFindKey(ctx, id);
    ASSERT_NE(key, nullptr);
    kelptest::FreedSecretWatch watch({"Pw7741"});
    for (size_t n = 1; n <= secret.size(); ++n) {
      const std::u16string typed = secret.substr(0, n);
      OptSetString(ctx, key, reinterpret_cast<const WCHAR*>(typed.c_str()));
      WCHAR shown[64];
      OptGetString(ctx, key, shown, 64);
    }
    EXPECT_EQ(watch.found(), 0);
  }
}

class OptionKeyStringCodePage : public kelptest::SandboxTest {};

TEST_F(OptionKeyStringCodePage, ADoubleByteCharacterIsNeverSplit) {
  ASSERT_TRUE(kelp::sandbox::SetAnsiCodePage(932));
  kelptest::OptionContext ctx;
  OptionKey* user = OptFindKey(ctx, opt::kdmUserID);  // room for 8 bytes
  // Seven single bytes and one double-byte character: 9 bytes, the last one cut whole.
  OptSetString(ctx, user, reinterpret_cast<const WCHAR*>(u"ABCDEFG\u65e5"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(OptGetValuePtr(ctx, user))), "ABCDEFG");
  OptSetString(ctx, user, reinterpret_cast<const WCHAR*>(u"ABCDEF\u65e5"));
  WCHAR out[16];
  OptGetString(ctx, user, out, 16);
  EXPECT_EQ(Wide(out), u"ABCDEF\u65e5");
}

}  // namespace
