// A context with the shipped key table, a settings block that starts with a
// device mode of this driver and a compiled description (a text the test
// gives, or none), running on the real option keys, description, rules and
// validators and option synchronisation. What the device-mode code reaches
// through its seams (the stored settings, the printer's default device mode,
// the outside modules) is played by stand-ins that record their steps; the
// feature modules' events are recorded by one module: event 13 marks the
// public fields applied to the options, event 53 the paper items derived
// from them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/devmode/devmode_constants.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/environment_bytes.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"
#include "tests/support/rule_context.h"

namespace devmode_test {

// A settings block from DmBuildDefault, freed as the context frees it.
struct GlobalBlockFree {
  void operator()(BYTE* p) const { GlobalFree(p); }
};
using SettingsBlockPtr = std::unique_ptr<BYTE, GlobalBlockFree>;

struct World {
  std::vector<std::string> steps;      // seam steps and module events, in order
  std::vector<DWORD> convertVersions;  // wdmConvertVersion at each conversion step
  DWORD convertJumpTo = 0;             // a step sets wdmConvertVersion to this when non-zero
  WORD convertSymbol = 0;              // the Exclusive entry the conversion asked for
  bool companions = false;
  std::vector<BYTE> printerDefault;  // the printer's default device mode, empty for none
  BYTE convertSawMarker = 0;         // a byte of the context's device mode while converting
  // The device mode as the merge hands it to the option synchronisation (taken
  // at the user-code refresh, the merge's last step before it).
  std::vector<BYTE> beforeSync;
};

inline World& W() {
  static World world;
  return world;
}

inline void Step(const char* name) { W().steps.push_back(name); }
inline bool Ran(const char* name) {
  for (const auto& s : W().steps)
    if (s == name) return true;
  return false;
}
inline std::ptrdiff_t At(const char* name) {
  const auto& s = W().steps;
  return std::find(s.begin(), s.end(), name) - s.begin();
}

namespace {

WORD RunExclusive(WORD symbol, WORD, DriverContext* ctx) {
  W().convertSymbol = symbol;
  W().convertVersions.push_back(static_cast<DWORD>(OptGetRaw(ctx, opt::wdmConvertVersion)));
  if (ctx) W().convertSawMarker = ctx->settings[600];
  if (W().convertJumpTo) OptSetRaw(ctx, opt::wdmConvertVersion, W().convertJumpTo);
  return 1;
}
void LockedValues(DriverContext*) { Step("locked values"); }
void StoredKeys(DriverContext*, int) { Step("stored keys"); }
BOOL Companion(DriverContext*, int) { return W().companions; }
BOOL PrinterDefault(DriverContext*, BYTE* out) {
  if (W().printerDefault.size() < dm::kDevmodeSize) return FALSE;
  std::memcpy(out, W().printerDefault.data(), dm::kDevmodeSize);
  return TRUE;
}
DWORD PrinterInfoDevmode(DriverContext*, BYTE* out, DWORD capacity) {
  const auto& p = W().printerDefault;
  if (p.empty()) return 0;
  std::memcpy(out, p.data(), std::min<size_t>(capacity, p.size()));
  return static_cast<DWORD>(p.size());
}
void JobCtl(DriverContext*, DWORD) { Step("job control"); }
void PagePlugin(DriverContext*) { Step("page plug-in"); }
void ControlPlugins(DriverContext*) { Step("control plug-ins"); }
void UserCodeRefresh(DriverContext* ctx) {
  W().beforeSync.assign(ctx->settings, ctx->settings + dm::kDevmodeSize);
}
DWORD HelpLang(DriverContext*) { return 3; }
DWORD HelpValueLang(DriverContext*) { return 4; }

// The one feature module: records every event it is sent.
int RecordEvent(DriverContext*, DWORD event, void*, void*) {
  W().steps.push_back("event " + std::to_string(event));
  return 0;
}
const UcfModule* RecorderTable(int* count) {
  static const UcfModule table[] = {{0, nullptr, nullptr, nullptr, RecordEvent}};
  *count = 1;
  return table;
}

}  // namespace

// The stand-ins over every seam of the device-mode code.
inline DevmodeSeams FakeSeams() {
  DevmodeSeams s{};
  s.runExclusiveTransact = RunExclusive;
  s.loadLockedValues = LockedValues;
  s.loadStoredKeys = StoredKeys;
  s.companionInstalled = Companion;
  s.loadPrinterDefaultDevmode = PrinterDefault;
  s.printerInfoDevmode = PrinterInfoDevmode;
  s.jobCtlReadMasked = JobCtl;
  s.pagePluginStep = PagePlugin;
  s.controlPluginStep = ControlPlugins;
  s.userCodeRefresh = UserCodeRefresh;
  s.helpLangIndex = HelpLang;
  s.helpValueLangIndex = HelpValueLang;
  return s;
}

// A device mode of this driver's current version and model.
inline std::vector<BYTE> OwnDevmode() {
  std::vector<BYTE> d(dm::kDevmodeSize);
  BYTE* p = d.data();
  dm::Put16(p, dm::kOffSpecVersion, 0x401);
  dm::Put16(p, dm::kOffDriverVersion, 0x400);
  dm::Put16(p, dm::kOffSize, dm::kPublicSize);
  dm::Put16(p, dm::kOffDriverExtra, dm::kPrivateSize);
  DmWritePrivateHeader(p, nullptr);
  p[dm::kOffMachineId] = 149;
  p[dm::kOffDriverType] = 1;
  return d;
}

// A Numeric option of a description: `*OpenUI *KPD_<name>: Numeric` with its
// range and default.
inline std::string NumericOption(const char* name, LONG minimum, LONG maximum, LONG defaultValue) {
  const std::string option = std::string("*KPD_") + name;
  return "*OpenUI " + option + ": Numeric\n*NumericValue V: \"0 " + std::to_string(defaultValue) + " " +
         std::to_string(minimum) + " " + std::to_string(maximum) + " 0 0\"\n*CloseUI: " + option + "\n";
}

class DevmodeTest : public ::testing::Test {
 protected:
  // The seams in force before the test, put back however often a test calls
  // SetUp and TearDown again.
  DevmodeTest() : saved_(DmSeams()), savedCtx_(CtxSeams()) {}
  ~DevmodeTest() override {
    DmSeams() = saved_;
    CtxSeams() = savedCtx_;
  }
  void SetUp() override { Start(""); }
  void TearDown() override {
    if (ctx_) CtxUcfEnd(ctx());
    ctx_.reset();
    DmSeams() = saved_;
    CtxSeams() = savedCtx_;
  }
  // A fresh context on the description text (none when empty).
  void Start(const std::string& description) {
    TearDown();
    W() = World{};
    DmSeams() = FakeSeams();
    CtxSeams().modules.table = RecorderTable;
    ctx_ = description.empty() ? std::make_unique<kelptest::RuleContext>("")
                               : std::make_unique<kelptest::RuleContext>(description);
    if (description.empty()) ctx()->description = nullptr;
    const auto own = OwnDevmode();
    std::memcpy(Dm(), own.data(), own.size());
    ASSERT_TRUE(CtxUcfStart(ctx()));
  }
  // A fresh context on the sample model.
  void StartOnSample() {
    TearDown();
    W() = World{};
    DmSeams() = FakeSeams();
    CtxSeams().modules.table = RecorderTable;
    ctx_ = std::make_unique<kelptest::RuleContext>();
    const auto own = OwnDevmode();
    std::memcpy(Dm(), own.data(), own.size());
    ASSERT_TRUE(CtxUcfStart(ctx()));
  }

  DriverContext* ctx() { return ctx_->get(); }
  BYTE* Dm() { return ctx_->settings(); }
  DWORD Raw(WORD id) { return static_cast<DWORD>(OptGetRaw(ctx(), id)); }
  void SetRaw(WORD id, DWORD value) { OptSetRaw(ctx(), id, value); }

  std::unique_ptr<kelptest::RuleContext> ctx_;
  const DevmodeSeams saved_;
  const ContextSeams savedCtx_;
};

}  // namespace devmode_test
