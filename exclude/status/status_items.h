// Status items of the driver-query interface: one settable and readable
// setting of a session each (a tray, the paper size, a colour adjustment...).
// KELPDrvGetStatus / KELPDrvSetStatus reach the item table through the two
// dispatchers (QryGetStatus, QrySetStatus), which check the caller's record
// against its size and the item's revision before any handler reads it,
// snapshot the settings, run the item's handlers and roll everything back
// when any step fails.
//
// This header is the handlers' whole interface and stays stable:
// - StatusCall: what a handler is given;
// - StatItemOps: the three handlers of one item;
// - the record helpers (bounded reads and writes of the record's fields);
// - the services the handlers share (capabilities, last error, rules).
//
// Files: status_table.cpp (the table), status_dispatch.cpp (the two
// dispatchers), status_changes.cpp (the changed-items bitmap),
// items_plain.cpp and items_colour.cpp (the plain, action, capability and
// colour families). The families of paper, trays and covers, layout and
// finishing, job and user, stamps and copy guard are defined in
// items_families.cpp (StatFamilyOps below), which their owner replaces.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// --- Records -------------------------------------------------------------------------

// The common record: +0 revision, +4 the item's value, +28 the selection
// switch of the items that have one. 32 bytes unless the item says otherwise.
inline constexpr DWORD kStatRecordSize = 32;
inline constexpr UINT kStatValueOffset = 4;
inline constexpr UINT kStatSwitchOffset = 28;

// Ids of rows: 1-79 and 257-269.
inline constexpr DWORD kStatLowRows = 79;
inline constexpr DWORD kStatHighFirst = 257;
inline constexpr DWORD kStatHighLast = 269;
// Option slots of a row (the options whose state the item reflects).
inline constexpr UINT kStatOptionSlots = 8;

// Set modes: 2 asks only whether the caller's revision is newer than the
// item's; any other value applies.
inline constexpr int kStatModeProbe = 2;

// Last-error codes the items store.
enum StatError : LONG {
  kStatErrUnsupported = 2,
  kStatErrNoRecord = 5,
  kStatErrRevision = 6,
  kStatErrRules = 7,
  kStatErrFont = 8,
  kStatErrStampList = 9,
  kStatErrFile = 10,
  kStatErrChar = 11,
  kStatErrExtSet = 12,
  kStatErrExtGet = 13,
  kStatErrAdmin = 14,
  kStatErrCombination = 15,
  kStatErrGeneral = 100,
  kStatErrUserMacro = 1000,
  kStatErrSettingsFile = 1001,
  kStatErrTerminal = 1002,
};

struct StatusSessionView;

// One call of a handler. The dispatcher has checked that `record` (when not
// null) holds at least `size` bytes and that `size` covers the layout of
// `revision`; a handler reads and writes only inside `size`, through the
// helpers below.
struct StatusCall {
  DriverContext* ctx;
  StatusSessionView* session;  // the session: level, last error, capabilities
  DWORD id;
  BYTE* record;    // null on a get that asks only for the size
  DWORD size;      // bytes of the record the caller gave
  DWORD revision;  // the layout the handler reads (a set) or writes (a get)
  BYTE* changed;   // the caller's changed bitmap, may be null (set only)
  int mode;        // the set mode, passed unchanged
};

// apply -> 1 when the item's options were set, else refused; check -> 1 when
// the options still hold what the record asked for after the rules ran; get
// -> the size in bytes of the record for the revision, or -1 (with a null
// record only the size). A get writes the fields behind the revision word;
// the dispatcher writes the revision word. Any handler may be null.
typedef int (*StatHandler)(StatusCall& call);
struct StatItemOps {
  StatHandler apply;
  StatHandler check;
  StatHandler get;
};

// A check handler that always succeeds.
int StatCheckAlways(StatusCall& call);

// The operations of the items whose families live in items_families.cpp
// (7, 8, 12, 13, 58, 62-66; 11, 14, 15, 18-21, 28, 47, 51, 67-71, 73, 79;
// 1, 10, 26, 50, 54, 56, 59-61; 16, 17, 55). Null for any other id, and for an
// id whose family is not built: such an item then has no handlers.
const StatItemOps* StatFamilyOps(DWORD id);

// --- The item table ----------------------------------------------------------------------

struct StatItemRow {
  DWORD id;
  DWORD enabled;                   // 0 for ids 37 and 44
  DWORD revision;                  // the newest record revision the item understands
  WORD mainOption;                 // 0: the item is not about one option
  const StatItemOps* ops;          // null: the item's family is in items_families.cpp
  WORD options[kStatOptionSlots];  // ended by the first 0
};

// The row of an id at the current API level (ids 1 to the low limit and 257
// to the high limit), else null.
const StatItemRow* QryFindStatusItem(DWORD id, DWORD level);
// The row of an id whatever the level; null for ids without a row.
const StatItemRow* StatRowOf(DWORD id);
// The handlers of a row.
const StatItemOps* StatOpsOf(const StatItemRow* row);
// The per-level status id limits: the low limit (which = 0) or the high one.
DWORD StatIdLimit(DWORD level, int which);

// Record size of an item's revision (revision 0 and revisions above the
// newest read as the newest's size; 0 for an item without records), and the
// lowest API level of a revision (1 for single-revision items).
DWORD StatRecordSizeOf(DWORD id, DWORD revision);
DWORD StatRevisionLevel(DWORD id, DWORD revision);
// 1 when the revision may be used at the level, else 0 (a get handler then
// stores kStatErrRevision first: StatRefuseRevision).
int StatRevisionAllowed(DWORD id, DWORD revision, DWORD level);
int StatRefuseRevision(StatusCall& call);  // stores error 6, returns -1

// The selection switch of an item (0 when it has none) and its flags: 1 the
// switch's rule node is consulted by the change detection, 2 cover and mark
// paper changes are not reported while the switch is off.
WORD StatFindSelectOption(DWORD id, DWORD* flags = nullptr);

// --- Record helpers (little-endian; reads past `size` give 0, writes past it are dropped) ---

DWORD StatGetU32(const StatusCall& call, UINT offset);
void StatPutU32(StatusCall& call, UINT offset, DWORD value);
SHORT StatGetI16(const StatusCall& call, UINT offset);
void StatPutI16(StatusCall& call, UINT offset, SHORT value);
// An ANSI text slot of `slot` bytes at `offset`: copies at most slot - 1
// bytes up to the first zero into `out` (capacity >= slot) and terminates it.
void StatGetText(const StatusCall& call, UINT offset, UINT slot, char* out);
// Writes the text into the slot, cut to slot - 1 bytes (no double-byte
// character split) and zero-filled.
void StatPutText(StatusCall& call, UINT offset, UINT slot, const char* text);
inline DWORD StatValue(const StatusCall& call) { return StatGetU32(call, kStatValueOffset); }
inline DWORD StatSwitch(const StatusCall& call) { return StatGetU32(call, kStatSwitchOffset); }

// --- Services shared by the handlers ------------------------------------------------------

// The current API level of the call.
DWORD StatLevel(const StatusCall& call);
// Stores a last-error code in the session (only above API level 8).
void StatSetError(StatusCall& call, LONG code);
// The session's current last-error code.
LONG StatGetError(const StatusCall& call);
// A capability of the session's printer as KELPDrvGetCaps answers it with no
// buffer (its count or value; -1 when not available).
LONG StatCap(StatusCall& call, DWORD capId);
// Capability present: it answers neither 0 nor -1.
bool StatCapPresent(StatusCall& call, DWORD capId);
// The capability's answer into a buffer of `size` bytes; the count or -1.
LONG StatCapBuffer(StatusCall& call, DWORD capId, void* buffer, DWORD size);

// 1 when the value may be chosen for the option (its validator allows it).
int StatAllowed(DriverContext* ctx, WORD option, DWORD value);
// The option's raw value (32 bits) and a raw store.
DWORD StatRaw(const DriverContext* ctx, WORD option);
void StatStore(DriverContext* ctx, WORD option, DWORD value);
// Runs the first transact of every description node of the option.
void StatRunOption(DriverContext* ctx, WORD option);
// The option's rule node as the query library finds it (null: none).
const struct DescOptionNode* StatFindNode(DriverContext* ctx, WORD option);
// The option is usable: it has a node and a dialog control, and its option
// rule does not disable it.
int StatOptionUsable(DriverContext* ctx, WORD option);
// The option (value entry) is available: mode bit 1 not disabled, bit 2 not
// hidden by its display rule.
int StatItemAvailable(DriverContext* ctx, WORD option, WORD value, int mode);
// Saves one key to its storage (printer data or the model INI) through the
// call's open printer.
void StatSaveKey(StatusCall& call, WORD option);
