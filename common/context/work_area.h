// The per-context work area: names, paths, flags, caches and scratch buffers
// that several parts of the driver share. One zero-filled block per context,
// owned by the context. Fields that only one area uses (the property sheets,
// the feature modules, the device-query and job-control clients) are added by
// that area; the reserve at the end keeps the block at its fixed size.
#pragma once

#include "platform/win32.h"

struct UcfModuleList;
struct OptionKey;
struct JobCtlOps;

// One custom paper size: slots 0-9 are the ten stored sizes (paper codes
// 384-393), slot 10 the paper free size (256), slot 11 the print free size (448).
struct CustomPaperSlot {
  WCHAR name[96];
  LONG width;   // 1/1200 inch
  LONG length;  // 1/1200 inch
  SHORT tray;
  SHORT orientation;
};

inline constexpr int kCustomPaperSlots = 12;
inline constexpr int kSnapshotDepth = 3;
inline constexpr int kPathChars = 261;
// Key-record slots of the built-in conditions' option cache.
inline constexpr int kCondKeySlots = 96;
// Preset slots whose settings a context can keep ready to reapply.
inline constexpr int kPresetSnapshotSlots = 16;

// Steps of context creation whose service was missing (a null seam entry);
// the factory records them in ContextWorkArea::missingSteps.
enum CtxMissingStep : DWORD {
  kCtxMissingDescription = 0x1,     // no compiled description
  kCtxMissingDefaults = 0x2,        // settings are a bare block, not built from defaults
  kCtxMissingStoredSettings = 0x4,  // stored settings were not loaded
  kCtxMissingInstallMarkers = 0x8,  // install-marker step not run
};

// What putting the printer's sections under its name did as a context was
// built (InstallWork::sectionsCarried).
// kInstBuildForeign: the name's sections are another printer's that could not
// be set aside; the context reads and writes none of the data folder's files
// (SysGetDataFolderForCtx names a folder that is never there), so that it
// starts from the defaults, and a later start finishes the step.
inline constexpr BYTE kInstBuildMoved = 1;
inline constexpr BYTE kInstBuildUnfinished = 2;
inline constexpr BYTE kInstBuildForeign = 3;

// The install's values of a context: the pending values of the user INI
// and the locale code, the marks of a batch install and the state of the
// one-time preset refresh's sub-dialog.
struct InstallWork {
  WORD pendingLanguage;
  WORD pendingPaper;
  WORD pendingUnit;
  WORD localeCode;
  BYTE pendingUserCodeUse;
  BYTE pendingUserCodeFixed;
  WCHAR pendingUserCode[9];
  BYTE batchAuthBits;  // 1 mode, 2 secure mode, 4/8 network key given/cleared, 0x10/0x20 user name
  // What putting the printer's sections under its name did as the context was
  // built (kInstBuildMoved, kInstBuildUnfinished or kInstBuildForeign
  // above, or 0).
  BYTE sectionsCarried;
  LONG batchUserCodeFlag;  // 1: the user code is fixed by the batch or the print log is on
  LONG batchUserCodeMark;  // 1: the batch set or cleared the user code
  LONG dialogOpen;         // a sub-dialog of the install is open
  LONG subDialogAnswer;
};
// The user-code provider's fetch: the code the printer had before the
// provider's code replaced it, and the provider's code.
struct UserCodeWork {
  WCHAR ownCode[9];
  WCHAR providerCode[9];
};
// What the sheet entry points leave for the commit of a sheet's settings.
struct SheetCommitState {
  DWORD sheetFlags;          // bit 2 (kSheetIsPrinterSheet): the printer property sheet
  DWORD callerMode;          // the caller's DM_UPDATE and DM_COPY bits
  const DEVMODEW* input;     // the caller's input device mode: the shape of the output
  DEVMODEW* output;          // the caller's output buffer, or null
  SIZE_T outputSize;         // its size in bytes
  PFNCOMPROPSHEET callback;  // the sheet service's function, null when there is none
  HANDLE callbackArg;        // its handle for this sheet
  LONG applied;              // 1 once a commit ran
};
inline constexpr DWORD kSheetIsPrinterSheet = 0x4;

// The property-sheet framework's state of an open sheet: what the sheet
// callbacks decide at INIT and the dialog procedures keep while the pages
// live. The sheet service's function and handle, the caller's device modes
// and mode and whether the settings were committed while the sheet was open
// are in SheetCommitState. All zero when the context is built.
struct SheetState {
  WORD kind;               // 1 document sheet, 2 printer sheet
  WORD firstPageId;        // dialog id of the first page initialised; 0 none yet
  LONG writable;           // printer sheet: 0 when the caller may only look
  LONG applied;            // 1 after an accepting close, 0 after a cancel or a refused apply
  BYTE* backup;            // document sheet: the settings block as it stood at INIT, or null
  LONG layoutPending;      // from WM_INITDIALOG until the page's relayout
  LONG applyBusy;          // while PSN_APPLY is handled
  LONG refreshBusy;        // re-entry guard of the page refresh
  LONG refreshAll;         // raw stores ask the next refresh to redo every item
  LONG lockChanged;        // the setting locks changed while the sheet was open
  LONG actionGuard;        // an action opened a sub-dialog; cleared when it closes
  const void* actionNode;  // the rule node (DescOptionNode) whose action opened it
  WORD lastCommand;        // low word of wParam of the last WM_COMMAND
  BYTE hideCancel;         // the pack install shows the option dialog without Cancel
  LONG fileAction;         // action chosen in a settings-file dialog
};
inline constexpr WORD kSheetKindDocument = 1;
inline constexpr WORD kSheetKindPrinter = 2;

// What the property sheets keep from binding a context's dialog items: the
// cursors of the notice icons and the button-face colour (its brush and the
// white brush are the work area's two drawing objects). They live as long as
// the binding, across the sheets a cached context serves.
struct SheetBinding {
  HCURSOR noticeCursor;   // over a notice icon
  HCURSOR pressedCursor;  // while a notice icon is pressed
  HCURSOR savedCursor;    // the cursor shown before the notice cursor
  COLORREF faceColour;    // COLOR_BTNFACE when bound
  LONG bound;             // the items were bound with a compiled description
};

// The chapter-page module's state: the entry array (wdmChapterMax + 1
// entries of UcfChapterEntry, the last one an end mark), allocated on first
// use and freed with the module list, and the marks the query library keeps.
struct ChapterWork {
  BYTE* entries;
  LONG capacity;          // entries allocated, end mark included
  LONG loadedOnce;        // the work keys were loaded for this context
  LONG settingsFileMark;  // a settings file was loaded into the context
  LONG selectedIndex;     // the entry an outside caller named last
};

// The context's binding of the job-control library: the module, the open
// printer's library handle (null when closed), the two entry points, the
// operation table and the interface version it was obtained for.
struct JobCtlBinding {
  HMODULE module;
  void* handle;
  FARPROC getInterface;
  FARPROC dispose;
  const JobCtlOps* ops;
  WORD version;
};
static_assert(sizeof(JobCtlBinding) <= 48, "the binding fits its 48 bytes");

// A paper set a job saved before fitting its page to a standard size:
// kdmOutPaperSize, kdmFuncSelectScale and kdmScaleType, and whether it holds
// saved values.
struct JobPaperSet {
  DWORD outPaperSize;
  DWORD scale;
  DWORD scaleType;
  LONG saved;
};

// What the feature modules keep per context: the colour modes the
// colour-matching module captured before a colour sub-dialog (bits 1, 2, 4, 8
// of `captureFlags` say which of kdmColorMatchingMode, wdmColorMatchingText,
// wdmColorMatchingLine, wdmColorMatchingImage the bytes hold), restored when
// the dialog is cancelled; the custom-size entry in edit (0-9); and the
// driver version (ANSI) that a version dialog showing a stand-in version
// puts back when it closes (`versionSaved` 1 while it holds one).
struct UcfModuleWork {
  BYTE captureFlags;
  BYTE captured[4];
  BYTE versionSaved;
  char versionSave[9];
  LONG freeSizeEntry;
};

// The path last chosen in a file dialog (several files: the folder, then the
// names, each after a blank), and the preset module's pending values (pairs
// ended by an id of 0, or null), which a refresh of the preset list in the
// maintenance dialog keeps until the dialog closes.
struct UcfFileWork {
  WCHAR chosenPath[1025];
  void* pendingValues;
};

// What the device-mode merge found of the property-page plug-in: whether
// the printer lists it, whether it is installed, and its install path.
struct PagePluginWork {
  LONG selected;
  LONG found;
  char path[MAX_PATH];
};

struct ContextWorkArea {
  WCHAR modelIniPath[kPathChars];
  BYTE* snapshot[kSnapshotDepth];  // S0 newest, S1, S2: settings-block copies
  LONG documentMode;               // DM_* mode of the last no-interface document call
  SHORT evalDepth;                 // rule evaluator stack
  void* evalStack;
  LONG sheetChanged;
  LONG dirty;         // set by every raw store
  WORD settingsMode;  // bits 0-7 of the creation flags
  WCHAR uiLang[3];
  WCHAR driverName[kPathChars];  // kept whole, however long
  WCHAR modelCode[33];
  WCHAR scratch[1025];
  WCHAR printerName[kPathChars];
  WCHAR savedPrinterName[kPathChars];
  CustomPaperSlot customSizes[kCustomPaperSlots];
  DWORD snapshotChange[kSnapshotDepth];
  DWORD changeWord;
  LONG savedFontCount;  // font-substitution table saved before a replacement
  void* savedFontTable;
  LONG savedFontTableSet;  // 1 while savedFontCount/savedFontTable hold the original
  LONG lastError;
  WCHAR driverIniPath[kPathChars];
  WCHAR driverDir[kPathChars];
  WCHAR familyIniPath[kPathChars];
  WCHAR installIniPath[kPathChars];
  void* valueCache;  // never allocated
  DWORD mergeFlags;
  HGDIOBJ drawing[2];  // deleted at destruction
  BYTE* baseline;      // settings as built (or as last re-based)
  union {
    JobCtlBinding jobControl;  // cleared when the context is created
    BYTE jobControlBytes[48];
  };
  void* moduleShared;  // block the feature modules share
  DWORD moduleSharedWord;
  LONG takeMutex;   // 1 unless created with 0x100
  LONG checkAdmin;  // 1 unless created with 0x200
  LONG kind;        // creation kind
  UcfModuleList* modules;
  SHORT pictureTextId;
  BYTE* lockDefaults;  // lock-default copy of the settings block
  DWORD modelFlags;
  LONG remoteState;  // 0 unknown, 1 connection to a server printer, 2 local
  LONG attributesKnown;
  DWORD attributes;
  // Kept by the factory and the cache.
  WORD creationFlags;  // the flags the context was built with
  DWORD missingSteps;  // CtxMissingStep bits
  // The caller the context was built for: its user SID (all zero when it
  // could not be had: such a context is never handed to another request) and
  // whether it was an administrator (1) or not (0).
  BYTE callerSid[68];
  LONG callerAdmin;
  // 1 when the cache handed the context out again (its settings are then a
  // previous user's of the context), 0 for a context built anew.
  BYTE takenFromCache;
  BYTE callerReserve[441];
  // The built-in conditions' option cache: key records of the context's own
  // key table, null until a condition first reads the option.
  OptionKey* condKeys[kCondKeySlots];
  void* fontLists;  // the font lists the settings blocks refer to (storage)
  // The raw fields of the layout and watermark keys as each preset slot last
  // applied them (null: not taken); freed at destruction.
  BYTE* presetSnapshots[kPresetSnapshotSlots];
  ChapterWork chapter;
  InstallWork install;
  SheetCommitState commit;
  SheetState sheet;
  SheetBinding binding;
  UserCodeWork userCode;
  JobPaperSet paperSets[2];  // the first and second saved paper sets of a job
  UcfModuleWork moduleWork;
  UcfFileWork fileWork;
  PagePluginWork pagePlugin;
  BYTE reserve[9004 - 6 - kCondKeySlots * 8 - 8 - kPresetSnapshotSlots * 8 - sizeof(InstallWork) -
               sizeof(SheetCommitState) - sizeof(SheetState) - sizeof(SheetBinding) - sizeof(UserCodeWork) -
               sizeof(ChapterWork) - 2 * sizeof(JobPaperSet) - sizeof(UcfModuleWork) - sizeof(UcfFileWork) -
               sizeof(PagePluginWork)];
};

static_assert(sizeof(void*) != 8 || sizeof(ContextWorkArea) == 18520,
              "the work area is 18,520 bytes on 64-bit builds");
