// Module entry of the status-data library: keeps its module handle, from which
// the status strings and pictures are loaded.
#include "platform/win32.h"

namespace quodat {
HINSTANCE ModuleHandle = nullptr;
}  // namespace quodat

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) quodat::ModuleHandle = instance;
  return TRUE;
}
