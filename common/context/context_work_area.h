// The per-context work area: names, paths, flags, caches and scratch buffers
// that several parts of the driver share. One zero-filled block per context,
// owned by the context. Fields that only one area uses (the property sheets,
// the feature modules, the device-query and job-control clients) are added by
// that area; the reserve at the end keeps the block at its fixed size.
#pragma once

#include "platform/win32.h"

struct UcfModuleList;
struct OptionKey;

// One custom paper size: slots 0-9 are the ten stored sizes (paper codes
// 384-393), slot 10 the paper free size (256), slot 11 the print free size (448).
struct CustomPaperSlot {
  WCHAR name[96];
  INT width;   // 1/1200 inch
  INT length;  // 1/1200 inch
  SHORT tray;
  SHORT orientation;
};

inline constexpr int kCustomPaperSlots = 12;
inline constexpr int kSnapshotDepth = 3;
inline constexpr int kPathChars = 261;

// Steps of context creation that a subsystem not yet present in this build
// could not run; the factory records them in ContextWorkArea::missingSteps.
enum CtxMissingStep : DWORD {
  kCtxMissingDescription = 0x1,      // no compiled description
  kCtxMissingDefaults = 0x2,         // settings are a bare block, not built from defaults
  kCtxMissingStoredSettings = 0x4,   // stored settings were not loaded
  kCtxMissingInstallMarkers = 0x8,   // install-marker step not run
};

inline constexpr UINT kContextWorkAreaSize = 18520;

struct ContextWorkAreaFields {
  WCHAR modelIniPath[kPathChars];
  BYTE* snapshotBlocks[kSnapshotDepth];  // S0 newest, S1, S2: settings-block copies
  INT documentMode;                      // DM_* mode of the last no-interface document call
  SHORT evalStackDepth;                  // rule evaluator stack
  void* evalStack;
  INT sheetChanged;
  INT dirty;                             // set by every raw store
  WORD settingsMode;                     // bits 0-7 of the creation flags
  WCHAR uiLanguageCode[3];
  WCHAR driverName[kPathChars];          // kept whole, however long
  WCHAR modelCode[33];
  WCHAR scratch[1025];
  WCHAR printerName[kPathChars];
  WCHAR savedPrinterName[kPathChars];
  CustomPaperSlot customPaper[kCustomPaperSlots];
  DWORD snapshotChangeWords[kSnapshotDepth];
  DWORD changeWord;                      // change flags raised by raw stores
  INT savedFontCount;                    // font-substitution table saved before a replacement
  void* savedFontTable;
  INT savedFontTableSet;                 // 1 while savedFontCount/savedFontTable hold the original
  INT lastError;
  WCHAR driverIniPath[kPathChars];
  WCHAR driverDirectory[kPathChars];
  WCHAR familyIniPath[kPathChars];
  WCHAR installerIniPath[kPathChars];
  void* valueCache;                      // never allocated
  DWORD mergeFlags;
  OptionKey* conditionKeys[64];          // cached key records of the built-in conditions
  HGDIOBJ drawingObjects[2];             // deleted at destruction
  BYTE* baselineBlock;                   // settings as built (or as last re-based)
  BYTE jobControlState[48];
  void* moduleSharedBlock;               // block the feature modules share
  DWORD moduleSharedWord;
  INT takeMutex;                         // 1 unless created with 0x100
  INT checkAdmin;                        // 1 unless created with 0x200
  INT creationKind;
  UcfModuleList* moduleList;
  SHORT pictureTextId;
  BYTE* lockDefaultBlock;                // lock-default copy of the settings block
  DWORD modelFlags;
  INT remoteState;                       // 0 unknown, 1 connection to a server printer, 2 local
  INT attributesKnown;
  DWORD attributes;
  // Kept by the factory and the cache.
  WORD creationFlags;                    // the flags the context was built with
  DWORD missingSteps;                    // CtxMissingStep bits
  WCHAR callerName[257];                 // the user the context was built for
};

// The fields, and the rest of the fixed size for the parts that add their own.
struct ContextWorkArea : ContextWorkAreaFields {
  BYTE rest[kContextWorkAreaSize - sizeof(ContextWorkAreaFields)];
};

static_assert(sizeof(ContextWorkArea) == kContextWorkAreaSize, "the work area keeps its size");
