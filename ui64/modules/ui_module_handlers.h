// The user-interface library's action and event handlers of the feature
// modules: the common forms (common/modules) and what this library's modules
// answer besides, as far as it needs no window. The modules' window-message
// handlers join the table beside them.
#pragma once

#include "common/lookup/tray_rows.h"
#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;
struct ItemStateEvent;

// The modules' window-message handlers (non-zero: the message was consumed).
// Module 0: the preset choosers and name fields of the pages, the preset
// page, the save-preset and maintenance dialogs.
int UcfPresetUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                       LPARAM lp, void* privateBlock);
// The sheets' preset commands 11111 (save as a new preset through the
// save-preset dialog) and 22222 (overwrite the selected preset); both then
// press the sheet's OK. Always 0.
// Module 1: the stamp list of the EDIT page and the stamp edit dialogs, the
// font lists of the text-stamp, header/footer and copy-protection dialogs.
int UcfWatermarkUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                          LPARAM lp, void* privateBlock);
// Module 1's events: 3 (the list buttons' state) and 7 (the previews).
int UiWatermarkEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 2: the profile list of the colour-matching dialog.
int UcfCmmUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void* privateBlock);
// Module 3: the custom-size list (1017), the size input (1041) and the unit
// dialog's OK (1013).
int UcfCustomSizeUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                           LPARAM lp, void* privateBlock);
// Module 4: the chapter dialog (1044), the cover page (1042) and the cover
// dialogs' tray lists and labels.
int UcfChapterUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                        LPARAM lp, void* privateBlock);
// Module 4's actions: 300 (the page-list input of the chapter dialog), 301
// (the selected entry removed), 302 (all entries cleared), then the common ones.
int UiChapterActionHandler(DriverContext* ctx, WORD action, void* privateBlock);

// Module 0: event 3 for the buttons of the preset maintenance dialog.
int UiPresetEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 2: actions 100-110 and 308 (the colour-adjustment items bound to
// the options of all objects or of one kind), 310, 311 and 325 (the user
// quality entry), 111 with its warning at the capacity, 112 and 123 with the
// profile list's selection; then the common actions.
int UiCmmActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
// Module 4: events 1 and 2 (the private copy), 25 (the chapter dialog closed
// with OK: the used trays), 26 and 27 (the entries copied and restored with
// the settings snapshots); then the common events.
int UiChapterEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 8: actions 318-322, 323 and 326 and events 61-64 besides the common ones.
int UiLockActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
int UiLockEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);
// Module 9: action 250 (the device's versions and job-control item group 1)
// besides the common ones.
int UiJobActionHandler(DriverContext* ctx, WORD action, void* privateBlock);
// Module 9: event 14 (the hidden-function dialog of a secret double-click)
// and the common ones.
int UiJobEventHandler(DriverContext* ctx, DWORD event, void* params, void* privateBlock);

// ---------------------------------------------------------------- pages
// The modules' window-message handlers (1: the message was consumed).
struct DialogDesc;
struct DialogItem;

// Module 5: the options page of the printer sheet (dialog 1011).
int UcfOptUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void* privateBlock);
int UcfOptPageHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM lp);
// The per-slot options (choices); a slot of 32 or more has none: 0, and a
// store does nothing.
enum UcfTraySlotOption : int {
  kTraySlotPresence = 0,
  kTraySlotOrient = 1,
  kTraySlotPaper = 2,
  kTraySlotMedia = 3,
  kTraySlotLock = 4,
};
UINT64 UcfTraySlotValue(DriverContext* ctx, DWORD slot, UcfTraySlotOption which);
void UcfSetTraySlotValue(DriverContext* ctx, DWORD slot, UcfTraySlotOption which, UINT64 value);
// What the options page tells a user who may only look at the printer's
// settings when she tries to change them.
inline constexpr UINT kUcfStringOnlyAdministrators = 12060;

// Module 6: the font-substitution pages (dialogs 1009 and 4004).
int UcfFontUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                     LPARAM lp, void* privateBlock);
// Rebuilds the substitution table from the lines of the substitution list.
void UcfFontStoreSubstTable(DriverContext* ctx, HWND list);
// The font enumeration of the font lists: every TrueType family of the
// screen but the vertical ones (a face starting with "@"); into the
// substitution list 2385 as a line with its printer font, into any other
// list (a combo box) as its face with the entry's index as item data. With
// `faces` set, the faces are gathered there first (UcfEnumTrueTypeFaces).
struct UcfFontEnumBlock {
  DriverContext* ctx;
  DialogItem* item;  // the list filled (its control id chooses the form)
  HWND window;       // its window
  WCHAR* text;       // scratch for one line (128 characters)
  void* faces;       // the faces gathered, or null to fill the list at once
};
int CALLBACK UcfFontEnumProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM block);
// Enumerates the desktop's font families into the list `window` of `item`:
// each family once (a system may name a family once for each of its
// character sets), in the order of their names.
void UcfEnumTrueTypeFaces(DriverContext* ctx, DialogItem* item, HWND window);

// Module 7: the settings summary of the status dialog (dialog 1020), and the
// text itself, which the other modules' dialogs show too.
int UcfSummaryUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                        LPARAM lp, void* privateBlock);
int UcfSummaryOnItemMessage(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message,
                            WPARAM wp);
void UcfSummaryBuildText(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);

// Module 8: the lock dialog (4031), the lock status dialog (4032) and the
// lock notices of the locked controls.
int UcfLockUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                     LPARAM lp, void* privateBlock);

// Module 9: the job-type and authentication dialogs and the module's page
// hooks.
int UcfJobUiHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                    LPARAM lp, void* privateBlock);
int UcfJobPageHandler(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, DWORD message, WPARAM wp,
                      LPARAM lp);
// Event 3 for a control that shows a locked setting: disabled (1 when it
// decided).
int UcfLockDecideItemState(DriverContext* ctx, ItemStateEvent* e);
