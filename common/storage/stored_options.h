// Stored options: moving option keys between a context's settings block and
// the printer's printer data and the model INI. A printer-section key with a
// value name is one printer-data value; a key of storage kind 2 is one INI key
// in the printer's section of the model INI (or the key's own section); three
// groups of bit keys are stored as one packed value each, and the action keys
// as the packed INI value "kdmAction".
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct DriverContext;
class IniSectionIndex;
struct OptionKey;
struct IniOutBuffer;
class SysIniBatch;

// Sections of StoreLoadSections.
inline constexpr int kStoreAllSections = -1;
inline constexpr int kStoreDocumentSections = 1;
inline constexpr int kStorePrinterSection = 2;

// Load and save modes.
inline constexpr DWORD kStoreModeNormal = 0;
inline constexpr DWORD kStoreModeSettingsFileKeys = 1;
inline constexpr DWORD kStoreModeByKeyName = 2;
inline constexpr DWORD kStoreModeCustomFuncs = 4;
inline constexpr DWORD kStoreModeServer = 16;
inline constexpr DWORD kStoreAllKeys = 0x80000000u;

// Before a key is written (kEventStoreWriteKey) or read by key name
// (kEventStoreReadKey) the feature modules may keep it out
// (StoreKeyEventBlock); after a section was loaded (kEventStoreLoaded) or
// saved (kEventStoreSaved) they are told (StoreSectionEventBlock).

// What the loads and saves need of the areas above them and of the libraries'
// outside-module clients: the server connection and the device-configuration
// client. The assembly fills the table (StoreDefaultHooks), the libraries
// their entries; tests may swap entries and put them back.
struct StoreHooks {
  // One value of the server printer through the server connection: into
  // `buffer` of `size` bytes, also stored in the local printer. TRUE on
  // success. Null: no server connection; a key read from the server fails.
  BOOL(*serverRead)
  (HANDLE printer, const WCHAR* name, DWORD type, void* buffer, DWORD size, DWORD* got, void* server);
  // The device-configuration results waiting in the client-state INI: TRUE
  // when some are there for this printer. Null: none are waiting.
  BOOL (*clientResultsPending)(DriverContext* ctx);
  // Loads the waiting results into the settings. Null: nothing is loaded.
  void (*loadClientResults)(DriverContext* ctx);
  // Removes the waiting results. Null: they stay.
  void (*clearClientResults)(DriverContext* ctx);
  // TRUE when the caller may write the printer's data. Null: it may not (the
  // results stay waiting).
  BOOL (*mayWritePrinterData)(DriverContext* ctx);
  // The library's own form of the substitution table's write (false in the
  // common build): the current table's old entries are not deleted first;
  // the new ones overwrite entries 1..n and the count becomes n.
  bool fontSubstOverwrites;
};
StoreHooks& StoreGetHooks();
StoreHooks StoreDefaultHooks();

// Loads every stored section into the context's settings. Each library links
// one build (common/storage/settings_load.cpp, or the library's own).
int StoreLoadSettings(DriverContext* ctx);
int StoreLoadSections(HANDLE printer, int which, DriverContext* ctx);
int StoreLoadKeys(HANDLE printer, DriverContext* ctx, int section, DWORD mode);
int StoreLoadKeysEx(HANDLE printer, DriverContext* ctx, int section, DWORD mode, void* server);
// The saves answer 1, or 0 when a value could not be written (the others are
// still written), with the error of the first failed write as the last error.
int StoreSaveDocumentSections(HANDLE printer, DriverContext* ctx);
int StoreSavePrinterSection(HANDLE printer, DriverContext* ctx);
int StoreSavePrinterSectionDefaults(HANDLE printer, DriverContext* ctx);
int StoreSaveKeys(HANDLE printer, DriverContext* ctx, int section, DWORD flags);

// The keys that a save or load by key name (mode 2) moves, under their key
// names, into and out of the printer's section of the model INI: the chapter
// work keys 996-1009. Whatever the feature modules answer, no other key is
// moved that way (the model INI is writable by every user, so a secret never
// goes there), and the key table is left as it is: a key's storage kind and
// value name are the same after such a save or load.
inline constexpr WORD kStoreByNameFirst = 996;  // wdmChapterNum
inline constexpr WORD kStoreByNameLast = 1009;  // wdmChapterUseTray8
BOOL StoreIsByNameKey(const OptionKey* key);

// Ids 10001-10434 that settings files carry (not 10001-10011, 10354, 10355).
BOOL StoreIsSettingsFileKey(const OptionKey* key);

// One key: a printer-section key of kind 1 to printer data, a key of kind 2
// to the INI (`iniPath`, or the model INI when null); others are left alone.
int StoreSaveKey(HANDLE printer, DriverContext* ctx, OptionKey* key, const WCHAR* iniPath);
int StoreReadKeyFromPrinterData(HANDLE printer, DriverContext* ctx, OptionKey* key, DWORD mode, void* server);
int StoreWriteKeyToPrinterData(HANDLE printer, DriverContext* ctx, OptionKey* key);
int StoreReadKeyFromIni(DriverContext* ctx, OptionKey* key, const WCHAR* iniPath);
int StoreWriteKeyToIni(HANDLE printer, DriverContext* ctx, OptionKey* key, const WCHAR* iniPath);
// What StoreWriteKeyToIni would write, added to `batch` for one write of many
// keys (SysIniBatch::Write on the same path); the same answer, and 0 when the
// batch has no memory left.
int StoreAddKeyToIniBatch(DriverContext* ctx, OptionKey* key, const WCHAR* iniPath, SysIniBatch* batch);
// The in-memory forms of settings files: the key, under its value name, is
// read from a section text with the shared cursor (SetFileGetValue), or
// appended as one line to an output buffer (SetFileAppendKey). The reader
// answers 1, with *taken TRUE when the text held a value that was stored (a
// missing or empty value changes nothing), and 0 when memory runs out; the
// writer answers 1, or 0 when the line could not be appended. A key without a
// value name gives 1 and moves nothing.
int StoreReadKeyFromIniText(DriverContext* ctx, OptionKey* key, const char* sectionText, DWORD* cursor,
                            BOOL* taken);
// The same through an index of the section text (null: the text is walked).
int StoreReadKeyFromIndexedText(DriverContext* ctx, OptionKey* key, const char* sectionText,
                                const IniSectionIndex* index, DWORD* cursor, BOOL* taken);
int StoreWriteKeyToIniText(DriverContext* ctx, OptionKey* key, IniOutBuffer* out);
// Under the key's name instead of its value name; 0 for a key without a name.
int StoreReadKeyByName(HANDLE printer, DriverContext* ctx, OptionKey* key);
int StoreWriteKeyByName(HANDLE printer, DriverContext* ctx, OptionKey* key);

// Packed values. Source 1 or 3: the model INI; 2: printer data.
int StoreLoadPackedKeys(HANDLE printer, DriverContext* ctx, OptionKey* first, int source, UINT valueType,
                        const WCHAR* packedName, WORD firstId, WORD lastId);
int StoreSavePackedKeys(HANDLE printer, DriverContext* ctx, OptionKey* first, UINT valueType,
                        const WCHAR* packedName);
