/*
 * Checks the text shown for an option's stored value, covering list choices, booleans, lengths,
 * plain numbers, strings and watermark names. The fixture replaces the sheet's string loader with
 * a small table, so every expected word can be traced to a string id. Most cases store a raw value
 * in the fixture's context and then call the Format helper, which also checks the buffer limits.
 * The last test goes by symbol number instead, on a context of its own that has a model
 * description.
 */
#include "common/valuemap/display_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "common/context/context_seams.h"
#include "common/optionkeys/option_keys.h"
#include "common/valuemap/option_choices.h"
#include "tests/support/option_context.h"
#include "tests/support/rule_context.h"

namespace {

// Reads up to the terminator, so the buffer must hold a terminated text.
std::u16string Text(const WCHAR* s) { return std::u16string(reinterpret_cast<const char16_t*>(s)); }

// The user-interface strings of these tests, served through the sheet seam
// (the units as the string tables hold them: the number is parted from its
// unit by a space of its own).
const std::map<UINT, std::u16string> kStrings = {
    {13479, u"Portrait"}, {7009, u"A4"}, {370, u"On"}, {371, u"Off"},
    {96, u"None"},        {501, u"mm"},  {502, u"%"},  {13480, u"Landscape"},
};

class DisplayText : public ::testing::Test {
 protected:
  // The seams are shared by the whole process, so the old set is saved before the loader is
  // replaced. The replacement writes nothing for an id outside kStrings, and otherwise cuts the
  // text to capacity - 1 units to leave room for the terminator.
  void SetUp() override {
    saved_ = CtxSeams();
    CtxSeams().sheets.loadString = [](DriverContext*, UINT id, WCHAR* buffer, DWORD capacity, BOOL) {
      auto it = kStrings.find(id);
      if (it == kStrings.end() || capacity == 0) return;
      const size_t n = std::min<size_t>(it->second.size(), capacity - 1);
      std::memcpy(buffer, it->second.data(), n * sizeof(WCHAR));
      buffer[n] = 0;
    };
  }
  // The watermark test installs an item text reader and leaves it in place; clearing it here keeps
  // it from answering in later tests.
  void TearDown() override {
    CtxSeams() = saved_;
    VmapSetItemTextReader(nullptr);
  }

  // Formats one option into a buffer filled with '#', so that a write past the given length shows
  // up. The length must be 1 to 64, because buffer[length - 1] is read below.
  std::u16string Format(WORD id, int kind, UINT unit = 0, DWORD length = 64) {
    WCHAR buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), WCHAR('#'));
    VmapFormatValueTextFor(ctx_, OptFindKey(ctx_, id), kind, unit, buffer, length);
    EXPECT_EQ(buffer[length - 1] == 0 || Text(buffer).size() < length, true)
        << "the text ends inside the buffer";
    for (DWORD i = length; i < 64; ++i)
      EXPECT_EQ(buffer[i], WCHAR('#')) << "nothing is written beyond the length";
    return Text(buffer);
  }

  kelptest::OptionContext ctx_;
  ContextSeams saved_;
};

TEST_F(DisplayText, ListChoicesBooleansAndMissingStrings) {
  OptSetRaw(ctx_, opt::dmOrientation, 1);  // choice 2026, shown as string 13479
  EXPECT_EQ(Format(opt::dmOrientation, kOptionKindPickOne), u"Portrait");
  OptSetRaw(ctx_, opt::dmPaperSize, 9);  // choice 7009
  EXPECT_EQ(Format(opt::dmPaperSize, kOptionKindPickMany), u"A4");
  OptSetRaw(ctx_, opt::dmPaperSize, 11);  // choice 7011 has no string
  EXPECT_EQ(Format(opt::dmPaperSize, kOptionKindPickOne), u"7011 is not string-ID");
  // Eight units hold seven characters and the terminator.
  EXPECT_EQ(Format(opt::dmPaperSize, kOptionKindPickOne, 0, 8), u"7011 is") << "cut to the caller's length";

  OptSetRaw(ctx_, opt::kdmFuncSelectScale, 1);
  EXPECT_EQ(Format(opt::kdmFuncSelectScale, kOptionKindBoolean), u"On");
  OptSetRaw(ctx_, opt::kdmFuncSelectScale, 0);
  EXPECT_EQ(Format(opt::kdmFuncSelectScale, kOptionKindBoolean), u"Off");
}

TEST_F(DisplayText, NumbersInTheDisplayUnit) {
  OptionKey* width = OptFindKey(ctx_, opt::wdmFreeSizeWidth);
  // Marks the key as a length, so that its value in 1/1200 inch is shown in the display unit.
  width->uiFlags |= kUiLengthInUserUnit;
  struct Case {
    DWORD unit, language, value;
    const char16_t* text;
  } const cases[] = {
      {0, 1, 2480, u"52.5 mm"},  // 52.49 mm in 0.1 mm is 525
      {0, 4, 2480, u"52,5 mm"},  // German writes a decimal comma
      {0, 0, 2480, u"52.5 mm"},  // Japanese does not
      {1, 1, 2480, u"2.07 mm"},  // 0.01 inch: 207 (the unit string is the option's own)
      {1, 1, 12, u"0.01 mm"},   {1, 15, 14412, u"12,01 mm"}, {0, 16, 0, u"0.0 mm"},
  };
  // Unit and language are options of the same context, so both are stored before the text is asked
  // for.
  for (const Case& c : cases) {
    OptSetRaw(ctx_, opt::kdmDspUnit, c.unit);
    OptSetRaw(ctx_, opt::kdmLanguageID, c.language);
    OptSetRaw(ctx_, opt::wdmFreeSizeWidth, c.value);
    EXPECT_EQ(Format(opt::wdmFreeSizeWidth, kOptionKindNumeric, 501), c.text) << c.unit << " " << c.language;
  }
  // The last row above left a metric 0 in the key; "0.0" and its terminator fill all four units,
  // so nothing of " mm" fits.
  EXPECT_EQ(Format(opt::wdmFreeSizeWidth, kOptionKindNumeric, 501, 4), u"0.0")
      << "the unit is appended only within the room left";

  OptSetRaw(ctx_, opt::kdmScaleH, 150);  // not a length: the number as it is
  EXPECT_EQ(Format(opt::kdmScaleH, kOptionKindNumeric, 502), u"150 %");
  // The low byte is 0xF6, which is 246 unsigned and 246 - 256 = -10 signed.
  OptSetRaw(ctx_, opt::wdmBrightnessText, 0xFFFFFFF6u);  // a signed byte of -10
  EXPECT_EQ(Format(opt::wdmBrightnessText, kOptionKindNumeric), u"-10");
}

TEST_F(DisplayText, TextsAndWatermarks) {
  OptSetString(ctx_, OptFindKey(ctx_, opt::wdmPresetName), TEXT("Booklet A4"));
  EXPECT_EQ(Format(opt::wdmPresetName, kOptionKindString), u"Booklet A4");
  EXPECT_EQ(Format(opt::wdmPresetName, kOptionKindString, 0, 5), u"Book");

  // No option kind is passed for these keys (0), so the text follows from the key itself. The
  // Japanese names are not in kStrings; both 0 and 128 give "None".
  struct Case {
    DWORD kind;
    const char16_t* text;
  } const kinds[] = {{1, u"文字ｽﾀﾝﾌﾟ"}, {2, u"ｲﾒｰｼﾞｽﾀﾝﾌﾟ"}, {3, u"合成"}, {0, u"None"}, {128, u"None"}};
  for (const Case& c : kinds) {
    OptSetRaw(ctx_, opt::kdmWmKind, c.kind);
    EXPECT_EQ(Format(opt::kdmWmKind, 0), c.text) << c.kind;
  }

  // Gives "Logo" for control 2339 alone, so the result also proves which control the image stamp's
  // name is read from.
  VmapSetItemTextReader([](DriverContext*, WORD control, WCHAR* buffer, DWORD capacity) {
    const std::u16string name = control == 2339 ? u"Logo" : u"Other";
    const size_t n = std::min<size_t>(name.size(), capacity - 1);
    std::memcpy(buffer, name.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
  });
  OptSetRaw(ctx_, opt::kdmWmKind, 2);
  EXPECT_EQ(Format(opt::kdmWmID, 0), u"Logo") << "the image stamp's name";
  // The reader is still installed and would answer, so "None" shows that the kind is tested first.
  OptSetRaw(ctx_, opt::kdmWmKind, 0);
  EXPECT_EQ(Format(opt::kdmWmID, 0), u"None");

  OptSetRaw(ctx_, opt::kdmNUPLine, 3);  // any other key of no described kind: the number
  EXPECT_EQ(Format(opt::kdmNUPLine, 0), u"3");
}

TEST_F(DisplayText, ResourceStringsIntoTextKeys) {
  OptSetFromResource(ctx_, opt::wdmPresetName, 7009);
  // The raw value of a text key is the address of its narrow string, hence the casts.
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(static_cast<ULONG_PTR>(OptGetRaw(ctx_, opt::wdmPresetName)))),
      "A4");
  OptSetFromResource(ctx_, opt::dmOrientation, 2027);  // not a text key: a choice
  EXPECT_EQ(OptGetRaw(ctx_, opt::dmOrientation), 2u);
}

// By symbol number, on the sample model: the option's kind and unit come from
// its description node.
TEST_F(DisplayText, BySymbolOnTheSampleModel) {
  // This context is separate from ctx_, but the loader set in SetUp serves it too, which is why
  // "Landscape" is found in kStrings.
  kelptest::RuleContext ctx;
  ASSERT_NE(ctx.description(), nullptr);
  auto format = [&](WORD id) {
    WCHAR buffer[64];
    OptFormatValueText(ctx, static_cast<WORD>(OptFindKey(ctx, id)->symbolId), buffer, 64);
    return Text(buffer);
  };
  OptSetRaw(ctx, opt::dmOrientation, 2);
  EXPECT_EQ(format(opt::dmOrientation), u"Landscape");
  OptSetRaw(ctx, opt::dmCopies, 12);
  EXPECT_EQ(format(opt::dmCopies), u"12") << "Numeric, without a unit string";
  OptSetRaw(ctx, opt::kdmSourceOptionTypeDuplex, 1);
  EXPECT_EQ(format(opt::kdmSourceOptionTypeDuplex), u"On") << "Boolean";

  // The leading 'x' makes the empty result below prove that a terminator was written.
  WCHAR buffer[8] = {'x', 0};
  OptFormatValueText(ctx, 0xFFF0, buffer, 8);
  EXPECT_EQ(Text(buffer), u"") << "a symbol of no key";
  OptFormatValueText(ctx, static_cast<WORD>(OptFindKey(ctx, opt::dmOrientation)->symbolId), buffer,
                     0);  // no room: untouched
  EXPECT_EQ(Text(buffer), u"");
}

}  // namespace
