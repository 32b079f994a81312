// The constraint session of the query library: a private driver context of an
// installed printer to which "@PJL SET" lines are applied under the model's
// rules, with what each line set, the command base and the change list.
//
// Session handles travel through outside programs: each is a number of the
// process-wide table of live sessions, looked up before use, so a freed or
// forged handle is refused and never followed.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct PjlVariable;
struct PjlValue;
struct ExcText;

// Option slots: ids 1-722 are options of the context, 723 (punch-hole kind)
// and 724 (booklet kind) live only in the session.
inline constexpr UINT kExcSlotCount = 724;
inline constexpr UINT kExcLastContextOption = 722;

struct ExcSession {
  DriverContext* context;
  HANDLE printer;
  UINT slotCount;
  BYTE* touched;    // slot i: option id i+1 was set by the base or an update
  INT32* values;    // slot i: the value recorded for option id i+1
  UINT baseLength;  // bytes with the NUL; 0 = no base
  char* base;
  UINT changeLength;  // bytes with the NUL; 0 = none
  char* change;
};

// --- The session and its handle ----------------------------------------------------

// Opens a session for an installed printer (ANSI name); null on any failure.
ExcSession* ExcCreateSession(const char* printerName);
// Frees a session made by ExcCreateSession (null allowed).
void ExcDestroySession(ExcSession* session);
// The handle of a live session, and the session of a handle (null for a
// handle that names no live session). Handles are never reused.
HANDLE ExcRegisterSession(ExcSession* session);
ExcSession* ExcLookupSession(HANDLE handle);
// Takes the session out of the table; null when the handle names none.
ExcSession* ExcUnregisterSession(HANDLE handle);

int ExcOpenSessionContext(ExcSession* session, int refresh);
// Resets the session's records and, with reopen 1, gives it its context
// afresh: by default the printer's context opened again (refresh 0). A
// harness that keeps one context for a whole run sets the seam to put that
// context back as it stood instead (null: the default).
int ExcResetSession(ExcSession* session, int reopen);
using ExcReopenContextFn = int (*)(ExcSession* session);
ExcReopenContextFn& ExcReopenContextSeam();
void ExcClearChangeList(ExcSession* session);
int ExcRefreshDeviceConfig(DriverContext* ctx, int flag);

// Converts an ANSI printer name to UTF-16 (at most 260 characters); false when
// it does not convert or is empty.
bool ExcWidePrinterName(const char* name, WCHAR* wide, int capacity);

// --- The constraint engine ---------------------------------------------------------

const PjlVariable* ExcFindVariable(ExcSession* session, const char* name, UINT64 mask);
const PjlVariable* ExcFindVariableByOption(DWORD optionId, UINT64 mask, const DriverContext* ctx);
DWORD ExcMapOptionAlias(DWORD optionId);
int ExcIsVariableUpdatable(const ExcSession* session, const PjlVariable* variable);
int ExcCheckRequiredVariables(const ExcSession* session);
int ExcApplyVariable(ExcSession* session, const PjlVariable* variable, const char* name, const char* text,
                     int record);
void ExcRecordOption(ExcSession* session, DWORD optionId, INT32 value, int record);
int ExcMarkTouched(ExcSession* session, DWORD optionId, INT32 value);
int ExcValueChanged(const ExcSession* session, DWORD optionId, INT32 value);
bool ExcIsTouched(const ExcSession* session, DWORD optionId);
INT32 ExcRecorded(const ExcSession* session, DWORD optionId);
void ExcReevaluateOption(DriverContext* ctx, DWORD optionId);
int ExcReadBackTouched(ExcSession* session, int punchReadBack);
// The options the session set, brought through the validation that ends
// every merge of a device mode: a value the model's description or its rules
// refuse is reset as a printed job's is, so that what the session keeps
// after the rules is what prints.
void ExcValidateTouched(ExcSession* session);
const PjlValue* ExcFindValueByWord(DriverContext* ctx, const PjlVariable* variable, const char* name,
                                   const char* word);
const PjlValue* ExcFirstAvailableValue(DriverContext* ctx, const PjlVariable* variable);
int ExcTestForceFeed(ExcSession* session, int direction);
INT32 ExcComposePunchCode(const ExcSession* session, INT32 code);
INT32 ExcPunchHoleFromCode(const ExcSession* session, INT32 code);
INT32 ExcApplyPunchHole(ExcSession* session, const PjlVariable* variable, const PjlValue* value, int record);
void ExcSyncPunchOption(ExcSession* session);
void ExcReadBackPunchHole(ExcSession* session);
INT32 ExcComposeBindingCode(const ExcSession* session, INT32 code);
INT32 ExcApplyBooklet(ExcSession* session, const PjlVariable* variable, const PjlValue* value, int record);
void ExcReadBackBooklet(ExcSession* session);
int ExcIsValueSelectable(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value);
int ExcIsValueIndependent(ExcSession* session, const PjlVariable* variable, const PjlValue* value,
                          INT32 driverValue, const char* text);
INT32 ExcResolveNumericValue(DriverContext* ctx, const PjlVariable* variable, INT32 value);

// The whole settings block of a context, kept while a query tries values on
// it and put back afterwards (the work section included, so that no query
// leaves a trace on the next one).
class ExcSettingsSnapshot {
 public:
  explicit ExcSettingsSnapshot(DriverContext* ctx);
  ~ExcSettingsSnapshot();
  bool ok() const { return saved_ != nullptr; }
  ExcSettingsSnapshot(const ExcSettingsSnapshot&) = delete;
  ExcSettingsSnapshot& operator=(const ExcSettingsSnapshot&) = delete;

 private:
  DriverContext* ctx_;
  BYTE* saved_;
};

// --- Session-bound command text ----------------------------------------------------

int ExcEmitEnumLine(ExcText* text, ExcSession* session, const PjlVariable* variable, INT32 value);
int ExcEmitValueLine(ExcText* text, ExcSession* session, const PjlVariable* variable, INT32 value);
int ExcEmitTouchedLines(ExcText* text, ExcSession* session);
int ExcUpdateForceFeedLine(ExcText* text, ExcSession* session, const char* requested, int emit);
int ExcBuildChangeList(ExcSession* session, const char* requested, int applyKind);
