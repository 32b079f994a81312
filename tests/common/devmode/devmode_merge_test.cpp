// Merging a device mode from outside into a context.
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_defaults.h"
#include "common/devmode/devmode_version.h"
#include "devmode_fixture.h"

#include <cstring>

namespace {

using namespace devmode_test;

constexpr int kMarker = 600;  // a byte inside the option fields
constexpr BYTE kOwnMarker = 0x11, kIncomingMarker = 0xAB;
constexpr SHORT kIncomingOrientation = 2;

class DevmodeMerge : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    Dm()[kMarker] = kOwnMarker;
    dm::Put16(Dm(), 76, 1);
  }
  static std::vector<BYTE> Incoming() {
    auto d = OwnDevmode();
    d[kMarker] = kIncomingMarker;
    dm::Put16(d.data(), 76, kIncomingOrientation);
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
    ASSERT_EQ(DmMergeIncomingFrom(&ctx_, in.data(), in.size(), kDmMergeInput), 1) << c.what;
    EXPECT_EQ(Dm()[kMarker], c.privatePart == kTaken ? kIncomingMarker : kOwnMarker) << c.what;
    EXPECT_EQ(W().publicOrientation, c.publicSeen ? kIncomingOrientation : 1) << c.what;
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
  DmMergeIncomingFrom(&ctx_, in.data(), in.size(), kDmMergeInput);
  EXPECT_EQ(W().convertSawMarker, kIncomingMarker)
      << "the conversion sees the incoming settings in the context";
  EXPECT_EQ(Dm()[kMarker], kIncomingMarker);
  EXPECT_EQ(dm::Get32(Dm(), 357), 322u);
}

TEST_F(DevmodeMerge, SectionOffsetsFromOutsideAreNeverTaken) {
  auto in = Incoming();
  dm::Put16(in.data(), 363, 0xFFFF);
  dm::Put16(in.data(), 365, 0x1234);
  DmMergeIncoming(&ctx_, reinterpret_cast<const DEVMODEW*>(in.data()), kDmMergeInput);
  EXPECT_EQ(Dm()[kMarker], kIncomingMarker);
  EXPECT_EQ(dm::Get16(Dm(), 363), 1236u);
  EXPECT_EQ(dm::Get16(Dm(), 365), 6500u);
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
  W().options[10424] = 1;  // print-type lock set, preview flag clear
  W().companions = true;

  DmMergeIncomingFrom(&ctx_, in.data(), in.size(), kDmMergeInput | kDmMergeNotifyProbe);
  const bool receiving[18] = {false, true,  true,  true,  true, true,  true, false, false,
                              true,  false, false, false, true, false, true, true,  true};
  for (int i = 0; i < 18; ++i) {
    const BYTE expected = receiving[i] ? 0x10 + i : (i == 0 || i == 12) ? 1 : 0x55;
    EXPECT_EQ(Dm()[1218 + i], expected) << "environment byte " << 1218 + i;
  }
  EXPECT_EQ(dm::Get32(Dm(), 852), 0xCAFEu);
  EXPECT_EQ(Dm()[1178], 3) << "print-method lock put back";
  EXPECT_EQ(dm::Get32(Dm(), 1020), 0xF2u) << "bits 0-1 are the context's, the rest the incoming's";

  // Without the probe bit the word is the incoming one; while a device
  // context is enabled, the lock value is the incoming one.
  SetUp();
  W().options[10424] = 1;
  Dm()[1178] = 3;
  dm::Put32(Dm(), 1020, 0x2);
  DmMergeIncomingFrom(&ctx_, in.data(), in.size(), kDmMergeInput | kDmMergeEnableDc);
  EXPECT_EQ(dm::Get32(Dm(), 1020), 0xF1u);
  EXPECT_EQ(Dm()[1178], 9);
}

TEST_F(DevmodeMerge, StepsByFlags) {
  constexpr DWORD kUntouched = 7;
  struct Case {
    const char* what;
    DWORD flags;
    DWORD prompt;  // wdmCtrlWorkPrompt afterwards
    std::vector<const char*> ran, skipped;
  } const cases[] = {
      {"prompt alone does nothing",
       kDmMergePrompt,
       kUntouched,
       {},
       {"common section", "public fields", "event 52"}},
      {"input device mode",
       kDmMergeInput,
       0,
       {"common section", "public fields", "public to options", "event 52", "paper after merge"},
       {"locked values", "stored keys", "job control", "transacts", "sync public"}},
      {"input with a user interface",
       kDmMergeInput | kDmMergePrompt,
       1,
       {"locked values", "stored keys", "job control", "transacts", "sync public"},
       {"paper after merge"}},
      {"document properties without 0x8", kDmMergeDocument, 0, {"public fields", "event 52"}, {"transacts"}},
      {"settings-file load",
       0x10000008,
       kUntouched,
       {"transacts"},
       {"stored keys", "locked values", "job control"}},
      {"printer-level caller", 0x4000008, 0, {"locked values", "stored keys", "transacts"}, {"job control"}},
      {"form matching", 0x8000008, 0, {"locked values", "stored keys", "transacts"}, {}},
      {"device capabilities", 0x1000008, 0, {"transacts"}, {"locked values", "stored keys"}},
      {"rendering: enable", 0x10008, 0, {}, {"locked values", "transacts"}},
      {"rendering: start of document", 0x20008, 0, {"locked values", "stored keys", "transacts"}, {}},
      {"feature module re-merge",
       0x408000C,
       1,
       {"locked values", "job control", "transacts", "sync public"},
       {}},
  };
  for (const Case& c : cases) {
    SetUp();
    W().options[1010] = kUntouched;
    EXPECT_EQ(DmMergeIncomingFrom(&ctx_, nullptr, 0, c.flags), 1) << c.what;
    EXPECT_EQ(W().options[1010], c.prompt) << c.what;
    for (const char* step : c.ran) EXPECT_TRUE(Ran(step)) << c.what << ": " << step;
    for (const char* step : c.skipped) EXPECT_FALSE(Ran(step)) << c.what << ": " << step;
    if (c.flags & (kDmMergeInput | kDmMergeDocument)) {
      EXPECT_EQ(ctx_.work->mergeFlags, c.flags) << c.what;
      EXPECT_EQ(W().options[193], 1u) << c.what << ": EMF spooling on";
      EXPECT_EQ(W().options[989], 0u) << c.what;
    }
    TearDown();
  }
}

TEST_F(DevmodeMerge, ServerPrinterLocksSendTheirEvents) {
  W().remote = 1;
  DmMergeIncomingFrom(&ctx_, nullptr, 0, kDmMergeInput | kDmMergePrompt);
  const auto& s = W().steps;
  auto at = [&](const char* name) { return std::find(s.begin(), s.end(), name) - s.begin(); };
  EXPECT_LT(at("locked values"), at("event 60"));
  EXPECT_LT(at("event 60"), at("event 59"));
  EXPECT_LT(at("event 59"), at("public fields"));
}

TEST_F(DevmodeMerge, ImageFormJobAtStartOfDocument) {
  W().options[1159] = 1;
  W().options[55] = 1;
  W().options[46] = 9;
  W().options[383] = 1;
  DmMergeIncomingFrom(&ctx_, nullptr, 0, kDmMergeInput);
  EXPECT_EQ(W().options[46], 9u) << "only at the start of a document";
  DmMergeIncomingFrom(&ctx_, nullptr, 0, kDmMergeInput | kDmMergeStartDoc);
  EXPECT_EQ(W().options[55], 0u);
  EXPECT_EQ(W().options[46], 1024u);
  EXPECT_EQ(W().options[383], 0u);
}

TEST_F(DevmodeMerge, DescriptionDecidesTwoHiddenBits) {
  dm::Put16(Dm(), 576, 0xFFFF);
  dm::Put32(Dm(), 896, 0xFFFF0000);
  DmMergeIncomingFrom(&ctx_, nullptr, 0, kDmMergeInput);
  EXPECT_EQ(dm::Get16(Dm(), 576), 0xDFFFu) << "bit 13 cleared: no description default";
  EXPECT_EQ(dm::Get32(Dm(), 896), 0xFFFF0000u);
  W().defaults[166] = 1;
  W().defaults[1463] = 1;
  dm::Put16(Dm(), 576, 0);
  DmMergeIncomingFrom(&ctx_, nullptr, 0, kDmMergeInput);
  EXPECT_EQ(dm::Get16(Dm(), 576), 0x2000u);
  EXPECT_EQ(dm::Get32(Dm(), 896), 0xFFFF0080u) << "bit 7 set, the high half kept";
}

TEST_F(DevmodeMerge, ValidationPassVisitsIds35To634) {
  for (WORD id : {34, 35, 36, 99, 100, 634, 635, 696}) W().sections[id] = 1;
  DmSeams().applyPublicToOptions = nullptr;  // the pass then runs directly
  DmMergeIncomingFrom(&ctx_, nullptr, 0, kDmMergeInput);
  std::vector<std::string> resets;
  for (const auto& s : W().steps)
    if (s.rfind("reset", 0) == 0) resets.push_back(s);
  // The stand-in validator answers "no description symbol" below id 100.
  EXPECT_EQ(resets, (std::vector<std::string>{"reset 35 pass 2", "reset 36 pass 2", "reset 99 pass 2"}));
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
    W().options[1010] = 7;
    kelp::sandbox::FailAllocations(c.after, 1);
    const int result = DmMergeIncomingFrom(&ctx_, in.data(), in.size(), kDmMergeInput | kDmMergePrompt);
    kelp::sandbox::StopFailingAllocations();
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(std::vector<BYTE>(Dm(), Dm() + dm::kDevmodeSize), before) << c.what;
    EXPECT_EQ(ctx_.work->mergeFlags, kDmMergeInput | kDmMergePrompt) << c.what;
    EXPECT_EQ(W().options[1010], 1u) << c.what << ": the prompt option is set before the copy";
    EXPECT_FALSE(Ran("public fields")) << c.what;
    TearDown();
  }
  SetUp();
  kelp::sandbox::FailAllocations(0, 1);
  EXPECT_EQ(DmBuildDefault(&ctx_, 0), nullptr);
  kelp::sandbox::StopFailingAllocations();
  EXPECT_EQ(ctx_.settings, Dm());
}

}  // namespace
