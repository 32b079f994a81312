// Module entry of the rendering library.
#include "common/assembly/library_lifetime.h"
#include "common/context/context_seams.h"
#include "common/modules/module_handlers.h"
#include "platform/win32.h"

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    CtxSeams().modules.table = UcfModuleTable;
    CtxProcessAttach();
  } else if (reason == DLL_PROCESS_DETACH) {
    CtxProcessDetach();
  }
  return TRUE;
}
