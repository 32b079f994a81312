// Module entry of the scanner object library: nothing beyond the run time's own
// start-up, which builds the library's global objects.
#include "platform/win32.h"

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) { return TRUE; }
