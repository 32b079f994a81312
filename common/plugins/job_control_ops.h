// The maker's job-control library, "ORXJC64.DLL" in the printer's driver
// folder: its two entry points and the operation tables it hands out. The
// user-interface, rendering and query libraries each keep their own client;
// this header is what they share: the tables, the statuses and the load of
// the library by its full path in the driver folder.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WCHAR kJobCtlLibrary[] = TEXT("ORXJC64.DLL");
// The interface versions asked, in turn, ended by 0.
inline constexpr WORD kJobCtlVersions[] = {517, 0};
inline constexpr WORD kJobCtlVersionItems = 517;  // the lowest with begin/end and item values
inline constexpr WORD kJobCtlSecureVersion = 642;

inline constexpr DWORD kJobCtlMoreData = 0x20000001;  // a size answer; an item the client does not know
inline constexpr DWORD kJobCtlNoData = 0x20000000;    // JcOpen: the library has nothing for the printer
inline constexpr DWORD kJobCtlNoItem = 13;            // the item is not kept
inline constexpr DWORD kJobCtlTypeText = 1;           // UTF-16 text
inline constexpr DWORD kJobCtlTypeValue = 4;          // a 32-bit value
inline constexpr DWORD kJobCtlAttrHasValue = 0x1;
// The largest item answer a client takes, in bytes: a library that names a
// larger size answers badly and the item is skipped.
inline constexpr DWORD kJobCtlMaxAnswerBytes = 0x10000;

// The main operation table (interface 517). Every operation answers 0 for
// success.
struct JobCtlOps {
  DWORD(WINAPI* open)(const WCHAR* printerName, void** handle);
  DWORD(WINAPI* close)(void* handle);
  DWORD(WINAPI* getItem)(void* handle, DWORD item, DWORD type, void* buffer, DWORD size, DWORD* needed);
  DWORD(WINAPI* setItem)(void* handle, DWORD item, DWORD type, const void* buffer, DWORD size);
  DWORD(WINAPI* notify)(void* handle, DWORD code);
  DWORD(WINAPI* setInfo)(void* handle, DWORD code, const void* record);
  DWORD(WINAPI* beginEnd)(void* handle, DWORD a, DWORD b);
  DWORD(WINAPI* getItemValue)
  (void* handle, DWORD item, DWORD flag, DWORD type, void* buffer, DWORD size, DWORD* needed);
  DWORD(WINAPI* getItemAttributes)(void* handle, DWORD item, DWORD* attributes);
};

// The second table (interface 642): connections of a kind (1 text form, 2
// secured with the user's credentials, 3 secured with the machine's value,
// 4 plain), requests carrying credentials, and a two-call transformation
// (no output: the length it needs).
struct JobCtlSecureOps {
  DWORD(WINAPI* open)(DWORD kind, void** connection);
  DWORD(WINAPI* close)(void* connection);
  DWORD(WINAPI* request)(void* connection, DWORD code, const void* data, DWORD size);
  DWORD(WINAPI* transform)
  (void* connection, const void* input, DWORD length, void* output, DWORD outputSize, DWORD* needed);
};

typedef DWORD(WINAPI* JobCtlGetInterfaceFn)(DWORD version, const void** table);  // 0 = given
typedef void(WINAPI* JobCtlDisposeInterfaceFn)(const void* table);

// The record of JcSetInfo code 1.
struct JobCtlLanguageRecord {
  DWORD size;  // 8
  WORD primary;
  WORD sub;
};

// The library loaded by its full path in a driver folder (`folderFile`: the
// folder joined with kJobCtlLibrary); null with the thread's last error set
// when the path is not a full path or the library cannot be loaded. Never
// searched for by its bare name.
HMODULE PlugLoadJobControl(const WCHAR* folderFile);
// The two entry points of a loaded library; false when either is missing.
bool PlugJobControlEntries(HMODULE module, JobCtlGetInterfaceFn* getInterface,
                           JobCtlDisposeInterfaceFn* dispose);
// True when every slot of the table is filled.
bool PlugJobCtlOpsComplete(const JobCtlOps* ops);
bool PlugJobCtlSecureOpsComplete(const JobCtlSecureOps* ops);

// An allocated copy of GetPrinterW's answer of that level (SysFree), or null.
BYTE* JobCtlGetPrinterInfo(HANDLE printer, DWORD level);
