// The stored lists of a printer live in its section of the model INI: the
// presets ("Count", "PresetList<n>" with "Name" and "Comment") and the
// quality entries ("QualityCount", "QualityList<n>" with "Name"). Each entry
// names the settings file that holds its values.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Preset slots that can be applied, saved and kept as snapshots.
inline constexpr int kListPresetSlots = 16;
// Quality entries a user print macro can select (kdmUserPrintMacro 32-39).
inline constexpr int kListQualitySlots = 8;
// A key buffer: "QualityList" + ten digits + "Name" fits.
inline constexpr int kListKeyChars = 32;
// Characters read for a list path and a quality name.
inline constexpr DWORD kListPathChars = 260;

inline constexpr WCHAR kListPresetCount[] = TEXT("Count");
inline constexpr WCHAR kListPresetPrefix[] = TEXT("PresetList");
inline constexpr WCHAR kListQualityCount[] = TEXT("QualityCount");
inline constexpr WCHAR kListQualityPrefix[] = TEXT("QualityList");
inline constexpr WCHAR kListNameSuffix[] = TEXT("Name");
inline constexpr WCHAR kListCommentSuffix[] = TEXT("Comment");
inline constexpr WCHAR kListNoName[] = TEXT("NoName");
// The name whose sections a rename is still moving to the printer's
// (common/install/printer_rename.h): a list file may hold the entry's
// settings under that name until the move is finished.
inline constexpr WCHAR kListCarryFrom[] = TEXT("CarryFrom");

// Kinds of a list key.
enum ListKeyKind : int {
  kListKeyPath = 0,
  kListKeyName = 1,
  kListKeyComment = 2,
};

// "PresetList<n>", with "Name" (kind 1) or "Comment" (kind 2) appended.
// The buffer holds kListKeyChars characters.
void ListMakePresetKey(WCHAR* buffer, int n, int kind);
// "QualityList<n>", and with kind 1 "Name" appended.
void ListMakeQualityKey(WCHAR* buffer, int n);
void ListMakeQualityKeyEx(WCHAR* buffer, int n, int kind);
// `key` with `suffix` appended (a kListKeyChars buffer).
void ListKeyWithSuffix(WCHAR* buffer, const WCHAR* key, const WCHAR* suffix);
// The decimal digits of n (a kListKeyChars buffer).
void ListFormatNumber(WCHAR* buffer, int n);
// The slot a "PresetList<n>" key names (0-15), else -1 (any other key, a
// number out of range, a suffix after the number).
int ListPresetSlotOfKey(const WCHAR* key);

// The counts of the printer's lists, read from the model INI (which every
// user may write): 0 when absent or negative, and never more than the list's
// own limit (kListPresetSlots, kListQualitySlots).
int ListGetPresetCount(DriverContext* ctx);
int ListGetQualityCount(DriverContext* ctx);

// A value of the printer's section of the model INI (empty when absent);
// the printer's own section also while a settings file swaps the name.
void ListReadValue(DriverContext* ctx, const WCHAR* key, WCHAR* buffer, DWORD size);
BOOL ListWriteValue(DriverContext* ctx, const WCHAR* key, const WCHAR* value);
// The file of list entry `key` (kListPathChars characters): the stored path
// as ListEntryFilePath confines it; empty when it names no file of the lists.
void ListReadPath(DriverContext* ctx, const WCHAR* key, WCHAR* buffer, DWORD size);

// The UI-language code, the section of the per-language lists and of the
// package's default files.
const WCHAR* ListGetLanguageSection(DriverContext* ctx);
