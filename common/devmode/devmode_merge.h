// Bringing a device mode from outside into a context. The context's working
// device mode rules; the incoming one contributes what it may: its private
// part only when it is this driver's (an older version of the same model is
// migrated first), and its public fields one by one under the model's rules.
//
// Nothing from outside is trusted: the bare-pointer forms take the record's
// own dmSize and dmDriverExtra as the extent of its buffer, the sized forms
// also keep within the size the caller knows, and nothing is read beyond
// either.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Merge flags: who is merging and which steps run.
enum DmMergeFlag : DWORD {
  kDmMergePrompt = 0x4,        // the caller shows a user interface
  kDmMergeInput = 0x8,         // an input device mode is given
  kDmMergeEnableDc = 0x10000,  // rendering library: enable a device context
  kDmMergeStartDoc = 0x20000,  // rendering library: start of a document
  kDmMergeNameQuality = 0x80000,
  kDmMergeReserved200000 = 0x200000,
  kDmMergeNotifyProbe = 0x400000,  // the print-notification probe answered
  kDmMergeDeviceCaps = 0x1000000,
  kDmMergeDocument = 0x2000000,  // document properties
  kDmMergePrinterLevel = 0x4000000,
  kDmMergeFormMatch = 0x8000000,
  kDmMergeSettingsFile = 0x10000000,
  kDmMergeDocumentNoUi = 0x20000000,
  kDmMergeCommonApplied = 0x40000000,  // set by the merge: a common section was applied
};
// Step groups: a step runs when the flags hold any bit of its group.
inline constexpr DWORD kDmGroupLocking = 0x0C220004;
inline constexpr DWORD kDmGroupPlugin = 0x10220004;
inline constexpr DWORD kDmGroupPagePlugin = 0x1023000C;
inline constexpr DWORD kDmGroupTransact = 0x1D220004;

// Copies the public part of `src` and, when acceptable, its private part into
// `dst` (a device mode of the driver's layout). Bytes of the private part
// copied, or -1 when none was (null argument, a record too short or longer
// than its buffer, or a private part that is not this driver's size and
// driver version: `dst` keeps its own).
int DmCopyIncoming(const DEVMODEW* src, DEVMODEW* dst);
int DmCopyIncomingFrom(const BYTE* src, SIZE_T srcSize, BYTE* dst, SIZE_T dstSize);

// Merges an incoming device mode (or none: the context's own settings go
// through every step) into the context under the flags. 1 on success, 0 when
// memory runs out. Nothing happens without 0x8 or 0x2000000.
//
// Each library links one build of these two (common/devmode/devmode_merge_entry.cpp
// runs every step; a library with its own build defines them in its folder).
int DmMergeIncoming(DriverContext* ctx, const DEVMODEW* incoming, DWORD flags);
// The same for an incoming device mode held in a buffer of `size` bytes.
int DmMergeIncomingFrom(DriverContext* ctx, const BYTE* incoming, SIZE_T size, DWORD flags);

// The steps of a merge that a library's own build may leave out.
struct DmMergeSteps {
  bool commonSection = true;  // apply the common section of the incoming device mode
  bool installMarks = true;   // read the companion tools' installation marks
  bool userCodes = true;      // the user-code provider's flags and refresh
  bool jobItems = true;       // with kDmMergePrompt, read the job-control items
};
// The merge with the given steps, for a device mode or a buffer of `size` bytes.
int DmMergeDevmodeWith(DriverContext* ctx, const DEVMODEW* incoming, DWORD flags, const DmMergeSteps& steps);
int DmMergeBytesWith(DriverContext* ctx, const BYTE* incoming, SIZE_T size, DWORD flags,
                     const DmMergeSteps& steps);

// The validation pass over the option fields 35-634 of the private part:
// pass 1 when defaults are built, 2 at the end of a merge.
void DmValidateOptions(BYTE* devmode, DriverContext* ctx, int pass);
void DmValidateOptionRange(BYTE* devmode, DriverContext* ctx, int pass);
