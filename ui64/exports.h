// The twelve exports of the user-interface library with their public
// argument lists (DllMain is in dll_entry.cpp).
#pragma once

#include "platform/win32.h"

// A forward declaration is enough because the two property-sheet exports take only a pointer to
// the record; code that reads its fields needs the full definition.
struct _PROPSHEETUI_INFO;

// Windows calls this while holding the loader lock, so work that loads libraries or waits for
// other threads does not belong in it.
KELP_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
KELP_API LONG WINAPI DrvDocumentPropertySheets(_PROPSHEETUI_INFO* info, LPARAM param);
KELP_API LONG WINAPI DrvDevicePropertySheets(_PROPSHEETUI_INFO* info, LPARAM param);
KELP_API BOOL WINAPI PrinterProperties(HWND parent, HANDLE printer);
KELP_API LONG WINAPI DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, PDEVMODEW out,
                                           PDEVMODEW in, DWORD mode);
KELP_API LONG WINAPI DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, PDEVMODEW out,
                                                   PDEVMODEW in);
KELP_API BOOL WINAPI DrvConvertDevMode(LPWSTR printer, PDEVMODEW in, PDEVMODEW out, PLONG size, DWORD mode);
KELP_API int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                     PVOID out);
// The record carries both the question and room for an error text; UiDevQueryPrintEx leaves that
// text untouched.
KELP_API BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO query);
KELP_API BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info);
KELP_API BOOL WINAPI DrvPrinterEvent(LPWSTR printer, int event, DWORD flags, LPARAM param);
KELP_API DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR device, WORD index, PVOID output,
                                            PDEVMODEW devmode);
