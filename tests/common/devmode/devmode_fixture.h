// A context with a settings block and a work area, and a small stand-in for
// the services the device-mode code reaches through its seams: option values
// by id, description defaults, and a record of the steps that ran.
#pragma once

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/devmode/devmode_constants.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/environment_bytes.h"
#include "common/tables/driver_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devmode_test {

// A settings block from DmBuildDefault, freed as the context frees it.
struct GlobalBlockFree {
  void operator()(BYTE* p) const { GlobalFree(p); }
};
using SettingsBlockPtr = std::unique_ptr<BYTE, GlobalBlockFree>;

struct World {
  std::map<WORD, DWORD> options;  // raw values by id
  std::map<WORD, DWORD> choices;  // values stored as user-interface choices
  std::map<WORD, std::u16string> strings;
  std::map<WORD, DWORD> defaults;      // description defaults
  std::map<WORD, UINT> sections;       // keys that exist, with their section
  std::vector<std::string> steps;      // services called, in order
  std::vector<DWORD> convertVersions;  // wdmConvertVersion at each conversion step
  WORD convertSymbol = 29;             // 0: the description has no conversion entry
  DWORD convertJumpTo = 0;             // a step sets wdmConvertVersion to this when non-zero
  LONG remote = 2;
  bool companions = false;
  std::vector<BYTE> printerDefault;  // the printer's default device mode, empty for none
  int publicOrientation = -1;        // dmOrientation of the copy the public-field step saw
  BYTE convertSawMarker = 0;         // a byte of the context's device mode while converting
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

namespace {

DWORD GetRaw(DriverContext*, WORD id) {
  auto it = W().options.find(id);
  return it == W().options.end() ? 0 : it->second;
}
void SetRaw(DriverContext*, WORD id, DWORD v) { W().options[id] = v; }
void SetChoice(DriverContext*, WORD id, DWORD v) { W().choices[id] = v; }
void SetFromResource(DriverContext*, WORD id, DWORD v) { W().options[id] = v; }
void SetString(DriverContext*, WORD id, const WCHAR* text) {
  W().strings[id] = reinterpret_cast<const char16_t*>(text);
}
void ForEachKey(DriverContext* ctx, WORD from, void (*visit)(DriverContext*, WORD, void*), void* arg) {
  // Table position n holds id n + 1 in the stand-in key table.
  for (const auto& [id, section] : W().sections)
    if (id >= from + 1) visit(ctx, id, arg);
}
UINT KeySection(DriverContext*, WORD id) {
  auto it = W().sections.find(id);
  return it == W().sections.end() ? 0 : it->second;
}
WORD NameSymbol(const char* name) {
  return std::strcmp(name, "KPD_ConvertDevmode") == 0 ? W().convertSymbol : 0;
}
DWORD DescDefault(WORD id, DriverContext*) {
  auto it = W().defaults.find(id);
  return it == W().defaults.end() ? 0 : it->second;
}
WORD RunExclusive(WORD symbol, WORD, DriverContext* ctx) {
  const DWORD v = W().options[1020];
  W().convertVersions.push_back(v);
  if (ctx) W().convertSawMarker = ctx->settings[600];
  if (W().convertJumpTo) W().options[1020] = W().convertJumpTo;
  return 1;
}
// The stand-in validator: keys with ids below 100 have no description symbol.
int Validate(WORD id, DWORD, DriverContext*) { return id < 100 ? 2 : 1; }
void Reset(WORD id, DWORD, int pass, DriverContext*) {
  W().steps.push_back("reset " + std::to_string(id) + " pass " + std::to_string(pass));
}
void CommonSection(DriverContext*, BYTE*) { Step("common section"); }
void MergePublic(BYTE*, const BYTE* copy, DriverContext*) {
  Step("public fields");
  W().publicOrientation = static_cast<SHORT>(dm::Get16(copy, 76));
}
void ApplyPublic(BYTE* own, const BYTE*, DriverContext* ctx) { Step("public to options"); }
// As the description-less check does: the sizes and versions of the driver.
void CheckPublic(BYTE* d, DriverContext*) {
  Step("check public");
  dm::Put16(d, dm::kOffSpecVersion, 0x401);
  dm::Put16(d, dm::kOffDriverVersion, 0x400);
  dm::Put16(d, dm::kOffSize, dm::kPublicSize);
  dm::Put16(d, dm::kOffDriverExtra, dm::kPrivateSize);
}
void SyncPublic(BYTE*, DriverContext*, int) { Step("sync public"); }
void SyncPaper(BYTE*, DriverContext*, int mode) { Step(mode == 1 ? "sync paper 1" : "sync paper"); }
void PaperAfter(DriverContext*) { Step("paper after merge"); }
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
void JobCtl(DriverContext*, DWORD mask) { Step("job control"); }
void Transacts(DriverContext*) { Step("transacts"); }
void SendEvent(DriverContext*, DWORD event, void* params) {
  W().steps.push_back("event " + std::to_string(event));
}
BOOL Yes() { return TRUE; }
BOOL Yes1(DriverContext*) { return TRUE; }
BOOL No1(DriverContext*) { return FALSE; }
LONG Remote(DriverContext*) { return W().remote; }
DWORD HelpLang(DriverContext*) { return 3; }
DWORD HelpValueLang(DriverContext*) { return 4; }
void Face(DriverContext*, WCHAR* out, DWORD capacity) {
  const char16_t face[] = u"Arial";
  for (DWORD i = 0; i < capacity && i < 6; ++i) out[i] = face[i];
}

}  // namespace

// Installs the stand-in services over every seam.
inline DevmodeSeams FakeSeams() {
  DevmodeSeams s = DmDefaultSeams();
  s.optGetRaw = GetRaw;
  s.optSetRaw = SetRaw;
  s.optSetChoice = SetChoice;
  s.optSetFromResource = SetFromResource;
  s.optSetString = SetString;
  s.forEachKey = ForEachKey;
  s.keySection = KeySection;
  s.nameSymbol = NameSymbol;
  s.descDefault = DescDefault;
  s.runExclusiveTransact = RunExclusive;
  s.runAllOptionTransacts = Transacts;
  s.validateOption = Validate;
  s.resetOption = Reset;
  s.applyCommonSection = CommonSection;
  s.mergePublicFields = MergePublic;
  s.applyPublicToOptions = ApplyPublic;
  s.checkPublicFields = CheckPublic;
  s.syncPublicFromOptions = SyncPublic;
  s.syncPaperFromOptions = SyncPaper;
  s.applyPaperAfterMerge = PaperAfter;
  s.loadLockedValues = LockedValues;
  s.loadStoredKeys = StoredKeys;
  s.companionInstalled = Companion;
  s.loadPrinterDefaultDevmode = PrinterDefault;
  s.printerInfoDevmode = PrinterInfoDevmode;
  s.jobCtlReadMasked = JobCtl;
  s.sendEvent = SendEvent;
  s.isNt5OrLater = Yes;
  s.isTerminalServer = No1;
  s.isAdministrator = Yes1;
  s.isBidiEnabled = Yes1;
  s.isRemotePrinter = Remote;
  s.helpLangIndex = HelpLang;
  s.helpValueLangIndex = HelpValueLang;
  s.defaultFontFace = Face;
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

class DevmodeTest : public ::testing::Test {
 protected:
  // The seams in force before the test, put back however often a test calls
  // SetUp and TearDown again.
  DevmodeTest() : saved_(DmSeams()) {}
  ~DevmodeTest() override { DmSeams() = saved_; }
  void SetUp() override {
    W() = World{};
    DmSeams() = FakeSeams();
    block_.reset(new BYTE[dm::kSettingsBlockSize]());
    const auto own = OwnDevmode();
    std::memcpy(block_.get(), own.data(), own.size());
    work_ = std::make_unique<ContextWorkArea>();
    ctx_.settings = block_.get();
    ctx_.work = work_.get();
  }
  void TearDown() override { DmSeams() = saved_; }
  BYTE* Dm() { return block_.get(); }

  DriverContext ctx_{};
  std::unique_ptr<BYTE[]> block_;
  std::unique_ptr<ContextWorkArea> work_;
  const DevmodeSeams saved_;
};

}  // namespace devmode_test
