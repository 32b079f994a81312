// Module entry of the query library.
#include "platform/win32.h"

KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) { return TRUE; }
