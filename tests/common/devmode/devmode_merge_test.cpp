// Merging a device mode from outside into a context.
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_version.h"
#include "tests/common/devmode/devmode_fixture.h"

#include <cstring>

namespace {

using namespace devmode_test;

constexpr int kMarker = 600;                   // a byte inside the option fields
constexpr DWORD kMonochrome = 1, kColour = 2;  // dmColor
constexpr BYTE kOwnMarker = 0x11, kIncomingMarker = 0xAB;
constexpr SHORT kIncomingOrientation = 2;

class DevmodeMerge : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    Dm()[kMarker] = kOwnMarker;
    dm::Put16(Dm(), 76, 1);
  }
  // Carries its orientation in dmFields, so that the public-field step takes it.
  static std::vector<BYTE> Incoming() {
    auto d = OwnDevmode();
    d[kMarker] = kIncomingMarker;
    dm::Put16(d.data(), 76, kIncomingOrientation);
    dm::Put32(d.data(), dm::kOffFields, DM_ORIENTATION);
    return d;
  }
};

TEST_F(DevmodeMerge, WhichPrivatePartSurvives) {
  enum Expect { kTaken, kKept };
  struct Case {
    const char* what;
    void (*damage)(std::vector<BYTE>&);
    Expect privatePart;
    bool publicSeen;  // the public-field step sees the incoming public part
    std::vector<DWORD> conversions;
    DWORD version = 322;  // private version the context carries afterwards
  } const cases[] = {
      {"current version, same model", [](std::vector<BYTE>&) {}, kTaken, true, {}},
      {"another model", [](std::vector<BYTE>& d) { d[368] = 150; }, kKept, true, {}},
      {"another driver type", [](std::vector<BYTE>& d) { d[811] = 0; }, kKept, true, {}},
      {"wrong signature word", [](std::vector<BYTE>& d) { d[350] = 'X'; }, kKept, true, {}},
      {"older minor version",
       [](std::vector<BYTE>& d) { dm::Put32(d.data(), 357, 321); },
       kTaken,
       true,
       {322}},
      {"newer version: used unchanged",
       [](std::vector<BYTE>& d) { dm::Put32(d.data(), 357, 325); },
       kTaken,
       true,
       {},
       325},
      {"incompatible older generation",
       [](std::vector<BYTE>& d) { dm::Put32(d.data(), 357, 250); },
       kKept,
       true,
       {}},
      // Its bytes are a whole 1,016-byte part of the same model and version: taken.
      {"private size word 1,024",
       [](std::vector<BYTE>& d) { dm::Put32(d.data(), 353, 1024); },
       kTaken,
       true,
       {}},
      {"dmDriverExtra 1,024",
       [](std::vector<BYTE>& d) {
         dm::Put16(d.data(), 70, 1024);
         d.resize(220 + 1024);
       },
       kKept,
       true,
       {}},
      {"another driver version",
       [](std::vector<BYTE>& d) { dm::Put16(d.data(), 66, 0x300); },
       kKept,
       true,
       {}},
      {"private part cut short", [](std::vector<BYTE>& d) { d.resize(900); }, kKept, true, {}},
      {"public part longer than the buffer",
       [](std::vector<BYTE>& d) {
         dm::Put16(d.data(), 68, 220);
         d.resize(200);
       },
       kKept,
       false,
       {}},
      {"too short to hold its sizes", [](std::vector<BYTE>& d) { d.resize(60); }, kKept, false, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    auto in = Incoming();
    c.damage(in);
    ASSERT_EQ(DmMergeIncomingFrom(ctx(), in.data(), in.size(), kDmMergeInput), 1) << c.what;
    EXPECT_EQ(Dm()[kMarker], c.privatePart == kTaken ? kIncomingMarker : kOwnMarker) << c.what;
    EXPECT_EQ(dm::Get16(Dm(), 76), c.publicSeen ? kIncomingOrientation : 1) << c.what;
    EXPECT_EQ(W().convertVersions, c.conversions) << c.what;
    EXPECT_EQ(dm::Get32(Dm(), 357), c.version) << c.what;
    EXPECT_EQ(dm::Get16(Dm(), 363), 1236u) << c.what << ": section offsets are the context's";
    EXPECT_EQ(dm::Get16(Dm(), 365), 6500u) << c.what;
    TearDown();
  }
}

TEST_F(DevmodeMerge, MigrationRunsOnTheIncomingSettingsAndLeavesNoTrace) {
  auto in = Incoming();
  dm::Put32(in.data(), 357, 321);
  DmMergeIncomingFrom(ctx(), in.data(), in.size(), kDmMergeInput);
  EXPECT_EQ(W().convertSawMarker, kIncomingMarker)
      << "the conversion sees the incoming settings in the context";
  EXPECT_EQ(Dm()[kMarker], kIncomingMarker);
  EXPECT_EQ(dm::Get32(Dm(), 357), 322u);
}

TEST_F(DevmodeMerge, SectionOffsetsFromOutsideAreNeverTaken) {
  auto in = Incoming();
  dm::Put16(in.data(), 363, 0xFFFF);
  dm::Put16(in.data(), 365, 0x1234);
  DmMergeIncoming(ctx(), reinterpret_cast<const DEVMODEW*>(in.data()), kDmMergeInput);
  EXPECT_EQ(Dm()[kMarker], kIncomingMarker);
  EXPECT_EQ(dm::Get16(Dm(), 363), 1236u);
  EXPECT_EQ(dm::Get16(Dm(), 365), 6500u);
}

// A device mode of the NT 3.51 shape (188 public bytes) whose private part
// is cut short: it holds this driver's private header with other section
// offsets, but not the rest. Only its public fields are taken; the context's
// private part, offsets included, stays its own.
TEST_F(DevmodeMerge, AShortPrivatePartOfTheOldestShapeIsNotTaken) {
  auto own = Incoming();
  constexpr WORD kShort = 160;
  std::vector<BYTE> in(own.begin(), own.begin() + 188);
  in.insert(in.end(), own.begin() + dm::kPublicSize, own.begin() + dm::kPublicSize + kShort);
  dm::Put16(in.data(), dm::kOffSpecVersion, 0x320);
  dm::Put16(in.data(), dm::kOffSize, 188);
  dm::Put16(in.data(), dm::kOffDriverExtra, kShort);
  dm::Put16(in.data(), 188 + (363 - dm::kPublicSize), 0xFFFF);
  dm::Put16(in.data(), 188 + (365 - dm::kPublicSize), 0x1234);
  const std::vector<BYTE> ownPrivate(Dm() + dm::kPublicSize, Dm() + dm::kDevmodeSize);
  DmMergeIncomingFrom(ctx(), in.data(), in.size(), kDmMergeInput);
  EXPECT_EQ(dm::Get16(Dm(), 363), 1236u);
  EXPECT_EQ(dm::Get16(Dm(), 365), 6500u);
  EXPECT_EQ(dm::Get16(Dm(), 76), kIncomingOrientation) << "the public fields are taken";
  EXPECT_EQ(Dm()[kMarker], kOwnMarker) << "the private part is the context's own";
}

TEST_F(DevmodeMerge, ReceivingSideKeepsItsEnvironmentAndFrontWord) {
  for (int i = 0; i < 18; ++i) Dm()[1218 + i] = static_cast<BYTE>(0x10 + i);
  dm::Put32(Dm(), 852, 0xCAFE);
  Dm()[1178] = 3;
  dm::Put32(Dm(), 1020, 0x2);
  auto in = Incoming();
  for (int i = 0; i < 18; ++i) in[1218 + i] = 0x55;
  dm::Put32(in.data(), 852, 0xBEEF);
  in[1178] = 9;
  dm::Put32(in.data(), 1020, 0xF1);
  SetRaw(opt::kdmLock000InfoBitPrintType, 1);  // print-type lock set, preview flag clear
  W().companions = true;

  DmMergeIncomingFrom(ctx(), in.data(), in.size(), kDmMergeInput | kDmMergeNotifyProbe);
  // What the merge hands to the option synchronisation.
  const std::vector<BYTE>& merged = W().beforeSync;
  ASSERT_EQ(merged.size(), dm::kDevmodeSize);
  const bool receiving[18] = {false, true,  true,  true,  true, true,  true, false, false,
                              true,  false, false, false, true, false, true, true,  true};
  for (int i = 0; i < 18; ++i) {
    const BYTE expected = receiving[i] ? 0x10 + i : (i == 0 || i == 12) ? 1 : 0x55;
    EXPECT_EQ(merged[1218 + i], expected) << "environment byte " << 1218 + i;
  }
  EXPECT_EQ(dm::Get32(merged.data(), 852), 0xCAFEu);
  EXPECT_EQ(merged[1178], 3) << "print-method lock put back";
  EXPECT_EQ(dm::Get32(merged.data(), 1020), 0xF2u) << "bits 0-1 are the context's, the rest the incoming's";
  // The synchronisation then derives the user-interface, bidi and server bytes
  // from where the device mode is now (kdmUIModeChange 0, a local printer
  // without bidi), and its validation pass resets bits 0-1 of the support word
  // (ids 562 and 563, no description: their reset rows).
  for (int i = 7; i <= 9; ++i) EXPECT_EQ(Dm()[1218 + i], 0) << "environment byte " << 1218 + i;
  EXPECT_EQ(dm::Get32(Dm(), 852), 0xCAFEu);
  EXPECT_EQ(Dm()[1178], 3);
  EXPECT_EQ(dm::Get32(Dm(), 1020), 0xF0u);

  // Without the probe bit the word is the incoming one; while a device
  // context is enabled, the lock value is the incoming one.
  SetUp();
  SetRaw(opt::kdmLock000InfoBitPrintType, 1);
  Dm()[1178] = 3;
  dm::Put32(Dm(), 1020, 0x2);
  DmMergeIncomingFrom(ctx(), in.data(), in.size(), kDmMergeInput | kDmMergeEnableDc);
  EXPECT_EQ(dm::Get32(W().beforeSync.data(), 1020), 0xF1u);
  EXPECT_EQ(W().beforeSync[1178], 9);
  EXPECT_EQ(Dm()[1178], 9);
}

// Which steps a merge runs, by its flags. The transacts run on the sample
// model: its colour transact turns colour off on a monochrome machine. Event
// 13 marks the public fields applied to the options; the merge then ends with
// the public fields rebuilt from the options (event 53 marks their paper
// step) or, without a user interface, with the paper step alone (no event 53).
TEST_F(DevmodeMerge, StepsByFlags) {
  constexpr DWORD kUntouched = 7;
  struct Case {
    const char* what;
    DWORD flags;
    DWORD prompt;  // wdmCtrlWorkPrompt afterwards (kUntouched: as it was)
    std::vector<const char*> ran, skipped;
    bool transacts;
  } const cases[] = {
      {"prompt alone does nothing", kDmMergePrompt, kUntouched, {}, {"event 13", "event 52"}, false},
      {"input device mode",
       kDmMergeInput,
       0,
       {"event 13", "event 52"},
       {"locked values", "stored keys", "job control", "event 53"},
       false},
      {"input with a user interface",
       kDmMergeInput | kDmMergePrompt,
       1,
       {"locked values", "stored keys", "job control", "event 13", "event 53"},
       {},
       true},
      {"document properties without 0x8", kDmMergeDocument, 0, {"event 52"}, {}, false},
      {"settings-file load",
       0x10000008,
       kUntouched,
       {},
       {"stored keys", "locked values", "job control"},
       true},
      {"printer-level caller", 0x4000008, 0, {"locked values", "stored keys"}, {"job control"}, true},
      {"form matching", 0x8000008, 0, {"locked values", "stored keys"}, {}, true},
      {"device capabilities", 0x1000008, 0, {}, {"locked values", "stored keys"}, true},
      {"rendering: enable", 0x10008, 0, {}, {"locked values"}, false},
      {"rendering: start of document", 0x20008, 0, {"locked values", "stored keys"}, {}, true},
      {"feature module re-merge", 0x408000C, 1, {"locked values", "job control", "event 53"}, {}, true},
  };
  for (const Case& c : cases) {
    StartOnSample();
    // The prompt bit starts as the opposite of what the merge would store.
    const DWORD touched = (c.flags & kDmMergePrompt) ? 1 : 0;
    const DWORD before = c.prompt == kUntouched ? 1 - touched : 1 - c.prompt;
    SetRaw(opt::wdmCtrlWorkPrompt, before);
    SetRaw(opt::kdmMachineTypeColor, 0);
    SetRaw(opt::dmColor, kColour);
    EXPECT_EQ(DmMergeIncomingFrom(ctx(), nullptr, 0, c.flags), 1) << c.what;
    EXPECT_EQ(Raw(opt::wdmCtrlWorkPrompt), c.prompt == kUntouched ? before : c.prompt) << c.what;
    for (const char* step : c.ran) EXPECT_TRUE(Ran(step)) << c.what << ": " << step;
    for (const char* step : c.skipped) EXPECT_FALSE(Ran(step)) << c.what << ": " << step;
    EXPECT_EQ(Raw(opt::dmColor), c.transacts ? kMonochrome : kColour)
        << c.what << ": the transacts " << (c.transacts ? "ran" : "did not run");
    if (c.flags & (kDmMergeInput | kDmMergeDocument)) {
      EXPECT_EQ(ctx()->work->mergeFlags, c.flags) << c.what;
      EXPECT_EQ(Raw(opt::kdmExtOutputEMFSpool), 1u) << c.what << ": EMF spooling on";
      EXPECT_EQ(Raw(opt::wdmUIStart), 0u) << c.what;
    }
  }
}

// The plug-in steps run by their flag groups: the page plug-in check for
// any merge with an input device mode (and for the rendering library's and a
// settings file's), the control plug-ins for a merge with a user interface,
// a settings file or the start of a document; each comes in its place among
// the other steps.
TEST_F(DevmodeMerge, PlugInStepsByFlags) {
  struct Case {
    DWORD flags;
    bool page, control;
  } const cases[] = {
      {kDmMergeInput, true, false},     {kDmMergeInput | kDmMergePrompt, true, true},
      {kDmMergeDocument, false, false}, {0x10000008, true, true},
      {0x4000008, true, false},         {0x1000008, true, false},
      {0x10008, true, false},           {0x20008, true, true},
      {0x408000C, true, true},          {kDmMergePrompt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    StartOnSample();
    EXPECT_EQ(DmMergeIncomingFrom(ctx(), nullptr, 0, c.flags), 1);
    EXPECT_EQ(Ran("page plug-in"), c.page);
    EXPECT_EQ(Ran("control plug-ins"), c.control);
    if (c.page && Ran("locked values")) {
      EXPECT_LT(At("page plug-in"), At("locked values"));
    }
    if (c.control) {
      EXPECT_LT(At("control plug-ins"), At("event 13"));
    }
  }
}

// On a connection to a server printer the two lock events follow the locked
// values and come before the public-field step (whose end the merged event 52
// marks).
TEST_F(DevmodeMerge, ServerPrinterLocksSendTheirEvents) {
  ctx()->work->remoteState = 1;
  DmMergeIncomingFrom(ctx(), nullptr, 0, kDmMergeInput | kDmMergePrompt);
  EXPECT_LT(At("locked values"), At("event 60"));
  EXPECT_LT(At("event 60"), At("event 59"));
  EXPECT_LT(At("event 59"), At("event 52"));
  SetUp();
  ctx()->work->remoteState = 2;
  DmMergeIncomingFrom(ctx(), nullptr, 0, kDmMergeInput | kDmMergePrompt);
  EXPECT_TRUE(Ran("locked values"));
  EXPECT_FALSE(Ran("event 60")) << "a local printer sends no lock events";
}

TEST_F(DevmodeMerge, ImageFormJobAtStartOfDocument) {
  SetRaw(opt::wdmImageFormJob, 1);
  SetRaw(opt::kdmFuncSelectScale, 1);
  SetRaw(opt::kdmOutPaperSize, 9);
  SetRaw(opt::kdmExtOutput2A4Fit, 1);
  DmMergeIncomingFrom(ctx(), nullptr, 0, kDmMergeInput);
  EXPECT_EQ(Raw(opt::kdmOutPaperSize), 9u) << "only at the start of a document";
  DmMergeIncomingFrom(ctx(), nullptr, 0, kDmMergeInput | kDmMergeStartDoc);
  EXPECT_EQ(Raw(opt::kdmFuncSelectScale), 0u);
  EXPECT_EQ(Raw(opt::kdmOutPaperSize), 1024u);
  EXPECT_EQ(Raw(opt::kdmExtOutput2A4Fit), 0u);
}

TEST_F(DevmodeMerge, DescriptionDecidesTwoHiddenBits) {
  dm::Put16(Dm(), 576, 0xFFFF);
  dm::Put32(Dm(), 896, 0xFFFF0000);
  DmMergeIncomingFrom(ctx(), nullptr, 0, kDmMergeInput);
  EXPECT_EQ(dm::Get16(Dm(), 576), 0xDFFFu) << "bit 13 cleared: no description default";
  EXPECT_EQ(dm::Get32(Dm(), 896), 0xFFFF0000u);
  Start("*FileVersion: 7.62\n" + NumericOption("kdmQualityFuncTextBitmapSupport", 0, 1, 1) +
        NumericOption("wdmCustomFunc1", 0, 1, 1));
  dm::Put16(Dm(), 576, 0);
  dm::Put32(Dm(), 896, 0xFFFF0000);
  DmMergeIncomingFrom(ctx(), nullptr, 0, kDmMergeInput);
  EXPECT_EQ(dm::Get16(Dm(), 576), 0x2000u);
  EXPECT_EQ(dm::Get32(Dm(), 896), 0xFFFF0080u) << "bit 7 set, the high half kept";
}

// The public-field step of the synchronisation ends with the validation pass
// 2 over ids 35-634: an invalid value of a described option goes back to its
// default, a key without a description symbol takes its reset row; ids outside
// the range stay as they are.
TEST_F(DevmodeMerge, ValidationPassVisitsIds35To634) {
  Start("*FileVersion: 7.62\n" + NumericOption("dmPanningHeight", 0, 5, 3) +
        NumericOption("kdmUIModeChange", 0, 5, 1) + NumericOption("kdmHidden3Func19", 0, 0, 0) +
        NumericOption("kdmHidden3Func20", 0, 0, 0));
  ctx_->constants().slot[kDcMachineId].number = 149;
  SetRaw(opt::dmPanningHeight, 99);
  SetRaw(opt::kdmMachineID, 7);
  SetRaw(opt::kdmUIModeChange, 99);
  SetRaw(opt::kdmHidden3Func19, 1);
  SetRaw(opt::kdmHidden3Func20, 1);
  DmMergeIncomingFrom(ctx(), nullptr, 0, kDmMergeInput);
  EXPECT_EQ(Raw(opt::dmPanningHeight), 99u) << "id 34 is not visited";
  EXPECT_EQ(Raw(opt::kdmMachineID), 149u) << "id 35: no description symbol, the reset row's constant";
  EXPECT_EQ(Raw(opt::kdmUIModeChange), 1u) << "id 36: the description default";
  EXPECT_EQ(Raw(opt::kdmHidden3Func19), 0u) << "id 634 is visited";
  EXPECT_EQ(Raw(opt::kdmHidden3Func20), 1u) << "id 635 is not";
}

}  // namespace

#include "platform/sandbox.h"

namespace {

using namespace devmode_test;

TEST_F(DevmodeMerge, OutOfMemoryLeavesTheDeviceModeAlone) {
  struct Case {
    const char* what;
    int after;  // successful allocations before the failing one
    DWORD version;
  } const cases[] = {
      {"no working copy", 0, 322},
      {"no save block for the migration", 1, 321},
  };
  for (const Case& c : cases) {
    SetUp();
    auto in = Incoming();
    dm::Put32(in.data(), 357, c.version);
    std::vector<BYTE> before(Dm(), Dm() + dm::kDevmodeSize);
    SetRaw(opt::wdmCtrlWorkPrompt, 7);
    kelp::sandbox::FailAllocations(c.after, 1);
    const int result = DmMergeIncomingFrom(ctx(), in.data(), in.size(), kDmMergeInput | kDmMergePrompt);
    kelp::sandbox::StopFailingAllocations();
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(std::vector<BYTE>(Dm(), Dm() + dm::kDevmodeSize), before) << c.what;
    EXPECT_EQ(ctx()->work->mergeFlags, kDmMergeInput | kDmMergePrompt) << c.what;
    EXPECT_EQ(Raw(opt::wdmCtrlWorkPrompt), 1u) << c.what << ": the prompt option is set before the copy";
    EXPECT_FALSE(Ran("event 52")) << c.what << ": no step after the copy ran";
    TearDown();
  }
  SetUp();
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_EQ(DmBuildDefault(ctx(), 0), nullptr);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(ctx()->settings, Dm());
}

}  // namespace
