// The feature modules of a context and the three dispatchers that reach them:
// actions, window messages and events go to the modules in table order until
// one answers.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

using UcfActionHandler = int (*)(DriverContext* ctx, WORD action, void* privateBlock);
using UcfUiHandler = int (*)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                             WPARAM wparam, LPARAM lparam, void* privateBlock);
using UcfEventHandler = int (*)(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// One feature module: the size of its private block, the block (in a
// context's copy), and its handlers (any may be null).
struct UcfModule {
  DWORD64 privateSize;
  void* privateBlock;
  UcfActionHandler action;
  UcfUiHandler ui;
  UcfEventHandler event;
};
static_assert(sizeof(void*) != 8 || sizeof(UcfModule) == 40, "module record is 40 bytes");

// A context's copy of the module table, with the private blocks it owns.
struct UcfModuleList {
  UcfModule* records;
  LONG count;
};

// Every event number the common code sends to the feature modules, declared
// once (the modules' answers travel in the block).
enum CtxEvent : DWORD {
  kEventModulesStart = 1,
  kEventModulesEnd = 2,
  kEventItemEnableState = 3,     // a module may decide a dialog item's enable state (ItemStateEvent)
  kEventStoreWriteKey = 4,       // a key is about to be written (StoreKeyEventBlock)
  kEventStoreReadKey = 5,        // a key is about to be read by name (StoreKeyEventBlock)
  kEventSettingsFileKey = 6,     // a settings-file transfer is about to move a key
  kEventPreviewDrawn = 7,        // a preview picture is composed (the five values of its painters)
  kEventTrayQuestion = 8,        // a device tray's attribute word asked (UcfTrayQuestion): 16-bit answer
  kEventTrayFeature = 9,         // a device tray's chapter-separator bits apply (UcfTrayFeature)
  kEventResetChapterTrays = 10,  // the chapter default trays go back to device tray 3
  kEventSettingsLoaded = 11,     // settings were loaded (a settings file, a stored list)
  kEventLoadStored = 12,         // whether the stored settings are loaded
  kEventPublicApplied = 13,      // the merged public fields were applied to the options
  kEventListsCopied = 15,        // the install copied the lists of the driver INI (InstListsCopiedEvent)
  kEventModuleText = 16,         // a module may rewrite a library string (UiResModuleText)
  kEventRunDeviceUpdate = 17,    // a device-configuration update (the owner window): its result
  kEventStoreLoaded = 18,        // a section was loaded (StoreSectionEventBlock)
  kEventTrayDetails = 21,        // non-zero: the device query reads the tray details
  kEventConfigurationRead = 22,  // a device configuration was read
  kEventStoreSaved = 23,         // a section was saved (StoreSectionEventBlock)
  kEventSettingsFileDone = 24,   // a settings-file transfer ended
  kEventSnapshotPushed = 26,     // a settings snapshot was pushed
  kEventSnapshotRestored = 27,   // a settings snapshot was restored
  // The device's resolutions are listed (block: a pointer a module clears); a
  // module answering non-zero keeps the values the rules disable.
  kEventKeepDisabledResolutions = 30,
  kEventOptionDefault = 32,  // a public field fell back to its option (DmOptionDefaultEvent)
  // The device's paper sources are listed; non-zero keeps the disabled ones.
  kEventKeepDisabledBins = 33,
  kEventSubDialogCancelled = 34,   // a sub-dialog was cancelled, its snapshot restored (UcfParentDialogEvent)
  kEventSubDialogConfirmed = 35,   // a sub-dialog was closed with OK (UcfParentDialogEvent)
  kEventQualityEntryChanged = 36,  // the quality entry of the user print macro may have changed
  kEventEditShowValue = 38,        // a numeric edit shows its value (UcfItemValueEvent, display unit)
  kEventSpinValue = 39,            // a spin changed a value in display units (UcfItemValueEvent)
  kEventEditCompareValue = 40,     // a numeric edit compares its value (UcfItemValueEvent)
  kEventEditStoreDevice = 41,      // a 1/1200-inch value is stored for an edit (UcfItemDeviceEvent)
  kEventValueChangeDone = 42,      // a value change finished
  kEventScrollValue = 43,          // a spin or scroll command carries a display value (UcfItemValueEvent)
  kEventFreeSizeTaken = 44,        // the public paper size became the free size (the device mode)
  kEventPaperExtentWrite = 45,     // a custom page's extent is to be written (DmPaperExtentEvent)
  kEventItemRange = 46,            // a scroll bar or spin asks for its range (UcfItemRangeEvent)
  kEventItemActionRuns = 47,       // an item's action rule is about to run (UcfItemActionEvent)
  kEventListsRepaired = 48,        // the install repaired the stored lists
  kEventAskModelRegistry = 49,     // whether the install writes the model registry (InstRegistryQuestion)
  kEventEditTwoDecimals = 51,      // an edit compares at two decimals in inch display (UcfItemAnswerEvent)
  kEventMerged = 52,               // a device mode was merged (its flags)
  kEventPaperSynced = 53,          // the paper items were derived from the options
  kEventStandardPaper = 54,        // the region's standard paper: 1 for Letter/A4 (block {DWORD value})
  kEventEditStoreDevice2 = 55,     // as 41, from the other store path of the edits (UcfItemDeviceEvent)
  kEventPicturePartLevel = 56,     // a picture part's level is chosen (UcfPictureLevelEvent)
  kEventDriverVersionText = 57,    // the driver version sent to the job control (CtxDriverVersionText)
  kEventScrollReversed = 58,       // a scroll bar is filled (UcfItemAnswerEvent: reversed)
  // The setting locks apply: to the presets (59) and, just before, the
  // resolution lock to the quality entries (60); the stamp lock copies are
  // saved (61, the default settings are locked) or deleted (62).
  kEventApplyPresetLocks = 59,
  kEventApplyResolutionLock = 60,
  kEventSaveStampLocks = 61,
  kEventDeleteStampLocks = 62,
  kEventPresetsExported = 63,   // a settings package's presets were written (its path)
  kEventQualityExported = 64,   // a settings package's quality entries were written (its path)
  kEventAskFreshQuery = 65,     // non-zero: the document sheet asks the device again
  kEventItemRefreshed = 66,     // a page refresh reaches an item (UcfDialogItemEvent)
  kEventListValueDiffers = 67,  // a list's stored value differs from the chosen one (UcfItemEvent)
};

// The blocks of events 8 and 9: a device tray's attribute word and the
// question (0: any chapter-separator bit, 1-3: bits 5-7); the attribute word,
// the tray's paper-source value and the device query's feature byte.
struct UcfTrayQuestion {
  DWORD attributes;
  DWORD question;
};
struct UcfTrayFeature {
  DWORD attributes;
  DWORD bin;
  BYTE* feature;
};

// The blocks of the events that numeric edits, spins and scroll bars send:
// a value in display units (38, 39, 40, 43), a value in 1/1200 inch (41, 55),
// a range (46), an answer word (51: compare at two decimals, 58: reversed).
struct UcfItemValueEvent {
  DialogItem* item;
  INT64 value;
};
struct UcfItemDeviceEvent {
  DialogItem* item;
  LONG value;
};
struct UcfItemRangeEvent {
  DialogItem* item;
  INT64 least;
  INT64 greatest;
  DWORD64 answered;
};
struct UcfItemAnswerEvent {
  DialogItem* item;
  DWORD64 answer;
};
// Event 47: the dialog whose item's action rule is about to run, and the rule
// node of that item.
struct UcfItemActionEvent {
  DialogDesc* dialog;
  const void* ruleNode;
};
// Event 56: the item, the picture part and its level (0xFFFF: none).
struct UcfPictureLevelEvent {
  DialogItem* item;
  WORD part;
  LONG level;
};
// Events 34 and 35: the parent dialog of the sub-dialog that closed.
struct UcfParentDialogEvent {
  DialogDesc* parent;
};
// Event 66: the dialog and the item a page refresh reaches; event 67: the item.
struct UcfDialogItemEvent {
  DialogDesc* dialog;
  DialogItem* item;
};
struct UcfItemEvent {
  DialogItem* item;
};

// The block of event 57: the text buffer of the driver version and its size
// in characters; a module may change the text.
struct CtxDriverVersionText {
  WCHAR* text;
  DWORD chars;
};

// Every feature switch the common code asks (UcfFeatureEnabled), declared once.
enum CtxSwitch : WORD {
  kSwitchJobAuthentication = 0,  // the authentication items of the job control
  kSwitchPrintNotification = 1,  // the print-notification button of the preset page
  kSwitchSettingLocks = 2,       // setting locks, lock defaults and per-user locked settings
  kSwitchPrinterCapability =
      3,                      // the printer-data value "KCapability" and the page plug-in (with capability 8)
  kSwitchControlPlugins = 4,  // the user-interface control plug-ins (with capability 10)
  kSwitchCustomMedia = 5,     // custom media types
};

// Builds the context's module list from the static table, gives each module
// its private block and sends event 1. Returns FALSE when the list or a
// private block cannot be allocated (nothing is left behind).
BOOL CtxUcfStart(DriverContext* ctx);
// Sends event 2 and frees the private blocks and the list.
void CtxUcfEnd(DriverContext* ctx);

void CtxUcfAction(DriverContext* ctx, WORD action);
INT_PTR CtxUcfUiMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                        WPARAM wparam, LPARAM lparam);
void CtxSendEvent(DriverContext* ctx, DWORD event, void* params);
// The same, answering what the first module that handles the event answers
// (0 when none does).
int CtxAskModules(DriverContext* ctx, DWORD event, void* params);
// Event 12 with a block whose first word is preset to 1; returns that word.
DWORD CtxRaiseLoadStored(DriverContext* ctx);
