// The setting-locks module (module 8) without its dialog: the locked values
// written into the user's presets and quality entries (each entry keeps its
// own value under the key name with "Lock" appended, so that lifting the
// lock restores it), the lock copies of the stamps, the strip of the lock
// copies from an exported settings package, and the description actions
// that reset an option to its locked default.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WORD kLockActionInitInfo = 312;
inline constexpr WORD kLockActionStampFirst = 318;  // 318-322: stamps 0-4
inline constexpr WORD kLockActionStampLast = 322;
inline constexpr WORD kLockActionReloadDefaults = 323;
inline constexpr WORD kLockActionRememberPrnMethod = 326;
inline constexpr WORD kLockActionResetFirst = 10000;  // 10000-11976: the lock action table
inline constexpr WORD kLockActionResetLast = 11976;

// The actions every library answers (1), others 0: 312 the locked values
// taken from the settings in force (UcfLockCopyInfoBits); 10000-11976 while
// the default settings are locked, the option the lock action table pairs
// with the action back to its lock default (an action without a pair is
// not answered).
int UcfLockActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
// The events every library answers: 59 UcfLockApplyIniLocks, 60
// UcfLockApplyResolutionLock; others 0.
int UcfLockEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// wdmLock001Info..wdmLock008Info := dmDefaultSource, kdmMediaType,
// kdmNUPPOSTKind, kdmPrnMethod, kdmLockDstResolutionBoth, dmColor (raw).
void UcfLockCopyInfoBits(DriverContext* ctx);
// The option of a lock action back to its lock default while the default
// settings are locked: 1, else 0 (not locked, or no pair).
int UcfLockResetByAction(DriverContext* ctx, WORD action);
// The lock of every lock word (but the resolution) applied to every preset:
// a set lock writes the locked value (the entry's own value kept once under
// the Lock key), a clear lock puts the kept value back and drops the Lock key.
void UcfLockApplyIniLocks(DriverContext* ctx);
// The resolution lock applied to the quality entries: kdmDstResolutionBoth
// takes the locked code (kdmLockDstResolutionBoth), kdmDstResolutionW and
// kdmDstResolutionH the dots per inch of its row; when an entry lacks
// kdmDstResolutionBoth, the pass goes on with kdmDstResolutionW and
// kdmDstResolutionH by themselves. A lock whose code has no row of the
// resolution table changes no entry.
void UcfLockApplyResolutionLock(DriverContext* ctx);
// Stamp n's lock copy: the model INI section of stamp n with "Lock" appended.
void UcfLockSaveStampLocks(DriverContext* ctx);
void UcfLockDeleteStampLocks(DriverContext* ctx);
// Actions 318-322 while the default settings are locked: the lock copy of
// stamp n loaded and kdmWmID := n. 1 when answered.
int UcfLockLoadStampLock(DriverContext* ctx, int n);
// Action 323: the printer's default device mode and stored settings taken
// again, kdmBiDirect and kdmBidiFunc kept, merged as the lock dialog needs.
void UcfLockReloadPrinterDefaults(DriverContext* ctx);
// Action 326: kdmLockPrnMethod := the low byte of kdmPrnMethod unless that
// is 2, 5 or 7.
void UcfLockRememberPrnMethod(DriverContext* ctx);
// Events 63 and 64: the Lock keys dropped from the preset files (.ksd) and
// the quality files (.ksq) that a settings-package export wrote beside the
// package `path` (its file name: six-character counter, index character,
// full stop, three-character extension).
void UcfLockStripPackagePresets(DriverContext* ctx, const WCHAR* path);
void UcfLockStripPackageQualities(DriverContext* ctx, const WCHAR* path);
