// What the item families of paper and covers, layout and finishing, job and
// user, stamps and copy guard share: the selection-switch protocol, trials
// of a value on a copy of the device mode, lengths in the record's units,
// text options, the user information of the job-control store and the small
// checks of names and paths.
#pragma once

#include <vector>

#include "exclude/status/status_items.h"

struct DriverContext;

// The item operations of each family file.
const StatItemOps* StatPaperOps(DWORD id);
const StatItemOps* StatLayoutOps(DWORD id);
const StatItemOps* StatJobOps(DWORD id);
const StatItemOps* StatStampOps(DWORD id);

// --- Capabilities ------------------------------------------------------------------------

// The elements (u32) of a list capability: asked for its count first, then
// into a buffer of that many; empty when it has none or answers -1.
std::vector<DWORD> StatCapList(StatusCall& call, DWORD capId);
// The list holds the value.
bool StatCapListHas(StatusCall& call, DWORD capId, DWORD value);

// --- Options ----------------------------------------------------------------------------

// 1 when the context's key table has the option.
bool StatHasOption(DriverContext* ctx, WORD option);
// The value check of an option (ValValidateOptionValueById): 1 valid, other
// codes refused (4 and 5 name particular refusals).
int StatValidate(DriverContext* ctx, WORD option, DWORD value);
// Text options as ANSI: read into `out` (capacity bytes, always terminated)
// and store from ANSI.
void StatGetOptionText(DriverContext* ctx, WORD option, char* out, UINT capacity);
void StatSetOptionText(DriverContext* ctx, WORD option, const char* text);

// --- Device-mode copies -------------------------------------------------------------

// A copy of the device mode (public and private part) of the context's
// settings, put back by Restore() or when it goes out of scope unless
// Keep() was called.
class StatDevmodeCopy {
 public:
  explicit StatDevmodeCopy(DriverContext* ctx);
  ~StatDevmodeCopy();
  void Restore();
  void Keep() { kept_ = true; }
  StatDevmodeCopy(const StatDevmodeCopy&) = delete;
  StatDevmodeCopy& operator=(const StatDevmodeCopy&) = delete;

 private:
  DriverContext* ctx_;
  std::vector<BYTE> copy_;
  bool kept_ = false;
};

// --- The selection switch -------------------------------------------------------------

// The switch protocol of an apply: when the item has a switch option and the
// record's switch is 0, the switch option is stored 0 and true is returned
// (the apply is done).
bool StatSwitchOffDone(StatusCall& call);
// Stores the record's switch into the item's switch option (when it has one).
void StatStoreSwitch(StatusCall& call);
// The common switch check: the switch option exists and either the record's
// switch is 0 or the option is on.
int StatCommonSwitchCheck(StatusCall& call);
// Whether the item's switch stays on with `value` in `option`: on a copy of
// the device mode, store the switch and the value, run the switch option's
// rules and validate; the copy is put back. Already on: true.
bool StatTrySwitchOn(StatusCall& call, WORD option, DWORD value);

// --- Lengths ----------------------------------------------------------------------------

// 0.1 mm to 1/1200 inch and back (margins and shifts of the layout items).
DWORD StatMmToDevice(DWORD tenthMm);
DWORD StatDeviceToMm(DWORD device);

// --- Paper -----------------------------------------------------------------------------

// Re-derives the device mode's paper fields from the options and answers
// whether the paper fits (built-in condition 863; this library's conditions
// answer 0 for it, so the paper always fits).
bool StatPaperFits(DriverContext* ctx);

// --- Texts, names and paths ----------------------------------------------------------------

// Letters and digits only (empty: false).
bool StatAllAlnum(const char* text);
bool StatAllDigits(const char* text);
// The text holds `ch` outside the second byte of a double-byte character.
bool StatTextHasChar(const char* text, char ch);
// A file name: no / : ; , * ? " < > | (nor \ unless allowed).
bool StatValidFileName(const char* text, bool allowBackslash);
// An overlay file name: optional drive, no forbidden character (backslashes
// allowed), a valid last part, extension "kpo" in any case.
bool StatOverlayFileName(const char* text);
// The extension of the last part equals `ext` (case-insensitive).
bool StatHasExtension(const char* text, const char* ext);
// A TrueType font family of that face name is installed: a non-empty name
// the font check accepts (QryCheckFontName; tests may put another in, or none,
// which accepts any non-empty name).
bool StatFontInstalled(const char* face);
typedef int (*StatFontCheckFn)(const char* face);
StatFontCheckFn& StatFontCheck();

// --- User information of the job-control store -----------------------------------------

// Kinds: 1 user code, 2 owner, 4 job password, 8 user id, 16 document name,
// 128 stored-job password, 2048 authentication user name, 4096 password,
// 8192 network key.
struct StatUserInfoSeams {
  // Fills the options of the kinds in `mask` from the store (the default:
  // the job-control plug-in's user items; null: nothing).
  void (*load)(DriverContext* ctx, DWORD mask);
  // Writes the option of one kind to the store (the default: as the
  // job-control plug-in's user value of the kind; null: nothing).
  void (*store)(DriverContext* ctx, DWORD kind);
};
StatUserInfoSeams& StatUserInfo();
StatUserInfoSeams StatDefaultUserInfo();
void StatLoadUserInfo(DriverContext* ctx, DWORD mask);
void StatStoreUserInfo(DriverContext* ctx, DWORD kind);
