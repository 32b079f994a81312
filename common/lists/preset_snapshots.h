// Snapshots of applied presets: per preset slot, the raw fields of every
// layout and watermark key as the preset left them, so that the preset can be
// applied again without reading its file. Blocks live in the work area.
#pragma once

#include "platform/win32.h"

struct DriverContext;

enum ListSnapshotOp : int {
  kListSnapshotForget = 0,   // drop every pointer (frees nothing)
  kListSnapshotRestore = 1,  // restore the key's slot into the settings
  kListSnapshotTake = 2,     // take the key's slot (block allocated on first use)
  kListSnapshotFreeAll = 3,  // free every block
};

// The operation for the slot of `key` ("PresetList0".."PresetList15"); a key
// of no slot does nothing and gives 0 (operations 0 and 3 ignore the key).
// Restore gives 1 when the slot had a snapshot; take gives 1 when taken.
int ListPresetSnapshot(DriverContext* ctx, const WCHAR* key, int operation);
// The same by slot number.
int ListPresetSnapshotSlot(DriverContext* ctx, int slot, int operation);
// Frees every block (a saved preset or stamp, an append or a cleared list
// must be read again on the next apply).
void ListFreePresetSnapshots(DriverContext* ctx);
