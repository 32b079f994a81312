// The capability table of the driver-query interface: one row per capability
// id with the handler that answers it from a session's context (its model
// description, rules, settings and stored lists), the per-level id limits, and
// the dispatch that opens the printer, applies the row's gates and keeps the
// session's last error.
//
// Result forms: a flag (1/0), a number, a list (the element count; with a
// buffer the elements as 32-bit values), names in fixed ANSI slots, a pair of
// 16-bit values packed into the result (and written to a buffer when given),
// or a pair of 32-bit values in the buffer (result 1). -1 is a failure.
// Lists follow the two-call protocol: a null buffer asks for the count, the
// second call gives room for that many elements.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// One query of a session: its context, the current API level and the
// last-error code a failing answer leaves (100 unless the handler sets its own).
struct CapQuery {
  DriverContext* ctx = nullptr;
  LONG level = 3;
  LONG error = 100;
  DWORD funcFlags = 0;  // [KELPAPI] KELPAPIFunc1, read when the query starts
  // The flags above were read already: a query of many capabilities (the
  // all-capabilities record) reads them once, not once per capability.
  bool funcFlagsRead = false;
  // Elements the caller's buffer holds: known when the library asks itself
  // (the all-capabilities record), unbounded for an outside caller, whose
  // room the count of its first call gave. An answer that does not fit is -1
  // and writes nothing beyond the room.
  DWORD room = 0xFFFFFFFFu;
};

using CapHandler = LONG (*)(CapQuery& q, DWORD id, void* buffer);

struct CapRecord {
  DWORD id;
  DWORD enabled;
  DWORD kind;
  WORD option;  // the option the row is gated on, 0 for none
  CapHandler handler;
};

inline constexpr DWORD kCapMachineColor = 0x30000;  // the extra row, found at every level
inline constexpr DWORD kCapHighFirst = 257;
inline constexpr DWORD kCapLowRows = 127;
inline constexpr DWORD kCapHighRows = 26;
inline constexpr LONG kCapFailure = 100;  // the general last-error code

// Slot sizes of the name answers, in bytes.
inline constexpr DWORD kCapBinNameBytes = 24;
inline constexpr DWORD kCapNameBytes = 64;
inline constexpr DWORD kCapLongNameBytes = 260;

// The row of an id at a level: ids 1 to the low limit, 257 to the high limit,
// and the extra row at every level; null otherwise.
const CapRecord* QryFindCapabilityAt(DWORD id, LONG level);

// The answer to one capability id (steps after the support test): row, printer
// opened by the device name the session keeps, option and session gates, the
// handler; q.error holds the code to store when the answer is -1 (0 when the
// answer is not a failure).
LONG QryGetCapabilityAt(CapQuery& q, DWORD id, void* buffer);
// The same inside a handler: the printer is open already.
LONG QryNestedCapability(CapQuery& q, DWORD id, void* buffer);

// One capability of a live session as KELPDrvGetCaps answers it, with the
// caller's room in elements given (the status items ask with a sized buffer).
LONG QryCapabilityOfSession(int handle, DWORD id, void* buffer, DWORD room);

// The form of an id's answer and the bytes one element takes in the caller's
// buffer (lists 4, names their slot, pair lists 8, pairs the whole pair).
enum class CapForm { kValue, kList, kNames, kPairList, kPair16, kPair32 };
CapForm QryCapForm(DWORD id);
DWORD QryCapElementBytes(DWORD id);
