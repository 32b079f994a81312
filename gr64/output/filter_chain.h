// The output of a document: the model's spool output library, or a chain of
// render filter plug-ins that ends with it. A filter receives the list of the
// chain's files (itself first, the output library last) and passes the stream
// on.
#pragma once

#include <cstddef>

#include "platform/win32.h"

struct PluginList;
struct PdevRecord;

// The filter's operations as it hands them out: packed, no gaps.
using FilterOpenFn = BOOL(WINAPI*)(DWORD64* handle, char** files);
using FilterCloseFn = BOOL(WINAPI*)(DWORD64 handle);
using FilterStartDocFn = BOOL(WINAPI*)(DWORD64 handle, HANDLE printer, DWORD jobId);
using FilterHandleFn = BOOL(WINAPI*)(DWORD64 handle);
using FilterWriteFn = BOOL(WINAPI*)(DWORD64 handle, LPVOID bytes, DWORD count, LPDWORD written);
#pragma pack(push, 1)
struct FilterOps {
  DWORD reserved;
  FilterOpenFn Open;
  FilterCloseFn Close;
  FilterStartDocFn StartDoc;
  FilterHandleFn EndDoc;
  FilterHandleFn StartPage;
  FilterHandleFn EndPage;
  FilterWriteFn Write;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 8 ||
                  (offsetof(FilterOps, Open) == 4 && offsetof(FilterOps, Close) == 12 &&
                   offsetof(FilterOps, StartDoc) == 20 && offsetof(FilterOps, EndDoc) == 28 &&
                   offsetof(FilterOps, StartPage) == 36 && offsetof(FilterOps, EndPage) == 44 &&
                   offsetof(FilterOps, Write) == 52 && sizeof(FilterOps) == 60),
              "filter operation table");

using FilterGetInterfaceFn = BOOL(WINAPI*)(DWORD version, FilterOps** ops);
using FilterDisposeFn = void(WINAPI*)(FilterOps* ops);
inline constexpr DWORD kFilterInterfaceVersion = 256;
inline constexpr char kFilterCategory[] = "iKELPFilter";

// The files of a chain: the filters' install paths in list order, then the
// output library, then a null entry; count = filters + 2. Freed with
// PlugFreeIdList.
struct FilterChain {
  DWORD count;
  char** paths;
};

// The chain of a plug-in list and the output library's path; null when the
// path is missing or memory runs out.
FilterChain* FilterBuildChain(const PluginList* plugins, const char* outputLibrary);

// The operations of one filter, read from the packed table.
struct FilterCalls {
  FilterOpenFn open;
  FilterCloseFn close;
  FilterStartDocFn startDoc;
  FilterHandleFn endDoc;
  FilterHandleFn startPage;
  FilterHandleFn endPage;
  FilterWriteFn write;
};
FilterCalls FilterReadOps(const FilterOps* ops);

// 1 when the loaded filter file exports IKELPGetInterface and it answers
// version 256 with a table (IKELPDisposeInterface is kept when present).
int OutLoadFilterInterface(PdevRecord* pdev);
// The driver directory (with its trailing backslash) and, when asked, the
// output library's full path in it. FALSE when the driver information cannot
// be read, its path is too long or has no folder, or the name is missing.
BOOL OutBuildLibraryPath(PdevRecord* pdev, HANDLE printer, WCHAR* buffer, DWORD capacity, BOOL withName);
// Loads the output (library or first filter) for a document and binds the
// write hook; FALSE when no output can be bound.
BOOL OutBindDocument(PdevRecord* pdev);
// Starts the spool document on the bound output; FALSE when a filter's Open fails.
BOOL OutStartDocument(PdevRecord* pdev);
void OutStartPage(PdevRecord* pdev);
// FALSE only when a filter's EndPage answers 0.
BOOL OutEndPage(PdevRecord* pdev);
// Ends the document at the output and unloads it.
void OutEndDocument(PdevRecord* pdev);
// Lets go of the bound output without ending a document: the filter's table
// goes back and the module is unloaded.
void OutUnbind(PdevRecord* pdev);
