// The context's work area: 18,520 bytes, zero-filled at creation. These are
// the fields that several parts share, in layout order; the tail belongs to
// the parts that use it (property sheets, feature modules, device-query and
// job-control clients), which add their fields in front of `rest`.
#pragma once

#include "platform/win32.h"

struct OptionKey;

// A custom paper-size slot: slots 0-9 are paper codes 384-393, slot 10 the
// paper free size (256), slot 11 the print free size (448).
struct CustomPaperSlot {
  WCHAR name[96];
  INT width;   // 1/1200 inch
  INT length;  // 1/1200 inch
  SHORT tray;
  SHORT orientation;
};

constexpr UINT kContextWorkAreaSize = 18520;

struct ContextWorkAreaFields {
  WCHAR modelIniPath[261];
  BYTE* snapshotBlocks[3];
  INT documentMode;
  SHORT evalStackDepth;
  void* evalStack;
  INT sheetChanged;
  INT dirty;                 // set by every raw store
  WORD settingsMode;         // bits 0-7 of the creation flags
  WCHAR uiLanguageCode[3];
  WCHAR driverName[32];
  WCHAR modelCode[33];
  WCHAR scratch[1025];
  WCHAR printerName[261];
  WCHAR savedPrinterName[261];
  CustomPaperSlot customPaper[12];
  DWORD snapshotChangeWords[3];
  DWORD changeWord;          // change flags raised by raw stores
  INT savedFontCount;
  void* savedFontTable;
  INT lastError;
  WCHAR driverIniPath[261];
  WCHAR driverDirectory[261];
  WCHAR familyIniPath[261];
  WCHAR installerIniPath[261];
  void* valueCache;
  DWORD mergeFlags;
  OptionKey* conditionKeys[64];  // cached key records of the built-in conditions
  HGDIOBJ drawingObjects[2];
  BYTE* baselineBlock;           // baseline copy of the SettingsBlock
  BYTE jobControlState[48];
  void* moduleSharedBlock;
  INT takeMutex;
  INT checkAdmin;
  INT creationKind;
  void* moduleList;
  SHORT pictureTextId;
  BYTE* lockDefaultBlock;        // SettingsBlock copy with the lock defaults
  DWORD modelFlags;
  INT printerFacts[3];
};

struct ContextWorkArea : ContextWorkAreaFields {
  BYTE rest[kContextWorkAreaSize - sizeof(ContextWorkAreaFields)];
};
static_assert(sizeof(ContextWorkArea) == kContextWorkAreaSize, "the work area keeps its size");
