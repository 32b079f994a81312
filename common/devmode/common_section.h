// The common section "KCOMMON" of the device mode: a member block through
// which software that does not know this driver's private layout requests
// common settings (duplex, sort, punch, staple, output tray, resolution,
// print area, scale, N-up, paper) in a model-independent coding, and a
// capability block in which the driver lists which of those choices are
// selectable now.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Request kinds of member byte 0.
inline constexpr BYTE kCommonResetDefaults = 2;
inline constexpr BYTE kCommonRefreshFromDevice = 3;
inline constexpr BYTE kCommonResetAndRefresh = 4;

// What the common section needs of the parts above it. The assembly fills the
// table (DmDefaultCommonSectionSeams, in common/assembly/default_seams.cpp);
// tests may swap entries and put them back.
struct DmCommonSectionSeams {
  // Refreshes the settings from the device's configuration answer without a
  // progress window; 1 also when no device query applies, 0 when it failed.
  // Null: no device query in this build (answers 1).
  int (*refreshFromDevice)(DriverContext* ctx);
  // Loads the stored printer section with its font lists. Null: left out;
  // the reset keeps the printer section's defaults.
  void (*loadPrinterSection)(DriverContext* ctx);
};
DmCommonSectionSeams& DmCommonSectionSeamsInUse();
DmCommonSectionSeams DmDefaultCommonSectionSeams();

// Applies the member block of the incoming device mode `d` (1,236 bytes, the
// merge's working copy, rewritten in place) when its present byte is 1, and
// marks the merge so that it ends with the public fields rebuilt from the
// options. 1, or 0 when memory runs out or a device refresh fails.
int DmApplyCommonSection(DriverContext* ctx, BYTE* d);
// Writes the capability block of the context's working device mode from the
// choices selectable now and clears its member block. 1, or 0 when a list
// buffer cannot be allocated (the blocks are then not written).
int DmBuildCommonCapsBlock(DriverContext* ctx);
// The option's bit when the id is in the common-item list (the value is then
// stored raw), else 0 and nothing is stored.
DWORD DmCommonSetOption(DriverContext* ctx, WORD optionId, DWORD value);
// The first transact of each common item whose bit is in the mask, in list order.
void DmCommonRunTransacts(DriverContext* ctx, DWORD mask);
// The selectable output-tray values (stored values, 16 bits each) into `out`
// (at most `capacity`; null: only the count), or -1.
int DmGetSelectableTrays(DriverContext* ctx, WORD* out, UINT capacity);
// The same for any PickOne option: its description values in order, mapped to
// their stored values through the value-symbol table, without those the rules
// disable. -1 when the option has no key or node, is not PickOne, has no
// values, a value has no symbol, or no value is selectable.
int DmGetSelectableStoredValues(DriverContext* ctx, WORD* out, UINT capacity, WORD optionId);
