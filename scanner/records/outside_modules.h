// The entry points of the scanner's outside modules, as the library calls
// them: the scan-control library (loaded by the library from the caller's
// folder) and the profile module (loaded by the caller). Every result is a
// status code, 0 for success. The mode and area calls of the profile module
// pass their caller's words through unchanged; they are pointer-sized so that
// a caller may pass addresses.
#pragma once

#include "platform/win32.h"
#include "scanner/records/process_param.h"
#include "scanner/records/scan_param.h"

// Scan-control library.
typedef DWORD(WINAPI* ScnLibInitControlFn)(const char* folder);
typedef DWORD(WINAPI* ScnLibAdjustLibraryFn)(DWORD* side);
typedef DWORD(WINAPI* ScnLibDiscardControlFn)();
typedef DWORD(WINAPI* ScnLibSetImageFn)(ScnLibImage* image, ScnBandInfo* band, DWORD low, DWORD high);
typedef DWORD(WINAPI* ScnLibSetMotionFn)(DWORD* side);
typedef DWORD(WINAPI* ScnLibExecuteFn)(DWORD* progress);
typedef DWORD(WINAPI* ScnLibCancelFn)();
typedef DWORD(WINAPI* ScnLibGetImageFn)(ScnLibImage* image, ScnBandInfo* band);

// Profile module.
typedef DWORD(WINAPI* ScnPfcOpenProfileFn)(BYTE* open_block, BYTE* device_info, ULONG_PTR argument);
typedef DWORD(WINAPI* ScnPfcCloseProfileFn)();
typedef DWORD(WINAPI* ScnPfcMakeScanParamFn)(ScnScanParam* scan);
typedef DWORD(WINAPI* ScnPfcMakeProcessParamFn)(ScnProcessParam* process);
typedef DWORD(WINAPI* ScnPfcPass1Fn)(ULONG_PTR a);
typedef DWORD(WINAPI* ScnPfcPass2Fn)(ULONG_PTR a, ULONG_PTR b);
typedef DWORD(WINAPI* ScnPfcPass3Fn)(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);
typedef DWORD(WINAPI* ScnPfcPass4Fn)(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c, ULONG_PTR d);
typedef DWORD(WINAPI* ScnPfcGetCertificationFn)(char* user, char* password);  // 64 bytes each
typedef DWORD(WINAPI* ScnPfcSetResSpecFn)(const BYTE* entry);                 // a 24-byte device-table entry
typedef DWORD(WINAPI* ScnPfcMakePreviewParamFn)(ScnScanParam* scan, ScnProcessParam* process);
typedef DWORD(WINAPI* ScnPfcSetEndCounterResultFn)(BYTE* area, DWORD number);

// Network transport module: SendCommand(open-block copy, request block), see
// transport/request_block.h.
constexpr DWORD kScnCertificationBytes = 64;
