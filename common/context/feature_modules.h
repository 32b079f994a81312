// The feature modules of a context and the three dispatchers that reach them:
// actions, window messages and events go to the modules in table order until
// one answers.
#pragma once

#include <cstddef>
#include <type_traits>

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

// ---- The events and their blocks.
//
// Every event the libraries send to the feature modules is declared once, in
// UCF_EVENTS below, with the one block type its senders fill and its handlers
// read (UcfNoBlock: the event travels without a block). Senders and handlers
// reach the dispatch only through CtxSendEvent<E>, CtxAskModules<E> and
// UcfEventParams<E>, which take and give that type alone, so a block of
// another type or size does not compile. The sizes of the blocks are fixed
// below.

struct OptionKey;
struct DescOptionNode;

// Event 3: a module that decides the enable state of the item sets its bits
// 2-3 and `answer` 1.
struct ItemStateEvent {
  DialogItem* item;
  DialogDesc* dialog;
  DWORD64 answer;
};
// Events 4 and 5: a key is about to be written or read by key name; a module
// sets `veto` to 1 to keep it out.
struct StoreKeyEventBlock {
  DWORD mode;
  OptionKey* key;
  DWORD veto;
};
// Event 6: a key a settings-file transfer is about to move; `answer` 1 keeps
// it out.
struct SetFileKeyEventBlock {
  OptionKey* key;
  DWORD answer;
};
// Event 7: a module draws its overlays over a page picture of a preview; the
// page is centreX x centreY preview pixels (the percentages of the picture at
// which the overlay is centred) on `rect`; `pictureIndex` is the drawn
// value's record in the picture-area table (0: none).
struct UcfPreviewEvent {
  DialogItem* item;
  LONG centreX;
  LONG centreY;
  HDC dc;
  RECT rect;
  LONG pictureIndex;
};
// Events 8 and 9: a device tray's attribute word and the question (0: any
// chapter-separator bit, 1-3: bits 5-7); the attribute word, the tray's
// paper-source value and the device query's feature byte.
struct UcfTrayQuestion {
  DWORD attributes;
  DWORD question;
};
struct UcfTrayFeature {
  DWORD attributes;
  DWORD bin;
  BYTE* feature;
};
// Event 12: preset to 1; a module that loads its stored data itself clears it.
struct UcfLoadStoredEvent {
  DWORD64 result;
};
// Events 14 (the hidden-function trigger) and 66 (a page refresh reaches the
// item): the dialog and the item.
struct UcfDialogItemEvent {
  DialogDesc* dialog;
  DialogItem* item;
};
// Event 15: the install rebuilt a model INI from another copy.
struct InstListsCopiedEvent {
  const WCHAR* source;
  const WCHAR* target;
  DWORD64 current;  // 0 the lists were copied, 1 they were current
};
// Event 16: a module may rewrite the text of a library string, which holds
// kUcfModuleTextChars characters.
struct UcfModuleTextEvent {
  DWORD64 stringId;
  WCHAR* text;
};
inline constexpr DWORD kUcfModuleTextChars = 1024;
// Event 17: the owner window of a device-configuration update (or none).
struct UcfWindowEvent {
  HWND window;
};
// Events 18 and 23: the section that was loaded or saved, and the mode.
struct StoreSectionEventBlock {
  LONG section;
  DWORD mode;
};
// Event 24: a settings-file transfer ended, for reads and writes alike.
struct SetFileTransferEventBlock {
  DWORD mode;
  const WCHAR* path;
};
// Event 25: a sub-dialog closed with a button (the closing command).
struct UcfDialogCommandEvent {
  DialogDesc* dialog;
  DialogItem* item;
  DWORD64 command;
};
// Event 29: a module may draw its overlay on a picture whose control id is 0.
struct UcfPictureOverlayEvent {
  DialogItem* item;
  RECT rect;
  LONG zero;
};
// Event 30: the list of device resolutions; a module clears the pointer.
struct UcfListedEvent {
  void* listed;
};
// Event 32: a public field fell back to its option: the working device mode,
// the key and its description default (in the key's stored form).
struct DmOptionDefaultEvent {
  BYTE* devmode;
  OptionKey* key;
  DWORD value;
};
// Events 34 and 35: the parent dialog of the sub-dialog that closed.
struct UcfParentDialogEvent {
  DialogDesc* parent;
};
// Events 38, 39, 40 and 43: an item and a value in display units (an answer
// the modules fill, or the value at hand).
struct UcfItemValueEvent {
  DialogItem* item;
  INT64 value;
};
// Events 41 and 55: an item and a value in 1/1200 inch.
struct UcfItemDeviceEvent {
  DialogItem* item;
  LONG value;
};
// Event 45: the custom page's extent is to be written into the public fields
// of `devmode`; a module that writes them itself sets `answered`.
struct DmPaperExtentEvent {
  BYTE* devmode;
  DWORD64 answered;
};
// Event 46: a spin or scroll bar asks for its range; a module that gives one
// sets `answered` 1. The range is in the item option's own unit (1/1200 inch
// for lengths).
struct UcfItemRangeEvent {
  DialogItem* item;
  INT64 least;
  INT64 greatest;
  DWORD64 answered;
};
// Event 47: the dialog whose item's action rule is about to run, and the rule
// node of that item.
struct UcfItemActionEvent {
  DialogDesc* dialog;
  const DescOptionNode* ruleNode;
};
// Event 49: the install asks whether it writes the model registry.
struct InstRegistryQuestion {
  DWORD64 mode;
  DWORD64 answer;  // 1: write the model registry
};
// Events 51 (compare at two decimals) and 58 (the slider runs reversed): the
// item and the answer word.
struct UcfItemAnswerEvent {
  DialogItem* item;
  DWORD64 answer;
};
// Event 54: 1 for the region's standard paper (Letter or A4).
struct UcfStandardPaperEvent {
  DWORD value;
};
// Event 56: the item, the picture part and its level (0xFFFF: none).
struct UcfPictureLevelEvent {
  DialogItem* item;
  WORD part;
  LONG level;
};
// Event 57: the text buffer of the driver version and its size in
// characters; a module may change the text.
struct CtxDriverVersionText {
  WCHAR* text;
  DWORD chars;
};
// Event 67: the item.
struct UcfItemEvent {
  DialogItem* item;
};

// The events without a block: declared, never defined, so that only a null
// block can stand for one.
struct UcfNoBlock;

// The sizes of the blocks, fixed for the 64-bit libraries.
static_assert(sizeof(void*) != 8 ||
                  (sizeof(ItemStateEvent) == 24 && sizeof(StoreKeyEventBlock) == 24 &&
                   sizeof(SetFileKeyEventBlock) == 16 && sizeof(UcfPreviewEvent) == 48 &&
                   sizeof(UcfTrayQuestion) == 8 && sizeof(UcfTrayFeature) == 16 &&
                   sizeof(UcfLoadStoredEvent) == 8 && sizeof(UcfDialogItemEvent) == 16 &&
                   sizeof(InstListsCopiedEvent) == 24 && sizeof(UcfModuleTextEvent) == 16 &&
                   sizeof(UcfWindowEvent) == 8 && sizeof(StoreSectionEventBlock) == 8 &&
                   sizeof(SetFileTransferEventBlock) == 16 && sizeof(UcfDialogCommandEvent) == 24 &&
                   sizeof(UcfPictureOverlayEvent) == 32 && sizeof(UcfListedEvent) == 8 &&
                   sizeof(DmOptionDefaultEvent) == 24 && sizeof(UcfParentDialogEvent) == 8 &&
                   sizeof(UcfItemValueEvent) == 16 && sizeof(UcfItemDeviceEvent) == 16 &&
                   sizeof(DmPaperExtentEvent) == 16 && sizeof(UcfItemRangeEvent) == 32 &&
                   sizeof(UcfItemActionEvent) == 16 && sizeof(InstRegistryQuestion) == 16 &&
                   sizeof(UcfItemAnswerEvent) == 16 && sizeof(UcfStandardPaperEvent) == 4 &&
                   sizeof(UcfPictureLevelEvent) == 16 && sizeof(CtxDriverVersionText) == 16 &&
                   sizeof(UcfItemEvent) == 8),
              "the event blocks keep their sizes");

// Every event: its name, its number and its block, in the order of the
// numbers. The description of each is at its block above or here.
// clang-format off
#define UCF_EVENTS(X)                                                                                  \
  X(kEventModulesStart, 1, UcfNoBlock)         /* the module list was built */                        \
  X(kEventModulesEnd, 2, UcfNoBlock)           /* the module list is about to be freed */             \
  X(kEventItemEnableState, 3, ItemStateEvent)  /* a module may decide a dialog item's enable state */ \
  X(kEventStoreWriteKey, 4, StoreKeyEventBlock)   /* a key is about to be written */                  \
  X(kEventStoreReadKey, 5, StoreKeyEventBlock)    /* a key is about to be read by name */             \
  X(kEventSettingsFileKey, 6, SetFileKeyEventBlock) /* a settings-file transfer moves a key */        \
  X(kEventPreviewDrawn, 7, UcfPreviewEvent)    /* a preview picture is composed */                    \
  X(kEventTrayQuestion, 8, UcfTrayQuestion)    /* a device tray's attribute word: 16-bit answer */    \
  X(kEventTrayFeature, 9, UcfTrayFeature)      /* a device tray's chapter-separator bits apply */     \
  X(kEventResetChapterTrays, 10, UcfNoBlock)   /* the chapter default trays go back to tray 3 */      \
  X(kEventSettingsLoaded, 11, UcfNoBlock)      /* settings were loaded (a file, a stored list) */     \
  X(kEventLoadStored, 12, UcfLoadStoredEvent)  /* whether the stored settings are loaded */           \
  X(kEventPublicApplied, 13, UcfNoBlock)       /* the merged public fields were applied */            \
  X(kEventItemSecret, 14, UcfDialogItemEvent)  /* Ctrl+Shift right double click on a flagged item */  \
  X(kEventListsCopied, 15, InstListsCopiedEvent) /* the install copied the lists of the driver INI */ \
  X(kEventModuleText, 16, UcfModuleTextEvent)  /* a module may rewrite a library string */            \
  X(kEventRunDeviceUpdate, 17, UcfWindowEvent) /* a device-configuration update: its result */        \
  X(kEventStoreLoaded, 18, StoreSectionEventBlock) /* a section was loaded */                         \
  X(kEventTrayDetails, 21, UcfNoBlock)         /* non-zero: the device query reads the tray details */\
  X(kEventConfigurationRead, 22, UcfNoBlock)   /* a device configuration was read */                  \
  X(kEventStoreSaved, 23, StoreSectionEventBlock) /* a section was saved */                           \
  X(kEventSettingsFileDone, 24, SetFileTransferEventBlock) /* a settings-file transfer ended */       \
  X(kEventDialogClosing, 25, UcfDialogCommandEvent) /* a sub-dialog closed with a button */           \
  X(kEventSnapshotPushed, 26, UcfNoBlock)      /* a settings snapshot was pushed */                   \
  X(kEventSnapshotRestored, 27, UcfNoBlock)    /* a settings snapshot was restored */                 \
  X(kEventDocumentApplied, 28, UcfNoBlock)     /* the document sheet was applied */                   \
  X(kEventPictureOverlay, 29, UcfPictureOverlayEvent) /* a picture of control id 0 is drawn */        \
  X(kEventKeepDisabledResolutions, 30, UcfListedEvent) /* non-zero: list disabled resolutions too */  \
  X(kEventOptionDefault, 32, DmOptionDefaultEvent) /* a public field fell back to its option */       \
  X(kEventKeepDisabledBins, 33, UcfNoBlock)    /* non-zero: list disabled paper sources too */        \
  X(kEventSubDialogCancelled, 34, UcfParentDialogEvent) /* a sub-dialog was cancelled */              \
  X(kEventSubDialogConfirmed, 35, UcfParentDialogEvent) /* a sub-dialog was closed with OK */         \
  X(kEventQualityEntryChanged, 36, UcfNoBlock) /* the user print macro's entry may have changed */    \
  X(kEventAdjustPage, 37, UcfNoBlock)          /* a print job's page settings were adjusted */        \
  X(kEventEditShowValue, 38, UcfItemValueEvent) /* a numeric edit shows its value (answer) */         \
  X(kEventEditTypedValue, 39, UcfItemValueEvent) /* a value was typed into a numeric edit */          \
  X(kEventEditCompareValue, 40, UcfItemValueEvent) /* a numeric edit compares its value (answer) */   \
  X(kEventEditStoreDevice, 41, UcfItemDeviceEvent) /* a 1/1200-inch value is stored for an edit */    \
  X(kEventAlertRefused, 42, UcfNoBlock)        /* an alert refused a value change */                  \
  X(kEventScrollValue, 43, UcfItemValueEvent)  /* a spin or scroll command carries a display value */ \
  X(kEventFreeSizeTaken, 44, BYTE)             /* the public paper size became the free size */       \
  X(kEventPaperExtentWrite, 45, DmPaperExtentEvent) /* a custom page's extent is to be written */     \
  X(kEventItemRange, 46, UcfItemRangeEvent)    /* a spin or scroll bar asks for its range */          \
  X(kEventItemActionRuns, 47, UcfItemActionEvent) /* an item's action rule is about to run */         \
  X(kEventListsRepaired, 48, UcfNoBlock)       /* the install repaired the stored lists */            \
  X(kEventAskModelRegistry, 49, InstRegistryQuestion) /* whether the install writes the registry */   \
  X(kEventEditTwoDecimals, 51, UcfItemAnswerEvent) /* an edit compares at two decimals in inch */     \
  X(kEventMerged, 52, DWORD64)                 /* a device mode was merged (its flags) */             \
  X(kEventPaperSynced, 53, UcfNoBlock)         /* the paper items were derived from the options */    \
  X(kEventStandardPaper, 54, UcfStandardPaperEvent) /* the region's standard paper */                 \
  X(kEventEditArrowStep, 55, UcfItemDeviceEvent) /* an arrow key stepped an edit's value */           \
  X(kEventPicturePartLevel, 56, UcfPictureLevelEvent) /* a picture part's level is chosen */          \
  X(kEventDriverVersionText, 57, CtxDriverVersionText) /* the driver version sent to job control */   \
  X(kEventScrollReversed, 58, UcfItemAnswerEvent) /* a slider asks whether it runs reversed */        \
  X(kEventApplyPresetLocks, 59, UcfNoBlock)    /* the setting locks apply to the presets */           \
  X(kEventApplyResolutionLock, 60, UcfNoBlock) /* the resolution lock applies to quality entries */   \
  X(kEventSaveStampLocks, 61, UcfNoBlock)      /* the stamp lock copies are saved */                  \
  X(kEventDeleteStampLocks, 62, UcfNoBlock)    /* the stamp lock copies are deleted */                \
  X(kEventPresetsExported, 63, WCHAR)          /* a settings package's presets were written (path) */ \
  X(kEventQualityExported, 64, WCHAR)          /* its quality entries were written (path) */          \
  X(kEventAskFreshQuery, 65, UcfNoBlock)       /* non-zero: the document sheet asks the device */     \
  X(kEventItemRefreshed, 66, UcfDialogItemEvent) /* a page refresh reaches an item */                 \
  X(kEventListValueDiffers, 67, UcfItemEvent)  /* a combo's stored value differs from the old one */
// clang-format on

enum CtxEvent : DWORD {
#define UCF_EVENT_NUMBER(name, number, Block) name = number,
  UCF_EVENTS(UCF_EVENT_NUMBER)
#undef UCF_EVENT_NUMBER
};

// The block type of an event.
template <CtxEvent E>
struct UcfEventDecl;
#define UCF_EVENT_DECL(name, number, Block) \
  template <>                               \
  struct UcfEventDecl<name> {               \
    using Type = Block;                     \
  };
UCF_EVENTS(UCF_EVENT_DECL)
#undef UCF_EVENT_DECL
template <CtxEvent E>
using UcfEventBlock = typename UcfEventDecl<E>::Type;

// One row of the event declarations, for the checks of the table.
struct UcfEventInfo {
  DWORD number;
  const char* name;
  size_t blockSize;  // 0: no block
};
template <typename T>
constexpr size_t UcfBlockSize() {
  if constexpr (std::is_same_v<T, UcfNoBlock>)
    return 0;
  else
    return sizeof(T);
}
inline constexpr UcfEventInfo kUcfEvents[] = {
#define UCF_EVENT_INFO(name, number, Block) {number, #name, UcfBlockSize<Block>()},
    UCF_EVENTS(UCF_EVENT_INFO)
#undef UCF_EVENT_INFO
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
// The dispatch of an event number and an untyped block: only the typed
// forms below call it.
namespace ucf_detail {
int DispatchEvent(DriverContext* ctx, DWORD event, void* block);
}  // namespace ucf_detail

// Sends event E to the modules in table order until one answers; the answers
// travel in the block. An event without a block is sent without one.
template <CtxEvent E>
void CtxSendEvent(DriverContext* ctx, UcfEventBlock<E>* block) {
  static_assert(!std::is_same_v<UcfEventBlock<E>, UcfNoBlock>, "this event has no block");
  ucf_detail::DispatchEvent(ctx, E, const_cast<void*>(static_cast<const void*>(block)));
}
template <CtxEvent E>
void CtxSendEvent(DriverContext* ctx) {
  static_assert(std::is_same_v<UcfEventBlock<E>, UcfNoBlock>, "this event is sent with its block");
  ucf_detail::DispatchEvent(ctx, E, nullptr);
}
// The same, answering what the first module that handles the event answers
// (0 when none does).
template <CtxEvent E>
int CtxAskModules(DriverContext* ctx, UcfEventBlock<E>* block) {
  static_assert(!std::is_same_v<UcfEventBlock<E>, UcfNoBlock>, "this event has no block");
  return ucf_detail::DispatchEvent(ctx, E, const_cast<void*>(static_cast<const void*>(block)));
}
template <CtxEvent E>
int CtxAskModules(DriverContext* ctx) {
  static_assert(std::is_same_v<UcfEventBlock<E>, UcfNoBlock>, "this event is sent with its block");
  return ucf_detail::DispatchEvent(ctx, E, nullptr);
}
// What a handler reads for event E: the block the senders of E fill (null
// when a sender had none). A handler that reads several events through one
// path names them all, and they must share the block.
template <CtxEvent E, CtxEvent... More>
UcfEventBlock<E>* UcfEventParams(void* params) {
  static_assert(!std::is_same_v<UcfEventBlock<E>, UcfNoBlock>, "this event has no block");
  static_assert((std::is_same_v<UcfEventBlock<E>, UcfEventBlock<More>> && ...),
                "events read through one path share their block");
  return static_cast<UcfEventBlock<E>*>(params);
}

// Event 12 with a block whose result is preset to 1; returns the result.
DWORD CtxRaiseLoadStored(DriverContext* ctx);
