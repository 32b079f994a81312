// The one header through which product code reaches the operating system.
// On Windows it is the system's own headers; elsewhere it is this folder's
// implementation of the Win32 subset the driver uses, over a sandbox folder
// that plays the Windows machine.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <aclapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>
#include <userenv.h>
#include <windows.h>
#include <winspool.h>
// RevertToPrinterSelf and ImpersonatePrinterClient (spoolss).
#include <winsplp.h>
// The window system, common controls and dialogs, and the common
// property-sheet service.
#include <commctrl.h>
#include <commdlg.h>
#include <compstui.h>
// Visual styles (uxtheme, loaded by name where the driver draws with it) and
// the version record of the common controls' DllGetVersion.
#include <shlwapi.h>
#include <uxtheme.h>

// The colour-management service (mscms).
#include <icm.h>
// The data-protection service (crypt32).
#include <wincrypt.h>
#if defined(__MINGW32__)
#include "platform/include/win_ddi.h"
#endif
// Exported functions of the deliverables; the module-definition file decides
// what is exported.
#define KELP_API extern "C"
#else
#include "platform/include/win_base.h"
#include "platform/include/win_crypt.h"
#include "platform/include/win_ddi.h"
#include "platform/include/win_devmode.h"
#include "platform/include/win_file.h"
#include "platform/include/win_memory.h"
#include "platform/include/win_module.h"
#include "platform/include/win_profile.h"
#include "platform/include/win_registry.h"
#include "platform/include/win_resource.h"
#include "platform/include/win_security.h"
#include "platform/include/win_spool.h"
#include "platform/include/win_sync.h"
#include "platform/include/win_system.h"
#include "platform/include/win_text.h"
#include "platform/include/win_types.h"
// The window system (user32, gdi32, comctl32, comdlg32) and the common
// property-sheet service.
#include "platform/include/win_commctrl.h"
#include "platform/include/win_commdlg.h"
#include "platform/include/win_compstui.h"
#include "platform/include/win_gdi_dc.h"
#include "platform/include/win_icm.h"
#include "platform/include/win_message_text.h"
#include "platform/include/win_user.h"
#include "platform/include/win_uxtheme.h"
#define KELP_API extern "C" __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
// A module's export as the function type the caller names (null when the
// module lacks it). The one place where the untyped address that
// GetProcAddress gives becomes a typed function pointer: the cast goes
// through an object pointer, as the two function types differ.
template <typename Fn>
inline Fn ProcAs(FARPROC proc) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}
template <typename Fn>
inline Fn GetProcAddressAs(HMODULE module, LPCSTR name) {
  return ProcAs<Fn>(GetProcAddress(module, name));
}
#endif
