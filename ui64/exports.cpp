// The exports of the user-interface library: each passes its arguments
// unchanged to its body and returns the body's result unchanged. DllMain is
// in dll_entry.cpp.
#include "ui64/exports.h"
#include "platform/win32.h"
#include "ui64/caps/device_caps.h"
#include "ui64/docprops/convert_devmode.h"
#include "ui64/docprops/doc_props.h"
#include "ui64/events/document_events.h"
#include "ui64/events/printer_events.h"
#include "ui64/formcheck/form_check.h"

// The spooler looks these functions up by name and calls them with a fixed argument list, so a
// change of behaviour belongs in the Ui function and not in the signature.
KELP_API LONG WINAPI DrvDocumentPropertySheets(_PROPSHEETUI_INFO* info, LPARAM param) {
  return UiDocumentPropertySheets(info, param);
}

KELP_API LONG WINAPI DrvDevicePropertySheets(_PROPSHEETUI_INFO* info, LPARAM param) {
  return UiDevicePropertySheets(info, param);
}

KELP_API BOOL WINAPI PrinterProperties(HWND parent, HANDLE printer) {
  return UiPrinterProperties(parent, printer);
}

KELP_API LONG WINAPI DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, PDEVMODEW out,
                                           PDEVMODEW in, DWORD mode) {
  // The two device modes swap places in other exports: here `out` comes before `in`, in
  // DrvConvertDevMode `in` comes first. Both have the same type, so the compiler would not notice
  // a mix-up.
  return UiDocumentProperties(parent, printer, device, out, in, mode);
}

KELP_API LONG WINAPI DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR device, PDEVMODEW out,
                                                   PDEVMODEW in) {
  return UiAdvancedDocumentProperties(parent, printer, device, out, in);
}

KELP_API BOOL WINAPI DrvConvertDevMode(LPWSTR printer, PDEVMODEW in, PDEVMODEW out, PLONG size, DWORD mode) {
  return UiConvertDevMode(printer, in, out, size, mode);
}

KELP_API int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize,
                                     PVOID out) {
  return UiDocumentEvent(printer, dc, event, inSize, in, outSize, out);
}

// FALSE comes back for a null or short record and for a device mode that could not be merged; a
// failed install check still gives TRUE.
KELP_API BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO query) { return UiDevQueryPrintEx(query); }

KELP_API BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) { return UiUpgradePrinter(level, info); }

KELP_API BOOL WINAPI DrvPrinterEvent(LPWSTR printer, int event, DWORD flags, LPARAM param) {
  // Any change of security context happens inside UiPrinterEvent, so code placed here would run
  // under the identity the spooler called with.
  return UiPrinterEvent(printer, event, flags, param);
}

KELP_API DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR device, WORD index, PVOID output,
                                            PDEVMODEW devmode) {
  return UiDeviceCapabilities(printer, device, index, output, devmode);
}
