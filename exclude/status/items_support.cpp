/*
 * Gives the status items their shared helpers: capability lists, option and text access, switch
 * handling, trial changes, paper fit, name checks and user information. The helpers work directly
 * on the context's options and settings, so a value stored through them is seen by the next reader
 * of that context. A trial is bracketed by StatDevmodeCopy, which saves the leading part of the
 * settings and writes it back on leaving scope. The font check and the user-information calls go
 * through replaceable function pointers kept in function-local statics, so one replacement affects
 * all later callers.
 */
#include "exclude/status/items_support.h"

#include <cstring>

#include "common/conditions/condition_dispatch.h"
#include "common/context/driver_context.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/paper_sync.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/tables/settings_layout.h"
#include "common/text/text_convert.h"
#include "common/units/length_units.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_support.h"
#include "exclude/status/status_session.h"

namespace {

constexpr DWORD kDmPaperLengthFlag = 0x4, kDmPaperWidthFlag = 0x8;
constexpr WORD kPaperFitsCondition = 863;
constexpr DWORD kDeviceDpi = 1200;
constexpr int kUnitTenthMm = 1;
constexpr UINT kTextChars = 520;

bool IsLeadByte(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

void LoadFromJobControl(DriverContext* ctx, DWORD mask) { QryLoadUserInfoOptions(ctx, mask); }
// The option and the plug-in's user-value index of each kind.
struct UserKindRow {
  DWORD kind;
  WORD option;
  DWORD index;
};
// The index can't be computed from the kind: 16 maps to 5 but 128 to 8, so rows are looked up by
// kind.
constexpr UserKindRow kUserKinds[] = {
    {1, opt::kdmUserCode, 1},
    {2, opt::kdmOwnerName, 2},
    {4, opt::kdmJOBPassword, 3},
    {8, opt::kdmUserID, 4},
    {16, opt::kdmDocumentName, 5},
    {128, opt::kdmStoredPassword, 8},
    {2048, opt::wdmAuthenticationUserName, 9},
    {4096, opt::wdmAuthenticationPassword, 10},
    {8192, opt::wdmAuthenticationNetworkKey, 11},
};

// Writes the option of a kind as the plug-in's user value (UTF-16); the
// copy of the text is cleared afterwards.
void StoreToJobControl(DriverContext* ctx, DWORD kind) {
  for (const UserKindRow& row : kUserKinds) {
    // The match is exact, not by bit. A combined value such as 3 finds no row and writes nothing.
    if (row.kind != kind) continue;
    OptionKey* key = OptFindKey(ctx, row.option);
    if (!key || !ctx->printer) return;
    WCHAR text[kTextChars] = {};
    if (OptGetString(ctx, key, text, kTextChars)) JobCtlWriteUserValue(ctx->printer, row.index, 1, text, 0);
    // Passwords pass through this buffer. Writing through a volatile pointer keeps the compiler
    // from dropping the wipe as a dead store, and it runs even when the text could not be read.
    volatile WCHAR* p = text;
    for (UINT i = 0; i < kTextChars; ++i) p[i] = 0;
    return;
  }
}

}  // namespace

std::vector<DWORD> StatCapList(StatusCall& call, DWORD capId) {
  // A list longer than any model's is not taken.
  constexpr LONG kMostElements = 4096;
  const LONG n = StatCap(call, capId);
  if (n <= 0 || n > kMostElements) return {};
  std::vector<DWORD> list(static_cast<size_t>(n), 0);
  const LONG got = StatCapBuffer(call, capId, list.data(), static_cast<DWORD>(list.size() * sizeof(DWORD)));
  if (got < 0) return {};
  // The second call may report fewer elements than the first. The unfilled tail is cut off so that
  // its zeros are not taken for values; a larger answer leaves the list at n.
  if (got < n) list.resize(static_cast<size_t>(got));
  return list;
}

// Queries the capability again on each call, so keep the result of StatCapList when several values
// are to be tested.
bool StatCapListHas(StatusCall& call, DWORD capId, DWORD value) {
  for (DWORD v : StatCapList(call, capId))
    if (v == value) return true;
  return false;
}

bool StatHasOption(DriverContext* ctx, WORD option) { return OptFindKey(ctx, option) != nullptr; }

int StatValidate(DriverContext* ctx, WORD option, DWORD value) {
  OptionKey* key = OptFindKey(ctx, option);
  // A missing option gives 0, which a caller comparing with 1 treats as refused.
  if (!key) return 0;
  return ValValidateOptionValueById(key, option, value, ctx);
}

void StatGetOptionText(DriverContext* ctx, WORD option, char* out, UINT capacity) {
  if (!out || capacity == 0) return;
  // Emptied before the lookups, so a missing or unreadable option leaves an empty string and not
  // the buffer's old content.
  out[0] = 0;
  OptionKey* key = OptFindKey(ctx, option);
  if (!key) return;
  WCHAR wide[kTextChars] = {};
  if (!OptGetString(ctx, key, wide, kTextChars)) return;
  StrWideToAnsi(out, wide, static_cast<int>(capacity));
  out[capacity - 1] = 0;
}

void StatSetOptionText(DriverContext* ctx, WORD option, const char* text) {
  OptionKey* key = OptFindKey(ctx, option);
  if (!key) return;
  WCHAR wide[kTextChars] = {};
  // One element is held back for the terminator set below. Null text is stored as an empty string.
  StrAnsiToWide(wide, text ? text : "", kTextChars - 1);
  wide[kTextChars - 1] = 0;
  OptSetString(ctx, key, wide);
}

StatDevmodeCopy::StatDevmodeCopy(DriverContext* ctx) : ctx_(ctx) {
  // Only the bytes before kPrinterSectionStart are saved; changes from that offset on survive a
  // restore. Without a context or settings the copy stays empty and Restore writes nothing.
  if (ctx && ctx->settings) copy_.assign(ctx->settings, ctx->settings + kPrinterSectionStart);
}
StatDevmodeCopy::~StatDevmodeCopy() {
  if (!kept_) Restore();
}
void StatDevmodeCopy::Restore() {
  if (!copy_.empty() && ctx_->settings) std::memcpy(ctx_->settings, copy_.data(), copy_.size());
  // Stops the destructor from copying a second time, so changes made after an explicit Restore
  // stay.
  kept_ = true;
}

bool StatSwitchOffDone(StatusCall& call) {
  const WORD sw = StatFindSelectOption(call.id);
  // False tells the caller to go on with the apply: there is no usable switch option, or the
  // record's switch is not 0.
  if (!sw || !StatHasOption(call.ctx, sw) || StatSwitch(call) != 0) return false;
  StatStore(call.ctx, sw, 0);
  return true;
}

void StatStoreSwitch(StatusCall& call) {
  const WORD sw = StatFindSelectOption(call.id);
  if (sw && StatHasOption(call.ctx, sw)) StatStore(call.ctx, sw, StatSwitch(call));
}

int StatCommonSwitchCheck(StatusCall& call) {
  const WORD sw = StatFindSelectOption(call.id);
  if (!sw || !StatHasOption(call.ctx, sw)) return 0;
  // A record switch of 0 passes whatever the option holds; a record switch of 1 with the option at
  // 0 gives 0.
  return StatSwitch(call) == 0 || StatRaw(call.ctx, sw) != 0 ? 1 : 0;
}

bool StatTrySwitchOn(StatusCall& call, WORD option, DWORD value) {
  const WORD sw = StatFindSelectOption(call.id);
  DriverContext* ctx = call.ctx;
  if (!sw) return false;
  // With the switch already on, the value is not tried at all.
  if (StatRaw(ctx, sw) != 0) return true;
  StatDevmodeCopy copy(ctx);
  StatStore(ctx, sw, 1);
  StatStore(ctx, option, value);
  const bool duplex = call.id == 15;
  // For item 15 the duplex setting is derived before the rules run and again afterwards, because
  // the rules may change the options it comes from.
  if (duplex) DmSetDuplexFromOptions(ctx->settings, ctx);
  StatRunOption(ctx, sw);
  if (duplex) DmSetDuplexFromOptions(ctx->settings, ctx);
  if (auto merge = StatServices().mergeDevmode) merge(ctx);
  // The rules may have switched the option off again, so it is re-read. The result is computed
  // before the destructor of the copy restores the settings.
  const bool on = StatRaw(ctx, sw) != 0 && StatAllowed(ctx, option, value) == 1;
  return on;  // the copy goes back as it leaves scope
}

// For example, 254 tenths of a millimetre are one inch, or 1200 device units.
DWORD StatMmToDevice(DWORD tenthMm) { return OptUserToDevice(kUnitTenthMm, tenthMm, kDeviceDpi); }
DWORD StatDeviceToMm(DWORD device) { return OptDeviceToUser(kUnitTenthMm, device, kDeviceDpi); }

// Writes into the live settings and takes no copy; a caller that only wants the answer has to hold
// a StatDevmodeCopy around it.
bool StatPaperFits(DriverContext* ctx) {
  BYTE* w = ctx->settings;
  DmSyncQualityFromDestRes(w, ctx);
  const DWORD fields = StatRaw(ctx, opt::dmFields);
  // Both flags are needed for a free size. Width alone (0x8) still takes the paper from its size
  // code.
  if ((fields & kDmPaperWidthFlag) && (fields & kDmPaperLengthFlag))
    DmComputePaperDots(w, ctx);
  else
    DmApplyPaperSize(StatRaw(ctx, opt::dmPaperSize), opt::dmPaperSize, ctx, w);
  DmApplyOutPaperSize(StatRaw(ctx, opt::kdmOutPaperSize), opt::kdmOutPaperSize, ctx, w);
  return CondEvalBuiltin(ctx, kPaperFitsCondition) == 0;
}

bool StatAllAlnum(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

bool StatAllDigits(const char* text) {
  // Unlike StatAllAlnum, an empty text passes here.
  if (!text) return false;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool StatTextHasChar(const char* text, char ch) {
  if (!text) return false;
  for (const char* p = text; *p; ++p) {
    // The second byte of a double-byte character can equal an ASCII character, such as the
    // backslash in code page 932, so both bytes are skipped together.
    if (IsLeadByte(*p)) {
      if (!p[1]) break;
      ++p;
      continue;
    }
    if (*p == ch) return true;
  }
  return false;
}

bool StatValidFileName(const char* text, bool allowBackslash) {
  if (!text) return false;
  static const char kForbidden[] = "/:;,*?\"<>|";
  for (const char* p = text; *p; ++p) {
    if (IsLeadByte(*p)) {
      // A lead byte right before the terminator ends the scan; stepping over it would run past the
      // end of the text.
      if (!p[1]) break;
      ++p;
      continue;
    }
    if (std::strchr(kForbidden, *p)) return false;
    if (*p == '\\' && !allowBackslash) return false;
  }
  return true;
}

bool StatHasExtension(const char* text, const char* ext) {
  if (!text) return false;
  // Only the last path part is searched for a dot: "a.kpo\file" has no extension, while
  // "a\file.kpo" has "kpo".
  const char* base = std::strrchr(text, '\\');
  base = base ? base + 1 : text;
  const char* dot = std::strrchr(base, '.');
  if (!dot) return false;
  return lstrcmpiA(dot + 1, ext) == 0;
}

bool StatOverlayFileName(const char* text) {
  if (!text || !*text) return false;
  const char* p = text;
  // The drive is skipped because its colon would be refused as a forbidden character.
  // "C:\forms\a.kpo" is checked as "\forms\a.kpo", then as "a.kpo"; "C:\forms\" fails on its empty
  // last part.
  if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
  if (!StatValidFileName(p, true)) return false;
  const char* base = std::strrchr(p, '\\');
  base = base ? base + 1 : p;
  if (!*base || !StatValidFileName(base, false)) return false;
  return StatHasExtension(base, "kpo");
}

bool StatFontInstalled(const char* face) {
  if (!face || !*face) return false;
  if (auto f = StatFontCheck()) return f(face) != 0;
  return true;
}

StatFontCheckFn& StatFontCheck() {
  // Handed out by reference, so assigning to the result replaces the check for later calls.
  static StatFontCheckFn check = QryCheckFontName;
  return check;
}

StatUserInfoSeams StatDefaultUserInfo() { return {LoadFromJobControl, StoreToJobControl}; }
StatUserInfoSeams& StatUserInfo() {
  static StatUserInfoSeams seams = StatDefaultUserInfo();
  return seams;
}
void StatLoadUserInfo(DriverContext* ctx, DWORD mask) {
  if (StatUserInfo().load) StatUserInfo().load(ctx, mask);
}
void StatStoreUserInfo(DriverContext* ctx, DWORD kind) {
  if (StatUserInfo().store) StatUserInfo().store(ctx, kind);
}
