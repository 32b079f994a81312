// The cached option reads of the built-in conditions.
#include "common/conditions/condition_keys.h"

#include "common/context/driver_context.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/driver_constants.h"

namespace {

// Option id of each getter; 0 for the getters that choose by model.
constexpr WORD kKeyIds[kCondKeyCount] = {
    opt::dmOrientation,
    opt::dmDefaultSource,
    opt::kdmCoverInputTray,
    opt::kdmMPInputTray,
    opt::kdmFuncSelectStaple,
    opt::kdmStapleType,
    opt::kdmFuncSelectPunch,
    opt::kdmPunchType,
    opt::kdmFuncSelectNup,
    opt::kdmNUPType,
    opt::kdmFuncSelectDuplex,
    opt::kdmDuplexType,
    opt::kdmTray1Paper,
    opt::kdmTray2Paper,
    opt::kdmTray3Paper,
    opt::kdmTray4Paper,
    0,
    opt::kdmTray6Paper,
    opt::kdmTray7Paper,
    opt::kdmTray26PaperLCT1,
    opt::kdmTray28PaperManual,
    opt::kdmTray29PaperMulti,
    opt::kdmTray30PaperExt1,
    opt::kdmTrayOrient0,
    opt::kdmTrayOrient1,
    opt::kdmTrayOrient2,
    opt::kdmTrayOrient3,
    0,
    opt::kdmTrayOrient5,
    opt::kdmTrayOrient6,
    opt::kdmTrayOrient25,
    opt::kdmTrayOrient27,
    opt::kdmTrayOrient28,
    opt::kdmTrayOrient29,
    opt::kdmTrayLock0,
    opt::kdmTrayLock1,
    opt::kdmTrayLock2,
    opt::kdmTrayLock3,
    0,
    opt::kdmTrayLock5,
    opt::kdmTrayLock6,
    opt::kdmTrayLock25,
    opt::kdmTrayLock27,
    opt::kdmTrayLock28,
    opt::kdmSourceOptionTypeManual,
    opt::kdmSourceOptionTypeMulti,
    opt::kdmSourceOptionTypeLCT1,
    opt::kdmOutputOptionTypeFin2000,
    opt::kdmOutputOptionTypeFin2000NA,
    opt::kdmOutputOptionTypeFin2000EU,
    opt::kdmOutputOptionTypeFin2000NE,
    opt::kdmOutputOptionTypeFin2000NoPunch,
    opt::kdmOutputOptionTypeFin3000,
    opt::kdmOutputOption2TypeFin3000NA2,
    opt::kdmOutputOption2TypeFin3000EU2,
    opt::kdmOutputOption2TypeFin3000NA3,
    opt::kdmOutputOption2TypeFin3000NoPunch,
    opt::kdmOutputOptionTypeFin1000,
    opt::kdmOutputOptionTypeFinBF,
    opt::kdmOutputOptionType14,
    opt::kdmOutputOptionType15,
    opt::kdmOutputOption2TypeFinMF,
    opt::kdmOutputOption2TypeFIN1NA,
    opt::kdmOutputOption2TypeFIN1EU,
    opt::kdmOutputOption2TypeFIN1NE,
    opt::kdmOutputOption2TypeFIN1NoPunch,
    0,
    0,
    0,
    0,
    opt::kdmOutputOption2TypeFin50,
    opt::kdmOutputOption2TypeFIN2NA,
    opt::kdmOutputOption2TypeFIN2EU,
    opt::kdmOutputOption2TypeFIN2NE,
    opt::kdmOutputOption2TypeFIN2NoPunch,
    opt::kdmOutputOption2TypeFin100,
    opt::kdmOutputOption2TypeFIN3NA,
    opt::kdmOutputOption2TypeFIN3EU,
    opt::kdmOutputOption2TypeFIN3NE,
    opt::kdmOutputOption2TypeFIN3NoPunch,
    opt::kdmOutputOption2TypeFin1Dom,
    opt::kdmOutputOption2TypeFIN4NA2,
    opt::kdmOutputOption2TypeFIN4EU,
    opt::kdmOutputOption2TypeFIN4NE,
    opt::kdmOutputOption2TypeFIN4NoPunch,
    opt::kdmOutputOption2TypeFin2Dom,
    opt::kdmOutputOption2TypeFin1Dom,
    opt::kdmOutputOption2TypeFIN4NA2,
    opt::kdmOutputOption2TypeFIN4EU,
    opt::kdmOutputOption2TypeFIN4NE,
    opt::kdmOutputOption2TypeFIN4NoPunch,
};
// CondGet indexes condKeys directly by CondKey, so a getter beyond the slot count would write past
// the array. The assertion does not check kKeyIds: its entries must follow the enum's order, and a
// forgotten trailing one would silently be 0.
static_assert(kCondKeyCount <= kCondKeySlots, "the work area holds a slot per condition getter");

// On the other models the tray 5 getters read the same options as the LCT getters: kCkTray5Paper
// and kCkLctPaper both give kdmTray26PaperLCT1.
bool HasOwnTray5(DWORD model) { return model == 144 || model == 150; }

// The FIN2-family keys: the FIN4 keys on models 158 and 165, the Fin3000
// variant keys on model 162 (NE stays the FIN2 key), the FIN2 keys elsewhere.
WORD Fin2FamilyKey(DWORD model, CondKey key) {
  // Relies on the four family enumerators being consecutive and in the order of the arrays below;
  // kCkFin2FamNE gives 2. Only these four keys may be passed, or the index leaves the arrays.
  const int i = key - kCkFin2FamNA;  // NA, EU, NE, no-punch
  static constexpr WORD kFin4[] = {opt::kdmOutputOption2TypeFIN4NA2, opt::kdmOutputOption2TypeFIN4EU,
                                   opt::kdmOutputOption2TypeFIN4NE, opt::kdmOutputOption2TypeFIN4NoPunch};
  static constexpr WORD kFin3000[] = {opt::kdmOutputOption2TypeFin3000NA2,
                                      opt::kdmOutputOption2TypeFin3000EU2, opt::kdmOutputOption2TypeFIN2NE,
                                      opt::kdmOutputOption2TypeFin3000NA3};
  static constexpr WORD kFin2[] = {opt::kdmOutputOption2TypeFIN2NA, opt::kdmOutputOption2TypeFIN2EU,
                                   opt::kdmOutputOption2TypeFIN2NE, opt::kdmOutputOption2TypeFIN2NoPunch};
  // For example, kCkFin2FamEU gives kdmOutputOption2TypeFIN4EU on model 158 and
  // kdmOutputOption2TypeFIN2EU on a model not named here.
  if (model == 158 || model == 165) return kFin4[i];
  if (model == 162) return kFin3000[i];
  return kFin2[i];
}

}  // namespace

// Read from the context's constants at each call, whereas a slot already filled by CondGet does
// not follow a later change of the model.
DWORD CondModelId(const DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcMachineId));
}

DWORD CondDriverType(const DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcDriverType));
}

WORD CondKeyOptionId(const DriverContext* ctx, CondKey key) {
  // kCondKeyCount is the enum's end mark, not a getter; it and anything above would read past
  // kKeyIds.
  if (key >= kCondKeyCount) return 0;
  const DWORD model = CondModelId(ctx);
  switch (key) {
    // Paper, feed and lock of tray 5 are switched by the same model test, so that all three
    // describe the same tray.
    case kCkTray5Paper:
      return HasOwnTray5(model) ? opt::kdmTray5Paper : opt::kdmTray26PaperLCT1;
    case kCkTray5Feed:
      return HasOwnTray5(model) ? opt::kdmTrayOrient4 : opt::kdmTrayOrient25;
    case kCkTray5Lock:
      return HasOwnTray5(model) ? opt::kdmTrayLock4 : opt::kdmTrayLock25;
    case kCkFin2FamNA:
    case kCkFin2FamEU:
    case kCkFin2FamNE:
    case kCkFin2FamNoPunch:
      return Fin2FamilyKey(model, key);
    default:
      // The keys handled above hold 0 in kKeyIds. A new getter that depends on the model needs its
      // own case, or it ends here with id 0.
      return kKeyIds[key];
  }
}

UINT64 CondGet(DriverContext* ctx, CondKey key) {
  if (ctx == nullptr || key >= kCondKeyCount) return 0;
  // Without a work area there is no slot to keep the record in, so each read does the full lookup
  // by id.
  if (ctx->work == nullptr) return OptGetRaw(ctx, CondKeyOptionId(ctx, key));
  // A reference to the slot itself, so that the lookup below can store the record pointer straight
  // into the work area.
  OptionKey*& slot = ctx->work->condKeys[key];
  // The slot keeps the key record, not its value, so the value is loaded anew on each read. The
  // model is no longer consulted on this path.
  if (slot != nullptr) return OptLoadRaw(ctx, slot);
  // Reached while the slot is null; if the lookup leaves it null, the next read searches again.
  return OptGetRaw(ctx, CondKeyOptionId(ctx, key), &slot);
}

// Takes an option id instead of a CondKey and neither reads nor fills a slot.
UINT64 CondOptGetRaw(DriverContext* ctx, WORD id) { return OptGetRaw(ctx, id); }
