// Quality entries: named sets of colour and image-quality settings that the
// user picks as a print macro. Entry n of the printer's list
// ("QualityList<n>") names a settings file of the quality items; its name
// travels in wdmUserSetName.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The key of a quality default's UI-language section that holds its name.
inline constexpr WCHAR kListQualityNameKey[] = TEXT("qualityname");
// The extension of the package's quality defaults.
inline constexpr WCHAR kListQualityDefaultExtension[] = TEXT("ksq");

// Loads the entry's file (quality items), then its name.
void ListLoadQuality(DriverContext* ctx, const WCHAR* key);
void ListLoadQualitySlot(DriverContext* ctx, int n);
// wdmUserSetName := the entry's "Name".
void ListReadQualityName(DriverContext* ctx, const WCHAR* key);
// Saves the quality items into the entry's file and its name from
// wdmUserSetName.
void ListSaveQuality(DriverContext* ctx, const WCHAR* key);
void ListSaveQualitySlot(DriverContext* ctx, int n);
// Saves into the entry's file only.
void ListSaveQualityFile(DriverContext* ctx, int n);
// Loads the entry's data-folder default (converted from its UI-language
// section), then wdmUserSetName := the entry's "Name".
void ListLoadQualityCopySlot(DriverContext* ctx, int n);
// wdmUserSetName := the name the entry's data-folder default gives it.
void ListReadQualityFileName(DriverContext* ctx, int n);
// Gives entry n (0-7) a settings file of its own in the data folder when it
// names none (or a per-user copy) and makes the list count it. FALSE when
// no file name could be had or the list could not be written.
BOOL ListEnsureQualityEntry(DriverContext* ctx, int n);
// Appends an entry (a missing name becomes "NoName"). FALSE when the list is
// full (kListQualitySlots entries) or the entry could not be written.
BOOL ListAppendQuality(DriverContext* ctx, const WCHAR* file, const WCHAR* name);
// "qualityname" of a section of a file (260 characters and terminator).
void ListReadQualityDefaultName(const WCHAR* file, const WCHAR* section, WCHAR* buffer);
// Empties the list.
void ListClearQuality(DriverContext* ctx);
// Entry n's file is kept for another model, language or version: this
// context cannot read it, the list offers it greyed and nothing saves over it
// unasked.
BOOL ListIsQualityMadeElsewhere(DriverContext* ctx, int n);
// Rebuilds every entry's file from the package defaults (an entry whose file
// is kept for another model, language or version and that has no default
// stays as it is); the settings are as before afterwards.
void ListRefreshQualityFromDefaults(DriverContext* ctx);

// The settings-file hooks of the quality list: after a plain load the loaded
// quality items become the selected user print macro's entry; before a save
// the selected entry's items are filled in.
void ListStoreLoadedQuality(DriverContext* ctx);
void ListFillQualityItems(DriverContext* ctx);
