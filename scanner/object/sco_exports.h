// The scanner-object exports. Every export returns a status code, 0 for
// success; the image calls return negative continue codes until a transfer is
// done. The mode and area calls pass their words to the profile module.
#pragma once

#include "platform/win32.h"
#include "scanner/records/process_param.h"

// Offers a scanner as a strict sequence of calls on one process-wide object. Initialising binds
// the modules and must come first; opening then gives access to modes, areas and jobs. The image
// calls work only between starting and ending a job, and share its sheet and side position.
// Closing ends a running job by itself, and discarding closes an open device before it unloads the
// library.
KELP_API DWORD WINAPI scoInitScannerObject(const char* folder, HMODULE profile, HMODULE transport0,
                                           HMODULE transport1, HMODULE transport2);
KELP_API DWORD WINAPI scoDeviceOnLine(DWORD unused);
// Fails if either argument is zero or a device is already open.
KELP_API DWORD WINAPI scoOpen(BYTE* open_block, ULONG_PTR profile_argument);
KELP_API DWORD WINAPI scoSelectMode(ULONG_PTR a);
KELP_API DWORD WINAPI scoAddMode(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);
KELP_API DWORD WINAPI scoDeleteMode(ULONG_PTR a);
KELP_API DWORD WINAPI scoRenameMode(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c, ULONG_PTR d);
KELP_API DWORD WINAPI scoSetScanArea(ULONG_PTR a, ULONG_PTR b);
KELP_API DWORD WINAPI scoDeleteScanArea(ULONG_PTR a);
KELP_API DWORD WINAPI scoRenameScanArea(ULONG_PTR a, ULONG_PTR b);
// `kind` is 1 for the switch state or 5 for the panel status; others are refused.
KELP_API DWORD WINAPI scoGetScannerData(DWORD kind, DWORD unused, void* buffer);
KELP_API DWORD WINAPI scoSetScannerData(DWORD a, DWORD b, DWORD c);
KELP_API DWORD WINAPI scoStartJob(void);
KELP_API DWORD WINAPI scoGetImageSize(ScnImageFrame* frame, DWORD* progress);
KELP_API DWORD WINAPI scoGetImageDIB(HGLOBAL* image, DWORD reserved, DWORD* progress);
KELP_API DWORD WINAPI scoGetImageFile(const char* file_name, DWORD format, DWORD reserved, DWORD* progress);
KELP_API DWORD WINAPI scoGetImageMemory(BYTE* buffer, DWORD* written, DWORD capacity, DWORD* progress);
KELP_API DWORD WINAPI scoGetImagePreview(HGLOBAL* image, DWORD reserved, DWORD* progress);
KELP_API DWORD WINAPI scoStopImageTransfer(void);
KELP_API DWORD WINAPI scoOperateScanner(DWORD operation, DWORD a, DWORD b);
KELP_API DWORD WINAPI scoDetectDocumentSize(ScnImageFrame* frame, DWORD* progress);
KELP_API DWORD WINAPI scoGetPaletteData(DWORD* palette);  // 514 words
KELP_API DWORD WINAPI scoEndJob(void);
KELP_API DWORD WINAPI scoClose(void);
KELP_API DWORD WINAPI scoDiscardScannerObject(void);
