// The preset list's keys as the preset module writes them: appending an entry
// and emptying the list, and the checked append of the install steps.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The preset slots a printer keeps.
inline constexpr int kUcfPresetSlots = 16;

// Appends a preset to the printer's section of the model INI ("PresetList<n>"
// = path, its Name and Comment, n the current "Count"), then "Count" := n + 1,
// and frees the preset snapshots.
void UcfPresetAppend(DriverContext* ctx, const WCHAR* path, const WCHAR* name, const WCHAR* comment);
// "Count" := 0 and the preset snapshots freed.
void UcfPresetClearAll(DriverContext* ctx);
// Appends a preset through UcfPresetAppend while the list has fewer than 16
// entries; with mode 0x40 the file must first pass the driver, condition and
// kind checks of default settings files. An empty name becomes "NoName".
// Answers 1 whether or not the preset was appended.
int ListAppendPresetChecked(const WCHAR* file, const WCHAR* name, const WCHAR* comment, DWORD mode,
                            DriverContext* ctx);
inline constexpr DWORD kListAppendChecked = 0x40;
