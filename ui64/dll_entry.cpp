// Module entry of the user-interface library.
#include "common/assembly/library_lifetime.h"
#include "common/context/context_seams.h"
#include "common/modules/module_handlers.h"
#include "common/storage/sheet_commit.h"
#include "platform/win32.h"
#include "ui64/dialogs/message_boxes.h"
#include "ui64/entry/library_handle.h"
#include "ui64/exports.h"
#include "ui64/modules/colour_matching_file_dialog.h"
#include "ui64/outside_modules.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/file_dialogs.h"
#include "ui64/sheets/sub_dialogs.h"

namespace kelpui {
// The library's own module handle, kept for the property sheets' title icon.
HINSTANCE UiModuleHandle = nullptr;
}  // namespace kelpui

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    kelpui::UiModuleHandle = instance;
    // The property sheets' strings come from the user-interface resource library.
    UiResInstallSeams(CtxSeams());
    // The commit of a printer sheet empties the network-key field of its page.
    StoreCommitSeamsInUse().clearControlText = DlgClearControlText;
    // A settings file refused when it loads tells the user why.
    DlgInstallMessageSeams();
    CtxSeams().modules.table = UcfModuleTable;
    UiInstallOutsideModules();
    // Sub-dialogs for the feature modules and the install, and the built-in
    // hook before the modules' window-message handlers.
    DlgInstallSubDialogSeams();
    // The profile file dialog runs the colour-matching module's hook.
    FileDlgSetProfileHook(UcfCmmFileDlgHook);
    CtxProcessAttach();
  } else if (reason == DLL_PROCESS_DETACH) {
    CtxProcessDetach();
  }
  return TRUE;
}
