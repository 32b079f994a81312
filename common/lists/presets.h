// Presets: named, commented sets of layout settings that the user picks from
// a list. Entry n of the printer's list ("PresetList<n>") names a settings
// file written with every transferable option and read back with the layout
// items only. Applied presets of slots 0-15 are kept as snapshots, so that a
// second apply does not read the file again; any save frees them.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Warning shown when a preset's file cannot be applied.
inline constexpr UINT kListMessagePresetRefused = 10023;
// The key of a preset file's printer section that makes it read-only.
inline constexpr WCHAR kListReadonlyKey[] = TEXT("Readonly");
// The extension of the package's preset defaults in the data folder.
inline constexpr WCHAR kListPresetDefaultExtension[] = TEXT("ksd");

// The text fields of wdmPresetName and wdmPresetComment.
BYTE* ListGetPresetNameItem(DriverContext* ctx);
BYTE* ListGetPresetCommentItem(DriverContext* ctx);

// Applies the preset of `key`: its snapshot when there is one, else its file
// (a file that cannot be applied falls back to preset 0's file and shows the
// warning; a missing file or one with a damaged header also loses its place
// in the list, while a file made for another model, language or version
// keeps it). Then name and comment, the stamp check, a snapshot and the
// settings-loaded event. 1 when the preset's own settings were applied, 0
// after a fall-back (or with nothing applied).
//
// The library's own form (ListLibraryValues().presetFromFileOnly) always reads
// the file, falls back to nothing and warns of nothing, and reads no name or
// comment; a file that could not be applied leaves its error as the context's
// last error.
int ListLoadPreset(DriverContext* ctx, const WCHAR* key);
struct ListLibraryForms {
  bool presetFromFileOnly;  // false in the common build
  // The user quality macro loads its entry for macros 32-39 only, not for
  // 160 (false in the common build).
  bool userMacroWithoutExtra;
  // The user quality macro loads no quality name after its entry (false in
  // the common build).
  bool userMacroWithoutName;
};
ListLibraryForms& ListLibraryValues();
// The same by slot, and the options' first transacts run over the loaded
// settings (as a print's merge runs them); a slot outside 0-15 clears the
// name and comment instead.
void ListLoadPresetSlot(DriverContext* ctx, int n);
// Reads the name and comment of preset n (0-15) from the printer's list into
// wdmPresetName and wdmPresetComment; nothing for other slots.
void ListReadPresetNameAndComment(DriverContext* ctx, int n);
// The selected stamp must be one of the stored stamps: with the watermark on
// and kdmWmID in the list, a stamp of kind 1-3 is loaded again; otherwise the
// watermark is turned off and kdmWmID is 0.
void ListCheckSelectedStamp(DriverContext* ctx);
// Applies the data-folder default of slot n (0-15) when it exists.
void ListLoadPresetDefault(DriverContext* ctx, int n);

// Saves the current settings into the preset's file, with its name and
// comment, and frees every snapshot. Non-zero when the file was written (0:
// the list keeps its name and comment as they were).
int ListSavePreset(DriverContext* ctx, const WCHAR* key);
int ListSavePresetSlot(DriverContext* ctx, int n);
// Saves into preset n's file only (no name or comment); frees every snapshot.
void ListSavePresetFile(DriverContext* ctx, int n);

// 1 unless preset n's file is marked read-only or made for another model,
// language or version (this context cannot read it); 0 outside 0-15.
int ListIsPresetWritable(DriverContext* ctx, int n);
// Preset n's file is kept for another model, language or version: this
// context cannot read it, and the lists offer it greyed or not at all.
BOOL ListIsPresetMadeElsewhere(DriverContext* ctx, int n);
// Gives preset n a settings file of its own: a list entry without a file,
// or one that names a per-user copy, gets the first free user settings file.
// TRUE when the entry names a file of its own afterwards.
BOOL ListEnsurePresetFileName(DriverContext* ctx, int n);
// Rebuilds every preset file from the package defaults, keeping the
// read-only marks; a preset whose own settings cannot be loaded is left as it
// is. The settings are as before afterwards.
void ListRefreshPresetsFromDefaults(DriverContext* ctx);
