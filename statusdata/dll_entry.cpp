// Module entry of the status-data library: keeps its module handle, from which
// the status strings and pictures are loaded.
#include <atomic>

#include "statusdata/library_state.h"

namespace quodat {
HINSTANCE ModuleHandle = nullptr;

namespace {
std::atomic<LANGID> g_language{0x0400};
}
LANGID SelectedLanguage() { return g_language.load(); }
void SelectLanguage(LANGID lang) { g_language.store(lang); }
}  // namespace quodat

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) quodat::ModuleHandle = instance;
  return TRUE;
}
