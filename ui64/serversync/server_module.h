// One use of the server-connection module: its entry points, the server's
// answers and the paths of the transfer in progress. Lives for one operation.
#pragma once

#include "platform/win32.h"

struct DriverContext;

using QmGetServerTypeFn = BYTE(WINAPI*)(const WCHAR* printer, DWORD nameBytes, DWORD infoBytes,
                                        WCHAR* serverName, BYTE* info);
using QmSaveInformationClearFn = DWORD(WINAPI*)(const WCHAR* printer, BYTE type);
using QmConnectFn = DWORD(WINAPI*)(BYTE type, DWORD64* handle, BYTE* connection);
using QmConnectExFn = DWORD(WINAPI*)(BYTE type, DWORD64* handle, BYTE* connection, BYTE* info, DWORD* word);
using QmDisconnectFn = DWORD(WINAPI*)(DWORD64 handle, BYTE* connection, BYTE type);
using QmClientOsTypeFn = DWORD(WINAPI*)(DWORD64 handle, BYTE type, OSVERSIONINFOW* version);
using QmRegFileGetSizeFn = DWORD(WINAPI*)(DWORD64 handle, BYTE type, const char* remote, DWORD one,
                                          const char* serverName, DWORD* size);
using QmGetDataFileFn = DWORD(WINAPI*)(DWORD64 handle, BYTE type, const char* remote, const char* local,
                                       DWORD zero1, DWORD zero2, DWORD size);
using QmGetPrinterDataSizeFn = DWORD(WINAPI*)(DWORD64 handle, BYTE type, const char* serverName,
                                              const char* key, const char* value, DWORD* size);
using QmGetPrinterDataFn = DWORD(WINAPI*)(DWORD64 handle, BYTE type, const char* serverName, const char* key,
                                          const char* value, DWORD size, BYTE* buffer);
using QmDevmodeSizeFn = DWORD(WINAPI*)(DWORD64 handle, BYTE type, const char* serverName, DWORD* size);
using QmDevmodeFn = DWORD(WINAPI*)(DWORD64 handle, BYTE type, const char* serverName, DWORD size,
                                   BYTE* buffer);
using QmSetDevmodeFn = DWORD(WINAPI*)(BYTE type, const WCHAR* printer, const WCHAR* library,
                                      const char* exportName, DWORD zero1, DWORD zero2);
using QmAnyFn = void(WINAPI*)();

inline constexpr DWORD kSyncNameChars = 260;

struct SyncModule {
  QmAnyFn regFileGetData;  // bound, never called
  QmRegFileGetSizeFn regFileGetSize;
  QmGetPrinterDataFn getPrinterData;
  QmGetPrinterDataSizeFn getPrinterDataSize;
  QmDevmodeFn devmode;
  QmDevmodeSizeFn devmodeSize;
  QmSetDevmodeFn setDevmode;
  QmAnyFn saveDevmodeClear;  // bound, never called
  QmGetDataFileFn getDataFile;
  QmDisconnectFn disconnect;
  QmConnectFn connect;
  QmConnectExFn connectEx;
  QmSaveInformationClearFn saveInformationClear;
  QmClientOsTypeFn clientOsType;
  QmGetServerTypeFn getServerType;
  HMODULE module;
  BYTE serverType;
  WCHAR serverName[kSyncNameChars];
  char serverNameAnsi[kSyncNameChars];
  BYTE serverInfo[512];
  BYTE connection[512];
  DWORD64 handle;
  bool connected;
  OSVERSIONINFOW serverOs;
  char remote[kSyncNameChars];
  char local[kSyncNameChars];
};

// Binds the module of the build's capability (the extended binding needs all
// fifteen entry points, the basic twelve). FALSE: nothing is bound.
BOOL SyncBind(SyncModule* m, bool extended);
void SyncUnbind(SyncModule* m);
// Asks the server type and the server printer's name (ended within its
// buffer, in UTF-16 and in the ANSI code page). The type.
BYTE SyncAskServerType(SyncModule* m, const WCHAR* printerName);
