// The public device-mode fields on contexts of the sample printer: what a
// merge takes from an application's device mode, and the check of the
// context's own fields against the description when defaults are built.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/public_fields.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/units/length_units.h"
#include "tests/support/sample_driver.h"

namespace {

using namespace dm;

// A feature module that records the events of the public fields and answers
// event 32 with a fixed value when asked to.
struct Recorder {
  // Static because Event is called through a plain function pointer and has no instance to reach.
  // The state therefore outlives a test, and SetUp resets it.
  static inline std::vector<DWORD> events;
  // A negative value means no answer; zero and above are handed out as the default.
  static inline LONG answer32 = -1;
  static int Event(DriverContext*, DWORD event, void* params, void*) {
    // Other events are left out of the record, so that tests can compare the whole vector with the
    // events they expect.
    if (event == kEventOptionDefault || event == kEventFreeSizeTaken) events.push_back(event);
    if (event == kEventOptionDefault && answer32 >= 0) {
      // The answer goes back through the event's parameters, and the return value 1 tells the
      // caller that there is one. In the other cases 0 leaves the caller to its own default.
      UcfEventParams<kEventOptionDefault>(params)->value = static_cast<DWORD>(answer32);
      return 1;
    }
    return 0;
  }
  static const UcfModule* Table(int* count) {
    // A static table, because the caller keeps using the returned pointer after this function has
    // ended.
    static const UcfModule table[] = {{4, nullptr, nullptr, nullptr, Event}};
    *count = 1;
    return table;
  }
};

// Fixture for one sample printer and one context at a time. A test may call ExtendDescription
// first, then Open, and then works on ctx_->settings through Merge, Field and Fields.
class PublicFieldsTest : public kelptest::SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    // Installed before any test calls Open, so that the context is built with the recorder in
    // place.
    CtxSeams().modules.table = Recorder::Table;
    Recorder::events.clear();
    Recorder::answer32 = -1;
  }
  void TearDown() override {
    // The context goes before the printer handle it was built on, and both go before the base
    // fixture is torn down. The null checks cover tests that never opened a context or have
    // already closed theirs.
    if (ctx_) CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    if (printer_) ClosePrinter(printer_);
    SampleDriverTest::TearDown();
  }

  // Appends option blocks to the sample description before any context reads it.
  void ExtendDescription(const std::string& blocks) {
    const std::filesystem::path path =
        std::filesystem::path(kelp::sandbox::HostPath(kelp::sandbox::DriverDirectory())) / "KC52M311.KDS";
    // Binary mode keeps the CR LF pairs as written. The leading line break in the next statement
    // starts the blocks on a line of their own even if the description ends without one.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << "\r\n" << blocks;
  }

  // Overwrites ctx_ and printer_, so a test that calls it again has to release both first. EXPECT
  // is used throughout because the ASSERT macros need a function returning void.
  DriverContext* Open() {
    kelp::sandbox::PrinterSetup p;
    p.name = u"Office";
    p.driver = driver_;
    EXPECT_TRUE(kelp::sandbox::InstallPrinter(p));
    std::u16string name = p.name;
    EXPECT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer_, nullptr));
    ctx_ = CtxBuild(printer_, printer_, 0, kCtxKindUi, 0, nullptr);
    EXPECT_NE(ctx_, nullptr);
    return ctx_;
  }

  // An incoming device mode: the context's own public part with the given
  // dmFields and edits.
  std::vector<BYTE> Incoming(DWORD fields, const std::function<void(BYTE*)>& edit = {}) {
    // A full copy, so fields that the test does not edit carry the working values. The dmFields
    // given here replace the copied bits and so decide which fields are offered; the edit runs
    // last and may override anything.
    std::vector<BYTE> in(ctx_->settings, ctx_->settings + kDevmodeSize);
    Put32(in.data(), kOffFields, fields);
    if (edit) edit(in.data());
    return in;
  }
  void Merge(const std::vector<BYTE>& in) { DmMergePublicFields(ctx_->settings, in.data(), ctx_); }

  // Signed, so that negative values such as the quality -3 compare equal to the LONG in the
  // tables.
  SHORT Field(DWORD off) const { return static_cast<SHORT>(Get16(ctx_->settings, off)); }
  DWORD Fields() const { return Get32(ctx_->settings, kOffFields); }

  DriverContext* ctx_ = nullptr;
  HANDLE printer_ = nullptr;
};

// --- Merge ---------------------------------------------------------------------

struct MergeCase {
  const char* name;
  DWORD fields;
  std::vector<std::pair<DWORD, LONG>> in;    // 16-bit fields of the incoming device mode
  std::vector<std::pair<DWORD, LONG>> want;  // 16-bit fields of the working device mode after
  // Bits that must be on in dmFields after the merge. Bits in neither mask are not checked by the
  // row.
  DWORD bitsSet;
  DWORD bitsCleared;
};

// Value and dmFields bit are judged separately. Scale 800 is kept and yet loses its bit, while
// copies 1200 falls back to 1 and keeps its bit. A paper code also clears the length and width
// bits.
TEST_F(PublicFieldsTest, MergeTakesWhatTheModelAcceptsAndDefaultsTheRest) {
  const MergeCase cases[] = {
      {"scale 0 gives 100 and clears its bit",
       kFieldScale,
       {{kOffScale, 0}},
       {{kOffScale, 100}},
       0,
       kFieldScale},
      {"scale within 1-1000 is kept", kFieldScale, {{kOffScale, 800}}, {{kOffScale, 800}}, 0, kFieldScale},
      {"scale beyond 1-1000", kFieldScale, {{kOffScale, 1200}}, {{kOffScale, 100}}, 0, kFieldScale},
      {"copies 1200 beyond 1-999", kFieldCopies, {{kOffCopies, 1200}}, {{kOffCopies, 1}}, kFieldCopies, 0},
      {"copies 500 kept", kFieldCopies, {{kOffCopies, 500}}, {{kOffCopies, 500}}, kFieldCopies, 0},
      {"copies negative", kFieldCopies, {{kOffCopies, -3}}, {{kOffCopies, 1}}, kFieldCopies, 0},
      {"orientation landscape",
       kFieldOrientation,
       {{kOffOrientation, 2}},
       {{kOffOrientation, 2}},
       kFieldOrientation,
       0},
      {"orientation 7 gives the description default",
       kFieldOrientation,
       {{kOffOrientation, 7}},
       {{kOffOrientation, 1}},
       kFieldOrientation,
       0},
      {"source tray 2",
       kFieldDefaultSource,
       {{kOffDefaultSource, 3}},
       {{kOffDefaultSource, 3}},
       kFieldDefaultSource,
       0},
      {"duplex 9 gives 1", kFieldDuplex, {{kOffDuplex, 9}}, {{kOffDuplex, 1}}, kFieldDuplex, 0},
      {"colour 5 gives 2", kFieldColor, {{kOffColor, 5}}, {{kOffColor, 2}}, kFieldColor, 0},
      {"paper code 11 (A5)",
       kFieldPaperSize,
       {{kOffPaperSize, 11}},
       {{kOffPaperSize, 11}},
       kFieldPaperSize,
       kFieldPaperLength | kFieldPaperWidth},
      {"paper code 5000 gives the description default (A4)",
       kFieldPaperSize,
       {{kOffPaperSize, 5000}},
       {{kOffPaperSize, 9}},
       kFieldPaperSize,
       kFieldPaperLength | kFieldPaperWidth},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    ASSERT_NE(ctx_, nullptr);
    auto in = Incoming(c.fields, [&](BYTE* d) {
      // The cast stores -3 as 0xFFFD, the 16-bit pattern a device mode holds for it.
      for (auto [off, v] : c.in) Put16(d, off, static_cast<WORD>(v));
    });
    Merge(in);
    for (auto [off, v] : c.want) EXPECT_EQ(Field(off), v) << "offset " << off;
    EXPECT_EQ(Fields() & c.bitsSet, c.bitsSet);
    EXPECT_EQ(Fields() & c.bitsCleared, 0u);
    EXPECT_EQ(Field(kOffYResolution), Field(kOffPrintQuality)) << "every merge copies the resolution";
    EXPECT_NE(Fields() & kFieldYResolution, 0u);
    // Each case gets a fresh context, so values merged by one row cannot satisfy the next. The
    // pointers are cleared to keep TearDown from releasing them a second time.
    CtxReleaseAs(ctx_, kCtxReleaseDestroy);
    ctx_ = nullptr;
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
}

TEST_F(PublicFieldsTest, OrientationAloneTurnsTheExtentsOfALetterPage) {
  Open();
  // The first merge gives the working device mode the extents of a letter page. The second one
  // offers the orientation bit alone, so a change of length and width can only follow from the
  // turn.
  Merge(Incoming(kFieldPaperSize, [](BYTE* d) { Put16(d, kOffPaperSize, 1); }));
  ASSERT_EQ(Field(kOffPaperSize), 1);
  const SHORT length = Field(kOffPaperLength);
  const SHORT width = Field(kOffPaperWidth);
  // With equal sides the exchange checked below would prove nothing.
  ASSERT_GT(length, width) << "portrait letter";
  Merge(Incoming(kFieldOrientation, [](BYTE* d) { Put16(d, kOffOrientation, 2); }));
  EXPECT_EQ(Field(kOffOrientation), 2);
  EXPECT_EQ(Field(kOffPaperSize), 1);
  EXPECT_EQ(Field(kOffPaperLength), width);
  EXPECT_EQ(Field(kOffPaperWidth), length);
}

TEST_F(PublicFieldsTest, UserDefinedSizeByLengthAndWidth) {
  Open();
  Merge(Incoming(kFieldPaperSize | kFieldPaperLength | kFieldPaperWidth, [](BYTE* d) {
    // Code 256 takes its size from length and width, given in tenths of a millimetre: 2970 by 2100
    // is an A4 page.
    Put16(d, kOffPaperSize, 256);
    Put16(d, kOffPaperLength, 2970);
    Put16(d, kOffPaperWidth, 2100);
  }));
  EXPECT_EQ(Field(kOffPaperSize), 256);
  EXPECT_EQ(Field(kOffPaperLength), 2970);
  EXPECT_EQ(Field(kOffPaperWidth), 2100);
  EXPECT_EQ(Fields() & (kFieldPaperLength | kFieldPaperWidth), kFieldPaperLength | kFieldPaperWidth);
  // Whether the paper size bit stays on depends on this option, so the test compares the two
  // instead of fixing one result.
  EXPECT_EQ((Fields() & kFieldPaperSize) != 0, OptGetRaw(ctx_, opt::kdmHidden2Func24) != 0);
  // The same size is also kept in the options, converted to device units at 1200, so 2970 itself
  // is not what is stored there.
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmPaperFreeSizeLength), OptUserToDevice(1, 2970, 1200));
  EXPECT_EQ(OptGetRaw(ctx_, opt::kdmPaperFreeSizeWidth), OptUserToDevice(1, 2100, 1200));
  // The exact comparison also shows that no default was asked for on the way.
  EXPECT_EQ(Recorder::events, std::vector<DWORD>{kEventFreeSizeTaken});
}

TEST_F(PublicFieldsTest, TrueTypeOptionKeepsItsBitWhenRefused) {
  Open();
  for (const bool bitBefore : {false, true}) {
    SCOPED_TRACE(bitBefore);
    // Sets the starting state of the bit. The refused value 7 becomes 3 in both passes, but the
    // bit stays as it was before the merge, unlike the copies or orientation bit.
    Put32(ctx_->settings, kOffFields, bitBefore ? (Fields() | kFieldTTOption) : (Fields() & ~kFieldTTOption));
    Merge(Incoming(kFieldTTOption, [](BYTE* d) { Put16(d, kOffTTOption, 7); }));
    EXPECT_EQ(Field(kOffTTOption), 3);
    EXPECT_EQ((Fields() & kFieldTTOption) != 0, bitBefore);
  }
  Merge(Incoming(kFieldTTOption, [](BYTE* d) { Put16(d, kOffTTOption, 2); }));
  EXPECT_EQ(Field(kOffTTOption), 2);
  EXPECT_NE(Fields() & kFieldTTOption, 0u);
}

TEST_F(PublicFieldsTest, FormNameIsTakenOnlyIntoANamedDevmode) {
  Open();
  auto named = [](const char16_t* name) {
    return [name](BYTE* d) {
      // The whole field is cleared first, so a short name leaves no tail of a longer one and is
      // terminated.
      std::memset(d + kOffFormName, 0, kNameChars * 2);
      for (DWORD i = 0; name[i]; ++i) Put16(d, kOffFormName + 2 * i, name[i]);
    };
  };
  // Into an empty name: not taken, bit cleared.
  std::memset(ctx_->settings + kOffFormName, 0, kNameChars * 2);
  // The bit is switched on beforehand, so finding it off afterwards shows that the merge cleared
  // it.
  Put32(ctx_->settings, kOffFields, Fields() | kFieldFormName);
  Merge(Incoming(kFieldFormName, named(u"Letter")));
  EXPECT_EQ(Get16(ctx_->settings, kOffFormName), 0);
  EXPECT_EQ(Fields() & kFieldFormName, 0u);
  // Into a named one: taken and bit set; an unterminated name is cut.
  named(u"A4")(ctx_->settings);
  auto in = Incoming(kFieldFormName);
  // Fills all kNameChars places and leaves no terminator. After the merge the last place holds 0
  // and the text before it is kept.
  for (DWORD i = 0; i < kNameChars; ++i) Put16(in.data(), kOffFormName + 2 * i, 'x');
  Merge(in);
  EXPECT_EQ(Get16(ctx_->settings, kOffFormName), 'x');
  EXPECT_EQ(Get16(ctx_->settings, kOffFormName + 2 * (kNameChars - 1)), 0);
  EXPECT_NE(Fields() & kFieldFormName, 0u);
  // An empty incoming name empties the working one.
  Merge(Incoming(kFieldFormName, named(u"")));
  EXPECT_EQ(Get16(ctx_->settings, kOffFormName), 0);
  EXPECT_EQ(Fields() & kFieldFormName, 0u);
}

TEST_F(PublicFieldsTest, CollateFollowsTheSortFunctionWhenNotSelected) {
  Open();
  // Without the hard disk the sort function cannot be selected, and with it back it can. The rest
  // of the test needs the second state.
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeHDD, 0);  // the sample's standard hard disk taken out
  ASSERT_FALSE(DmIsSortSelectable(ctx_)) << "sorting needs memory or a hard disk";
  OptSetRaw(ctx_, opt::kdmOutputOptionTypeHDD, 1);
  ASSERT_TRUE(DmIsSortSelectable(ctx_));
  OptSetRaw(ctx_, opt::kdmFuncSelectSort, 1);
  // No collate bit is offered, so the value comes from the sort function, which was just set to 1.
  Merge(Incoming(0));
  EXPECT_EQ(Field(kOffCollate), 1);
  EXPECT_NE(Fields() & kFieldCollate, 0u);
  // An offered value counts even when it is 0, although the sort function was set to 1 above.
  Merge(Incoming(kFieldCollate, [](BYTE* d) { Put16(d, kOffCollate, 0); }));
  EXPECT_EQ(Field(kOffCollate), 0);
  EXPECT_NE(Fields() & kFieldCollate, 0u);
}

TEST_F(PublicFieldsTest, PrintQualityOfTheModel) {
  // The description has to be extended before Open, as the context reads it while being built. The
  // second number of the quality value acts as the default: 1200 here, 600 in the check test
  // further down.
  ExtendDescription(
      "*OpenUI *KPD_dmPrintQuality: Numeric\r\n"
      "*NumericValue Quality: 1 \"1 1200 300 1200 1 0\"\r\n"
      "*CloseUI: *KPD_dmPrintQuality\r\n");
  Open();
  // Confirms that the added block was read as a numeric option; otherwise the cases below would
  // run on an undescribed quality.
  ASSERT_EQ(DescGetOptionType(opt::dmPrintQuality, ctx_), 8);
  // A predefined quality takes the description default.
  Merge(Incoming(kFieldPrintQuality, [](BYTE* d) { Put16(d, kOffPrintQuality, static_cast<WORD>(-4)); }));
  EXPECT_EQ(Field(kOffPrintQuality), 1200);
  EXPECT_EQ(Field(kOffYResolution), 1200);
  EXPECT_NE(Fields() & kFieldPrintQuality, 0u);
  // A supported one is taken.
  Merge(Incoming(kFieldPrintQuality, [](BYTE* d) { Put16(d, kOffPrintQuality, 300); }));
  EXPECT_EQ(Field(kOffPrintQuality), 300);
  // One the model refuses is what the feature modules answer to event 32.
  Recorder::answer32 = 600;
  // 600 differs from both the description default 1200 and the previous value 300, so it can only
  // be the module's answer.
  Merge(Incoming(kFieldPrintQuality, [](BYTE* d) { Put16(d, kOffPrintQuality, 5000); }));
  EXPECT_EQ(Field(kOffPrintQuality), 600);
  EXPECT_FALSE(Recorder::events.empty());
  // Just the first event is pinned; others may follow it.
  EXPECT_EQ(Recorder::events.front(), kEventOptionDefault);
}

TEST_F(PublicFieldsTest, NullDevmodesAreLeftAlone) {
  Open();
  const std::vector<BYTE> before(ctx_->settings, ctx_->settings + kDevmodeSize);
  // Either pointer being null ends the merge before anything is written, which the byte comparison
  // over the full device mode confirms.
  DmMergePublicFields(nullptr, before.data(), ctx_);
  DmMergePublicFields(ctx_->settings, nullptr, ctx_);
  EXPECT_EQ(std::memcmp(before.data(), ctx_->settings, kDevmodeSize), 0);
}

// --- Check ---------------------------------------------------------------------

TEST_F(PublicFieldsTest, DefaultsOfASampleContextAreChecked) {
  // No merge runs here: the values are those the context holds straight after being built, with
  // its fields already checked against the description.
  Open();
  const BYTE* d = ctx_->settings;
  EXPECT_EQ(Get16(d, kOffSpecVersion), 0x401);
  EXPECT_EQ(Get16(d, kOffSize), kPublicSize);
  EXPECT_EQ(Get16(d, kOffDriverExtra), kPrivateSize);
  EXPECT_EQ(Field(kOffOrientation), 1);
  EXPECT_EQ(Field(kOffPaperSize), 9);
  EXPECT_EQ(Field(kOffCopies), 1);
  EXPECT_EQ(Field(kOffDefaultSource), 7);
  EXPECT_EQ(Field(kOffPrintQuality), 600);
  EXPECT_EQ(Field(kOffScale), 100);
  EXPECT_EQ(Field(kOffTTOption), 3);
  EXPECT_EQ(Get16(d, kOffFormName), 'A');
  EXPECT_EQ(Get16(d, kOffFormName + 2), '4');
  // Bits that must be on after the build; further ones may be on too, since the comparison masks
  // them out.
  const DWORD always = kFieldOrientation | kFieldPaperSize | kFieldCopies | kFieldDefaultSource |
                       kFieldPrintQuality | kFieldDuplex | kFieldTTOption;
  EXPECT_EQ(Fields() & always, always);
  EXPECT_EQ(Fields() & kFieldFormName, 0u) << "the sample does not describe the form name";
}

// One row of the check test: value is written into the 16-bit field at off, and want is expected
// there once the check has run.
struct CheckCase {
  const char* name;
  DWORD off;
  LONG value;
  LONG want;
  DWORD bitsSet;
  DWORD bitsCleared;
};

// One context serves all rows, because each row writes its own field and then looks at that field
// and the listed bits. An unsupported value is replaced, not refused: source 15 and source 260 are
// kept, while 16 between them becomes 7.
TEST_F(PublicFieldsTest, CheckReplacesWhatTheDescriptionDoesNotSupport) {
  Open();
  const CheckCase cases[] = {
      {"orientation landscape kept", kOffOrientation, 2, 2, kFieldOrientation, 0},
      {"orientation 3", kOffOrientation, 3, 1, kFieldOrientation, 0},
      {"paper letter kept", kOffPaperSize, 1, 1, kFieldPaperSize, 0},
      {"paper 200", kOffPaperSize, 200, 9, kFieldPaperSize, 0},
      {"paper 384 kept", kOffPaperSize, 384, 384, kFieldPaperSize, 0},
      {"length not described", kOffPaperLength, 2970, 0, 0, kFieldPaperLength},
      {"length 0 untouched", kOffPaperLength, 0, 0, 0, 0},
      {"copies 999 kept", kOffCopies, 999, 999, kFieldCopies, 0},
      {"copies 0", kOffCopies, 0, 1, kFieldCopies, 0},
      {"copies 1000", kOffCopies, 1000, 1, kFieldCopies, 0},
      {"source 15 kept", kOffDefaultSource, 15, 15, kFieldDefaultSource, 0},
      {"source 16", kOffDefaultSource, 16, 7, kFieldDefaultSource, 0},
      {"source 260 kept", kOffDefaultSource, 260, 260, kFieldDefaultSource, 0},
      {"quality not described", kOffPrintQuality, 300, 600, kFieldPrintQuality, 0},
      {"scale not described", kOffScale, 50, 100, 0, 0},
      {"duplex not described", kOffDuplex, 2, 1, kFieldDuplex, 0},
      {"TrueType not described", kOffTTOption, 1, 3, kFieldTTOption, 0},
      {"Y resolution without a described quality", kOffYResolution, 300, 600, 0, 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put16(ctx_->settings, c.off, static_cast<WORD>(c.value));
    // There is no incoming device mode here; the check reads and corrects the context's own
    // fields.
    DmCheckPublicFields(ctx_);
    EXPECT_EQ(Field(c.off), c.want);
    EXPECT_EQ(Fields() & c.bitsSet, c.bitsSet);
    EXPECT_EQ(Fields() & c.bitsCleared, 0u);
  }
}

TEST_F(PublicFieldsTest, CheckOfCollateAndNames) {
  Open();
  // Gives the printer memory so that sorting can be selected, which the cases below depend on.
  OptSetRaw(ctx_, opt::kdmPrinterMemory, 256);
  // Sorting selectable: dmFields starts again from the driver's (no collate
  // bit), so the collate value follows the sort function and its bit is set.
  for (const DWORD sort : {1u, 0u}) {
    SCOPED_TRACE(sort);
    OptSetRaw(ctx_, opt::kdmFuncSelectSort, sort);
    // 7 is neither of the expected results, so reading 1 or 0 afterwards proves that the check
    // wrote the field.
    Put16(ctx_->settings, kOffCollate, 7);
    DmCheckPublicFields(ctx_);
    EXPECT_EQ(Field(kOffCollate), static_cast<SHORT>(sort));
    EXPECT_NE(Fields() & kFieldCollate, 0u);
  }
  // The device name stays as it is; a form name the description does not describe becomes "A4".
  Put16(ctx_->settings, kOffDeviceName, 'Q');
  Put16(ctx_->settings, kOffFormName, 'Z');
  DmCheckPublicFields(ctx_);
  EXPECT_EQ(Get16(ctx_->settings, kOffDeviceName), 'Q');
  EXPECT_EQ(Get16(ctx_->settings, kOffFormName), 'A');
}

TEST_F(PublicFieldsTest, CheckWithADescribedQualityAndResolution) {
  ExtendDescription(
      "*OpenUI *KPD_dmPrintQuality: Numeric\r\n"
      "*NumericValue Quality: 1 \"1 600 300 1200 1 0\"\r\n"
      "*CloseUI: *KPD_dmPrintQuality\r\n");
  Open();
  // 1200 lies within the described range and is kept; 2400 and 0 fall outside it and become the
  // default 600. The predefined quality -3 survives the check, whereas a merge replaces a
  // predefined one.
  for (const auto& [quality, want] :
       std::vector<std::pair<LONG, LONG>>{{1200, 1200}, {-3, -3}, {2400, 600}, {0, 600}}) {
    SCOPED_TRACE(quality);
    Put16(ctx_->settings, kOffPrintQuality, static_cast<WORD>(quality));
    // Cleared first, so the value found later must have been copied from the quality.
    Put16(ctx_->settings, kOffYResolution, 0);
    DmCheckPublicFields(ctx_);
    EXPECT_EQ(Field(kOffPrintQuality), want);
    EXPECT_EQ(Field(kOffYResolution), want) << "the Y resolution follows the checked quality";
  }
}

// --- Resolution table searches ---------------------------------------------------

TEST(ResolutionSearch, FindsCodesByHorizontalResolutionInTableOrder) {
  std::vector<uint16_t> at600;
  // The first search gives a starting code, and the next one continues after the row of that code.
  // 0 marks the end, so it cannot serve as a code.
  for (uint16_t code = CapsResolutionByXDpi(600); code; code = CapsResolutionByXDpiAfter(600, code))
    at600.push_back(code);
  // 36 comes before 20, so the order is that of the table's rows and not of the numbers.
  EXPECT_EQ(at600, (std::vector<uint16_t>{3, 17, 18, 19, 36, 20}));
  EXPECT_EQ(CapsResolutionByXDpi(150), 33);
  EXPECT_EQ(CapsResolutionByXDpi(700), 0);
  // 33 is the only code at 150, so continuing after it finds nothing, just as a resolution without
  // a row does.
  EXPECT_EQ(CapsResolutionByXDpiAfter(150, 33), 0);
  EXPECT_EQ(CapsResolutionByXDpiAfter(600, 99), 0) << "a code without a row";
}

}  // namespace
